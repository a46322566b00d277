#include "glimra_widget_text_editor/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "glimra_widget_text_editor/state.hpp"

namespace {

using namespace glimra_widget_text_editor::view;
using glimra_widget_text_editor::EditorState;
using glimra_widget_text_editor::geometria::MapaAjuste;
using glimra_widget_text_editor_core::highlight::SpanKind;

// Line 1 is 30 chars wrapped at 0, 10, 20; lines 3-4 are hidden by the fold of line 2.
struct Fixture {
  EditorState s;
  Disposicion d;
  Fixture() {
    s.set_text("head\nabcdefghijklmnopqrstuvwxyz0123\nblock:\n  one\n  two\ntail");
    auto m = MapaAjuste::construir(10, s.line_count(), s.buffer.line_lens(), s.buffer);
    d = Disposicion(s.line_count(), 16.8f)
            .con_ajuste(std::make_shared<const MapaAjuste>(std::move(*m)))
            .con_pliegues({{3, 4}});
  }
};

TEST(Ventana, PiecesOfAColumnRange) {
  const Fixture f;
  const Ventana all{f.d, 0, 10};
  EXPECT_EQ(all.tramos(1, 5, 25), (std::vector<TramoFila>{{1, 5, 10, false}, {2, 0, 10, false}, {3, 0, 5, true}}));
  // A window starting at row 2 renumbers that row as 0 and drops the piece that was on row 1.
  EXPECT_EQ((Ventana{f.d, 2, 2}.tramos(1, 5, 25)), (std::vector<TramoFila>{{0, 0, 10, false}, {1, 0, 5, true}}));
  EXPECT_TRUE(all.tramos(3, 0, 3).empty());  // folded away
  EXPECT_TRUE(all.tramos(1, 7, 7).empty());
  EXPECT_EQ(all.tramos(5, 0, 4), (std::vector<TramoFila>{{5, 0, 4, true}}));

  EXPECT_EQ(all.ubicar(1, 13), (std::pair<std::uint64_t, std::uint64_t>{2, 3}));
  // A folded line has no place, and neither does a row outside the window.
  EXPECT_FALSE(all.ubicar(4, 1));
  EXPECT_FALSE((Ventana{f.d, 2, 2}.ubicar(0, 0)));
  EXPECT_EQ((Ventana{f.d, 2, 3}.rango_lineas()), (std::pair<std::uint64_t, std::uint64_t>{1, 2}));
  EXPECT_EQ((Ventana{f.d, 3, 4}.rango_lineas()), (std::pair<std::uint64_t, std::uint64_t>{1, 5}));
  EXPECT_EQ((Ventana{f.d, 3, 0}.rango_lineas()), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST(RowClippers, CutAWholeLineToOneRow) {
  const FilaVisual middle{0, 10, 20}, whole{0, 0, {}}, last{0, 20, {}};
  const std::vector<Span> spans{{3, 6, SpanKind::Keyword}, {8, 14, SpanKind::Comment}, {18, 40, SpanKind::Type}};
  // Against row [10, 20): the keyword at 3..6 falls outside, the comment at 8..14 becomes 0..4,
  // and the type at 18..40 becomes 8..10, each shifted to the row's start.
  EXPECT_EQ(spans_de_fila(spans, middle), (std::vector<Span>{{0, 4, SpanKind::Comment}, {8, 10, SpanKind::Type}}));
  EXPECT_EQ(spans_de_fila(spans, whole), spans);
  // A row with no end runs to the line's end, so 18..40 clips to 20..40 and shifts to 0..20.
  EXPECT_EQ(spans_de_fila(spans, last), (std::vector<Span>{{0, 20, SpanKind::Type}}));

  StyledSpan styled{8, 14, "x", {1, 0, 0, 1}, Rgba{0, 0, 1, 1}, std::nullopt, 700, 3};
  StyledSpan cut = styled;
  cut.start = 0;
  cut.end = 4;
  // Styled spans clip the same way and keep their other fields.
  EXPECT_EQ(styled_de_fila({styled}, middle), std::vector<StyledSpan>{cut});

  // Runs are in bytes: each "ñ" is two.
  const std::string line = "ññññññññññabcdefghij\n";
  const std::vector<glimra_widget_text_editor::view::Run> runs{
      {0, 4, {1, 1, 1, 1}}, {16, 24, {0, 1, 0, 1}}, {28, 40, {0, 0, 1, 1}}};
  // Chars 8..12 are bytes 16..22, so the run at 16..24 clips to 16..22 and shifts to 0..6. The run
  // at 0..4 lies before the row.
  EXPECT_EQ(runs_de_fila(runs, line, FilaVisual{0, 8, 12}),
            (std::vector<glimra_widget_text_editor::view::Run>{{0, 6, {0, 1, 0, 1}}}));
  // Char 15 is byte 25. The run at 28..40 becomes 3..5 because the row stops at byte 30, before
  // the newline. The run at 16..24 ends before the row.
  EXPECT_EQ(runs_de_fila(runs, line, FilaVisual{0, 15, {}}),
            (std::vector<glimra_widget_text_editor::view::Run>{{3, 5, {0, 0, 1, 1}}}));
  EXPECT_EQ(runs_de_fila(runs, line, whole), runs);
}

// The expected widths fit tab stops every four columns: three spaces then a tab give 4, and a tab
// then two spaces give 6.
TEST(Indentation, BlankLinesTakeItFromAbove) {
  struct Case {
    const char* text;
    std::uint64_t line, width;
  } cases[] = {
      {"\t  x\n\n", 1, 6},                         // tab then two spaces, read through a blank line
      {"\t  x\n  \r\n", 1, 6},                     // a line of blanks counts as blank too
      {"   \tx", 0, 4},          {"\nx", 0, 0},    // a blank first line
      {"  a\n      b\nc", 1, 6}, {"  a\n", 7, 2},  // past the text
  };
  for (const Case& c : cases) {
    EditorState s;
    s.set_text(c.text);
    EXPECT_EQ(sangria_efectiva(s, c.line), c.width) << c.text;
  }
  // The look upward stops 64 lines above.
  EditorState s;
  s.set_text("    x" + std::string(70, '\n'));
  EXPECT_EQ(sangria_efectiva(s, 64), 4u);
  EXPECT_EQ(sangria_efectiva(s, 65), 0u);
}

TEST(Colour, WithAlpha) {
  const Rgba white{1, 1, 1, 1};
  // A factor of 0.5 lands on 127/255, while the channel value 0.5 below lands on 128/255.
  // Out-of-range factors clamp to [0, 1], and NaN gives 0.
  EXPECT_EQ(with_alpha(white, 0.5f), (Rgba{1, 1, 1, 127.0f / 255}));
  EXPECT_EQ(with_alpha(white, 2), white);
  EXPECT_EQ(with_alpha(white, -1), (Rgba{1, 1, 1, 0}));
  EXPECT_EQ(with_alpha(white, std::nanf("")), (Rgba{1, 1, 1, 0}));
  // Channels clamp too: 2 becomes 1 and -1 becomes 0.
  EXPECT_EQ(with_alpha(Rgba{0.5f, 2, -1, 0.5f}, 1), (Rgba{128.0f / 255, 1, 0, 128.0f / 255}));
  // The current line number's colour is rgb 110, 140, 220, the same as the text field palette's
  // focused border.
  EXPECT_EQ(EditorPalette{}.numero_linea_actual, (Rgba{110.0f / 255, 140.0f / 255, 220.0f / 255, 1}));
}

}  // namespace
