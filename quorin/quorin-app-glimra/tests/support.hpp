#pragma once
// A private configuration folder per test (through XDG_CONFIG_HOME / XDG_DATA_HOME, never the real
// home) and capture of the lines the application writes to standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base_testing/env_var.hpp"
#include "base_testing/temp_dir.hpp"
#include "vuxo_config/layers.hpp"

namespace app_test {

namespace fs = std::filesystem;

using base_testing::EnvVar;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Files of a folder by name, sorted.
inline std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xdg_config_.set((scratch_.path() / "roaming").string());
    xdg_data_.set((scratch_.path() / "local").string());
    dir_ = scratch_.path() / "roaming" / "vuxo" / "config";
    ASSERT_EQ(vuxo_config::config_dir(), dir_);
  }
  fs::path file(const fs::path& name) const { return dir_ / name; }
  void write(const fs::path& name, std::string_view text) const {
    scratch_.write(fs::relative(file(name), scratch_.path()), text);
  }

  // Runs `f` and returns what it wrote to standard error, line by line.
  template <class F>
  std::vector<std::string> stderr_of(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return lines_of(::testing::internal::GetCapturedStderr());
  }

  base_testing::TempDir scratch_{"quorin-app-test"};
  EnvVar xdg_config_{"XDG_CONFIG_HOME"};
  EnvVar xdg_data_{"XDG_DATA_HOME"};
  fs::path dir_;
};

}  // namespace app_test
