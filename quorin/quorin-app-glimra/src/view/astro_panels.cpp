// The six astronomy panels: fixed-width text columns formatted from a stored state each frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "glimra_widget_skeleton/skeleton.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "quorin_app_glimra/services/format.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::astroview {

namespace {

using glimra_layout::Dimension;
using view::line;
using view::section_label;
using view::slot;
using view::tile_container;

// {:.N} right-aligned in `width` columns.
std::string fx(double v, int precision, int width = 0) { return base::fixed_f64(v, precision, width); }
// {:+.N}: a plus sign on values that are not negative.
std::string signed_fx(double v, int precision) {
  std::string t = fx(v, precision);
  return (!std::signbit(v) && !std::isnan(v)) ? "+" + t : t;
}

// A row of a table whose columns are made of padded text: the padding lines up only in a
// fixed-width face. Otherwise the same line as every panel's.
AppView table_line(std::string text, float size, glimra_compositor::Color color) {
  AppView v;
  auto& st = v.style();
  st.size = {Dimension::percent(100), Dimension::length(size + 4)};
  st.align_items = glimra_layout::AlignItems::Center;
  st.flex_shrink = 0;
  AppView t = AppView{}.text_aligned(std::move(text), size, color, 0);
  t.text_spec()->family = "Liberation Mono";
  v.child(std::move(t));
  return v;
}

std::string_view abbrev(std::uint8_t body) { return format::simbolo_cuerpo(body_key(body)); }

AppView heading(const AstroState& s, const glimra_theme::Theme& theme) {
  return line(fmt::format("{}  ·  {}", s.instant_text, s.place), 10, slot(theme, 10));
}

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

AppView calculando(const glimra_theme::Theme& theme) {
  const glimra_widget_skeleton::SkeletonPalette palette{slot(theme, 2), slot(theme, 6)};
  std::vector<AppView> rows;
  for (int i = 0; i < 9; ++i) {
    AppView box;
    auto& st = box.style();
    st.size = {Dimension::percent(i == 0 ? 60 : 100), Dimension::length(i == 0 ? 10 : 12)};
    st.flex_shrink = 0;
    box.radius(4);
    box.clip() = true;
    box.child(glimra_widget_skeleton::skeleton_view<model::Msg>(palette));
    rows.push_back(std::move(box));
  }
  return tile_container(std::move(rows));
}

AppView view_cielo(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(table_line(fmt::format("{:<5}{:>8}{:>8}{:>10}", "cuer", "alt", "az", "dist(au)"), 10, slot(theme, 10)));
  auto sorted = s.positions;
  const auto key = [](const auto& p) { return p.second.above_horizon ? p.second.altitude_deg : -1.0; };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  for (const auto& [body, p] : sorted)
    rows.push_back(table_line(fmt::format("{:<5}{}°{}°{}", abbrev(body), fx(p.altitude_deg, 1, 7), fx(p.azimuth_deg, 1, 7),
                                    fx(p.distance_au, 3, 10)),
                        11, slot(theme, p.above_horizon ? 9 : 10)));
  return tile_container(std::move(rows));
}

AppView view_ortoocaso(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(table_line(fmt::format("{:<5}{:>8}{:>8}{:>8}{:>8}", "cuer", "orto", "culm", "alt°", "ocaso"), 10,
                      slot(theme, 10)));
  for (const auto& r : s.rise_set) {
    const auto& t = r.rts;
    const std::string rise = t.always_below ? "----" : t.always_above ? "circ" : t.rise ? hhmm(*t.rise) : "----";
    const std::string set = t.set ? hhmm(*t.set) : "----";
    rows.push_back(table_line(fmt::format("{:<5}{:>8}{:>8}{}{:>8}", abbrev(r.body), rise, hhmm(t.transit),
                                    fx(t.transit_altitude_deg, 1, 7), set),
                        11, slot(theme, 9)));
  }
  return tile_container(std::move(rows));
}

AppView view_sundial(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& d = s.sundial;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Sol", theme));
  rows.push_back(line(fmt::format("altitud {}°   azimut {}°", fx(d.sun.altitude_deg, 2), fx(d.sun.azimuth_deg, 2)), 11,
                      slot(theme, 9)));
  rows.push_back(line(fmt::format("ángulo horario {}°", fx(d.hour_angle_deg, 2)), 11, slot(theme, 10)));
  rows.push_back(section_label("Sombra del gnomon", theme));
  if (d.shadow_azimuth_deg && d.shadow_length) {
    rows.push_back(line(fmt::format("azimut de sombra {}°", fx(*d.shadow_azimuth_deg, 2)), 11, slot(theme, 9)));
    rows.push_back(line(fmt::format("largo / altura del gnomon = {}", fx(*d.shadow_length, 2)), 11, slot(theme, 9)));
    rows.push_back(
        line(fmt::format("(gnomon de 1 m -> sombra de {} m)", fx(*d.shadow_length, 2)), 10, slot(theme, 10)));
  } else {
    rows.push_back(line(vocet_localize::t("quorin-sun-below-horizon"), 11, slot(theme, 10)));
  }
  return tile_container(std::move(rows));
}

AppView view_mareas(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& t = s.tide;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Marea de equilibrio", theme));
  rows.push_back(line(fmt::format("total {} m", signed_fx(t.total_m, 3)), 13, slot(theme, 9)));
  rows.push_back(section_label("Componentes", theme));
  const auto part = [&](std::string_view name, double h, double zenith, double alt) {
    return line(fmt::format("{:<6} {} m   cenital {}°   alt {}°", name, signed_fx(h, 3), fx(zenith, 1), fx(alt, 1)),
                11, slot(theme, 9));
  };
  rows.push_back(part("Luna", t.moon_m, t.moon_zenith_deg, t.moon.altitude_deg));
  rows.push_back(part("Sol", t.sun_m, t.sun_zenith_deg, t.sun.altitude_deg));
  rows.push_back(line(vocet_localize::t("quorin-tide-equilibrium-note"), 9, slot(theme, 10)));
  return tile_container(std::move(rows));
}

AppView view_eclipses(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& sol = s.solar;
  const auto& lun = s.lunar;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Eclipse solar", theme));
  rows.push_back(line(fmt::format("tipo: {}   magnitud {}", solar_kind_name(sol.kind), fx(sol.magnitude, 3)), 11,
                      slot(theme, 9)));
  rows.push_back(line(fmt::format("separación Sol·Luna {}°   (r Sol {}°, r Luna {}°)", fx(sol.elongation_deg, 3),
                                  fx(sol.sun_semidiameter_deg, 3), fx(sol.moon_semidiameter_deg, 3)),
                      11, slot(theme, 10)));
  rows.push_back(section_label("Eclipse lunar", theme));
  rows.push_back(line(fmt::format("tipo: {}   magnitud umbral {}", lunar_kind_name(lun.kind), fx(lun.umbral_magnitude, 3)),
                      11, slot(theme, 9)));
  rows.push_back(line(fmt::format("γ {} km   umbra {} km   penumbra {} km", fx(lun.moon_offset_km, 0),
                                  fx(lun.umbra_radius_km, 0), fx(lun.penumbra_radius_km, 0)),
                      11, slot(theme, 10)));
  return tile_container(std::move(rows));
}

AppView view_efemerides(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(
      table_line(fmt::format("{:<5}{:>10}{:>9}{:>11}", "cuer", "AR(h)", "dec°", "dist(au)"), 10, slot(theme, 10)));
  for (const auto& [body, p] : s.positions)
    rows.push_back(table_line(fmt::format("{:<5}{}h{}°{}", abbrev(body), fx(p.ra_deg / 15.0, 3, 9), fx(p.dec_deg, 2, 8),
                                    fx(p.distance_au, 4, 11)),
                        11, slot(theme, 9)));
  return tile_container(std::move(rows));
}

AppView panel_body(model::ToolPanel p, const AstroState* state, const glimra_theme::Theme& theme) {
  if (!state) return calculando(theme);
  switch (p) {
    case model::ToolPanel::OrtoOcaso: return view_ortoocaso(*state, theme);
    case model::ToolPanel::Sundial: return view_sundial(*state, theme);
    case model::ToolPanel::Mareas: return view_mareas(*state, theme);
    case model::ToolPanel::Eclipses: return view_eclipses(*state, theme);
    case model::ToolPanel::Efemerides: return view_efemerides(*state, theme);
    default: return view_cielo(*state, theme);
  }
}

}  // namespace quorin_app_glimra::astroview
