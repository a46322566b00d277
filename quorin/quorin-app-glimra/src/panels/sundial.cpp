// "Reloj de sol": the Sun's altitude, azimuth and hour angle, and the gnomon's shadow.
#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "vocet_localize/localize.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

// The eight rows match the longest layout view_sundial builds, the one with the shadow: a heading,
// two section labels, two Sun lines and three shadow lines. The other layout has six.
extern const Panel kSundial{model::ToolPanel::Sundial, "Reloj de sol", fixed_rows<8>,
                            astro_content<astroview::view_sundial>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

AppView view_sundial(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& d = s.sundial;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Sol", theme));
  rows.push_back(line(fmt::format("altitud {}°   azimut {}°", fx(d.sun.altitude_deg, 2), fx(d.sun.azimuth_deg, 2)), 11,
                      slot(theme, 9)));
  rows.push_back(line(fmt::format("ángulo horario {}°", fx(d.hour_angle_deg, 2)), 11, slot(theme, 10)));
  rows.push_back(section_label("Sombra del gnomon", theme));
  // Both values must be present to draw the shadow. If either is missing, a single localized line
  // takes the place of all three shadow lines.
  if (d.shadow_azimuth_deg && d.shadow_length) {
    rows.push_back(line(fmt::format("azimut de sombra {}°", fx(*d.shadow_azimuth_deg, 2)), 11, slot(theme, 9)));
    // The length is the ratio of shadow to gnomon height, so the next line can reuse the same
    // number as metres: a ratio of 1.73 reads "sombra de 1.73 m".
    rows.push_back(line(fmt::format("largo / altura del gnomon = {}", fx(*d.shadow_length, 2)), 11, slot(theme, 9)));
    rows.push_back(
        line(fmt::format("(gnomon de 1 m -> sombra de {} m)", fx(*d.shadow_length, 2)), 10, slot(theme, 10)));
  } else {
    rows.push_back(line(vocet_localize::t("quorin-sun-below-horizon"), 11, slot(theme, 10)));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
