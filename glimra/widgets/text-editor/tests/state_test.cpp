/*
 * Exercises EditorState through its public operations: setting text, several cursors typing at
 * once, guard lines that carets skip, and the scrolling and find-replace wrappers. It also checks
 * the outcome each key or chord reports: Ignored, Handled or Changed. Further cases cover
 * clipboard commands in a single-line editor, automatic bracket and quote pairs, click series by
 * time and place, input-method events and pointer drags. Syntax highlighting must equal a fresh
 * parse after edits, undo and redo, separately for each editor's document.
 */
#include <gtest/gtest.h>

#include "glimra_widget_text_editor/state.hpp"

namespace {

using glimra_entrada::KeyEvent;
using glimra_entrada::Modifiers;
using glimra_entrada::SpecialKey;
using glimra_widget_text_editor::state::Cursor;
using glimra_widget_text_editor::state::EditorOptions;
using glimra_widget_text_editor::state::EditorState;
using glimra_widget_text_editor::state::EditOutcome;
using glimra_widget_text_editor::state::Instant;
using glimra_widget_text_editor::state::Language;
using glimra_widget_text_editor::state::MetricasEditor;
using glimra_widget_text_editor::state::Pos;
using glimra_widget_text_editor::state::Span;
using glimra_widget_text_editor_core::clipboard::MemClipboard;

// A named key that carries no text.
KeyEvent named(SpecialKey k, Modifiers m = {}) { return KeyEvent{k, std::nullopt, m}; }
// Key value and produced text are both t, as ordinary typing gives.
KeyEvent typed(std::string t) { return KeyEvent{t, t, {}}; }
// A chord with the second modifier flag, Control, held; it carries no text.
KeyEvent ctrl(std::string c, bool shift = false, bool alt = false) {
  return KeyEvent{c, std::nullopt, Modifiers{shift, true, alt, false}};
}
Modifiers shift() { return Modifiers{true, false, false, false}; }
Modifiers alt() { return Modifiers{false, false, true, false}; }

// Options are set before the text arrives, so single_line applies from the start.
EditorState with_text(std::string_view t, bool single_line = false) {
  EditorOptions o;
  o.single_line = single_line;
  EditorState s = EditorState::with_options(o);
  s.set_text(t);
  return s;
}

TEST(EditorState, SetTextResetsHistoryAndKeepsExtraCursors) {
  EditorState s;
  // An empty state still has one line.
  EXPECT_TRUE(s.is_empty());
  EXPECT_EQ(s.line_count(), 1u);
  s.add_cursor_at(0, 0);  // the primary head is there already
  EXPECT_TRUE(s.extra_cursors.empty());
  s.apply_key(typed("x"));
  // Guard lines are sorted and duplicates dropped: {3, 1, 3} becomes {1, 3}.
  s.set_guard_lines({3, 1, 3});
  EXPECT_EQ(s.guard_lines, (std::vector<std::uint64_t>{1, 3}));
  EXPECT_FALSE(s.is_guard_line(2));
  // After typing, the caret is at column 1, so column 0 makes a new extra cursor.
  s.add_cursor_at(0, 0);
  const auto rev = s.revision;
  s.set_text("ab\ncd");
  // The caret goes to the end of the new text, history and guard lines are cleared, the revision
  // rises by one and the extra cursor stays.
  EXPECT_EQ(s.cursor, Cursor::caret_at(Pos{1, 2}));
  EXPECT_TRUE(s.undo.undo_entries().empty());
  EXPECT_EQ(s.revision, rev + 1);
  EXPECT_TRUE(s.guard_lines.empty());
  EXPECT_EQ(s.extra_cursors.size(), 1u);
  s.extra_cursors.clear();
  s.set_caret_at(0, 0);
  // An out-of-range position clamps to the end of text, {1, 2}.
  s.add_cursor_at(99, 99);
  EXPECT_EQ(s.extra_cursors.at(0).head, (Pos{1, 2}));
}

// Every caret ends right after its own char, though the earlier edit moved the text under the later caret.
TEST(EditorState, MultiCursorTypingEditsFromTheEndAndShiftsLaterCarets) {
  EditorState s = with_text("0123456789");
  s.set_caret_at(0, 3);
  s.add_cursor_at(0, 8);
  EXPECT_EQ(s.apply_key(typed("x")), EditOutcome::Changed);
  EXPECT_EQ(s.text(), "012x34567x89");
  // The primary caret moves past its x to 4; the extra moves from 8 past both inserted chars to
  // 10.
  EXPECT_EQ(s.cursor.head, (Pos{0, 4}));
  EXPECT_EQ(s.extra_cursors.at(0).head, (Pos{0, 10}));
  // The edit at 8 went first: it is the older undo entry.
  ASSERT_EQ(s.undo.undo_entries().size(), 2u);
  EXPECT_EQ(s.undo.undo_entries()[0].at, 8u);
  EXPECT_EQ(s.undo.undo_entries()[1].at, 3u);
  // Each edit is also queued once in pending_edits.
  EXPECT_EQ(s.pending_edits.size(), 2u);

  // A line break before a later caret keeps that caret on its own text too.
  EditorState m = with_text("ab\ncd");
  m.set_caret_at(0, 1);
  m.add_cursor_at(1, 1);
  m.apply_ime_event(glimra_entrada::ImeCommit{"\n"});
  EXPECT_EQ(m.text(), "a\nb\nc\nd");
  EXPECT_EQ(m.extra_cursors.at(0).head, (Pos{3, 0}));
}

TEST(EditorState, GuardLinesSnapCarets) {
  EditorState s = with_text("zero\none\ntwo\nthree");
  s.set_guard_lines({1, 2});
  s.set_caret_at(1, 9);
  EXPECT_EQ(s.cursor.head.line, 3u);
  s.set_guard_lines({2, 3});
  s.set_caret_at(3, 0);
  EXPECT_EQ(s.cursor.head.line, 1u);
  s.set_guard_lines({0, 1, 2, 3});
  s.set_caret_at(2, 1);
  // When every line is guarded the caret stays where it was put.
  EXPECT_EQ(s.cursor.head, (Pos{2, 1}));
  // Keys snap in the direction the caret went.
  s.set_guard_lines({2});
  s.set_caret_at(1, 0);
  s.apply_key(named(SpecialKey::ArrowDown));
  EXPECT_EQ(s.cursor.head.line, 3u);
  s.apply_key(named(SpecialKey::ArrowUp));
  EXPECT_EQ(s.cursor.head.line, 1u);
}

TEST(EditorState, ScrollAndFindWrappers) {
  EditorState s = with_text("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  s.scroll_by(100);
  // Scrolling past the end stops at row 9, the last row; scrolling back past the start stops at 0.
  EXPECT_EQ(s.desplazamiento.fila, 9u);
  s.scroll_by(-5);
  s.scroll_by(-5);
  EXPECT_EQ(s.desplazamiento.fila, 0u);
  s.ensure_caret_visible(0);
  EXPECT_EQ(s.desplazamiento.fila, 0u);
  s.ensure_caret_visible(4);
  EXPECT_EQ(s.desplazamiento.fila, 6u);
  // An empty query replaces nothing, and a query that never matches gives false.
  EXPECT_EQ(s.reemplazar_todo({"", true}, "x"), 0u);
  EXPECT_FALSE(s.reemplazar_siguiente({"q", true}, "x"));
  const auto rev = s.revision;
  // Nine breaks replaced in one change raise the revision once.
  EXPECT_EQ(s.reemplazar_todo({"\n", true}, ","), 9u);
  EXPECT_EQ(s.text(), "0,1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(s.revision, rev + 1);
  // Plain text gives no spans, and Rust gives one list per line, here one.
  EXPECT_TRUE(s.highlighted_spans(Language::Text).empty());
  EXPECT_EQ(s.highlighted_spans(Language::Rust).size(), 1u);
  EXPECT_EQ(s.highlight_cache->revision, s.revision);
}

TEST(KeyMap, OutcomesOfNamedAndCommandKeys) {
  EditorState s = with_text("one\ntwo\nthree");
  KeyEvent release = named(SpecialKey::ArrowLeft);
  release.state = glimra_entrada::KeyState::Released;
  // A released key does nothing.
  EXPECT_EQ(s.apply_key(release), EditOutcome::Ignored);
  s.add_cursor_at(0, 0);
  s.add_cursor_at(1, 0);
  // Escape drops the extra cursors; with none left it is ignored.
  EXPECT_EQ(s.apply_key(named(SpecialKey::Escape)), EditOutcome::Handled);
  EXPECT_TRUE(s.extra_cursors.empty());
  EXPECT_EQ(s.apply_key(named(SpecialKey::Escape)), EditOutcome::Ignored);
  EXPECT_EQ(s.apply_key(ctrl(" ")), EditOutcome::Ignored);
  EXPECT_EQ(s.apply_key(ctrl("a", false, true)), EditOutcome::Ignored);
  EXPECT_EQ(s.apply_key(ctrl("Z")), EditOutcome::Ignored);  // no history yet
  EXPECT_EQ(s.apply_key(ctrl("ñ")), EditOutcome::Ignored);
  // Moving the caret without changing text is Handled.
  EXPECT_EQ(s.apply_key(named(SpecialKey::ArrowLeft)), EditOutcome::Handled);

  s.set_caret_at(1, 2);
  EXPECT_EQ(s.apply_key(named(SpecialKey::ArrowUp, alt())), EditOutcome::Changed);
  EXPECT_EQ(s.text(), "two\none\nthree");
  EXPECT_EQ(s.apply_key(ctrl("z")), EditOutcome::Changed);
  EXPECT_EQ(s.text(), "one\ntwo\nthree");
  EXPECT_EQ(s.apply_key(ctrl("z", true)), EditOutcome::Changed);  // redo
  EXPECT_EQ(s.text(), "two\none\nthree");
  EXPECT_EQ(s.pending_edits.size(), 3u);  // the move, its undo and its redo

  s.set_caret_at(2, 4);
  // From the last line, Control+Alt+Down has nowhere to add a cursor.
  EXPECT_EQ(s.apply_key(KeyEvent{SpecialKey::ArrowDown, std::nullopt, Modifiers{false, true, true, false}}),
            EditOutcome::Ignored);
  s.set_caret_at(0, 2);
  EXPECT_EQ(s.apply_key(KeyEvent{SpecialKey::ArrowDown, std::nullopt, Modifiers{false, true, true, false}}),
            EditOutcome::Handled);
  EXPECT_EQ(s.extra_cursors.at(0).head, (Pos{1, 2}));
  s.extra_cursors.clear();

  s.set_caret_at(0, 0);
  EXPECT_EQ(s.apply_key(named(SpecialKey::Tab, shift())), EditOutcome::Ignored);  // nothing to dedent
  EXPECT_EQ(s.apply_key(named(SpecialKey::Tab)), EditOutcome::Changed);
  EXPECT_EQ(s.apply_key(KeyEvent{SpecialKey::Tab, std::nullopt, Modifiers{true, true, false, false}}),
            EditOutcome::Changed);
  EXPECT_EQ(s.linea_opcional(0), "two\n");
  // Space carrying text inserts it like typing.
  EXPECT_EQ(s.apply_key(KeyEvent{SpecialKey::Space, " ", {}}), EditOutcome::Changed);
}

TEST(KeyMap, ClipboardCommands) {
  MemClipboard clip;
  EditorState s = with_text("abc", true);
  // Copy without a selection leaves the clipboard empty, and pasting an empty clipboard is
  // ignored.
  EXPECT_EQ(s.apply_key_with_clipboard(ctrl("c"), clip), EditOutcome::Ignored);
  EXPECT_EQ(clip.get(), std::nullopt);
  EXPECT_EQ(s.apply_key_with_clipboard(ctrl("v"), clip), EditOutcome::Ignored);
  clip.set("a\r\nb");
  s.set_caret_at(0, 1);
  EXPECT_EQ(s.apply_key_with_clipboard(ctrl("v"), clip), EditOutcome::Changed);
  // Pasted into one line, "a\r\nb" arrives as "a  b", each break char turned into a space.
  EXPECT_EQ(s.text(), "aa  bbc");
  // Enter does nothing in a single-line editor.
  EXPECT_EQ(s.apply_key_with_clipboard(named(SpecialKey::Enter), clip), EditOutcome::Ignored);
  s.apply_key(named(SpecialKey::Home, shift()));
  // Shift+Home selected back to column 0, and cut moves that selection to the clipboard.
  EXPECT_EQ(s.apply_key_with_clipboard(ctrl("x"), clip), EditOutcome::Changed);
  EXPECT_EQ(clip.get(), "aa  b");
  EXPECT_EQ(s.text(), "bc");
  // Invalid UTF-8 on the clipboard is replaced, never split.
  clip.set("\xE2\x82");
  s.apply_key_with_clipboard(ctrl("v"), clip);
  EXPECT_EQ(s.text(), "\uFFFD\uFFFDbc");
}

TEST(KeyMap, TextPathAndAutomaticPairs) {
  EditorState s = with_text("");
  struct Step {
    std::string typed;
    EditOutcome outcome;
    std::string text;
    std::uint64_t col;
  };
  // Each step checks outcome, text and caret column. "(" adds its ")", and ")" then steps over it
  // without an edit. "\t" and U+0085 as typed text are refused. A quote after a letter stays
  // single, one after a space is paired, and U+00A0 is inserted inside the pair.
  const Step steps[] = {
      {"(", EditOutcome::Changed, "()", 1},
      {")", EditOutcome::Handled, "()", 2},
      {" x", EditOutcome::Changed, "() x", 4},
      {"\t", EditOutcome::Ignored, "() x", 4},
      {"\u0085", EditOutcome::Ignored, "() x", 4},
      {"'", EditOutcome::Changed, "() x'", 5},  // after a letter: one quote
      {" ", EditOutcome::Changed, "() x' ", 6},
      {"\"", EditOutcome::Changed, "() x' \"\"", 7},
      {"\u00A0", EditOutcome::Changed, "() x' \"\u00A0\"", 8},
  };
  for (const Step& st : steps) {
    EXPECT_EQ(s.apply_key(typed(st.typed)), st.outcome) << st.typed;
    EXPECT_EQ(s.text(), st.text) << st.typed;
    EXPECT_EQ(s.cursor.head.col, st.col) << st.typed;
  }
  // Before a letter, "(" gets no closing partner.
  s.set_text("x");
  s.set_caret_at(0, 0);
  s.apply_key(typed("("));
  EXPECT_EQ(s.text(), "(x");
  // Typing merges into one undo entry.
  s.set_text("");
  for (const char* c : {"a", "b", "c"}) s.apply_key(typed(c));
  // Three typed chars merge into one undo entry.
  EXPECT_EQ(s.undo.undo_entries().size(), 1u);
}

TEST(Clicks, SeriesOfClicksAndTheInputMethod) {
  EditorState s = with_text("zero\none\ntwo words here\nthree");
  const Instant t0{};
  using std::chrono::milliseconds;
  s.register_click_at(2, 5, t0);
  // A single click leaves a caret with no anchor.
  EXPECT_FALSE(s.cursor.anchor);
  // A second click 200 ms later, one column over, selects the word.
  s.register_click_at(2, 6, t0 + milliseconds(200));
  EXPECT_EQ(s.selected_text(), "words");
  // A third quick click selects the whole text.
  s.register_click_at(2, 5, t0 + milliseconds(400));
  EXPECT_EQ(s.selected_text(), "zero\none\ntwo words here\nthree");
  // 450 ms after the previous click a new series starts: a plain caret and a count of 1.
  s.register_click_at(2, 5, t0 + milliseconds(850));
  EXPECT_FALSE(s.has_selection());
  EXPECT_EQ(s.click_count, 1u);

  s.register_click_at(2, 5, t0 + milliseconds(2000));
  // A 451 ms gap also starts a new series.
  s.register_click_at(2, 5, t0 + milliseconds(2451));
  EXPECT_FALSE(s.has_selection());
  // Only 9 ms later but two columns away, this click does not make a double click.
  s.register_click_at(2, 7, t0 + milliseconds(2460));
  EXPECT_FALSE(s.has_selection());

  using namespace glimra_entrada;
  // An empty preedit with no cursor range changes nothing.
  EXPECT_EQ(s.apply_ime_event(ImePreedit{"", std::nullopt}), EditOutcome::Ignored);
  EXPECT_EQ(s.apply_ime_event(ImePreedit{"ñ", std::make_pair<std::size_t, std::size_t>(0, 2)}), EditOutcome::Handled);
  // An empty commit ends the preedit, Handled without an edit.
  EXPECT_EQ(s.apply_ime_event(ImeCommit{""}), EditOutcome::Handled);
  EXPECT_FALSE(s.preedit);
  EXPECT_EQ(s.apply_ime_event(ImeEnabled{}), EditOutcome::Ignored);
  s.set_caret_at(0, 0);
  s.add_cursor_at(1, 0);
  // A commit inserts its text at every caret.
  EXPECT_EQ(s.apply_ime_event(ImeCommit{"é"}), EditOutcome::Changed);
  EXPECT_EQ(s.text(), "ézero\néone\ntwo words here\nthree");
}

TEST(Clicks, DragSelectsInTheGridAndAClickEndsIt) {
  EditorState s = with_text("abcdef\nghijkl\nmnopqr");
  const MetricasEditor m{.alto_linea = 20, .ancho_char = 10};
  // The drag starts at row 0, column 2, which becomes the anchor.
  s.pointer_drag(m, 30, 10, 0, 0);  // row 0, col 2
  // With the last two arguments at 20, the head reaches row 1, column 4 while the anchor stays.
  s.pointer_drag(m, 30, 10, 20, 20);
  EXPECT_EQ(s.cursor.anchor, (Pos{0, 2}));
  EXPECT_EQ(s.cursor.head, (Pos{1, 4}));
  s.register_click_at(0, 0, Instant{});
  s.pointer_drag(m, 30, 10, 20, 20);  // starts anew at its own origin
  EXPECT_EQ(s.cursor.anchor, (Pos{0, 2}));
  EXPECT_EQ(s.cursor.head, (Pos{1, 4}));
  s.pointer_drag(m, std::nanf(""), 10, 0, 0);  // NaN converts to column 0
  EXPECT_EQ(s.cursor.head.col, 0u);
}

}  // namespace

namespace {

namespace hl = glimra_widget_text_editor_core::highlight;

// Spans of the text parsed from scratch, under a document no editor uses.
std::vector<std::vector<Span>> fresh(Language l, std::string_view text) {
  // A new document id gives a tree no editor shares, and its cached tree is dropped after the
  // parse.
  const hl::DocumentId doc = hl::new_document_id();
  auto out = hl::Highlighter{l, doc}.highlight(text);
  hl::invalidate_tree_cache(l, doc);
  return out;
}

// Incremental spans stay those of a fresh parse through typing, undo and redo, and two Rust
// editors on one thread (two of them with one text) never parse against each other's tree.
TEST(EditorState, HighlightingFollowsEditsPerDocument) {
  // Texts of one length, so that a tree parsed from one text would pass for the other.
  EditorState a = with_text("fn a() {}\nlet x = 1;");
  // c has a's text but must get a document of its own.
  EditorState c = with_text(a.text());
  EditorState b = with_text("struct B;\nconst Y=1;");
  // Before any edit, each editor's spans equal a fresh parse of its text.
  for (EditorState* s : {&a, &c, &b}) ASSERT_EQ(s->highlighted_spans(Language::Rust), fresh(Language::Rust, s->text()));
  EXPECT_NE(c.documento.id(), a.documento.id());

  a.set_caret_at(1, 9);
  // Typing builds "123 + \"\"", the quote pair included, and the incremental spans must follow it.
  for (const char* k : {"2", "3", " ", "+", " ", "\""}) a.apply_key(typed(k));
  EXPECT_EQ(a.text(), "fn a() {}\nlet x = 123 + \"\";");
  EXPECT_EQ(a.highlighted_spans(Language::Rust), fresh(Language::Rust, a.text()));
  // Undo and then redo must each leave spans equal to a fresh parse.
  a.apply_key(ctrl("z"));
  EXPECT_EQ(a.highlighted_spans(Language::Rust), fresh(Language::Rust, a.text()));
  a.apply_key(ctrl("z", true));
  EXPECT_EQ(a.highlighted_spans(Language::Rust), fresh(Language::Rust, a.text()));

  b.set_caret_at(1, 10);
  // In b, Enter opens a new line and a new item is typed on it.
  b.apply_key(named(SpecialKey::Enter));
  for (const char* k : {"s", "t", "r", "u", "c", "t", " ", "S", ";"}) b.apply_key(typed(k));
  EXPECT_EQ(b.highlighted_spans(Language::Rust), fresh(Language::Rust, b.text()));
  c.set_caret_at(0, 0);
  // An edit to c, whose text was a's, must not parse against a's tree.
  c.apply_key(typed("p"));
  EXPECT_EQ(c.highlighted_spans(Language::Rust), fresh(Language::Rust, c.text()));
  // Python gives one span list for each of a's two lines.
  EXPECT_EQ(a.highlighted_spans(Language::Python).size(), 2u);
}

}  // namespace
