// The SDL2 layer on a private Xvfb server.
#include <gtest/gtest.h>

#include <functional>

#include <thread>

#include "winlayer/winlayer.hpp"
#include "xvfb_testing/xvfb.hpp"
// After our headers: Xlib's macros (Success, None) would break them.
#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winlayer {
namespace {

using namespace std::chrono_literals;

class Sdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when no Xvfb is on PATH.
    if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
    // Started once per process; it points DISPLAY at itself, so the SDL loop created next connects
    // to it.
    auto server = xvfb_testing::shared_server();
    ASSERT_TRUE(server.has_value()) << server.error();
    // Each test gets a fresh loop; the scale test replaces it after changing the server's
    // resources.
    auto l = create_sdl_event_loop();
    ASSERT_TRUE(l.has_value()) << l.error();
    loop = std::move(*l);
  }
  std::unique_ptr<EventLoop> loop;
};

// A handler made of replaceable hooks whose defaults do nothing and wait, so a test sets only the
// hooks it needs.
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
  // The fourth option is false, so the window starts hidden; the non-ASCII title must come back
  // unchanged.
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
  // The loop's display handle and the window's handle share one X connection.
  EXPECT_EQ(loop->display().native_display, n.display.native_display);
}

TEST_F(Sdl, ResizeArrivesAsAnEventAndRedrawsAreCoalesced) {
  auto w = *loop->create_window({"resize", 200, 100, true});
  Script s;
  int redraws = 0;
  std::vector<Resized> sizes;
  const auto deadline = Clock::now() + 5s;
  s.on_resumed = [&](EventLoop&) {
    // The resize and all three redraw requests happen within one callback, inside a single pass.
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
    // Exits once a resize and a redraw have both arrived, or after 5 s, so a lost event fails the
    // assertions instead of hanging; the 20 ms wait_until keeps the deadline checked.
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
    // The thread captures the waker by value, so it does not rely on this lambda's frame; it is
    // joined after run returns.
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
    // Waiting up to the deadline leaves the wake-ups to interrupt the wait; three wake() calls 30
    // ms in must give one woken callback.
    return ControlFlow::wait_until(deadline);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  t.join();
  EXPECT_EQ(woken, 1);
}

// What a window manager sends when the user closes the window.
void send_wm_delete(const gpu::NativeWindow& n) {
  // Uses the loop's own connection, taken from the window's native handle.
  auto* dpy = static_cast<Display*>(n.display.native_display);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<::Window>(n.native_window);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  // data.l[0] holds the WM_DELETE_WINDOW atom and l[1] a timestamp, the form of a close message
  // under WM_PROTOCOLS.
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, X delivers the message to the client that created the window, which
  // is the loop under test.
  XSendEvent(dpy, ev.xclient.window, False, NoEventMask, &ev);
  // Flushes so the message reaches the server without waiting for the loop's next request.
  XFlush(dpy);
}

// Runs the loop until the window's close request reaches the handler (true) or 5 s have passed;
// `act` runs once the loop has started, `meanwhile` on every pass.
bool until_closed(
    EventLoop& loop, const Window& w, const std::function<void()>& act,
    const std::function<void()>& meanwhile = [] {}) {
  Script s;
  bool closed = false;
  const auto deadline = Clock::now() + 5s;
  // act runs from resumed, after run has begun, so whatever it causes is read by this loop.
  s.on_resumed = [&](EventLoop&) { act(); };
  s.on_event = [&](EventLoop& l, WindowId id, const WindowEvent& e) {
    // Only a close for this window counts; other events and windows are ignored.
    if (std::holds_alternative<CloseRequested>(e) && id == w.id()) {
      closed = true;
      l.exit();
    }
  };
  s.next = [&](EventLoop& l) {
    // exit is requested, but meanwhile still runs on this pass.
    if (Clock::now() > deadline) l.exit();
    meanwhile();
    return ControlFlow::wait_until(Clock::now() + 50ms);
  };
  // False when run fails or when the deadline passed with no close request.
  return loop.run(s).has_value() && closed;
}

TEST_F(Sdl, CloseRequestReachesTheHandler) {
  auto w = *loop->create_window({"close", 100, 100, true});
  EXPECT_TRUE(until_closed(*loop, *w, [&] { send_wm_delete(w->native()); }));
}

// Another client destroys the window: the handler hears a close request, the window says it is
// gone, and what is still asked of it (a resize, a redraw, its own destruction) ends nothing.
TEST_F(Sdl, AWindowDestroyedByAnotherClientIsAClosedWindow) {
  auto w = *loop->create_window({"gone", 100, 100, true});
  EXPECT_FALSE(w->destroyed());
  const auto destroy = [&] {
    // A second connection acts as another client, so the destruction does not come through the
    // loop's connection.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, static_cast<::Window>(w->native().native_window));
    XCloseDisplay(other);
  };
  // Resizing and redrawing on every pass after the window is gone must not keep the close request
  // from reaching the handler.
  EXPECT_TRUE(until_closed(*loop, *w, destroy, [&] {
    w->set_inner_size(120, 90);
    w->request_redraw();
  }));
  EXPECT_TRUE(w->destroyed());
  // Destroying the wrapper must not fail the test even though the server no longer has the window.
  w.reset();  // its destruction fails at the server too, and is dropped like the rest
}

TEST_F(Sdl, FingersArriveAsTouchInPixelsAndTheMouseAsPointer) {
  auto w = *loop->create_window({"touch", 200, 100, true});
  const auto id = static_cast<Uint32>(w->id());
  Script s;
  std::vector<WindowEvent> got;
  s.on_resumed = [&](EventLoop&) {
    // Pushes a finger event straight into SDL's queue with touch id 7 and finger id 3; x and y are
    // fractions of the window.
    auto finger = [&](Uint32 type, float x, float y) {
      SDL_Event e{};
      e.type = type;
      e.tfinger.touchId = 7;
      e.tfinger.fingerId = 3;
      e.tfinger.x = x;
      e.tfinger.y = y;
      e.tfinger.windowID = id;
      SDL_PushEvent(&e);
    };
    // Fractions times the 200×100 window give pixels: (0.5, 0.25) becomes (100, 25) and (0.25,
    // 0.5) becomes (50, 50), as the expected Touch events show.
    finger(SDL_FINGERDOWN, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 0.25f, 0.5f);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.windowID = id;
    m.button.button = SDL_BUTTON_RIGHT;
    m.button.which = SDL_TOUCH_MOUSEID;  // synthesised from touch: not a pointer event
    SDL_PushEvent(&m);
    // The same press with which set to 0 comes from a real mouse and must arrive as MouseInput.
    m.button.which = 0;
    SDL_PushEvent(&m);
  };
  s.on_event = [&](EventLoop& l, WindowId, const WindowEvent& e) {
    if (std::holds_alternative<Touch>(e) || std::holds_alternative<MouseInput>(e)) got.push_back(e);
    // Four events are expected: three touches and the one real press; the press made from touch
    // must not appear.
    if (got.size() == 4) l.exit();
  };
  const auto deadline = Clock::now() + 5s;
  s.next = [&](EventLoop& l) {
    if (Clock::now() > deadline) l.exit();
    return ControlFlow::wait_until(Clock::now() + 50ms);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  EXPECT_EQ(
      got, (std::vector<WindowEvent>{Touch{7, 3, TouchPhase::Started, 100, 25}, Touch{7, 3, TouchPhase::Moved, 50, 50},
                                     Touch{7, 3, TouchPhase::Ended, 50, 50}, MouseInput{0, MouseButton::Right, true}}));
}

TEST_F(Sdl, FullscreenAndMinimiseSwitchBackAndForth) {
  auto w = *loop->create_window({"ops", 200, 100, true});
  EXPECT_FALSE(w->is_fullscreen());
  w->set_fullscreen(true);
  EXPECT_TRUE(w->is_fullscreen());
  w->set_fullscreen(false);
  EXPECT_FALSE(w->is_fullscreen());
  w->focus_window();
  // Without a window manager iconifying is only a request; restoring must not fail either way.
  w->set_minimized(true);
  w->set_minimized(false);
  // The window must still report visible after minimising and restoring.
  EXPECT_TRUE(w->is_visible());
}

}  // namespace

namespace {

TEST_F(Sdl, KeyTakesTheTextThatFollowsItModifiersComeFirstAndLoneTextIsInputMethod) {
  auto w = *loop->create_window({"keys", 200, 100, true});
  const auto id = static_cast<Uint32>(w->id());
  Script s;
  std::vector<WindowEvent> got;
  s.on_resumed = [&](EventLoop&) {
    // Builds a key event whose state matches its type: pressed for down, released for up.
    auto key = [&](Uint32 type, SDL_Keycode sym, Uint16 mod) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = id;
      e.key.keysym.sym = sym;
      e.key.keysym.mod = mod;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&e);
    };
    auto text = [&](const char* t) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      e.text.windowID = id;
      // snprintf truncates to SDL's fixed text buffer and always terminates it.
      std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
      SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, 0xF1, KMOD_NONE);  // a composed ñ: the key and its text
    text("ñ");
    text("é");  // no key before it: an input-method commit
    // Pressing Ctrl alone changes the modifiers; the expected list has ModifiersChanged before the
    // Ctrl key event itself.
    key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
    key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);  // no text with Ctrl
    // Releasing Ctrl brings the modifiers back to none, again reported ahead of the key-up.
    key(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    // The wheel is pushed last, and its arrival ends the run, after every earlier pushed event.
    SDL_PushEvent(&wheel);
  };
  s.on_event = [&](EventLoop& l, WindowId, const WindowEvent& e) {
    // Events the window system may add on its own are dropped, so the comparison covers only the
    // pushed input.
    if (std::holds_alternative<RedrawRequested>(e) || std::holds_alternative<Resized>(e) ||
        std::holds_alternative<Focused>(e) || std::holds_alternative<CursorMoved>(e))
      return;
    got.push_back(e);
    if (std::holds_alternative<MouseWheel>(e)) l.exit();
  };
  const auto deadline = Clock::now() + 5s;
  s.next = [&](EventLoop& l) {
    if (Clock::now() > deadline) l.exit();
    return ControlFlow::wait_until(Clock::now() + 50ms);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  // Only the second flag is set: the expected state while left Ctrl is held.
  const Modifiers ctrl{false, true, false, false};
  // Text right after a key joins that key's KeyboardInput, lone text becomes ImeCommit, keys
  // pressed with Ctrl carry no text, and a one-step wheel arrives in lines with y 1.
  EXPECT_EQ(got, (std::vector<WindowEvent>{
                     KeyboardInput{Key::character("ñ"), "ñ", true, false},
                     ImeCommit{"é"},
                     ModifiersChanged{ctrl},
                     KeyboardInput{Key::of(NamedKey::Control), std::nullopt, true, false},
                     KeyboardInput{Key::character("c"), std::nullopt, true, false},
                     ModifiersChanged{Modifiers{}},
                     KeyboardInput{Key::of(NamedKey::Control), std::nullopt, false, false},
                     MouseWheel{MouseWheel::Unit::Lines, 0, 1},
                 }));
}

TEST_F(Sdl, EveryCursorShapeCanBeSetAndTheClipboardHoldsText) {
  auto w = *loop->create_window({"cursors", 200, 100, true});
  // Every index below kCursorIcons is cast to a CursorIcon and set once; none may fail.
  for (int i = 0; i < kCursorIcons; ++i) w->set_cursor(static_cast<CursorIcon>(i));
  Clipboard* c = loop->clipboard();
  ASSERT_NE(c, nullptr);
  // Non-ASCII text must survive the round trip through the clipboard.
  EXPECT_TRUE(c->set("copiado ✓"));
  EXPECT_EQ(c->get(), "copiado ✓");
}

TEST(DesktopScale, OursThenGdkThenXftDpiEachPassedOverWhenUnusable) {
  struct Case {
    const char* ours;
    const char* gdk;
    std::optional<double> dpi;
    double scale;
  };
  // Worked cases: dpi 192 and 144 give 2 and 1.5; "2" as the second argument beats dpi 96; "1.25"
  // as the first beats both; "abc" and "0.1" fall through to the next source; "9", "nan", a second
  // argument of "0" or "1.5", and dpi 12 or 1e9 are passed over, ending at 1 when nothing usable
  // is left.
  const Case cases[] = {
      {nullptr, nullptr, std::nullopt, 1}, {nullptr, nullptr, 192.0, 2},
      {nullptr, nullptr, 144.0, 1.5},      {nullptr, "2", 96.0, 2},
      {"1.25", "2", 192.0, 1.25},          {" 3 ", nullptr, std::nullopt, 3},
      {"abc", "2", std::nullopt, 2},       {"0.1", nullptr, 192.0, 2},
      {"9", nullptr, std::nullopt, 1},     {nullptr, "1.5", 96.0, 1},
      {nullptr, "0", std::nullopt, 1},     {nullptr, nullptr, 12.0, 1},
      {nullptr, nullptr, 1e9, 1},          {"nan", nullptr, std::nullopt, 1},
  };
  // The failure message prints the inputs, with - for a null string and -1 for no dpi.
  for (const Case& c : cases)
    EXPECT_EQ(desktop_scale(c.ours, c.gdk, c.dpi), c.scale)
        << (c.ours ? c.ours : "-") << " " << (c.gdk ? c.gdk : "-") << " " << c.dpi.value_or(-1);
}

TEST(DesktopScale, XftDpiIsReadAsXftLooksItUp) {
  // Accepts Xft.dpi or the wildcard *dpi with a tab or space after the colon; a missing key, a
  // value that is not a number, or null give nullopt.
  EXPECT_EQ(xft_dpi("Xft.dpi:\t192\n"), 192.0);
  EXPECT_EQ(xft_dpi("*dpi: 120\nXcursor.size: 24\n"), 120.0);
  EXPECT_EQ(xft_dpi("Xcursor.size: 24\n"), std::nullopt);
  EXPECT_EQ(xft_dpi("Xft.dpi: many\n"), std::nullopt);
  EXPECT_EQ(xft_dpi(""), std::nullopt);
  EXPECT_EQ(xft_dpi(nullptr), std::nullopt);
}

// The session's resources as xrdb leaves them on the root window; gone again at the end.
class ResourcesOnTheRoot {
 public:
  // Opens a connection of its own to the display in DISPLAY; open() reports whether that worked.
  ResourcesOnTheRoot() : d_(XOpenDisplay(nullptr)) {}
  ~ResourcesOnTheRoot() {
    if (!d_) return;
    // Deleting the property on destruction keeps these resources from reaching later tests.
    XDeleteProperty(d_, DefaultRootWindow(d_), XA_RESOURCE_MANAGER);
    XCloseDisplay(d_);
  }
  void set(const std::string& text) {
    // Replaces the root window's RESOURCE_MANAGER property with the given text as an 8-bit string.
    XChangeProperty(d_, DefaultRootWindow(d_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // XSync waits until the server has applied the change, so a loop created or polled afterwards
    // sees it.
    XSync(d_, False);
  }
  bool open() const { return d_ != nullptr; }

 private:
  Display* d_;
};

// Xft.dpi 192 doubles a window asked for in logical pixels; set back to 96 dpi while the loop
// runs, the window hears of the new scale and keeps its logical size at it.
TEST_F(Sdl, XftDpiScalesWindowsAndAChangeRescalesThem) {
  ResourcesOnTheRoot resources;
  ASSERT_TRUE(resources.open());
  resources.set("Xft.dpi:\t192\n");
  // The old loop is destroyed before a new one is made, so the new loop reads the scale while 192
  // dpi is in place.
  loop.reset();
  auto l = create_sdl_event_loop();
  ASSERT_TRUE(l.has_value()) << l.error();
  loop = std::move(*l);
  auto w = *loop->create_window({"escala", 300, 200, true});
  // 192 / 96 gives scale 2, so the 300×200 logical request becomes 600×400 pixels.
  EXPECT_EQ(w->scale_factor(), 2.0);
  EXPECT_EQ(w->inner_size(), (gpu::Size2u{600, 400}));

  Script s;
  std::vector<double> scales;
  std::vector<Resized> sizes;
  const auto deadline = Clock::now() + 5s;
  // Sets the resources back to 96 dpi while the loop runs.
  s.on_resumed = [&](EventLoop&) { resources.set("Xft.dpi:\t96\nXcursor.size:\t24\n"); };
  s.on_event = [&](EventLoop&, WindowId, const WindowEvent& e) {
    if (auto* c = std::get_if<ScaleFactorChanged>(&e)) scales.push_back(c->scale);
    if (auto* r = std::get_if<Resized>(&e)) sizes.push_back(*r);
  };
  s.next = [&](EventLoop& lp) {
    // Ends once a scale change has arrived and the latest resize is the logical 300×200 at scale
    // 1, or at the deadline.
    if ((!scales.empty() && !sizes.empty() && sizes.back() == Resized{300, 200}) || Clock::now() > deadline) lp.exit();
    return ControlFlow::wait_until(Clock::now() + 20ms);
  };
  ASSERT_TRUE(loop->run(s).has_value());
  // Exactly one scale event is expected, and it is to 1.0.
  EXPECT_EQ(scales, (std::vector<double>{1.0}));
  EXPECT_EQ(w->scale_factor(), 1.0);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (Resized{300, 200}));
}

}  // namespace
}  // namespace winlayer
