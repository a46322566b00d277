#pragma once
// Live reload: ConfigWatcher follows the user and context layer files and, once changes have
// settled for 200 ms, hands the reloaded record to a callback on its own thread ("vuxo-config-
// debounce"); watch_path calls a callback for every creation or modification of one path.
//
// Dropping a watcher stops its notifications and joins its threads; a ConfigWatcher's drop waits
// at most one settling period plus a reload that is already running. Callbacks must own what
// they use.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "vuxo_config/config.hpp"
#include "vuxo_config/error.hpp"

namespace vuxo_config {

class FsWatcher;  // one inotify instance with its notification thread

// A change of a layer file; only its arrival counts.
struct ChangeSignal {};
using SignalSender = base::Sender<ChangeSignal>;
using SignalReceiver = base::Receiver<ChangeSignal>;

using ReloadCallback = std::function<void(VuxoConfig)>;

// The watcher of the folder that holds one layer file.
class LayerWatcher {
 public:
  LayerWatcher(LayerWatcher&&) noexcept;
  LayerWatcher& operator=(LayerWatcher&&) noexcept;
  ~LayerWatcher();

 private:
  friend std::expected<LayerWatcher, ConfigError> spawn_layer_watcher(const std::filesystem::path&, SignalSender, bool);
  explicit LayerWatcher(std::unique_ptr<FsWatcher> w);
  std::unique_ptr<FsWatcher> watcher_;
};

// Watches the folder of `path` (creating it when `create_folder`) and sends a signal for every
// creation, modification or removal of a file of the same final name.
std::expected<LayerWatcher, ConfigError> spawn_layer_watcher(const std::filesystem::path& path, SignalSender sender,
                                                             bool create_folder);

// Waits for a signal, then for 200 ms without one, then reloads the effective record (the
// defaults when it does not read) and calls `on_reload`; returns when the channel closes.
void debounce_loop(SignalReceiver receiver, ReloadCallback on_reload);

class ConfigWatcher {
 public:
  // Fails with NoConfigFolder without a folder, or with the error of a layer watcher. The folder
  // is created when missing.
  static std::expected<ConfigWatcher, ConfigError> spawn(ReloadCallback on_reload);

  ConfigWatcher(ConfigWatcher&&) noexcept = default;
  ConfigWatcher& operator=(ConfigWatcher&& other) noexcept;
  ~ConfigWatcher();

  bool has_thread() const { return debounce_.joinable(); }

 private:
  ConfigWatcher() = default;
  void stop();
  std::vector<LayerWatcher> watchers_;
  std::thread debounce_;
};

// The result of watch_path.
class PathWatcher {
 public:
  PathWatcher(PathWatcher&&) noexcept;
  PathWatcher& operator=(PathWatcher&&) noexcept;
  ~PathWatcher();

 private:
  friend std::expected<PathWatcher, ConfigError> watch_path(const std::filesystem::path&, std::function<void()>);
  explicit PathWatcher(std::unique_ptr<FsWatcher> w);
  std::unique_ptr<FsWatcher> watcher_;
};

// Calls `on_change` on the notification thread for every creation or modification event of the
// path (a file, or the entries of a folder); removals call nothing. The path must exist.
std::expected<PathWatcher, ConfigError> watch_path(const std::filesystem::path& path, std::function<void()> on_change);

}  // namespace vuxo_config
