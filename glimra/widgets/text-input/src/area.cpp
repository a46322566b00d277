/*
 * Soft-wraps a multi-line field's text into visual rows by measuring char ranges. It then uses
 * those rows to map a pointer to a line and column, and to move the caret by rows. The layout is
 * never stored: each state operation rebuilds it from the current text, the shared box width minus
 * the paddings, and the metrics. Rows hold char columns, while the helpers slice text through a
 * table of byte offsets per char. goal_x holds the x of a run of vertical moves, and the pointer,
 * drag and other key paths clear it.
 */
#include "glimra_widget_text_input/area.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/text.hpp"

namespace glimra_widget_text_input {

using glimra_widget_text_editor::EditOutcome;
using glimra_widget_text_editor_core::Pos;

namespace {

// Byte offset of each char of a text, plus its byte length.
std::vector<std::size_t> char_offsets(std::string_view text) {
  // Example: "añb" gives {0, 1, 3, 4}. The char count is the size minus one, and char k spans
  // offs[k] to offs[k + 1].
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size();) {
    out.push_back(i);
    base::next_code_point(text, i);
  }
  out.push_back(text.size());
  return out;
}

std::string_view chars_of(std::string_view text, std::uint64_t from, std::uint64_t to) {
  const auto offs = char_offsets(text);
  // Both bounds clamp to the char count, and an empty or reversed range gives an empty view.
  const std::size_t n = offs.size() - 1;
  const std::size_t a = offs[std::min<std::uint64_t>(from, n)], b = offs[std::min<std::uint64_t>(to, n)];
  return b > a ? text.substr(a, b - a) : std::string_view();
}

// Rows of one line of n chars: the largest fitting end is found by doubling, then halving.
void wrap_line(std::uint64_t line, std::string_view text, float wrap, const Metricas& m, std::vector<VisualRow>& out) {
  // Each candidate range is measured as one whole substring.
  const auto offs = char_offsets(text);
  const std::uint64_t n = offs.size() - 1;
  auto width = [&](std::uint64_t a, std::uint64_t b) {
    return medir_crudo(text.substr(offs[a], offs[b] - offs[a]), m);
  };
  // An empty line, or one that fits, takes a single row without searching.
  if (n == 0 || width(0, n) <= wrap) {
    out.push_back({line, 0, n});
    return;
  }
  for (std::uint64_t start = 0; start < n;) {
    // good is the farthest end known to fit, and bad the nearest end known to overflow; n + 1
    // means no overflow has been found yet.
    std::uint64_t good = start, bad = n + 1;
    // Tries ends at start + 1, + 2, + 4 and so on until one overflows or n is reached, so the
    // number of measurements grows with the logarithm of the row length.
    for (std::uint64_t step = 1;; step *= 2) {
      const std::uint64_t b = std::min(start + step, n);
      if (width(start, b) > wrap) {
        bad = b;
        break;
      }
      good = b;
      if (b == n) break;
    }
    if (bad <= n) {
      // Bisects between the last fitting end and the first overflowing end; this runs only when an
      // overflow was found.
      while (bad - good > 1) {
        const std::uint64_t mid = good + (bad - good) / 2;
        (width(start, mid) <= wrap ? good : bad) = mid;
      }
    }
    // A single char wider than the wrap still gets its own row, so start always advances and the
    // loop ends.
    std::uint64_t end = std::max(good, start + 1);  // at least one char per row
    if (end < n) {
      // Break after the last space of the row, which stays on it; a word with none is cut.
      for (std::uint64_t k = end; k-- > start;) {
        if (text[offs[k]] == ' ') {
          end = k + 1;
          break;
        }
      }
    }
    out.push_back({line, start, end});
    start = end;
  }
}

std::string_view row_text(std::string_view text, const VisualRow& row) {
  return chars_of(nth_line(text, row.line), row.start, row.end);
}

std::uint64_t line_chars(std::string_view text, std::uint64_t line) {
  return char_offsets(nth_line(text, line)).size() - 1;
}

}  // namespace

// Lines are split at each '\n', so an empty text or a trailing newline yields an empty line with
// its own row [0, 0).
std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width, const Metricas& metricas) {
  std::vector<VisualRow> rows;
  std::uint64_t line = 0;
  for (std::size_t pos = 0;; ++line) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view l = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // The negated test also sends a NaN width to the unwrapped branch.
    if (!(wrap_width > 1))
      rows.push_back({line, 0, char_offsets(l).size() - 1});
    else
      wrap_line(line, l, wrap_width, metricas, rows);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  if (rows.empty()) rows.push_back({0, 0, 0});
  return rows;
}

// A caret strictly inside a row belongs to that row. Failing that, it belongs to the row ending at
// its column, which covers line ends and empty lines. With rows [0,10), [10,20), [20,30) of one
// line, column 10 gives row 1 and column 30 gives row 2. With no match, row 0 is returned.
std::size_t caret_vrow(const std::vector<VisualRow>& rows, std::uint64_t line, std::uint64_t col) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].line == line && rows[i].start <= col && col < rows[i].end) return i;
  for (std::size_t i = rows.size(); i-- > 0;)
    if (rows[i].line == line && rows[i].end == col) return i;
  return 0;
}

float seg_width(std::string_view line_text, std::uint64_t from, std::uint64_t to, const Metricas& metricas) {
  if (from >= to) return 0;
  const std::string_view seg = chars_of(line_text, from, to);
  return prefix_width_m(seg, char_offsets(seg).size() - 1, metricas);
}

// The returned line excludes its '\n', and the last line runs to the end of the text.
std::string_view nth_line(std::string_view text, std::uint64_t n) {
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) return {};
    pos = nl + 1;
  }
  const std::size_t nl = text.find('\n', pos);
  return text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
}

// --- Operations of the state ---

float TextInputState::ancho_ajuste() const {
  // A box width of 1 or less, or NaN, means no wrapping. Example: a 200 px box with paddings 8 and
  // 6 wraps at 186.
  const float w = *box_width;
  if (!(w > 1)) return 0;
  const Metricas m = metricas();
  return std::fmax(w - m.pad_left - m.pad_right, 0.0f);
}

std::pair<std::uint64_t, std::uint64_t> TextInputState::line_col_at(float x, float y) const {
  const Metricas m = metricas();
  const std::string t = text();
  const auto rows = visual_layout(t, ancho_ajuste(), m);
  // Example: with scroll 0, pad_top 5 and line_height 19, y = 30 gives floor(25 / 19) = row 1.
  // Points above the text clamp to row 0, and points below it to the last row.
  const auto index =
      base::saturating_cast<std::size_t>(std::floor(std::fmax(y + *scroll_y - m.pad_top, 0.0f) / m.line_height));
  const VisualRow& row = rows[std::min(index, rows.size() - 1)];
  // The column is counted within the row's own text and clamped to the row's end, so a point past
  // the text lands at the row's end.
  const std::uint64_t col = col_from_x_pad_m(row_text(t, row), x, m.pad_left, m);
  return {row.line, std::min(row.end, row.start + col)};
}

// Each of these pointer placements clears goal_x, so the next vertical move takes its x from the
// new caret.
void TextInputState::set_caret_2d(float x, float y) {
  const auto [line, col] = line_col_at(x, y);
  editor.set_caret_at(line, col);
  goal_x.reset();
}

void TextInputState::extend_sel_2d(float x, float y) {
  const auto [line, col] = line_col_at(x, y);
  editor.extend_selection_to(line, col);
  goal_x.reset();
}

void TextInputState::place_caret_2d_at(float x, float y, Instant now) {
  const auto [line, col] = line_col_at(x, y);
  editor.register_click_at(line, col, now);
  goal_x.reset();
}

bool TextInputState::handle_area_at(const TextInputEvent& e, Clipboard& clipboard, Instant now) {
  using E = TextInputEvent;
  if (const auto* i = std::get_if<E::Ime>(&e.v)) {
    goal_x.reset();
    return editor.apply_ime_event(i->event) != EditOutcome::Ignored;
  }
  // A press cancels any drag and records its point; the view passes that x as the start of later
  // drags.
  if (const auto* p = std::get_if<E::Press>(&e.v)) {
    dragging = false;
    drag_point = {p->x, p->y};
    place_caret_2d_at(p->x, p->y, now);
    return true;
  }
  if (const auto* d = std::get_if<E::Drag>(&e.v)) {
    // On the first drag event the caret is set at the drag's start and drag_point restarts there.
    // Each event then adds its delta and extends the selection to the running point. Example: a
    // start of (40, 10) with deltas 5 then 7 extends to x 45, then 52.
    if (!dragging) {
      set_caret_2d(d->x, d->y);
      drag_point = {d->x, d->y};
      dragging = true;
    }
    drag_point.first += d->dx;
    drag_point.second += d->dy;
    extend_sel_2d(drag_point.first, drag_point.second);
    return true;
  }
  if (const auto* k = std::get_if<E::Key>(&e.v)) {
    const auto& ev = k->event;
    // A release changes nothing (the key map ignores it): moving on it too would move twice.
    if (ev.state == glimra_entrada::KeyState::Released)
      return editor.apply_key_with_clipboard(ev, clipboard) != EditOutcome::Ignored;
    const auto* named = std::get_if<glimra_entrada::SpecialKey>(&ev.key);
    const bool plain = !ev.modifiers.ctrl && !ev.modifiers.alt && !ev.modifiers.meta;
    // Only Home, End and the vertical arrows without Ctrl, Alt or Meta move by visual rows, and
    // Shift extends the selection. All other keys go to the editor's own handling.
    if (named && plain) {
      using glimra_entrada::SpecialKey;
      switch (*named) {
        case SpecialKey::Home:
        case SpecialKey::End: move_horizontal_visual(*named == SpecialKey::End, ev.modifiers.shift); return true;
        case SpecialKey::ArrowUp:
        case SpecialKey::ArrowDown:
          move_vertical_visual(*named == SpecialKey::ArrowUp ? -1 : 1, ev.modifiers.shift);
          return true;
        default: break;
      }
    }
    // Any other key may change the text or the caret, so the remembered x no longer applies.
    goal_x.reset();
    return editor.apply_key_with_clipboard(ev, clipboard) != EditOutcome::Ignored;
  }
  // A release ends the drag. It, a context click and any other event report no change.
  if (std::holds_alternative<E::Release>(e.v)) dragging = false;
  return false;
}

std::size_t TextInputState::vrow_del_caret() const {
  const Pos head = editor.cursor.head;
  return caret_vrow(visual_layout(text(), ancho_ajuste(), metricas()), head.line, head.col);
}

bool TextInputState::en_ultimo_renglon_visual() const {
  // The caret is on the last row once its index reaches the row count minus one.
  return vrow_del_caret() + 1 >= std::max<std::size_t>(renglones_visuales(), 1);
}

std::size_t TextInputState::renglones_visuales() const {
  return visual_layout(text(), ancho_ajuste(), metricas()).size();
}

std::size_t TextInputState::renglones_visuales_de(std::string_view t) const {
  return visual_layout(t, *box_width, metricas()).size();
}

// The width of "0" serves as the cell width.
float TextInputState::ancho_caracter() const { return medir_crudo("0", metricas()); }

std::uint64_t TextInputState::avance_en_renglon() const {
  const auto rows = visual_layout(text(), ancho_ajuste(), metricas());
  if (rows.size() == 1) return rows[0].end - rows[0].start;
  const float cell = ancho_caracter();
  if (!(cell > 0)) return 1;
  return std::max<std::uint64_t>(base::saturating_cast<std::uint64_t>(std::floor(ancho_ajuste() / cell)), 1);
}

// Negative widths and NaN are stored as 0, which turns wrapping off.
void TextInputState::fijar_ancho_caja(float w) { *box_width = std::fmax(w, 0.0f); }

void TextInputState::move_vertical_visual(int direction, bool extend) {
  const Metricas m = metricas();
  const std::string t = text();
  const auto rows = visual_layout(t, ancho_ajuste(), m);
  const Pos head = editor.cursor.head;
  const std::size_t i = caret_vrow(rows, head.line, head.col);
  // The target x is goal_x while a run of vertical moves is under way; otherwise it is the caret's
  // width from its row's start.
  const float goal = goal_x ? *goal_x : seg_width(nth_line(t, rows[i].line), rows[i].start, head.col, m);
  auto go = [&](std::uint64_t line, std::uint64_t col) {
    if (extend)
      editor.extend_selection_to(line, col);
    else
      editor.set_caret_at(line, col);
  };
  // Moving above the first row goes to the text's start, and moving below the last row goes to its
  // end; both drop goal_x.
  const std::int64_t target = static_cast<std::int64_t>(i) + direction;
  if (target < 0) {
    go(0, 0);
    goal_x.reset();
    return;
  }
  if (static_cast<std::size_t>(target) >= rows.size()) {
    go(rows.back().line, rows.back().end);
    goal_x.reset();
    return;
  }
  const VisualRow& r = rows[static_cast<std::size_t>(target)];
  // Passing pad_left + goal with pad pad_left cancels the padding, so the column is the one goal
  // px into the target row.
  const std::uint64_t col = col_from_x_pad_m(row_text(t, r), m.pad_left + goal, m.pad_left, m);
  go(r.line, std::min(r.end, r.start + col));
  // Keeping goal lets a run of moves through a short row come back to the original x on a longer
  // row.
  goal_x = goal;
}

void TextInputState::move_horizontal_visual(bool to_end, bool extend) {
  const std::string t = text();
  const auto rows = visual_layout(t, ancho_ajuste(), metricas());
  const Pos head = editor.cursor.head;
  const VisualRow& r = rows[caret_vrow(rows, head.line, head.col)];
  std::uint64_t col = r.start;
  // Example: for rows "ab " and "cdef" of "ab cdef", End on the first row gives column 2. Column 3
  // would fall inside [3, 7), so caret_vrow would place the caret on the next row.
  if (to_end) {
    col = r.end;
    // A row wrapped after a space keeps the caret before it, on this row.
    if (r.start < r.end && r.end < line_chars(t, r.line) && row_text(t, r).ends_with(' ')) col = r.end - 1;
  }
  if (extend)
    editor.extend_selection_to(r.line, col);
  else
    editor.set_caret_at(r.line, col);
  goal_x.reset();
}

}  // namespace glimra_widget_text_input
