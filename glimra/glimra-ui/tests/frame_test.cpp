// The frame's later engines on the scripted window layer: over layers, the performance report's
// switches and lines, boundary hints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "glimra_ui/eventloop/over.hpp"
#include "glimra_ui/eventloop/perf.hpp"
#include "glimra_ui/runtime.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_ui::View;
using glimra_ui::eventloop::region_over;
namespace perf = glimra_ui::eventloop::perf;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// An empty message. Each one just makes the runtime run an update.
struct ScriptedMsg {};

// What the scripted application shows; set by each test.
std::function<View<ScriptedMsg>()> main_view;
// When this is null, the app shows no overlay.
std::function<std::optional<View<ScriptedMsg>>()> overlay_view;
// How long each update takes.
std::chrono::microseconds update_cost{0};

// Its view and overlay come from the globals above. update only sleeps for update_cost, so the
// perf tests can make each update take a known time.
struct Scripted {
  static constexpr std::string_view title = "marcos";
  struct Model {};
  using Msg = ScriptedMsg;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) { return main_view ? main_view() : View<Msg>{}; }
  static std::optional<View<Msg>> view_overlay(const Model&) { return overlay_view ? overlay_view() : std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) {
    std::this_thread::sleep_for(update_cost);
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

// The members are built in declaration order, as in the a11y fixture. The destructor clears the
// global views, because their lambdas capture the test's locals by reference and must not outlive
// the test.
struct ScriptedRig {
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Scripted> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  ScriptedRig() { rt.resumed(loop); }
  ~ScriptedRig() {
    main_view = nullptr;
    overlay_view = nullptr;
  }
  glimra_ui::RuntimeState& s() { return *rt.state(); }
  void redraw() { rt.window_event(loop, 1, winlayer::RedrawRequested{}); }
  // A redraw after a message: always a full frame.
  void full_frame() {
    rt.handle_user_event(loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(ScriptedMsg{})});
    redraw();
  }
};

// An absolutely positioned w×h box, set at inset (x, y) inside its parent.
View<ScriptedMsg> placed(float x, float y, float w, float h) {
  View<ScriptedMsg> v;
  v.style().size = {glimra_layout::Dimension::length(w), glimra_layout::Dimension::length(h)};
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = glimra_layout::Dimension::length(x);
  v.style().inset.top = glimra_layout::Dimension::length(y);
  return v;
}

// An over-layer node whose region, margin included, spans (x − 8, y − 8) to (x + 29, y + 22).
View<ScriptedMsg> popup_at(float x, float y) {
  View<ScriptedMsg> p = placed(x, y, 21, 14).background({1, 0, 0, 1});
  p.over_layer() = true;
  return View<ScriptedMsg>{}.child(std::move(p));
}

// The two optional rectangles are joined, each edge is snapped outward to a multiple of 32, and
// the result is clipped to the frame. For example, {33,10,70,40} gives {32,0,96,64}. The third
// case joins to {10,5,130,50}, which snaps to {0,0,160,64}. {1190,850,1250,900} snaps to 1184 and
// 832, then clips to 1200×860. A region wholly outside the frame, or no region at all, gives
// nullopt.
TEST(OverRegion, SnapsOutwardsToThirtyTwoPixelsInsideTheFrame) {
  using R = std::optional<std::array<float, 4>>;
  EXPECT_EQ(region_over(R{{33, 10, 70, 40}}, std::nullopt, 1200, 860), (R{{32, 0, 96, 64}}));
  EXPECT_EQ(region_over(std::nullopt, R{{33, 10, 60, 40}}, 1200, 860), (R{{32, 0, 64, 64}}));
  EXPECT_EQ(region_over(R{{10, 10, 20, 20}}, R{{100, 5, 130, 50}}, 1200, 860), (R{{0, 0, 160, 64}}));
  EXPECT_EQ(region_over(R{{1190, 850, 1250, 900}}, std::nullopt, 1200, 860), (R{{1184, 832, 1200, 860}}));
  EXPECT_EQ(region_over(R{{1300, 0, 1400, 50}}, std::nullopt, 1200, 860), std::nullopt);
  EXPECT_EQ(region_over(std::nullopt, std::nullopt, 1200, 860), std::nullopt);
}

// While an overlay is shown, a second redraw leaves RETENIDOS unchanged. Once the overlay is gone,
// a full frame and then a redraw raise it by one.
TEST(FullFrames, AnOverlayForcesAFullFrame) {
  ScriptedRig rig;
  overlay_view = [] { return std::optional<View<ScriptedMsg>>(View<ScriptedMsg>{}); };
  rig.redraw();
  const auto retained = glimra_ui::RETENIDOS.load();
  rig.redraw();
  EXPECT_EQ(glimra_ui::RETENIDOS.load(), retained);
  EXPECT_TRUE(rig.s().had_overlay);
  overlay_view = nullptr;
  rig.full_frame();
  rig.redraw();
  EXPECT_EQ(glimra_ui::RETENIDOS.load(), retained + 1);
}

// CTest runs this with GLIMRA_DEBUG_OVER empty, and once more each with GLIMRA_OVER_NOCACHE and
// GLIMRA_OVER_FULLFRAME.
TEST(OverSwitch, TheScratchCoversTheSnappedBoxAndIsReusedWhileTheSceneStays) {
  if (std::getenv("GLIMRA_DEBUG_OVER") == nullptr) GTEST_SKIP() << "needs GLIMRA_DEBUG_OVER";
  const bool nocache = std::getenv("GLIMRA_OVER_NOCACHE") != nullptr;
  const bool fullframe = std::getenv("GLIMRA_OVER_FULLFRAME") != nullptr;
  ScriptedRig rig;
  float x = 41;
  main_view = [&] { return popup_at(x, 18); };
  CaptureStderr();
  rig.full_frame();
  std::string err = GetCapturedStderr();
  ASSERT_TRUE(rig.s().over_scratch);
  const std::uint32_t side = rig.s().over_scratch->width;
  // With GLIMRA_OVER_FULLFRAME, the scratch spans the whole 1200×860 frame and no recorte line
  // appears. Otherwise the popup at (41, 18) spans (33,10) to (70,40), which snaps to (32,0) to
  // (96,64), a 64×64 box. 4096 of 1,032,000 pixels prints as 0.4%.
  if (fullframe) {
    EXPECT_EQ(side, 1200u);
    EXPECT_EQ(rig.s().over_scratch->height, 860u);
    EXPECT_EQ(err.find("[over] recorte"), std::string::npos);
  } else {
    EXPECT_EQ(side, 64u);
    EXPECT_EQ(rig.s().over_scratch->height, 64u);
    EXPECT_NE(err.find("[over] recorte 64x64 en (32,0) — 0.4% del frame 1200x860\n"), std::string::npos) << err;
  }
  // The first frame can only miss. That frame does one piece of GPU post work.
  EXPECT_NE(err.find("[over] falla   scratch"), std::string::npos) << err;
  EXPECT_EQ(rig.s().gpu_post_work, 1);

  const gpu::Texture first = rig.s().over_scratch->texture;
  CaptureStderr();
  rig.full_frame();
  err = GetCapturedStderr();
  // The same scene again hits the scratch, unless GLIMRA_OVER_NOCACHE forces a miss.
  EXPECT_NE(err.find(nocache ? "[over] falla   scratch" : "[over] ACIERTO scratch"), std::string::npos) << err;

  // At x = 44 the region (36,10)–(73,40) still snaps to (32,0)–(96,64). So the texture object is
  // kept, but the scene is rebuilt, and the log reports reusa=true with path_data changed.
  x = 44;  // the same 32-pixel cells: the texture stays, the scene is new
  CaptureStderr();
  rig.full_frame();
  err = GetCapturedStderr();
  EXPECT_EQ(rig.s().over_scratch->texture.core(), first.core());
  EXPECT_NE(err.find("[over] falla   scratch " + std::to_string(side)), std::string::npos) << err;
  EXPECT_NE(err.find("reusa=true cambió: path_data"), std::string::npos) << err;
}

// A full frame after a message that changed nothing on screen (an idle timer tick) is neither
// drawn nor presented; one whose scene, GPU painter key or rectangle changed is, and so is one the
// window system asked for.
TEST(IdenticalFrames, OnlyAFrameThatDiffersIsDrawnAndPresented) {
  ScriptedRig rig;
  const gpu::testing::HeadlessScript& script = *rig.loop.window(1)->script();
  float red = 0.2f, x = 10, popup = 100;
  std::uint64_t key = 1;
  int painted = 0;
  main_view = [&] {
    return View<ScriptedMsg>{}
        .child(placed(0, 0, 50, 50).background({red, 0, 0, 1}))
        .child(placed(x, 60, 40, 40).gpu_paint_keyed(key, [&](const glimra_compositor::GpuPaintArgs&) { ++painted; }))
        .child(popup_at(popup, 100));
  };
  rig.full_frame();
  // A RedrawRequested built with true stands for the window system's own request, which draws and
  // presents even an identical frame.
  const auto expose = [&] { rig.rt.window_event(rig.loop, 1, winlayer::RedrawRequested{true}); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool drawn;
  };
  const std::vector<Step> steps{
      {"nothing changed", [] {}, false},
      {"the scene", [&] { red = 0.5f; }, true},
      {"nothing again", [] {}, false},
      {"the painter's key", [&] { key = 2; }, true},
      {"the painter's rectangle", [&] { x = 12; }, true},
      {"an over layer", [&] { popup = 101; }, true},
      {"nothing once more", [] {}, false},
  };
  // For each step, a drawn frame adds one present and no IDENTICAL count. A skipped frame adds one
  // IDENTICAL count, no present, no rasterisation and no painter call.
  for (const Step& step : steps) {
    const int presents = script.presents, before = painted;
    const auto rasters = rig.s().renderer.rasterisations();
    const auto identical = glimra_ui::IDENTICAL.load();
    step.change();
    rig.full_frame();
    EXPECT_EQ(script.presents - presents, step.drawn ? 1 : 0) << step.what;
    EXPECT_EQ(glimra_ui::IDENTICAL.load() - identical, step.drawn ? 0u : 1u) << step.what;
    if (!step.drawn) {
      EXPECT_EQ(rig.s().renderer.rasterisations(), rasters) << step.what;
      EXPECT_EQ(painted, before) << step.what;
    }
  }
  // The window system's redraw draws the same frame again.
  const int presents = script.presents;
  expose();
  EXPECT_EQ(script.presents, presents + 1);
  rig.full_frame();
  // The full frame after the expose changes nothing, so it is not presented again.
  EXPECT_EQ(script.presents, presents + 1);
}

// Without a key, the painter runs and the frame is presented every time. With only a background,
// the second identical frame is skipped, so presents go from 2 to 3, not 4. A resize makes the
// next frame present.
TEST(IdenticalFrames, APainterWithoutAKeyOrAResizeAlwaysDraws) {
  ScriptedRig rig;
  const gpu::testing::HeadlessScript& script = *rig.loop.window(1)->script();
  int painted = 0;
  main_view = [&] {
    return View<ScriptedMsg>{}.child(
        placed(0, 0, 40, 40).gpu_paint_with([&](const glimra_compositor::GpuPaintArgs&) { ++painted; }));
  };
  rig.full_frame();
  rig.full_frame();
  EXPECT_EQ(painted, 2);
  EXPECT_EQ(script.presents, 2);

  main_view = [] { return placed(0, 0, 40, 40).background({0, 0, 1, 1}); };
  rig.full_frame();
  rig.full_frame();
  EXPECT_EQ(script.presents, 3);
  // The fake window's size is changed first, and then the Resized event tells the runtime.
  rig.loop.window(1)->set_inner_size(640, 480);
  rig.rt.window_event(rig.loop, 1, winlayer::Resized{640, 480});
  rig.full_frame();
  EXPECT_EQ(script.presents, 4);
}

// Frames redrawn without an update (a hover, an animation) reuse the overlay, or its absence;
// an update or a new size builds it again.
TEST(FullFrames, TheOverlayViewRunsOncePerChange) {
  ScriptedRig rig;
  int built = 0;
  bool open = true;
  overlay_view = [&] {
    ++built;
    return open ? std::optional<View<ScriptedMsg>>(placed(10, 10, 20, 20).background({0, 1, 0, 1})) : std::nullopt;
  };
  // A redraw with no update, as a hover does: invalidar_render and then a redraw, with no message
  // in between.
  const auto hover_redraw = [&] {
    rig.s().invalidar_render();
    rig.redraw();
  };
  rig.full_frame();
  hover_redraw();
  rig.redraw();
  // built counts overlay_view calls. Two redraws without an update reuse the cached overlay, so it
  // is still 1.
  EXPECT_EQ(built, 1);
  ASSERT_TRUE(rig.s().render_cache);
  EXPECT_TRUE(rig.s().render_cache->overlay);
  open = false;
  rig.full_frame();
  hover_redraw();
  EXPECT_EQ(built, 2);
  EXPECT_FALSE(rig.s().render_cache->overlay);
  rig.loop.window(1)->set_inner_size(640, 480);
  rig.rt.window_event(rig.loop, 1, winlayer::Resized{640, 480});
  // The new size alone rebuilds the overlay, even without a message.
  rig.redraw();
  EXPECT_EQ(built, 3);
}

// A paint_over that draws nothing leads to no GPU post work and no scratch texture.
TEST(FullFrames, APainterThatPaintsNothingComposesNothing) {
  ScriptedRig rig;
  main_view = [] {
    return View<ScriptedMsg>{}.child(placed(10, 10, 20, 20).paint_over([](auto&, auto&, glimra_layout::LayoutRect) {}));
  };
  rig.full_frame();
  EXPECT_EQ(rig.s().gpu_post_work, 0);
  EXPECT_FALSE(rig.s().over_scratch);
}

// read_interval returns nullopt, meaning off, for unset, empty, "0" and invalid UTF-8. An optional
// '+' followed by decimal digits gives that number, as "25" and "+30" do. Everything else falls
// back to the given default, including "1", "-5", "00", a leading space and a value past the
// 64-bit range.
TEST(Perf, IntervalsFollowOneRule) {
  struct Case {
    const char* value;
    std::optional<std::uint64_t> want;
  };
  for (const Case& c :
       {Case{nullptr, std::nullopt}, Case{"", std::nullopt}, Case{"0", std::nullopt}, Case{"1", 60}, Case{"abc", 60},
        Case{"+", 60}, Case{"-5", 60}, Case{"00", 60}, Case{"18446744073709551616", 60}, Case{"+30", 30},
        Case{"25", 25}, Case{" 25", 60}, Case{"\xff", std::nullopt}})
    EXPECT_EQ(perf::read_interval(c.value, 60), c.want) << (c.value ? c.value : "unset");
  EXPECT_EQ(perf::read_interval("1", 120), 120u);
  EXPECT_EQ(perf::read_interval("+45", 120), 45u);
}

// Totals run 59 down to 0, so the mean 29.5 prints as 30 and the 95th percentile is 57. Samples at
// even indices reuse the layout, which gives 30 of 60.
TEST(Perf, TheLineTakesMeansAndTheNinetyFifthPercentile) {
  std::vector<perf::FrameSample> s(60);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i].total = double(59 - i);  // unsorted: 59 … 0
    s[i].nodes = i;
    s[i].layout_reuso = i % 2 == 0;
  }
  const std::string line = *perf::report_line(s, 0, 0);
  EXPECT_TRUE(line.starts_with("[glimra-perf] n=60 nodes=59 View=")) << line;
  EXPECT_NE(line.find("| total 30/57 |"), std::string::npos) << line;  // mean 29.5 rounds to even
  EXPECT_NE(line.find("layout-reuso 30/60 mount-reciclo 0/60 layout-reciclo 0/60 | alloc n/a"), std::string::npos);
  EXPECT_TRUE(line.ends_with(" | alloc n/a (--features glimra-ui/perf-alloc)")) << line;
  EXPECT_EQ(line.find("salteados"), std::string::npos);

  std::vector<perf::FrameSample> two(2);
  two[0].total = 5;
  two[1].total = 3;
  two[0].boundary_hits = 10;
  two[1].boundary_hits = 14;
  two[1].boundary_miss = 1;
  // The totals 5 and 3 give a mean of 4 and a 95th percentile of 5. The boundary hits go from 10
  // to 14, and 4 is 14 − 10. The miss goes from 0 to 1. retenidos and tapados are the two counts
  // passed in.
  const std::string l2 = *perf::report_line(two, 3, 1);
  EXPECT_NE(l2.find("| total 4/5 |"), std::string::npos) << l2;
  EXPECT_NE(l2.find(" | salteados 0/2 retenidos 3 tapados 1 | boundary 4 hits / 1 miss | alloc"), std::string::npos)
      << l2;
  // No samples, no line.
  EXPECT_FALSE(perf::report_line({}, 0, 0));
}

// CTest runs this once per value of GLIMRA_PERF (PERF_EXPECT names it, "unset" for none).
TEST(PerfSwitch, TheReportIntervalIsReadOnce) {
  if (std::getenv("PERF_EXPECT") == nullptr) GTEST_SKIP() << "run by CTest with PERF_EXPECT";
  const std::string v = std::getenv("PERF_EXPECT");
  // "+30" means 30, and "1" falls back to the default of 60. Any other PERF_EXPECT means the
  // report is off.
  const std::optional<std::uint64_t> want = v == "+30" ? std::optional<std::uint64_t>(30)
                                            : v == "1" ? std::optional<std::uint64_t>(60)
                                                       : std::nullopt;
  EXPECT_EQ(perf::interval(), want);
  if (!want) return;
  // The first line follows the N-th full frame.
  ScriptedRig rig;
  CaptureStderr();
  // The first want − 1 frames print nothing, and the want-th prints the line with n equal to want.
  for (std::uint64_t i = 1; i < *want; ++i) rig.full_frame();
  EXPECT_EQ(GetCapturedStderr().find("[glimra-perf]"), std::string::npos);
  CaptureStderr();
  rig.full_frame();
  EXPECT_NE(GetCapturedStderr().find("[glimra-perf] n=" + std::to_string(*want) + " nodes=1 "), std::string::npos);
}

// CTest runs this with each value of GLIMRA_PERF; it needs the report on.
TEST(PerfSwitch, EventsUserEventsAndWaitPassesAreEventTimeAndTheRestIsIdle) {
  const auto n = perf::interval();
  if (!n) GTEST_SKIP() << "needs GLIMRA_PERF";
  ScriptedRig rig;
  rig.full_frame();
  (void)perf::take_other();
  // What each kind of loop work adds to the event time; a redraw is the frame and adds nothing.
  rig.rt.window_event(rig.loop, 1, winlayer::CursorMoved{0, 10, 10});
  EXPECT_GT(perf::take_other(), 0.0) << "window event";
  rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(ScriptedMsg{})});
  EXPECT_GT(perf::take_other(), 0.0) << "user event";
  (void)rig.rt.about_to_wait(rig.loop);
  EXPECT_GT(perf::take_other(), 0.0) << "about-to-wait pass";
  rig.full_frame();
  // Reading right after a full frame gives zero, even though that frame's message counted as event
  // time on its own at 1070.
  EXPECT_EQ(perf::take_other(), 0.0) << "redraw";

  // The line's fields: "entre m/p (eventos e + ocio o)", one line per N full frames. Frames up to
  // the next line first, so that each line below covers its own N frames only.
  for (std::uint64_t i = 0; i < *n; ++i) {
    CaptureStderr();
    rig.full_frame();
    if (GetCapturedStderr().find("[glimra-perf]") != std::string::npos) break;
  }
  const auto line_of = [&](bool with_events) {
    CaptureStderr();
    for (std::uint64_t i = 0; i < *n; ++i) {
      if (with_events) {
        rig.rt.window_event(rig.loop, 1, winlayer::CursorMoved{0, double(i), 10});
        rig.rt.handle_user_event(rig.loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(ScriptedMsg{})});
        (void)rig.rt.about_to_wait(rig.loop);
      }
      rig.full_frame();
    }
    return GetCapturedStderr();
  };
  // The captures are the gap between frames (entre), its event time (eventos) and its idle time
  // (ocio).
  const std::regex fields(R"(entre (\d+)/\d+ \(eventos (\d+) \+ ocio (\d+)\))");
  update_cost = std::chrono::microseconds(1500);
  std::string line = line_of(true);
  update_cost = {};
  std::smatch f;
  ASSERT_TRUE(std::regex_search(line, f, fields)) << line;
  const double entre = std::stod(f[1]), eventos = std::stod(f[2]), idle = std::stod(f[3]);
  // The 1500 matches the 1.5 ms each update sleeps.
  EXPECT_GE(eventos, 1500) << line;  // each gap held one update of 1.5 ms
  EXPECT_LE(eventos, entre + 1) << line;
  // Idle is what is left of the gap after the event time, never below zero, allowing for rounding.
  EXPECT_NEAR(idle, std::max(entre - eventos, 0.0), 1.0) << line;
  // Without the extra work only each frame's own cheap message is event time: the rest is idle.
  line = line_of(false);
  ASSERT_TRUE(std::regex_search(line, f, fields)) << line;
  const double entre_quiet = std::stod(f[1]), eventos_quiet = std::stod(f[2]);
  EXPECT_LT(eventos_quiet, 100) << line;
  EXPECT_NEAR(std::stod(f[3]), std::max(entre_quiet - eventos_quiet, 0.0), 1.0) << line;
}

// CTest runs this with GLIMRA_BOUNDARY_HINT=2.
TEST(HintSwitch, HintsPrintOnEveryNthFrameWithSuggestions) {
  // With the hint set to 2, only every second call prints. Calls 1, 3 and 5 stay silent, and call
  // 4 is due but has no suggestions. The rectangle {10.4, 20.6, 300.2, 48.2} prints rounded, as
  // (10,21 300×48).
  if (perf::boundary_hint() != 2u) GTEST_SKIP() << "needs GLIMRA_BOUNDARY_HINT=2";
  const std::vector<glimra_compositor::SugerenciaBoundary> some{
      {"Carta natal", 12, 40, {10.4f, 20.6f, 300.2f, 48.2f}, 31}};
  const auto printed = [](const std::vector<glimra_compositor::SugerenciaBoundary>& s) {
    ::testing::internal::CaptureStdout();
    perf::reportar_boundaries(s);
    return ::testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(printed(some), "");
  EXPECT_EQ(printed(some),
            "[glimra] 1 subárbol(es) quieto(s), 40 nodos que se repintan de gusto — poneles .repaint_boundary(clave):\n"
            "  nodo 12 · 40 nodos · (10,21 300×48) · 31 cuadros quieto «Carta natal»\n");
  EXPECT_EQ(printed(some), "");
  EXPECT_EQ(printed({}), "");  // the N-th frame, but nothing to say
  EXPECT_EQ(printed(some), "");
}

}  // namespace

namespace {

using glimra_compositor::Effect;

// The filter that paints every pixel the colour of its offsets.
Effect flood(float r, float g, float b) { return Effect::color_filter({}, {r, g, b, 1}); }

// The box at (20,20) has an empty entry and then a blue flood, so its whole 40×40 rectangle turns
// blue, inner child included, and the child's green effect is not run. The box at (100,20) has
// only an empty entry, so the red background shows there. The whole frame does one piece of GPU
// post work.
TEST(FullFrames, EffectsFilterTheirNodesRectangleAndSkipTheSubtreeAndEmptyEntries) {
  ScriptedRig rig;
  main_view = [] {
    View<ScriptedMsg> inner = placed(10, 10, 10, 10).effects({flood(0, 1, 0)});
    return View<ScriptedMsg>{}
        .child(placed(0, 0, 200, 100).background({1, 0, 0, 1}))
        .child(placed(20, 20, 40, 40).effects({Effect{}, flood(0, 0, 1)}).child(std::move(inner)))
        .child(placed(100, 20, 40, 40).effects({Effect{}}));
  };
  rig.full_frame();
  const auto& shot = rig.loop.window(1)->script()->last_presented;
  ASSERT_TRUE(shot);
  const auto rgb = [&](std::uint32_t x, std::uint32_t y) {
    return std::array<int, 3>{shot->at(x, y, 0), shot->at(x, y, 1), shot->at(x, y, 2)};
  };
  EXPECT_EQ(rgb(40, 40), (std::array<int, 3>{0, 0, 255}));   // filtered
  // (35,35) lies inside the inner node, which spans 30 to 40 on both axes.
  EXPECT_EQ(rgb(35, 35), (std::array<int, 3>{0, 0, 255}));   // the inner node's own effect is not run
  EXPECT_EQ(rgb(10, 10), (std::array<int, 3>{255, 0, 0}));   // outside
  EXPECT_EQ(rgb(120, 40), (std::array<int, 3>{255, 0, 0}));  // only an empty entry
  EXPECT_EQ(rig.s().gpu_post_work, 1);
}

// The 4×4 matrix is read row by row, and each row gets its offset appended, making rows of five.
// So matrix[4] is offset 0.1, matrix[5] is m[4] = 5, and matrix[19] is the last offset, 0.4.
TEST(Effects, BuildersKeepTheMatrixInRowsOfFiveAndRefuseNegativeRadii) {
  std::array<float, 16> m{};
  for (std::size_t i = 0; i < 16; ++i) m[i] = float(i + 1);
  const Effect f = Effect::color_filter(m, {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(f.matrix[0], 1);
  EXPECT_EQ(f.matrix[3], 4);
  EXPECT_EQ(f.matrix[4], 0.1f);
  EXPECT_EQ(f.matrix[5], 5);
  EXPECT_EQ(f.matrix[19], 0.4f);
  // A negative or NaN blur radius becomes 0.
  EXPECT_EQ(Effect::blur(-3).radius, 0);
  EXPECT_EQ(Effect::blur(std::nanf("")).radius, 0);
  EXPECT_EQ(Effect::blur(4).kind, Effect::Kind::Blur);
}

}  // namespace
