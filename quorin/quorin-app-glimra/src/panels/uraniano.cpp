// "Uraniano": the Uranian groups, a row per group with its mean longitude and its members.
#include <algorithm>

#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {
namespace {

using glyphs::rgba;

// Shared by the tile and uranian_rows, so the height a panel reserves matches the rows it draws.
constexpr std::size_t kMaxGroupRows = 40;

}  // namespace

AppView tile_uraniano(const std::vector<quorin_render::UranianGroup>& groups, const glimra_theme::Theme& theme) {
  // The hint is a single row, which is why uranian_rows never returns less than 1.
  if (groups.empty()) return hint_tile(vocet_localize::t("quorin-enable-uranian"), theme);
  const Color text = slot(theme, 9);
  std::vector<AppView> rows;
  for (std::size_t i = 0; i < groups.size() && i < kMaxGroupRows; ++i) {
    std::vector<AppView> cells;
    // The mean longitude goes in a 52-wide cell with one decimal, followed by a 16-pixel glyph for
    // each member.
    cells.push_back(txt_cell(fmt::format("{:.1f}°", groups[i].mean), 52, 12, text, 0));
    for (const auto& k : groups[i].members) cells.push_back(glyphs::body_view(k, 16, rgba(text)));
    rows.push_back(cells_row(std::move(cells)));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::panels {
namespace {

std::size_t uranian_rows(const model::Model& m) {
  // For example, no groups give 1 row and 57 groups give 40.
  return std::clamp<std::size_t>(m.render.uranian_groups.size(), 1, view::kMaxGroupRows);
}

AppView uranian_content(const model::Model& m, const glimra_theme::Theme& theme) {
  return view::tile_uraniano(m.render.uranian_groups, theme);
}

}  // namespace

extern const Panel kUraniano{model::ToolPanel::Uraniano, "Uraniano", uranian_rows, uranian_content};

}  // namespace quorin_app_glimra::panels
