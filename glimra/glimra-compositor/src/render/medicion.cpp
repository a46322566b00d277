#include <algorithm>
#include <cmath>

#include "glimra_compositor/measure.hpp"

namespace glimra_compositor {

SizeF measure_intrinsic(IntrinsicSize natural, KnownSize known, AvailSize avail) {
  const float w0 = std::max(natural.width, 0.0f), h0 = std::max(natural.height, 0.0f);
  float w;
  if (known.width) {
    w = *known.width;
  } else {
    switch (avail.width.kind) {
      case AvailableSpace::Kind::MaxContent: w = w0; break;
      case AvailableSpace::Kind::MinContent: w = 0.0f; break;
      default: {
        const float a = avail.width.px;
        // A comparison with a NaN yields the available length.
        const float m = std::isnan(w0) || std::isnan(a) ? a : std::min(a, w0);
        w = std::isnan(m) ? m : std::max(m, 0.0f);
      }
    }
  }
  float h;
  if (known.height)
    h = *known.height;
  else if (w0 > 0 && h0 > 0)
    h = h0 * w / w0;
  else
    h = h0;
  return {w, h};
}

SizeF Medidor::operator()(KnownSize known, AvailSize avail, NodeId node) const {
  if (text && text->find(node.v)) return {};  // text measuring arrives with the typesetter
  if (intrinsic) {
    if (const IntrinsicSize* s = intrinsic->find(node.v)) return measure_intrinsic(*s, known, avail);
  }
  return {};
}

}  // namespace glimra_compositor
