// Pointer, wheel and keyboard input on the scripted window layer, on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "glimra_entrada/rueda.hpp"
#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace std::chrono_literals;
using glimra_compositor::CursorShape;
using glimra_ui::View;
using winlayer::FakeEventLoop;
using V = View<std::string>;

// What the application saw, and the view it shows; one per test.
struct Script {
  FakeEventLoop* loop = nullptr;
  std::function<V()> view = [] { return V{}; };
  std::function<std::optional<V>()> overlay = [] { return std::nullopt; };
  std::vector<std::string> log;                 // updates, as "<ms since start> <msg>"
  std::vector<glimra_entrada::KeyEvent> keys;   // on_key calls
  std::vector<std::pair<float, float>> wheels;  // on_wheel calls
  std::function<std::optional<std::string>(const glimra_entrada::KeyEvent&)> key_msg = [](auto&) {
    return std::nullopt;
  };
  // Set in SetUp from the loop's clock, so a log stamp and an at_ms offset count from the same
  // instant.
  winlayer::Clock::time_point start;
  // Drops the leading timestamp by cutting at the first space, so "120 click" becomes "click";
  // every entry written by InputApp::update has that space.
  std::vector<std::string> msgs() const {
    std::vector<std::string> out;
    for (const auto& l : log) out.push_back(l.substr(l.find(' ') + 1));
    return out;
  }
};
// InputApp's callbacks are static and get no fixture, so they reach the current Script through
// this pointer; SetUp sets it, TearDown clears it, and the looped tests point it at their own
// Script for each case.
Script* sc = nullptr;

// The application handed to run_with: its Model is empty, so everything a test checks is recorded
// in the Script that sc points to.
struct InputApp {
  static constexpr std::string_view title = "entrada";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) { return sc->view(); }
  static std::optional<V> view_overlay(const Model&) { return sc->overlay(); }
  // Logs each message with its virtual time: a message handled 120 ms after start is logged as
  // "120 click".
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sc->loop->now() - sc->start).count();
    sc->log.push_back(std::to_string(ms) + " " + msg);
    return m;
  }
  // Records every key event that reaches the application, whether or not key_msg turns it into a
  // message.
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent& k) {
    sc->keys.push_back(k);
    return sc->key_msg(k);
  }
  // Records the deltas on every call; with Ctrl held the message is "wheel+ctrl", which lets a
  // test tell a Ctrl-wheel that reached the application from one taken as a zoom.
  static std::optional<Msg> on_wheel(const Model&, float dx, float dy, float, float, glimra_entrada::Modifiers m) {
    sc->wheels.emplace_back(dx, dy);
    return m.ctrl ? std::optional<Msg>("wheel+ctrl") : std::optional<Msg>("wheel");
  }
  // Sizes are truncated to int, so a 1600 by 900 resize logs "resize 1600x900".
  static std::optional<Msg> on_resize(const Model&, float w, float h) {
    return "resize " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
  }
};

using glimra_ui_test::at;
using glimra_ui_test::px;

// A full-size root holding one child, so a child placed with at() is hit-tested inside the whole
// window.
V root_with(V child) {
  V r;
  r.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
  r.child(std::move(child));
  return r;
}

using winlayer::CursorMoved;
using winlayer::MouseInput;
using MouseButtonKind = winlayer::MouseButton;

class Input : public ::testing::Test {
 protected:
  // Each test starts from fijar_politica_rueda(false, false), whatever an earlier test in the same
  // process set.
  void SetUp() override {
    sc = &script;
    script.loop = &loop;
    script.start = loop.now();
    glimra_entrada::fijar_politica_rueda(false, false);
  }
  void TearDown() override { sc = nullptr; }

  // Events at a time after the start (the first frame has been drawn by then).
  void at_ms(int ms, winlayer::WindowEvent e) {
    // All events go to window 1 at an absolute point on the virtual clock, so events at the same
    // ms keep their push order.
    loop.push_at(script.start + std::chrono::milliseconds(ms), 1, std::move(e));
  }
  void move(int ms, double x, double y) { at_ms(ms, CursorMoved{0, x, y}); }
  void press(int ms, MouseButtonKind b = MouseButtonKind::Left) { at_ms(ms, MouseInput{0, b, true}); }
  void release(int ms, MouseButtonKind b = MouseButtonKind::Left) { at_ms(ms, MouseInput{0, b, false}); }
  // Press and move share a time and the release follows 20 ms later, so a click scheduled at 100
  // is delivered at 120.
  void click(int ms, double x, double y) {
    move(ms, x, y);
    press(ms);
    release(ms + 20);
  }
  void key(int ms, winlayer::Key k, std::optional<std::string> text, bool pressed = true, bool repeat = false) {
    at_ms(ms, winlayer::KeyboardInput{std::move(k), std::move(text), pressed, repeat});
  }
  void mods(int ms, bool shift, bool ctrl) { at_ms(ms, winlayer::ModifiersChanged{{shift, ctrl, false, false}}); }
  // The CloseRequested at end_ms is what ends the loop; run_with must return 0.
  void run(int end_ms = 3000) {
    at_ms(end_ms, winlayer::CloseRequested{});
    ASSERT_EQ(glimra_ui::run_with<InputApp>(loop), 0);
  }

  Script script;
  FakeEventLoop loop;
};

// The press at 300 followed by a 6 px move still clicks, while the press at 400 followed by a 7 px
// move does not, so the limit is inclusive at six pixels.
TEST_F(Input, ClickIsDeliveredAtReleaseAndMovementBeyondSixPixelsCancelsIt) {
  script.view = [] { return root_with(at(100, 100, 200, 200).on_click("click")); };
  click(100, 150, 150);  // still
  move(300, 150, 150);
  press(300);
  move(310, 156, 150);  // 6 px
  release(320);
  move(400, 150, 150);
  press(400);
  move(410, 157, 150);  // 7 px
  release(420);
  run(1000);
  EXPECT_EQ(script.log, (std::vector<std::string>{"120 click", "320 click"}));
}

// on_click_at fires at the press (100), not at the release (500); for the screen node,
// on_press_rect gets its layout rectangle (x 200, width 100) and the plain "plain" click never
// appears.
TEST_F(Input, ClickAtAppliesAtThePressAndTheScreenRectangleClickWinsWithoutMovingFocus) {
  script.view = [] {
    V r;
    r.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    r.child(at(0, 0, 100, 100).on_click_at([](float x, float y) {
      return std::optional<std::string>("at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }));
    V screen = at(200, 0, 100, 50).on_click("plain");
    screen.rare().focus_id = 9;
    screen.rare().on_press_rect =
        glimra_compositor::make_shared_fn<glimra_compositor::MsgBox(glimra_layout::LayoutRect)>(
            [](glimra_layout::LayoutRect rc) {
              return glimra_compositor::MsgBox::of<std::string>("rect " + std::to_string(int(rc.x)) + " " +
                                                                std::to_string(int(rc.width)));
            });
    r.child(std::move(screen));
    // A second focusable node, so the node that Tab focuses shows whether the screen click moved
    // focus.
    V tab_probe = at(400, 0, 10, 10);
    tab_probe.rare().focus_id = 10;
    r.child(std::move(tab_probe));
    return r;
  };
  move(100, 30, 40);
  press(100);
  release(500);
  click(600, 250, 20);
  // Tab from "no focus" goes to the first key, so the screen click did not focus 9.
  key(700, winlayer::Key::of(winlayer::NamedKey::Tab), std::nullopt);
  key(710, winlayer::Key::of(winlayer::NamedKey::Tab), std::nullopt, false);
  run(1000);
  EXPECT_EQ(script.log, (std::vector<std::string>{"100 at 30,40", "600 rect 200 100"}));
  // Tab is consumed (9 is now focused); its release still reaches on_key.
  ASSERT_EQ(script.keys.size(), 1u);
  EXPECT_EQ(script.keys[0].state, glimra_entrada::KeyState::Released);
  EXPECT_EQ(script.keys[0].key, glimra_entrada::LogicalKey(glimra_entrada::SpecialKey::Tab));
}

// One 300 by 300 node with a click, a double tap and the exclusive flag, so a click is held back
// until a double tap is ruled out.
V double_tap_node() {
  V v = at(0, 0, 300, 300).on_click("click").on_double_tap("double").double_tap_exclusive();
  return root_with(std::move(v));
}

// Each case has two taps gap_ms apart, the second dx pixels to the right; each case runs on a
// fresh Script and loop.
TEST_F(Input, ExclusiveDoubleTapAgainstDeferredClicks) {
  struct Case {
    int gap_ms;
    double dx;
    std::vector<std::string> want;
  };
  for (const Case& c :
       {Case{300, 10, {"400 double"}}, Case{500, 0, {"500 click", "1000 click"}}, Case{300, 17, {"800 click"}}}) {
    Script s;
    FakeEventLoop l;
    sc = &s;
    s.loop = &l;
    s.start = l.now();
    s.view = double_tap_node;
    auto push = [&](int ms, winlayer::WindowEvent e) {
      l.push_at(s.start + std::chrono::milliseconds(ms), 1, std::move(e));
    };
    push(100, CursorMoved{0, 50, 50});
    push(100, MouseInput{0, MouseButtonKind::Left, true});
    push(150, MouseInput{0, MouseButtonKind::Left, false});
    push(100 + c.gap_ms, CursorMoved{0, 50 + c.dx, 50});
    push(100 + c.gap_ms, MouseInput{0, MouseButtonKind::Left, true});
    push(150 + c.gap_ms, MouseInput{0, MouseButtonKind::Left, false});
    push(2000, winlayer::CloseRequested{});
    ASSERT_EQ(glimra_ui::run_with<InputApp>(l), 0);
    EXPECT_EQ(s.log, c.want) << c.gap_ms << " ms, " << c.dx << " px";
  }
  // Points sc back at the fixture's Script, since the looped Script s has gone out of scope.
  sc = &script;
}

// The press at 100 yields "long" at 600 when the later move is 0 or 8 px; a 9 px move cancels it,
// and the release at 900 adds nothing.
TEST_F(Input, LongPressFiresAtFiveHundredMillisecondsUnlessMovedMoreThanEightPixels) {
  for (double moved : {0.0, 8.0, 9.0}) {
    Script s;
    FakeEventLoop l;
    sc = &s;
    s.loop = &l;
    s.start = l.now();
    s.view = [] {
      V v = at(0, 0, 300, 300);
      v.rare().on_long_press = glimra_compositor::MsgBox::of<std::string>("long");
      return root_with(std::move(v));
    };
    auto push = [&](int ms, winlayer::WindowEvent e) {
      l.push_at(s.start + std::chrono::milliseconds(ms), 1, std::move(e));
    };
    push(100, CursorMoved{0, 50, 50});
    push(100, MouseInput{0, MouseButtonKind::Left, true});
    push(200, CursorMoved{0, 50, 50 + moved});
    push(900, MouseInput{0, MouseButtonKind::Left, false});
    push(1000, winlayer::CloseRequested{});
    ASSERT_EQ(glimra_ui::run_with<InputApp>(l), 0);
    EXPECT_EQ(s.log, moved > 8 ? std::vector<std::string>{} : std::vector<std::string>{"600 long"}) << moved;
  }
  sc = &script;
}

// Ten samples 10 ms apart, each carrying 10 and 0, are trimmed to kDragSamples by dropping the
// oldest, the same way the test's loop does it.
TEST(DragVelocity, KeepsEightSamplesOfTheLastHundredMilliseconds) {
  glimra_ui::DragState d;
  const glimra_ui::Instant t0{std::chrono::hours(1)};
  for (int i = 1; i <= 10; ++i) {
    d.samples.push_back({t0 + std::chrono::milliseconds(10 * i), 10, 0});
    if (d.samples.size() > glimra_ui::kDragSamples) d.samples.erase(d.samples.begin());
  }
  EXPECT_EQ(d.samples.size(), 8u);
  // The eight kept samples run from 30 ms to 100 ms; read at 110 ms that is 80 px over 80 ms, or
  // 1000 px/s.
  auto [vx, vy] = glimra_ui::compute_drag_velocity(d, t0 + 110ms);
  EXPECT_NEAR(vx, 1000.0f, 0.01f);  // 80 px over the 80 ms since the first kept sample
  EXPECT_EQ(vy, 0.0f);
  // 101 ms after the newest sample nothing counts as recent, so the velocity is zero; an empty
  // DragState also gives zero.
  EXPECT_EQ(glimra_ui::compute_drag_velocity(d, t0 + 100ms + 101ms), (std::pair{0.0f, 0.0f}));
  EXPECT_EQ(glimra_ui::compute_drag_velocity(glimra_ui::DragState{}, t0), (std::pair{0.0f, 0.0f}));
}

// Both limits are inclusive: 400 ms and 16 px qualify, while one nanosecond or 0.01 px more does
// not, and no earlier tap never qualifies.
TEST(DoubleTap, WindowIsFourHundredMillisecondsAndSixteenPixels) {
  const glimra_ui::Instant t0{std::chrono::hours(1)};
  const std::optional<glimra_ui::LastTap> last = glimra_ui::LastTap{t0, {0, 0}};
  EXPECT_TRUE(glimra_ui::double_tap_qualifies(last, t0 + 400ms, 16, 0));
  EXPECT_FALSE(glimra_ui::double_tap_qualifies(last, t0 + 400ms + 1ns, 0, 0));
  EXPECT_FALSE(glimra_ui::double_tap_qualifies(last, t0, 16.01, 0));
  EXPECT_TRUE(glimra_ui::double_tap_qualifies(last, t0 - 5ms, 0, 0));  // an earlier "now" counts as zero
  EXPECT_FALSE(glimra_ui::double_tap_qualifies(std::nullopt, t0, 0, 0));
}

// A velocity-drag node that logs its calls.
V fling_node() {
  V v = at(0, 0, 400, 400);
  // on_drag_fling gets a done flag and two values, logged rounded as "move a,b" or "end a,b".
  v.rare().on_drag_fling =
      glimra_compositor::make_shared_fn<glimra_compositor::MsgBox(bool, float, float)>([](bool done, float a, float b) {
        return glimra_compositor::MsgBox::of<std::string>((done ? "end " : "move ") +
                                                          std::to_string(static_cast<int>(std::lround(a))) + "," +
                                                          std::to_string(static_cast<int>(std::lround(b))));
      });
  return root_with(std::move(v));
}

// Ten 10 px moves 10 ms apart log "move 10,0" from 110 to 200, and the release at 210 logs "end
// 1000,0" (10 px per 10 ms); the second drag logs one move and then ends at the focus loss.
TEST_F(Input, VelocityDragReportsItsReleaseVelocityAndFocusLossEndsItWithoutADrop) {
  script.view = fling_node;
  move(100, 10, 10);
  press(100);
  for (int i = 1; i <= 10; ++i) move(100 + 10 * i, 10 + 10 * i, 10);
  release(210);
  // A second drag ended by the window losing focus: zero deltas.
  move(300, 10, 10);
  press(300);
  move(310, 30, 10);
  at_ms(320, winlayer::Focused{false});
  release(330);
  run(1000);
  // The release after the focus loss finds no drag left to end.
  ASSERT_EQ(script.log.size(), 13u);
  EXPECT_EQ(script.log[0], "110 move 10,0");
  EXPECT_EQ(script.log[10], "210 end 1000,0");
  EXPECT_EQ(script.log[11], "310 move 20,0");
  EXPECT_EQ(script.log[12], "320 end 0,0");
}

// Going by these cases, 40 pixels make 2 lines; by default dy is negated, the first policy flag
// reverses the sign for line input, the second reverses it for pixel input, and a NaN or infinite
// delta becomes 0.
TEST(Wheel, LinesAndPixelsWithTheDirectionPolicy) {
  using U = winlayer::MouseWheel::Unit;
  struct Case {
    winlayer::MouseWheel w;
    std::pair<bool, bool> natural;
    std::pair<float, float> want;
  };
  for (const Case& c :
       {Case{{U::Pixels, 0, 40}, {false, false}, {0, -2}}, Case{{U::Pixels, 0, 40}, {false, true}, {0, 2}},
        Case{{U::Pixels, 0, 40}, {true, false}, {0, -2}}, Case{{U::Lines, 1, 1}, {false, false}, {1, -1}},
        Case{{U::Lines, 1, 1}, {true, false}, {-1, 1}}, Case{{U::Lines, NAN, INFINITY}, {false, false}, {0, 0}}}) {
    EXPECT_EQ(glimra_ui::wheel_lines(c.w, c.natural), c.want) << c.w.dx << "," << c.w.dy;
  }
}

// The Ctrl-wheel over the node calls on_scale with phase 1 and a factor of 1.1 to the power of the
// line delta; the one at 500,500 reaches on_wheel as (0, 1), with the line sign reversed.
TEST_F(Input, CtrlWheelOverAScaleHandlerZoomsOtherwiseTheDeltaReachesOnWheel) {
  script.view = [] {
    V r;
    r.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    V z = at(0, 0, 100, 100);
    z.rare().on_scale = glimra_compositor::make_shared_fn<glimra_compositor::MsgBox(glimra_compositor::GesturePhase,
                                                                                    float, float, float)>(
        [](glimra_compositor::GesturePhase ph, float f, float, float) {
          return glimra_compositor::MsgBox::of<std::string>("scale " + std::to_string(static_cast<int>(ph)) + " " +
                                                            std::to_string(f));
        });
    // A child covering the same square, so the pointer hits the child while the scale handler sits
    // on its parent.
    V sc_node = at(0, 0, 100, 100);
    z.child(std::move(sc_node));
    r.child(std::move(z));
    return r;
  };
  move(100, 50, 50);
  mods(100, false, true);
  at_ms(100, winlayer::MouseWheel{winlayer::MouseWheel::Unit::Lines, 0, -1});  // one line down
  move(200, 500, 500);
  at_ms(200, winlayer::MouseWheel{winlayer::MouseWheel::Unit::Lines, 0, -1});
  run(1000);
  ASSERT_EQ(script.log.size(), 2u);
  EXPECT_EQ(script.log[0], "100 scale 1 " + std::to_string(std::pow(1.1f, -1.0f)));
  EXPECT_EQ(script.log[1], "200 wheel+ctrl");
  EXPECT_EQ(script.wheels, (std::vector<std::pair<float, float>>{{0, 1}}));
}

// The two wheel turns at 120 come while no render cache exists; on_wheel is called once with their
// sum, 1 + 2 lines giving (0, 3).
TEST_F(Input, WheelTurnsWithoutARenderCacheWaitForTheNextFrameSummed) {
  script.view = [] { return root_with(at(0, 0, 100, 100).on_click("c")); };
  move(100, 500, 500);
  click(100, 50, 50);  // its message drops the render cache at the release
  at_ms(120, winlayer::MouseWheel{winlayer::MouseWheel::Unit::Lines, 0, -1});
  at_ms(120, winlayer::MouseWheel{winlayer::MouseWheel::Unit::Lines, 0, -2});
  run(1000);
  EXPECT_EQ(script.wheels, (std::vector<std::pair<float, float>>{{0, 3}}));
}

// The arrow pressed at 100 first repeats at 700, then every 40 ms (740, 780); Shift at 810 stops
// the next one, due at 820. The first event seen is the plain press.
TEST_F(Input, HeldArrowRepeatsEveryFortyMillisecondsFromSixHundredUntilShift) {
  using winlayer::Key;
  using winlayer::NamedKey;
  script.key_msg = [](const glimra_entrada::KeyEvent& k) -> std::optional<std::string> {
    return k.repeat ? std::optional<std::string>("repeat") : std::nullopt;
  };
  key(100, Key::of(NamedKey::ArrowRight), std::nullopt);
  mods(810, true, false);
  key(810, Key::of(NamedKey::Shift), std::nullopt);  // stops the repeat
  key(1000, Key::of(NamedKey::ArrowRight), std::nullopt, false);
  run(1500);
  EXPECT_EQ(script.log, (std::vector<std::string>{"700 repeat", "740 repeat", "780 repeat"}));
  EXPECT_FALSE(script.keys.front().repeat);
}

// A held "a" repeats with its text at 700, 740, 780 and 820, and its release at 850 ends the
// repeat; the Ctrl-held press from 1000 to 1900 has no text and never repeats.
TEST_F(Input, RepeatTimesAndTextKeysWithAndWithoutCtrl) {
  script.key_msg = [](const glimra_entrada::KeyEvent& k) -> std::optional<std::string> {
    if (!k.repeat) return std::nullopt;
    return "repeat " + (k.text ? *k.text : std::string("-"));
  };
  using winlayer::Key;
  key(100, Key::character("a"), "a");
  key(850, Key::character("a"), "a", false);
  mods(900, false, true);
  key(1000, Key::character("a"), std::nullopt);  // Ctrl held: no text, no repeat
  key(1900, Key::character("a"), std::nullopt, false);
  run(2500);
  EXPECT_EQ(script.log, (std::vector<std::string>{"700 repeat a", "740 repeat a", "780 repeat a", "820 repeat a"}));
}

// Once the platform sends a repeat of its own, the later press held for 1.5 s arms no synthetic
// repeat, so only event 1 carries the repeat flag.
TEST_F(Input, AfterOnePlatformRepeatNoSyntheticRepeatIsArmed) {
  using winlayer::Key;
  using winlayer::NamedKey;
  key(100, Key::of(NamedKey::ArrowLeft), std::nullopt);
  key(300, Key::of(NamedKey::ArrowLeft), std::nullopt, true, true);  // the platform's own
  key(400, Key::of(NamedKey::ArrowLeft), std::nullopt, false);
  key(500, Key::of(NamedKey::ArrowLeft), std::nullopt);
  key(2000, Key::of(NamedKey::ArrowLeft), std::nullopt, false);
  run(2500);
  // Press, the platform's repeat, release, press, release: nothing synthetic in 1.5 s of holding.
  ASSERT_EQ(script.keys.size(), 5u);
  for (std::size_t i = 0; i < script.keys.size(); ++i) EXPECT_EQ(script.keys[i].repeat, i == 1) << i;
}

// A 400 by 40 text node reading "hola mundo" with selectable_id 77, so it can be selected by
// dragging.
V selectable_text() {
  V t = at(0, 0, 400, 40).text("hola mundo", 20, glimra_compositor::Color{1, 1, 1, 1});
  t.rare().selectable_id = 77;
  return root_with(std::move(t));
}

// Two copies are expected, from Ctrl+C and from Ctrl+Shift+C, and neither press reaches on_key;
// on_key sees only the first release and the final Ctrl+C, pressed after the selection has been
// cleared.
TEST_F(Input, CtrlCCopiesTheSelectedSubstringWithoutOnKeyElseOnKeySeesCtrlC) {
  script.view = selectable_text;
  move(100, 1, 20);
  press(100);
  move(100, 399, 20);  // to the end of the text, in the same pass: before any frame rebuilds the cache
  release(140);
  mods(200, false, true);
  key(200, winlayer::Key::character("c"), std::nullopt);
  key(210, winlayer::Key::character("c"), std::nullopt, false);
  mods(250, true, true);
  key(260, winlayer::Key::character("C"), std::nullopt);  // Ctrl+Shift+C, an upper-case layout
  // A press on empty space clears the selection: Ctrl+C then reaches on_key.
  mods(300, false, false);
  click(300, 600, 600);
  mods(400, false, true);
  key(400, winlayer::Key::character("c"), std::nullopt);
  run(1000);
  EXPECT_EQ(loop.fake_clipboard.text, "hola mundo");
  EXPECT_EQ(loop.fake_clipboard.sets, 2);
  ASSERT_EQ(script.keys.size(), 2u);  // the first release and the last press
  EXPECT_EQ(script.keys[0].state, glimra_entrada::KeyState::Released);
  EXPECT_EQ(script.keys[1].key, glimra_entrada::LogicalKey(std::string("c")));
  EXPECT_TRUE(script.keys[1].modifiers.ctrl);
}

// Neither input-method event reaches on_key or logs anything, while the resize arrives as "resize
// 1600x900".
TEST_F(Input, InputMethodTextIsDroppedAndResizeReachesTheApplication) {
  at_ms(100, winlayer::ImeCommit{"á"});
  at_ms(100, winlayer::ImePreedit{"´"});
  at_ms(200, winlayer::Resized{1600, 900});
  run(500);
  EXPECT_TRUE(script.keys.empty());
  EXPECT_EQ(script.msgs(), (std::vector<std::string>{"resize 1600x900"}));
}

// Node a logs enter and leave and b logs only enter, since b has no leave handler; the window's
// cursor is set to Pointer and then to Text, and moving onto empty space adds no further cursor.
TEST_F(Input, HoverSetsTheCursorAndEnterLeaveFireWithOrWithoutAHoverFill) {
  script.view = [] {
    V r;
    r.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    V a = at(0, 0, 100, 100).on_pointer_enter("enter a").on_pointer_leave("leave a").cursor(CursorShape::Pointer);
    a.hover_fill() = glimra_compositor::Color{1, 0, 0, 1};
    r.child(std::move(a));
    r.child(at(200, 0, 100, 100).on_pointer_enter("enter b").cursor(CursorShape::Text));  // no hover fill
    return r;
  };
  move(100, 50, 50);
  move(200, 250, 50);
  move(300, 600, 600);
  run(500);
  EXPECT_EQ(script.msgs(), (std::vector<std::string>{"enter a", "leave a", "enter b"}));
  EXPECT_EQ(loop.window(1)->cursors(),
            (std::vector<winlayer::CursorIcon>{winlayer::CursorIcon::Pointer, winlayer::CursorIcon::Text}));
}

// A sidebar that reveals on enter and hides on leave, as the dock sidebar does: its own buttons
// (hover-filled, with messages of their own) and a child hanging outside it keep it entered; the
// tree rebuilt in between (its strip grows into the panel at the same place) changes nothing.
TEST_F(Input, EnterAndLeaveFollowAChainOfHoveredAncestors) {
  script.view = [] {
    bool shown = false;
    // Replays the log to rebuild the state: "reveal" shows the panel and "hide" hides it, so the
    // sequence reveal, in button, out button still leaves it shown.
    for (const auto& l : sc->log) shown = l.ends_with("reveal") || (shown && !l.ends_with("hide"));
    V r;
    r.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    if (!shown) {
      r.child(at(0, 0, 5, 400).on_pointer_enter("reveal"));  // the strip: enter only
      return r;
    }
    V panel = at(0, 0, 200, 400).on_pointer_enter("reveal").on_pointer_leave("hide");
    V button = at(20, 20, 100, 30).on_pointer_enter("in button").on_pointer_leave("out button");
    button.hover_fill() = glimra_compositor::Color{1, 0, 0, 1};
    // The second child spans x 190 to 290, partly outside the 200 px panel, so the pointer at x
    // 250 is over the panel's child but not over the panel itself.
    panel.child(std::move(button)).child(at(190, 300, 100, 50));  // hangs out to x = 290
    r.child(std::move(panel));
    return r;
  };
  move(100, 2, 100);    // onto the strip
  move(200, 100, 100);  // inside the panel it became
  move(300, 50, 30);    // onto its button
  move(400, 60, 80);    // back onto the panel
  move(500, 250, 320);  // onto the child outside the panel
  move(600, 250, 200);  // out
  move(700, 2, 100);    // onto the strip again
  run(1000);
  // The rebuilt tree at 200 does not fire reveal again, going back from the button to the panel
  // does not reveal again, the outside child keeps the panel entered, and only the move out hides
  // it.
  EXPECT_EQ(script.msgs(), (std::vector<std::string>{"reveal", "in button", "out button", "hide", "reveal"}));
}

// Under an overlay the main tree's entered nodes wait: nothing leaves when the overlay opens,
// and what the pointer left meanwhile leaves once it is gone.
TEST_F(Input, AnOverlayHoldsTheMainTreesEnteredNodesUntilItCloses) {
  script.view = [] { return root_with(at(0, 0, 200, 200).on_pointer_enter("enter").on_pointer_leave("leave")); };
  // The overlay is shown while the newest log entry ends in "enter", and the "close" message makes
  // it disappear.
  script.overlay = []() -> std::optional<V> {
    const auto& m = sc->log;
    if (m.empty() || !m.back().ends_with("enter")) return std::nullopt;
    return root_with(at(300, 300, 100, 100).on_click("close"));
  };
  move(100, 50, 50);  // enter: the overlay opens
  move(200, 60, 60);
  move(300, 350, 350);  // away, over the overlay: the main tree waits
  press(400);
  release(420);         // "close" shuts the overlay
  move(500, 355, 355);  // now the main tree's node is left
  run(800);
  // "leave" is logged only after the overlay closes, although the pointer left the node at 300.
  EXPECT_EQ(script.msgs(), (std::vector<std::string>{"enter", "close", "leave"}));
}

}  // namespace
