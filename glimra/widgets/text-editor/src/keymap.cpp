// The key map: one key event becomes an editing action at every cursor.
#include <algorithm>

#include "base/text.hpp"
#include "glimra_widget_text_editor/state.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor::state {

namespace chars = core::chars;
namespace ops = core::ops;
using glimra_entrada::KeyEvent;
using glimra_entrada::SpecialKey;

namespace {

// Collapses the per-cursor result of an edit pass into an outcome, so a key that changed nothing
// at any cursor reports Ignored and does not advance the revision.
EditOutcome edited(bool any) { return any ? EditOutcome::Changed : EditOutcome::Ignored; }

// Characters that are stepped over rather than inserted when the same character already sits right
// after the caret; the quotes are included because each pairs with itself.
bool is_closer_or_quote(char32_t c) {
  return c == U'"' || c == U'\'' || c == U'`' || c == U')' || c == U']' || c == U'}';
}

}  // namespace

// Runs one member-function motion over the main cursor and every extra cursor, merging cursors
// that land on the same head. It always reports Handled, even when nothing moved, so the key
// counts as consumed.
EditOutcome EditorState::move(void (Cursor::*m)(const Buffer&, bool), bool extend) {
  apply_move_all([m](Cursor& c, const Buffer& b, bool e) { (c.*m)(b, e); }, extend);
  return EditOutcome::Handled;
}

// For callers that have no clipboard: copy, cut and paste then talk to a NullClipboard.
EditOutcome EditorState::apply_key(const KeyEvent& event) {
  core::clipboard::NullClipboard none;
  return apply_key_with_clipboard(event, none);
}

// Releases are dropped. Named keys go to named_key. With Ctrl or Meta held, a text key goes to
// command_key, but only when its text is exactly one byte, so a multi-byte UTF-8 character is
// ignored. Anything else is typed through text_path. The main caret's line is taken first so that
// guard snapping afterwards can search in the direction the caret moved.
EditOutcome EditorState::apply_key_with_clipboard(const KeyEvent& event, Clipboard& clipboard) {
  if (event.state == glimra_entrada::KeyState::Released) return EditOutcome::Ignored;
  const std::uint64_t line_before = cursor.head.line;
  const auto& mods = event.modifiers;
  const bool primary = mods.ctrl || mods.meta;

  EditOutcome out;
  if (const auto* named = std::get_if<SpecialKey>(&event.key)) {
    out = named_key(*named, event);
  } else if (primary) {
    const std::string& t = std::get<std::string>(event.key);
    if (t.size() != 1) return EditOutcome::Ignored;
    char c = t[0];
    // Folding to lower case makes Ctrl+Shift+Z arrive as 'z' with shift set, which undo_redo reads
    // as redo.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out = command_key(c, mods.alt, mods.shift, clipboard);
  } else {
    out = text_path(event.text ? std::string_view(*event.text) : std::string_view());
  }

  if (out == EditOutcome::Ignored) return out;
  // Only real changes advance the revision; moves and copies leave it alone, so highlighted_spans
  // can still serve its cache.
  if (out == EditOutcome::Changed) ++revision;
  if (!guard_lines.empty() && !cursor.has_selection()) {
    const std::uint64_t now = cursor.head.line;
    snap_off_guards(now > line_before ? 1 : now < line_before ? -1 : 0);
  }
  return out;
}

EditOutcome EditorState::named_key(SpecialKey key, const KeyEvent& event) {
  const auto& mods = event.modifiers;
  const bool primary = mods.ctrl || mods.meta;
  const bool shift = mods.shift;
  // Capping at INT64_MAX keeps the negation used for PageUp from overflowing.
  const std::int64_t page = static_cast<std::int64_t>(std::min<std::uint64_t>(options.page_lines, INT64_MAX));
  // Tries a move by visual rows first, and falls back to the logical-line motion when wrapping is
  // off or no wrap map exists.
  auto rows_or = [&](std::int64_t rows, void (Cursor::*m)(const Buffer&, bool)) {
    if (mover_renglones(rows, shift)) return EditOutcome::Handled;
    return move(m, shift);
  };
  switch (key) {
    case SpecialKey::Escape:
      // Escape is consumed only when there are extra cursors to drop; otherwise it is left to the
      // host.
      if (extra_cursors.empty()) return EditOutcome::Ignored;
      extra_cursors.clear();
      return EditOutcome::Handled;
    case SpecialKey::Enter:
      if (options.single_line) return EditOutcome::Ignored;
      return edited(
          apply_edit_all([](Buffer& b, Cursor& c) -> ops::Delta { return ops::insert_newline_auto_indent(b, c); }));
    case SpecialKey::Backspace:
      return edited(primary ? apply_edit_all(ops::delete_word_backward) : apply_edit_all(ops::delete_backward));
    case SpecialKey::Delete:
      return edited(primary ? apply_edit_all(ops::delete_word_forward) : apply_edit_all(ops::delete_forward));
    case SpecialKey::Tab: {
      const bool spaces = options.use_spaces;
      const std::uint64_t width = options.indent_width;
      if (shift) return edited(apply_edit_all([&](Buffer& b, Cursor& c) { return ops::dedent(b, c, spaces, width); }));
      return edited(apply_edit_all(
          [&](Buffer& b, Cursor& c) -> ops::Delta { return ops::indent_or_insert_tab(b, c, spaces, width); }));
    }
    case SpecialKey::Home:
      // Ctrl or Meta jumps to the document bounds. Otherwise the start of the wrapped visual row
      // is preferred over the start of the logical line.
      if (primary) return move(&Cursor::move_doc_start, shift);
      if (borde_de_renglon(true, shift)) return EditOutcome::Handled;
      return move(&Cursor::move_home, shift);
    case SpecialKey::End:
      if (primary) return move(&Cursor::move_doc_end, shift);
      if (borde_de_renglon(false, shift)) return EditOutcome::Handled;
      return move(&Cursor::move_end, shift);
    case SpecialKey::PageUp:
    case SpecialKey::PageDown: {
      const bool up = key == SpecialKey::PageUp;
      // With a wrap map, a page is page_lines visual rows; without one, each cursor does its own
      // page move.
      if (mover_renglones(up ? -page : page, shift)) return EditOutcome::Handled;
      const std::uint64_t lines = options.page_lines;
      apply_move_all(
          [&](Cursor& c, const Buffer& b, bool e) { up ? c.move_page_up(b, e, lines) : c.move_page_down(b, e, lines); },
          shift);
      return EditOutcome::Handled;
    }
    case SpecialKey::ArrowUp:
    case SpecialKey::ArrowDown: {
      const bool up = key == SpecialKey::ArrowUp;
      // Ctrl/Meta+Alt adds a cursor on the line above or below the main caret, at its goal column.
      // At the first or last line this is Ignored, and add_cursor_at skips any position that is
      // already taken.
      if (primary && mods.alt) {
        if (up ? cursor.head.line == 0 : cursor.head.line + 1 >= line_count()) return EditOutcome::Ignored;
        add_cursor_at(up ? cursor.head.line - 1 : cursor.head.line + 1, cursor.goal_col);
        return EditOutcome::Handled;
      }
      // Alt alone moves the line itself up or down at each cursor.
      if (!primary && mods.alt) return edited(apply_edit_all(up ? ops::move_line_up : ops::move_line_down));
      return rows_or(up ? -1 : 1, up ? &Cursor::move_up : &Cursor::move_down);
    }
    case SpecialKey::ArrowLeft: return move(primary ? &Cursor::move_word_left : &Cursor::move_left, shift);
    case SpecialKey::ArrowRight: return move(primary ? &Cursor::move_word_right : &Cursor::move_right, shift);
    default:
      // For other named keys, any text the event carries is typed, unless Ctrl or Meta is held.
      if (primary) return EditOutcome::Ignored;
      return text_path(event.text ? std::string_view(*event.text) : std::string_view());
  }
}

EditOutcome EditorState::command_key(char c, bool alt, bool shift, Clipboard& clipboard) {
  switch (c) {
    case 'a':
      // Ctrl+Alt+A is left to the host.
      if (alt) return EditOutcome::Ignored;
      select_all();
      return EditOutcome::Handled;
    case 'c':
      if (const auto t = selected_text()) {
        clipboard.set(*t);
        return EditOutcome::Handled;
      }
      return EditOutcome::Ignored;
    // Cut acts only on the main cursor's selection. It is recorded as a tree edit and pushed to
    // undo as its own entry, not merged into typing.
    case 'x': {
      const auto t = selected_text();
      if (!t) return EditOutcome::Ignored;
      clipboard.set(*t);
      const EditDelta d = ops::replace_selection(buffer, cursor, "");
      record(d);
      undo.push(d);
      return EditOutcome::Changed;
    }
    case 'v': {
      auto t = clipboard.get();
      if (!t || t->empty()) return EditOutcome::Ignored;
      // In single-line mode each CR and each LF becomes a space, so "a\r\nb" pastes as "a  b" with
      // two spaces.
      if (options.single_line)
        std::replace_if(t->begin(), t->end(), [](char ch) { return ch == '\r' || ch == '\n'; }, ' ');
      const EditDelta d = ops::replace_selection(buffer, cursor, *t);
      record(d);
      undo.push(d);
      return EditOutcome::Changed;
    }
    case 'd':
      return edited(apply_edit_all([](Buffer& b, Cursor& cur) -> ops::Delta { return ops::duplicate_line(b, cur); }));
    // Shift+Z and Y both redo.
    case 'z': return undo_redo(shift);
    case 'y': return undo_redo(true);
    case '/': {
      const std::string_view prefix = options.comment_prefix;
      return edited(apply_edit_all([&](Buffer& b, Cursor& cur) { return ops::toggle_line_comment(b, cur, prefix); }));
    }
    default: return EditOutcome::Ignored;
  }
}

// Undo and redo report the reverted or re-applied change as a tree edit, like every other change.
EditOutcome EditorState::undo_redo(bool redo) {
  // The entry is read before undo or redo runs, because that call moves it to the other stack.
  const auto& entries = redo ? undo.redo_entries() : undo.undo_entries();
  if (entries.empty()) return EditOutcome::Ignored;
  const EditDelta d = entries.back();
  Cursor out;
  if (!(redo ? undo.redo(buffer, out) : undo.undo(buffer, out))) return EditOutcome::Ignored;
  // Undo removes what the edit inserted and restores what it removed, so the two texts swap places
  // for the tree edit. The restored cursor replaces only the main cursor; the extra cursors stay
  // as they were.
  pending_edits.push_back(redo ? compute_input_edit(d.at, d.removed, d.inserted)
                               : compute_input_edit(d.at, d.inserted, d.removed));
  cursor = out;
  return EditOutcome::Changed;
}

EditOutcome EditorState::text_path(std::string_view text) {
  if (text.empty()) return EditOutcome::Ignored;
  // After sanitizing, a single C0 or C1 control character rejects the whole text. Tab and Enter
  // therefore have to arrive as named keys.
  const std::string clean = core::rope::sanitize_utf8(text);
  const std::u32string cs = chars::to_u32(clean);
  for (char32_t c : cs)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return EditOutcome::Ignored;

  // Auto-pairing applies only to one typed character, at a lone caret with no selection, in
  // multi-line mode.
  if (options.auto_pairs && !options.single_line && extra_cursors.empty() && !cursor.has_selection() &&
      cs.size() == 1) {
    const char32_t c = cs[0];
    const std::uint64_t o = core::cursor::head_offset(buffer, cursor);
    const auto next = buffer.char_at(o);
    const auto prev = o > 0 ? buffer.char_at(o - 1) : std::nullopt;
    // Typing ')' right before a ')' only moves the caret past it.
    if (is_closer_or_quote(c) && next == c) {
      cursor.move_right(buffer, false);
      return EditOutcome::Handled;
    }
    std::optional<char32_t> partner;
    if (c == U'"' || c == U'\'' || c == U'`') {
      // A quote after a letter or digit is not paired, so typing the apostrophe in "don't" inserts
      // a single '.
      if (!(prev && chars::is_alnum(*prev))) partner = c;
    } else if (c == U'(') {
      partner = U')';
    } else if (c == U'[') {
      partner = U']';
    } else if (c == U'{') {
      partner = U'}';
    }
    // No pair is inserted before a word character, so '(' typed in front of "foo" inserts only
    // "(".
    if (partner && !(next && (chars::is_alnum(*next) || *next == U'_'))) {
      insert_pair(c, *partner);
      return EditOutcome::Changed;
    }
  }
  // Plain insertion at every cursor. It is flagged as typing, so undo may merge it, only when
  // there is a single cursor.
  return edited(apply_edit_all_co(clean, extra_cursors.empty()));
}

// Inserts both characters as one edit and puts the caret between them, one character past o. The
// caller guarantees a single caret with no selection. The edit is recorded for the tree and pushed
// to undo with the typing flag off.
void EditorState::insert_pair(char32_t open, char32_t close) {
  const std::uint64_t o = core::cursor::head_offset(buffer, cursor);
  std::string pair;
  base::append_utf8(pair, open);
  base::append_utf8(pair, close);
  const Cursor before = cursor;
  buffer.insert(o, pair);
  cursor = Cursor::caret_at(buffer.offset_to_pos(o + 1));
  const EditDelta d{before, cursor, "", pair, o};
  record(d);
  undo.push_coalesce(d, false);
}

}  // namespace glimra_widget_text_editor::state
