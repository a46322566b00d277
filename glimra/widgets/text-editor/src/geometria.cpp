/*
 * Maps a text onto screen rows of one fixed height, with soft wrap and closed folds, and converts
 * between positions, rows, pixels and scroll offsets. A wrap map, built by MapaAjuste::construir
 * from the cuts that cortes_de_linea finds, turns lines into document rows. Disposicion takes that
 * map and a set of folds, and reindexar rebuilds its per-fold tables. reindexar must run after the
 * map or the folds change, which con_ajuste and con_pliegues both do. Desplazamiento and Viewport
 * then work in visible rows and pixels on top of a Disposicion, and pos_en goes back from a
 * pointer to a line and column.
 */
#include "glimra_widget_text_editor/geometria.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "glimra_widget_text_editor/state.hpp"

namespace glimra_widget_text_editor::geometria {

namespace {

// Added before flooring a y divided by the row height, so an exact multiple is not read as the
// row above because of rounding.
constexpr double kEpsilonFila = 0.0001;
// Rows assumed while a viewport's height is not known yet.
constexpr std::uint64_t kFilasSinAlto = 200;
// Pixels a wrapped view keeps free, and the narrowest wrap.
constexpr float kReservaAjuste = 20;
constexpr std::uint32_t kMinColsAjuste = 8;

// Strips every trailing '\n' and '\r', so a line's break never counts as a column or as a place to
// cut.
std::string_view sin_salto_final(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Returns the uint64 maximum instead of wrapping around on overflow.
std::uint64_t suma_saturada(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t fila_bajo_y(float y, float alto, std::uint64_t filas) {
  // Zero, negative and NaN y all map to row 0.
  if (!(y > 0)) return 0;
  return std::min(base::saturating_cast<std::uint64_t>(std::floor(static_cast<double>(y / alto) + kEpsilonFila)),
                  filas - 1);
}

}  // namespace

// --- Measurement ---

float Monoespaciada::ancho(std::string_view text) const {
  std::uint64_t n = 0;
  // Each code point counts as one cell, whatever its display width.
  for (std::size_t i = 0; i < text.size(); ++n) base::next_code_point(text, i);
  return static_cast<float>(n) * ancho_celda;
}

float Monoespaciada::x_de_columna(std::string_view, std::uint64_t col) const {
  return static_cast<float>(col) * ancho_celda;
}

// Rounds to the nearest cell edge. Example: x=10.9 with cells of 7.2 gives 1.51 + 0.5, floored to
// column 2.
std::uint64_t Monoespaciada::columna_en_x(std::string_view, float x) const {
  if (x <= 0) return 0;
  return base::saturating_cast<std::uint64_t>(std::floor(x / ancho_celda + 0.5f));
}

// --- Wrap ---

std::vector<std::uint64_t> cortes_de_linea(std::string_view line, std::uint64_t cols) {
  std::vector<std::uint64_t> out;
  if (cols == 0) return out;
  line = sin_salto_final(line);
  std::vector<char32_t> chars;
  // Works in code points, so a cut never falls inside a multibyte character.
  for (std::size_t i = 0; i < line.size();) chars.push_back(base::next_code_point(line, i));
  const std::uint64_t n = chars.size();
  if (n <= cols) return out;
  std::uint64_t s = 0;
  for (;;) {
    std::uint64_t b = s + cols;  // a hard break inside a word unless white space is found
    // Scans backwards from the last column that fits and cuts after the nearest white space. b is
    // always greater than s, so each pass makes progress. Example: "aaa bbb ccc" with cols 5 gives
    // cuts 4 and 8, which makes the rows "aaa ", "bbb " and "ccc".
    for (std::uint64_t p = s + cols; p-- > s;) {
      if (base::is_unicode_whitespace(chars[p])) {
        b = p + 1;
        break;
      }
    }
    out.push_back(b);
    if (n - b <= cols) break;
    s = b;
  }
  return out;
}

std::optional<MapaAjuste> MapaAjuste::construir(std::uint32_t cols, std::uint64_t lineas,
                                                const std::vector<std::uint64_t>& line_lens, const Buffer& buffer) {
  // Returns none when no line is wider than cols, so a caller can treat "no map" as "nothing
  // wraps".
  if (cols == 0 || lineas == 0) return std::nullopt;
  MapaAjuste m;
  m.cols = cols;
  m.lineas = lineas;
  m.primera_fila.reserve(lineas + 1);
  m.inicio_fila.reserve(lineas);
  bool wrapped = false;
  for (std::uint64_t i = 0; i < lineas; ++i) {
    m.primera_fila.push_back(static_cast<std::uint32_t>(m.inicio_fila.size()));
    m.inicio_fila.push_back(0);
    // Lines past the end of line_lens are treated as not wrapped.
    if (i < line_lens.size() && line_lens[i] > cols) {
      for (std::uint64_t c : cortes_de_linea(buffer.line(i), cols))
        m.inicio_fila.push_back(static_cast<std::uint32_t>(c));
      wrapped = true;
    }
  }
  m.primera_fila.push_back(static_cast<std::uint32_t>(m.inicio_fila.size()));
  if (!wrapped) return std::nullopt;
  return m;
}

std::optional<std::uint32_t> ancho_ajuste_cols(float width, const MetricasEditor& metrics) {
  const float w = width - kReservaAjuste;
  // A width of 20 pixels or less, a NaN width, or a near-zero cell width yields none. Example:
  // width 200 with 7.2-pixel cells gives 180/7.2 = 25 columns; width 50 gives 4, which is raised
  // to 8.
  if (!(w > 0) || !(metrics.ancho_char > 0.01f)) return std::nullopt;
  return std::max(base::saturating_cast<std::uint32_t>(std::floor(w / metrics.ancho_char)), kMinColsAjuste);
}

// --- Layout ---

Disposicion Disposicion::con_ajuste(std::shared_ptr<const MapaAjuste> m) const {
  Disposicion d = *this;
  // A map built for a different line count is dropped, and the layout falls back to one row per
  // line.
  d.mapa = m && m->lineas == lineas ? std::move(m) : nullptr;
  d.reindexar();
  return d;
}

Disposicion Disposicion::con_pliegues(std::vector<RangoOculto> ranges) const {
  const std::uint64_t last = lineas == 0 ? 0 : lineas - 1;
  std::erase_if(ranges, [&](const RangoOculto& r) { return r.second < r.first || r.first < 1 || r.first > last; });
  for (RangoOculto& r : ranges) r.second = std::min(r.second, last);
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const RangoOculto& a, const RangoOculto& b) { return a.first < b.first; });
  Disposicion d = *this;
  d.pliegues.clear();
  // Ranges are sorted by first line, and overlapping or adjacent ones merge, so (3,5) and (6,8)
  // become (3,8). pliegue_que_oculta's binary search relies on this order.
  for (const RangoOculto& r : ranges) {
    if (!d.pliegues.empty() && r.first <= d.pliegues.back().second + 1)
      d.pliegues.back().second = std::max(d.pliegues.back().second, r.second);
    else
      d.pliegues.push_back(r);
  }
  d.reindexar();
  return d;
}

std::uint64_t Disposicion::fila_doc_de_linea(std::uint64_t line) const {
  // Clamping to lineas makes line lineas return the total document row count.
  const std::uint64_t k = std::min(line, lineas);
  return mapa ? mapa->primera_fila[k] : k;
}

void Disposicion::reindexar() {
  ocultas_antes.clear();
  fila_doc.clear();
  filas_ocultas.clear();
  fila_visible.clear();
  std::uint64_t sum = 0;
  // Example with no map, 10 lines and folds (3,5) and (8,9): the folds hide 3 and then 2 rows.
  // ocultas_antes is [0,3], fila_doc is [3,8] and fila_visible is [3,5].
  for (const auto& [first, last] : pliegues) {
    const std::uint64_t r0 = fila_doc_de_linea(first);
    const std::uint64_t r1 = fila_doc_de_linea(last + 1);
    const std::uint64_t hidden = r1 > r0 ? r1 - r0 : 0;
    ocultas_antes.push_back(sum);
    fila_doc.push_back(r0);
    filas_ocultas.push_back(hidden);
    fila_visible.push_back(r0 >= sum ? r0 - sum : 0);
    sum += hidden;
  }
}

std::uint64_t Disposicion::filas_documento() const { return mapa ? mapa->filas() : lineas; }

std::uint64_t Disposicion::filas() const {
  const std::uint64_t d = filas_documento();
  // The result is never 0, even for an empty text or when everything is hidden, so filas() - 1 is
  // always a valid row.
  if (pliegues.empty()) return std::max<std::uint64_t>(d, 1);
  const std::uint64_t h = ocultas_antes.back() + filas_ocultas.back();
  return d > h ? d - h : 1;
}

std::optional<RangoOculto> Disposicion::pliegue_que_oculta(std::uint64_t line) const {
  // Finds the last fold that starts at or before line, which is the only one that can hide it.
  auto it = std::upper_bound(pliegues.begin(), pliegues.end(), line,
                             [](std::uint64_t l, const RangoOculto& r) { return l < r.first; });
  if (it == pliegues.begin()) return std::nullopt;
  --it;
  if (it->second >= line) return *it;
  return std::nullopt;
}

std::uint64_t Disposicion::fila_de_pos(std::uint64_t line, std::uint64_t col) const {
  std::uint64_t l = lineas == 0 ? 0 : std::min(line, lineas - 1);
  if (const auto r = pliegue_que_oculta(l)) {
    // con_pliegues keeps only folds with first >= 1, so the header line always exists.
    l = r->first - 1;  // shown on the fold's header
    col = 0;
  }
  std::uint64_t r = l;
  if (mapa) {
    const auto first = mapa->inicio_fila.begin() + mapa->primera_fila[l];
    const auto end = mapa->inicio_fila.begin() + mapa->primera_fila[l + 1];
    // Picks the last row of the line whose start column is at or before col.
    auto it = std::upper_bound(first, end, col, [](std::uint64_t c, std::uint32_t s) { return c < s; });
    r = static_cast<std::uint64_t>((it == first ? first : it - 1) - mapa->inicio_fila.begin());
  }
  if (!pliegues.empty()) {
    auto it = std::upper_bound(fila_doc.begin(), fila_doc.end(), r);
    if (it != fila_doc.begin()) {
      const auto i = static_cast<std::size_t>(it - fila_doc.begin() - 1);
      const std::uint64_t off = ocultas_antes[i] + std::min(r - fila_doc[i], filas_ocultas[i]);
      r = r > off ? r - off : 0;
    }
  }
  return std::min(r, filas() - 1);
}

FilaVisual Disposicion::linea_de_fila(std::uint64_t v) const {
  v = std::min(v, filas() - 1);
  std::uint64_t r = v;
  if (!pliegues.empty()) {
    auto it = std::upper_bound(fila_visible.begin(), fila_visible.end(), v);
    if (it != fila_visible.begin()) {
      const auto i = static_cast<std::size_t>(it - fila_visible.begin() - 1);
      r = v + ocultas_antes[i] + filas_ocultas[i];
    }
  }
  r = std::min(r, std::max<std::uint64_t>(filas_documento(), 1) - 1);
  return linea_de_fg(lineas, mapa.get(), r);
}

FilaVisual Disposicion::linea_de_fg(std::uint64_t lineas, const MapaAjuste* mapa, std::uint64_t r) {
  // Without a map, each row is a whole line. The row index is the line, clamped to the last line.
  if (!mapa || mapa->inicio_fila.empty()) return FilaVisual{lineas == 0 ? 0 : std::min(r, lineas - 1), 0, std::nullopt};
  r = std::min(r, mapa->filas() - 1);
  const std::uint64_t n = std::min<std::uint64_t>(lineas, mapa->primera_fila.size() - 1);
  const auto begin = mapa->primera_fila.begin();
  const auto it = std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(n), r,
                                   [](std::uint64_t x, std::uint32_t p) { return x < p; });
  const std::uint64_t linea = it == begin ? 0 : static_cast<std::uint64_t>(it - begin - 1);
  FilaVisual f{linea, mapa->inicio_fila[r], std::nullopt};
  // hasta is set only when the next row still belongs to the same line. With the map above, row 1
  // is columns 4..8 and row 2 has no end.
  if (r + 1 < mapa->primera_fila[std::min(linea + 1, n)]) f.hasta = mapa->inicio_fila[r + 1];
  return f;
}

// The row is clamped to filas(), so y_de(filas()) is the total height.
float Disposicion::y_de(std::uint64_t row) const { return alto_fila * static_cast<float>(std::min(row, filas())); }

std::uint64_t Disposicion::fila_en_y(float y) const { return fila_bajo_y(y, alto_fila, filas()); }

std::size_t byte_de_columna(std::string_view text, std::uint64_t col) {
  std::size_t i = 0;
  for (std::uint64_t c = 0; c < col && i < text.size(); ++c) base::next_code_point(text, i);
  return std::min(i, text.size());
}

std::string_view texto_de_fila(std::string_view text, const FilaVisual& fila) {
  text = sin_salto_final(text);
  // A row that covers the whole line skips the column-to-byte walk.
  if (!fila.hasta && fila.desde == 0) return text;
  const std::size_t a = byte_de_columna(text, fila.desde);
  const std::size_t b = fila.hasta ? byte_de_columna(text, *fila.hasta) : text.size();
  return b > a ? text.substr(a, b - a) : std::string_view();
}

// --- Scroll and viewport ---

float Desplazamiento::y_documento(const Disposicion& layout) const {
  return dy + layout.alto_fila * static_cast<float>(std::min(fila, layout.filas()));
}

Desplazamiento Desplazamiento::desde_y(float y, float x, const Disposicion& layout) {
  const float yp = std::fmax(y, 0.0f);
  Desplazamiento d;
  // Example: y=40 with alto 16.8 gives row 2 and dy 6.4. A y past the end lands on the last row
  // with a dy larger than one row.
  d.fila = fila_bajo_y(yp, layout.alto_fila, layout.filas());
  d.dy = std::fmax(yp - layout.alto_fila * static_cast<float>(std::min(d.fila, layout.filas())), 0.0f);
  d.x = x;
  return d;
}

Viewport Viewport::por_lineas(std::uint64_t rows, const MetricasEditor& metrics) {
  Viewport v;
  // Leaves room for at least one row, even when rows is 0.
  v.alto_px = std::fmax(static_cast<float>(std::max<std::uint64_t>(rows, 1)) * metrics.alto_linea, 0.0f);
  v.metricas = metrics;
  return v;
}

std::uint64_t Viewport::filas_completas(const Disposicion& layout) const {
  if (alto_px <= 0) return kFilasSinAlto;
  return std::max<std::uint64_t>(base::saturating_cast<std::uint64_t>(std::floor(alto_px / layout.alto_fila)), 1);
}

std::uint64_t Viewport::filas_a_materializar(const Disposicion& layout) const {
  // Two more than fit, for a partly scrolled first and last row.
  return suma_saturada(filas_completas(layout), 2);
}

float Viewport::alto_visible(const Disposicion& layout) const {
  return alto_px <= 0 ? static_cast<float>(kFilasSinAlto) * layout.alto_fila : alto_px;
}

float Viewport::max_y(const Disposicion& layout) const {
  return std::fmax(static_cast<float>(layout.filas()) * layout.alto_fila - alto_visible(layout), 0.0f);
}

RangoVisible Viewport::rango_visible(const Disposicion& layout) const {
  const Desplazamiento n = desplazamiento.normalizar(layout);
  RangoVisible r;
  r.primera = std::min(n.fila, layout.filas() - 1);
  r.fin = std::min(layout.filas(), suma_saturada(r.primera, filas_a_materializar(layout)));
  // Negative, so the first row is drawn partly above the viewport by the amount already scrolled
  // into it.
  r.desfase_y = -n.dy;
  return r;
}

Desplazamiento Viewport::desplazar_y(const Disposicion& layout, float delta) const {
  const float y = std::fmin(std::fmax(desplazamiento.y_documento(layout) + delta, 0.0f), max_y(layout));
  return Desplazamiento::desde_y(y, desplazamiento.x, layout);
}

Desplazamiento Viewport::asegurar_fila_visible(const Disposicion& layout, std::uint64_t row) const {
  const float h = layout.alto_fila;
  const auto f = layout.filas();
  const float v = alto_visible(layout);
  const float m = margen * h;
  const float cur = desplazamiento.y_documento(layout);
  const float top = static_cast<float>(std::min(row, f)) * h;
  float y = cur;
  // The view scrolls only when the row plus margen rows of context is off screen, either above or
  // below. Example: row height 16.8, view height 168, margen 1, scrolled to 0, row 12: the view
  // scrolls to y = 16.8 + 201.6 + 16.8 - 168 = 67.2.
  if (top - m < cur)
    y = top - m;
  else if (m + top + h - v > cur)
    y = m + top + h - v;
  y = std::fmin(std::fmax(y, 0.0f), std::fmax(static_cast<float>(f) * h - v, 0.0f));
  return Desplazamiento::desde_y(y, desplazamiento.x, layout);
}

std::pair<std::uint64_t, std::uint64_t> Viewport::pos_en(const Disposicion& layout, const state::EditorState& editor,
                                                         const MedidorTexto& medidor, float x, float y) const {
  const float h = layout.alto_fila;
  const auto f = layout.filas();
  // Converts viewport y to document y by removing the top margin and adding the scroll offset.
  const float doc_y = std::fmax(
      y - kMargenSuperior + static_cast<float>(std::min(desplazamiento.fila, f)) * h + desplazamiento.dy, 0.0f);
  const FilaVisual fila = layout.linea_de_fila(fila_bajo_y(doc_y, h, f));
  const std::string line = editor.buffer.line(fila.linea);
  const std::uint64_t c =
      medidor.columna_en_x(texto_de_fila(line, fila), std::fmax(x + desplazamiento.x - kMargenIzquierdo, 0.0f));
  std::uint64_t col = suma_saturada(fila.desde, c);
  // On a row that has an end column, a point past its end yields that end column. A line's last
  // row has no end column, so the column is not capped here.
  if (fila.hasta && *fila.hasta < col) col = *fila.hasta;
  return {fila.linea, col};
}

}  // namespace glimra_widget_text_editor::geometria
