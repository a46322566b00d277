// The widget gallery in a real window under a private X server, once per theme, captured with xwd
// (PNGs stay in the test's temporary folder to be looked at) and probed: the window has its size,
// the ground is the theme's, text and icons left ink of the theme's text colour, and a close
// request ends with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "window_x11.hpp"

namespace {

using namespace std::chrono_literals;
using Rgb = std::array<int, 3>;

constexpr unsigned kW = 1200, kH = 860;

struct Capture {
  std::vector<std::uint8_t> px;
  Rgb at(unsigned x, unsigned y) const {
    const std::size_t i = (std::size_t{y} * kW + x) * 3;
    if (px.size() < i + 3) return {-1, -1, -1};
    return {px[i], px[i + 1], px[i + 2]};
  }
  static bool near(Rgb p, Rgb q, int tol) {
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(p[c] - q[c]) > tol) return false;
    return true;
  }
  bool has_colour(unsigned x, unsigned y, Rgb rgb) const { return near(at(x, y), rgb, 2); }
  // Pixels in [x0, x1) × [y0, y1) close to `rgb`.
  int counted(unsigned x0, unsigned y0, unsigned x1, unsigned y1, Rgb rgb, int tol) const {
    int n = 0;
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x) n += near(at(x, y), rgb, tol);
    return n;
  }
};

struct Theme {
  const char* arg;
  const char* title;
  Rgb background, texto;
};

// Ground (slot 0) and text (slot 9) of the Dark and Light themes.
const Theme kDark{"oscuro", "glimra · galería oscura", {0x0E, 0x10, 0x16}, {0xD6, 0xDE, 0xE8}};
const Theme kLight{"claro", "glimra · galería clara", {0xF4, 0xF6, 0xFA}, {0x18, 0x20, 0x2D}};

class GalleryDemo : public WithDisplay<::testing::TestWithParam<Theme>> {};

TEST_P(GalleryDemo, ShowsEveryWidgetInTheThemeAndClosesCleanly) {
  const Theme& t = GetParam();
  const pid_t demo = launch({GLIMRA_GALLERY_DEMO, t.arg});
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, t.title);
  }
  ASSERT_TRUE(w.has_value()) << "no window titled \"" << t.title << "\"";
  XWindowAttributes a;
  XGetWindowAttributes(d, *w, &a);
  EXPECT_EQ(a.width, static_cast<int>(kW));
  EXPECT_EQ(a.height, static_cast<int>(kH));

  // Named per process: other checkouts run this test at the same time.
  const std::string base = ::testing::TempDir() + fmt::format("{}-glimra-galeria-{}", getpid(), t.arg);
  Capture c;
  for (auto t0 = std::chrono::steady_clock::now();
       !c.has_colour(4, 4, t.background) && std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(20ms);
    c.px = capture(*w, base);
  }
  png(base);
  std::printf("capture: %s.png\n", base.c_str());
  ASSERT_TRUE(c.has_colour(4, 4, t.background));
  // The heading at the top left, the widget columns and the icon rows are in the text colour;
  // the sections also paint other colours (a screen in one colour would be blank).
  EXPECT_GT(c.counted(28, 24, 500, 56, t.texto, 40), 100);
  EXPECT_GT(c.counted(28, 60, 960, 620, t.texto, 40), 2000);
  EXPECT_GT(c.counted(28, 620, 900, kH, t.texto, 40), 500);
  EXPECT_LT(c.counted(0, 0, kW, kH, t.background, 2), static_cast<int>(kW * kH * 9 / 10));

  request_close(d, *w);
  EXPECT_EQ(wait_exit(demo), 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, GalleryDemo, ::testing::Values(kDark, kLight),
                         [](const auto& info) { return std::string(info.param.arg); });

}  // namespace
