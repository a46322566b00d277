#pragma once
// Directory-change notification over inotify: one instance, one watch and one notification
// thread per watcher. Dropping the watcher stops and joins the thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vuxo_config {

enum class FsEventKind : std::uint8_t { Any, Access, Create, Modify, Remove, Other };

struct FsEvent {
  FsEventKind kind = FsEventKind::Any;
  std::vector<std::filesystem::path> paths;
};

// An event, or the text of a notification error.
using FsNotification = std::expected<FsEvent, std::string>;
using FsHandler = std::function<void(FsNotification)>;

class FsWatcher {
 public:
  // Watches `path` non-recursively and calls `handler` on the notification thread. A folder
  // reports the entries it holds (created, modified, removed, renamed in or out) and its own
  // removal. A file is followed through its folder, filtered by its name, so that replacing it
  // by a rename keeps being seen. Fails with an error text when the path cannot be watched.
  static std::expected<std::unique_ptr<FsWatcher>, std::string> watch(const std::filesystem::path& path,
                                                                      FsHandler handler);
  ~FsWatcher();
  FsWatcher(const FsWatcher&) = delete;
  FsWatcher& operator=(const FsWatcher&) = delete;

  struct State;

 private:
  explicit FsWatcher(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace vuxo_config
