// "Mareas": the equilibrium tide and its lunar and solar parts.
#include <cmath>

#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "vocet_localize/localize.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

extern const Panel kMareas{model::ToolPanel::Mareas, "Mareas", fixed_rows<10>, astro_content<astroview::view_mareas>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::astroview {

namespace {

// {:+.N}: a plus sign on values that are not negative.
std::string signed_fx(double v, int precision) {
  // signbit leaves the plus off -0.0 as well as off negatives, and the NaN test leaves it off NaN.
  // So 0.25 becomes "+" followed by fx's text, and -0.0 keeps fx's text as it is.
  std::string t = fx(v, precision);
  return (!std::signbit(v) && !std::isnan(v)) ? "+" + t : t;
}

}  // namespace

// Only formats tide heights and angles already in AstroState. Both parts are printed signed, like
// the total, so each one's share and direction can be read against it.
AppView view_mareas(const AstroState& s, const glimra_theme::Theme& theme) {
  const auto& t = s.tide;
  std::vector<AppView> rows;
  rows.push_back(heading(s, theme));
  rows.push_back(section_label("Marea de equilibrio", theme));
  rows.push_back(line(fmt::format("total {} m", signed_fx(t.total_m, 3)), 13, slot(theme, 9)));
  rows.push_back(section_label("Componentes", theme));
  // The name is padded to 6 so the Luna and Sol rows line up.
  const auto part = [&](std::string_view name, double h, double zenith, double alt) {
    return line(fmt::format("{:<6} {} m   cenital {}°   alt {}°", name, signed_fx(h, 3), fx(zenith, 1), fx(alt, 1)), 11,
                slot(theme, 9));
  };
  rows.push_back(part("Luna", t.moon_m, t.moon_zenith_deg, t.moon.altitude_deg));
  rows.push_back(part("Sol", t.sun_m, t.sun_zenith_deg, t.sun.altitude_deg));
  rows.push_back(line(vocet_localize::t("quorin-tide-equilibrium-note"), 9, slot(theme, 10)));
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
