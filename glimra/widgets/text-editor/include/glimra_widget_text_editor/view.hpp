#pragma once

// What a multi-line editor view needs to paint its rows: a window over the visible rows that
// locates positions and cuts column ranges into per-row pieces, clippers that cut a whole line's
// runs and spans down to one wrapped row, indentation for guides, and the default palette.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_widget_text_editor/geometria.hpp"
#include "glimra_widget_text_editor_core/highlight.hpp"

namespace glimra_widget_text_editor::state {
class EditorState;
}

namespace glimra_widget_text_editor::view {

using geometria::Disposicion;
using geometria::FilaVisual;
using glimra_widget_text_editor_core::highlight::Span;

// Red, green, blue and alpha in 0..1.
using Rgba = std::array<float, 4>;

struct TramoFila {
  std::uint64_t fila = 0;  // window row
  std::uint64_t desde = 0;
  std::uint64_t hasta = 0;  // exclusive
  bool ultima = false;      // the last row of its line
  friend bool operator==(const TramoFila&, const TramoFila&) = default;
};

// Visible rows primera .. primera + cuantas of a layout; the layout must outlive the window.
struct Ventana {
  const Disposicion& disposicion;
  std::uint64_t primera = 0;
  std::uint64_t cuantas = 0;

  std::pair<std::uint64_t, std::uint64_t> rango_lineas() const;
  FilaVisual fila_de(std::uint64_t i) const { return disposicion.linea_de_fila(primera + i); }
  std::uint64_t linea_de(std::uint64_t i) const { return fila_de(i).linea; }
  // (window row, column within the row), none when hidden or outside the window.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> ubicar(std::uint64_t line, std::uint64_t col) const;
  // Pieces of the column range [from, to) of one line, per window row.
  std::vector<TramoFila> tramos(std::uint64_t line, std::uint64_t from, std::uint64_t to) const;

 private:
  bool contiene(std::uint64_t row) const { return row >= primera && row - primera < cuantas; }
};

// A coloured byte range of a line's text.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;  // exclusive
  Rgba valor{};
  friend bool operator==(const Run&, const Run&) = default;
};

// A styled column range of a line; the clipping copies everything but the range.
struct StyledSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::optional<std::string> texto;
  Rgba color{};
  std::optional<Rgba> fondo;
  std::optional<Rgba> subrayado;
  std::uint16_t peso = 400;
  std::uint8_t estilo = 0;
  friend bool operator==(const StyledSpan&, const StyledSpan&) = default;
};

// A line's items cut to one row, relative to the row's start; unchanged when the row is the whole line.
std::vector<Run> runs_de_fila(const std::vector<Run>& runs, std::string_view line_text, const FilaVisual& fila);
std::vector<Span> spans_de_fila(const std::vector<Span>& spans, const FilaVisual& fila);
std::vector<StyledSpan> styled_de_fila(const std::vector<StyledSpan>& styled, const FilaVisual& fila);

// Indentation width in columns for guides; a blank line takes it from the nearest line above.
std::uint64_t sangria_efectiva(const state::EditorState& state, std::uint64_t line);

Rgba with_alpha(const Rgba& colour, float alpha);

struct EditorPalette {
  static constexpr Rgba rgb8(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
  }
  Rgba fondo = rgb8(16, 20, 28);
  Rgba fondo_linea_actual = rgb8(22, 26, 36);
  Rgba seleccion = rgb8(58, 78, 128);
  Rgba fondo_margen = rgb8(18, 22, 30);
  Rgba texto = rgb8(214, 222, 232);
  Rgba numero_linea = rgb8(140, 152, 170);
  Rgba caret = rgb8(214, 222, 232);
  Rgba numero_linea_actual = rgb8(110, 140, 220);
  Rgba guia_sangria = rgb8(54, 64, 86);
  Rgba pareja_corchete = rgb8(54, 64, 86);
  Rgba error = rgb8(220, 110, 110);
  Rgba aviso = rgb8(229, 192, 123);
  Rgba info = rgb8(97, 175, 239);
  Rgba marca_pliegue = rgb8(140, 152, 170);
};

}  // namespace glimra_widget_text_editor::view
