/*
 * Maps the model's enums to display labels by using the enum value as an index into fixed tables,
 * so each table's order must follow its enum's declaration order. Tool panels are grouped into
 * four category lists, and the category lookup and the default expanded list are both derived from
 * those lists. Default dock and overlay layouts and the menu anchor positions are also defined
 * here.
 */
#include "quorin_app_glimra/model/enums.hpp"

#include <algorithm>

namespace quorin_app_glimra::model {

namespace {

constexpr std::array<std::string_view, 8> kViewLabels{"Estándar", "Dial 90°", "Armónica", "Astrocarto",
                                                      "2.5D",     "3D",       "Cielo",    "Hoja"};
constexpr std::array<std::string_view, 8> kOverlayLabels{
    "Tránsitos", "Progresiones", "Arco solar", "Uraniano", "Lotes", "Estrellas fijas", "Puntos medios", "Topocéntrico"};
constexpr std::array<std::string_view, 4> kCatTitles{"Principal", "Análisis", "Astronomía", "Sistema"};

using P = ToolPanel;
constexpr std::array<P, 3> kPrincipal{P::Carta, P::Aspectos, P::Cuerpos};
constexpr std::array<P, 8> kAnalisis{P::Cualidades,     P::Uraniano,     P::BoxGraph, P::Lotes,
                                     P::EstrellasFijas, P::PuntosMedios, P::Corpus,   P::Diagnostico};
constexpr std::array<P, 6> kAstronomia{P::Cielo, P::OrtoOcaso, P::Sundial, P::Mareas, P::Eclipses, P::Efemerides};
constexpr std::array<P, 2> kSistema{P::Rectificador, P::Configuracion};

constexpr std::array<ToolCat, 4> kCats{ToolCat::Principal, ToolCat::Analisis, ToolCat::Astronomia, ToolCat::Sistema};

}  // namespace

// The enum value is used directly as the index into an eight-entry table.
std::string_view label(ChartView v) { return kViewLabels[static_cast<std::size_t>(v)]; }
std::string_view label(OverlayKind o) { return kOverlayLabels[static_cast<std::size_t>(o)]; }
std::string_view title(ToolCat c) { return kCatTitles[static_cast<std::size_t>(c)]; }

std::span<const ToolPanel> panels(ToolCat c) {
  switch (c) {
    case ToolCat::Principal: return kPrincipal;
    case ToolCat::Analisis: return kAnalisis;
    case ToolCat::Astronomia: return kAstronomia;
    case ToolCat::Sistema: return kSistema;
  }
  // Reached only for a value outside the four cases, which gets an empty span.
  return {};
}

std::optional<ToolCat> category(ToolPanel p) {
  // Categories are checked in kCats order, and the first one listing the panel wins. A panel in no
  // list gives nullopt.
  for (ToolCat c : kCats) {
    auto ps = panels(c);
    if (std::find(ps.begin(), ps.end(), p) != ps.end()) return c;
  }
  return std::nullopt;
}

std::vector<ToolPanel> defaults_expanded() {
  std::vector<ToolPanel> out;
  for (ToolCat c : kCats) {
    auto ps = panels(c);
    // Takes the first two panels of each category, or fewer if a category is shorter. With the
    // current lists that is 8 panels: Carta, Aspectos, Cualidades, Uraniano, Cielo, OrtoOcaso,
    // Rectificador, Configuracion.
    out.insert(out.end(), ps.begin(), ps.begin() + std::min<std::size_t>(2, ps.size()));
  }
  return out;
}

std::vector<DockItem> default_dock_left() { return {DockItem::Arbol}; }
std::vector<DockItem> default_dock_right() {
  return {DockItem::Principal, DockItem::Analisis, DockItem::Astronomia, DockItem::Sistema};
}
std::vector<OverlayKind> default_overlays() { return {OverlayKind::Topocentric}; }

// Anchors step by 84 starting at 84: menu 0 gives 84, menu 2 gives 252, and any menu above 5 stays
// at 504.
float anchor_x(std::size_t menu) { return 84.0f * static_cast<float>(std::min<std::size_t>(menu, 5) + 1); }

}  // namespace quorin_app_glimra::model
