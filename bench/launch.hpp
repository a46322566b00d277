#pragma once
// The real program started by a benchmark: a clean environment of its own under `root` (home,
// configuration, cache, data and runtime folders), its standard output and error in `log`, the
// display of a private X server and the milestones of GLIMRA_TIMING on.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench_launch {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folders `start` expects under `root`.
inline void make_folders(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  for (const char* d : {"home", "config/vuxo/config", "cache", "data", "runtime"}) fs::create_directories(root / d);
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

// -1 when the program cannot be started.
inline pid_t start(const std::string& program, const std::filesystem::path& root, const std::string& display,
                   const std::filesystem::path& log, const std::string& catalog) {
  std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin",
                               "DISPLAY=" + display,
                               "HOME=" + (root / "home").string(),
                               "XDG_CONFIG_HOME=" + (root / "config").string(),
                               "XDG_CACHE_HOME=" + (root / "cache").string(),
                               "XDG_DATA_HOME=" + (root / "data").string(),
                               "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                               "TZ=UTC",
                               "LANG=C.UTF-8",
                               "LC_ALL=C.UTF-8",
                               "LIBGL_ALWAYS_SOFTWARE=1",
                               "GLIMRA_TIMING=1",
                               "QUORIN_CATALOG=" + catalog};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace bench_launch
