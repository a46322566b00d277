/*
 * Maps the editor's logical lines and columns onto the visual rows it draws. A window of rows over
 * a layout (disposicion) turns line ranges, positions and column ranges into window-relative rows
 * and row-relative columns, and leaves out folded lines. Per-row helpers cut a line's runs, spans
 * and styled spans down to one wrapped row and shift them to start at that row. Runs are cut by
 * byte and the other two by column. Two standalone helpers give the indentation a line shows and a
 * colour with its alpha scaled, both read in whole 8-bit steps.
 */
#include "glimra_widget_text_editor/view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "glimra_widget_text_editor/state.hpp"

namespace glimra_widget_text_editor::view {

namespace {

// Marks a row with no end column, and is the cap that rango_lineas saturates to instead of
// overflowing.
constexpr std::uint64_t kSinFin = std::numeric_limits<std::uint64_t>::max();
// How far up a blank line looks for the indentation it shows.
constexpr std::uint64_t kAlcanceSangria = 64;

// Items cut to [rs, re), kept when not empty and shifted to start at rs.
template <class T, class N>
std::vector<T> recortar(const std::vector<T>& items, N T::* start, N T::* end, std::uint64_t rs, std::uint64_t re) {
  std::vector<T> out;
  for (const T& it : items) {
    // The overlap of the item with [rs, re); an item that only touches an edge gives a == b and is
    // dropped.
    const std::uint64_t a = std::max<std::uint64_t>(it.*start, rs);
    const std::uint64_t b = std::min<std::uint64_t>(it.*end, re);
    if (a >= b) continue;
    T copy = it;
    // Offsets become relative to rs, so [12, 15) in a row starting at 10 becomes [2, 5).
    copy.*start = static_cast<N>(a - rs);
    copy.*end = static_cast<N>(b - rs);
    out.push_back(std::move(copy));
  }
  return out;
}

std::uint8_t byte_de(float x) {
  // Rounds to the nearest byte, so 0.5 gives 127.5 + 0.5 = 128; values outside 0..1 saturate, and
  // NaN survives clamp and floor, so it is caught below as 0.
  const float v = std::floor(std::clamp(x * 255.0f + 0.5f, 0.0f, 255.0f));
  return std::isnan(v) ? 0 : static_cast<std::uint8_t>(v);
}

}  // namespace

// Gives the logical lines of the window's first and last rows, or {0, 0} for an empty window.
std::pair<std::uint64_t, std::uint64_t> Ventana::rango_lineas() const {
  if (cuantas == 0) return {0, 0};
  const std::uint64_t last = cuantas - 1 > kSinFin - primera ? kSinFin : primera + cuantas - 1;
  return {disposicion.linea_de_fila(primera).linea, disposicion.linea_de_fila(last).linea};
}

// Gives nothing when the line is folded away or its row lies outside the window.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Ventana::ubicar(std::uint64_t line, std::uint64_t col) const {
  if (disposicion.esta_oculta(line)) return std::nullopt;
  const std::uint64_t r = disposicion.fila_de_pos(line, col);
  if (!contiene(r)) return std::nullopt;
  const std::uint64_t desde = disposicion.linea_de_fila(r).desde;
  // On a line wrapped at 10, column 13 becomes column 3 of the second row; a column before the row
  // start clamps to 0.
  return std::make_pair(r - primera, col > desde ? col - desde : 0);
}

// Splits [from, to) of one line into one piece per visual row, in window rows and row-relative
// columns; the last field is set on the line's open-ended last row.
std::vector<TramoFila> Ventana::tramos(std::uint64_t line, std::uint64_t from, std::uint64_t to) const {
  std::vector<TramoFila> out;
  if (from >= to || disposicion.esta_oculta(line)) return out;
  const std::uint64_t r0 = disposicion.fila_de_pos(line, from);
  // Using to - 1 keeps an end that falls exactly on a break column from adding an empty row.
  const std::uint64_t r1 = disposicion.fila_de_pos(line, to - 1);
  for (std::uint64_t r = r0; r <= r1; ++r) {
    const FilaVisual f = disposicion.linea_de_fila(r);
    if (f.linea != line) break;
    const std::uint64_t a = std::max(from, f.desde);
    // With breaks at 10 and 20, [5, 15) gives [5, 10) on the first row and [0, 5) on the second.
    const std::uint64_t b = f.hasta && *f.hasta < to ? *f.hasta : to;
    if (a < b && contiene(r)) out.push_back(TramoFila{r - primera, a - f.desde, b - f.desde, !f.hasta});
  }
  return out;
}

// Runs hold byte offsets, so the row's column bounds become byte offsets of the line before
// cutting.
std::vector<Run> runs_de_fila(const std::vector<Run>& runs, std::string_view line_text, const FilaVisual& fila) {
  if (!fila.hasta && fila.desde == 0) return runs;
  while (!line_text.empty() && (line_text.back() == '\n' || line_text.back() == '\r')) line_text.remove_suffix(1);
  const std::size_t rs = geometria::byte_de_columna(line_text, fila.desde);
  const std::size_t re = fila.hasta ? geometria::byte_de_columna(line_text, *fila.hasta) : line_text.size();
  return recortar(runs, &Run::start, &Run::end, rs, re);
}

std::vector<Span> spans_de_fila(const std::vector<Span>& spans, const FilaVisual& fila) {
  if (!fila.hasta && fila.desde == 0) return spans;
  // These spans hold columns, so the row's bounds cut them directly.
  return recortar(spans, &Span::start, &Span::end, fila.desde, fila.hasta.value_or(kSinFin));
}

std::vector<StyledSpan> styled_de_fila(const std::vector<StyledSpan>& styled, const FilaVisual& fila) {
  if (!fila.hasta && fila.desde == 0) return styled;
  return recortar(styled, &StyledSpan::start, &StyledSpan::end, fila.desde, fila.hasta.value_or(kSinFin));
}

// A tab jumps to the next multiple of 4. A blank line takes the width of the nearest non-blank
// line at most kAlcanceSangria lines above, and gets 0 if none is found.
std::uint64_t sangria_efectiva(const state::EditorState& state, std::uint64_t line) {
  const auto& buffer = state.buffer;
  const std::uint64_t lowest = line > kAlcanceSangria ? line - kAlcanceSangria : 0;
  for (std::uint64_t l = line;; --l) {
    std::uint64_t width = 0;
    bool blank = true;
    // Chars are read one by one, so a long line costs no more than its indentation.
    for (std::uint64_t o = buffer.line_to_char(l);; ++o) {
      // A line number past the buffer reads as empty, so it counts as blank.
      const auto c = l < buffer.len_lines() ? buffer.char_at(o) : std::nullopt;
      if (!c || *c == U'\n' || *c == U'\r') break;
      if (*c == U'\t') {
        // From width 2 or 3 a tab reaches 4; from 4 it reaches 8.
        width = (width & ~std::uint64_t{3}) + 4;
      } else if (*c == U' ') {
        ++width;
      } else {
        blank = false;
        break;
      }
    }
    if (!blank) return width;
    if (l == lowest) return 0;
  }
}

// Each channel is rounded to a byte and back. Alpha 0.5 on an opaque colour gives floor(0.5 * 255)
// = 127, then 127 / 255.
Rgba with_alpha(const Rgba& colour, float alpha) {
  const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const float own = static_cast<float>(byte_de(colour[3]));
  const float na = std::floor(std::fmin(a * own, 255.0f));
  return {static_cast<float>(byte_de(colour[0])) / 255.0f, static_cast<float>(byte_de(colour[1])) / 255.0f,
          static_cast<float>(byte_de(colour[2])) / 255.0f, na / 255.0f};
}

}  // namespace glimra_widget_text_editor::view
