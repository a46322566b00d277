// SDL2 windows and event loop. Windows are made without SDL_WINDOW_OPENGL: SDL never touches
// GL; the GPU layer opens EGL on the window's X11 display.
// Our headers first: SDL_syswm.h brings Xlib, whose macros (Success, None) would break them.
#include "winlayer/winlayer.hpp"
// clang-format off
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
// clang-format on

#include <atomic>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace winlayer {

namespace {

// SDL's video subsystem, shut down when the loop and its last window are gone (a window may
// outlive the loop that made it).
struct Video {
  ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, std::shared_ptr<Video> video) : w_(w), id_(SDL_GetWindowID(w)), video_(std::move(video)) {}
  ~SdlWindow() override { SDL_DestroyWindow(w_); }
  WindowId id() const override { return id_; }
  gpu::Size2u inner_size() const override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(w_, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  std::string title() const override { return SDL_GetWindowTitle(w_); }
  void set_visible(bool visible) override { visible ? SDL_ShowWindow(w_) : SDL_HideWindow(w_); }
  bool is_visible() const override { return (SDL_GetWindowFlags(w_) & SDL_WINDOW_SHOWN) != 0; }
  void set_inner_size(std::uint32_t width, std::uint32_t height) override {
    SDL_SetWindowSize(w_, static_cast<int>(width), static_cast<int>(height));
  }
  void set_minimized(bool minimized) override { minimized ? SDL_MinimizeWindow(w_) : SDL_RestoreWindow(w_); }
  bool is_minimized() const override { return (SDL_GetWindowFlags(w_) & SDL_WINDOW_MINIMIZED) != 0; }
  void set_fullscreen(bool fullscreen) override {
    SDL_SetWindowFullscreen(w_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  bool is_fullscreen() const override { return (SDL_GetWindowFlags(w_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  void focus_window() override {
    const Uint32 f = SDL_GetWindowFlags(w_);
    if ((f & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 || (f & SDL_WINDOW_INPUT_FOCUS) != 0) return;
    SDL_RaiseWindow(w_);
  }
  void request_redraw() override { redraw_pending = true; }
  gpu::NativeWindow native() const override {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    gpu::NativeWindow n;
    if (SDL_GetWindowWMInfo(w_, &info) && info.subsystem == SDL_SYSWM_X11) {
      n.display = {gpu::DisplayHandle::Kind::X11, info.info.x11.display};
      n.native_window = static_cast<std::uintptr_t>(info.info.x11.window);
    }
    SDL_Window* w = w_;
    n.inner_size = [w] {
      int pw = 0, ph = 0;
      SDL_GetWindowSizeInPixels(w, &pw, &ph);
      return gpu::Size2u{static_cast<std::uint32_t>(std::max(pw, 0)), static_cast<std::uint32_t>(std::max(ph, 0))};
    };
    return n;
  }

  bool redraw_pending = false;

 private:
  SDL_Window* w_;
  WindowId id_;
  std::shared_ptr<Video> video_;
};

class SdlWaker final : public Waker {
 public:
  SdlWaker(Uint32 type, std::shared_ptr<std::atomic<bool>> pending) : type_(type), pending_(std::move(pending)) {}
  void wake() override {
    if (pending_->exchange(true)) return;  // one event in flight is enough
    SDL_Event e{};
    e.type = type_;
    SDL_PushEvent(&e);
  }

 private:
  Uint32 type_;
  std::shared_ptr<std::atomic<bool>> pending_;
};

class SdlEventLoop final : public EventLoop {
 public:
  SdlEventLoop(Uint32 wake_type, std::shared_ptr<Video> video) : wake_type_(wake_type), video_(std::move(video)) {}

  std::expected<std::shared_ptr<Window>, std::string> create_window(const WindowAttributes& a) override {
    Uint32 flags = a.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (a.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* w = SDL_CreateWindow(a.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     static_cast<int>(a.width), static_cast<int>(a.height), flags);
    if (!w) return std::unexpected(std::string(SDL_GetError()));
    auto win = std::make_shared<SdlWindow>(w, video_);
    windows_[win->id()] = win;
    return win;
  }

  std::shared_ptr<Waker> waker() override { return std::make_shared<SdlWaker>(wake_type_, wake_pending_); }

  std::expected<void, std::string> run(Handler& handler) override {
    exit_ = false;
    handler.resumed(*this);
    ControlFlow flow = ControlFlow::poll();
    while (!exit_) {
      SDL_Event e;
      bool have = false;
      if (any_redraw() || flow.kind == ControlFlow::Kind::Poll) {
        have = SDL_PollEvent(&e) != 0;
      } else if (flow.kind == ControlFlow::Kind::WaitUntil) {
        const auto left = flow.deadline - Clock::now();
        // Rounded up to whole milliseconds, so the deadline has passed when the wait ends.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        have = ms > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(ms, 1 << 30))) != 0
                      : SDL_PollEvent(&e) != 0;
      } else {
        have = SDL_WaitEvent(&e) != 0;
      }
      while (have && !exit_) {
        dispatch(handler, e);
        have = SDL_PollEvent(&e) != 0;
      }
      for (auto& [id, w] : std::vector(windows_.begin(), windows_.end())) {
        if (exit_) break;
        auto sw = w.lock();
        if (sw && std::exchange(sw->redraw_pending, false)) handler.window_event(*this, id, RedrawRequested{});
      }
      if (exit_) break;
      flow = handler.about_to_wait(*this);
    }
    return {};
  }

  void exit() override { exit_ = true; }
  Clock::time_point now() const override { return Clock::now(); }

  gpu::DisplayHandle display() const override {
    for (const auto& [id, w] : windows_)
      if (auto sw = w.lock()) return sw->native().display;
    return {};
  }

 private:
  bool any_redraw() const {
    for (const auto& [id, w] : windows_)
      if (auto sw = w.lock(); sw && sw->redraw_pending) return true;
    return false;
  }

  void dispatch(Handler& handler, const SDL_Event& e) {
    if (e.type == wake_type_) {
      wake_pending_->store(false);
      handler.woken(*this);
      return;
    }
    switch (e.type) {
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touch arrives as touch
        handler.window_event(*this, e.motion.windowID,
                             CursorMoved{e.motion.which, double(e.motion.x), double(e.motion.y)});
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        MouseButton b = MouseButton::Other;
        if (e.button.button == SDL_BUTTON_LEFT) b = MouseButton::Left;
        if (e.button.button == SDL_BUTTON_RIGHT) b = MouseButton::Right;
        if (e.button.button == SDL_BUTTON_MIDDLE) b = MouseButton::Middle;
        handler.window_event(*this, e.button.windowID, MouseInput{e.button.which, b, e.type == SDL_MOUSEBUTTONDOWN});
        return;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: touch(handler, e.tfinger, e.type); return;
      default: break;
    }
    if (e.type != SDL_WINDOWEVENT) return;
    const WindowId id = e.window.windowID;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        handler.window_event(
            *this, id, Resized{static_cast<std::uint32_t>(e.window.data1), static_cast<std::uint32_t>(e.window.data2)});
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        if (auto it = windows_.find(id); it != windows_.end())
          if (auto sw = it->second.lock()) sw->redraw_pending = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: handler.window_event(*this, id, Focused{true}); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: handler.window_event(*this, id, Focused{false}); break;
      case SDL_WINDOWEVENT_CLOSE: handler.window_event(*this, id, CloseRequested{}); break;
      default: break;
    }
  }

  // SDL gives finger positions as fractions of the window.
  void touch(Handler& handler, const SDL_TouchFingerEvent& f, Uint32 type) {
    auto it = windows_.find(f.windowID);
    auto sw = it == windows_.end() ? nullptr : it->second.lock();
    if (!sw) return;
    const gpu::Size2u size = sw->inner_size();
    const TouchPhase phase = type == SDL_FINGERDOWN ? TouchPhase::Started
                             : type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
    handler.window_event(*this, f.windowID,
                         Touch{static_cast<DeviceId>(f.touchId), static_cast<std::uint64_t>(f.fingerId), phase,
                               double(f.x) * size.width, double(f.y) * size.height});
  }

  Uint32 wake_type_;
  std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
  std::unordered_map<WindowId, std::weak_ptr<SdlWindow>> windows_;
  bool exit_ = false;
  std::shared_ptr<Video> video_;
};

}  // namespace

std::expected<std::unique_ptr<EventLoop>, std::string> create_sdl_event_loop() {
  // X11 only (Wayland sessions go through XWayland): EGL is opened on the X11 display.
  setenv("SDL_VIDEODRIVER", "x11", 0);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Touch is delivered as touch; the runtime decides which finger acts as the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::unexpected(std::string(SDL_GetError()));
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == static_cast<Uint32>(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return std::unexpected(std::string("no SDL user event left for the waker"));
  }
  return std::make_unique<SdlEventLoop>(wake, std::make_shared<Video>());
}

}  // namespace winlayer
