// The tool panels' registry: a row per panel with its own id, title, height rows and toggle label,
// and the categories that list the panels.
#include <gtest/gtest.h>

#include <vector>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/registry.hpp"

namespace panel_registry_test {

using namespace quorin_app_glimra;
using model::ToolCat;
using model::ToolPanel;
using P = ToolPanel;

// Cases follow ToolPanel's order with a fresh model's row count. Only Lotes, EstrellasFijas and
// PuntosMedios have a toggle label, and both aspect panels share a title.
TEST(PanelRegistry, EveryPanelHasItsOwnRow) {
  struct Case {
    ToolPanel id;
    std::string_view title;
    std::size_t rows;  // of a fresh model
    std::string_view toggle_label;
  };
  const Case cases[] = {
      {P::Carta, "Datos de la carta", 10, ""},
      {P::Aspectos, "Aspectos (geo · topo)", 1, ""},
      {P::AspectosTopo, "Aspectos (geo · topo)", 1, ""},
      {P::Cuerpos, "Cuerpos", 1, ""},
      {P::Cualidades, "Cualidades", 12, ""},
      {P::Uraniano, "Uraniano", 1, ""},
      {P::BoxGraph, "Aspectario", 1, ""},
      {P::Lotes, "Lotes", 1, "quorin-enable-lots"},
      {P::EstrellasFijas, "Estrellas fijas", 1, "quorin-enable-fixed-stars"},
      {P::PuntosMedios, "Puntos medios", 1, "quorin-enable-midpoints"},
      {P::Corpus, "Interpretación", 14, ""},
      {P::Diagnostico, "Diagnóstico (creencia)", 52, ""},
      {P::Cielo, "Cielo (alt/az)", 12, ""},
      {P::OrtoOcaso, "Orto y ocaso", 12, ""},
      {P::Sundial, "Reloj de sol", 8, ""},
      {P::Mareas, "Mareas", 10, ""},
      {P::Eclipses, "Eclipses", 10, ""},
      {P::Efemerides, "Efemérides", 14, ""},
      {P::Rectificador, "Rectificador de hora", 18, ""},
      {P::Configuracion, "Configuración", 22, ""},
  };
  // The table must cover every stored panel name, so a panel added without a case fails here.
  ASSERT_EQ(std::size(cases), model::StoredNames<ToolPanel>::names.size());
  const model::Model m;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // A case's position must equal its enum value; ASSERT stops the test at the first mismatch.
    ASSERT_EQ(static_cast<std::size_t>(c.id), i);
    const panels::Panel& row = panels::panel(c.id);
    EXPECT_EQ(row.id, c.id) << i;
    EXPECT_EQ(row.title, c.title) << i;
    EXPECT_EQ(row.rows(m), c.rows) << c.title;
    EXPECT_EQ(row.toggle_label, c.toggle_label) << c.title;
  }
}

// Builds a render layer with the given name, kind and count of default glyphs; the row counts read
// that glyph count.
quorin_render::Layer layer(std::string name, quorin_render::LayerKind kind, std::size_t glyphs) {
  quorin_render::Layer l;
  l.name = std::move(name);
  l.kind = kind;
  l.glyphs.resize(glyphs);
  return l;
}

TEST(PanelRegistry, RowsFollowWhatTheBodiesList) {
  using quorin_render::LayerKind;
  model::Model m;
  // Bodies count the natal body layers only; the layer panels count their kind whatever the
  // layer's name, at most forty.
  m.render.layers = {layer("natal", LayerKind::Bodies, 3), layer("transit", LayerKind::Bodies, 5),
                     layer("natal", LayerKind::Lots, 30), layer("lots", LayerKind::Lots, 30),
                     layer("fixed_stars", LayerKind::FixedStars, 7)};
  // The Uranian groups and the aspect summary feed Uraniano and the aspect panels; rect_events and
  // triggers feed Rectificador.
  m.render.uranian_groups.resize(45);
  m.render.aspect_summary.resize(7);
  m.rect_events = {10, 20};
  m.triggers.resize(3);
  struct Case {
    ToolPanel id;
    std::size_t rows;
  };
  // Cuerpos and BoxGraph take the natal Bodies layer's 3 and ignore transit's 5. Lotes sums 30 +
  // 30 and caps at 40, and Uraniano caps 45 at 40. The aspect panels give 7 + 1 = 8, and
  // Rectificador gives 18 + 2 + 3 = 23. PuntosMedios, with no layer of its kind, stays at 1.
  for (const Case& c : {Case{P::Cuerpos, 3}, Case{P::BoxGraph, 3}, Case{P::Lotes, 40}, Case{P::EstrellasFijas, 7},
                        Case{P::PuntosMedios, 1}, Case{P::Uraniano, 40}, Case{P::Aspectos, 8}, Case{P::AspectosTopo, 8},
                        Case{P::Rectificador, 23}})
    EXPECT_EQ(panels::panel(c.id).rows(m), c.rows) << static_cast<int>(c.id);
}

TEST(PanelRegistry, CategoriesListTheirPanelsInOrder) {
  using V = std::vector<ToolPanel>;
  // Copies the range model::panels returns into a vector so it compares with ==.
  const auto list = [](ToolCat c) {
    const auto ps = model::panels(c);
    return V(ps.begin(), ps.end());
  };
  EXPECT_EQ(list(ToolCat::Principal), (V{P::Carta, P::Aspectos, P::Cuerpos}));
  EXPECT_EQ(list(ToolCat::Analisis), (V{P::Cualidades, P::Uraniano, P::BoxGraph, P::Lotes, P::EstrellasFijas,
                                        P::PuntosMedios, P::Corpus, P::Diagnostico}));
  EXPECT_EQ(list(ToolCat::Astronomia), (V{P::Cielo, P::OrtoOcaso, P::Sundial, P::Mareas, P::Eclipses, P::Efemerides}));
  EXPECT_EQ(list(ToolCat::Sistema), (V{P::Rectificador, P::Configuracion}));
  // Each listed panel must report its category back, and AspectosTopo belongs to none.
  for (ToolCat c : {ToolCat::Principal, ToolCat::Analisis, ToolCat::Astronomia, ToolCat::Sistema})
    for (ToolPanel p : model::panels(c)) EXPECT_EQ(panels::panel(p).category(), c) << static_cast<int>(p);
  EXPECT_EQ(panels::panel(P::AspectosTopo).category(), std::nullopt);
}

}  // namespace panel_registry_test
