// quorin as a user starts it, under a private X server with a fresh configuration folder: its
// window shows the sample chart's wheel on the canvas ground between the docks, the folder then holds the current
// chart and the library, and a close request ends it with status 0. The capture stays as a PNG in
// the test's temporary folder to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ventana_x11.hpp"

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
  const pid_t quorin = lanzar({QUORIN_PROGRAM});

  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 30s;) {
    std::this_thread::sleep_for(50ms);
    w = buscar(d, kTitle);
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
    px = capturar(*w, base);
  }
  png(base);
  EXPECT_TRUE(near(at(px, 290, 800), ground));
  EXPECT_TRUE(near(at(px, 780, 300), ground));
  // Something is drawn in the middle of the chart area: the wheel.
  EXPECT_FALSE(near(at(px, 536, 470), ground));

  const fs::path dir = home / "vuxo" / "config";
  EXPECT_TRUE(fs::is_regular_file(dir / "quorin-chart.json"));
  EXPECT_TRUE(fs::is_regular_file(dir / "quorin.db"));

  pedir_cierre(d, *w);
  EXPECT_EQ(esperar(quorin), 0);
  XCloseDisplay(d);
  // Kept only when something failed: every run would otherwise leave megabytes of captures behind.
  if (HasFailure()) {
    std::printf("capture: %s.png\n", base.c_str());
  } else {
    fs::remove_all(home);
  }
}

}  // namespace
