// The SDL2 layer on a private Xvfb server.
#include <gtest/gtest.h>

#include <thread>

#include "winlayer/winlayer.hpp"
#include "xvfb_testing/xvfb.hpp"
// After our headers: Xlib's macros (Success, None) would break them.
#include <X11/Xlib.h>

namespace {

using namespace winlayer;
using namespace std::chrono_literals;

class Sdl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
    auto server = xvfb_testing::shared_server();
    ASSERT_TRUE(server.has_value()) << server.error();
    auto l = create_sdl_event_loop();
    ASSERT_TRUE(l.has_value()) << l.error();
    loop = std::move(*l);
  }
  std::unique_ptr<EventLoop> loop;
};

struct Script : Handler {
  std::function<void(EventLoop&)> on_resumed = [](EventLoop&) {};
  std::function<void(EventLoop&, WindowId, const WindowEvent&)> on_event = [](EventLoop&, WindowId,
                                                                              const WindowEvent&) {};
  std::function<void(EventLoop&)> on_woken = [](EventLoop&) {};
  std::function<ControlFlow(EventLoop&)> next = [](EventLoop&) { return ControlFlow::wait(); };
  void resumed(EventLoop& l) override { on_resumed(l); }
  void window_event(EventLoop& l, WindowId id, const WindowEvent& e) override { on_event(l, id, e); }
  void woken(EventLoop& l) override { on_woken(l); }
  ControlFlow about_to_wait(EventLoop& l) override { return next(l); }
};

TEST_F(Sdl, HiddenWindowThenShownWithItsTitleSizeAndX11Handle) {
  auto w = loop->create_window({"quorin · canvas (glimra)", 1200, 860, false});
  ASSERT_TRUE(w.has_value()) << w.error();
  auto& win = **w;
  EXPECT_FALSE(win.is_visible());
  win.set_visible(true);
  EXPECT_TRUE(win.is_visible());
  EXPECT_EQ(win.title(), "quorin · canvas (glimra)");
  EXPECT_EQ(win.inner_size(), (gpu::Size2u{1200, 860}));
  const auto n = win.native();
  EXPECT_EQ(n.display.kind, gpu::DisplayHandle::Kind::X11);
  EXPECT_NE(n.display.native_display, nullptr);
  EXPECT_NE(n.native_window, 0u);
  EXPECT_EQ(loop->display().native_display, n.display.native_display);
}

TEST_F(Sdl, ResizeArrivesAsAnEventAndRedrawsAreCoalesced) {
  auto w = *loop->create_window({"resize", 200, 100, true});
  Script s;
  int redraws = 0;
  std::vector<Resized> sizes;
  const auto deadline = Clock::now() + 5s;
  s.on_resumed = [&](EventLoop&) {
    w->set_inner_size(320, 240);
    w->request_redraw();
    w->request_redraw();
    w->request_redraw();
  };
  s.on_event = [&](EventLoop&, WindowId id, const WindowEvent& e) {
    EXPECT_EQ(id, w->id());
    if (std::holds_alternative<RedrawRequested>(e)) ++redraws;
    if (auto* r = std::get_if<Resized>(&e)) sizes.push_back(*r);
  };
  s.next = [&](EventLoop& l) {
    if ((!sizes.empty() && redraws > 0) || Clock::now() > deadline) l.exit();
    return ControlFlow::wait_until(Clock::now() + 20ms);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (Resized{320, 240}));
  EXPECT_EQ(w->inner_size(), (gpu::Size2u{320, 240}));
  EXPECT_GE(redraws, 1);
  EXPECT_LE(redraws, 2) << "three requests in one pass give one redraw (plus at most one from exposure)";
}

TEST_F(Sdl, WakerWorksFromAnotherThreadAndMergesWakeUps) {
  auto waker = loop->waker();
  Script s;
  int woken = 0;
  std::thread t;
  s.on_resumed = [&](EventLoop&) {
    t = std::thread([waker] {
      std::this_thread::sleep_for(30ms);
      waker->wake();
      waker->wake();
      waker->wake();
    });
  };
  s.on_woken = [&](EventLoop&) { ++woken; };
  const auto deadline = Clock::now() + 1s;
  s.next = [&](EventLoop& l) {
    if (Clock::now() > deadline) l.exit();
    return ControlFlow::wait_until(deadline);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  t.join();
  EXPECT_EQ(woken, 1);
}

// What a window manager sends when the user closes the window.
void send_wm_delete(const gpu::NativeWindow& n) {
  auto* dpy = static_cast<Display*>(n.display.native_display);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<::Window>(n.native_window);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
  XFlush(dpy);
}

TEST_F(Sdl, CloseRequestReachesTheHandler) {
  auto w = *loop->create_window({"close", 100, 100, true});
  Script s;
  bool closed = false;
  const auto deadline = Clock::now() + 5s;
  s.on_resumed = [&](EventLoop&) { send_wm_delete(w->native()); };
  s.on_event = [&](EventLoop& l, WindowId id, const WindowEvent& e) {
    if (std::holds_alternative<CloseRequested>(e) && id == w->id()) {
      closed = true;
      l.exit();
    }
  };
  s.next = [&](EventLoop& l) {
    if (Clock::now() > deadline) l.exit();
    return ControlFlow::wait_until(Clock::now() + 50ms);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  EXPECT_TRUE(closed);
}

}  // namespace
