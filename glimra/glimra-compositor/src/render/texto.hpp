#pragma once
// Text leaves through the typesetter, with the same settings for measuring and for drawing.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "glimra_compositor/mounted.hpp"
#include "glimra_text/typesetter.hpp"

namespace glimra_compositor {

// The cached-layout settings of a text leaf (a TextSpec or its TextMeasure).
template <class T>
glimra_text::TextStyle text_style(const T& t, std::optional<float> wrap_width) {
  glimra_text::TextStyle s;
  s.size = t.size;
  s.wrap_width = wrap_width;
  s.alignment = t.align;
  s.line_height = t.line_height;
  s.italic = t.italic;
  s.family = t.family;
  s.weight = t.weight;
  s.underline = t.underline;
  s.strikethrough = t.strikethrough;
  s.letter_spacing = t.letter_spacing;
  s.word_spacing = t.word_spacing;
  s.break_anywhere = t.break_anywhere;
  s.features = t.features;
  s.variations = t.variations;
  s.width = t.stretch;
  return s;
}

// A text leaf without coloured runs laid out under `wrap_width`: its spans over `color`, or the
// cached, line-clamped layout.
template <class T>
glimra_text::Layout lay_out(glimra_text::Typesetter& ts, const T& t, glimra_text::Rgba color,
                            std::optional<float> wrap_width) {
  if (t.spans && !t.spans->empty()) {
    const std::optional<std::string_view> family = t.family ? std::optional<std::string_view>(*t.family) : std::nullopt;
    return ts.layout_spans(t.text, t.size, color, t.weight, t.line_height, t.italic, family, t.underline,
                           t.strikethrough, *t.spans, wrap_width, t.align);
  }
  std::optional<std::uint32_t> max_lines;
  if (t.max_lines)
    max_lines =
        static_cast<std::uint32_t>(std::min<std::size_t>(*t.max_lines, std::numeric_limits<std::uint32_t>::max()));
  return ts.layout_clamped(t.text, text_style(t, wrap_width), max_lines, t.ellipsis);
}

// Draws a text leaf in its node rectangle under `current`.
void paint_text(scene2d::Scene& scene, glimra_text::Typesetter& ts, const TextSpec& text, LayoutRect rect,
                const scene2d::Affine& current);

}  // namespace glimra_compositor
