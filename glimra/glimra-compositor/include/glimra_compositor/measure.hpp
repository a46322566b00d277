#pragma once
// How the compositor measures layout leaves: text through the typesetter, leaves with a
// natural size by their aspect ratio, every other leaf as empty.
#include <optional>

#include "base/flat_map64.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_layout/layout.hpp"

namespace glimra_compositor {

using glimra_layout::AvailableSpace;
using KnownSize = glimra_layout::Size<std::optional<float>>;
using AvailSize = glimra_layout::Size<AvailableSpace>;
using SizeF = glimra_layout::Size<float>;

SizeF measure_intrinsic(IntrinsicSize natural, KnownSize known, AvailSize avail);

// A text leaf's size: laid out with the typesetter under the width limit that the known size or
// the available space gives (none without wrapping, so trailing spaces count then).
SizeF measure_text_node(glimra_text::Typesetter& ts, const TextMeasure& text, KnownSize known, AvailSize avail);

// The measure function handed to the layout run. Without a typesetter, text measures as empty;
// without the intrinsic-size table (every caller but the per-frame layout of the main and the
// overlay tree), so do nodes with a natural size.
struct Medidor {
  glimra_text::Typesetter* typesetter = nullptr;
  const base::FlatMap64<TextMeasure>* text = nullptr;
  const base::FlatMap64<IntrinsicSize>* intrinsic = nullptr;

  SizeF operator()(KnownSize known, AvailSize avail, NodeId node) const;
};

// The measure function of a mounted tree's per-frame layout.
inline Medidor medidor_de(const Mounted& m, glimra_text::Typesetter* ts) {
  return {ts, &m.text_measures, &m.intrinsic_sizes};
}

}  // namespace glimra_compositor
