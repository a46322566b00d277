#pragma once
// The interface's small enumerations with the names the UI-state file stores them under, and the
// fixed tables that go with them (category contents, menu positions). The rest of a tool panel's
// facts are its row in the panel registry (panels/registry.hpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/json.hpp"

namespace quorin_app_glimra::model {

enum class ChartView : std::uint8_t { Estandar, Uraniano, Armonica, Carto, Esfera25D, Esfera3d, Cielo, Impresion };

enum class OverlayKind : std::uint8_t {
  Transit,
  Progression,
  SolarArc,
  Uranian,
  Lots,
  FixedStars,
  Midpoints,
  Topocentric,
};

enum class ToolPanel : std::uint8_t {
  Carta,
  Aspectos,
  AspectosTopo,
  Cuerpos,
  Cualidades,
  Uraniano,
  BoxGraph,
  Lotes,
  EstrellasFijas,
  PuntosMedios,
  Corpus,
  Diagnostico,
  Cielo,
  OrtoOcaso,
  Sundial,
  Mareas,
  Eclipses,
  Efemerides,
  Rectificador,
  Configuracion,
};

enum class ToolCat : std::uint8_t { Principal, Analisis, Astronomia, Sistema };

// Items 1 to 4 stand for the tool category of the same name.
enum class DockItem : std::uint8_t { Arbol, Principal, Analisis, Astronomia, Sistema };

// Never stored.
enum class MenuKind : std::uint8_t { Archivo, Editar, Vista, Capas, Armonico, Ayuda };

// The stored names, indexed by the enumerators' values.
template <class E>
struct StoredNames;
template <>
struct StoredNames<ChartView> {
  static constexpr std::array<std::string_view, 8> names{"estandar",   "uraniano", "armonica", "carto",
                                                         "esfera25-d", "esfera3d", "cielo",    "impresion"};
};
template <>
struct StoredNames<OverlayKind> {
  static constexpr std::array<std::string_view, 8> names{"transit", "progression", "solar_arc", "uranian",
                                                         "lots",    "fixed_stars", "midpoints", "topocentric"};
};
template <>
struct StoredNames<ToolPanel> {
  static constexpr std::array<std::string_view, 20> names{
      "carta",   "aspectos",        "aspectos-topo", "cuerpos",    "cualidades",   "uraniano",     "box-graph",
      "lotes",   "estrellas-fijas", "puntos-medios", "corpus",     "diagnostico",  "cielo",        "orto-ocaso",
      "sundial", "mareas",          "eclipses",      "efemerides", "rectificador", "configuracion"};
};
template <>
struct StoredNames<ToolCat> {
  static constexpr std::array<std::string_view, 4> names{"principal", "analisis", "astronomia", "sistema"};
};
template <>
struct StoredNames<DockItem> {
  static constexpr std::array<std::string_view, 5> names{"arbol", "principal", "analisis", "astronomia", "sistema"};
};

template <class E>
constexpr std::string_view stored_name(E e) {
  return StoredNames<E>::names[static_cast<std::size_t>(e)];
}

template <class E>
constexpr std::optional<E> from_stored_name(std::string_view name) {
  const auto& names = StoredNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// One stored name in a JSON string (or an object whose single key is the name, with null).
template <class E>
std::expected<E, base::json::Error> read_enum(const base::json::Value& v) {
  auto idx = BASE_TRY(base::json::read_unit_variant(v, StoredNames<E>::names));
  return static_cast<E>(idx);
}

// Labels shown by the view selector and the settings panel, and the category names.
std::string_view label(ChartView v);    // "Estándar", "Dial 90°", …
std::string_view label(OverlayKind o);  // "Tránsitos", "Progresiones", …
std::string_view title(ToolCat c);      // "Principal", "Análisis", …

// The panels a category shows, in display order (aspectos-topo is in none).
std::span<const ToolPanel> panels(ToolCat c);
// The category that lists the panel, none for aspectos-topo.
std::optional<ToolCat> category(ToolPanel p);

// The panels unfolded when the file says nothing: the first two of each category, category by
// category (carta, aspectos, cualidades, uraniano, cielo, orto-ocaso, rectificador, configuracion).
std::vector<ToolPanel> defaults_expanded();

std::vector<DockItem> default_dock_left();    // [arbol]
std::vector<DockItem> default_dock_right();   // [principal, analisis, astronomia, sistema]
std::vector<OverlayKind> default_overlays();  // [topocentric]

// The x position in logical pixels where the menu opens: 84 per menu, at most 504 (Ayuda).
float anchor_x(std::size_t menu);

}  // namespace quorin_app_glimra::model
