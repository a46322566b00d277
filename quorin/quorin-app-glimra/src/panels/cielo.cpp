// "Cielo (alt/az)": every body's altitude, azimuth and distance, the highest first and those below
// the horizon last.
#include <algorithm>

#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

// Twelve rows of fixed height, whatever the number of bodies.
extern const Panel kCielo{model::ToolPanel::Cielo, "Cielo (alt/az)", fixed_rows<12>,
                          astro_content<astroview::view_cielo>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

AppView view_cielo(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  // The header widths match the body rows: 5 characters, then 7 plus a degree sign twice, then 10.
  rows.push_back(
      table_line(fmt::format("{:<5}{:>8}{:>8}{:>10}", "cuer", "alt", "az", "dist(au)"), 10, slot(theme, 10)));
  auto sorted = s.positions;
  // Every body below the horizon sorts as -1, so these bodies go after the ones above it.
  const auto key = [](const auto& p) { return p.second.above_horizon ? p.second.altitude_deg : -1.0; };
  // stable_sort keeps the tied bodies below the horizon in their input order.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  // Rows for bodies above the horizon use the brighter text slot.
  for (const auto& [body, p] : sorted)
    rows.push_back(table_line(fmt::format("{:<5}{}°{}°{}", abbrev(body), fx(p.altitude_deg, 1, 7),
                                          fx(p.azimuth_deg, 1, 7), fx(p.distance_au, 3, 10)),
                              11, slot(theme, p.above_horizon ? 9 : 10)));
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
