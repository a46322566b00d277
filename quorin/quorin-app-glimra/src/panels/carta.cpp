// "Datos de la carta": the chart's label, place, local time and coordinates, and its four angles.
#include <cmath>

#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::panels {

// The height doesn't depend on the chart, since the tile always lays out the same lines.
extern const Panel kCarta{model::ToolPanel::Carta, "Datos de la carta", fixed_rows<10>, view::tile_carta};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::Dimension;
using quorin_render::draw::Rgba;

// One angle: its name, its degree text and the glyph of its sign in that sign's colour.
AppView angle_row(std::string_view name, float lon, const glimra_theme::Theme& theme) {
  std::vector<AppView> cells;
  cells.push_back(txt_cell(std::string(name), 32, 12, slot(theme, 9), 0));
  cells.push_back(txt_cell(degree_text(lon), 56, 12, slot(theme, 10), 0));
  const Color c = sign_color(lon);
  cells.push_back(glyphs::sign_view(sign_key(lon), 14, Rgba{c.r, c.g, c.b, c.a}));
  return cells_row(std::move(cells));
}

}  // namespace

std::string carta_fecha(const quorin_model::StoredBirthData& b) {
  // The stored local time with its offset; single precision keeps the shortest text ("+5.75").
  const float hours = static_cast<float>(b.tz_offset_minutes) / 60.0f;
  // With tz_offset_minutes -300 the suffix is "UTC-5", and 345 gives "UTC+5.75".
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC{:+}", b.year, b.month, b.day, b.hour, b.minute, hours);
}

std::string carta_coords(double lat, double lon) {
  // The sign becomes a hemisphere letter; -33.45, -70.66 gives "33.4500°S · 70.6600°W".
  return fmt::format("{:.4f}°{} · {:.4f}°{}", std::abs(lat), lat >= 0 ? "N" : "S", std::abs(lon), lon >= 0 ? "E" : "W");
}

// Takes the text lines from the stored birth data and the angles from the render model, and stacks
// them in one tile.
AppView tile_carta(const model::Model& m, const glimra_theme::Theme& theme) {
  const auto& b = m.chart.birth_data;
  const Color muted = slot(theme, 10);
  std::vector<AppView> kids;
  {
    AppView label = line(m.chart.label, 14, slot(theme, 9));
    label.style().size.height = Dimension::length(18);
    kids.push_back(std::move(label));
  }
  // A missing birthplace shows the localized no-place text.
  kids.push_back(line(b.birthplace_label ? *b.birthplace_label : vocet_localize::t("quorin-no-place"), 11, muted));
  kids.push_back(line(carta_fecha(b), 11, muted));
  kids.push_back(line(carta_coords(b.latitude_deg, b.longitude_deg), 11, muted));
  kids.push_back(section_label(vocet_localize::t("quorin-angles"), theme));
  const auto& r = m.render;
  // The angles come from the render model, not from the stored birth data.
  kids.push_back(angle_row("Asc", r.asc, theme));
  kids.push_back(angle_row("MC", r.mc, theme));
  kids.push_back(angle_row("Dc", r.dsc, theme));
  kids.push_back(angle_row("IC", r.ic, theme));
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view
