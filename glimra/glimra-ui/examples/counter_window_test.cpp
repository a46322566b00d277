// The counter demo as a user would run it, under a private X server: its titled 1200 × 860
// window shows the first colour, then the colour the worker's message brings, and a close
// request from the window system ends it with status 0. Both captures stay as PNGs in the test's
// temporary folder to be looked at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_x11.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kW = 1200, kH = 860;
constexpr std::array<int, 3> kBefore{0x3c, 0x78, 0xdc}, kAfter{0x4c, 0xc0, 0x6a}, kBackground{0x12, 0x16, 0x22};

bool has_colour(const std::vector<std::uint8_t>& px, unsigned x, unsigned y, std::array<int, 3> rgb) {
  const std::size_t i = (std::size_t{y} * kW + x) * 3;
  if (px.size() < i + 3) return false;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(px[i + static_cast<std::size_t>(c)] - rgb[static_cast<std::size_t>(c)]) > 2) return false;
  }
  return true;
}

using CounterWindow = WithDisplay<>;

TEST_F(CounterWindow, ShowsItsWindowChangesOnTheWorkersMessageAndClosesWithZero) {
  int input_fd[2];
  ASSERT_EQ(pipe(input_fd), 0);
  const pid_t demo = launch({GLIMRA_COUNTER_DEMO}, input_fd);
  close(input_fd[0]);
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, "glimra · contador");
  }
  ASSERT_TRUE(w) << "no window titled \"glimra · contador\"";
  XWindowAttributes a;
  XGetWindowAttributes(d, *w, &a);
  EXPECT_EQ(a.width, static_cast<int>(kW));
  EXPECT_EQ(a.height, static_cast<int>(kH));

  // Before the worker's message: the first colour in the middle, the ground at the edge.
  // Named per process: other checkouts run this test at the same time.
  const std::string dir = ::testing::TempDir() + fmt::format("{}-", getpid());
  std::vector<std::uint8_t> px;
  // Until the first frame has reached the server.
  for (auto t0 = std::chrono::steady_clock::now();
       !has_colour(px, 600, 430, kBefore) && std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(20ms);
    px = capture(*w, dir + "glimra-contador-antes");
  }
  png(dir + "glimra-contador-antes");
  EXPECT_TRUE(has_colour(px, 600, 430, kBefore));
  EXPECT_TRUE(has_colour(px, 20, 20, kBackground));
  // The worker started by init reports once it reads a line.
  ASSERT_EQ(write(input_fd[1], "\n", 1), 1);
  for (auto t0 = std::chrono::steady_clock::now();
       !has_colour(px, 600, 430, kAfter) && std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(20ms);
    px = capture(*w, dir + "glimra-contador-despues");
  }
  png(dir + "glimra-contador-despues");
  EXPECT_TRUE(has_colour(px, 600, 430, kAfter));
  EXPECT_TRUE(has_colour(px, 20, 20, kBackground));
  close(input_fd[1]);

  request_close(d, *w);
  EXPECT_EQ(wait_exit(demo), 0);
  std::printf("captures: %sglimra-contador-antes.png, %sglimra-contador-despues.png\n", dir.c_str(), dir.c_str());
}

// A second window opened by the application's request: mapped with its title and size, opaque
// black (it has no view of its own), while the main window keeps its frame. Without a window
// manager the second window is centred over the first, so the main one is probed beside it.
TEST_F(CounterWindow, ASecondaryWindowOpensOpaqueBlackBesideTheMainOne) {
  int input_fd[2];
  ASSERT_EQ(pipe(input_fd), 0);
  const pid_t demo = launch({GLIMRA_COUNTER_DEMO, "--secundaria"}, input_fd);
  close(input_fd[0]);
  std::optional<Window> w, s;
  for (auto t0 = std::chrono::steady_clock::now(); (!w || !s) && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, "glimra · contador");
    s = find_window(d, "glimra · secundaria");
  }
  ASSERT_TRUE(w) << "no window titled \"glimra · contador\"";
  ASSERT_TRUE(s) << "no window titled \"glimra · secundaria\"";
  XWindowAttributes a;
  XGetWindowAttributes(d, *s, &a);
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(a.height, 240);

  const std::string dir = ::testing::TempDir() + fmt::format("{}-", getpid());
  const auto black = [](const std::vector<std::uint8_t>& px, std::size_t x, std::size_t y) {
    const std::size_t i = (y * 320 + x) * 3;
    return px.size() >= 320 * 240 * 3 && px[i] <= 2 && px[i + 1] <= 2 && px[i + 2] <= 2;
  };
  // Until both windows have settled: under load the second one can still be moving into place.
  std::vector<std::uint8_t> sec, main_px;
  for (auto t0 = std::chrono::steady_clock::now();
       !(black(sec, 160, 120) && black(sec, 5, 5) && has_colour(main_px, 420, 430, kBefore) &&
         has_colour(main_px, 20, 20, kBackground)) &&
       std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(20ms);
    sec = capture(*s, dir + "glimra-secundaria");
    main_px = capture(*w, dir + "glimra-contador-con-secundaria");
  }
  png(dir + "glimra-secundaria");
  png(dir + "glimra-contador-con-secundaria");
  EXPECT_TRUE(black(sec, 160, 120));
  EXPECT_TRUE(black(sec, 5, 5));
  EXPECT_TRUE(has_colour(main_px, 420, 430, kBefore));
  EXPECT_TRUE(has_colour(main_px, 20, 20, kBackground));

  close(input_fd[1]);
  request_close(d, *w);
  EXPECT_EQ(wait_exit(demo), 0);
  std::printf("capture: %sglimra-secundaria.png\n", dir.c_str());
}

TEST(CounterDemo, WithoutADisplayExitsThreeWithItsLine) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    execl(GLIMRA_COUNTER_DEMO, GLIMRA_COUNTER_DEMO, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  EXPECT_EQ(wait_exit(pid), 3);
  EXPECT_TRUE(err.starts_with("glimra-ui · no pude crear el event loop (")) << err;
  EXPECT_TRUE(err.ends_with("): no hay compositor/display accesible. Salgo sin panichear.\n")) << err;
}

}  // namespace
