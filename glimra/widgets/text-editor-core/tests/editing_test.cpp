/*
 * Tests for cursor motion and selection, editing operations and their edit records, UndoStack,
 * find and replace, bracket pairing and indentation folds. Each test builds a Buffer from a
 * string, places a Cursor with at or sel, runs one call and checks the text, the cursor or the
 * record. Records are replayed with undo and apply to show they restore the earlier text and
 * cursor.
 */
#include <gtest/gtest.h>

#include "glimra_widget_text_editor_core/bracket.hpp"
#include "glimra_widget_text_editor_core/find.hpp"
#include "glimra_widget_text_editor_core/ops.hpp"
#include "glimra_widget_text_editor_core/plegado.hpp"
#include "glimra_widget_text_editor_core/undo.hpp"

namespace {

namespace core = glimra_widget_text_editor_core;
using core::Buffer;
using core::Cursor;
using core::Pos;
using core::UndoStack;

Cursor at(std::uint64_t line, std::uint64_t col) { return Cursor::caret_at(Pos{line, col}); }
// The third field, the goal column, takes the head's column.
Cursor sel(Pos a, Pos h) { return Cursor{a, h, h.col}; }

// Smart home from col 7 of '    xyz' toggles between the first non-blank, 4, and col 0.
TEST(CursorMoves, SmartHomeWordsAndPages) {
  const Buffer b = Buffer::from_str("    xyz");
  Cursor c = at(0, 7);
  std::vector<std::uint64_t> cols;
  for (int i = 0; i < 3; ++i) {
    c.move_home(b, false);
    cols.push_back(c.head.col);
  }
  EXPECT_EQ(cols, (std::vector<std::uint64_t>{4, 0, 4}));

  const Buffer w = Buffer::from_str("foo .bar\nx");
  c = at(0, 0);
  // From col 0 of 'foo .bar' the word move lands at 5, the start of bar.
  c.move_word_right(w, false);
  EXPECT_EQ(c.head, (Pos{0, 5}));
  c = at(0, 8);
  c.move_word_right(w, false);  // never crosses the LF
  EXPECT_EQ(c.head, (Pos{0, 8}));
  c = at(1, 0);
  c.move_word_left(w, false);
  EXPECT_EQ(c.head, (Pos{1, 0}));

  const Buffer ten = Buffer::from_str("0\n1\n2\n3\n4\n55555\n6\n7\n8\n99");
  c = at(5, 4);
  c.move_page_down(ten, false, 12);
  EXPECT_EQ(c.head, (Pos{9, 2}));
  c = at(5, 4);
  c.move_page_up(ten, false, 12);
  EXPECT_EQ(c.head, (Pos{0, 1}));
}

TEST(CursorMoves, VerticalMovesKeepTheGoalColumnAndExtendKeepsTheAnchor) {
  const Buffer b = Buffer::from_str("long line\nab\nlong line");
  Cursor c = at(0, 7);
  // Extending onto 'ab' clamps the head to 2 but keeps goal_col 7, so the next move down returns
  // to col 7 with the anchor unchanged.
  c.move_down(b, true);
  EXPECT_EQ(c.head, (Pos{1, 2}));
  c.move_down(b, true);
  EXPECT_EQ(c.head, (Pos{2, 7}));
  EXPECT_EQ(c.anchor, (Pos{0, 7}));
  c.move_up(b, false);
  EXPECT_FALSE(c.anchor);
  c = at(0, 3);
  // Up from the first line goes to col 0 yet keeps goal_col 3.
  c.move_up(b, false);
  EXPECT_EQ(c.head, (Pos{0, 0}));
  EXPECT_EQ(c.goal_col, 3u);
}

TEST(CursorMoves, SelectWordAndParagraph) {
  const Buffer b = Buffer::from_str("foo   bar.. x\n\nfirst\nsecond\n\nz");
  struct Case {
    std::uint64_t col;
    Pos anchor, head;
  };
  // Runs of blanks and runs of punctuation count as words of their own.
  const Case cases[] = {
      {3, {0, 0}, {0, 3}},    // just after foo: the word left of the caret wins
      {4, {0, 3}, {0, 6}},    // inside the blanks
      {10, {0, 9}, {0, 11}},  // second period
      {9, {0, 6}, {0, 9}},    // first period: bar wins
  };
  for (const Case& k : cases) {
    const Cursor c = Cursor::select_word(b, 0, k.col);
    EXPECT_EQ(c.anchor, k.anchor) << k.col;
    EXPECT_EQ(c.head, k.head) << k.col;
  }
  EXPECT_FALSE(Cursor::select_word(Buffer(), 0, 0).anchor);
  Cursor p;
  p.select_paragraph(b, 3);
  EXPECT_EQ(p.anchor, (Pos{2, 0}));
  EXPECT_EQ(p.head, (Pos{3, 6}));
  p.select_paragraph(b, 1);
  EXPECT_EQ(p.anchor, (Pos{1, 0}));
  EXPECT_EQ(p.head, (Pos{1, 0}));
  // A head past the end of a shrunken text clamps.
  EXPECT_EQ(sel({0, 1}, {40, 40}).selection_range(Buffer::from_str("abc")),
            (std::pair<std::uint64_t, std::uint64_t>{1, 3}));
}

TEST(Ops, DeletesAcrossCrLfAndWords) {
  Buffer b = Buffer::from_str("a\r\nb");
  Cursor c = at(1, 0);
  // In 'a\r\nb' the first backward delete removes only the LF, leaving a lone CR for the second
  // call.
  ASSERT_TRUE(core::ops::delete_backward(b, c));
  EXPECT_EQ(b.text(), "a\rb");
  ASSERT_TRUE(core::ops::delete_backward(b, c));
  EXPECT_EQ(b.text(), "ab");
  EXPECT_EQ(c.head, (Pos{0, 1}));
  c = at(0, 0);
  EXPECT_FALSE(core::ops::delete_backward(b, c));

  Buffer w = Buffer::from_str("foo bar");
  c = at(0, 0);
  const auto d = core::ops::delete_word_forward(w, c);
  ASSERT_TRUE(d);
  EXPECT_EQ(w.text(), "bar");
  EXPECT_EQ(d->removed, "foo ");
  Buffer lf = Buffer::from_str("x\ny");
  c = at(1, 0);
  EXPECT_FALSE(core::ops::delete_word_backward(lf, c));
  c = at(1, 1);
  EXPECT_FALSE(core::ops::delete_forward(lf, c));
}

TEST(Ops, IndentDedentAndComments) {
  Buffer b = Buffer::from_str("\t\t x");
  Cursor c = at(0, 4);
  // Auto-indent copies the three leading chars '\t\t ' onto the new line and puts the caret after
  // them.
  core::ops::insert_newline_auto_indent(b, c);
  EXPECT_EQ(b.text(), "\t\t x\n\t\t ");
  EXPECT_EQ(c.head, (Pos{1, 3}));

  b = Buffer::from_str("  a\nb\n      c");
  c = sel({0, 2}, {2, 6});
  auto d = core::ops::dedent(b, c, true, 4);
  ASSERT_TRUE(d);
  EXPECT_EQ(b.text(), "a\nb\n  c");
  EXPECT_EQ(c.head.col, 3u);  // 6 - 2, clamped to the shorter line
  EXPECT_EQ(c.anchor->col, 0u);
  Cursor back = d->undo(b);
  EXPECT_EQ(b.text(), "  a\nb\n      c");
  EXPECT_EQ(back, sel({0, 2}, {2, 6}));

  b = Buffer::from_str("  \tx");
  c = at(0, 0);
  EXPECT_FALSE(core::ops::dedent(b, c, false, 4));

  b = Buffer::from_str("a\n\n    b\n");
  c = sel({0, 0}, {2, 2});
  const auto ind = core::ops::indent_or_insert_tab(b, c, true, 2);
  EXPECT_EQ(b.text(), "  a\n  \n      b\n");
  ind.undo(b);
  EXPECT_EQ(b.text(), "a\n\n    b\n");
  ind.apply(b);
  EXPECT_EQ(b.text(), "  a\n  \n      b\n");

  b = Buffer::from_str("a\n\n    b");
  c = sel({0, 0}, {2, 1});
  // The marker goes after each line's own indent and skips the blank line; an empty marker gives
  // no edit.
  ASSERT_TRUE(core::ops::toggle_line_comment(b, c, "//"));
  EXPECT_EQ(b.text(), "// a\n\n    // b");
  c = sel({0, 0}, {2, 1});
  ASSERT_TRUE(core::ops::toggle_line_comment(b, c, "//"));
  EXPECT_EQ(b.text(), "a\n\n    b");
  EXPECT_FALSE(core::ops::toggle_line_comment(b, c, ""));
}

TEST(Ops, LineMovesAndDuplicatesKeepTheText) {
  Buffer b = Buffer::from_str("x\ny");
  Cursor c = at(0, 1);
  // The caret follows the moved line to (1,1); on the last line the move returns nothing.
  ASSERT_TRUE(core::ops::move_line_down(b, c));
  EXPECT_EQ(b.text(), "y\nx");
  EXPECT_EQ(c.head, (Pos{1, 1}));
  EXPECT_FALSE(core::ops::move_line_down(b, c));
  // A CR LF break moves as a pair, so no stray CR is left at the end.
  b = Buffer::from_str("x\r\ny");
  c = at(0, 0);
  core::ops::move_line_down(b, c);
  EXPECT_EQ(b.text(), "y\r\nx");
  // A lower line ending in a break other than LF keeps it (the lines stay apart).
  b = Buffer::from_str("x\ny\rz");
  c = at(1, 0);
  core::ops::move_line_up(b, c);
  EXPECT_EQ(b.text(), "y\rx\nz");

  b = Buffer::from_str("a\nbc");
  c = at(1, 1);
  // The record inserts a break plus a copy of the line, and the caret moves to the copy at the
  // same column.
  const auto d = core::ops::duplicate_line(b, c);
  EXPECT_EQ(b.text(), "a\nbc\nbc");
  EXPECT_EQ(c.head, (Pos{2, 1}));
  EXPECT_EQ(d.inserted, "\nbc");
}

TEST(Undo, CoalescingLimitAndRedo) {
  Buffer b;
  UndoStack u;
  Cursor c;
  for (const char* s : {"a", "b", "c"}) u.push_coalesce(core::ops::replace_selection(b, c, s), true);
  EXPECT_EQ(u.undo_entries().size(), 1u);
  // Typed chars coalesce into one entry, but a newline starts a new one and so does the char after
  // it: three entries in all.
  for (const char* s : {"\n", "d"}) u.push_coalesce(core::ops::replace_selection(b, c, s), true);
  EXPECT_EQ(u.undo_entries().size(), 3u);
  Cursor out;
  ASSERT_TRUE(u.undo(b, out));
  EXPECT_EQ(b.text(), "abc\n");
  u.push(core::ops::replace_selection(b, c, "z"));
  EXPECT_FALSE(u.redo(b, out));

  UndoStack lim;
  Buffer t;
  Cursor k;
  // The default stack keeps 256 entries, so the first of 257 edits can't be undone.
  for (int i = 0; i < 257; ++i) lim.push(core::ops::replace_selection(t, k, "\n"));
  EXPECT_EQ(lim.undo_entries().size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(lim.undo(t, out));
  EXPECT_EQ(t.text(), "\n");  // the oldest edit is gone for good
  EXPECT_FALSE(lim.undo(t, out));

  UndoStack none = UndoStack::with_capacity(0);
  none.push(core::ops::replace_selection(t, k, "x"));
  EXPECT_TRUE(none.undo_entries().empty());
}

TEST(Find, MatchesWrapAndReplaceAll) {
  using core::find::FindQuery;
  Buffer b = Buffer::from_str("abac");
  Cursor c = at(0, 1);
  // One record spans the first to the last hit, 'aba' to 'xybxy', so undoing it restores 'abac'
  // and the caret.
  const auto r = core::find::replace_all(b, FindQuery{"a", true}, c, "xy");
  ASSERT_TRUE(r);
  EXPECT_EQ(b.text(), "xybxyc");
  EXPECT_EQ(r->second, 2u);
  EXPECT_EQ(r->first.removed, "aba");
  EXPECT_EQ(r->first.inserted, "xybxy");
  UndoStack u;
  u.push(r->first);
  Cursor out;
  u.undo(b, out);
  EXPECT_EQ(b.text(), "abac");
  EXPECT_EQ(out, at(0, 1));

  const Buffer m = Buffer::from_str("..ab......ab..");
  const FindQuery q{"ab", true};
  // Searches wrap: next from 11 finds 2 and prev from 2 finds 10, while prev from 12, just after
  // the hit at 10, returns the hit at 2.
  EXPECT_EQ(core::find::find_next(m, q, at(0, 11))->first, (Pos{0, 2}));
  EXPECT_EQ(core::find::find_prev(m, q, at(0, 2))->first, (Pos{0, 10}));
  EXPECT_EQ(core::find::find_prev(m, q, at(0, 12))->first, (Pos{0, 2}));
  EXPECT_FALSE(core::find::find_next(m, FindQuery{"", true}, at(0, 0)));

  const Buffer cases = Buffer::from_str("AB Ab ab aaaa");
  EXPECT_EQ(core::find::all_matches(cases, FindQuery{"ab", false}).size(), 3u);
  EXPECT_EQ(core::find::all_matches(cases, FindQuery{"ab", true}).size(), 1u);
  EXPECT_EQ(core::find::all_matches(cases, FindQuery{"aa", true}), (std::vector<core::find::Match>{{9, 11}, {11, 13}}));
  // Lowering U+0130 gives two chars; hits still land on stored chars.
  const Buffer dotted = Buffer::from_str("İx éx");
  EXPECT_EQ(core::find::all_matches(dotted, FindQuery{"x", false}), (std::vector<core::find::Match>{{1, 2}, {4, 5}}));
  EXPECT_EQ(core::find::all_matches(dotted, FindQuery{"i", false}), (std::vector<core::find::Match>{{0, 1}}));
}

TEST(Brackets, PairsBesideTheCaret) {
  const Buffer b = Buffer::from_str("f() ([()]) {x}");
  using P = std::pair<Pos, Pos>;
  // Each result is the bracket beside the caret, then its partner. The char right of the caret is
  // tried first, so at col 2 the ')' wins over the '(' at 1, and at col 12 the '{' on the left is
  // used.
  EXPECT_EQ(core::bracket::find_bracket_pair(b, at(0, 2)), (P{{0, 2}, {0, 1}}));
  EXPECT_EQ(core::bracket::find_bracket_pair(b, at(0, 4)), (P{{0, 4}, {0, 9}}));
  EXPECT_EQ(core::bracket::find_bracket_pair(b, at(0, 14)), (P{{0, 13}, {0, 11}}));
  EXPECT_EQ(core::bracket::find_bracket_pair(b, at(0, 12)), (P{{0, 11}, {0, 13}}));
  EXPECT_FALSE(core::bracket::find_bracket_pair(Buffer::from_str("x)"), at(0, 1)));
}

TEST(Folds, IndentationRanges) {
  namespace pl = core::plegado;
  // A tab moves the width to the next multiple of 4: tab then two spaces gives 4+2=6, and two
  // spaces then tab gives 4.
  EXPECT_EQ(pl::sangria("\t  x"), 6u);
  EXPECT_EQ(pl::sangria("  \tx"), 4u);
  EXPECT_EQ(pl::sangria("   \r\n"), std::nullopt);
  EXPECT_EQ(pl::sangria("\fx"), 0u);
  const Buffer b = Buffer::from_str("h\n    a\n    b\n\nz");
  EXPECT_EQ(pl::plegable_desde(b, 0), (pl::Rango{0, 2}));
  EXPECT_TRUE(pl::hay_plegable_en(b, 0));
  EXPECT_FALSE(pl::hay_plegable_en(b, 1));
  EXPECT_FALSE(pl::plegable_desde(Buffer::from_str("h\n\n  \n"), 0));
  EXPECT_EQ(pl::plegables({"a", "    b", "        c", "    d"}), (std::vector<pl::Rango>{{0, 3}, {1, 2}}));
  const Buffer nest = Buffer::from_str("a\n    b\n        c\n            d");
  EXPECT_EQ(pl::cadena_de_bloques(nest, 2, 2000), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(pl::cadena_de_bloques(nest, 2, 1), (std::vector<std::uint64_t>{1}));
}

}  // namespace
