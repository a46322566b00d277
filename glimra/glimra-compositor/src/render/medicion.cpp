#include <algorithm>
#include <cmath>

#include "glimra_compositor/measure.hpp"
#include "texto.hpp"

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

SizeF measure_text_node(glimra_text::Typesetter& ts, const TextMeasure& m, KnownSize known, AvailSize avail) {
  std::optional<float> limit;
  if (!m.no_wrap) {
    if (known.width)
      limit = *known.width + 1.0f;
    else if (avail.width.kind == AvailableSpace::Kind::Definite)
      limit = avail.width.px;
    else if (avail.width.kind == AvailableSpace::Kind::MinContent)
      limit = 0.0f;  // break at every opportunity
  }
  const glimra_text::Layout l = lay_out(ts, m, {0, 0, 0, 1}, limit);
  return {limit ? l.width() : l.full_width(), l.height()};
}

SizeF Medidor::operator()(KnownSize known, AvailSize avail, NodeId node) const {
  if (text) {
    if (const TextMeasure* t = text->find(node.v))
      return typesetter ? measure_text_node(*typesetter, *t, known, avail) : SizeF{};
  }
  if (intrinsic) {
    if (const IntrinsicSize* s = intrinsic->find(node.v)) return measure_intrinsic(*s, known, avail);
  }
  return {};
}

}  // namespace glimra_compositor
