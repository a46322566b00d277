// The two sheets of the sheets demo in a real window under a private X server, captured with xwd
// (PNGs stay in the test's temporary folder to be looked at) and probed: the first frame shows
// the sheet's ground, text has ink where it was laid out, and a close request ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "window_x11.hpp"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kW = 1200, kH = 860;
constexpr std::array<int, 3> kBackground{0xee, 0xf0, 0xf4}, kPaper{0xff, 0xff, 0xff};

struct Capture {
  std::vector<std::uint8_t> px;
  std::array<int, 3> at(unsigned x, unsigned y) const {
    const std::size_t i = (std::size_t{y} * kW + x) * 3;
    if (px.size() < i + 3) return {-1, -1, -1};
    return {px[i], px[i + 1], px[i + 2]};
  }
  bool has_colour(unsigned x, unsigned y, std::array<int, 3> rgb) const {
    const auto p = at(x, y);
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(p[c] - rgb[c]) > 2) return false;
    return true;
  }
  // Pixels in [x0, x1) × [y0, y1) much darker than the ground: the ink of text.
  int ink(unsigned x0, unsigned y0, unsigned x1, unsigned y1) const {
    int n = 0;
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x) n += at(x, y)[0] >= 0 && at(x, y)[0] + at(x, y)[1] + at(x, y)[2] < 300;
    return n;
  }
};

class SheetsDemo : public WithDisplay<::testing::Test> {
 protected:
  // Starts the demo on one sheet and captures its first frame; the PNG is named after the sheet.
  Capture open_sheet(const std::string& sheet, const std::string& title) {
    demo = launch({GLIMRA_SHEETS_DEMO, sheet});
    for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
      std::this_thread::sleep_for(20ms);
      w = find_window(d, title);
    }
    Capture c;
    if (!w) {
      ADD_FAILURE() << "no window titled \"" << title << "\"";
      return c;
    }
    XWindowAttributes a;
    XGetWindowAttributes(d, *w, &a);
    EXPECT_EQ(a.width, static_cast<int>(kW));
    EXPECT_EQ(a.height, static_cast<int>(kH));
    // Named per process: other checkouts run this test at the same time.
    const std::string base = ::testing::TempDir() + fmt::format("{}-glimra-hoja-{}", getpid(), sheet);
    for (auto t0 = std::chrono::steady_clock::now();
         !c.has_colour(4, 4, kBackground) && std::chrono::steady_clock::now() - t0 < 60s;) {
      std::this_thread::sleep_for(20ms);
      c.px = capture(*w, base);
    }
    png(base);
    std::printf("capture: %s.png\n", base.c_str());
    return c;
  }
  void close() {
    if (!w) return;
    request_close(d, *w);
    EXPECT_EQ(wait_exit(demo), 0);
  }

  std::optional<Window> w;
  pid_t demo = -1;
};

TEST_F(SheetsDemo, TextSheetShowsInkOnEveryLine) {
  const Capture c = open_sheet("texto", "glimra · hoja de texto");
  ASSERT_TRUE(c.has_colour(4, 4, kBackground));
  // The title (28 px) at the top left, and the last line (other scripts) further down.
  EXPECT_GT(c.ink(32, 32, 260, 70), 200);
  EXPECT_GT(c.ink(32, 70, 700, 560), 2000);
  close();
}

TEST_F(SheetsDemo, CardSheetShowsPaperTextAndShadows) {
  const Capture c = open_sheet("tarjetas", "glimra · tarjetas");
  ASSERT_TRUE(c.has_colour(4, 4, kBackground));
  // First card at (32, 32), 260 × 250: paper in its lower padding, its title under the image,
  // and its shadow just below it.
  EXPECT_TRUE(c.has_colour(32 + 130, 32 + 244, kPaper));
  EXPECT_GT(c.ink(44, 32 + 12 + 120 + 4, 290, 32 + 12 + 120 + 34), 100);
  EXPECT_LT(c.at(32 + 130, 32 + 250 + 4)[0], kBackground[0] - 4);
  close();
}

}  // namespace
