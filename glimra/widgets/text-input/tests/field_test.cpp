/*
 * Tests the single-line field. The state tests cover the bullet mask, popping code points and
 * choosing columns from press positions with a pad of 11. They also check that a trailing space
 * keeps its width and that the field scrolls to keep the caret inside. Drags, edits, undo and IME
 * commits are covered too, along with metrics and float_target. The view tests build the node tree
 * and check the placeholder, semantics, border and shadow. They call the overlay painter on a
 * scene and decode its paths to check the caret and selection extents, and they check the event
 * handlers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "glimra_text/typesetter.hpp"
#include "glimra_widget_text_editor_core/clipboard.hpp"
#include "glimra_widget_text_input/state.hpp"
#include "glimra_widget_text_input/view.hpp"

namespace {

using glimra_widget_text_input::float_target;
using glimra_widget_text_input::Instant;
using glimra_widget_text_input::medir_crudo;
using glimra_widget_text_input::Metricas;
using glimra_widget_text_input::prefix_width;
using glimra_widget_text_input::text_input_view_full;
using glimra_widget_text_input::TextInputEvent;
using glimra_widget_text_input::TextInputPalette;
using glimra_widget_text_input::TextInputState;
using E = TextInputEvent;
using glimra_widget_text_editor_core::clipboard::MemClipboard;

// Expected widths come from the same per-thread typesetter the field measures with.
float w(std::string_view t) { return glimra_text::text_width(t, 13); }

// Uses the default single-line state.
TextInputState field(std::string_view text) {
  TextInputState s;
  s.set_text(text);
  return s;
}

TEST(TextField, MaskingAndPop) {
  TextInputState s = TextInputState::masked_field();
  s.set_text("abc");
  // Three characters display as three bullets, regardless of what the characters are.
  EXPECT_EQ(s.display_text(), "•••");
  // Columns are found on the dots: a press past two dots lands after the second.
  const float two = w("••");
  EXPECT_EQ(s.col_at_x(11 + two + 0.1f), 2u);

  TextInputState p = field("añ");
  // The last character is a two-byte code point, and pop returns it whole.
  EXPECT_EQ(p.pop(), U'ñ');
  EXPECT_EQ(p.text(), "a");
  TextInputState empty;
  EXPECT_EQ(empty.pop(), std::nullopt);
  // Popping an empty field leaves the revision at 0, so no edit took place.
  EXPECT_EQ(empty.editor.revision, 0u);
}

TEST(TextField, PressPlacesTheCaretAtTheNearerEdge) {
  TextInputState s = field("hello");
  const float h = w("h"), he = w("he");
  const float e = he - h;
  // x 0 and x 11 fall at or before the pad, so both give column 0. At 0.4 of the width of "e", the
  // nearer edge is column 1, and at 0.6 it is column 2. x 500 is past the end and gives 5, and NaN
  // gives 0.
  struct Case {
    float x;
    std::uint64_t col;
  };
  const Case cases[] = {
      {0, 0}, {11, 0}, {11 + h + 0.4f * e, 1}, {11 + h + 0.6f * e, 2}, {500, 5}, {std::nanf(""), 0},
  };
  MemClipboard clip;
  const Instant t0{};
  int i = 0;
  for (const Case& c : cases) {
    // Presses a second apart never continue a click series.
    s.handle_at(E{E::Press{c.x, 0}}, clip, t0 + std::chrono::seconds(++i));
    EXPECT_EQ(s.editor.cursor.head.col, c.col) << c.x;
    // Each single press leaves no selection.
    EXPECT_FALSE(s.editor.has_selection());
  }
}

TEST(TextField, PrefixWidthKeepsATrailingSpace) {
  const float with_space = prefix_width("a ", 2), without = prefix_width("a ", 1);
  EXPECT_FLOAT_EQ(without, w("a"));
  EXPECT_FLOAT_EQ(with_space, w("a 0") - w("0"));
  // A space without the "0" trick would measure as nothing. The check therefore requires the
  // difference to exceed 1 px.
  EXPECT_GT(with_space - without, 1.0f);
  EXPECT_EQ(prefix_width("abc", 0), 0.0f);
}

TEST(TextField, ScrollsToKeepTheCaretInside) {
  std::string text;
  while (w(text) < 400) text += "m";
  TextInputState s = field(text);
  *s.box_width = 200;
  // avail matches scroll_x: 200 minus the 22 px of paddings.
  const float total = w(text), avail = 200 - 22;
  const float scroll = s.scroll_x(s.display_text());
  // The caret at the end sits 8 px inside the right edge of the text area.
  EXPECT_FLOAT_EQ(total - scroll, avail - 8);
  s.editor.apply_key(glimra_entrada::KeyEvent{glimra_entrada::SpecialKey::Home, std::nullopt, {}});
  // At Home, the caret is at 0, so the scroll clamps to 0.
  EXPECT_EQ(s.scroll_x(s.display_text()), 0.0f);
  // A field never painted does not scroll.
  TextInputState fresh = field(text);
  // The fresh field's box_width is still 0, which scroll_x treats as no width.
  EXPECT_EQ(fresh.scroll_x(fresh.display_text()), 0.0f);
}

TEST(TextField, DragsAndTextChanges) {
  TextInputState s = field("hello world");
  MemClipboard clip;
  // A drag without a press starts at its own x.
  s.handle(E{E::Drag{11, 0, w("hello"), 0}}, clip);
  EXPECT_EQ(s.editor.selected_text(), "hello");
  EXPECT_FALSE(s.handle(E{E::Release{}}, clip));
  EXPECT_FALSE(s.dragging);
  // Context clicks are not handled by the field, so handle returns false.
  EXPECT_FALSE(s.handle(E{E::ContextClick{1, 2}}, clip));

  const auto entries = s.editor.undo.undo_entries().size();
  s.insertar("");
  // The empty insertion adds no undo entry.
  EXPECT_EQ(s.editor.undo.undo_entries().size(), entries);
  EXPECT_TRUE(s.borrar_seleccion());
  EXPECT_EQ(s.text(), " world");
  // The first call removed the selection, so the second finds nothing to delete.
  EXPECT_FALSE(s.borrar_seleccion());
  s.insertar("bye");
  EXPECT_EQ(s.text(), "bye world");
  // "z" with the second modifier flag set undoes the last insertion, "bye".
  EXPECT_TRUE(s.handle(E{E::Key{{std::string("z"), std::nullopt, {false, true, false, false}}}}, clip));
  EXPECT_EQ(s.text(), " world");
  s.push_str("!");
  EXPECT_EQ(s.text(), " world!");
  // push_str goes through set_text, which leaves no undo entries.
  EXPECT_TRUE(s.editor.undo.undo_entries().empty());
  // The IME commit is inserted at the caret, which set_text left at the end.
  EXPECT_TRUE(s.handle(E{E::Ime{glimra_entrada::ImeCommit{"ñ"}}}, clip));
  EXPECT_EQ(s.text(), " world!ñ");
}

TEST(TextField, Metrics) {
  const Metricas m = Metricas::mono(15);
  EXPECT_EQ(m.family, "Liberation Mono");
  // 1.4 × 15 = 21.
  EXPECT_EQ(m.line_height, 21.0f);
  const Metricas z = Metricas{}.con_zoom(10);
  // Zoom 10 clamps to 3: the size becomes 13 × 3 = 39 and the line height 19 × 3 = 57.
  EXPECT_EQ(z.size, 39.0f);
  EXPECT_EQ(z.line_height, 57.0f);
  TextInputState s;
  s.set_metricas(m);
  EXPECT_EQ(s.metricas(), m);
  EXPECT_GT(medir_crudo("abc", m), 0.0f);
  // The fresh state is empty, so only focus moves the target to 1.
  EXPECT_EQ(float_target(false, s.editor), 0.0f);
  EXPECT_EQ(float_target(true, s.editor), 1.0f);
}

// --- the view ---

struct Msg {
  // Wraps each event the view emits, so tests can compare it.
  std::optional<E> event;
};

glimra_compositor::ViewNode build(const TextInputState& s, bool focused, TextInputPalette p = {}) {
  // "Nombre" is the placeholder in every view test.
  return text_input_view_full<Msg>(s, "Nombre", focused, p, [](E e) { return Msg{std::move(e)}; }).into_node();
}

// Horizontal extents of the solid rectangles a painter drew.
std::vector<std::pair<double, double>> rects(const scene2d::Scene& scene) {
  // Skips every item that is not a path. For each path, the x extent comes from the first point of
  // every element except ClosePath.
  std::vector<std::pair<double, double>> out;
  scene2d::Decoder d(scene.encoding());
  while (auto item = d.next()) {
    if (item->tag != scene2d::DrawTag::Path) continue;
    double lo = 1e9, hi = -1e9;
    const scene2d::BezPath path = item->path.to_bez_path();
    for (const auto& el : path.elements())
      if (el.verb != scene2d::PathVerb::ClosePath) {
        lo = std::min(lo, el.p[0].x);
        hi = std::max(hi, el.p[0].x);
      }
    out.emplace_back(lo, hi);
  }
  return out;
}

TEST(TextFieldView, PlaceholderMaskAndAccessibility) {
  TextInputState s;
  auto n = build(s, false);
  // The node tree is outer → inner → text.
  const auto& text = *n.children.at(0).children.at(0).text;
  EXPECT_EQ(text.text, "Nombre");
  EXPECT_EQ(text.color, TextInputPalette{}.placeholder);
  // While the field is empty, the placeholder is also the accessible label.
  EXPECT_EQ(*n.semantics->label, "Nombre");
  EXPECT_EQ(n.semantics->role, glimra_compositor::semantics::Role::TextInput);

  s.set_text("abc");
  n = build(s, false);
  // Once there is text, the label becomes empty and the value carries the text.
  EXPECT_EQ(*n.semantics->label, "");
  EXPECT_EQ(*n.semantics->value, "abc");
  EXPECT_EQ(n.rare->cursor, glimra_compositor::CursorShape::Text);

  TextInputState m = TextInputState::masked_field();
  m.set_text("secreto");
  n = build(m, true);
  EXPECT_EQ(n.children.at(0).children.at(0).text->text, "•••••••");
  // A masked field exposes no value, even though the text is set.
  EXPECT_FALSE(n.semantics->value);
}

TEST(TextFieldView, FocusBorderShadowAndPainter) {
  TextInputState s = field("abc");
  auto unfocused = build(s, false);
  EXPECT_EQ(unfocused.rare->border->second, 1.0);
  // The default palette is raised, so an unfocused field has a shadow and a sheen but no overlay.
  EXPECT_EQ(unfocused.children.at(0).children.size(), 1u);  // the text only: no caret layer
  EXPECT_TRUE(unfocused.rare->shadow);
  EXPECT_TRUE(unfocused.children.at(0).paint);  // the sheen

  TextInputPalette flat;
  flat.raised = false;
  auto focused = build(s, true, flat);
  EXPECT_EQ(focused.rare->border->second, 2.0);
  EXPECT_EQ(focused.rare->border->first, flat.border_focus);
  // The flat palette removes both the shadow and the sheen painter.
  EXPECT_FALSE(focused.rare->shadow);
  EXPECT_FALSE(focused.children.at(0).paint);
  // When focused, the overlay is added as the second child, after the text.
  ASSERT_EQ(focused.children.at(0).children.size(), 2u);
  const auto& painter = focused.children.at(0).children.at(1).paint;
  ASSERT_TRUE(painter);

  // The painter reports the box width back and draws the caret after the text.
  glimra_text::Typesetter ts;
  scene2d::Scene scene;
  (*painter)(scene, ts, {0, 0, 180, 30});
  EXPECT_EQ(*s.box_width, 180.0f);
  const auto drawn = rects(scene);
  // The text has no selection, so the only rectangle drawn is the caret.
  ASSERT_EQ(drawn.size(), 1u);
  // set_text left the caret after "abc", so its left edge is the 10 px inset plus the width of
  // "abc".
  EXPECT_NEAR(drawn[0].first, 10 + glimra_text::text_width_with(ts, "abc", 13), 1e-3);

  // Too narrow for the paddings: nothing drawn, nothing fails.
  scene2d::Scene narrow;
  (*painter)(narrow, ts, {0, 0, 12, 30});
  EXPECT_TRUE(rects(narrow).empty());
}

TEST(TextFieldView, OnlyAFocusedFieldScrolls) {
  std::string text;
  while (w(text) < 400) text += "m";
  TextInputState s = field(text);
  *s.box_width = 200;
  auto text_node = [](const glimra_compositor::ViewNode& n) -> const glimra_compositor::ViewNode& {
    return n.children.at(0).children.at(0);
  };
  const auto unfocused = build(s, false);
  // Unfocused, the text node gets no transform, even though its text overflows the box.
  EXPECT_FALSE(text_node(unfocused).rare && text_node(unfocused).rare->transform);
  const auto focused = build(s, true);
  ASSERT_TRUE(text_node(focused).rare && text_node(focused).rare->transform);
  // The translation is minus the scroll, so it moves the text left by the scroll amount.
  EXPECT_FLOAT_EQ(static_cast<float>(-text_node(focused).rare->transform->e), s.scroll_x(s.display_text()));
}

TEST(TextFieldView, MaskedSelectionSpansTheDots) {
  TextInputState s = TextInputState::masked_field();
  s.set_text("1234567");
  s.editor.cursor.anchor = glimra_widget_text_editor_core::Pos{0, 0};
  s.editor.cursor.head = glimra_widget_text_editor_core::Pos{0, 3};
  auto n = build(s, true);
  glimra_text::Typesetter ts;
  scene2d::Scene scene;
  (*n.children.at(0).children.at(1).paint)(scene, ts, {0, 0, 300, 30});
  const auto drawn = rects(scene);
  // The selection is drawn first, then the caret.
  ASSERT_EQ(drawn.size(), 2u);  // selection, caret
  // The selection covers three bullets, not the width of "123".
  EXPECT_NEAR(drawn[0].second - drawn[0].first, glimra_text::text_width_with(ts, "•••", 13), 1e-3);
}

TEST(TextFieldView, HandlersSendTheEvents) {
  TextInputState s = field("abc");
  auto n = build(s, true);
  const auto press = (*n.rare->on_click_at)(30, 5);
  // The press keeps only x, and y is sent as 0.
  EXPECT_EQ(press.get<Msg>().event, (E{E::Press{30, 0}}));
  const auto drag = (*n.rare->on_drag_at)(false, 4, 0);
  // An unfinished drag becomes Drag{0, 0, dx, dy}, and a finished one becomes Release.
  EXPECT_EQ(drag.get<Msg>().event, (E{E::Drag{0, 0, 4, 0}}));
  const auto release = (*n.rare->on_drag_at)(true, 0, 0);
  EXPECT_EQ(release.get<Msg>().event, (E{E::Release{}}));
}

}  // namespace
