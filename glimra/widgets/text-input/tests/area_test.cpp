/*
 * Tests the multiline area. visual_layout wraps text into rows of {line, start column, end
 * column}. The tests also cover caret_vrow, nth_line and seg_width, and the mapping of pointer
 * positions to line and column, including scroll and NaN. Press, drag and release go through
 * handle_area_at. Arrow keys keep a goal x across shorter rows, and Home and End stop at the edges
 * of wrapped rows. Row counts and the per-row advance are checked as well.
 */
#include "glimra_widget_text_input/area.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glimra_widget_text_editor_core/clipboard.hpp"

namespace {

using glimra_widget_text_input::caret_vrow;
using glimra_widget_text_input::Instant;
using glimra_widget_text_input::medir_crudo;
using glimra_widget_text_input::Metricas;
using glimra_widget_text_input::nth_line;
using glimra_widget_text_input::seg_width;
using glimra_widget_text_input::TextInputEvent;
using glimra_widget_text_input::TextInputState;
using glimra_widget_text_input::visual_layout;
using glimra_widget_text_input::VisualRow;
using E = TextInputEvent;
using glimra_entrada::KeyEvent;
using glimra_entrada::KeyState;
using glimra_entrada::Modifiers;
using glimra_entrada::SpecialKey;
using glimra_widget_text_editor_core::Pos;
using glimra_widget_text_editor_core::clipboard::MemClipboard;
using Rows = std::vector<VisualRow>;

// Default metrics, shared by every measurement and expectation here.
const Metricas kM{};
// Expected widths come from the same per-thread typesetter the area measures with.
float area_width(std::string_view t) { return medir_crudo(t, kM); }

// An area whose text wraps at `wrap` px (the box adds the paddings, 8 and 6).
TextInputState area(std::string_view text, float wrap) {
  TextInputState s = TextInputState::multiline();
  s.set_text(text);
  // A wrap of 0 or less gives a box width of 0, which lays each line out as a single row.
  s.fijar_ancho_caja(wrap > 0 ? wrap + 14 : 0);
  return s;
}

E key(SpecialKey k, bool shift = false, KeyState state = KeyState::Pressed) {
  // The first modifier flag is shift. Keys default to Pressed, so callers must pass Released
  // explicitly.
  return E{E::Key{KeyEvent{k, std::nullopt, Modifiers{shift, false, false, false}, state}}};
}

TEST(Area, VisualRows) {
  const float nine = area_width("hola mund");
  // With the wrap at width("hola mund"), the break falls after the space, so row 1 starts at
  // column 5.
  EXPECT_EQ(visual_layout("hola mundo", nine, kM), (Rows{{0, 0, 5}, {0, 5, 10}}));  // the space stays on row 0
  EXPECT_EQ(visual_layout("holamundo", nine, kM), (Rows{{0, 0, 8}, {0, 8, 9}}));    // a word without space is cut
  EXPECT_EQ(visual_layout("hola mundo\n\nholamundo", 0, kM), (Rows{{0, 0, 10}, {1, 0, 0}, {2, 0, 9}}));
  EXPECT_EQ(visual_layout("", nine, kM), (Rows{{0, 0, 0}}));
  // Even when the width is narrower than any character, each row still takes one character, so the
  // layout always advances.
  EXPECT_EQ(visual_layout("ñañ", 2, kM), (Rows{{0, 0, 1}, {0, 1, 2}, {0, 2, 3}}));  // narrower than a char
  EXPECT_EQ(visual_layout("ab\n", 1000, kM), (Rows{{0, 0, 2}, {1, 0, 0}}));

  const Rows rows{{0, 0, 5}, {0, 5, 10}, {1, 0, 0}};
  // Column 5 is both the end of row 0 and the start of row 1, and the caret belongs to the later
  // row. A line that does not exist, such as 7, falls back to row 0.
  EXPECT_EQ(caret_vrow(rows, 0, 5), 1u);  // at a wrap point: start of the next row
  EXPECT_EQ(caret_vrow(rows, 0, 10), 1u);
  EXPECT_EQ(caret_vrow(rows, 1, 0), 2u);
  EXPECT_EQ(caret_vrow(rows, 7, 0), 0u);
  EXPECT_EQ(nth_line("a\nbc\n", 1), "bc");
  // Asking past the last line returns an empty string.
  EXPECT_EQ(nth_line("a\nbc\n", 2), "");
  EXPECT_EQ(nth_line("a\nbc\n", 9), "");
  // Characters 1..3 of "xa b" are "a ", and the trailing space is measured using the "0" trick. A
  // reversed range measures 0.
  EXPECT_EQ(seg_width("xa b", 1, 3, kM), area_width("a 0") - area_width("0"));  // the trailing space counts
  EXPECT_EQ(seg_width("ab", 2, 1, kM), 0.0f);
}

TEST(Area, PointerPositions) {
  TextInputState s = area("hola mundo\nxy", area_width("hola mund"));
  const float row = kM.line_height, top = kM.pad_top, left = kM.pad_left;
  // A y two pixels into the second row selects row 1 ("mundo"). The x lies just past "mu", so the
  // column is 5 + 2 = 7.
  EXPECT_EQ(s.line_col_at(left + area_width("mu") + 0.1f, top + row + 2),
            (std::pair<std::uint64_t, std::uint64_t>{0, 7}));
  EXPECT_EQ(s.line_col_at(500, top + row + 2), (std::pair<std::uint64_t, std::uint64_t>{0, 10}));
  EXPECT_EQ(s.line_col_at(left + 500, 900), (std::pair<std::uint64_t, std::uint64_t>{1, 2}));  // below: last row
  *s.scroll_y = 40;
  EXPECT_EQ(s.line_col_at(0, -100), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));  // above: first row
  EXPECT_EQ(s.line_col_at(std::nanf(""), std::nanf("")), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  *s.scroll_y = 0;

  MemClipboard clip;
  // A press must clear any goal x left from vertical moves.
  s.goal_x = 3;
  EXPECT_TRUE(s.handle_area_at(E{E::Press{left + area_width("ho") + 0.1f, top + 1}}, clip, Instant{}));
  EXPECT_EQ(s.editor.cursor.head, (Pos{0, 2}));
  EXPECT_FALSE(s.goal_x);
  EXPECT_TRUE(s.handle_area_at(E{E::Drag{left + area_width("ho") + 0.1f, top + 1, 0, row}}, clip, Instant{}));
  EXPECT_TRUE(s.handle_area_at(E{E::Drag{left + area_width("ho") + 0.1f, top + 1, 500, row}}, clip, Instant{}));
  EXPECT_EQ(s.editor.cursor.anchor, (Pos{0, 2}));
  EXPECT_EQ(s.editor.cursor.head, (Pos{1, 2}));
  EXPECT_FALSE(s.handle_area_at(E{E::Release{}}, clip, Instant{}));
  EXPECT_FALSE(s.dragging);
}

TEST(Area, VerticalMovesKeepTheirColumn) {
  MemClipboard clip;
  // A wrap of 0 means no wrapping, so each logical line is one row.
  TextInputState s = area("aaaaaaaa\nb\naaaaaaaa", 0);
  s.editor.set_caret_at(0, 6);
  s.handle_area(key(SpecialKey::ArrowDown), clip);
  // "b" is shorter than column 6, so the caret stops at its end. The goal x from column 6 is still
  // kept.
  EXPECT_EQ(s.editor.cursor.head, (Pos{1, 1}));
  s.handle_area(key(SpecialKey::ArrowDown, false, KeyState::Released), clip);  // releases do not move
  s.handle_area(key(SpecialKey::ArrowDown), clip);
  EXPECT_EQ(s.editor.cursor.head, (Pos{2, 6}));  // the first move's x, across the shorter row
  s.handle_area(key(SpecialKey::ArrowDown), clip);
  // ArrowDown on the last row jumps to the end of the text and drops the goal x.
  EXPECT_EQ(s.editor.cursor.head, (Pos{2, 8}));  // from the last row: end of text
  EXPECT_FALSE(s.goal_x);
  s.handle_area(key(SpecialKey::ArrowUp, true), clip);
  // Shift extends the selection, leaving the anchor where the caret was.
  EXPECT_EQ(s.editor.cursor.head, (Pos{1, 1}));
  EXPECT_EQ(s.editor.cursor.anchor, (Pos{2, 8}));
  s.handle_area(key(SpecialKey::ArrowUp), clip);
  s.handle_area(key(SpecialKey::ArrowUp), clip);
  EXPECT_EQ(s.editor.cursor.head, (Pos{0, 0}));  // from the first row: start of text
  EXPECT_TRUE(s.en_primer_renglon_visual());
}

TEST(Area, RowEdgesAndCounts) {
  MemClipboard clip;
  TextInputState s = area("hola mundo", area_width("hola mund"));
  s.editor.set_caret_at(0, 1);
  s.handle_area(key(SpecialKey::End), clip);
  // End stops at column 4, not 5, because column 5 belongs to the next visual row.
  EXPECT_EQ(s.editor.cursor.head, (Pos{0, 4}));  // before the space that ends the row
  s.editor.set_caret_at(0, 7);
  s.handle_area(key(SpecialKey::Home, true), clip);
  EXPECT_EQ(s.editor.cursor.head, (Pos{0, 5}));
  s.handle_area(key(SpecialKey::End), clip);
  EXPECT_EQ(s.editor.cursor.head, (Pos{0, 10}));
  EXPECT_TRUE(s.en_ultimo_renglon_visual());
  EXPECT_EQ(s.renglones_visuales(), 2u);
  EXPECT_EQ(s.vrow_del_caret(), 1u);
  // Measured against the full box width, wrap + 14, the whole text fits on one row.
  EXPECT_EQ(s.renglones_visuales_de("hola mundo"), 1u);  // against the whole box: it fits
  // The advance is the row width divided by the width of "0", rounded down.
  EXPECT_EQ(s.avance_en_renglon(), static_cast<std::uint64_t>(std::floor(area_width("hola mund") / area_width("0"))));
  s.fijar_ancho_caja(-5);
  // A negative box width is clamped to 0. Wrapping then stops, and the advance becomes the length
  // of the single row.
  EXPECT_EQ(*s.box_width, 0.0f);
  EXPECT_EQ(s.avance_en_renglon(), 10u);  // one row: its length

  // Other keys go to the key map.
  s.goal_x = 4;
  // A plain character key falls through to the editor, and the goal x is cleared.
  EXPECT_TRUE(s.handle_area(E{E::Key{KeyEvent{"x", "x", {}}}}, clip));
  EXPECT_EQ(s.text(), "hola mundox");
  EXPECT_FALSE(s.goal_x);
}

}  // namespace
