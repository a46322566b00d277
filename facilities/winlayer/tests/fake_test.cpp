/*
 * Checks the in-memory event loop against the order of callbacks it promises: pushed events in
 * push order after resumed, then the resize and a single redraw however many were requested, then
 * about_to_wait. Recorder turns every callback into one log line, so a test compares the whole
 * sequence at once. Its next and on_event hooks let a test steer the loop or call exit from inside
 * a pass. Other tests cover the virtual clock behind wait_until, wake-ups merged across threads,
 * and headless windows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "winlayer/fake.hpp"

namespace winlayer {
namespace {

using namespace std::chrono_literals;

// Writes down what it sees, one line per call.
struct Recorder : Handler {
  // One entry per callback in call order; tests compare the vector whole.
  std::vector<std::string> log;
  // Chooses the ControlFlow at the end of every pass; the first test expects run to return after
  // one "wait" entry with this default.
  std::function<ControlFlow(EventLoop&)> next = [](EventLoop&) { return ControlFlow::wait(); };
  std::function<void(EventLoop&, WindowId, const WindowEvent&)> on_event;
  void resumed(EventLoop&) override { log.push_back("resumed"); }
  void suspended(EventLoop&) override { log.push_back("suspended"); }
  void window_event(EventLoop& l, WindowId id, const WindowEvent& e) override {
    // Maps each event alternative to a short word; any alternative not listed here logs as
    // "input".
    std::string s = std::visit(
        [](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, RedrawRequested>) return "redraw";
          if constexpr (std::is_same_v<T, Resized>)
            return "resized " + std::to_string(v.width) + "x" + std::to_string(v.height);
          if constexpr (std::is_same_v<T, Focused>) return v.focused ? "focused" : "unfocused";
          if constexpr (std::is_same_v<T, CloseRequested>) return "close";
          return "input";
        },
        e);
    // Prefixed with the window id, so the first window created shows as "1 ...".
    log.push_back(std::to_string(id) + " " + s);
    // Runs after the line is logged, so an exit called from it still leaves the triggering event
    // in the log.
    if (on_event) on_event(l, id, e);
  }
  void woken(EventLoop&) override { log.push_back("woken"); }
  ControlFlow about_to_wait(EventLoop& l) override {
    log.push_back("wait");
    return next(l);
  }
};

TEST(FakeEventLoop, ScriptedEventsThenCoalescedRedrawsThenWait) {
  FakeEventLoop loop;
  auto w = *loop.create_window({"t", 100, 50, false});
  loop.push(w->id(), Focused{true});
  loop.push(w->id(), CloseRequested{});
  w->request_redraw();
  w->request_redraw();
  w->set_inner_size(0, 0);
  Recorder r;
  ASSERT_TRUE(loop.run(r).has_value());
  // Pushed events come first in push order, then the resize from set_inner_size, then one redraw
  // for two requests, then one wait.
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "1 focused", "1 close", "1 resized 0x0", "1 redraw", "wait"}));
  EXPECT_EQ(w->inner_size(), (gpu::Size2u{0, 0}));
  // The window still counts both requests; only delivery is merged into one event.
  EXPECT_EQ(loop.window(w->id())->redraw_requests(), 2);
}

TEST(FakeEventLoop, VisibilityIsRecordedInOrder) {
  FakeEventLoop loop;
  auto w = *loop.create_window({"t", 10, 10, false});
  // The fourth create option is false, so the window starts hidden.
  EXPECT_FALSE(w->is_visible());
  w->set_visible(true);
  w->set_visible(false);
  // Both calls are recorded in order even though they cancel out.
  EXPECT_EQ(loop.window(w->id())->visibility_changes(), (std::vector<bool>{true, false}));
}

TEST(FakeEventLoop, WaitUntilMovesTheVirtualClock) {
  FakeEventLoop loop;
  const auto start = loop.now();
  int passes = 0;
  Recorder r;
  r.next = [&](EventLoop& l) {
    // Passes one and two each ask for 250 ms; the third exits, so the virtual clock moves 2 × 250
    // = 500 ms.
    if (++passes == 3) {
      l.exit();
      return ControlFlow::wait();
    }
    return ControlFlow::wait_until(l.now() + 250ms);
  };
  ASSERT_TRUE(loop.run(r).has_value());
  EXPECT_EQ(loop.now() - start, 500ms);
}

TEST(FakeEventLoop, WakeUpsFromAnotherThreadAreMergedAndDelivered) {
  FakeEventLoop loop;
  // Set far above the thread's 20 ms sleep so run is still waiting when the wake-ups arrive.
  loop.idle_timeout = 5s;
  auto waker = loop.waker();
  Recorder r;
  int woken = 0;
  r.next = [&](EventLoop& l) {
    // Exits on the pass after the first woken entry; the two wake() calls must give exactly one.
    if (std::count(r.log.begin(), r.log.end(), "woken") > 0) l.exit();
    return ControlFlow::wait();
  };
  std::thread t([&] {
    std::this_thread::sleep_for(20ms);
    waker->wake();
    waker->wake();
  });
  ASSERT_TRUE(loop.run(r).has_value());
  t.join();
  woken = static_cast<int>(std::count(r.log.begin(), r.log.end(), "woken"));
  EXPECT_EQ(woken, 1);
}

TEST(FakeEventLoop, ExitStopsBeforeFurtherEvents) {
  FakeEventLoop loop;
  auto w = *loop.create_window({"t", 10, 10});
  loop.push(w->id(), CloseRequested{});
  loop.push(w->id(), Focused{false});
  Recorder r;
  r.on_event = [](EventLoop& l, WindowId, const WindowEvent& e) {
    // Exiting from inside the close event keeps Focused{false}, pushed after it, from reaching the
    // handler, and no "wait" is logged.
    if (std::holds_alternative<CloseRequested>(e)) l.exit();
  };
  ASSERT_TRUE(loop.run(r).has_value());
  EXPECT_EQ(r.log, (std::vector<std::string>{"resumed", "1 close"}));
}

TEST(FakeEventLoop, HeadlessWindowsCarryTheirSurfaceScript) {
  FakeEventLoop loop;
  // window() gives the loop's own view of the window, which exposes script() and native().
  auto w = loop.window((*loop.create_window({"t", 30, 20}))->id());
  const auto n = w->native();
  EXPECT_EQ(n.display.kind, gpu::DisplayHandle::Kind::Headless);
  EXPECT_EQ(n.headless, w->script());
  w->set_inner_size(7, 9);
  // n was taken before the resize yet reports 7×9, so the handle reads the window's current size.
  EXPECT_EQ(n.inner_size(), (gpu::Size2u{7, 9}));
}

}  // namespace
}  // namespace winlayer
