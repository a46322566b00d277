// The operations of the editor state that need the row layout: soft wrap, visual-row moves, folds,
// pointer positions and pixel scroll.

#include <algorithm>

#include "glimra_widget_text_editor/state.hpp"

namespace glimra_widget_text_editor::state {

namespace plegado = core::plegado;
using geometria::FilaVisual;

namespace {

// Where no view has given measurements; rows and lines do not depend on them.
const MetricasEditor kMetricasPorDefecto{};

// Starts an anchor at the head when extending and none exists yet, and drops it when not
// extending.
void extender(Cursor& c, bool extend) {
  if (!extend)
    c.anchor.reset();
  else if (!c.anchor)
    c.anchor = c.head;
}

// Moves the caret by visual rows of the layout. Moving up from the top row goes to the start of
// the document, and moving down from the bottom row goes to the end of the last line.
void mover_un_renglon(const Disposicion& layout, const Buffer& buffer, Cursor& c, std::int64_t delta, bool extend) {
  extender(c, extend);
  const std::uint64_t p = layout.fila_de_pos(c.head.line, c.head.col);
  const std::uint64_t s = layout.linea_de_fila(p).desde;
  const std::uint64_t last = layout.filas() - 1;
  if (delta < 0 && p == 0) {
    c.head = Pos{0, 0};
    c.goal_col = 0;
    return;
  }
  if (delta > 0 && p == last) {
    const std::uint64_t l = buffer.len_lines() - 1;
    c.head = Pos{l, buffer.line_len_chars(l)};
    c.goal_col = c.head.col;
    return;
  }
  std::uint64_t t = p;
  if (delta < 0)
    t = static_cast<std::uint64_t>(-(delta + 1)) >= p ? 0 : p - static_cast<std::uint64_t>(-(delta + 1)) - 1;
  else
    t = static_cast<std::uint64_t>(delta) >= last - p ? last : p + static_cast<std::uint64_t>(delta);
  const FilaVisual f = layout.linea_de_fila(t);
  // The break column of a wrapped row belongs to the next row, so the caret stops before it.
  const std::uint64_t lim =
      f.hasta ? std::max(*f.hasta > 0 ? *f.hasta - 1 : 0, f.desde) : buffer.line_len_chars(f.linea);
  // The goal is kept as a distance from the row's start column. Example: goal 25 on a row starting
  // at 20 becomes 45 on a row starting at 40, then clamped to lim. The unclamped goal is stored,
  // so a short row does not lose the column.
  const std::uint64_t g = f.desde + (c.goal_col > s ? c.goal_col - s : 0);
  c.head = Pos{f.linea, std::min(lim, g)};
  c.goal_col = g;
}

void borde_de_un_renglon(const Disposicion& layout, const Buffer& buffer, Cursor& c, bool to_start, bool extend) {
  const FilaVisual f = layout.linea_de_fila(layout.fila_de_pos(c.head.line, c.head.col));
  if (to_start) {
    // A row starting at column 0 is the line's first row, so the ordinary Home motion applies.
    if (f.desde == 0) return c.move_home(buffer, extend);
    extender(c, extend);
    c.head.col = f.desde;
  } else {
    // Only the last row of a line has no hasta, so the ordinary End motion applies.
    if (!f.hasta) return c.move_end(buffer, extend);
    extender(c, extend);
    c.head.col = std::max(*f.hasta > 0 ? *f.hasta - 1 : 0, f.desde);
  }
  c.goal_col = c.head.col;
}

}  // namespace

// --- Soft wrap ---

void EditorState::set_ajuste(bool on) {
  if (ajuste == on) return;
  ajuste = on;
  // Turning wrap off drops the map and its key, so turning it back on always rebuilds.
  if (!on) {
    mapa_ajuste.reset();
    clave_ajuste.reset();
  }
}

bool EditorState::alternar_ajuste() {
  if (ajuste) {
    mapa_ajuste.reset();
    clave_ajuste.reset();
  }
  ajuste = !ajuste;
  return ajuste;
}

// The map is keyed by column count, revision and line count, and is rebuilt only when one of these
// changes. If the build fails, the map is null and row moves fall back to logical lines; the key
// is still stored, so the build is not retried until the key changes.
void EditorState::preparar_ajuste(float width, const MetricasEditor& metrics) {
  if (!ajuste) return;
  desplazamiento.x = 0;  // no horizontal scroll while wrapping
  const auto cols = geometria::ancho_ajuste_cols(width, metrics);
  if (!cols) return;  // no usable width: the previous map stays
  const auto key = std::make_tuple(*cols, revision, buffer.len_lines());
  if (clave_ajuste == key) return;
  auto m = MapaAjuste::construir(*cols, buffer.len_lines(), buffer.line_lens(), buffer);
  mapa_ajuste = m ? std::make_shared<const MapaAjuste>(std::move(*m)) : nullptr;
  clave_ajuste = key;
}

Disposicion EditorState::disposicion(const MetricasEditor& metrics) const {
  Disposicion d =
      Disposicion(buffer.len_lines(), metrics.alto_linea > 0.1f ? metrics.alto_linea : 0.1f).con_ajuste(mapa_ajuste);
  if (!plegadas.empty()) d = d.con_pliegues(tramos_plegados());
  return d;
}

bool EditorState::mover_renglones(std::int64_t delta, bool extend) {
  // Returning false tells the caller to use the logical-line motion instead.
  if (!ajuste || !mapa_ajuste) return false;
  const Disposicion layout = disposicion(kMetricasPorDefecto);
  mover_un_renglon(layout, buffer, cursor, delta, extend);
  for (Cursor& c : extra_cursors) mover_un_renglon(layout, buffer, c, delta, extend);
  dedupe_cursors();
  return true;
}

bool EditorState::borde_de_renglon(bool to_start, bool extend) {
  if (!ajuste || !mapa_ajuste) return false;
  const Disposicion layout = disposicion(kMetricasPorDefecto);
  borde_de_un_renglon(layout, buffer, cursor, to_start, extend);
  for (Cursor& c : extra_cursors) borde_de_un_renglon(layout, buffer, c, to_start, extend);
  dedupe_cursors();
  return true;
}

// --- Folds ---

std::vector<Rango> EditorState::plegables() const {
  // Copies every line of the buffer to hand to plegado::plegables.
  std::vector<std::string> lines;
  lines.reserve(buffer.len_lines());
  for (std::uint64_t l = 0; l < buffer.len_lines(); ++l) lines.push_back(buffer.line(l));
  return plegado::plegables(std::move(lines));
}

std::optional<Rango> EditorState::plegable_en_linea(std::uint64_t line) const {
  return plegado::plegable_desde(buffer, line);
}

bool EditorState::hay_plegable_en(std::uint64_t line) const { return plegado::hay_plegable_en(buffer, line); }

bool EditorState::esta_plegado(std::uint64_t line) const {
  return std::find(plegadas.begin(), plegadas.end(), line) != plegadas.end();
}

// An open header is folded only if a fold starts on it. Headers stay sorted, and folding may
// rescue the caret out of the hidden body.
bool EditorState::alternar_pliegue(std::uint64_t line) {
  if (const auto it = std::find(plegadas.begin(), plegadas.end(), line); it != plegadas.end()) {
    plegadas.erase(it);
    return true;
  }
  if (!plegado::plegable_desde(buffer, line)) return false;
  plegadas.push_back(line);
  std::sort(plegadas.begin(), plegadas.end());
  rescatar_caret();
  return true;
}

void EditorState::plegar_todo() {
  std::vector<std::uint64_t> headers;
  std::optional<std::uint64_t> end;  // of the last kept fold
  for (const Rango& r : plegables()) {
    // Example: ranges (1,10), (3,5) and (12,20) keep the headers 1 and 12.
    if (end && r.first <= *end) continue;  // nested in (or overlapping) a kept fold
    headers.push_back(r.first);
    end = r.second;
  }
  plegadas = std::move(headers);
  rescatar_caret();
}

std::vector<Rango> EditorState::tramos_plegados() const {
  std::vector<Rango> out;
  for (std::uint64_t h : plegadas) {
    // A header whose line no longer starts a fold hides nothing until it is reopened.
    if (const auto r = plegado::plegable_desde(buffer, h); r && r->first < r->second)
      out.emplace_back(r->first + 1, r->second);
  }
  return out;
}

void EditorState::revelar(std::uint64_t line) {
  std::erase_if(plegadas, [&](std::uint64_t h) {
    const auto r = plegado::plegable_desde(buffer, h);
    // Only a line in a fold's hidden body opens that fold; the header line itself does not.
    return r && r->first < line && line <= r->second;
  });
}

void EditorState::rescatar_caret() {
  const auto hidden = disposicion(kMetricasPorDefecto).pliegue_que_oculta(cursor.head.line);
  if (!hidden) return;
  // The hidden span begins one line after its header, so first - 1 is the header line. Only the
  // main caret is moved, and its selection is dropped.
  cursor = Cursor::caret_at(Pos{hidden->first - 1, 0});
  snap_cursor_off_guard(cursor, 0);
}

// --- Pointer and scroll ---

std::pair<std::uint64_t, std::uint64_t> EditorState::pos_en(const Viewport& viewport, float x, float y) const {
  // The character width is floored at 0.01.
  const geometria::Monoespaciada medidor(std::max(viewport.metricas.ancho_char, 0.01f));
  return viewport.pos_en(disposicion(viewport.metricas), *this, medidor, x, y);
}

void EditorState::click_en_at(const Viewport& viewport, float x, float y, Instant instant) {
  // The wrap map is brought up to date first, so pixel positions match the rows that are actually
  // drawn.
  preparar_ajuste(viewport.ancho_px, viewport.metricas);
  const auto [line, col] = pos_en(viewport, x, y);
  register_click_at(line, col, instant);
}

void EditorState::arrastrar_a(const Viewport& viewport, float x, float y) {
  preparar_ajuste(viewport.ancho_px, viewport.metricas);
  auto [line, col] = pos_en(viewport, x, y);
  // The position is clamped into the buffer, as in extend_selection_to.
  line = std::min(line, buffer.len_lines() - 1);
  col = std::min(col, buffer.line_len_chars(line));
  if (!cursor.anchor) cursor.anchor = cursor.head;
  cursor.head = Pos{line, col};
  cursor.goal_col = col;
}

void EditorState::desplazar_px(const Viewport& viewport, float dy) {
  preparar_ajuste(viewport.ancho_px, viewport.metricas);
  desplazamiento = viewport.desplazar_y(disposicion(viewport.metricas), dy);
}

void EditorState::asegurar_caret_visible(const Viewport& viewport) {
  preparar_ajuste(viewport.ancho_px, viewport.metricas);
  const Disposicion layout = disposicion(viewport.metricas);
  desplazamiento = viewport.asegurar_fila_visible(layout, layout.fila_de_pos(cursor.head.line, cursor.head.col));
}

}  // namespace glimra_widget_text_editor::state
