#pragma once
// The tool panels' registry: one row per panel with what the dock needs to head, size and fill it.
// Each row is defined in its panel's file (src/panels/<panel>.cpp). Which category lists a panel,
// and in what order, stays with the enumeration in model/enums.hpp: the UI-state file's defaults
// need it below this folder.
#include <cstddef>
#include <optional>
#include <string_view>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/model/enums.hpp"

namespace glimra_theme {
struct Theme;
}

namespace quorin_app_glimra::model {
struct Model;
class Msg;
}  // namespace quorin_app_glimra::model

namespace quorin_app_glimra::panels {

using AppView = glimra_compositor::View<model::Msg>;

struct Panel {
  model::ToolPanel id;
  // The header's text.
  std::string_view title;
  // Rows the dock's height model counts for the unfolded body, 20 pixels each.
  std::size_t (*rows)(const model::Model& m);
  AppView (*content)(const model::Model& m, const glimra_theme::Theme& theme);
  // Catalogue id of the line asking to turn on the layer the panel lists, shown while the layer
  // is off; empty for a panel that lists no layer.
  std::string_view toggle_label = {};

  std::optional<model::ToolCat> category() const { return model::category(id); }
};

// The row of a panel whose body has a fixed height.
template <std::size_t N>
std::size_t fixed_rows(const model::Model&) {
  return N;
}

const Panel& panel(model::ToolPanel p);

}  // namespace quorin_app_glimra::panels
