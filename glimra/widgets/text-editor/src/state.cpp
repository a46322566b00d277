/*
 * Implements the buffer-side behaviour of EditorState: setting text, selection, multi-cursor
 * editing, guard lines, highlighting, find and replace, line scrolling, clicks, drags and IME
 * input. Every change is turned by compute_input_edit into a TreeEdit queued in pending_edits.
 * highlighted_spans later drains that queue into the document's cached syntax tree before
 * highlighting again. The revision counter is the key for the highlight cache, and callers outside
 * apply_key that change text must advance it themselves. Guard lines are lines a caret may not
 * rest on; after clicks, drags and key handling, carets are pushed off them to the nearest free
 * line.
 */
#include "glimra_widget_text_editor/state.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"
#include "glimra_widget_text_editor_core/plegado.hpp"

namespace glimra_widget_text_editor::state {

namespace chars = core::chars;
namespace ops = core::ops;

// Assignment keeps this object's own id_ and only discards the syntax trees cached under it, so
// the next highlight parses from scratch.
Documento& Documento::operator=(const Documento&) {
  drop_trees();
  return *this;
}

Documento::~Documento() { drop_trees(); }

// Only the Rust and Python tree caches are invalidated.
void Documento::drop_trees() const {
  core::highlight::invalidate_tree_cache(Language::Rust, id_);
  core::highlight::invalidate_tree_cache(Language::Python, id_);
}

EditorState EditorState::with_options(EditorOptions options) {
  EditorState s;
  s.options = options;
  return s;
}

// The caret goes to the end of the last line, which relies on len_lines() being at least one. Undo
// history and guard lines are cleared, and the cached trees are dropped so parsing restarts on the
// new text.
void EditorState::set_text(std::string_view text) {
  buffer.set_text(text);
  guard_lines.clear();
  const std::uint64_t last = buffer.len_lines() - 1;
  cursor = Cursor::caret_at(Pos{last, buffer.line_len_chars(last)});
  undo.clear();
  ++revision;
  documento.drop_trees();
}

std::optional<std::string> EditorState::linea_opcional(std::uint64_t line) const {
  if (line >= buffer.len_lines()) return std::nullopt;
  return buffer.line(line);
}

std::optional<std::string> EditorState::selected_text() const {
  if (!cursor.has_selection()) return std::nullopt;
  const auto [s, e] = cursor.selection_range(buffer);
  // An anchor equal to the head counts as no selection.
  if (s == e) return std::nullopt;
  return buffer.slice(s, e);
}

void EditorState::select_all() {
  // Extra cursors are dropped, so the whole document is selected only once.
  extra_cursors.clear();
  const std::uint64_t last = buffer.len_lines() - 1;
  cursor.anchor = Pos{0, 0};
  cursor.head = Pos{last, buffer.line_len_chars(last)};
  cursor.goal_col = cursor.head.col;
}

void EditorState::set_caret_at(std::uint64_t line, std::uint64_t col) {
  cursor.set_caret(buffer, line, col);
  // Direction 0 makes the search for a free line try downward first.
  snap_cursor_off_guard(cursor, 0);
}

void EditorState::extend_selection_to(std::uint64_t line, std::uint64_t col) {
  line = std::min(line, buffer.len_lines() - 1);
  col = std::min(col, buffer.line_len_chars(line));
  // A new drag starts its anchor at the current head; an existing anchor is kept, so the selection
  // grows from where it began.
  if (!cursor.anchor) cursor.anchor = cursor.head;
  cursor.head = Pos{line, col};
  cursor.goal_col = col;
}

void EditorState::select_word_at(std::uint64_t line, std::uint64_t col) {
  cursor = Cursor::select_word(buffer, line, col);
}

// The column is ignored; only the line picks the paragraph.
void EditorState::select_paragraph_at(std::uint64_t line, std::uint64_t) { cursor.select_paragraph(buffer, line); }

std::vector<Cursor> EditorState::all_cursors() const {
  std::vector<Cursor> out{cursor};
  out.insert(out.end(), extra_cursors.begin(), extra_cursors.end());
  return out;
}

// Clamps the target into the buffer, then does nothing if the main cursor or any extra cursor
// already has its head there.
void EditorState::add_cursor_at(std::uint64_t line, std::uint64_t col) {
  line = std::min(line, buffer.len_lines() - 1);
  col = std::min(col, buffer.line_len_chars(line));
  const Pos p{line, col};
  if (cursor.head == p) return;
  for (const Cursor& c : extra_cursors)
    if (c.head == p) return;
  extra_cursors.push_back(Cursor::caret_at(p));
}

// Keeps the main cursor and the first extra cursor for each head position, in their existing
// order. Anchors play no part in the comparison.
void EditorState::dedupe_cursors() {
  std::vector<Pos> seen{cursor.head};
  std::erase_if(extra_cursors, [&](const Cursor& c) {
    if (std::find(seen.begin(), seen.end(), c.head) != seen.end()) return true;
    seen.push_back(c.head);
    return false;
  });
}

// Converts a character offset into the byte offset and row/byte-column point a syntax tree
// expects. Both end points are computed from the same start. Text without a newline advances the
// column by its byte length; otherwise the row advances by the newline count and the column is the
// number of bytes after the last newline. Example: at row 3, column 4, inserting "ab\ncd" ends at
// {4, 2}.
TreeEdit EditorState::compute_input_edit(std::uint64_t at, std::string_view removed, std::string_view inserted) const {
  const std::uint64_t b = buffer.char_to_byte(at);
  const std::uint64_t r = buffer.char_to_line(at);
  const std::uint64_t c = b - buffer.line_to_byte(r);
  auto end_point = [&](std::string_view t) {
    const auto k = static_cast<std::uint64_t>(std::count(t.begin(), t.end(), '\n'));
    if (k == 0) return core::highlight::Point{r, c + t.size()};
    return core::highlight::Point{r + k, t.size() - t.rfind('\n') - 1};
  };
  return TreeEdit{b, b + removed.size(), b + inserted.size(), {r, c}, end_point(removed), end_point(inserted)};
}

void EditorState::record(const EditDelta& d) {
  pending_edits.push_back(compute_input_edit(d.at, d.removed, d.inserted));
}

// Cursors are edited from the highest offset down, so an edit never moves a cursor that has not
// been edited yet. The stable sort keeps the main cursor first among cursors at the same offset.
// Returns whether any cursor's edit changed the buffer.
bool EditorState::edit_all(EditOp op, bool typing) {
  struct Entry {
    Cursor* cursor;
    std::uint64_t offset;
  };
  std::vector<Entry> entries;
  entries.push_back({&cursor, buffer.pos_to_offset(cursor.head)});
  for (Cursor& c : extra_cursors) entries.push_back({&c, buffer.pos_to_offset(c.head)});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset > b.offset; });

  // Cursors already edited sit at or after every later edit; each later edit shifts them by the
  // chars it inserted minus those it removed, so every caret stays by its own text.
  struct Done {
    Cursor* cursor;
    std::uint64_t head;
    std::optional<std::uint64_t> anchor;
    bool shifted = false;
  };
  std::vector<Done> done;
  bool any = false;
  for (const Entry& e : entries) {
    if (auto d = op(buffer, *e.cursor)) {
      any = true;
      record(*d);
      const std::uint64_t rem = chars::count_chars(d->removed), ins = chars::count_chars(d->inserted);
      // A position at or past the removed range moves by inserted minus removed. A position
      // strictly inside the removed range snaps to the end of the inserted text. Example: at=10,
      // rem=2, ins=5 moves 15 to 18 and 11 to 15, and leaves 10 where it is.
      auto shift = [&](std::uint64_t& x) {
        if (x >= d->at + rem)
          x = x + ins - rem;
        else if (x > d->at)
          x = d->at + ins;
      };
      for (Done& p : done) {
        const std::uint64_t head = p.head;
        const auto anchor = p.anchor;
        shift(p.head);
        if (p.anchor) shift(*p.anchor);
        p.shifted = p.shifted || p.head != head || p.anchor != anchor;
      }
      undo.push_coalesce(std::move(*d), typing);
    }
    const Cursor& c = *e.cursor;
    // Each cursor's position after its own edit is stored as an offset, so later edits can shift
    // it.
    done.push_back({e.cursor, buffer.pos_to_offset(c.head),
                    c.anchor ? std::optional<std::uint64_t>(buffer.pos_to_offset(*c.anchor)) : std::nullopt});
  }
  for (const Done& p : done) {
    // Cursors no later edit moved keep the position and goal column their own edit gave them.
    if (!p.shifted) continue;
    p.cursor->head = buffer.offset_to_pos(p.head);
    if (p.anchor) p.cursor->anchor = buffer.offset_to_pos(*p.anchor);
    p.cursor->goal_col = p.cursor->head.col;
  }
  // Edits can bring carets together, for example deletions that meet, so duplicate heads are
  // merged.
  dedupe_cursors();
  return any;
}

bool EditorState::apply_edit_all_co(std::string_view text, bool typing) {
  return edit_all([&](Buffer& b, Cursor& c) -> ops::Delta { return ops::replace_selection(b, c, text); }, typing);
}

void EditorState::apply_move_all(base::FunctionRef<void(Cursor&, const Buffer&, bool)> move, bool extend) {
  move(cursor, buffer, extend);
  for (Cursor& c : extra_cursors) move(c, buffer, extend);
  dedupe_cursors();
}

void EditorState::set_guard_lines(std::vector<std::uint64_t> lines) {
  // Sorting and removing duplicates is what lets is_guard_line use a binary search.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  guard_lines = std::move(lines);
}

bool EditorState::is_guard_line(std::uint64_t line) const {
  return std::binary_search(guard_lines.begin(), guard_lines.end(), line);
}

void EditorState::snap_cursor_off_guard(Cursor& c, std::int32_t direction) {
  if (guard_lines.empty()) return;
  const std::uint64_t last = buffer.len_lines() - 1;
  const std::uint64_t l = std::min(c.head.line, last);
  if (!is_guard_line(l)) return;
  auto look = [&](bool down) -> std::optional<std::uint64_t> {
    for (std::uint64_t t = l;;) {
      if (down ? t >= last : t == 0) return std::nullopt;
      t = down ? t + 1 : t - 1;
      if (!is_guard_line(t)) return t;
    }
  };
  const bool down = direction >= 0;
  auto target = look(down);
  if (!target) target = look(!down);
  if (!target) return;
  c.head = Pos{*target, std::min(c.goal_col, buffer.line_len_chars(*target))};
  c.anchor.reset();
}

void EditorState::snap_off_guards(std::int32_t direction) {
  snap_cursor_off_guard(cursor, direction);
  for (Cursor& c : extra_cursors) snap_cursor_off_guard(c, direction);
}

std::vector<std::vector<Span>> EditorState::highlighted_spans(Language language) const {
  if (language == Language::Text) return {};
  // A hit needs both the same revision and the same language; plain text never highlights.
  if (highlight_cache && highlight_cache->revision == revision && highlight_cache->language == language)
    return highlight_cache->spans;
  // The queue is moved out and then cleared, so it is empty afterwards whatever the move left
  // behind. The edits update the cached tree before the full text is highlighted again.
  std::vector<TreeEdit> edits = std::move(pending_edits);
  pending_edits.clear();
  core::highlight::apply_pending_edits(language, documento.id(), edits);
  auto spans = core::highlight::Highlighter{language, documento.id()}.highlight(buffer.text());
  highlight_cache = HighlightCache{spans, revision, language};
  return spans;
}

bool EditorState::reemplazar_siguiente(const core::find::FindQuery& query, std::string_view replacement) {
  // An empty query never matches anything and changes nothing.
  if (query.text.empty()) return false;
  const auto d = core::find::replace_next(buffer, query, cursor, replacement);
  if (!d) return false;
  registrar_edicion(*d);
  return true;
}

std::uint64_t EditorState::reemplazar_todo(const core::find::FindQuery& query, std::string_view replacement) {
  if (query.text.empty()) return 0;
  // The whole replacement is one delta and one undo step; the second value is the number of
  // replacements made.
  const auto r = core::find::replace_all(buffer, query, cursor, replacement);
  if (!r) return 0;
  registrar_edicion(r->first);
  dedupe_cursors();
  return r->second;
}

// For edits made outside apply_key: this both queues the tree edit and advances the revision.
void EditorState::registrar_edicion(const EditDelta& delta) {
  record(delta);
  undo.push(delta);
  ++revision;
}

std::vector<std::uint64_t> EditorState::lineas_pegajosas(std::uint64_t line, std::uint64_t max) const {
  if (max == 0) return {};
  auto chain = core::plegado::cadena_de_bloques(buffer, line, 2000);
  // Keeps only the last max entries of the chain.
  if (chain.size() > max) chain.erase(chain.begin(), chain.end() - static_cast<long>(max));
  return chain;
}

void EditorState::scroll_by(std::int32_t delta) {
  // Both the last line and the current row are capped at INT32_MAX, so adding the delta stays well
  // inside int64 before the clamp to [0, last].
  const auto last = static_cast<std::int64_t>(std::min<std::uint64_t>(buffer.len_lines() - 1, INT32_MAX));
  const std::int64_t fila = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::min<std::uint64_t>(desplazamiento.fila, INT32_MAX)) + delta, 0, last);
  desplazamiento.fila = static_cast<std::uint64_t>(fila);
  desplazamiento.dy = 0;
}

void EditorState::ensure_caret_visible(std::uint64_t rows) {
  if (rows == 0) return;
  const std::uint64_t line = cursor.head.line;
  if (line < desplazamiento.fila)
    desplazamiento.fila = line;
  else if (line >= desplazamiento.fila + rows)
    desplazamiento.fila = line + 1 - rows;
  desplazamiento.fila = std::min(desplazamiento.fila, buffer.len_lines() - 1);
  desplazamiento.dy = 0;
}

// --- Clicks, drag and the input method ---

void EditorState::register_click_at(std::uint64_t line, std::uint64_t col, Instant instant) {
  // A click continues the sequence if it lands within 450 ms of the last one, on the same line,
  // and within one column of it. A clock that goes backwards counts as no elapsed time.
  bool continues = false;
  if (last_click) {
    const auto& [when, l, c] = *last_click;
    const auto elapsed = instant > when ? instant - when : Instant::duration::zero();
    continues = elapsed <= std::chrono::milliseconds(450) && l == line && (c > col ? c - col : col - c) <= 1;
  }
  last_click = std::make_tuple(instant, line, col);
  // Any click ends the drag that was in progress, so the next pointer_drag starts a new one.
  drag_origin.reset();
  if (continues) {
    // The count cycles through 1, 2, 3: the second click selects a word, the third a paragraph,
    // and the fourth (k = 3 % 3 = 0) places a plain caret again.
    const std::uint32_t k = click_count % 3;
    click_count = k + 1;
    if (k == 1) {
      cursor = Cursor::select_word(buffer, line, col);
      return;
    }
    if (k == 2) {
      cursor.select_paragraph(buffer, line);
      return;
    }
  } else {
    click_count = 1;
  }
  cursor.set_caret(buffer, line, col);
  snap_cursor_off_guard(cursor, 0);
}

// While the drag origin is unchanged, the deltas add up. A new origin first places the caret at
// the press point. Pixels become positions after the fixed 7 and 10 pixel offsets are subtracted,
// with columns rounded to the nearest character boundary, and rows are counted from
// desplazamiento.fila as logical lines.
void EditorState::pointer_drag(const MetricasEditor& m, float x, float y, float dx, float dy) {
  if (drag_origin && drag_origin->first == x && drag_origin->second == y) {
    drag_delta.first += dx;
    drag_delta.second += dy;
  } else {
    const auto row = base::saturating_cast<std::uint64_t>(std::floor(std::fmax(y - 7.0, 0.0) / m.alto_linea));
    const auto col = base::saturating_cast<std::uint64_t>(std::floor(std::fmax(x - 10.0, 0.0) / m.ancho_char + 0.5));
    cursor.set_caret(buffer, row + desplazamiento.fila, col);
    snap_cursor_off_guard(cursor, 0);
    drag_origin = std::make_pair(x, y);
    drag_delta = {dx, dy};
  }
  const auto rows =
      base::saturating_cast<std::uint64_t>(std::floor(std::fmax(y + drag_delta.second - 7.0, 0.0) / m.alto_linea));
  const std::uint64_t line = std::min(desplazamiento.fila + rows, buffer.len_lines() - 1);
  const std::uint64_t col = std::min(base::saturating_cast<std::uint64_t>(
                                         std::floor(std::fmax(x + drag_delta.first - 10.0, 0.0) / m.ancho_char + 0.5)),
                                     buffer.line_len_chars(line));
  // The anchor stays where the drag began, and only the head follows the pointer.
  if (!cursor.anchor) cursor.anchor = cursor.head;
  cursor.head = Pos{line, col};
  cursor.goal_col = col;
}

EditOutcome EditorState::apply_ime_event(const glimra_entrada::ImeEvent& event) {
  auto clear = [&] {
    const bool had = preedit.has_value();
    preedit.reset();
    return had ? EditOutcome::Handled : EditOutcome::Ignored;
  };
  // Enabling the input method changes nothing.
  if (std::holds_alternative<glimra_entrada::ImeEnabled>(event)) return EditOutcome::Ignored;
  if (const auto* p = std::get_if<glimra_entrada::ImePreedit>(&event)) {
    // Clearing reports Handled only when a preedit was actually showing.
    if (p->text.empty()) return clear();
    preedit = Preedit{p->text, p->cursor};
    return EditOutcome::Handled;
  }
  if (const auto* c = std::get_if<glimra_entrada::ImeCommit>(&event)) {
    if (c->text.empty()) return clear();
    preedit.reset();
    // The committed text replaces the selection at every cursor without typing coalescing, and
    // this path advances the revision itself.
    if (!edit_all([&](Buffer& b, Cursor& cur) -> ops::Delta { return ops::replace_selection(b, cur, c->text); }, false))
      return EditOutcome::Ignored;
    ++revision;
    return EditOutcome::Changed;
  }
  // Any other IME event discards the preedit.
  return clear();
}

}  // namespace glimra_widget_text_editor::state
