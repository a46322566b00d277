#include "quorin_app_glimra/model/model.hpp"

#include <algorithm>

namespace quorin_app_glimra::model {

void Model::toggle_nav(const std::string& key) {
  if (!nav_expanded.erase(key)) nav_expanded.insert(key);
}

void Model::toggle_panel(ToolPanel panel) {
  auto it = std::find(expanded_panels.begin(), expanded_panels.end(), panel);
  if (it != expanded_panels.end())
    expanded_panels.erase(it);
  else
    expanded_panels.push_back(panel);
}

std::optional<DockItem> Model::dock_active(std::uint8_t side) const {
  const auto& list = side == 0 ? dock_left : dock_right;
  const auto& remembered = side == 0 ? dock_left_active : dock_right_active;
  if (remembered && std::find(list.begin(), list.end(), *remembered) != list.end()) return remembered;
  if (!list.empty()) return list.front();
  return std::nullopt;
}

void Model::dock_move(DockItem item, bool to_right) {
  std::erase(dock_left, item);
  std::erase(dock_right, item);
  auto& target = to_right ? dock_right : dock_left;
  target.push_back(item);
  std::stable_sort(target.begin(), target.end());
  (to_right ? dock_right_active : dock_left_active) = item;
}

quorin_model::HouseSystem Model::active_house_system() const {
  if (tabs.empty()) return chart.config.house_system;
  return tabs[std::min(active_tab, tabs.size() - 1)].chart.config.house_system;
}

void Model::apply_ui_state(const persist::UiState& s) {
  overlays = s.overlays;
  harmonic = s.harmonic;
  cfg = s.cfg;
  nav_w = s.nav_w;
  tools_w = s.tools_w;
  sidebar_left.width = nav_w;
  sidebar_right.width = tools_w;
  nav_open = s.nav_open;
  tools_open = s.tools_open;
  chart_view = s.chart_view;
  tool_cat = s.tool_cat;
  expanded_panels = s.expanded_panels;
  tile_mode = s.tile_mode;
  dock_left = s.dock_left;
  dock_right = s.dock_right;
  sphere_orient = yaw_pitch_to_orient(s.sphere_yaw, s.sphere_pitch);
  sky_nadir = s.sky_nadir;
  dock_left_active = dock_left.empty() ? std::nullopt : std::optional(dock_left.front());
  dock_right_active = dock_right.empty() ? std::nullopt : std::optional(dock_right.front());
  host_tools.clear();
  for (const auto* list : {&dock_left, &dock_right})
    for (DockItem d : *list) host_tools.push_back(static_cast<std::uint32_t>(d));
}

persist::UiState Model::ui_state() const {
  persist::UiState s;
  s.overlays = overlays;
  s.harmonic = harmonic;
  s.cfg = cfg;
  s.nav_w = nav_w;
  s.tools_w = tools_w;
  s.nav_open = nav_open;
  s.tools_open = tools_open;
  s.chart_view = chart_view;
  s.tool_cat = tool_cat;
  s.expanded_panels = expanded_panels;
  s.tile_mode = tile_mode;
  s.dock_left = dock_left;
  s.dock_right = dock_right;
  const YawPitch yp = orient_to_yaw_pitch(sphere_orient);
  s.sphere_yaw = yp.yaw_deg;
  s.sphere_pitch = yp.pitch_deg;
  s.sky_nadir = sky_nadir;
  return s;
}

}  // namespace quorin_app_glimra::model
