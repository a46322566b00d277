// quorin as a user starts it, under a private X server with a fresh configuration folder: its
// window shows the sample chart's wheel on the canvas ground between the docks, the folder then holds the current
// chart and the library, and a close request ends it with status 0. Zoomed and panned, the wheel
// stays in the chart area; the wheel over the dock leaves the chart's zoom alone; a stop signal
// ends the program like a close request. The captures stay as PNGs in the test's temporary folder
// when something failed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_x11.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr unsigned kW = 1200, kH = 860;
constexpr const char* kTitle = "quorin · canvas (glimra)";

std::array<int, 3> at(const std::vector<std::uint8_t>& px, unsigned x, unsigned y) {
  const std::size_t i = (std::size_t{y} * kW + x) * 3;
  if (px.size() < i + 3) return {-1, -1, -1};
  return {px[i], px[i + 1], px[i + 2]};
}

bool near(std::array<int, 3> a, std::array<int, 3> b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[static_cast<std::size_t>(c)] - b[static_cast<std::size_t>(c)]) > 2) return false;
  return true;
}

TEST(QuorinWindow, OpensOnTheSampleChartAndKeepsItsFiles) {
  if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);

  // Named per process: other checkouts run this test at the same time.
  const fs::path home = fs::path(::testing::TempDir()) / fmt::format("quorin-window-{}", getpid());
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const pid_t quorin = launch({QUORIN_PROGRAM});

  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 30s;) {
    std::this_thread::sleep_for(50ms);
    w = find_window(d, kTitle);
  }
  ASSERT_TRUE(w) << "no window titled \"" << kTitle << "\"";
  XWindowAttributes a;
  XGetWindowAttributes(d, *w, &a);
  EXPECT_EQ(a.width, static_cast<int>(kW));
  EXPECT_EQ(a.height, static_cast<int>(kH));

  // The canvas ground beside the wheel, once the first frame has reached the server.
  const std::string base = (home / "quorin-ventana").string();
  const std::array<int, 3> ground{14, 15, 22};
  std::vector<std::uint8_t> px;
  for (auto t0 = std::chrono::steady_clock::now();
       !near(at(px, 290, 800), ground) && std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(100ms);
    px = capture(*w, base);
  }
  png(base);
  EXPECT_TRUE(near(at(px, 290, 800), ground));
  EXPECT_TRUE(near(at(px, 780, 300), ground));
  // Something is drawn in the middle of the chart area: the wheel.
  EXPECT_FALSE(near(at(px, 536, 470), ground));

  const fs::path dir = home / "vuxo" / "config";
  EXPECT_TRUE(fs::is_regular_file(dir / "quorin-chart.json"));
  EXPECT_TRUE(fs::is_regular_file(dir / "quorin.db"));

  request_close(d, *w);
  EXPECT_EQ(wait_exit(quorin), 0);
  XCloseDisplay(d);
  // Kept only when something failed: every run would otherwise leave megabytes of captures behind.
  if (HasFailure()) {
    std::printf("capture: %s.png\n", base.c_str());
  } else {
    fs::remove_all(home);
  }
}

// The exit status once the process ends within the time; -1 (and the process killed) otherwise.
int esperar_hasta(pid_t pid, std::chrono::seconds limite) {
  for (auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < limite;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  wait_exit(pid);
  return -1;
}

int xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  return wait_exit(launch(std::move(args)));
}

std::string leer(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels of a rectangle of two captures that differ.
std::size_t distintos(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, unsigned x0, unsigned y0,
                      unsigned x1, unsigned y1) {
  std::size_t n = 0;
  for (unsigned y = y0; y < y1; ++y)
    for (unsigned x = x0; x < x1; ++x) n += at(a, x, y) != at(b, x, y);
  return n;
}

// One running quorin on a fresh configuration folder, up to its first frame.
struct Quorin {
  fs::path home;
  pid_t pid = -1;
  Window w = 0;
  std::string base;
  std::vector<std::uint8_t> px;

  bool arrancar(Display* d, const fs::path& carpeta) {
    home = carpeta;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    pid = launch({QUORIN_PROGRAM});
    std::optional<Window> found;
    for (auto t0 = std::chrono::steady_clock::now(); !found && std::chrono::steady_clock::now() - t0 < 30s;) {
      std::this_thread::sleep_for(50ms);
      found = find_window_of_process(d, pid);
    }
    if (!found) return false;
    w = *found;
    base = (home / "quorin-captura").string();
    return capturar_hasta([](const std::vector<std::uint8_t>& p) { return near(at(p, 290, 800), {14, 15, 22}); });
  }
  // Captures until `ok` holds for two captures in a row that are the same (the frame has settled).
  template <class Ok>
  bool capturar_hasta(Ok ok) {
    std::vector<std::uint8_t> previa;
    for (auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < 60s;) {
      std::this_thread::sleep_for(150ms);
      px = capture(w, base);
      if (!px.empty() && px == previa && ok(px)) return true;
      previa = px;
    }
    return false;
  }
  bool asentar() {
    return capturar_hasta([](const std::vector<std::uint8_t>&) { return true; });
  }
  std::string ventana() const { return fmt::format("{}", w); }
};

TEST(QuorinWindow, ChartStaysInItsAreaDockWheelKeepsTheZoomAndStopSignalsCloseCleanly) {
  if (!xvfb_testing::XvfbServer::installed() || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb and xdotool";
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const fs::path home = fs::path(::testing::TempDir()) / fmt::format("quorin-entrada-{}", getpid());
  fs::remove_all(home);
  fs::create_directories(home);

  Quorin q;
  ASSERT_TRUE(q.arrancar(d, home)) << "no first frame";
  const auto inicio = q.px;

  // Eight notches up over the wheel, then a drag towards the library tree: the wheel grows far past
  // its area, yet the tree, the tab strip, the view selector and the menu bar keep every pixel.
  xdotool({"mousemove", "--window", q.ventana(), "536", "470"});
  xdotool({"click", "--repeat", "8", "--delay", "60", "4"});
  xdotool({"mousedown", "1"});
  for (int x = 516; x >= 296; x -= 20) xdotool({"mousemove", "--window", q.ventana(), std::to_string(x), "470"});
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(q.asentar());
  png(q.base);
  const auto ampliada = q.px;
  EXPECT_GT(distintos(inicio, ampliada, 280, 120, 790, 830), 10000u) << "the wheel did not zoom";
  EXPECT_EQ(distintos(inicio, ampliada, 0, 0, 1200, 30), 0u) << "menu bar";
  EXPECT_EQ(distintos(inicio, ampliada, 0, 320, 232, 830), 0u) << "library tree";
  EXPECT_EQ(distintos(inicio, ampliada, 272, 30, 800, 88), 0u) << "tab strip and view selector";
  EXPECT_EQ(distintos(inicio, ampliada, 800, 30, 1200, 830), 0u) << "tool dock";

  // Forty notches down, then up, and sideways over the tool dock: the dock scrolls, the chart keeps
  // its zoom to the pixel.
  xdotool({"mousemove", "--window", q.ventana(), "1000", "500"});
  for (const char* button : {"5", "4", "7", "6"}) xdotool({"click", "--repeat", "40", "--delay", "15", button});
  xdotool({"click", "--repeat", "40", "--delay", "15", "5"});
  ASSERT_TRUE(q.asentar());
  EXPECT_EQ(distintos(ampliada, q.px, 272, 88, 800, 838), 0u) << "the wheel over the dock reached the chart";
  EXPECT_GT(distintos(ampliada, q.px, 840, 100, 1190, 830), 1000u) << "the dock did not scroll";

  // SIGTERM: the program ends at once with status 0, its state files as they were.
  const fs::path dir = home / "vuxo" / "config";
  // (The settings file is written when a setting changes: there may be none yet.)
  const bool ui_exists = fs::exists(dir / "quorin-ui.json");
  const std::string chart = leer(dir / "quorin-chart.json"), ui = leer(dir / "quorin-ui.json");
  ASSERT_FALSE(chart.empty());
  ASSERT_TRUE(fs::is_regular_file(dir / "quorin.db"));
  ASSERT_EQ(kill(q.pid, SIGTERM), 0);
  EXPECT_EQ(esperar_hasta(q.pid, 20s), 0);
  EXPECT_EQ(leer(dir / "quorin-chart.json"), chart);
  EXPECT_EQ(fs::exists(dir / "quorin-ui.json"), ui_exists);
  EXPECT_EQ(leer(dir / "quorin-ui.json"), ui);

  // Started again on those files, SIGINT and SIGHUP end it the same way, and nothing was set aside.
  for (const int sig : {SIGINT, SIGHUP}) {
    Quorin again;
    ASSERT_TRUE(again.arrancar(d, home)) << "no first frame after signal " << sig;
    ASSERT_EQ(kill(again.pid, sig), 0);
    EXPECT_EQ(esperar_hasta(again.pid, 20s), 0) << "signal " << sig;
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
  EXPECT_EQ(leer(dir / "quorin-chart.json"), chart);
  XCloseDisplay(d);
  if (HasFailure()) {
    std::printf("captures: %s/quorin-captura.png\n", home.c_str());
  } else {
    fs::remove_all(home);
  }
}

}  // namespace
