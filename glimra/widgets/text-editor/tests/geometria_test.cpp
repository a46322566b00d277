/*
 * Checks the editor's layout geometry: where wrapped lines break, the row map built from those
 * breaks, and how fold ranges are cleaned and hide lines. It also checks how lines, rows, columns,
 * bytes and pixels convert into each other. Viewport cases cover row counts, scroll limits,
 * revealing a row with a margin and the text position under a pointer, with wrapping and folds
 * combined where noted.
 */
#include "glimra_widget_text_editor/geometria.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "glimra_widget_text_editor/state.hpp"

namespace {

using glimra_widget_text_editor::EditorState;
using glimra_widget_text_editor::geometria::ancho_ajuste_cols;
using glimra_widget_text_editor::geometria::byte_de_columna;
using glimra_widget_text_editor::geometria::cortes_de_linea;
using glimra_widget_text_editor::geometria::Desplazamiento;
using glimra_widget_text_editor::geometria::Disposicion;
using glimra_widget_text_editor::geometria::FilaVisual;
using glimra_widget_text_editor::geometria::MapaAjuste;
using glimra_widget_text_editor::geometria::MetricasEditor;
using glimra_widget_text_editor::geometria::Monoespaciada;
using glimra_widget_text_editor::geometria::RangoOculto;
using glimra_widget_text_editor::geometria::RangoVisible;
using glimra_widget_text_editor::geometria::texto_de_fila;
using glimra_widget_text_editor::geometria::Viewport;
using glimra_widget_text_editor_core::Buffer;
using Cols = std::vector<std::uint64_t>;

// Shares the wrap map, or gives null when construir declines, as it does for width 0 or when every
// line fits.
std::shared_ptr<const MapaAjuste> mapa(const Buffer& b, std::uint32_t cols) {
  auto m = MapaAjuste::construir(cols, b.len_lines(), b.line_lens(), b);
  return m ? std::make_shared<const MapaAjuste>(std::move(*m)) : nullptr;
}

TEST(Wrap, BreakColumnsOfOneLine) {
  struct Case {
    const char* line;
    std::uint64_t cols;
    Cols breaks;
  } cases[] = {
      {"abc defghij klmn pqrstuvw", 10, {4, 12, 17}},  // after the last space of each window
      {"abcdefghijklmnopqrstuvwxy", 10, {10, 20}},     // no space: hard breaks
      {"abcdefghij", 10, {}},                          // exactly fits
      {"abcdefghij\r\n", 10, {}},                      // the line break is not counted
      {"ññññññññ\u3000ñññññ", 10, {9}},                // chars, not bytes; any Unicode white space
      {"abcdefghijk", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cortes_de_linea(c.line, c.cols), c.breaks) << c.line;
}

TEST(Wrap, MapOfATextAndTheWrapWidth) {
  const Buffer b = Buffer::from_str("short\nabcdefghijklmnopqrstuvwxy\nx");
  EXPECT_FALSE(MapaAjuste::construir(0, b.len_lines(), b.line_lens(), b));
  EXPECT_FALSE(MapaAjuste::construir(30, b.len_lines(), b.line_lens(), b));  // everything fits
  const auto m = MapaAjuste::construir(10, b.len_lines(), b.line_lens(), b);
  ASSERT_TRUE(m);
  // The first row of each line plus a final total: "short" is row 0, the long line rows 1 to 3,
  // "x" row 4, 5 rows in all.
  EXPECT_EQ(m->primera_fila, (std::vector<std::uint32_t>{0, 1, 4, 5}));
  // The start column of each row: 0 for "short", then 0, 10 and 20 for the long line, then 0 for
  // "x".
  EXPECT_EQ(m->inicio_fila, (std::vector<std::uint32_t>{0, 0, 10, 20, 0}));

  const MetricasEditor cell72{};
  // Too narrow a pixel width gives no column count.
  EXPECT_FALSE(ancho_ajuste_cols(20, cell72));
  EXPECT_EQ(ancho_ajuste_cols(40, cell72), 8u);  // two columns, raised to the minimum
  EXPECT_EQ(ancho_ajuste_cols(93, cell72), 10u);
  // A tiny char width and a NaN width both give no count.
  EXPECT_FALSE(ancho_ajuste_cols(100, MetricasEditor{.ancho_char = 0.01f}));
  EXPECT_FALSE(ancho_ajuste_cols(std::nanf(""), cell72));
}

TEST(Layout, HiddenRangesAreCleanedAndMerged) {
  struct Case {
    std::vector<RangoOculto> in, out;
  } cases[] = {
      {{{2, 4}, {5, 7}}, {{2, 7}}},
      {{{2, 9}, {3, 4}}, {{2, 9}}},
      {{{0, 3}, {5, 4}, {12, 14}}, {}},  // line 0, reversed, past the last line
      {{{6, 3}, {8, 30}, {1, 1}}, {{1, 1}, {8, 9}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Disposicion(10, 16.8f).con_pliegues(c.in).pliegues, c.out);

  EXPECT_EQ(Disposicion(5, 16.8f).con_pliegues({{1, 4}}).filas(), 1u);  // everything but line 0 hidden
  // Even an empty text has one row.
  EXPECT_EQ(Disposicion(0, 16.8f).filas(), 1u);
}

TEST(Layout, RowsAndPositionsWithFoldsAndWrap) {
  const Disposicion plain = Disposicion(8, 16.8f).con_pliegues({{2, 4}});
  EXPECT_EQ(plain.filas(), 5u);
  EXPECT_EQ(plain.fila_de_pos(3, 5), plain.fila_de_pos(1, 0));  // shown on the header
  EXPECT_EQ(plain.linea_de_fila(plain.fila_de_linea(1) + 1).linea, 5u);
  EXPECT_TRUE(plain.esta_oculta(4));
  EXPECT_FALSE(plain.esta_oculta(5));
  // A line past the end lands on the last row.
  EXPECT_EQ(plain.fila_de_pos(99, 0), 4u);

  // Line 1 wraps into three rows, line 4 into two; lines 2-3 are folded away.
  const Buffer b = Buffer::from_str("a\nabcdefghijklmnopqrstuvwxy\nb\nc\nabcdefghijklmno\nd");
  const Disposicion d = Disposicion(b.len_lines(), 16.8f).con_ajuste(mapa(b, 10)).con_pliegues({{2, 3}});
  ASSERT_TRUE(d.mapa);
  EXPECT_EQ(d.filas(), 7u);
  // Rows are {line, start column, end column}, and only a line's last row has no end.
  const std::vector<FilaVisual> expected{{0, 0, {}}, {1, 0, 10},  {1, 10, 20}, {1, 20, {}},
                                         {4, 0, 10}, {4, 10, {}}, {5, 0, {}}};
  for (std::uint64_t v = 0; v < d.filas(); ++v) {
    const FilaVisual f = d.linea_de_fila(v);
    EXPECT_EQ(f, expected[v]) << v;
    EXPECT_EQ(d.fila_de_pos(f.linea, f.desde), v);
  }
  EXPECT_EQ(d.fila_de_pos(1, 19), 2u);
  EXPECT_EQ(d.fila_de_pos(4, 14), 5u);
  EXPECT_EQ(d.linea_de_fila(100), expected.back());
  // A map made for another line count is dropped.
  EXPECT_FALSE(Disposicion(3, 16.8f).con_ajuste(mapa(b, 10)).mapa);
}

TEST(Layout, RowTextAndColumnBytes) {
  const std::string line = "ñandú y más\r\n";
  // Columns count chars, so columns 2 to 7 give "ndú y". The line break is dropped, and a row
  // beyond the line is empty.
  EXPECT_EQ(texto_de_fila(line, FilaVisual{0, 0, {}}), "ñandú y más");
  EXPECT_EQ(texto_de_fila(line, FilaVisual{0, 2, 7}), "ndú y");
  EXPECT_EQ(texto_de_fila(line, FilaVisual{0, 8, {}}), "más");
  EXPECT_EQ(texto_de_fila(line, FilaVisual{0, 40, 50}), "");
  // ñ is two bytes, so column 1 is byte 2; a column past the end gives the byte length, 3.
  EXPECT_EQ(byte_de_columna("ñx", 1), 2u);
  EXPECT_EQ(byte_de_columna("ñx", 9), 3u);
}

TEST(Layout, RowUnderAYAndColumnUnderAnX) {
  const Disposicion d(50, 16.8f);
  // Row k starts at k times the line height; a y above, below or NaN clamps to the first or last
  // row.
  for (std::uint64_t k : {0u, 1u, 3u, 7u, 29u}) EXPECT_EQ(d.fila_en_y(static_cast<float>(k) * 16.8f), k);
  EXPECT_EQ(d.fila_en_y(-5), 0u);
  EXPECT_EQ(d.fila_en_y(1e9f), 49u);
  EXPECT_EQ(d.fila_en_y(std::nanf("")), 0u);

  const Monoespaciada m(7.2f);
  // The nearest char boundary wins: under half a cell stays at 0, half a cell rounds to 1.
  EXPECT_EQ(m.columna_en_x("abc", 0.49f * 7.2f), 0u);
  EXPECT_EQ(m.columna_en_x("abc", 0.5f * 7.2f), 1u);
  EXPECT_EQ(m.columna_en_x("abc", 100 * 7.2f), 100u);  // not limited to the text
  EXPECT_EQ(m.columna_en_x("abc", -3), 0u);
  EXPECT_EQ(m.columna_en_x("abc", std::nanf("")), 0u);
  // Width counts chars, not bytes.
  EXPECT_EQ(m.ancho("ñañ"), 3 * 7.2f);
}

TEST(Viewport, HeightsRangesAndScroll) {
  const Disposicion d(100, 10);
  Viewport v;
  EXPECT_EQ(v.filas_completas(d), 200u);
  EXPECT_EQ(v.filas_a_materializar(d), 202u);
  EXPECT_EQ(v.max_y(d), 0.0f);  // 100 rows are fewer than the 200 assumed
  v.alto_px = 95;
  EXPECT_EQ(v.filas_a_materializar(d), 11u);
  // 100 rows of 10 px less the 95 px view: 1000 - 95 = 905.
  EXPECT_EQ(v.max_y(d), 905.0f);
  // Zero lines still give the height of one.
  EXPECT_EQ(Viewport::por_lineas(0, MetricasEditor{}).alto_px, 16.8f);

  v.desplazamiento = {97, 4, 0};
  // Rows 97 up to the end at 100 show, drawn 4 px up to reveal the offset inside row 97.
  EXPECT_EQ(v.rango_visible(d), (RangoVisible{97, 100, -4}));
  // Scrolling clamps to max_y 905, that is row 90 plus 5 px.
  EXPECT_EQ(v.desplazar_y(d, 1e6f), (Desplazamiento{90, 5, 0}));
  EXPECT_EQ(v.desplazar_y(d, -1e6f), (Desplazamiento{0, 0, 0}));
  EXPECT_EQ(v.desplazar_y(d, std::nanf("")).fila, 0u);
  // A scroll position left past a shrunken text is brought back in range.
  EXPECT_EQ((Desplazamiento{500, 3, 0}.normalizar(Disposicion(10, 10))), (Desplazamiento{9, 13, 0}));
}

TEST(Viewport, RevealingARow) {
  const Disposicion d(100, 10);
  Viewport v;
  v.alto_px = 100;
  v.margen = 2;
  v.desplazamiento = {10, 0, 0};
  EXPECT_EQ(v.asegurar_fila_visible(d, 15), v.desplazamiento);  // already on screen
  // Below: its bottom ends two rows above the bottom edge (y = 20 + 300 + 10 - 100).
  EXPECT_EQ(v.asegurar_fila_visible(d, 30), (Desplazamiento{23, 0, 0}));
  // Above the view, row 5 gets two rows of margin over it and lands at row 3; row 0 has no room
  // above.
  EXPECT_EQ(v.asegurar_fila_visible(d, 5), (Desplazamiento{3, 0, 0}));
  EXPECT_EQ(v.asegurar_fila_visible(d, 0), (Desplazamiento{0, 0, 0}));
  EXPECT_EQ(v.asegurar_fila_visible(d, 99), (Desplazamiento{90, 0, 0}));  // clamped to max_y
}

TEST(Viewport, PositionUnderAPointer) {
  EditorState s;
  s.set_text("abcdefghijklmnopqrstuvwxyz0123456789ABCD\nxy");
  const MetricasEditor m{.alto_linea = 10, .ancho_char = 10};
  const auto map = mapa(s.buffer, 30);
  const Disposicion d = Disposicion(s.line_count(), 10).con_ajuste(map);
  const Monoespaciada mono(10);
  Viewport v;
  v.metricas = m;
  // Text starts 10 px across and 7 px down: 34 px is 3.4 cells, giving column 3, and 35 px rounds
  // up to 4.
  EXPECT_EQ(v.pos_en(d, s, mono, 10 + 34, 7 + 5), (std::pair<std::uint64_t, std::uint64_t>{0, 3}));
  EXPECT_EQ(v.pos_en(d, s, mono, 10 + 35, 7 + 5), (std::pair<std::uint64_t, std::uint64_t>{0, 4}));
  EXPECT_EQ(v.pos_en(d, s, mono, 5000, 7 + 5), (std::pair<std::uint64_t, std::uint64_t>{0, 30}));  // row end
  // 15 px down is the second row, starting at column 30, so two cells over gives 32.
  EXPECT_EQ(v.pos_en(d, s, mono, 10 + 20, 7 + 15), (std::pair<std::uint64_t, std::uint64_t>{0, 32}));
  EXPECT_EQ(v.pos_en(d, s, mono, 0, 5000), (std::pair<std::uint64_t, std::uint64_t>{1, 0}));  // below: last row
  v.desplazamiento = {1, 0, 20};  // scrolled one row down and 20 px right
  // Scrolled one row and 20 px, the text origin shows the second row's third column.
  EXPECT_EQ(v.pos_en(d, s, mono, 10, 7), (std::pair<std::uint64_t, std::uint64_t>{0, 32}));
}

}  // namespace
