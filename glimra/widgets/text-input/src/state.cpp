#include "glimra_widget_text_input/state.hpp"

#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "glimra_widget_text_editor_core/chars.hpp"
#include "glimra_widget_text_editor_core/ops.hpp"
#include "glimra_widget_text_input/area.hpp"

namespace glimra_widget_text_input {

namespace chars = glimra_widget_text_editor_core::chars;
namespace ops = glimra_widget_text_editor_core::ops;
using glimra_widget_text_editor::EditOutcome;

namespace {

// The fixed metrics every single-line measurement uses.
const Metricas kDefault{};

// Only the single-line flag is set; every other editor option keeps its default.
glimra_widget_text_editor::EditorOptions field_options(bool single_line) {
  glimra_widget_text_editor::EditorOptions o;
  o.single_line = single_line;
  return o;
}

// Returns the byte prefix holding the first n code points, relying on next_code_point to advance
// i. If the text has fewer code points, the whole text is returned.
std::string first_chars(std::string_view text, std::uint64_t n) {
  std::size_t i = 0;
  while (i < text.size() && n > 0) {
    base::next_code_point(text, i);
    --n;
  }
  return std::string(text.substr(0, i));
}

// std::round rounds halves away from zero. For example, 1.4 × 15 = 21.0 gives 21.
float round_half_away(float v) { return std::round(v); }

}  // namespace

// The line height is 1.4 × size, rounded, so mono(15) gets 21.
Metricas Metricas::mono(float size) {
  Metricas m;
  m.family = "Liberation Mono";
  m.size = size;
  m.line_height = round_half_away(1.4f * size);
  return m;
}

// A NaN zoom counts as 1, and the zoom is clamped to [0.5, 3]. With the defaults (size 13, line
// height 19, as the tests show), zoom 10 becomes 3 and yields 39 and 57. The line height is scaled
// and rounded again, not recomputed from the size.
Metricas Metricas::con_zoom(float zoom) const {
  const float z = std::clamp(std::isnan(zoom) ? 1.0f : zoom, 0.5f, 3.0f);
  Metricas m = *this;
  m.size = size * z;
  m.line_height = round_half_away(line_height * z);
  return m;
}

TextInputState::TextInputState() : editor(EditorState::with_options(field_options(true))) {}

TextInputState TextInputState::masked_field() {
  TextInputState s;
  s.masked = true;
  return s;
}

// Starts from the single-line default and then clears the flag, so everything else matches a plain
// field.
TextInputState TextInputState::multiline() {
  TextInputState s;
  s.editor.options.single_line = false;
  return s;
}

// An empty insertion returns before anything is recorded, so the undo history does not grow.
// Otherwise the selection, or the caret position, is replaced and the resulting change is
// recorded.
void TextInputState::insertar(std::string_view t) {
  if (t.empty()) return;
  const auto d = ops::replace_selection(editor.buffer, editor.cursor, t);
  editor.registrar_edicion(d);
}

// Returns false and records nothing when the selection is empty.
bool TextInputState::borrar_seleccion() {
  const auto [s, e] = editor.cursor.selection_range(editor.buffer);
  if (s == e) return false;
  editor.registrar_edicion(ops::replace_selection(editor.buffer, editor.cursor, ""));
  return true;
}

// Replaces the whole text through set_text; the tests show this leaves no undo entries.
void TextInputState::push_str(std::string_view t) { editor.set_text(editor.text() + std::string(t)); }

// Works on UTF-32 so that one whole code point is removed, not one byte: "añ" yields 'ñ' and
// leaves "a". Empty text returns nullopt without calling set_text.
std::optional<char32_t> TextInputState::pop() {
  std::u32string t = chars::to_u32(editor.text());
  if (t.empty()) return std::nullopt;
  const char32_t last = t.back();
  t.pop_back();
  editor.set_text(chars::to_utf8(t));
  return last;
}

// Emits one bullet per character, so column numbers in the masked text match those in the real
// text.
std::string TextInputState::display_text() const {
  if (!masked) return editor.text();
  std::string out;
  for (std::uint64_t i = 0, n = editor.buffer.len_chars(); i < n; ++i) out += "\u2022";
  return out;
}

// Press ends any drag, stores its x as the drag origin and registers a click with its time. A Drag
// with no drag in progress first puts the caret at its own x. Then dx accumulates into drag_point
// and the selection is extended to that point's column. Release and any other event return false.
bool TextInputState::handle_at(const TextInputEvent& e, Clipboard& clipboard, Instant now) {
  using E = TextInputEvent;
  if (const auto* k = std::get_if<E::Key>(&e.v)) return apply_key_with_clipboard(k->event, clipboard);
  if (const auto* i = std::get_if<E::Ime>(&e.v)) return apply_ime(i->event);
  if (const auto* p = std::get_if<E::Press>(&e.v)) {
    dragging = false;
    drag_point.first = p->x;
    editor.register_click_at(0, col_at_x(p->x), now);
    return true;
  }
  if (const auto* d = std::get_if<E::Drag>(&e.v)) {
    if (!dragging) {
      editor.set_caret_at(0, col_at_x(d->x));
      drag_point.first = d->x;
      dragging = true;
    }
    drag_point.first += d->dx;
    editor.extend_selection_to(0, col_at_x(drag_point.first));
    return true;
  }
  if (std::holds_alternative<E::Release>(e.v)) dragging = false;
  return false;
}

bool TextInputState::apply_key(const glimra_entrada::KeyEvent& k) {
  return editor.apply_key(k) != EditOutcome::Ignored;
}

bool TextInputState::apply_key_with_clipboard(const glimra_entrada::KeyEvent& k, Clipboard& clipboard) {
  return editor.apply_key_with_clipboard(k, clipboard) != EditOutcome::Ignored;
}

bool TextInputState::apply_ime(const glimra_entrada::ImeEvent& e) {
  return editor.apply_ime_event(e) != EditOutcome::Ignored;
}

// Unlike col_at_x, this adds no scroll offset to x.
void TextInputState::pointer_click_at(float x, Instant now) {
  editor.register_click_at(0, col_from_x_pad_m(display_text(), x, 11, kDefault), now);
}

void TextInputState::pointer_drag(float x) { editor.extend_selection_to(0, col_at_x(x)); }

// Converts a view x to a text x by adding the current scroll, then subtracts the pad of 11. In the
// masked test, x = 11 + width("••") + 0.1 gives column 2.
std::uint64_t TextInputState::col_at_x(float x) const {
  const std::string shown = display_text();
  return col_from_x_pad_m(shown, x + scroll_x(shown), 11, kDefault);
}

// Returns 0 when box_width is unset or 0, which holds before the first paint, and when the text
// fits. Example: width 200 gives avail 178. With the caret at the end, scroll = total − 170, so
// the caret sits at avail − 8. With the caret at Home, the result clamps to 0.
float TextInputState::scroll_x(std::string_view display) const {
  const float w = *box_width;
  if (!(w > 1)) return 0;
  const float avail = w - 22;
  const float total = medir_crudo(display, kDefault);
  if (avail <= 1 || total <= avail) return 0;
  const std::uint64_t col = std::min(editor.cursor.head.col, chars::count_chars(display));
  const float caret = prefix_width(display, col);
  // The caret stays 8 px inside the right edge, at the end of the text too; the text scrolls no
  // further than that.
  return std::clamp(caret - avail + 8, 0.0f, total - avail + 8);
}

// Returns a copy made while the lock is held.
Metricas TextInputState::metricas() const {
  std::lock_guard<std::mutex> g(metricas_cell->lock);
  return metricas_cell->value;
}

// Writes only when the value differs.
void TextInputState::set_metricas(const Metricas& m) {
  std::lock_guard<std::mutex> g(metricas_cell->lock);
  if (!(metricas_cell->value == m)) metricas_cell->value = m;
}

// Without a family, the default width function is used at m.size. With a family, a layout runs at
// weight 400 and line height 1.2, and empty text short-cuts to 0.
float medir_con(glimra_text::Typesetter& ts, std::string_view text, const Metricas& m) {
  if (!m.family) return glimra_text::text_width_with(ts, text, m.size);
  if (text.empty()) return 0;
  return ts.layout(text, m.size, std::nullopt, 0, 1.2f, false, *m.family, 400, false, false, 0, 0).width();
}

float medir_crudo(std::string_view text, const Metricas& m) {
  if (!m.family) return glimra_text::text_width(text, m.size);
  // A named family needs its own layout call; one typesetter per thread serves those.
  thread_local glimra_text::Typesetter family_ts;
  return medir_con(family_ts, text, m);
}

namespace {

// Decodes at most the last 4 bytes of the prefix, which is enough for one UTF-8 code point, to
// test the last character. For "a " with n = 2, the result is width("a 0") − width("0").
template <class Width>
float prefix_width_with(std::string_view text, std::uint64_t n, Width width) {
  if (n == 0) return 0;
  std::string prefix = first_chars(text, n);
  const std::u32string tail =
      chars::to_u32(std::string_view(prefix).substr(prefix.size() - std::min<std::size_t>(prefix.size(), 4)));
  if (!tail.empty() && chars::is_white_space(tail.back())) {
    // Laid-out text drops trailing white space; a final "0" keeps it in the measure.
    prefix += '0';
    return width(prefix) - width("0");
  }
  return width(prefix);
}

}  // namespace

float prefix_width_m(std::string_view text, std::uint64_t n, const Metricas& m) {
  return prefix_width_with(text, n, [&](std::string_view t) { return medir_crudo(t, m); });
}

float measure_prefix(glimra_text::Typesetter& ts, std::string_view text, std::uint64_t n, const Metricas& m) {
  return prefix_width_with(text, n, [&](std::string_view t) { return medir_con(ts, t, m); });
}

// Uses the fixed default metrics, so a change made through set_metricas does not affect
// single-line hit testing.
float prefix_width(std::string_view text, std::uint64_t n) { return prefix_width_m(text, n, kDefault); }

// x − pad is clamped at 0, and fmax turns a NaN x into 0, giving column 0. The search runs in
// O(log n) prefix measurements, and each measurement lays out the whole prefix. The final step
// picks the nearer edge. For "hello" with xp = w("h") + 0.4 × w("e"), lo is 2 and the midpoint is
// w("h") + 0.5 × w("e"), so the result is 1. With 0.6 instead, the result is 2.
std::uint64_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& m) {
  const float xp = std::fmax(x - pad, 0.0f);
  const std::uint64_t n = chars::count_chars(text);
  if (!(xp > 0) || n == 0) return 0;
  std::uint64_t lo = 1, hi = n + 1;  // smallest c in [1, n] with prefix width > xp, or n + 1
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (prefix_width_m(text, mid, m) > xp)
      hi = mid;
    else
      lo = mid + 1;
  }
  // x is past the end of the text: the caret goes after the last character.
  if (lo > n) return n;
  const float mid = (prefix_width_m(text, lo - 1, m) + prefix_width_m(text, lo, m)) / 2;
  return xp < mid ? lo - 1 : lo;
}

// The size is fixed at 13, the same size the view gives its text node.
float ancho_con_ts(glimra_text::Typesetter& ts, std::string_view text) {
  return glimra_text::text_width_with(ts, text, 13);
}

// Returns 0 only when the field is unfocused and empty; every other case returns 1.
float float_target(bool focused, const EditorState& editor) { return (!focused && editor.is_empty()) ? 0.0f : 1.0f; }

}  // namespace glimra_widget_text_input
