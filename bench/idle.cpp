// quorin left alone: the real program under its own private X server, started once per chart view
// on a fresh configuration that opens the sample chart in that view (with the star catalogue the
// build makes). After its first presented frame and 2 s of settling, the CPU time the process
// spends over the next 10 s with no input, as a share of one core (user + system time from /proc,
// which other load on the machine does not inflate). The X server's share is reported beside it:
// it pays for every present. Target: quorin ≤ 1 % of a core in every view.
//
// QUORIN_IDLE_PROGRAM names another build of the program to measure (an earlier one, to compare).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launch.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kSettle = 2s;
constexpr auto kMeasure = 10s;

// user + system time of a process in seconds; none when it is gone.
std::optional<double> cpu_seconds(pid_t pid) {
  std::ifstream in(fmt::format("/proc/{}/stat", pid));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(all.substr(close + 1));
  std::string f;
  std::vector<std::string> v;
  while (fields >> f) v.push_back(f);
  // After the command: state, ppid, …; utime and stime are the 12th and 13th.
  if (v.size() < 13) return std::nullopt;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(v[11]) + std::stod(v[12])) / tick;
}

void BM_Idle(benchmark::State& state, const char* view) {
  static auto server = xvfb_testing::XvfbServer::start();
  if (!server) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  for (auto _ : state) {
    char tmpl[] = "/tmp/quorin-idle.XXXXXX";
    if (!mkdtemp(tmpl)) {
      state.SkipWithError("mkdtemp failed");
      return;
    }
    const fs::path root = tmpl;
    bench_launch::make_folders(root);
    std::ofstream(root / "config/vuxo/config/quorin-ui.json") << fmt::format("{{\"chart_view\": \"{}\"}}\n", view);
    const fs::path log = root / "log";
    const char* other = std::getenv("QUORIN_IDLE_PROGRAM");
    const pid_t pid = bench_launch::start(other && *other ? other : QUORIN_PROGRAM, root, (*server)->display(), log,
                                          QUORIN_CATALOG_FILE);
    std::string error;
    if (pid < 0) error = "could not start the program";
    // The first present, then the settling time.
    const auto t0 = std::chrono::steady_clock::now();
    while (error.empty() && bench_launch::read_file(log).find("primer-present") == std::string::npos) {
      if (std::chrono::steady_clock::now() - t0 > 60s) error = "no frame presented within 60 s";
      if (waitpid(pid, nullptr, WNOHANG) == pid) error = "the program ended: " + bench_launch::read_file(log);
      std::this_thread::sleep_for(20ms);
    }
    if (error.empty()) {
      std::this_thread::sleep_for(kSettle);
      const auto a = cpu_seconds(pid), xa = cpu_seconds((*server)->pid());
      const auto w0 = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(kMeasure);
      const auto b = cpu_seconds(pid), xb = cpu_seconds((*server)->pid());
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
      if (a && b && xa && xb) {
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (*b - *a) / wall;
        state.counters["xvfb_pct"] = 100.0 * (*xb - *xa) / wall;
      } else {
        error = "the program ended while it was measured: " + bench_launch::read_file(log);
      }
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(root);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}

#define IDLE_VIEW(id, stored) \
  BENCHMARK_CAPTURE(BM_Idle, id, stored)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
IDLE_VIEW(estandar, "estandar");
IDLE_VIEW(uraniano, "uraniano");
IDLE_VIEW(armonica, "armonica");
IDLE_VIEW(carto, "carto");
IDLE_VIEW(esfera25d, "esfera25-d");
IDLE_VIEW(esfera3d, "esfera3d");
IDLE_VIEW(cielo, "cielo");
IDLE_VIEW(impresion, "impresion");

}  // namespace
