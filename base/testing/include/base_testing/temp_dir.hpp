#pragma once
// Test support: a scratch folder of its own for one test, removed with everything in it when the
// object goes away. Linked into test executables only (TEST_DEPS base-testing).
#include <filesystem>
#include <string_view>

namespace base_testing {

class TempDir {
 public:
  // A new empty folder "<prefix>-XXXXXX" in the system's temporary folder; throws
  // std::filesystem::filesystem_error when it cannot be made, which fails the test at hand.
  explicit TempDir(std::string_view prefix = "quorin-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes the bytes to `name` inside the folder (creating its parent folders), replacing what
  // was there; returns the file's path.
  std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace base_testing
