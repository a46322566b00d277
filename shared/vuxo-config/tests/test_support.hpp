/*
 * Each `ConfigFolderTest` member is built in declaration order: the scratch folder, then the two
 * saved environment variables, then the event receiver. The members are destroyed in reverse, so
 * the receiver is removed before the folder goes. `SetUp` points both XDG variables into the
 * scratch folder and requires `config_dir()` to resolve under it. The configuration folder itself
 * is not created, which lets tests check that code creates it. The file helpers work on raw bytes
 * relative to that folder.
 */
#pragma once
// A private configuration folder per test (through XDG_CONFIG_HOME / XDG_DATA_HOME, never the
// real home) and a receiver that records the configuration layer's log events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base_testing/env_var.hpp"
#include "base_testing/temp_dir.hpp"
#include "vuxo_config/layers.hpp"
#include "vuxo_config/log.hpp"

namespace vuxo_test {

namespace fs = std::filesystem;

// One log event, with its message and its "path" and "error" fields copied into owned strings so
// they outlive the event.
struct RecordedEvent {
  std::string message;
  std::string path;
  std::string error;
};

class EventLog {
 public:
  // The receiver captures `this`. The mutex lets events arrive from a watcher's thread while the
  // test calls `take()`.
  EventLog() {
    vuxo_config::log::set_receiver([this](const vuxo_config::log::Event& e) {
      std::lock_guard lock(mutex_);
      events_.push_back({std::string(e.message), std::string(e.field("path")), std::string(e.field("error"))});
    });
  }
  // Installs an empty receiver, dropping the lambda that holds `this` before the log is destroyed.
  ~EventLog() { vuxo_config::log::set_receiver({}); }
  // Hands back everything recorded so far and leaves the list empty, so each call sees only events
  // since the previous one.
  std::vector<RecordedEvent> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

using base_testing::EnvVar;

// A missing file yields an empty string, because the stream fails and the iterator range is empty.
inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders first, then truncates. Binary mode writes the text byte for byte.
inline void write_file(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Points the configuration folder at a fresh temporary folder for the life of the test.
class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    xdg_config_.set((root_ / "roaming").string());
    xdg_data_.set((root_ / "local").string());
    dir_ = root_ / "roaming" / "vuxo" / "config";
    // Fatal in `SetUp`: if the folder does not follow `XDG_CONFIG_HOME`, the test body would touch
    // a real configuration and so does not run.
    ASSERT_EQ(vuxo_config::config_dir(), dir_);
  }
  fs::path file(const char* name) const { return dir_ / name; }
  void write(const char* name, std::string_view text) const { write_file(file(name), text); }
  std::string read(const char* name) const { return read_file(file(name)); }

  base_testing::TempDir scratch_{"vuxo-config-test"};
  EnvVar xdg_config_{"XDG_CONFIG_HOME"};
  EnvVar xdg_data_{"XDG_DATA_HOME"};
  fs::path root_;
  fs::path dir_;
  EventLog events_;
};

}  // namespace vuxo_test
