#pragma once
// A scripted event loop for tests: events are pushed by the test, time is virtual, windows are
// headless (their GPU surfaces are gpu::testing surfaces) and record what was done to them.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "gpu/testing.hpp"
#include "winlayer/winlayer.hpp"

namespace winlayer {

class FakeWindow final : public Window {
 public:
  // Made at the attributes' logical size times `scale`.
  FakeWindow(WindowId id, const WindowAttributes& attrs, double scale = 1);
  WindowId id() const override { return id_; }
  gpu::Size2u inner_size() const override { return *size_; }
  double scale_factor() const override { return scale_; }
  std::string title() const override { return title_; }
  void set_visible(bool visible) override;
  bool is_visible() const override { return visible_; }
  // Takes the new size at once and queues a Resized event, as a window system would.
  void set_inner_size(std::uint32_t width, std::uint32_t height) override;
  void set_minimized(bool minimized) override { minimized_ = minimized; }
  bool is_minimized() const override { return minimized_; }
  void set_fullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }
  bool is_fullscreen() const override { return fullscreen_; }
  void focus_window() override {
    if (!minimized_ && visible_) ++focus_requests_;
  }
  void request_redraw() override {
    redraw_pending_ = true;
    ++redraw_requests_;
  }
  void set_cursor(CursorIcon icon) override { cursors_.push_back(icon); }
  gpu::NativeWindow native() const override;
  bool destroyed() const override { return destroyed_; }

  // Observations and scripting.
  // Another client destroys the window: from now on `destroyed`, and a CloseRequested is queued.
  void destroy_from_outside();
  const std::vector<CursorIcon>& cursors() const { return cursors_; }
  const std::vector<bool>& visibility_changes() const { return visibility_; }
  int redraw_requests() const { return redraw_requests_; }
  // Times the window was brought to the front.
  int focus_requests() const { return focus_requests_; }
  const std::shared_ptr<gpu::testing::HeadlessScript>& script() const { return script_; }

 private:
  friend class FakeEventLoop;
  WindowId id_;
  std::string title_;
  double scale_ = 1;
  std::shared_ptr<gpu::Size2u> size_;
  bool visible_;
  bool redraw_pending_ = false;
  bool minimized_ = false, fullscreen_ = false, destroyed_ = false;
  int redraw_requests_ = 0, focus_requests_ = 0;
  std::vector<bool> visibility_;
  std::vector<CursorIcon> cursors_;
  std::shared_ptr<gpu::testing::HeadlessScript> script_ = gpu::testing::make_script();
  class FakeEventLoop* loop_ = nullptr;
};

// An in-memory clipboard; `available` false makes it fail like a clipboard that cannot be opened.
class FakeClipboard final : public Clipboard {
 public:
  std::optional<std::string> get() override { return available ? std::optional(text) : std::nullopt; }
  bool set(const std::string& t) override {
    if (!available) return false;
    text = t;
    ++sets;
    return true;
  }
  std::string text;
  bool available = true;
  int sets = 0;
};

class FakeEventLoop final : public EventLoop {
 public:
  FakeEventLoop();
  ~FakeEventLoop() override;
  std::expected<std::shared_ptr<Window>, std::string> create_window(const WindowAttributes& attrs) override;
  std::shared_ptr<Waker> waker() override;
  // Delivers the queued events, wake-ups and redraws pass by pass. While the handler asks to
  // wait until a deadline and nothing is queued, the virtual clock jumps to the deadline; while
  // it asks to wait and nothing is queued, real wake-ups are awaited up to `idle_timeout`,
  // after which run returns (the script has run out). Poll passes go on until `exit`.
  std::expected<void, std::string> run(Handler& handler) override;
  void exit() override { exit_ = true; }
  Clock::time_point now() const override { return now_; }
  gpu::DisplayHandle display() const override { return {}; }
  Clipboard* clipboard() override { return &fake_clipboard; }
  FakeClipboard fake_clipboard;

  // The desktop's scale: windows are made at their logical size times it. A ScaleFactorChanged
  // event pushed for a window is the desktop changing it: on delivery the window takes the new
  // scale and its size keeps the logical one (a Resized event follows).
  double scale = 1;

  void push(WindowId window, WindowEvent event);
  // Delivered in the first pass at or after `at` on the virtual clock; while the handler waits,
  // the clock jumps to the next such event.
  void push_at(Clock::time_point at, WindowId window, WindowEvent event);
  void push_suspend_resume() { suspend_resume_ = true; }
  void advance(Clock::duration d) { now_ += d; }
  Clock::duration idle_timeout = std::chrono::milliseconds(0);
  std::shared_ptr<FakeWindow> window(WindowId id) const;
  // Scripting window creation: the next creations fail with these texts, in order; each window
  // made is first handed to `on_new_window` (to script its GPU surface, for example).
  std::deque<std::string> window_failures;
  std::function<void(FakeWindow&)> on_new_window;

  struct Shared;

 private:
  friend class FakeWindow;
  std::shared_ptr<Shared> shared_;
  std::deque<std::pair<WindowId, WindowEvent>> queue_;
  struct Timed {
    Clock::time_point at;
    WindowId window;
    WindowEvent event;
  };
  std::deque<Timed> timed_;  // in order of `at`, then of pushing
  std::vector<std::shared_ptr<FakeWindow>> windows_;
  Clock::time_point now_;
  WindowId next_id_ = 1;
  bool exit_ = false;
  bool suspend_resume_ = false;
};

}  // namespace winlayer
