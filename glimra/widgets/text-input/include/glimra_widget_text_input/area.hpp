#pragma once

// Geometry of a multi-line text area: its text soft-wrapped at the box's width into visual rows,
// the position under a pointer, and caret moves by visual rows. The state's operations that use
// these are declared with `TextInputState`.

#include <cstdint>
#include <string_view>
#include <vector>

#include "glimra_text/typesetter.hpp"
#include "glimra_widget_text_input/state.hpp"

namespace glimra_widget_text_input {

// Columns [start, end) of one text line (lines split at "\n").
struct VisualRow {
  std::uint64_t line = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const VisualRow&, const VisualRow&) = default;
};

// At least one row; a wrap width of 1 or less gives one row per line.
std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width, const Metricas& metricas);
// The row that shows a caret: a caret at a wrap point shows at the start of the next row.
std::size_t caret_vrow(const std::vector<VisualRow>& rows, std::uint64_t line, std::uint64_t col);
// Width of the chars [from, to) of a line; 0 when from >= to.
float seg_width(std::string_view line_text, std::uint64_t from, std::uint64_t to, const Metricas& metricas);
// The n-th line; empty past the last one.
std::string_view nth_line(std::string_view text, std::uint64_t n);

// Whole-text and prefix widths with a given typesetter, as the painter measures.
float medir_con(glimra_text::Typesetter& ts, std::string_view text, const Metricas& metricas);
float measure_prefix(glimra_text::Typesetter& ts, std::string_view text, std::uint64_t n, const Metricas& metricas);

}  // namespace glimra_widget_text_input
