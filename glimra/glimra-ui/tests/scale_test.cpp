// A scaled desktop on the scripted window layer: the window opens at its logical size times the
// scale, the frame is laid out in logical pixels and drawn in physical ones, pointer positions
// come back to logical pixels, and a change of scale redraws at the new one. Probed by reading
// the presented frames back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace scale_test {

using glimra_compositor::Color;
using glimra_ui::View;
using glimra_ui_test::at;
using V = View<std::string>;

std::function<V()> main_view;
std::vector<std::string>* recorded = nullptr;

struct ScaledApp {
  static constexpr std::string_view title = "escala";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) { return main_view(); }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    if (recorded) recorded->push_back(std::move(msg));
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float w, float h) {
    return "resize " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
  }
};

constexpr Color kGround{0, 0, 0, 1}, kBorder{1, 0, 0, 1}, kFill{0, 0, 1, 1};

// A blue square at (100, 100), 40 wide, with a red border one logical pixel wide; a click on it
// says "click"; a red over-layer box at (400, 300), 20 × 10; a GPU painter records the rectangle
// and scale it is handed.
V scene(std::vector<glimra_compositor::GpuPaintArgs>* painted = nullptr) {
  V root;
  root.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
  root.background(kGround);
  V button = at(100, 100, 40, 40).on_click("click");
  button.background(kFill).border(1, kBorder);
  root.child(std::move(button));
  V popup = at(400, 300, 20, 10);
  popup.background(kBorder).over_layer() = true;
  root.child(V{}.child(std::move(popup)));
  if (painted) {
    V gpu = at(300, 200, 50, 20);
    gpu.gpu_paint_with([painted](const glimra_compositor::GpuPaintArgs& a) { painted->push_back(a); });
    root.child(std::move(gpu));
  }
  return root;
}

class Scale : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded = &messages;
    start = loop.now();
  }
  void TearDown() override {
    recorded = nullptr;
    main_view = nullptr;
  }
  void at_ms(int ms, winlayer::WindowEvent e) { loop.push_at(start + std::chrono::milliseconds(ms), 1, std::move(e)); }
  void run(int end_ms) {
    at_ms(end_ms, winlayer::CloseRequested{});
    ASSERT_EQ(glimra_ui::run_with<ScaledApp>(loop), 0);
  }
  const gpu::testing::PresentedFrame& shot() { return *loop.window(1)->script()->last_presented; }
  // Whether the presented pixel is the colour (within 2 per channel).
  bool is(std::uint32_t x, std::uint32_t y, Color c) { return glimra_ui_test::pixel_is(shot(), x, y, c); }

  winlayer::FakeEventLoop loop;
  winlayer::Clock::time_point start;
  std::vector<std::string> messages;
};

TEST_F(Scale, AtTwoTheWindowIsTwiceItsLogicalSizeAndEachLogicalPixelTwoByTwo) {
  loop.scale = 2;
  std::vector<glimra_compositor::GpuPaintArgs> painted;
  main_view = [&] { return scene(&painted); };
  at_ms(50, winlayer::Resized{2400, 1720});
  run(200);
  ASSERT_TRUE(loop.window(1)->script()->last_presented);
  EXPECT_EQ(shot().width, 2400u);
  EXPECT_EQ(shot().height, 1720u);
  EXPECT_EQ(messages, (std::vector<std::string>{"resize 1200x860"}));
  // Along the square's middle row (logical y 120 → physical 240): ground, two border pixels,
  // the fill, two border pixels, ground.
  const std::vector<std::pair<std::uint32_t, Color>> row{{199, kGround}, {200, kBorder}, {201, kBorder},
                                                         {202, kFill},   {277, kFill},   {278, kBorder},
                                                         {279, kBorder}, {280, kGround}};
  for (const auto& [x, c] : row) EXPECT_TRUE(is(x, 240, c)) << "x = " << x;
  EXPECT_TRUE(is(240, 200, kBorder));
  EXPECT_TRUE(is(240, 201, kBorder));
  EXPECT_TRUE(is(240, 202, kFill));
  // The over layer, drawn apart and composited: physical (800, 600) to (840, 620).
  EXPECT_TRUE(is(800, 600, kBorder));
  EXPECT_TRUE(is(839, 619, kBorder));
  EXPECT_TRUE(is(799, 610, kGround));
  EXPECT_TRUE(is(840, 610, kGround));
  EXPECT_TRUE(is(820, 620, kGround));
  ASSERT_FALSE(painted.empty());
  const auto& a = painted.back();
  EXPECT_EQ(a.scale, 2.0f);
  EXPECT_EQ(a.rect, (glimra_layout::LayoutRect{600, 400, 100, 40}));
  EXPECT_EQ(a.width, 2400u);
}

TEST_F(Scale, APointerAtAButtonsLogicalCentreTimesTheScaleClicksIt) {
  loop.scale = 2;
  main_view = [] { return scene(); };
  // Logical (120, 120) is physical (240, 240); physical (120, 120) is logical (60, 60): nothing.
  at_ms(100, winlayer::CursorMoved{0, 120, 120});
  at_ms(100, winlayer::MouseInput{0, winlayer::MouseButton::Left, true});
  at_ms(120, winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  at_ms(200, winlayer::CursorMoved{0, 240, 240});
  at_ms(200, winlayer::MouseInput{0, winlayer::MouseButton::Left, true});
  at_ms(220, winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  run(400);
  EXPECT_EQ(messages, (std::vector<std::string>{"click"}));
}

TEST_F(Scale, AChangeOfScaleRedrawsAtTheNewOne) {
  main_view = [] { return scene(); };
  at_ms(100, winlayer::ScaleFactorChanged{2});
  run(400);
  EXPECT_EQ(loop.window(1)->inner_size(), (gpu::Size2u{2400, 1720}));
  EXPECT_EQ(messages, (std::vector<std::string>{"resize 1200x860"}));
  EXPECT_EQ(shot().width, 2400u);
  EXPECT_TRUE(is(201, 240, kBorder));
  EXPECT_TRUE(is(202, 240, kFill));
  EXPECT_TRUE(is(279, 240, kBorder));
}

}  // namespace scale_test
