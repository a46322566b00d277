// "Eclipses": the solar and lunar eclipse circumstances at the moment.
#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

extern const Panel kEclipses{model::ToolPanel::Eclipses, "Eclipses", fixed_rows<10>,
                             astro_content<astroview::view_eclipses>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

namespace {

// Any kind without its own case, a no-eclipse value included, falls through to "ninguno"; the
// lunar names below work the same way.
std::string_view solar_kind_name(quorin_eclipses::SolarEclipseKind k) {
  switch (k) {
    case quorin_eclipses::SolarEclipseKind::Partial: return "parcial";
    case quorin_eclipses::SolarEclipseKind::Annular: return "anular";
    case quorin_eclipses::SolarEclipseKind::Total: return "total";
    default: return "ninguno";
  }
}

std::string_view lunar_kind_name(quorin_eclipses::LunarEclipseKind k) {
  switch (k) {
    case quorin_eclipses::LunarEclipseKind::Penumbral: return "penumbral";
    case quorin_eclipses::LunarEclipseKind::Partial: return "parcial";
    case quorin_eclipses::LunarEclipseKind::Total: return "total";
    default: return "ninguno";
  }
}

}  // namespace

// Only formats the solar and lunar results already held in AstroState. Magnitudes and angles print
// to three decimals through fx, and kilometre lengths print as whole numbers. Each section gives
// the classified kind with its magnitude first, then its underlying geometry in the muted colour.
AppView view_eclipses(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& sol = s.solar;
  const auto& lun = s.lunar;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Eclipse solar", theme));
  rows.push_back(
      line(fmt::format("tipo: {}   magnitud {}", solar_kind_name(sol.kind), fx(sol.magnitude, 3)), 11, slot(theme, 9)));
  // The separation is shown beside both apparent radii, all in degrees, so they can be read
  // against each other.
  rows.push_back(line(fmt::format("separación Sol·Luna {}°   (r Sol {}°, r Luna {}°)", fx(sol.elongation_deg, 3),
                                  fx(sol.sun_semidiameter_deg, 3), fx(sol.moon_semidiameter_deg, 3)),
                      11, slot(theme, 10)));
  rows.push_back(section_label("Eclipse lunar", theme));
  rows.push_back(
      line(fmt::format("tipo: {}   magnitud umbral {}", lunar_kind_name(lun.kind), fx(lun.umbral_magnitude, 3)), 11,
           slot(theme, 9)));
  // γ labels moon_offset_km here, and it is given in kilometres like the umbra and penumbra radii
  // beside it.
  rows.push_back(line(fmt::format("γ {} km   umbra {} km   penumbra {} km", fx(lun.moon_offset_km, 0),
                                  fx(lun.umbra_radius_km, 0), fx(lun.penumbra_radius_km, 0)),
                      11, slot(theme, 10)));
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
