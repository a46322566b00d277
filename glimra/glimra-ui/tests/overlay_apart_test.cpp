// An overlay over a view with a GPU painter is drawn apart, into its own texture, and laid over
// the frame: that texture is made at its first use and again after a resize. Probed by reading
// the presented frames back on the scripted window layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace overlay_apart_test {

using glimra_compositor::Color;
using glimra_ui::View;
using glimra_ui_test::at;
using V = View<std::string>;

// Reference colours for the pixel probes: kGround is the root's background and kPopup fills the
// overlay's rectangle, so any probe that reads kPopup shows the overlay was composited over the
// frame.
constexpr Color kGround{0, 0, 0, 1}, kPopup{0, 1, 0, 1};
// view_overlay reads this flag, so SetUp turns it on and TearDown turns it off again so that no
// other test in the binary sees an overlay.
bool overlay_open = false;
// Counts how many times the GPU painter ran; the test needs more than one, meaning it ran in a
// frame before the resize and again in one after it.
int painter_calls = 0;

struct App {
  static constexpr std::string_view title = "overlay aparte";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) {
    V root;
    root.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    root.background(kGround);
    V gpu = at(300, 200, 50, 20);
    // The painter gives root a GPU-painted child, which is what makes the overlay get drawn into
    // its own texture instead of straight into the frame.
    gpu.gpu_paint_with([](const glimra_compositor::GpuPaintArgs&) { ++painter_calls; });
    root.child(std::move(gpu));
    return root;
  }
  static std::optional<V> view_overlay(const Model&) {
    if (!overlay_open) return std::nullopt;
    V layer;
    layer.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    // The pixel checks below treat this call as covering x 200 to 239 and y 150 to 169.
    V popup = at(200, 150, 40, 20);
    popup.background(kPopup);
    layer.child(std::move(popup));
    return layer;
  }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

class OverlayApart : public ::testing::Test {
 protected:
  void SetUp() override {
    overlay_open = true;
    painter_calls = 0;
    start = loop.now();
  }
  void TearDown() override { overlay_open = false; }
  // Queues an event for window 1 at `ms` milliseconds after the clock time taken in SetUp.
  void at_ms(int ms, winlayer::WindowEvent e) { loop.push_at(start + std::chrono::milliseconds(ms), 1, std::move(e)); }
  bool is(std::uint32_t x, std::uint32_t y, Color c) {
    // Reads from the last frame the scripted layer presented, so it only passes if that frame
    // already exists.
    return glimra_ui_test::pixel_is(*loop.window(1)->script()->last_presented, x, y, c);
  }

  winlayer::FakeEventLoop loop;
  winlayer::Clock::time_point start;
};

TEST_F(OverlayApart, ThePopupIsLaidOverTheFrameBeforeAndAfterAResize) {
  // The resize at 100 ms forces a new overlay texture, and the close at 300 ms ends the run after
  // at least one frame at the new size.
  at_ms(100, winlayer::Resized{900, 700});
  at_ms(300, winlayer::CloseRequested{});
  ASSERT_EQ(glimra_ui::run_with<App>(loop), 0);
  const auto& presented = loop.window(1)->script()->last_presented;
  ASSERT_TRUE(presented);
  // A width of 900 shows the frame being probed was presented after the resize.
  EXPECT_EQ(presented->width, 900u);
  EXPECT_GT(painter_calls, 1) << "a frame before the resize and one after";
  // These two probes are the popup's top-left and bottom-right pixels.
  EXPECT_TRUE(is(200, 150, kPopup));
  EXPECT_TRUE(is(239, 169, kPopup));
  // These are the pixels just left of, just right of and just below the popup; they must still
  // show the ground.
  EXPECT_TRUE(is(199, 160, kGround));
  EXPECT_TRUE(is(240, 160, kGround));
  EXPECT_TRUE(is(220, 170, kGround));
}

}  // namespace overlay_apart_test
