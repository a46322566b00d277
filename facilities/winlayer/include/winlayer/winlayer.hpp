#pragma once
// The toolkit's window and event-loop layer: windows, a loop that calls a handler (resumed,
// window events, wake-ups, about-to-wait with its control flow), and a thread-safe waker.
// Implemented over SDL2 (create_sdl_event_loop) and by a scripted fake (FakeEventLoop).
// A window is asked for in logical pixels and made that size times the desktop's scale factor;
// every size and position it reports afterwards is in physical pixels.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "gpu/gpu.hpp"

namespace winlayer {

using WindowId = std::uint64_t;
using Clock = std::chrono::steady_clock;

struct WindowAttributes {
  std::string title;
  std::uint32_t width = 800, height = 600;  // logical pixels
  bool visible = true;
  bool resizable = true;
};

// The 19 pointer shapes, in the toolkit's order. SDL has twelve of them; grab, grabbing, help and
// the two zooms are small colour cursors of our own.
enum class CursorIcon : std::uint8_t {
  Default,
  Pointer,
  Text,
  Crosshair,
  Move,
  Grab,
  Grabbing,
  NotAllowed,
  Wait,
  Progress,
  Help,
  ColResize,
  RowResize,
  EwResize,
  NsResize,
  NeswResize,
  NwseResize,
  ZoomIn,
  ZoomOut
};
inline constexpr int kCursorIcons = 19;

class Window {
 public:
  virtual ~Window() = default;
  virtual WindowId id() const = 0;
  virtual gpu::Size2u inner_size() const = 0;  // physical pixels
  // Physical pixels per logical pixel: the desktop's scale (desktop_scale).
  virtual double scale_factor() const { return 1.0; }
  virtual std::string title() const = 0;
  virtual void set_visible(bool visible) = 0;
  virtual bool is_visible() const = 0;
  virtual void set_inner_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual void set_minimized(bool minimized) = 0;
  virtual bool is_minimized() const = 0;
  // Borderless fullscreen on the window's current monitor (true) or back to windowed (false).
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual bool is_fullscreen() const = 0;
  // Brings the window to the front and activates it, unless it is minimised or hidden.
  virtual void focus_window() = 0;
  // Coalesced: any number of requests before the loop's next pass give one RedrawRequested.
  virtual void request_redraw() = 0;
  virtual void set_cursor(CursorIcon icon) = 0;
  // What the GPU layer needs to make a surface for this window.
  virtual gpu::NativeWindow native() const = 0;
  // The top-left corner of the inner area on the screen, in physical pixels.
  virtual std::pair<std::int32_t, std::int32_t> position() const { return {0, 0}; }
  // Destroyed by someone else (another client, the window manager): nothing can be drawn to it
  // any more. Its destruction also arrives as a CloseRequested event.
  virtual bool destroyed() const { return false; }
};

struct RedrawRequested {
  // The window system asked (the window was uncovered or shown): its pixels must be drawn again
  // even when nothing changed.
  bool exposed = false;
  friend bool operator==(RedrawRequested, RedrawRequested) = default;
};
struct Resized {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(Resized, Resized) = default;
};
// The desktop's scale factor changed; the window is resized to keep its logical size, which
// arrives as a Resized event of its own.
struct ScaleFactorChanged {
  double scale = 1;
  friend bool operator==(ScaleFactorChanged, ScaleFactorChanged) = default;
};
struct Focused {
  bool focused = false;
  friend bool operator==(Focused, Focused) = default;
};
// The inner area's new top-left corner on the screen.
struct Moved {
  std::int32_t x = 0, y = 0;
  friend bool operator==(Moved, Moved) = default;
};
struct CloseRequested {
  friend bool operator==(CloseRequested, CloseRequested) = default;
};
// Pointer and touch positions are physical pixels from the window's top-left corner.
using DeviceId = std::uint64_t;
struct CursorMoved {
  DeviceId device = 0;
  double x = 0, y = 0;
  friend bool operator==(CursorMoved, CursorMoved) = default;
};
enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };
struct MouseInput {
  DeviceId device = 0;
  MouseButton button = MouseButton::Left;
  bool pressed = false;
  friend bool operator==(MouseInput, MouseInput) = default;
};
enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };
struct Touch {
  DeviceId device = 0;
  std::uint64_t finger = 0;
  TouchPhase phase = TouchPhase::Started;
  double x = 0, y = 0;
  friend bool operator==(Touch, Touch) = default;
};
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, meta = false;  // meta: the logo key
  friend bool operator==(Modifiers, Modifiers) = default;
};
// Delivered before the key or pointer event in which the state is first seen to differ.
struct ModifiersChanged {
  Modifiers modifiers;
  friend bool operator==(ModifiersChanged, ModifiersChanged) = default;
};

enum class NamedKey : std::uint8_t {
  Enter,
  Escape,
  Backspace,
  Tab,
  Space,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Shift,
  Control,
  Alt,
  Meta,
  CapsLock,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Other,  // any other named key
};

// The logical key: a named key, the character text the layout gives, an unidentified key (with
// its platform code) or a dead key (with its character when known).
struct Key {
  enum class Kind : std::uint8_t { Named, Character, Unidentified, Dead };
  Kind kind = Kind::Unidentified;
  NamedKey named = NamedKey::Other;
  std::string text;        // Character; Dead (may be empty)
  std::uint32_t code = 0;  // Unidentified
  static Key of(NamedKey k) { return {Kind::Named, k, {}, 0}; }
  static Key character(std::string t) { return {Kind::Character, NamedKey::Other, std::move(t), 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// A key press or release. `text` is what the key produces (dead-key and compose letters
// included): the text the platform delivers right after the press belongs to it.
struct KeyboardInput {
  Key logical;
  std::optional<std::string> text;
  bool pressed = true;
  bool repeat = false;  // a repeat generated by the platform
  friend bool operator==(const KeyboardInput&, const KeyboardInput&) = default;
};
// Input-method composition and text not paired with a key press.
struct ImePreedit {
  std::string text;
  friend bool operator==(const ImePreedit&, const ImePreedit&) = default;
};
struct ImeCommit {
  std::string text;
  friend bool operator==(const ImeCommit&, const ImeCommit&) = default;
};

// Line deltas come from wheels with notches, pixel deltas from touchpads. A positive y means the
// wheel turned away from the user (the content is to move down). SDL reports lines only.
struct MouseWheel {
  enum class Unit : std::uint8_t { Lines, Pixels };
  Unit unit = Unit::Lines;
  double dx = 0, dy = 0;
  friend bool operator==(MouseWheel, MouseWheel) = default;
};
enum class GesturePhase : std::uint8_t { Started, Moved, Ended, Cancelled };
// Touchpad gestures (not delivered by SDL): a scale delta, a rotation delta in degrees.
struct Pinch {
  GesturePhase phase = GesturePhase::Started;
  double delta = 0;
  friend bool operator==(Pinch, Pinch) = default;
};
struct Rotation {
  GesturePhase phase = GesturePhase::Started;
  double delta = 0;
  friend bool operator==(Rotation, Rotation) = default;
};
struct DroppedFile {
  std::string path;
  friend bool operator==(const DroppedFile&, const DroppedFile&) = default;
};

using WindowEvent = std::variant<RedrawRequested, Resized, Focused, CloseRequested, CursorMoved, MouseInput, Touch,
                                 ModifiersChanged, KeyboardInput, ImePreedit, ImeCommit, MouseWheel, Pinch, Rotation,
                                 DroppedFile, Moved, ScaleFactorChanged>;

// Plain text on the system clipboard. `get` gives none when it cannot read; an empty text is an
// empty clipboard. `set` reports whether the text was placed.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> get() = 0;
  virtual bool set(const std::string& text) = 0;
};

struct ControlFlow {
  enum class Kind : std::uint8_t { Poll, Wait, WaitUntil };
  Kind kind = Kind::Wait;
  Clock::time_point deadline{};
  static ControlFlow poll() { return {Kind::Poll, {}}; }
  static ControlFlow wait() { return {Kind::Wait, {}}; }
  static ControlFlow wait_until(Clock::time_point t) { return {Kind::WaitUntil, t}; }
};

// Wakes the loop from any thread; wake-ups that arrive before the loop sees the first are
// merged into one `woken` call.
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void wake() = 0;
};

class EventLoop;

struct Handler {
  virtual ~Handler() = default;
  // Once before the first wait (and again after each `suspended`).
  virtual void resumed(EventLoop& loop) = 0;
  virtual void suspended(EventLoop&) {}
  virtual void window_event(EventLoop& loop, WindowId window, const WindowEvent& event) = 0;
  virtual void woken(EventLoop&) {}
  // After each pass over the pending events: how to wait for the next ones.
  virtual ControlFlow about_to_wait(EventLoop&) { return ControlFlow::wait(); }
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual std::expected<std::shared_ptr<Window>, std::string> create_window(const WindowAttributes& attrs) = 0;
  virtual std::shared_ptr<Waker> waker() = 0;
  // Returns when `exit` has been called.
  virtual std::expected<void, std::string> run(Handler& handler) = 0;
  virtual void exit() = 0;
  virtual Clock::time_point now() const = 0;
  // The display the loop's windows live on (headless when it has none yet or never will).
  virtual gpu::DisplayHandle display() const = 0;
  // The system clipboard of the loop's display; null when there is none.
  virtual Clipboard* clipboard() = 0;
};

// The desktop's scale factor as X11 toolkits take it: GLIMRA_SCALE (the toolkit's own override),
// else GDK_SCALE, else the Xft.dpi resource over 96, else 1. A value that is not a number from
// 0.5 to 8 (for GDK_SCALE, not a whole number from 1 to 8) is passed over.
double desktop_scale(const char* glimra_scale, const char* gdk_scale, std::optional<double> xft_dpi);
// Xft.dpi in the text of an X resource database (the root window's RESOURCE_MANAGER), looked up
// as Xft looks it up; none when it is missing or not a number.
std::optional<double> xft_dpi(const char* resources);

// SDL2 on X11 (SDL_VIDEODRIVER=x11 unless the user set the variable). The error is SDL's text,
// for example when there is no display to connect to.
std::expected<std::unique_ptr<EventLoop>, std::string> create_sdl_event_loop();

// A connection to the system clipboard through SDL, independent of any loop; null when the
// display cannot be opened. Other programs read what was set only while some SDL loop (or
// `pump_sdl_events`) runs in this process.
std::shared_ptr<Clipboard> open_sdl_clipboard();
// Lets SDL answer the window system (clipboard requests included) outside a loop.
void pump_sdl_events();

}  // namespace winlayer
