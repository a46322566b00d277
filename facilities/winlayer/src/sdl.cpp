// SDL2 windows and event loop. Windows are made without SDL_WINDOW_OPENGL: SDL never touches
// GL; the GPU layer opens EGL on the window's X11 display.
// Our headers first: SDL_syswm.h brings Xlib, whose macros (Success, None) would break them.
#include "base/float_text.hpp"
#include "base/text.hpp"
#include "winlayer/winlayer.hpp"
// clang-format off
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
// clang-format on

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace winlayer {

// The desktop's scale: there is no scale of the screen itself on X11, only these settings of the
// session that toolkits agree on.
namespace {

constexpr double kMinScale = 0.5, kMaxScale = 8;

std::optional<double> scale_in_range(std::optional<double> v) {
  if (!v || !(*v >= kMinScale && *v <= kMaxScale)) return std::nullopt;
  return v;
}

std::optional<double> number_in(const char* text) {
  if (!text) return std::nullopt;
  return base::parse_f64(base::trim(text));
}

// The scale the environment fixes for the whole run, if it does.
std::optional<double> scale_of_environment(const char* glimra_scale, const char* gdk_scale) {
  if (auto v = scale_in_range(number_in(glimra_scale))) return v;
  if (auto v = scale_in_range(number_in(gdk_scale)); v && *v == std::floor(*v)) return v;
  return std::nullopt;
}

}  // namespace

double desktop_scale(const char* glimra_scale, const char* gdk_scale, std::optional<double> dpi) {
  if (auto v = scale_of_environment(glimra_scale, gdk_scale)) return *v;
  if (dpi)
    if (auto v = scale_in_range(*dpi / 96.0)) return *v;
  return 1.0;
}

std::optional<double> xft_dpi(const char* resources) {
  if (!resources) return std::nullopt;
  static const bool init = (XrmInitialize(), true);
  (void)init;
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> out;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    out = base::parse_f64(base::trim(std::string_view(value.addr, strnlen(value.addr, value.size))));
  XrmDestroyDatabase(db);
  return out;
}

namespace {

// SDL's video subsystem, shut down when the loop and its last window are gone (a window may
// outlive the loop that made it).
struct Video {
  ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// The desktop's scale as the loop and its windows see it. Set by the environment it stays; set
// by the X resources it follows them.
struct DesktopScale {
  double value = 1;
  bool fixed = false;
};

// The root window's RESOURCE_MANAGER text, read anew (Xlib keeps the one it found on connecting).
std::string resource_text(Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, 0, 1 << 24, False, XA_STRING, &type, &format, &n,
                         &after, &data) == Success &&
      data) {
    if (format == 8) out.assign(reinterpret_cast<const char*>(data), n);
  }
  if (data) XFree(data);
  return out;
}

DesktopScale initial_scale() {
  const char* ours = std::getenv("GLIMRA_SCALE");
  const char* gdk = std::getenv("GDK_SCALE");
  if (auto v = scale_of_environment(ours, gdk)) return {*v, true};
  std::optional<double> dpi;
  if (Display* d = XOpenDisplay(nullptr)) {
    dpi = xft_dpi(resource_text(d).c_str());
    XCloseDisplay(d);
  }
  return {desktop_scale(nullptr, nullptr, dpi), false};
}

std::uint32_t scaled(std::uint32_t logical, double scale) {
  return static_cast<std::uint32_t>(std::max(1.0, std::round(double(logical) * scale)));
}

// 16 × 16 pictures of the cursors SDL lacks: 'X' black, '.' white, anything else clear.
using Picture = std::array<std::string_view, 16>;
constexpr Picture kGrab{"     XX XX      ", "    X..X..XX    ", "    X..X..X.X   ", "  XXX..X..X..X  ",
                        " X..X.......X.X ", " X..........X.X ", "  X...........X ", "  X...........X ",
                        "   X.........X  ", "   X.........X  ", "    X.......X   ", "    X.......X   ",
                        "     XXXXXXX    ", "                ", "                ", "                "};
constexpr Picture kGrabbing{"                ", "                ", "                ", "    XX XX XX    ",
                            "   X..X..X..XX  ", "   X.........X.X", "  XX...........X", " X.X...........X",
                            " X.............X", "  X............X", "   X..........X ", "    X.........X ",
                            "     XXXXXXXXX  ", "                ", "                ", "                "};
constexpr Picture kHelp{"X               ", "XX      XXXXX   ", "X.X    X.....X  ", "X..X  X..XXX..X ",
                        "X...X X..X X..X ", "X....X XXX X..X ", "X.....X   X..X  ", "X..XXXX  X..X   ",
                        "X.X      X..X   ", "XX       XXXX   ", "X        X..X   ", "         X..X   ",
                        "         XXXX   ", "                ", "                ", "                "};
constexpr Picture kZoomIn{"    XXXXX       ", "  XX.....XX     ", " X.........X    ", " X....X....X    ",
                          "X.....X.....X   ", "X...XXXXX...X   ", "X.....X.....X   ", " X....X....X    ",
                          " X.........X    ", "  XX.....XXX    ", "    XXXXX XXX   ", "           XXX  ",
                          "            XXX ", "             XX ", "                ", "                "};
constexpr Picture kZoomOut{"    XXXXX       ", "  XX.....XX     ", " X.........X    ", " X.........X    ",
                           "X...........X   ", "X...XXXXX...X   ", "X...........X   ", " X.........X    ",
                           " X.........X    ", "  XX.....XXX    ", "    XXXXX XXX   ", "           XXX  ",
                           "            XXX ", "             XX ", "                ", "                "};

SDL_Cursor* picture_cursor(const Picture& p, int hot_x, int hot_y) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < 16; ++x) {
      const char c = p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      row[x] = c == 'X' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0x00000000u;
    }
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(s, hot_x, hot_y);
  SDL_FreeSurface(s);
  return cursor;
}

SDL_Cursor* make_cursor(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Grab: return picture_cursor(kGrab, 8, 8);
    case CursorIcon::Grabbing: return picture_cursor(kGrabbing, 8, 8);
    case CursorIcon::Help: return picture_cursor(kHelp, 0, 0);
    case CursorIcon::ZoomIn: return picture_cursor(kZoomIn, 6, 6);
    case CursorIcon::ZoomOut: return picture_cursor(kZoomOut, 6, 6);
    default: break;
  }
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (icon) {
    case CursorIcon::Pointer: id = SDL_SYSTEM_CURSOR_HAND; break;
    case CursorIcon::Text: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case CursorIcon::Crosshair: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case CursorIcon::Move: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case CursorIcon::NotAllowed: id = SDL_SYSTEM_CURSOR_NO; break;
    case CursorIcon::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case CursorIcon::Progress: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
    case CursorIcon::ColResize:
    case CursorIcon::EwResize: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case CursorIcon::RowResize:
    case CursorIcon::NsResize: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case CursorIcon::NeswResize: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case CursorIcon::NwseResize: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    default: break;
  }
  return SDL_CreateSystemCursor(id);
}

// Made on first use, kept while the video subsystem is up.
class Cursors {
 public:
  ~Cursors() {
    for (SDL_Cursor* c : cache_)
      if (c) SDL_FreeCursor(c);
  }
  void set(CursorIcon icon) {
    SDL_Cursor*& c = cache_[static_cast<std::size_t>(icon)];
    if (!c) c = make_cursor(icon);
    if (c) SDL_SetCursor(c);
  }

 private:
  std::array<SDL_Cursor*, kCursorIcons> cache_{};
};

class SdlClipboard final : public Clipboard {
 public:
  explicit SdlClipboard(std::shared_ptr<Video> video) : video_(std::move(video)) {}
  std::optional<std::string> get() override {
    char* t = SDL_GetClipboardText();  // "" both for an empty clipboard and for an error
    if (!t) return std::nullopt;
    std::string out(t);
    SDL_free(t);
    return out;
  }
  bool set(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }

 private:
  std::shared_ptr<Video> video_;
};

Modifiers modifiers_of(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

std::optional<NamedKey> named_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return NamedKey::Enter;
    case SDLK_ESCAPE: return NamedKey::Escape;
    case SDLK_BACKSPACE: return NamedKey::Backspace;
    case SDLK_TAB: return NamedKey::Tab;
    case SDLK_SPACE: return NamedKey::Space;
    case SDLK_DELETE: return NamedKey::Delete;
    case SDLK_INSERT: return NamedKey::Insert;
    case SDLK_HOME: return NamedKey::Home;
    case SDLK_END: return NamedKey::End;
    case SDLK_PAGEUP: return NamedKey::PageUp;
    case SDLK_PAGEDOWN: return NamedKey::PageDown;
    case SDLK_UP: return NamedKey::ArrowUp;
    case SDLK_DOWN: return NamedKey::ArrowDown;
    case SDLK_LEFT: return NamedKey::ArrowLeft;
    case SDLK_RIGHT: return NamedKey::ArrowRight;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return NamedKey::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return NamedKey::Control;
    case SDLK_LALT:
    case SDLK_RALT: return NamedKey::Alt;
    case SDLK_LGUI:
    case SDLK_RGUI: return NamedKey::Meta;
    case SDLK_CAPSLOCK: return NamedKey::CapsLock;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (k - SDLK_F1));
  return std::nullopt;
}

// The logical key of a key event; `text` (paired) wins over the keycode's own character, so
// Shift+a gives "A" and dead-key letters keep their accent.
Key logical_key(const SDL_Keysym& ks, const std::optional<std::string>& text) {
  if (auto n = named_key(ks.sym)) return Key::of(*n);
  if (text && !text->empty()) return Key::character(*text);
  if (ks.sym == SDLK_UNKNOWN)
    return {Key::Kind::Unidentified, NamedKey::Other, {}, static_cast<std::uint32_t>(ks.scancode)};
  if ((ks.sym & SDLK_SCANCODE_MASK) == 0 && ks.sym >= 0x20 && ks.sym != 0x7F) {
    std::string t;
    base::append_utf8(t, static_cast<char32_t>(ks.sym));
    return Key::character(std::move(t));
  }
  return Key::of(NamedKey::Other);
}

// Another client can destroy our window (xdotool windowclose, a window manager that crashes or
// is killed): the requests still in flight about it then come back as errors, which Xlib's
// default handler turns into a message and exit status 1. Those errors are expected and dropped;
// the window's destruction itself reaches the application as its close request.
class OutsideDestruction {
 public:
  static void install() {
    std::call_once(installed_, [] { previous_ = XSetErrorHandler(&on_error); });
  }
  static void add(::Window w) {
    std::lock_guard lock(mutex_);
    windows_[w] = false;
  }
  static void mark_gone(::Window w) {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(w); it != windows_.end()) it->second = true;
  }
  static bool gone(::Window w) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(w);
    return it != windows_.end() && it->second;
  }
  static void remove(::Window w) {
    std::lock_guard lock(mutex_);
    windows_.erase(w);
  }

 private:
  static int on_error(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
      std::unique_lock lock(mutex_);
      // Only a destroyed window of ours gives these about its own id.
      if (auto it = windows_.find(e->resourceid); it != windows_.end()) {
        it->second = true;
        return 0;
      }
    }
    return previous_ ? previous_(d, e) : 0;
  }

  static inline std::once_flag installed_;
  static inline XErrorHandler previous_ = nullptr;
  static inline std::mutex mutex_;
  static inline std::unordered_map<::Window, bool> windows_;  // ours → destroyed from outside
};

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, std::shared_ptr<Video> video, std::shared_ptr<Cursors> cursors,
            std::shared_ptr<const DesktopScale> scale)
      : w_(w),
        id_(SDL_GetWindowID(w)),
        video_(std::move(video)),
        cursors_(std::move(cursors)),
        scale_(std::move(scale)) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w_, &info) && info.subsystem == SDL_SYSWM_X11) {
      x_display_ = info.info.x11.display;
      x_window_ = info.info.x11.window;
      OutsideDestruction::install();
      OutsideDestruction::add(x_window_);
    }
  }
  ~SdlWindow() override {
    const bool gone = x_display_ && OutsideDestruction::gone(x_window_);
    if (gone) {
      // SDL hides a window before destroying it and may wait for the server to report it
      // unmapped, which a window that no longer exists never is: that report is queued here.
      XEvent unmapped{};
      unmapped.xunmap.type = UnmapNotify;
      unmapped.xunmap.display = x_display_;
      unmapped.xunmap.event = unmapped.xunmap.window = x_window_;
      XPutBackEvent(x_display_, &unmapped);
    }
    SDL_DestroyWindow(w_);
    if (!x_display_) return;
    // Destroying a window that is already gone fails too: that answer is taken while the id is
    // still known as ours.
    if (gone) XSync(x_display_, False);
    OutsideDestruction::remove(x_window_);
  }
  ::Window x_window() const { return x_window_; }
  bool destroyed() const override { return x_display_ && OutsideDestruction::gone(x_window_); }
  WindowId id() const override { return id_; }
  gpu::Size2u inner_size() const override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(w_, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  double scale_factor() const override { return scale_->value; }
  std::string title() const override { return SDL_GetWindowTitle(w_); }
  void set_visible(bool visible) override {
    if (!visible) return SDL_HideWindow(w_);
    // SDL waits for the window to be mapped, which never happens to one already destroyed.
    XWindowAttributes a;
    if (x_display_ && !XGetWindowAttributes(x_display_, x_window_, &a)) return;
    SDL_ShowWindow(w_);
  }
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
  void set_cursor(CursorIcon icon) override { cursors_->set(icon); }
  std::pair<std::int32_t, std::int32_t> position() const override {
    int x = 0, y = 0;
    SDL_GetWindowPosition(w_, &x, &y);
    return {x, y};
  }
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
  bool exposed = false;  // the window system asked: what the window showed may be gone

 private:
  SDL_Window* w_;
  WindowId id_;
  std::shared_ptr<Video> video_;
  std::shared_ptr<Cursors> cursors_;
  std::shared_ptr<const DesktopScale> scale_;
  Display* x_display_ = nullptr;
  ::Window x_window_ = 0;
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
                                     static_cast<int>(scaled(a.width, scale_->value)),
                                     static_cast<int>(scaled(a.height, scale_->value)), flags);
    if (!w) return std::unexpected(std::string(SDL_GetError()));
    auto win = std::make_shared<SdlWindow>(w, video_, cursors_, scale_);
    windows_[win->id()] = win;
    if (!scale_->fixed && !x_display_) watch_resources(w);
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
        if (sw && std::exchange(sw->redraw_pending, false))
          handler.window_event(*this, id, RedrawRequested{std::exchange(sw->exposed, false)});
      }
      if (exit_) break;
      flow = handler.about_to_wait(*this);
    }
    return {};
  }

  void exit() override { exit_ = true; }
  Clock::time_point now() const override { return Clock::now(); }
  Clipboard* clipboard() override { return &clipboard_; }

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
        modifiers(handler, e.button.windowID, SDL_GetModState());
        handler.window_event(*this, e.button.windowID, MouseInput{e.button.which, b, e.type == SDL_MOUSEBUTTONDOWN});
        return;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: touch(handler, e.tfinger, e.type); return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: return key(handler, e);
      case SDL_SYSWMEVENT:
        if (destroyed(handler, e) || resources_changed(handler, e)) return;
        return unknown_key(handler, e);
      case SDL_TEXTEDITING: return handler.window_event(*this, e.edit.windowID, ImePreedit{e.edit.text});
      case SDL_TEXTINPUT: return handler.window_event(*this, e.text.windowID, ImeCommit{e.text.text});  // unpaired
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        modifiers(handler, e.wheel.windowID, SDL_GetModState());
        return handler.window_event(
            *this, e.wheel.windowID,
            MouseWheel{MouseWheel::Unit::Lines, flip * double(e.wheel.preciseX), flip * double(e.wheel.preciseY)});
      }
      case SDL_DROPFILE: {
        std::string path = e.drop.file ? e.drop.file : "";
        SDL_free(e.drop.file);
        return handler.window_event(*this, e.drop.windowID, DroppedFile{std::move(path)});
      }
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
          if (auto sw = it->second.lock()) sw->redraw_pending = sw->exposed = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: handler.window_event(*this, id, Focused{true}); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: handler.window_event(*this, id, Focused{false}); break;
      case SDL_WINDOWEVENT_CLOSE: handler.window_event(*this, id, CloseRequested{}); break;
      case SDL_WINDOWEVENT_MOVED: handler.window_event(*this, id, Moved{e.window.data1, e.window.data2}); break;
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

  void modifiers(Handler& handler, WindowId id, Uint16 mod) {
    const Modifiers m = modifiers_of(mod);
    if (m == modifiers_) return;
    modifiers_ = m;
    handler.window_event(*this, id, ModifiersChanged{m});
  }

  // Told when the session's X resources change (they hold Xft.dpi): the root window's property
  // changes are added to what SDL already listens to there.
  void watch_resources(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x_display_ = info.info.x11.display;
    XWindowAttributes root{};
    const ::Window r = DefaultRootWindow(x_display_);
    const long mask = XGetWindowAttributes(x_display_, r, &root) ? root.your_event_mask : 0;
    XSelectInput(x_display_, r, mask | PropertyChangeMask);
    XFlush(x_display_);
  }

  // One of our windows destroyed by another client: for the application it was closed.
  bool destroyed(Handler& handler, const SDL_Event& e) {
    const SDL_SysWMmsg* m = e.syswm.msg;
    if (!m || m->subsystem != SDL_SYSWM_X11 || m->msg.x11.event.type != DestroyNotify) return false;
    const ::Window x = m->msg.x11.event.xdestroywindow.window;
    for (const auto& [id, weak] : windows_) {
      auto sw = weak.lock();
      if (!sw || sw->x_window() != x) continue;
      OutsideDestruction::mark_gone(x);
      handler.window_event(*this, id, CloseRequested{});
      return true;
    }
    return true;
  }

  // A new Xft.dpi may change the scale: each window keeps its logical size at the new scale.
  bool resources_changed(Handler& handler, const SDL_Event& e) {
    const SDL_SysWMmsg* m = e.syswm.msg;
    if (!m || m->subsystem != SDL_SYSWM_X11 || m->msg.x11.event.type != PropertyNotify) return false;
    const XPropertyEvent& p = m->msg.x11.event.xproperty;
    if (!x_display_ || p.atom != XA_RESOURCE_MANAGER || p.window != DefaultRootWindow(x_display_)) return true;
    const double next = desktop_scale(nullptr, nullptr, xft_dpi(resource_text(x_display_).c_str()));
    const double before = scale_->value;
    if (scale_->fixed || next == before) return true;
    scale_->value = next;
    for (auto& [id, weak] : std::vector(windows_.begin(), windows_.end())) {
      auto sw = weak.lock();
      if (!sw) continue;
      const gpu::Size2u now = sw->inner_size();
      sw->set_inner_size(static_cast<std::uint32_t>(std::max(1.0, std::round(now.width / before * next))),
                         static_cast<std::uint32_t>(std::max(1.0, std::round(now.height / before * next))));
      handler.window_event(*this, id, ScaleFactorChanged{next});
    }
    return true;
  }

  // A press takes the text event that immediately follows it (SDL posts it right after the key),
  // so compose and dead-key letters reach the application with their key.
  void key(Handler& handler, const SDL_Event& e) {
    const bool pressed = e.type == SDL_KEYDOWN;
    std::optional<std::string> text;
    if (pressed) {
      SDL_Event next;
      if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
          SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        text = std::string(next.text.text);
      }
    }
    modifiers(handler, e.key.windowID, e.key.keysym.mod);
    handler.window_event(*this, e.key.windowID,
                         KeyboardInput{logical_key(e.key.keysym, text), std::move(text), pressed, e.key.repeat != 0});
  }

  // SDL posts no key event for a keycode it cannot name (a keycode mapped on the fly, as
  // synthetic typing does for letters outside the layout), only its text. The window system's
  // own key events, seen just before, tell such a press from an input-method commit.
  void unknown_key(Handler& handler, const SDL_Event& e) {
    const SDL_SysWMmsg* m = e.syswm.msg;
    if (!m || m->subsystem != SDL_SYSWM_X11) return;
    const int type = m->msg.x11.event.type;
    if (type != KeyPress && type != KeyRelease) return;
    const unsigned code = m->msg.x11.event.xkey.keycode;
    SDL_Event next;
    const bool have = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    if (type == KeyPress) {
      if (!have || next.type != SDL_TEXTINPUT) return;
      SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      const std::string text = next.text.text;
      const WindowId id = next.text.windowID;
      const Key k = Key::character(text);
      unnamed_keys_[code] = k;
      modifiers(handler, id, SDL_GetModState());
      handler.window_event(*this, id, KeyboardInput{k, text, true, false});
      return;
    }
    auto it = unnamed_keys_.find(code);
    if (it == unnamed_keys_.end() || (have && next.type == SDL_KEYUP)) return;
    const Key k = it->second;
    unnamed_keys_.erase(it);
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!focus) return;
    handler.window_event(*this, SDL_GetWindowID(focus), KeyboardInput{k, std::nullopt, false, false});
  }

  Uint32 wake_type_;
  Modifiers modifiers_;
  std::unordered_map<unsigned, Key> unnamed_keys_;
  std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
  std::unordered_map<WindowId, std::weak_ptr<SdlWindow>> windows_;
  bool exit_ = false;
  std::shared_ptr<Video> video_;
  std::shared_ptr<Cursors> cursors_ = std::make_shared<Cursors>();  // freed before the video ends
  SdlClipboard clipboard_{video_};
  std::shared_ptr<DesktopScale> scale_ = std::make_shared<DesktopScale>(initial_scale());
  Display* x_display_ = nullptr;  // SDL's connection, once a window has shown it
};

}  // namespace

// SDL would turn SIGINT and SIGTERM into a quit event that no one reads: the signals stay the
// program's own.
static void keep_signals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

std::shared_ptr<Clipboard> open_sdl_clipboard() {
  setenv("SDL_VIDEODRIVER", "x11", 0);
  keep_signals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return std::make_shared<SdlClipboard>(std::make_shared<Video>());
}

void pump_sdl_events() { SDL_PumpEvents(); }

std::expected<std::unique_ptr<EventLoop>, std::string> create_sdl_event_loop() {
  // X11 only (Wayland sessions go through XWayland): EGL is opened on the X11 display.
  setenv("SDL_VIDEODRIVER", "x11", 0);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Touch is delivered as touch; the runtime decides which finger acts as the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  keep_signals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::unexpected(std::string(SDL_GetError()));
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for keys SDL cannot name (see unknown_key)
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == static_cast<Uint32>(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return std::unexpected(std::string("no SDL user event left for the waker"));
  }
  return std::make_unique<SdlEventLoop>(wake, std::make_shared<Video>());
}

}  // namespace winlayer
