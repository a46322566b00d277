/*
 * Watches the configuration layer files and hands a freshly merged record to a callback once a
 * burst of changes has settled. Each layer gets a LayerWatcher on its parent folder, whose handler
 * filters events down to that file's name and pushes an empty ChangeSignal into one channel shared
 * by every layer. One debounce thread drains that channel, waits until kSettle passes with no new
 * signal, then rebuilds the record from all layers and calls the callback. ConfigWatcher owns the
 * layer watchers and that thread, and stop() must close the channel before it joins. PathWatcher
 * is a separate, unfiltered watch that calls a plain callback.
 */
#include "vuxo_config/watch.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/result.hpp"
#include "fs_watcher.hpp"
#include "vuxo_config/layers.hpp"
#include "vuxo_config/log.hpp"

namespace vuxo_config {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Changes must have settled this long before a reload.
constexpr auto kSettle = 200ms;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Layer watcher

LayerWatcher::LayerWatcher(std::unique_ptr<FsWatcher> w) : watcher_(std::move(w)) {}
// Defaulted moves leave the source holding a null FsWatcher pointer, so only the target keeps
// watching.
LayerWatcher::LayerWatcher(LayerWatcher&&) noexcept = default;
LayerWatcher& LayerWatcher::operator=(LayerWatcher&&) noexcept = default;
LayerWatcher::~LayerWatcher() = default;

// The folder is watched rather than the file, so a layer file that does not exist yet is still
// seen when it is created. create_folder chooses between making the folder and requiring that it
// already exists.
std::expected<LayerWatcher, ConfigError> spawn_layer_watcher(const fs::path& path, SignalSender sender,
                                                             bool create_folder) {
  const fs::path folder = path.parent_path();
  // For "config.json" the parent is empty, and for "/" the parent is "/" itself, so both are
  // rejected before anything touches the disk.
  if (folder.empty() || folder == path)
    return std::unexpected(ConfigError::io(std::errc::invalid_argument, "config path sin parent"));
  std::error_code ec;
  if (create_folder) {
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(ConfigError::io(ec));
  } else {
    (void)fs::status(folder, ec);
    if (ec)
      return std::unexpected(
          ConfigError::io(std::errc::no_such_file_or_directory, "directorio de capa de sistema ausente"));
  }
  // A path without a file name, such as one ending in a separator, leaves the filter empty, and
  // then every event in the folder triggers a reload.
  std::optional<std::string> filter;
  if (path.has_filename()) filter = path.filename().string();

  // Each handler captures its own copy of the sender, so the channel stays open for as long as any
  // layer watcher lives.
  auto handler = [filter = std::move(filter), sender = std::move(sender)](FsNotification n) {
    if (!n) {
      log::emit(log::Level::Warn, "vuxo-config: watcher error", {{"error", n.error()}});
      return;
    }
    // An event passes if any one of its paths has the layer's name. For example, a rename that
    // touches both config.json.tmp and config.json counts as a change to config.json.
    if (filter &&
        std::none_of(n->paths.begin(), n->paths.end(), [&](const fs::path& p) { return p.filename() == *filter; }))
      return;
    // Event kinds other than these three are ignored.
    switch (n->kind) {
      case FsEventKind::Create:
      case FsEventKind::Modify:
      case FsEventKind::Remove:
        sender.send(ChangeSignal{});  // fails only when the debounce thread is gone
        break;
      default: break;
    }
  };
  auto w = FsWatcher::watch(folder, std::move(handler));
  if (!w) return std::unexpected(ConfigError::watch(w.error()));
  return LayerWatcher(std::move(*w));
}

// ---------------------------------------------------------------------------------------------
// Settling and reloading

void debounce_loop(SignalReceiver receiver, ReloadCallback on_reload) {
  // The outer receive blocks until a first signal arrives. The inner loop then absorbs further
  // signals until kSettle passes quietly. For example, signals at 0, 50 and 120 ms lead to a
  // reload at about 320 ms. A channel that closes during the wait ends the thread without a final
  // reload.
  for (;;) {
    if (!receiver.recv()) return;
    for (;;) {
      const base::RecvStatus st = receiver.recv_for(kSettle).status;
      if (st == base::RecvStatus::Closed) return;
      if (st == base::RecvStatus::Timeout) break;
    }
    // The layers are merged afresh from disk on every reload. If the merged document does not read
    // as a record, the callback receives the defaults rather than nothing.
    auto record = VuxoConfig::from_value(efectiva_hasta());
    on_reload(record ? std::move(*record) : VuxoConfig{});
  }
}

// ---------------------------------------------------------------------------------------------
// ConfigWatcher

std::expected<ConfigWatcher, ConfigError> ConfigWatcher::spawn(ReloadCallback on_reload) {
  // One channel serves every layer. Each call to spawn_layer_watcher gets a copy of the sender.
  auto [sender, receiver] = base::channel<ChangeSignal>();
  ConfigWatcher out;
  // At most two layers are watched here: the user layer and the context layer.
  out.watchers_.reserve(2);

  auto user = user_config_path();
  // Having no user path is fatal, while a missing context path is simply skipped.
  if (!user) return std::unexpected(ConfigError::no_config_folder());
  // On an early error, out is destroyed along with any watchers it already holds. Its stop() finds
  // no thread to join.
  auto uw = BASE_TRY(spawn_layer_watcher(*user, sender, true));
  out.watchers_.push_back(std::move(uw));

  if (auto context = context_config_path()) {
    auto cw = BASE_TRY(spawn_layer_watcher(*context, sender, true));
    out.watchers_.push_back(std::move(cw));
  }

  // Starting a thread can throw std::system_error, which is caught below.
  try {
    out.debounce_ = std::thread(debounce_loop, std::move(receiver), std::move(on_reload));
    // The kernel keeps 15 bytes of a thread name.
    ::pthread_setname_np(out.debounce_.native_handle(), "vuxo-config-deb");
  } catch (const std::system_error& e) {
    // Without the thread the watchers still run but nothing reloads: say so.
    log::emit(log::Level::Warn, "vuxo-config: no reload thread", {{"error", e.what()}});
  }
  sender.reset();  // only the watchers hold senders now
  return out;
}

// The order is required: debounce_loop returns only once the channel is closed, so joining before
// the watchers are cleared would wait forever.
void ConfigWatcher::stop() {
  watchers_.clear();  // joins the notification threads and closes the channel
  if (!debounce_.joinable()) return;
  // When the reload callback destroys its own ConfigWatcher, joining the current thread from
  // itself would throw, so the thread is detached instead.
  if (debounce_.get_id() == std::this_thread::get_id())
    debounce_.detach();  // dropped from its own callback: the thread owns all it uses
  else
    debounce_.join();
}

// The current watchers and thread are stopped before the other object's are taken. The moved-from
// thread is no longer joinable, so the other object's later stop() joins nothing.
ConfigWatcher& ConfigWatcher::operator=(ConfigWatcher&& other) noexcept {
  if (this != &other) {
    stop();
    watchers_ = std::move(other.watchers_);
    debounce_ = std::move(other.debounce_);
  }
  return *this;
}

ConfigWatcher::~ConfigWatcher() { stop(); }

// ---------------------------------------------------------------------------------------------
// Path watcher

PathWatcher::PathWatcher(std::unique_ptr<FsWatcher> w) : watcher_(std::move(w)) {}
PathWatcher::PathWatcher(PathWatcher&&) noexcept = default;
PathWatcher& PathWatcher::operator=(PathWatcher&&) noexcept = default;
PathWatcher::~PathWatcher() = default;

// Watches the given path directly and calls on_change with no argument. Unlike the layer watcher,
// it applies no name filter and no settling delay.
std::expected<PathWatcher, ConfigError> watch_path(const fs::path& path, std::function<void()> on_change) {
  // By reference: a by-value copy here trips a false maybe-uninitialized warning of GCC 12.
  auto handler = [on_change = std::move(on_change)](const FsNotification& n) {
    if (!n) {
      log::emit(log::Level::Warn, "vuxo-config: external watch error", {{"error", n.error()}});
      return;
    }
    // Removal is not reported; only creation and modification call on_change.
    if (n->kind == FsEventKind::Create || n->kind == FsEventKind::Modify) on_change();
  };
  auto w = FsWatcher::watch(path, std::move(handler));
  if (!w) return std::unexpected(ConfigError::watch(w.error()));
  return PathWatcher(std::move(*w));
}

}  // namespace vuxo_config
