// "Efemérides": each body's right ascension, declination and distance.
#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

extern const Panel kEfemerides{model::ToolPanel::Efemerides, "Efemérides", fixed_rows<14>,
                               astro_content<astroview::view_efemerides>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

// Right ascension is held in degrees and divided by 15 to show hours: 90° prints as 6.000h.
AppView view_efemerides(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  // The header widths 5, 10, 9 and 11 match the data rows: a 5-wide abbreviation, then fx widths 9
  // and 8 each followed by "h" or "°", then 11.
  rows.push_back(
      table_line(fmt::format("{:<5}{:>10}{:>9}{:>11}", "cuer", "AR(h)", "dec°", "dist(au)"), 10, slot(theme, 10)));
  // Rows follow the iteration order of s.positions.
  for (const auto& [body, p] : s.positions)
    rows.push_back(table_line(fmt::format("{:<5}{}h{}°{}", abbrev(body), fx(p.ra_deg / 15.0, 3, 9), fx(p.dec_deg, 2, 8),
                                          fx(p.distance_au, 4, 11)),
                              11, slot(theme, 9)));
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
