#pragma once
#include <cstdint>
#include <optional>

#include "collection.hpp"
#include "glimra_text/builder.hpp"
#include "glimra_text/layout.hpp"

namespace glimra_text {

// Itemises (script, direction, style, font coverage per cluster), shapes, breaks the lines at
// `wrap_width` (none: only at hard breaks) and aligns them (0 start, 1 centre, 2 end, 3 justified).
Layout build_layout(const FontContext::Impl& fonts, const RangedBuilder& builder, std::optional<float> wrap_width,
                    std::uint8_t alignment);

}  // namespace glimra_text
