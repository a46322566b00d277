#pragma once
// The toolkit's window and event-loop layer: windows, a loop that calls a handler (resumed,
// window events, wake-ups, about-to-wait with its control flow), and a thread-safe waker.
// Implemented over SDL2 (create_sdl_event_loop) and by a scripted fake (FakeEventLoop).
// Scale factor is 1: sizes are physical pixels.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "gpu/gpu.hpp"

namespace winlayer {

using WindowId = std::uint64_t;
using Clock = std::chrono::steady_clock;

struct WindowAttributes {
  std::string title;
  std::uint32_t width = 800, height = 600;
  bool visible = true;
  bool resizable = true;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual WindowId id() const = 0;
  virtual gpu::Size2u inner_size() const = 0;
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
  // What the GPU layer needs to make a surface for this window.
  virtual gpu::NativeWindow native() const = 0;
};

struct RedrawRequested {
  friend bool operator==(RedrawRequested, RedrawRequested) = default;
};
struct Resized {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(Resized, Resized) = default;
};
struct Focused {
  bool focused = false;
  friend bool operator==(Focused, Focused) = default;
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
using WindowEvent = std::variant<RedrawRequested, Resized, Focused, CloseRequested, CursorMoved, MouseInput, Touch>;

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
};

// SDL2 on X11 (SDL_VIDEODRIVER=x11 unless the user set the variable). The error is SDL's text,
// for example when there is no display to connect to.
std::expected<std::unique_ptr<EventLoop>, std::string> create_sdl_event_loop();

}  // namespace winlayer
