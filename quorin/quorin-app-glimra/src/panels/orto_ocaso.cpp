// "Orto y ocaso": each body's rising, culmination with its altitude, and setting.
#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

extern const Panel kOrtoOcaso{model::ToolPanel::OrtoOcaso, "Orto y ocaso", fixed_rows<12>,
                              astro_content<astroview::view_ortoocaso>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

AppView view_ortoocaso(const AstroState& s, const glimra_theme::Theme& theme) {
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  // The times are universal time, as in the heading.
  rows.push_back(table_line(fmt::format("{:<5}{:>8}{:>8}{:>8}{:>8}  (UTC)", "cuer", "orto", "culm", "alt°", "ocaso"),
                            10, slot(theme, 10)));
  for (const auto& r : s.rise_set) {
    const auto& t = r.rts;
    // A body that never rises shows "----", and one always above the horizon shows "circ".
    // Otherwise the rise time is shown if present, and "----" if not.
    const std::string rise = t.always_below ? "----" : t.always_above ? "circ" : t.rise ? hhmm(*t.rise) : "----";
    // Setting has no circumpolar case: any missing set time prints "----", including for a body
    // that stays up.
    const std::string set = t.set ? hhmm(*t.set) : "----";
    // The transit time and its altitude are always printed, even for a body that never rises.
    rows.push_back(table_line(fmt::format("{:<5}{:>8}{:>8}{}{:>8}", abbrev(r.body), rise, hhmm(t.transit),
                                          fx(t.transit_altitude_deg, 1, 7), set),
                              11, slot(theme, 9)));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
