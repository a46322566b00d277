// The runtime on the scripted window layer with real headless GPU surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "glimra_ui/eventloop/touch.hpp"
#include "glimra_ui/runtime.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace std::chrono_literals;
using glimra_ui::View;
using winlayer::FakeEventLoop;

// What the test application saw; reset by each test.
struct Record {
  // Guards `log`, since add is called both from update and from layout builders.
  std::mutex mutex;
  std::vector<std::string> log;
  int inits = 0, views = 0, updates = 0;
  bool in_update = false;
  FakeEventLoop* loop = nullptr;
  // Stays at -1 unless init runs; otherwise it holds how many redraws window 1 had asked for when
  // init began.
  int redraws_before_init = -1;
  bool visible_at_init = false;
  // init advances the fake clock by init_cost, and each update uses up the front entry of
  // update_costs; the runtime's slow-call warnings measure on that clock.
  std::chrono::milliseconds init_cost{0};  // advance the fake clock inside init and update
  std::vector<std::chrono::milliseconds> update_costs;
  // Runs inside init with the live handle; tests use it to dispatch, spawn or install signal
  // handling before the first frame.
  std::function<void(glimra_ui::Handle<struct Msg>&)> on_init;

  void add(std::string s) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(s));
  }
};
// The app's callbacks are static, so they reach the current test's Record through this pointer;
// fixtures set it in SetUp and clear it in TearDown.
Record* rec = nullptr;

struct Msg {
  std::string text;
  bool echo = false;  // update dispatches "echo:<text>" through the handle
};

struct Counter {
  static constexpr std::string_view title = "contador de prueba";
  struct Model {
    int value = 0;
    std::pair<float, float> size{0, 0};
  };
  using Msg = ::Msg;

  // Records the redraw count and visibility at the moment init runs, so a test can prove the
  // window was shown and a frame was asked for before init.
  static Model init(glimra_ui::Handle<Msg>& h) {
    ++rec->inits;
    auto w = rec->loop->window(1);
    rec->redraws_before_init = w->redraw_requests();
    rec->visible_at_init = w->is_visible();
    rec->loop->advance(rec->init_cost);
    if (rec->on_init) rec->on_init(h);
    return {};
  }
  static View<Msg> view(const Model&) {
    ++rec->views;
    return View<Msg>{};
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  // in_update catches nesting: a dispatch from inside update must be queued for a later pass and
  // must never run update again before this one returns.
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>& h) {
    EXPECT_FALSE(rec->in_update) << "update inside update";
    rec->in_update = true;
    ++rec->updates;
    ++m.value;
    if (!rec->update_costs.empty()) {
      rec->loop->advance(rec->update_costs.front());
      rec->update_costs.erase(rec->update_costs.begin());
    }
    rec->add(msg.text);
    if (msg.echo) h.dispatch(Msg{"echo:" + msg.text});
    rec->in_update = false;
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  // Every resize becomes a message, with sizes truncated to int; for example, 640.0 by 480.0
  // becomes "resize 640x480".
  static std::optional<Msg> on_resize(const Model&, float w, float h) {
    return Msg{"resize " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h))};
  }
};
// Checks at compile time that Counter satisfies the runtime's App concept.
static_assert(glimra_ui::App<Counter>);

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = &record;
    record.loop = &loop;
  }
  void TearDown() override { rec = nullptr; }

  // Runs the application on the fake loop, handing the runtime to `during` at each pass.
  Record record;
  FakeEventLoop loop;
};

TEST_F(Runtime, FirstResumeShowsTheWindowThenAsksForAFrameBeforeInitAndClosingEndsWithZero) {
  loop.push(1, winlayer::CloseRequested{});
  EXPECT_EQ(glimra_ui::run_with<Counter>(loop), 0);
  auto w = loop.window(1);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "contador de prueba");
  // With nothing pushed but a close, these are the default inner size and title of the main
  // window.
  EXPECT_EQ(w->inner_size().width, 1200u);
  EXPECT_EQ(w->inner_size().height, 860u);
  EXPECT_EQ(w->visibility_changes(), std::vector<bool>{true});  // created hidden, shown once
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(record.redraws_before_init, 1);
  EXPECT_TRUE(record.visible_at_init);
}

// A main window destroyed by another client is closed for the application: after its first
// frame, or before the GPU could draw to it at all (its surface then cannot be made), the run
// ends with status 0.
TEST_F(Runtime, AWindowDestroyedFromOutsideEndsTheRunWithZero) {
  // Each new window is destroyed as soon as it exists, so the run ends after init without any
  // close request.
  loop.on_new_window = [](winlayer::FakeWindow& w) { w.destroy_from_outside(); };
  EXPECT_EQ(glimra_ui::run_with<Counter>(loop), 0);
  EXPECT_EQ(record.inits, 1);

  Record early;
  rec = &early;
  FakeEventLoop gone;
  early.loop = &gone;
  // The second run fails its surface creation once before the window is destroyed, so init must
  // never run: early.inits stays 0.
  gone.on_new_window = [](winlayer::FakeWindow& w) {
    w.script()->failing_creations = 1;
    w.destroy_from_outside();
  };
  EXPECT_EQ(glimra_ui::run_with<Counter>(gone), 0);
  EXPECT_EQ(early.inits, 0);
}

// A stop signal ends the run as a close request does: no message for the application, status 0,
// long before the loop would give up waiting.
TEST(RuntimeSignals, TermIntAndHupEndTheRunLikeACloseRequest) {
  // Each signal gets a fresh Record and loop, and the 60 s idle timeout means only the signal can
  // end the run within the 30 s bound.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Record record;
    FakeEventLoop loop;
    rec = &record;
    record.loop = &loop;
    loop.idle_timeout = 60s;
    record.on_init = [sig](glimra_ui::Handle<Msg>& h) {
      // The handler is installed from init, through the handle's core, before the signal is
      // raised; updates stays 0 because no message reaches the app.
      ASSERT_TRUE(glimra_ui::close_on_signals(h.core()));
      std::raise(sig);
    };
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(glimra_ui::run_with<Counter>(loop), 0) << sig;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s) << sig;
    EXPECT_EQ(record.inits, 1);
    EXPECT_EQ(record.updates, 0) << sig;
    rec = nullptr;
  }
}

TEST_F(Runtime, SlowInitWritesItsLine) {
  // The 150 ms spent inside init is paid on the fake clock, and the warning quotes exactly that
  // cost.
  record.init_cost = 150ms;
  loop.push(1, winlayer::CloseRequested{});
  testing::internal::CaptureStderr();
  glimra_ui::run_with<Counter>(loop);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("glimra: init tardó 150 ms antes del primer cuadro — corre DENTRO de `resumed`"),
            std::string::npos)
      << err;
}

TEST_F(Runtime, MessagesApplyInOrderAndOnesFromUpdateInALaterPass) {
  loop.idle_timeout = 500ms;  // the run ends once nothing has woken the loop for this long
  record.on_init = [](glimra_ui::Handle<Msg>& h) {
    h.dispatch(Msg{"a", true});
    h.dispatch(Msg{"b"});
    h.spawn([] { return Msg{"worker"}; });
  };
  EXPECT_EQ(glimra_ui::run_with<Counter>(loop), 0);
  // There are four entries: a and b come first in dispatch order, while a's echo and the worker's
  // reply arrive in a later pass in either order.
  ASSERT_EQ(record.log.size(), 4u);
  EXPECT_EQ(record.log[0], "a");
  EXPECT_EQ(record.log[1], "b");  // a's echo waits for the next pass
  EXPECT_TRUE(std::is_permutation(record.log.begin() + 2, record.log.end(),
                                  std::vector<std::string>{"echo:a", "worker"}.begin()));
}

}  // namespace

namespace {

// The runtime driven step by step, without the loop's own passes.
struct Rig {
  FakeEventLoop loop;
  // channel_of gives a user channel and the core shared by the handle; app and rt are declared
  // after it because both are built from it.
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Counter> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};

  glimra_ui::RuntimeState& s() { return *rt.state(); }
  std::shared_ptr<winlayer::FakeWindow> window() { return loop.window(1); }
  gpu::testing::HeadlessScript& script() { return *window()->script(); }
  // Delivers a single redraw to window 1 directly, standing in for a pass of the loop.
  void redraw() { rt.window_event(loop, 1, winlayer::RedrawRequested{}); }
};

// Another application's runtime on a rig's loop, resumed.
template <class A>
struct RuntimeOf {
  // Resumes at once and points rec->loop at the rig's loop, since Counter::init reads window 1
  // from rec->loop.
  explicit RuntimeOf(Rig& r) : app{r.channel.second}, rt{app, r.channel.second, r.channel.first} {
    rec->loop = &r.loop;
    rt.resumed(r.loop);
  }
  glimra_ui::AppHolder<A> app;
  glimra_ui::Runtime rt;
};

class Frames : public Runtime {
 protected:
  void SetUp() override {
    Runtime::SetUp();
    // Counter::init looks up window 1 on record.loop, so it must point at the rig's loop before
    // resumed runs.
    record.loop = &rig.loop;
    rig.rt.resumed(rig.loop);
  }
  Rig rig;
};

TEST_F(Frames, UnchangedWindowRepresentsTheRetainedSceneAndAResizeOrMessageRebuilds) {
  rig.redraw();
  EXPECT_EQ(record.views, 1);
  // RETENIDOS counts frames presented from the retained scene without calling view.
  const auto retained = glimra_ui::RETENIDOS.load();
  const int presents = rig.script().presents;
  rig.redraw();
  EXPECT_EQ(record.views, 1);  // no view, no layout
  EXPECT_EQ(glimra_ui::RETENIDOS.load(), retained + 1);
  EXPECT_EQ(rig.script().presents, presents + 1);

  rig.window()->set_inner_size(640, 480);
  rig.rt.window_event(rig.loop, 1, winlayer::Resized{640, 480});
  EXPECT_EQ(record.log.back(), "resize 640x480");  // on_resize's message applied at once
  rig.redraw();
  EXPECT_EQ(record.views, 2);

  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"x"})});
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"y"})});
  // Any message that may change the view drops the render cache, so the next redraw calls view
  // again.
  EXPECT_FALSE(rig.s().render_cache);
  rig.redraw();
  EXPECT_EQ(record.views, 3);
}

TEST_F(Frames, GpuPaintCallbackForcesTheNextFrameFull) {
  struct Painted : Counter {
    static View<Msg> view(const Model&) {
      ++rec->views;
      View<Msg> v;
      v.gpu_paint_with([](const glimra_compositor::GpuPaintArgs&) {});
      return v;
    }
  };
  // This rig is separate from the fixture's own, so its window 1 belongs to a loop of its own.
  Rig r;
  record.loop = &r.loop;
  glimra_ui::AppHolder<Painted> app{r.channel.second};
  glimra_ui::Runtime rt{app, r.channel.second, r.channel.first};
  rt.resumed(r.loop);
  const int views = record.views;
  rt.window_event(r.loop, 1, winlayer::RedrawRequested{});
  // A frame with a GPU paint callback leaves post-work pending; the next redraw is then full and
  // calls view again, so views rises by two over the two redraws.
  EXPECT_EQ(rt.state()->gpu_post_work, 1);
  rt.window_event(r.loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(record.views, views + 2);
}

TEST_F(Frames, AMessageThatChangesNoViewKeepsTheFrameOnScreen) {
  struct Quiet : Counter {
    // changes_view returning false for "tick" lets update run without invalidating the frame.
    static bool changes_view(const Model&, const Msg& msg) { return msg.text != "tick"; }
  };
  Rig r;
  RuntimeOf<Quiet> quiet(r);
  glimra_ui::Runtime& rt = quiet.rt;
  rt.window_event(r.loop, 1, winlayer::RedrawRequested{});
  const int views = record.views, asked = r.window()->redraw_requests();
  rt.handle_user_event(r.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"tick"})});
  EXPECT_EQ(record.updates, 1);
  EXPECT_TRUE(rt.state()->render_cache);
  // No redraw is asked for after "tick", whereas "x" clears the cache and asks for exactly one.
  EXPECT_EQ(r.window()->redraw_requests(), asked);
  rt.handle_user_event(r.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"x"})});
  EXPECT_FALSE(rt.state()->render_cache);
  EXPECT_EQ(r.window()->redraw_requests(), asked + 1);
  rt.window_event(r.loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(record.views, views + 1);
}

TEST_F(Frames, AcquisitionLadderWarnsThreeTimesRetriesSevenAndRebuildsAtEight) {
  const glimra_hal::SurfaceError outdated(glimra_hal::SurfaceError::Kind::Outdated);
  auto& s = rig.s();
  testing::internal::CaptureStderr();
  std::vector<int> asked;
  // Each call counts one more consecutive failure: calls 1 to 7 each ask for a redraw and only the
  // first three print a warning, while the eighth asks for none and requests a GPU rebuild
  // instead.
  for (int i = 0; i < 8; ++i) {
    const int before = rig.window()->redraw_requests();
    glimra_ui::eventloop::acquire_failed(s, outdated);
    asked.push_back(rig.window()->redraw_requests() - before);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "glimra-ui: acquire falló (Outdated), salteo el frame (1/8)\n"
            "glimra-ui: acquire falló (Outdated), salteo el frame (2/8)\n"
            "glimra-ui: acquire falló (Outdated), salteo el frame (3/8)\n"
            "glimra-ui: 8 acquire fallidos seguidos (último: Outdated) → rehago el stack GPU\n");
  EXPECT_EQ(asked, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_TRUE(s.gpu_rebuild_requested);
  // The failure counter is reset to 0 when the rebuild is requested.
  EXPECT_EQ(s.acquire_failures, 0u);
  // While the rebuild is pending a redraw touches nothing.
  const int presents = rig.script().presents;
  rig.redraw();
  EXPECT_EQ(rig.script().presents, presents);
}

TEST_F(Frames, ScriptedFailuresCountUntilASuccessAndOcclusionOnlyCounts) {
  // Acquisitions are scripted: each redraw takes the front status, and the queue empty means
  // success.
  auto& q = rig.script().acquisitions;
  q.push_back(gpu::AcquireStatus::Timeout);
  q.push_back(gpu::AcquireStatus::Timeout);
  testing::internal::CaptureStderr();
  rig.redraw();
  rig.redraw();
  // After the success the streak restarts, so the next Timeout is reported as 1/8 again.
  rig.redraw();  // succeeds: the count restarts
  q.push_back(gpu::AcquireStatus::Timeout);
  // The message drops the cache so that the following redraw tries to acquire again.
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"x"})});
  rig.redraw();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "glimra-ui: acquire falló (Timeout), salteo el frame (1/8)\n"
            "glimra-ui: acquire falló (Timeout), salteo el frame (2/8)\n"
            "glimra-ui: acquire falló (Timeout), salteo el frame (1/8)\n");

  const auto occluded = glimra_ui::OCLUIDOS.load();
  // Occluded increments OCLUIDOS only: it prints no warning and asks for no redraw.
  q.push_back(gpu::AcquireStatus::Occluded);
  const int before = rig.window()->redraw_requests();
  rig.redraw();
  EXPECT_EQ(glimra_ui::OCLUIDOS.load(), occluded + 1);
  EXPECT_EQ(rig.window()->redraw_requests(), before);
}

TEST_F(Frames, SlowUpdatesAreNamedByTheRuntimesCallSite) {
  // The 150 ms update prints the full advice line with its call site, the 120 ms one prints
  // nothing, and the 200 ms one, longer than the earlier 150, is reported as the worst of three at
  // the same site.
  record.update_costs = {150ms, 120ms, 200ms};
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"slow"})});
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // The back-reference \1 requires the second line to name the same file and line as the first.
  const std::regex lines(
      "glimra: update bloqueó el hilo de UI 150 ms \\((src/eventloop/runtime\\.cpp:[0-9]+)\\) — el trabajo pesado va a "
      "un worker \\(ver COMPUTO-FUERA-DEL-HILO-UI\\.md\\)\n"
      "glimra: update bloqueó el hilo de UI 200 ms \\(\\1\\) — peor de 3 veces en este sitio\n");
  EXPECT_TRUE(std::regex_match(err, lines)) << err;
}

TEST_F(Frames, SuspensionKeepsTheModelAndDiscardsMessages) {
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"x"})});
  rig.rt.suspended(rig.loop);
  // Sent while suspended, this message is dropped, and resuming does not call init again, so the
  // model keeps value 1 from "x".
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"lost"})});
  rig.rt.resumed(rig.loop);
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(rig.app.model().value, 1);
  EXPECT_EQ(record.log, std::vector<std::string>{"x"});
}

TEST_F(Frames, WithoutAPlatformSurfaceARedrawTouchesNothing) {
  rig.redraw();
  const int presents = rig.script().presents;
  const int views = record.views;
  // Once the platform surface is gone, a redraw neither calls view nor presents, even with the
  // cache cleared by a message.
  rig.s().surface.soltar_vk_surface();  // acquiring now would stop the program
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(Msg{"x"})});
  rig.redraw();
  EXPECT_EQ(rig.script().presents, presents);
  EXPECT_EQ(record.views, views);
}

TEST_F(Frames, ALayoutBuilderCostsTwoViewCallsAndGetsTheFirstPassSize) {
  struct Sized : Counter {
    static View<Msg> view(const Model&) {
      ++rec->views;
      View<Msg> panel;
      panel.style().size = {glimra_layout::Dimension::length(300), glimra_layout::Dimension::length(200)};
      // The builder receives the panel's laid-out size, 300 by 200 in this case; building the
      // panel takes a second view call, so views reaches 2 for one frame.
      panel.layout_builder([](float w, float h) {
        rec->add(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
        return View<Msg>{};
      });
      return View<Msg>{}.child(std::move(panel));
    }
  };
  Rig r;
  record.loop = &r.loop;
  glimra_ui::AppHolder<Sized> app{r.channel.second};
  glimra_ui::Runtime rt{app, r.channel.second, r.channel.first};
  rt.resumed(r.loop);
  rt.window_event(r.loop, 1, winlayer::RedrawRequested{});
  EXPECT_EQ(record.views, 2);
  EXPECT_EQ(record.log, std::vector<std::string>{"300x200"});  // the builder ran once, with pass 1's size
}

TEST_F(Frames, MinimiseAndFullscreenActOnTheMainWindow) {
  namespace ue = glimra_ui::user_event;
  auto w = rig.window();
  // Both messages act on window 1, and each true is undone by the following false.
  rig.rt.handle_user_event(rig.loop, ue::Minimize{true});
  EXPECT_TRUE(w->is_minimized());
  rig.rt.handle_user_event(rig.loop, ue::Minimize{false});
  EXPECT_FALSE(w->is_minimized());
  rig.rt.handle_user_event(rig.loop, ue::Fullscreen{true});
  EXPECT_TRUE(w->is_fullscreen());
  rig.rt.handle_user_event(rig.loop, ue::Fullscreen{false});
  EXPECT_FALSE(w->is_fullscreen());
}

TEST_F(Frames, SecondaryWindowsOpenOnceCloseByKeyAndFailuresLeaveTheListAlone) {
  namespace ue = glimra_ui::user_event;
  // Lists the secondary windows' keys in the runtime's own order.
  const auto keys = [&] {
    std::vector<std::uint64_t> k;
    for (const auto& w : rig.rt.secondaries()) k.push_back(w.key);
    return k;
  };
  // Key 7 creates window 2 with the given title and size, shown and with one redraw already asked
  // for.
  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{7, "tabla", 400, 300});
  ASSERT_EQ(keys(), std::vector<std::uint64_t>{7});
  auto second = rig.loop.window(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->title(), "tabla");
  EXPECT_EQ(second->inner_size(), (gpu::Size2u{400, 300}));
  EXPECT_TRUE(second->is_visible());
  EXPECT_EQ(second->redraw_requests(), 1);

  // An open key is only brought forward, whatever its title and size.
  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{7, "otra", 10, 10});
  // Asking again for the open key only requests focus: no window 3 is made and the title stays
  // "tabla".
  EXPECT_EQ(second->focus_requests(), 1);
  EXPECT_FALSE(rig.loop.window(3));
  EXPECT_EQ(second->title(), "tabla");

  testing::internal::CaptureStderr();
  // Key 8 fails at window creation and key 9 fails at surface creation; each prints one line and
  // neither is added to the list.
  rig.loop.window_failures.push_back("sin display");
  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{8, "a", 100, 100});
  rig.loop.on_new_window = [](winlayer::FakeWindow& w) { w.script()->failing_creations = 1; };
  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{9, "b", 100, 100});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "open_window: no pude crear la ventana: sin display\n"
            "open_window: no pude crear la surface: create_surface failed: Validation Error: scripted surface creation "
            "failure\n");
  EXPECT_EQ(keys(), std::vector<std::uint64_t>{7});
  rig.loop.on_new_window = nullptr;

  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{10, "c", 100, 100});
  // Closing the unknown key 99 changes nothing, and closing key 7 leaves only key 10.
  rig.rt.handle_user_event(rig.loop, ue::CloseWindow{99});
  EXPECT_EQ(keys(), (std::vector<std::uint64_t>{7, 10}));
  rig.rt.handle_user_event(rig.loop, ue::CloseWindow{7});
  EXPECT_EQ(keys(), std::vector<std::uint64_t>{10});
  // Secondary windows do not survive a suspension, and none opens without a main window.
  rig.rt.suspended(rig.loop);
  EXPECT_TRUE(keys().empty());
  rig.rt.handle_user_event(rig.loop, ue::OpenWindow{11, "d", 100, 100});
  EXPECT_TRUE(keys().empty());
}

TEST(Touch, TheFirstFingerActsAsTheLeftButtonAndOthersAreIgnoredMeanwhile) {
  using winlayer::CursorMoved;
  using winlayer::MouseInput;
  using winlayer::Touch;
  using P = winlayer::TouchPhase;
  using E = std::vector<winlayer::WindowEvent>;
  // Only the active finger maps to the left button: a Started with no active finger makes that
  // finger active and emits a move then a press, and Ended or Cancelled emits a move then a
  // release and clears it.
  constexpr auto L = winlayer::MouseButton::Left;
  struct Step {
    Touch touch;
    E want;
  };
  const std::vector<Step> steps{
      {{4, 1, P::Moved, 1, 1}, {}},  // no finger down: only a start counts
      {{4, 1, P::Started, 10, 20}, {CursorMoved{4, 10, 20}, MouseInput{4, L, true}}},
      {{4, 2, P::Started, 50, 50}, {}},  // a second finger while the first is down
      {{4, 2, P::Moved, 55, 50}, {}},
      {{4, 1, P::Moved, 12, 22}, {CursorMoved{4, 12, 22}}},
      {{4, 2, P::Ended, 55, 50}, {}},
      {{4, 1, P::Ended, 13, 23}, {CursorMoved{4, 13, 23}, MouseInput{4, L, false}}},
      {{4, 2, P::Moved, 56, 50}, {}},  // still down, but it never became the active finger
      {{4, 3, P::Started, 5, 5}, {CursorMoved{4, 5, 5}, MouseInput{4, L, true}}},
      {{4, 3, P::Cancelled, 6, 6}, {CursorMoved{4, 6, 6}, MouseInput{4, L, false}}},
  };
  std::optional<std::uint64_t> active;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(glimra_ui::eventloop::translate_touch(active, steps[i].touch), steps[i].want) << "step " << i;
  }
  // The last step is a cancellation, which leaves no finger active.
  EXPECT_FALSE(active);
}

TEST(Handle, FormsOutsideALoop) {
  // Inert: spawn still runs the callable; spawn_periodic starts nothing.
  auto ran = std::make_shared<std::atomic<int>>(0);
  // An inert handle drops dispatched messages and runs a spawned callable once while discarding
  // its result; spawn_periodic starts nothing.
  auto h = glimra_ui::Handle<Msg>::inert();
  h.dispatch(Msg{"dropped"});
  h.spawn([ran] {
    ++*ran;
    return Msg{"discarded"};
  });
  h.spawn_periodic(1ms, [ran] {
    *ran += 100;
    return Msg{"never"};
  });
  // The loop waits up to about 200 ms for the spawned call, then a further 20 ms gives a periodic
  // task time to add 100 if it had started.
  for (int i = 0; i < 200 && ran->load() == 0; ++i) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ran->load(), 1);

  // Mapped: called on the dispatching thread; map() forwards a child's messages.
  std::vector<std::string> got;
  // A mapped handle calls the callback on the dispatching thread, so `got` can be checked straight
  // away; the child converts 7 into Msg "7" before forwarding it.
  auto parent = glimra_ui::Handle<Msg>::mapped([&](Msg m) { got.push_back(m.text); });
  auto child = parent.map<int>([](int n) { return Msg{std::to_string(n)}; });
  child.dispatch(7);
  // despachar also reaches the callback, after the child's message.
  parent.despachar(Msg{"p"});
  EXPECT_EQ(got, (std::vector<std::string>{"7", "p"}));
}

TEST(Handle, EventLoopFormDropsSilentlyOnceTheLoopHasEnded) {
  FakeEventLoop loop;
  auto [channel, core] = glimra_ui::channel_of(loop);
  glimra_ui::Handle<Msg> h(core);
  h.dispatch(Msg{"before"});
  // While the channel is open, a dispatch is placed on it and can be received.
  EXPECT_TRUE(channel->try_recv());
  channel->close();  // what the end of the run does
  testing::internal::CaptureStderr();
  // Once the channel is closed, a dispatch writes nothing to stderr and leaves nothing to receive.
  h.dispatch(Msg{"after"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(channel->try_recv());
}

// Run with GLIMRA_TIMING set (its own CTest entry): the milestones of one run, in order.
TEST(Timing, MilestonesOfARunInOrder) {
  // Without GLIMRA_TIMING the runtime is not checked for milestones, so the test skips.
  if (std::getenv("GLIMRA_TIMING") == nullptr) GTEST_SKIP() << "needs GLIMRA_TIMING";
  Record r;
  FakeEventLoop loop;
  rec = &r;
  r.loop = &loop;
  testing::internal::CaptureStderr();
  glimra_ui::run_with<Counter>(loop);
  const std::string err = testing::internal::GetCapturedStderr();
  rec = nullptr;
  std::vector<std::string> labels;
  // Captures each milestone label; every line must carry a numeric epoch_ms to match.
  const std::regex line(R"(\[glimra-timing\] (\S+) epoch_ms=[0-9]+)");
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) labels.push_back((*it)[1]);
  EXPECT_EQ(labels, (std::vector<std::string>{"run:entrada", "resumed:entrada", "resumed:antes-de-Hal",
                                              "resumed:Hal-listo", "resumed:renderer-listo", "primer-present"}))
      << err;
}

}  // namespace
