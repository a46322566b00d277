/*
 * Defines Model's construction and the small state edits for navigation, panel expansion and the
 * two docks. The constructor builds the corpus in place and the clipboard with a nullptr argument;
 * moves and the destructor are defaulted here.
 */
#include "quorin_app_glimra/model/model.hpp"

#include <algorithm>

#include "glimra_clipboard/system_clipboard.hpp"
#include "glimra_lottie/lottie.hpp"
#include "quorin_corpus/corpus.hpp"
#include "quorin_store/store.hpp"
#include "sholt_host/sholt_host.hpp"
#include "vuxo_config/watch.hpp"

namespace quorin_app_glimra::model {

Model::Model() : corpus(std::in_place), clipboard(std::in_place, nullptr) {}
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

void Model::toggle_nav(const std::string& key) {
  // erase returns 0 for an absent key, so the same call removes a present key or adds a missing
  // one.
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
  // Side 0 is the left dock and any other value the right.
  const auto& list = side == 0 ? dock_left : dock_right;
  const auto& remembered = side == 0 ? dock_left_active : dock_right_active;
  // The remembered item counts only while its dock still lists it; otherwise the first item is
  // used, and an empty dock gives none.
  if (remembered && std::find(list.begin(), list.end(), *remembered) != list.end()) return remembered;
  if (!list.empty()) return list.front();
  return std::nullopt;
}

void Model::dock_move(DockItem item, bool to_right) {
  // The item is removed from both docks first, so it ends up in exactly one, sorted by enum order,
  // and becomes the active item on that side.
  std::erase(dock_left, item);
  std::erase(dock_right, item);
  auto& target = to_right ? dock_right : dock_left;
  target.push_back(item);
  std::stable_sort(target.begin(), target.end());
  (to_right ? dock_right_active : dock_left_active) = item;
}

quorin_model::HouseSystem Model::active_house_system() const {
  if (tabs.empty()) return chart.config.house_system;
  // active_tab is clamped to the last tab; with no tabs, the model's own chart supplies the house
  // system.
  return tabs[std::min(active_tab, tabs.size() - 1)].chart.config.house_system;
}

}  // namespace quorin_app_glimra::model
