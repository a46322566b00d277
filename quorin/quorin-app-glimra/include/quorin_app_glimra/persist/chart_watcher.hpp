#pragma once
// Follows the current-chart file for changes made by anyone, the program included.
#include <optional>

#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "vuxo_config/watch.hpp"

namespace quorin_app_glimra::persist {

// Makes sure there is a file to watch (writing "{}" when it is missing), then sends one
// `ChartFileChanged` per creation or modification of the file, at once, without merging events; a
// rename into place counts as a creation. None without a configuration folder, or when the
// watcher cannot start ("quorin · chart-watcher: …" on standard error).
std::optional<vuxo_config::PathWatcher> spawn_chart_watcher(const glimra_ui::Handle<model::Msg>& handle);

}  // namespace quorin_app_glimra::persist
