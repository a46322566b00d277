// Secondary windows and the rebuild after a lost device, on the scripted window layer with
// headless GPU surfaces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "glimra_entrada/rueda.hpp"
#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace {

using V = glimra_ui::View<std::string>;
namespace ue = glimra_ui::user_event;

// State that the static SecApp callbacks reach through sec_script. window_view builds every
// secondary window's tree, log collects each message update gets, in order, and main_views counts
// calls of the main view().
struct SecScript {
  std::function<V()> window_view = [] { return V{}; };
  std::vector<std::string> log;
  int main_views = 0;
};
// Set in each SetUp, and by the standalone test, before the runtime calls into SecApp, then reset
// to null afterwards.
SecScript* sec_script = nullptr;

// The main window's view is empty and only counts calls. Every secondary window shows window_view,
// and update just logs, so the log shows which messages reached the one shared model.
struct SecApp {
  static constexpr std::string_view title = "principal";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) {
    ++sec_script->main_views;
    return V{};
  }
  // The window key is ignored, so every open secondary window draws the same tree.
  static V view_window(const Model&, std::uint64_t) { return sec_script->window_view(); }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    sec_script->log.push_back(std::move(msg));
    return m;
  }
  // Only presses give a message, so a key press sent alone logs one "tecla".
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent& k) {
    return k.state == glimra_entrada::KeyState::Pressed ? std::optional<Msg>("tecla") : std::nullopt;
  }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return "on_wheel";  // never for secondary windows
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

using glimra_ui_test::box;
using glimra_ui_test::px;

// Each coordinate is cut to an int toward zero, so (10.7, -2.0) reads "10,-2".
std::string pair_text(float a, float b) {
  return std::to_string(static_cast<int>(a)) + "," + std::to_string(static_cast<int>(b));
}

// Drives Runtime by hand, one event at a time, rather than through run_with. Members are built in
// declaration order: channel needs loop, app needs the handle core, and rt needs all three.
class Secondary : public ::testing::Test {
 protected:
  void SetUp() override {
    sec_script = &script;
    // Every test starts from the same wheel policy; the wheel test changes it and sets it back.
    glimra_entrada::fijar_politica_rueda(false, false);
    // resumed creates the main window as window 1, and its first redraw draws a frame, so later
    // checks start from a drawn main window.
    rt.resumed(loop);
    rt.window_event(loop, 1, winlayer::RedrawRequested{});
  }
  void TearDown() override { sec_script = nullptr; }

  // Opens window 2 (key 7) and draws its first frame.
  void open() {
    // Key 7 with a logical size of 200 × 100. The loop gives it window id 2, which send and
    // script2 address.
    rt.handle_user_event(loop, ue::OpenWindow{7, "tabla", 200, 100});
    ASSERT_EQ(rt.secondaries().size(), 1u);
    send(winlayer::RedrawRequested{});
  }
  void send(winlayer::WindowEvent e) { rt.window_event(loop, 2, std::move(e)); }
  // Moves then presses, with no release; clicks act on the press, so nothing more is needed to
  // fire one.
  void press(double x, double y, winlayer::MouseButton b = winlayer::MouseButton::Left) {
    send(winlayer::CursorMoved{0, x, y});
    send(winlayer::MouseInput{0, b, true});
  }
  // The headless surface record of window 2: its presents, surface configurations and queued
  // acquisition results.
  gpu::testing::HeadlessScript& script2() { return *loop.window(2)->script(); }

  SecScript script;
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<SecApp> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
};

// An empty view draws every sampled pixel (each 13th column of each 9th row) as 0, 0, 0 with alpha
// 255.
TEST_F(Secondary, ANewWindowShowsOpaqueBlack) {
  open();
  const auto& f = script2().last_presented;
  ASSERT_TRUE(f);
  EXPECT_EQ(f->width, 200u);
  for (std::uint32_t y = 0; y < f->height; y += 9)
    for (std::uint32_t x = 0; x < f->width; x += 13)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(f->at(x, y, c), c == 3 ? 255 : 0) << x << "," << y;
}

// In the row of two 50-wide boxes, the second starts at x 50, so the press at (60, 20) reaches it
// as local (10, 20).
TEST_F(Secondary, MessagesReachTheSharedModelAndRedrawBothWindows) {
  script.window_view = [] {
    return box(200, 100)
        .child(box(50, 50).on_click("clic"))
        .child(box(50, 50).on_click_at([](float x, float y) -> std::optional<std::string> { return pair_text(x, y); }));
  };
  open();
  const int main_redraws = loop.window(1)->redraw_requests();
  const int presents = script2().presents;
  press(10, 10);
  press(60, 20);
  send(winlayer::KeyboardInput{winlayer::Key::character("a"), "a", true, false});
  // A click acts on the press; right and middle clicks do nothing here.
  press(10, 10, winlayer::MouseButton::Right);
  press(10, 10, winlayer::MouseButton::Middle);
  EXPECT_EQ(script.log, (std::vector<std::string>{"clic", "10,20", "tecla"}));
  // Each of the three messages asks the main window for one redraw and drops its render cache, so
  // the next main frame is built afresh.
  EXPECT_EQ(loop.window(1)->redraw_requests(), main_redraws + 3);
  EXPECT_FALSE(rt.state()->render_cache);
  // Window 2 presents once per message as well.
  EXPECT_EQ(script2().presents, presents + 3);
}

// Pixel deltas are divided by twenty and y is negated by default: (40, 60) gives "2,-3". With the
// second policy flag set, both pixel axes flip to "-2,3". Line deltas (1, 2) give "1,-2" while the
// first flag stays false.
TEST_F(Secondary, WheelDeltasAreLinesOfTwentyPixelsAndFollowTheTouchpadPolicy) {
  script.window_view = [] {
    // Returning {0, 0} as what is left over means the handler takes the whole delta.
    return box(200, 100).on_scroll_take([](float dx, float dy) {
      return std::pair<std::optional<std::string>, std::array<float, 2>>{pair_text(dx, dy), {0, 0}};
    });
  };
  open();
  send(winlayer::CursorMoved{0, 20, 20});
  using W = winlayer::MouseWheel;
  send(W{W::Unit::Pixels, 40, 60});
  glimra_entrada::fijar_politica_rueda(false, true);
  send(W{W::Unit::Pixels, 40, 60});
  send(W{W::Unit::Lines, 1, 2});  // the mouse flag is still not natural
  glimra_entrada::fijar_politica_rueda(false, false);
  EXPECT_EQ(script.log, (std::vector<std::string>{"2,-3", "-2,3", "1,-2"}));
}

// The left box reports only a finished fling, as "suelto". The right box clicks on the press at
// (130, 40), local (30, 40), then reports each drag move and the release in local coordinates.
TEST_F(Secondary, DragsKeepEightSamplesAndAPointDragClicksFirst) {
  script.window_view = [] {
    V fling = box(100, 100);
    fling.rare().on_drag_fling =
        glimra_compositor::make_shared_fn<glimra_compositor::MsgBox(bool, float, float)>([](bool done, float, float) {
          return done ? glimra_compositor::MsgBox::of(std::string("suelto")) : glimra_compositor::MsgBox{};
        });
    V at = box(100, 100)
               .on_click_at([](float x, float y) -> std::optional<std::string> { return "en " + pair_text(x, y); })
               .draggable_at([](bool done, float x, float y) -> std::optional<std::string> {
                 return std::string(done ? "fin " : "arrastre ") + pair_text(x, y);
               });
    return box(200, 100).child(std::move(fling)).child(std::move(at));
  };
  open();
  press(10, 10);
  // Eleven moves 5 ms apart, yet the sample list holds eight.
  for (int i = 1; i <= 11; ++i) {
    loop.advance(std::chrono::milliseconds(5));
    send(winlayer::CursorMoved{0, 10.0 + i, 10});
  }
  ASSERT_TRUE(rt.secondaries()[0].drag);
  EXPECT_EQ(rt.secondaries()[0].drag->samples.size(), 8u);
  // Releasing ends the drag, and its fling handler gets done = true, which gives the one "suelto".
  send(winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  EXPECT_FALSE(rt.secondaries()[0].drag);
  press(130, 40);
  send(winlayer::CursorMoved{0, 135, 42});
  send(winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  EXPECT_EQ(script.log, (std::vector<std::string>{"suelto", "en 30,40", "arrastre 35,42", "fin 35,42"}));
}

TEST_F(Secondary, OcclusionSkipsFramesAndACloseRequestRemovesTheWindow) {
  open();
  const auto configured = script2().configurations.size();
  const int presents = script2().presents;
  // The next acquisition reports the window occluded, so that redraw neither presents nor
  // reconfigures the surface.
  script2().acquisitions.push_back(gpu::AcquireStatus::Occluded);
  send(winlayer::RedrawRequested{});
  EXPECT_EQ(script2().presents, presents);
  EXPECT_EQ(script2().configurations.size(), configured);
  // Input before a window's first frame hits nothing.
  rt.handle_user_event(loop, ue::OpenWindow{8, "otra", 50, 50});
  // Swapped in after opening: even a clickable tree gets no input before its first frame is drawn.
  script.window_view = [] { return box(50, 50).on_click("nada"); };
  rt.window_event(loop, 3, winlayer::CursorMoved{0, 5, 5});
  rt.window_event(loop, 3, winlayer::MouseInput{0, winlayer::MouseButton::Left, true});
  EXPECT_TRUE(script.log.empty());
  // Closing window 2 leaves only key 8 in the list.
  send(winlayer::CloseRequested{});
  ASSERT_EQ(rt.secondaries().size(), 1u);
  EXPECT_EQ(rt.secondaries()[0].key, 8u);
}

// The device is lost while drawing window 2. The loss is only flagged there; the next main-window
// redraw rebuilds the whole stack, window 2 included, instead of drawing.
TEST_F(Secondary, ALossInASecondaryWindowRebuildsAfterTheNextMainRedraw) {
  open();
  gpu::testing::lose_device(*rt.state()->hal.device, "simulado");
  testing::internal::CaptureStderr();
  send(winlayer::RedrawRequested{});  // presents nothing: the device is gone
  // Only the second redraw's acquisition notices the loss and sets gpu_rebuild_requested.
  send(winlayer::RedrawRequested{});  // acquiring reports the loss
  EXPECT_TRUE(rt.state()->gpu_rebuild_requested);
  const int views = script.main_views;
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("glimra-ui: stack GPU reconstruido tras DeviceLost "
                     "(device+surface+renderer+compositores+1 secundaria/s).\n"),
            std::string::npos)
      << err;
  // The redraw that rebuilt built no main view.
  EXPECT_EQ(script.main_views, views);  // nothing was drawn while the rebuild was pending
  EXPECT_FALSE(rt.state()->gpu_rebuild_requested);
  // The secondary's cached frame is dropped, so its next frame is built anew on the new device.
  EXPECT_FALSE(rt.secondaries()[0].render_cache);
  // Both windows draw again; the main frame is built in full.
  const int presents = script2().presents;
  send(winlayer::RedrawRequested{});
  EXPECT_EQ(script2().presents, presents + 1);
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(script.main_views, views + 1);
}

// Setting the flag directly skips losing a device. One scripted surface-creation failure makes the
// first rebuild fail: the flag stays set and the window keeps no platform surface.
TEST_F(Secondary, AFailedRebuildIsRetriedAtTheNextFrameWithoutAcquiring) {
  rt.state()->gpu_rebuild_requested = true;
  loop.window(1)->script()->failing_creations = 1;
  testing::internal::CaptureStderr();
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "glimra-ui: rebuild de device tras DeviceLost falló: create_surface failed: Validation Error: scripted "
            "surface creation failure; reintento al próximo frame\n");
  EXPECT_TRUE(rt.state()->gpu_rebuild_requested);
  EXPECT_FALSE(rt.state()->surface.has_platform_surface());
  // A resize meanwhile touches no surface; the next redraw retries before anything is acquired.
  const int views = script.main_views;
  // With no surface, the resize is only recorded; the retry on the next redraw comes before any
  // acquisition.
  rt.window_event(loop, 1, winlayer::Resized{640, 480});
  testing::internal::CaptureStderr();
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err,
      "glimra-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+0 secundaria/s).\n");
  // The redraw that rebuilt again draws no view; the one after it does.
  EXPECT_EQ(script.main_views, views);
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(script.main_views, views + 1);
}

// Run with GLIMRA_SIMULATE_DEVICE_LOSS=3 (its own CTest entry): every third acquisition is lost.
TEST(DeviceLossSwitch, TheMainWindowKeepsDrawingAfterOneRebuild) {
  // Skipped unless the variable is set; its value sets how often an acquisition is lost.
  if (std::getenv("GLIMRA_SIMULATE_DEVICE_LOSS") == nullptr) GTEST_SKIP() << "needs GLIMRA_SIMULATE_DEVICE_LOSS";
  SecScript s;
  sec_script = &s;
  winlayer::FakeEventLoop loop;
  auto channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<SecApp> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  rt.resumed(loop);
  testing::internal::CaptureStderr();
  // Each message dirties the model so that every redraw builds and acquires a frame. Over the
  // three rounds, stderr must hold exactly one rebuild line, with no secondaries.
  for (int i = 0; i < 3; ++i) {
    rt.handle_user_event(loop, ue::Message{glimra_ui::MsgBox::of(std::string("x"))});
    rt.window_event(loop, 1, winlayer::RedrawRequested{});
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err,
      "glimra-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+0 secundaria/s).\n");
  // After the rebuild, one more message and redraw present exactly one frame.
  const int presents = loop.window(1)->script()->presents;
  rt.handle_user_event(loop, ue::Message{glimra_ui::MsgBox::of(std::string("y"))});
  rt.window_event(loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(loop.window(1)->script()->presents, presents + 1);
  // Cleared before s goes out of scope.
  sec_script = nullptr;
}

}  // namespace
