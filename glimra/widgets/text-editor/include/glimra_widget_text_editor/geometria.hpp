#pragma once

// Rows of equal height for a text with soft wrap and closed folds: which line and columns a screen
// row shows, which row a position lands on, how far a view may scroll and what lies under a
// pointer. Everything here is plain values rebuilt on demand; only the wrap map is shared.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_widget_text_editor_core/buffer.hpp"

namespace glimra_widget_text_editor::state {
class EditorState;
}

namespace glimra_widget_text_editor::geometria {

using glimra_widget_text_editor_core::Buffer;

struct MetricasEditor {
  float tamano = 12;         // font size
  float alto_linea = 16.8f;  // row height in pixels
  float ancho_char = 7.2f;   // cell width in pixels
  float ancho_margen = 42;   // carried for a view's gutter; not read here
  bool opcion_a = false;     // carried for a view; not read here
  bool opcion_b = false;
  friend bool operator==(const MetricasEditor&, const MetricasEditor&) = default;
};

// The text area's offset inside a viewport.
inline constexpr float kMargenIzquierdo = 10;
inline constexpr float kMargenSuperior = 7;

class MedidorTexto {
 public:
  virtual ~MedidorTexto() = default;
  virtual float ancho(std::string_view text) const = 0;
  virtual float x_de_columna(std::string_view text, std::uint64_t col) const = 0;
  // The column whose edge is nearest to x.
  virtual std::uint64_t columna_en_x(std::string_view text, float x) const = 0;
};

class Monoespaciada final : public MedidorTexto {
 public:
  explicit Monoespaciada(float ancho_celda) : ancho_celda(ancho_celda) {}
  float ancho(std::string_view text) const override;
  float x_de_columna(std::string_view text, std::uint64_t col) const override;
  // Not limited to the text's length.
  std::uint64_t columna_en_x(std::string_view text, float x) const override;

  float ancho_celda;
};

// The soft-wrap map of a whole text; it exists only when some line is wrapped.
struct MapaAjuste {
  std::vector<std::uint32_t> primera_fila;  // per line its first document row, plus the total
  std::vector<std::uint32_t> inicio_fila;   // per document row its first column in its line
  std::uint32_t cols = 0;
  std::uint64_t lineas = 0;

  static std::optional<MapaAjuste> construir(std::uint32_t cols, std::uint64_t lineas,
                                             const std::vector<std::uint64_t>& line_lens, const Buffer& buffer);
  std::uint64_t filas() const { return inicio_fila.size(); }
};

// Columns where the continuation rows of one line start.
std::vector<std::uint64_t> cortes_de_linea(std::string_view line, std::uint64_t cols);
// Wrap width in columns for a view of that width; none when nothing fits.
std::optional<std::uint32_t> ancho_ajuste_cols(float width, const MetricasEditor& metrics);

struct FilaVisual {
  std::uint64_t linea = 0;
  std::uint64_t desde = 0;
  std::optional<std::uint64_t> hasta;  // exclusive; none on a line's last row
  friend bool operator==(const FilaVisual&, const FilaVisual&) = default;
};

using RangoOculto = std::pair<std::uint64_t, std::uint64_t>;  // first and last hidden line

class Disposicion {
 public:
  Disposicion() = default;
  Disposicion(std::uint64_t lineas, float alto_fila) : lineas(lineas), alto_fila(alto_fila) {}

  Disposicion con_ajuste(std::shared_ptr<const MapaAjuste> mapa) const;
  Disposicion con_pliegues(std::vector<RangoOculto> ranges) const;
  void reindexar();

  std::uint64_t filas() const;
  float alto_total() const { return alto_fila * static_cast<float>(filas()); }
  std::uint64_t fila_de_pos(std::uint64_t line, std::uint64_t col) const;
  std::uint64_t fila_de_linea(std::uint64_t line) const { return fila_de_pos(line, 0); }
  FilaVisual linea_de_fila(std::uint64_t row) const;
  static FilaVisual linea_de_fg(std::uint64_t lineas, const MapaAjuste* mapa, std::uint64_t row);
  bool esta_oculta(std::uint64_t line) const { return pliegue_que_oculta(line).has_value(); }
  std::optional<RangoOculto> pliegue_que_oculta(std::uint64_t line) const;
  float y_de(std::uint64_t row) const;
  std::uint64_t fila_en_y(float y) const;

  std::vector<RangoOculto> pliegues;
  std::vector<std::uint64_t> ocultas_antes, fila_doc, filas_ocultas, fila_visible;
  std::uint64_t lineas = 0;
  std::shared_ptr<const MapaAjuste> mapa;
  float alto_fila = 16.8f;

 private:
  std::uint64_t filas_documento() const;
  std::uint64_t fila_doc_de_linea(std::uint64_t line) const;
};

// The part of a line's text that a row shows (a view into `text`).
std::string_view texto_de_fila(std::string_view text, const FilaVisual& fila);
// Byte offset of a column; the byte length when the column is at or past the end.
std::size_t byte_de_columna(std::string_view text, std::uint64_t col);

struct Desplazamiento {
  std::uint64_t fila = 0;  // first visible row
  float dy = 0;            // pixels into that row
  float x = 0;             // horizontal scroll in pixels

  float y_documento(const Disposicion& layout) const;
  static Desplazamiento desde_y(float y, float x, const Disposicion& layout);
  Desplazamiento normalizar(const Disposicion& layout) const { return desde_y(y_documento(layout), x, layout); }
  friend bool operator==(const Desplazamiento&, const Desplazamiento&) = default;
};

struct RangoVisible {
  std::uint64_t primera = 0;
  std::uint64_t fin = 0;  // exclusive
  float desfase_y = 0;
  friend bool operator==(const RangoVisible&, const RangoVisible&) = default;
};

struct Viewport {
  Desplazamiento desplazamiento;
  float margen = 0;  // rows of context kept around a revealed row
  float ancho_px = 0;
  float alto_px = 0;  // 0 or less: not known yet
  MetricasEditor metricas;

  static Viewport por_lineas(std::uint64_t rows, const MetricasEditor& metrics);
  std::uint64_t filas_completas(const Disposicion& layout) const;
  std::uint64_t filas_a_materializar(const Disposicion& layout) const;
  float max_y(const Disposicion& layout) const;
  RangoVisible rango_visible(const Disposicion& layout) const;
  Desplazamiento desplazar_y(const Disposicion& layout, float delta) const;
  Desplazamiento asegurar_fila_visible(const Disposicion& layout, std::uint64_t row) const;
  // (line, col) under a point relative to the viewport's top-left corner.
  std::pair<std::uint64_t, std::uint64_t> pos_en(const Disposicion& layout, const state::EditorState& editor,
                                                 const MedidorTexto& medidor, float x, float y) const;

 private:
  float alto_visible(const Disposicion& layout) const;
};

}  // namespace glimra_widget_text_editor::geometria
