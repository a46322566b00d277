// quorin started as a user starts it: the real program under its own private X server, from the
// moment it is launched to its "primer-present" milestone (its own timing line, written as the
// first frame is handed to the screen), several launches in a row on a 2-core or larger machine.
// Two kinds of start: the first ever (an empty configuration folder, where the sample chart and
// the library are written) and a later one (the folder a first run left behind). Each launch is
// one iteration's manual time; the median of the launches is reported beside it.
// Target: a median of at most 300 ms on a quiet machine.
//
// QUORIN_STARTUP_PROGRAM names another build of the program to measure (an earlier one, to compare).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launch.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string program() {
  const char* other = std::getenv("QUORIN_STARTUP_PROGRAM");
  return other && *other ? other : QUORIN_PROGRAM;
}

fs::path fresh_root() {
  char tmpl[] = "/tmp/quorin-startup.XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  return tmpl;
}

// The milestone's wall-clock time, once the program has written it; none if it ends or 60 s pass.
std::optional<std::int64_t> wait_for_first_frame(pid_t pid, const fs::path& log) {
  static constexpr std::string_view kLine = "[glimra-timing] primer-present epoch_ms=";
  const auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < 60s) {
    const std::string text = bench_launch::read_file(log);
    if (const auto at = text.find(kLine); at != std::string::npos) return std::stoll(text.substr(at + kLine.size()));
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

void stop(pid_t pid, int signal) {
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
}

// A configuration folder as a first run leaves it: started, shown, then closed as SIGTERM closes it.
std::optional<fs::path> seed_folder(const std::string& display) {
  const fs::path root = fresh_root();
  if (root.empty()) return std::nullopt;
  bench_launch::make_folders(root);
  const pid_t pid = bench_launch::start(program(), root, display, root / "log", QUORIN_CATALOG_FILE);
  if (pid < 0) return std::nullopt;
  const bool shown = wait_for_first_frame(pid, root / "log").has_value();
  std::this_thread::sleep_for(500ms);  // the first frame's follow-up work
  stop(pid, SIGTERM);
  if (!shown) return std::nullopt;
  return root;
}

void BM_Startup(benchmark::State& state, bool first_ever) {
  static auto server = xvfb_testing::XvfbServer::start();
  if (!server) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  const std::optional<fs::path> seed = first_ever ? std::nullopt : seed_folder((*server)->display());
  if (!first_ever && !seed) {
    state.SkipWithError("the first run that sets up the configuration folder did not show a frame");
    return;
  }
  std::vector<double> runs;
  for (auto _ : state) {
    const fs::path root = fresh_root();
    if (seed) {
      fs::copy(*seed, root, fs::copy_options::recursive);
      fs::remove(root / "log");
    } else {
      bench_launch::make_folders(root);
    }
    const fs::path log = root / "log";
    const std::int64_t launched = epoch_ms();
    const pid_t pid = bench_launch::start(program(), root, (*server)->display(), log, QUORIN_CATALOG_FILE);
    const std::optional<std::int64_t> shown = pid < 0 ? std::nullopt : wait_for_first_frame(pid, log);
    const std::string text = bench_launch::read_file(log);
    if (pid > 0) stop(pid, SIGKILL);
    fs::remove_all(root);
    if (!shown) {
      state.SkipWithError(("no first frame: " + text).c_str());
      break;
    }
    const double ms = static_cast<double>(*shown - launched);
    runs.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  if (seed) fs::remove_all(*seed);
  if (runs.empty()) return;
  std::sort(runs.begin(), runs.end());
  state.counters["median_ms"] = runs[runs.size() / 2];
  state.counters["min_ms"] = runs.front();
  state.counters["max_ms"] = runs.back();
}

BENCHMARK_CAPTURE(BM_Startup, first_ever, true)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, later, false)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
