/*
 * Watches the chart file and posts ChartFileChanged through the UI handle each time the watcher
 * fires. It first creates the config folder and seeds a missing file with "{}" so there is a file
 * to watch. It returns nullopt when there is no config folder, or when watching fails, which is
 * logged.
 */
#include "quorin_app_glimra/persist/chart_watcher.hpp"

#include <system_error>

#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/files.hpp"

namespace quorin_app_glimra::persist {

namespace fs = std::filesystem;

std::optional<vuxo_config::PathWatcher> spawn_chart_watcher(const glimra_ui::Handle<model::Msg>& handle) {
  auto path = chart_file_path();
  if (!path) return std::nullopt;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (!fs::exists(*path, ec)) (void)write_file_atomically(*path, "{}");
  auto watcher = vuxo_config::watch_path(*path, [handle] { handle.dispatch(model::msg::ChartFileChanged{}); });
  if (!watcher) {
    log_line("chart-watcher", watcher.error().display());
    return std::nullopt;
  }
  return std::move(*watcher);
}

}  // namespace quorin_app_glimra::persist
