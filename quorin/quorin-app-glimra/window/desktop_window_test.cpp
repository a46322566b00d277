// quorin on desktops of its own, driven with xdotool as a user would: at a scale of 2 (GDK_SCALE,
// or Xft.dpi 192 in the X resources) the window opens at twice its logical size with every
// logical pixel two by two, a click at a tab's logical centre doubled lands on the tab, and the
// resources set back to 96 dpi bring the window back to scale 1. In a narrow window the right
// dock sidebar set to auto-hide comes out when the pointer reaches the window's edge, stays while
// the pointer moves over its own teeth and hides when it leaves. Captures stay as PNGs in the
// test's temporary folder when a check fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_x11.hpp"

namespace desktop_window_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// The RGB pixel at (x, y) of a capture `width` wide; none outside it.
std::optional<Rgb> rgb_at(const std::vector<std::uint8_t>& px, unsigned width, unsigned x, unsigned y) {
  const std::size_t i = (std::size_t{y} * width + x) * 3;
  if (px.size() < i + 3) return std::nullopt;
  return Rgb{px[i], px[i + 1], px[i + 2]};
}

bool is(const std::vector<std::uint8_t>& px, unsigned width, unsigned x, unsigned y, Rgb want) {
  const auto p = rgb_at(px, width, x, y);
  if (!p) return false;
  for (std::size_t c = 0; c < 3; ++c)
    if (std::abs((*p)[c] - want[c]) > 2) return false;
  return true;
}

int xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  return wait_exit(launch(std::move(args)));
}

// quorin on a fresh configuration folder of its own, its window found by its process.
class Quorin {
 public:
  Quorin(Display* d, const std::string& name) : d_(d) {
    // Named per process: other checkouts run these tests at the same time.
    home_ = fs::path(::testing::TempDir()) / fmt::format("quorin-{}-{}", name, getpid());
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    pid_ = launch({QUORIN_PROGRAM});
    for (auto t0 = std::chrono::steady_clock::now(); !w_ && std::chrono::steady_clock::now() - t0 < 30s;) {
      std::this_thread::sleep_for(50ms);
      w_ = find_window_of_process(d, pid_);
    }
  }
  ~Quorin() {
    close();
    if (!::testing::Test::HasFailure()) fs::remove_all(home_);
  }
  // A close request, as the window system sends it; the exit status.
  int close() {
    if (pid_ > 0) {
      if (w_) request_close(d_, *w_);
      status_ = wait_exit(pid_);
      pid_ = 0;
    }
    return status_;
  }
  std::optional<Window> window() const { return w_; }
  std::string id() const { return fmt::format("{}", w_.value_or(0)); }
  std::pair<unsigned, unsigned> size() const {
    XWindowAttributes a{};
    if (w_) XGetWindowAttributes(d_, *w_, &a);
    return {static_cast<unsigned>(a.width), static_cast<unsigned>(a.height)};
  }
  using Check = std::function<bool(const std::vector<std::uint8_t>&, unsigned width)>;
  // Captures until `ok` holds of a capture or the time is up; the last capture, kept as a PNG
  // (named in the output when `ok` does not hold of it).
  std::vector<std::uint8_t> capture_until(const std::string& name, const Check& ok,
                                          std::chrono::milliseconds limit = 60s) {
    std::vector<std::uint8_t> px;
    unsigned width = 0;
    const std::string base = (home_ / name).string();
    for (auto t0 = std::chrono::steady_clock::now();;) {
      width = size().first;
      px = capture(*w_, base);
      if (ok(px, width) || std::chrono::steady_clock::now() - t0 >= limit) break;
      std::this_thread::sleep_for(100ms);
    }
    png(base);
    if (!ok(px, width)) std::printf("capture: %s.png\n", base.c_str());
    return px;
  }

 private:
  Display* d_;
  fs::path home_;
  pid_t pid_ = 0;
  int status_ = -1;
  std::optional<Window> w_;
};

// The edge line under the library's title bar: one logical pixel high at y = 97, over x = 100.
constexpr Rgb kEdgeLine{38, 70, 78};
constexpr Rgb kGround{14, 15, 22};

// Its two physical rows at scale 2, and nothing of its colour just above or below.
bool line_two_rows(const std::vector<std::uint8_t>& px, unsigned width) {
  return is(px, width, 200, 194, kEdgeLine) && is(px, width, 200, 195, kEdgeLine) &&
         !is(px, width, 200, 193, kEdgeLine) && !is(px, width, 200, 196, kEdgeLine);
}
bool line_one_row(const std::vector<std::uint8_t>& px, unsigned width) {
  return is(px, width, 100, 97, kEdgeLine) && !is(px, width, 100, 96, kEdgeLine) && !is(px, width, 100, 98, kEdgeLine);
}

// A private server large enough for a window of 2400 × 1720, its resources cleared at the end.
class ScaledDesktop : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!xvfb_testing::XvfbServer::installed() || access("/usr/bin/xdotool", X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb and xdotool";
    auto server = xvfb_testing::XvfbServer::start("2560x1800x24");
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    unsetenv("GDK_SCALE");
    if (d) XCloseDisplay(d);
  }
  void set_resources(const std::string& text) {
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(d, False);
  }

  Display* d = nullptr;
  std::unique_ptr<xvfb_testing::XvfbServer> server_;
};

// GetParam: the scale from the X resources (true) or from GDK_SCALE (false).
TEST_P(ScaledDesktop, TwiceTheSizeEveryLogicalPixelTwoByTwoAndClicksAtTheirLogicalPlace) {
  const bool resources = GetParam();
  if (resources) {
    set_resources("Xft.dpi:\t192\n");
  } else {
    setenv("GDK_SCALE", "2", 1);
  }
  Quorin q(d, resources ? "xft" : "gdk");
  ASSERT_TRUE(q.window()) << "no window of the program";
  EXPECT_EQ(q.size(), (std::pair{2400u, 1720u}));
  auto px = q.capture_until("escala-2", line_two_rows);
  EXPECT_TRUE(line_two_rows(px, 2400));
  EXPECT_TRUE(is(px, 2400, 600, 600, kGround)) << "the wheel's ground at logical (300, 300)";

  // The "Hoja" tab's logical centre (761, 73), doubled.
  ASSERT_EQ(xdotool({"mousemove", "--window", q.id(), "1522", "146", "click", "1"}), 0);
  const auto paper = [](const std::vector<std::uint8_t>& p, unsigned w) { return is(p, w, 600, 600, {255, 255, 255}); };
  px = q.capture_until("escala-2-hoja", paper);
  EXPECT_TRUE(paper(px, 2400)) << "the print sheet's paper at logical (300, 300)";

  if (resources) {
    // Back to 96 dpi while it runs: the window keeps its logical size at scale 1 and redraws.
    set_resources("Xft.dpi:\t96\n");
    for (auto t0 = std::chrono::steady_clock::now();
         q.size() != std::pair{1200u, 860u} && std::chrono::steady_clock::now() - t0 < 30s;)
      std::this_thread::sleep_for(50ms);
    EXPECT_EQ(q.size(), (std::pair{1200u, 860u}));
    px = q.capture_until("escala-1", line_one_row);
    EXPECT_TRUE(line_one_row(px, 1200));
    EXPECT_TRUE(is(px, 1200, 300, 300, {255, 255, 255})) << "the paper, now at logical (300, 300) itself";
  }
  EXPECT_EQ(q.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, ScaledDesktop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "XftDpi" : "GdkScale"; });

// The right sidebar in a narrow window (900 × 700, where the docks are rails), set to auto-hide
// from its layout card.
TEST(DockSidebar, AutoHideComesOutAtTheEdgeStaysOverItsTeethAndHidesWhenLeft) {
  if (!xvfb_testing::XvfbServer::installed() || access("/usr/bin/xdotool", X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb and xdotool";
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  {
    Quorin q(d, "autohide");
    ASSERT_TRUE(q.window()) << "no window of the program";
    const std::string w = q.id();
    constexpr Rgb kRail{12, 24, 30};
    // Below the right rail's teeth, and the same place once the rail is gone.
    const auto rail = [&](const std::vector<std::uint8_t>& p, unsigned) { return is(p, 900, 870, 600, kRail); };
    const auto gone = [&](const std::vector<std::uint8_t>& p, unsigned) { return is(p, 900, 870, 600, kGround); };
    // Out of the window, so that nothing is under the pointer at first.
    ASSERT_EQ(xdotool({"mousemove", "1590", "1190"}), 0);
    ASSERT_EQ(xdotool({"windowsize", w, "900", "700"}), 0);
    ASSERT_TRUE(rail(q.capture_until("autohide-rail", rail), 900)) << "the narrow window's right rail";

    // The rail's layout button, "Autoesconde" in its card, then a click beside the card closes it.
    ASSERT_EQ(xdotool({"mousemove", "--window", w, "880", "35", "click", "1"}), 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(xdotool({"mousemove", "--window", w, "797", "150", "click", "1"}), 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(xdotool({"mousemove", "--window", w, "450", "400", "click", "1"}), 0);
    EXPECT_TRUE(gone(q.capture_until("autohide-hidden", gone), 900)) << "auto-hide leaves an edge strip";

    ASSERT_EQ(xdotool({"mousemove", "--window", w, "897", "300"}), 0);
    EXPECT_TRUE(rail(q.capture_until("autohide-revealed", rail), 900)) << "the pointer at the edge brings it out";

    // Over its own teeth it stays out, capture after capture.
    ASSERT_EQ(xdotool({"mousemove", "--window", w, "880", "107"}), 0);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(xdotool({"mousemove", "--window", w, "880", "150"}), 0);
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(200ms);
      EXPECT_TRUE(rail(q.capture_until("autohide-teeth", rail, 0ms), 900)) << "over its teeth, capture " << i;
    }

    ASSERT_EQ(xdotool({"mousemove", "--window", w, "450", "400"}), 0);
    EXPECT_TRUE(gone(q.capture_until("autohide-left", gone), 900)) << "the pointer gone, it hides again";
    EXPECT_EQ(q.close(), 0);
  }
  XCloseDisplay(d);
}

}  // namespace desktop_window_test
