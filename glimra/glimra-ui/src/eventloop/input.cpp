// The main window's events: window changes, pointer presses and moves, the wheel, touchpad
// gestures, dropped files and keys, turned into messages by hit testing the last frame.
#include "glimra_ui/eventloop/input.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "../enum_names.hpp"
#include "glimra_entrada/rueda.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/eventloop/perf.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

namespace hit = glimra_compositor::hit;
namespace ev = eventloop;
using glimra_compositor::GesturePhase;
using glimra_compositor::Mounted;
using glimra_compositor::MountedNode;
using glimra_layout::LayoutRect;

// Two presses make a double tap when they are within kDoubleTapWindow and no more than 16 logical
// pixels apart: (100,100) and (110,110) are about 14.1 apart and qualify. A clock that goes
// backwards counts as no elapsed time.
bool double_tap_qualifies(const std::optional<LastTap>& last, Instant now, double x, double y) {
  if (!last) return false;
  const auto since = now > last->time ? now - last->time : Instant::duration::zero();
  if (since > kDoubleTapWindow) return false;
  return std::hypot(x - last->position.first, y - last->position.second) <= 16.0;
}

// Velocity is the sum of the deltas from the last 100 ms, divided by the time since the first
// sample in that window. Example: dy 6 at 30 ms ago and dy 4 at 10 ms ago give 10 / 0.03 ≈ 333
// pixels per second.
std::pair<float, float> compute_drag_velocity(const DragState& d, Instant now) {
  if (d.samples.empty()) return {0, 0};
  const auto window = std::chrono::milliseconds(100);
  // Near the clock's epoch the window is not subtracted, so the cutoff cannot go below zero.
  const Instant cutoff = now.time_since_epoch() >= window ? now - window : now;
  double sx = 0, sy = 0;
  std::optional<Instant> first;
  for (const DragSample& s : d.samples) {
    if (s.time < cutoff) continue;
    if (!first) first = s.time;
    sx += s.dx;
    sy += s.dy;
  }
  if (!first) return {0, 0};
  const float dt = std::chrono::duration<float>(now - *first).count();
  // An interval under 1 ms, or a NaN interval, gives zero velocity instead of a huge or undefined
  // one.
  if (!(dt >= 0.001f)) return {0, 0};
  return {static_cast<float>(sx) / dt, static_cast<float>(sy) / dt};
}

glimra_compositor::MsgBox drag_moved_message(DragState& d, float dx, float dy, Instant now) {
  switch (d.kind) {
    // Plain and Velocity drags receive each move's delta. AtPoint drags receive the running
    // node-local point: a press at (10,5) followed by moves of (+3,+2) reports (13,7).
    case DragState::Kind::Plain: return (*d.handler)(false, dx, dy);
    case DragState::Kind::AtPoint:
      d.moved_x += dx;
      d.moved_y += dy;
      return (*d.handler)(false, d.press_x + static_cast<float>(d.moved_x), d.press_y + static_cast<float>(d.moved_y));
    case DragState::Kind::Velocity:
      d.samples.push_back({now, dx, dy});
      // Only the most recent kDragSamples moves are kept; the oldest one is dropped first.
      if (d.samples.size() > kDragSamples) d.samples.erase(d.samples.begin());
      return (*d.handler)(false, dx, dy);
  }
  return {};
}

glimra_compositor::MsgBox drag_finished_message(const DragState& d, Instant now) {
  switch (d.kind) {
    // At the end of a drag, Plain receives zeros, AtPoint its last point, and Velocity the fling
    // velocity from compute_drag_velocity().
    case DragState::Kind::Plain: return (*d.handler)(true, 0, 0);
    case DragState::Kind::AtPoint:
      return (*d.handler)(true, d.press_x + static_cast<float>(d.moved_x), d.press_y + static_cast<float>(d.moved_y));
    case DragState::Kind::Velocity: {
      const auto [vx, vy] = compute_drag_velocity(d, now);
      return (*d.handler)(true, vx, vy);
    }
  }
  return {};
}

bool click_diag_enabled() {
  // Any value, even "0", turns the click diagnostics on; the variable is read once.
  static const bool on = std::getenv("MEDIA_CLICK_DIAG") != nullptr;
  return on;
}

namespace {

bool debug_key_enabled() {
  static const bool on = [] {
    const char* v = std::getenv("GLIMRA_DEBUG_KEY");
    // Any value other than "0" turns key logging on; the variable is read once.
    return v && std::string_view(v) != "0";
  }();
  return on;
}

float finite_or_zero(double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }

std::string debug_text(const std::optional<std::string>& t) {
  // Prints an optional string as None or Some("…"), escaping quotes and backslashes.
  if (!t) return "None";
  std::string out = "Some(\"";
  for (char c : *t) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\")";
}

std::string debug_key(const winlayer::Key& k) {
  static constexpr const char* kNames[] = {
      "Enter",  "Escape",   "Backspace", "Tab",       "Space",     "Delete",     "Insert", "Home",    "End",
      "PageUp", "PageDown", "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "Shift",  "Control", "Alt",
      "Meta",   "CapsLock", "F1",        "F2",        "F3",        "F4",         "F5",     "F6",      "F7",
      "F8",     "F9",       "F10",       "F11",       "F12",       "Other"};
  switch (k.kind) {
    // kNames is indexed by the numeric value of NamedKey, so the two must list the keys in the
    // same order.
    case winlayer::Key::Kind::Named: return fmt::format("Named({})", kNames[static_cast<int>(k.named)]);
    case winlayer::Key::Kind::Character: return fmt::format("Character(\"{}\")", k.text);
    case winlayer::Key::Kind::Unidentified: return fmt::format("Unidentified({})", k.code);
    case winlayer::Key::Kind::Dead: return k.text.empty() ? "Dead(None)" : fmt::format("Dead(Some('{}'))", k.text);
  }
  return "?";
}

std::string debug_mods(const glimra_entrada::Modifiers& m) {
  return fmt::format("Some(Modifiers {{ shift: {}, ctrl: {}, alt: {}, meta: {} }})", m.shift, m.ctrl, m.alt, m.meta);
}

void depurar_tecla(const winlayer::KeyboardInput& e, const glimra_entrada::Modifiers& m) {
  if (!debug_key_enabled()) return;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before the epoch prints t=0.
  const long long t = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  ev::aviso_error(fmt::format("glimra-key: t={} state={} repeat={} logical={} text={} text_all_mods=None mods={}", t,
                              e.pressed ? "Pressed" : "Released", e.repeat, debug_key(e.logical), debug_text(e.text),
                              debug_mods(m)));
}

std::string rect_debug(const std::optional<LayoutRect>& r) {
  if (!r) return "None";
  auto f = [](float v) {
    std::string s = fmt::format("{}", v);
    // Whole numbers get ".0" added, so 3 prints as 3.0. Text already holding a dot, an exponent or
    // an 'n' (as in nan or inf) is left as it is.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
  };
  return fmt::format("Some(Rect {{ x: {}, y: {}, w: {}, h: {} }})", f(r->x), f(r->y), f(r->width), f(r->height));
}

// The node-relative point (without transforms) and the node's size; zeros without a rectangle.
struct Local {
  float x = 0, y = 0, w = 0, h = 0;
};
// Returns the point relative to the node's top-left corner, together with the node's size. Without
// a rectangle all four values are 0.
Local local_of(const std::optional<LayoutRect>& r, float px, float py) {
  if (!r) return {};
  return {px - r->x, py - r->y, r->width, r->height};
}

// Each view cursor as the window cursor of the same name.
constexpr winlayer::CursorIcon cursor_icon(glimra_compositor::CursorShape shape) {
  using S = glimra_compositor::CursorShape;
  using I = winlayer::CursorIcon;
  switch (shape) {
    case S::Default: return I::Default;
    case S::Pointer: return I::Pointer;
    case S::Text: return I::Text;
    case S::Crosshair: return I::Crosshair;
    case S::Move: return I::Move;
    case S::Grab: return I::Grab;
    case S::Grabbing: return I::Grabbing;
    case S::NotAllowed: return I::NotAllowed;
    case S::Wait: return I::Wait;
    case S::Progress: return I::Progress;
    case S::Help: return I::Help;
    case S::ColResize: return I::ColResize;
    case S::RowResize: return I::RowResize;
    case S::EwResize: return I::EwResize;
    case S::NsResize: return I::NsResize;
    case S::NeswResize: return I::NeswResize;
    case S::NwseResize: return I::NwseResize;
    case S::ZoomIn: return I::ZoomIn;
    case S::ZoomOut: return I::ZoomOut;
  }
  return I::Default;  // a value outside the list
}

// A shape added to, or removed from, either list must be mapped here first.
static_assert(enum_names::count<glimra_compositor::CursorShape>() == 19);
// Both enumerations must have 19 named values, and the window layer's own count must agree, so
// that adding a shape on either side breaks the build.
static_assert(enum_names::count<winlayer::CursorIcon>() == 19);
static_assert(winlayer::kCursorIcons == 19);
// Checks at compile time that every shape, numbered 0 to 18, maps to a window cursor of the same
// name.
static_assert(enum_names::maps_by_name<glimra_compositor::CursorShape, cursor_icon>());

GesturePhase phase_of(winlayer::GesturePhase p) {
  switch (p) {
    case winlayer::GesturePhase::Started: return GesturePhase::Started;
    case winlayer::GesturePhase::Moved: return GesturePhase::Moved;
    // Every phase other than Started or Moved is reported to the view as Ended.
    default: return GesturePhase::Ended;
  }
}

}  // namespace

// Converts a wheel event to line steps with y pointing down. Pixel deltas are divided by 20, so a
// pixel dy of 40 becomes -2. The natural pair picks the flip: first for line wheels, second for
// pixel wheels.
std::pair<float, float> wheel_lines(const winlayer::MouseWheel& w, std::pair<bool, bool> natural) {
  const bool lines = w.unit == winlayer::MouseWheel::Unit::Lines;
  float dx = lines ? finite_or_zero(w.dx) : finite_or_zero(w.dx) / 20.0f;
  float dy = lines ? -finite_or_zero(w.dy) : -finite_or_zero(w.dy) / 20.0f;
  if (lines ? natural.first : natural.second) {
    dx = -dx;
    dy = -dy;
  }
  return {dx, dy};
}

glimra_entrada::LogicalKey tecla_de_evento(const winlayer::Key& k) {
  using glimra_entrada::SpecialKey;
  switch (k.kind) {
    case winlayer::Key::Kind::Named:
      // NamedKey lists the special keys in their code order.
      return static_cast<SpecialKey>(static_cast<std::uint8_t>(k.named));
    case winlayer::Key::Kind::Character: return k.text;
    default: return SpecialKey::Other;
  }
}

// Compares only the first byte, ignoring ASCII case, so "C" matches 'c'. Special keys and empty
// text never match.
bool key_is_char(const glimra_entrada::LogicalKey& key, char c) {
  const auto* s = std::get_if<std::string>(&key);
  if (!s || s->empty()) return false;
  auto lower = [](char x) { return x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x; };
  return lower((*s)[0]) == lower(c);
}

// ---- Runtime: applying messages

void Runtime::apply_without_invalidating(winlayer::EventLoop& loop, MsgBox msg, std::source_location loc) {
  // The update runs without touching the render cache. Callers invalidate it themselves, and the
  // version bump lets build_hit_cache record which model a cache was built from.
  eventloop::aplicar_update(app_, std::move(msg), [&loop] { return loop.now(); }, loc);
  if (state_) ++state_->model_version;
}

void Runtime::sync_flags() {
  RuntimeState& s = *state_;
  // These flags copy whether a drag or a pending long press exists; they are refreshed after every
  // window event and wait pass.
  s.drag_active = s.input.drag.has_value();
  s.long_press_pending = s.input.long_press.has_value();
}

// ---- Window events

void Runtime::handle_primary_window_event(winlayer::EventLoop& loop, const winlayer::WindowEvent& e) {
  if (!state_) return;  // before the window exists: dropped
  RuntimeState& s = *state_;
  std::visit(
      [&](const auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, winlayer::RedrawRequested>) {
          if (ev.exposed) s.on_screen.reset();  // nothing on screen can be relied on
          eventloop::handle_redraw(s, app_, loop);
          // state_ is checked again before use after the redraw.
          if (state_ && state_->gpu_rebuild_requested) rebuild_gpu_after_device_loss();
          // A wheel turn collected without a render cache is handled once the frame has built one.
          if (state_ && state_->render_cache && state_->input.pending_wheel) {
            // The pending wheel total is cleared before it is processed, so it is applied exactly
            // once.
            const auto [dx, dy] = *std::exchange(state_->input.pending_wheel, std::nullopt);
            process_wheel(loop, dx, dy);
          }
        } else if constexpr (std::is_same_v<E, winlayer::Resized>) {
          // A surface released for a pending rebuild has nothing to resize; the rebuild makes the
          // new one at the window's size.
          if (s.surface.has_platform_surface()) s.surface.resize(ev.width, ev.height);
          // The application lays out in logical pixels.
          const double k = s.scale_factor();
          // The application receives the size in logical pixels: 1600×1200 physical at scale 2 is
          // reported as 800×600.
          if (MsgBox m = app_.on_resize(static_cast<float>(ev.width / k), static_cast<float>(ev.height / k))) {
            apply(loop, std::move(m));
          }
          s.window->request_redraw();
        } else if constexpr (std::is_same_v<E, winlayer::ScaleFactorChanged>) {
          // The window's size at the new scale follows as a size event of its own.
          s.invalidar_render();
          s.window->request_redraw();
        } else if constexpr (std::is_same_v<E, winlayer::CloseRequested>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, winlayer::Focused>) {
          // Only losing focus matters here; it ends any drag still in progress.
          if (!ev.focused) focus_lost(loop);
        } else if constexpr (std::is_same_v<E, winlayer::ModifiersChanged>) {
          s.input.modifiers = {ev.modifiers.shift, ev.modifiers.ctrl, ev.modifiers.alt, ev.modifiers.meta};
        } else if constexpr (std::is_same_v<E, winlayer::KeyboardInput>) {
          key_input(loop, ev);
        } else if constexpr (std::is_same_v<E, winlayer::ImePreedit> || std::is_same_v<E, winlayer::ImeCommit>) {
          // Input-method text never reaches the application.
        } else if constexpr (std::is_same_v<E, winlayer::CursorMoved>) {
          const double k = s.scale_factor();
          // The cursor is stored in logical pixels, the same space as the layout.
          pointer_moved(loop, ev.x / k, ev.y / k);
        } else if constexpr (std::is_same_v<E, winlayer::MouseInput>) {
          using B = winlayer::MouseButton;
          // The left button is handled on both press and release; the right and middle buttons
          // only on press.
          if (ev.button == B::Left) ev.pressed ? handle_left_press(loop) : handle_left_release(loop);
          if (ev.pressed && ev.button == B::Right) handle_right_press(loop);
          if (ev.pressed && ev.button == B::Middle) handle_middle_press(loop);
        } else if constexpr (std::is_same_v<E, winlayer::MouseWheel>) {
          const auto [dx, dy] = wheel_lines(ev, glimra_entrada::politica_rueda());
          if (s.render_cache) {
            process_wheel(loop, dx, dy);
          } else {
            auto& p = s.input.pending_wheel;
            // Turns that arrive before a cache exists are added up: two turns with dy -1 become a
            // single -2, applied after the next frame.
            p = std::pair{(p ? p->first : 0.0f) + dx, (p ? p->second : 0.0f) + dy};
            s.window->request_redraw();
          }
        } else if constexpr (std::is_same_v<E, winlayer::Pinch>) {
          // A pinch delta of 0.05 gives a scale factor of 1.05. Started and Ended phases, and
          // deltas that are not finite, give a factor of 1.
          const float factor = ev.phase == winlayer::GesturePhase::Moved && std::isfinite(ev.delta)
                                   ? 1.0f + static_cast<float>(ev.delta)
                                   : 1.0f;
          gesture(loop, hit::Pred::Scale, phase_of(ev.phase), factor);
        } else if constexpr (std::is_same_v<E, winlayer::Rotation>) {
          // Converts degrees to radians: 90 becomes about 1.5708. Phases other than Moved send 0.
          const float angle = ev.phase == winlayer::GesturePhase::Moved && std::isfinite(ev.delta)
                                  ? static_cast<float>(ev.delta) * 0.017453292f
                                  : 0.0f;
          gesture(loop, hit::Pred::Rotate, phase_of(ev.phase), angle);
        } else if constexpr (std::is_same_v<E, winlayer::DroppedFile>) {
          aplicar_file_drop(loop, ev.path);
        } else if constexpr (std::is_same_v<E, winlayer::Moved>) {
          eventloop::push_a11y_tree(s);  // the published extents are on the screen
        }
      },
      e);
  if (state_) sync_flags();
}

void Runtime::focus_lost(winlayer::EventLoop& loop) {
  RuntimeState& s = *state_;
  // Without a drag, losing focus changes nothing.
  if (!s.input.drag) return;
  DragState d = std::move(*std::exchange(s.input.drag, std::nullopt));
  MsgBox m;
  switch (d.kind) {
    case DragState::Kind::Plain:
    // A Velocity drag ended by losing focus gets zero velocity, not its fling speed.
    case DragState::Kind::Velocity: m = (*d.handler)(true, 0, 0); break;
    case DragState::Kind::AtPoint:
      m = (*d.handler)(true, d.press_x + static_cast<float>(d.moved_x), d.press_y + static_cast<float>(d.moved_y));
      break;
  }
  if (m) apply_without_invalidating(loop, std::move(m));
  // The cache is invalidated after the message is applied, so the next frame shows the model the
  // message produced.
  s.invalidar_render();
  s.window->request_redraw();
}

void Runtime::aplicar_file_drop(winlayer::EventLoop& loop, const std::string& path) {
  if (MsgBox m = app_.on_file_drop(path)) apply(loop, std::move(m));
}

// ---- Pointer

std::pair<double, double> Runtime::pointer() const { return state_->cursor.value_or(std::pair{0.0, 0.0}); }

void Runtime::click_diag(bool was_cold) {
  const RuntimeState& s = *state_;
  const auto [px, py] = pointer();
  // Logs whether the press found a cold cache that had to be rebuilt, then the Click winner, then
  // every over_layer node whose rectangle contains the cursor.
  ev::aviso_error(fmt::format("[click-diag] handle_left_press cursor=({:.0f},{:.0f}) cache={}", px, py,
                              was_cold ? "frío→reconstruido" : "vigente"));
  if (!s.render_cache) return;
  const Mounted& t = ev::active_tree(*s.render_cache);
  const auto& l = ev::active_layout(*s.render_cache);
  const float x = static_cast<float>(px), y = static_cast<float>(py);
  if (auto i = hit::hit_test_pred(t.nodes, l, x, y, hit::Pred::Click)) {
    const MountedNode& n = t.nodes[*i];
    ev::aviso_error(fmt::format(
        "[click-diag] cursor=({:.0f},{:.0f}) GANA idx={} rect={} on_click={} on_click_screen={} "
        "over_layer={}",
        px, py, *i, rect_debug(l.get(n.layout_node)), bool(n.on_click), bool(n.r().on_press_rect), n.over_layer));
  } else {
    ev::aviso_error(fmt::format("[click-diag] cursor=({:.0f},{:.0f}) sin hit", px, py));
  }
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    const MountedNode& n = t.nodes[i];
    if (!n.over_layer) continue;
    auto r = l.get(n.layout_node);
    // A plain rectangle test that ignores transforms and clipping, so it can list nodes that the
    // hit test itself would skip.
    if (!r || !(x >= r->x && y >= r->y && x < r->x + r->width && y < r->y + r->height)) continue;
    ev::aviso_error(
        fmt::format("[click-diag]   over idx={} subtree_end={} rect=({:.0f},{:.0f},{:.0f},{:.0f}) → contiene el "
                    "cursor",
                    i, n.subtree_end, r->x, r->y, r->width, r->height));
  }
}

namespace {

// A left press on its way through the handlers below: where and when it happened, and what an
// earlier handler decided for its click.
struct LeftPress {
  // Captures the pointer position and press time once, so every handler sees the same point and
  // the same instant.
  LeftPress(Runtime& rt, RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop, std::pair<double, double> p)
      : rt(rt),
        s(s),
        app(app),
        loop(loop),
        p(p),
        x(static_cast<float>(p.first)),
        y(static_cast<float>(p.second)),
        t(loop.now()) {}

  Runtime& rt;
  RuntimeState& s;
  const ErasedApp& app;
  winlayer::EventLoop& loop;
  std::pair<double, double> p;
  float x, y;
  Instant t;
  // Set by press_double_tap; hold_click() and click_at_point() then drop the click.
  bool consumed = false;            // an exclusive double tap took the click
  // Set only on a first tap on an exclusive double-tap target.
  std::optional<Instant> deadline;  // the click waits this long for a second tap
};

// Each handler takes the press (true: the handlers after it do not see it) or passes it on.
using LeftPressHandler = bool (*)(LeftPress&);

// The node of the last frame that the press hits for `pred`, with its rectangle.
struct PressHit {
  const MountedNode& n;
  std::optional<LayoutRect> rect;
};
// The node is a reference into the current render cache, valid only while that cache lives. A
// press with no cache finds nothing.
std::optional<PressHit> press_hit(const LeftPress& lp, hit::Pred pred) {
  if (!lp.s.render_cache) return std::nullopt;
  const Mounted& t = ev::active_tree(*lp.s.render_cache);
  const auto& l = ev::active_layout(*lp.s.render_cache);
  const auto i = hit::hit_test_pred(t.nodes, l, lp.x, lp.y, pred);
  if (!i) return std::nullopt;
  return PressHit{t.nodes[*i], l.get(t.nodes[*i].layout_node)};
}

// A screen-rectangle click ends the press.
bool press_screen_rect(LeftPress& lp) {
  const auto h = press_hit(lp, hit::Pred::Click);
  if (!h || !h->n.r().on_press_rect) return false;
  const auto& r = h->rect;
  // A missing rectangle, or one 0.5 wide or less, is replaced by an empty rectangle at the
  // pointer.
  const LayoutRect arg = r && r->width > 0.5f ? *r : LayoutRect{lp.x, lp.y, 0, 0};
  if (MsgBox m = (*h->n.r().on_press_rect)(arg)) lp.rt.apply(lp.loop, std::move(m));
  // The press stops here even when the handler returns no message.
  return true;
}

bool press_focus(LeftPress& lp) {
  RuntimeState& s = lp.s;
  if (!s.render_cache) return false;
  auto k =
      hit::hit_test_focusable(ev::active_tree(*s.render_cache).nodes, ev::active_layout(*s.render_cache), lp.x, lp.y);
  // Focus changes only when a focusable node is hit; pressing empty space keeps the current focus.
  if (k && k != s.input.focus) {
    s.input.focus = k;
    s.invalidar_render();
  }
  return false;
}

// A press on selectable text starts a selection there; anywhere else it ends the one there is.
bool press_selection(LeftPress& lp) {
  RuntimeState& s = lp.s;
  if (s.render_cache) {
    if (auto sel = ev::selectable_hit_from_cache(*s.render_cache, lp.x, lp.y); sel && s.typesetter) {
      const auto tl = ev::build_selectable_layout(*s.typesetter, sel->text, sel->rect.width);
      const std::size_t pos =
          ev::text_position_at(tl, lp.x - sel->rect.x, lp.y - ev::text_top(tl, sel->text, sel->rect));
      // Starts a collapsed selection at the pressed character, with dragging on, so pointer moves
      // can extend it.
      s.input.selection = TextSelection{sel->key, pos, pos, true};
      s.invalidar_render();
      s.window->request_redraw();
    } else if (s.input.selection) {
      s.input.selection.reset();
      s.invalidar_render();
      s.window->request_redraw();
    }
  } else if (s.input.selection) {
    s.input.selection.reset();
    s.window->request_redraw();
  }
  return false;
}

// The second tap fires the double tap (and, when exclusive, drops the click); the first one is
// remembered, and an exclusive target makes its click wait for a possible second.
bool press_double_tap(LeftPress& lp) {
  RuntimeState& s = lp.s;
  const auto h = press_hit(lp, hit::Pred::DoubleTap);
  if (!h) return false;
  const MountedNode& n = h->n;
  const Local loc = local_of(h->rect, lp.x, lp.y);
  const GestureResolved g{n.r().on_double_tap, n.r().on_double_tap_at, loc.x, loc.y, loc.w, loc.h};
  const bool exclusive = n.r().double_tap_exclusive;
  // A second tap consumes the remembered first tap, so a third tap starts a new pair.
  if (double_tap_qualifies(s.input.last_tap, lp.t, lp.p.first, lp.p.second)) {
    s.input.last_tap.reset();
    if (exclusive) {
      s.input.click.reset();
      lp.consumed = true;
    }
    if (MsgBox m = g.resolve()) lp.rt.apply(lp.loop, std::move(m));
  } else {
    s.input.last_tap = LastTap{lp.t, lp.p};
    // Makes a click on an exclusive target wait until the double-tap window has closed.
    if (exclusive) lp.deadline = lp.t + kDoubleTapWindow;
  }
  return false;
}

bool press_long_press(LeftPress& lp) {
  if (const auto h = press_hit(lp, hit::Pred::LongPress)) {
    const auto& r = h->n.r();
    const Local loc = local_of(h->rect, lp.x, lp.y);
    // about_to_wait fires the long press at kLongPressDelay, unless a release or a move of more
    // than 8 pixels cancels it first.
    lp.s.input.long_press = PendingLongPress{
        GestureResolved{r.on_long_press, r.on_long_press_at, loc.x, loc.y, loc.w, loc.h}, lp.t + kLongPressDelay, lp.p};
  }
  return false;
}

// A ripple, at the node-relative point (the pointer itself without a rectangle).
bool press_ripple(LeftPress& lp) {
  RuntimeState& s = lp.s;
  if (const auto h = press_hit(lp, hit::Pred::Ripple)) {
    const auto& spec = *h->n.r().ripple;
    const auto& r = h->rect;
    // The ripple is placed relative to the node; without a rectangle the raw pointer position is
    // used.
    s.ripples.trigger(spec.key, r ? lp.x - r->x : lp.x, r ? lp.y - r->y : lp.y, spec.color,
                      std::chrono::milliseconds(spec.duration_ms), lp.t);
    s.invalidar_render();
    s.window->request_redraw();
  }
  return false;
}

// The click lookup, on temporary trees when a handler above dropped the cache.
std::optional<ev::ClickHit> press_click_hit(LeftPress& lp) {
  RuntimeState& s = lp.s;
  if (s.render_cache) {
    return ev::lookup_click_hit(ev::active_tree(*s.render_cache), ev::active_layout(*s.render_cache), lp.x, lp.y);
  }
  // Temporary trees are built without recycling, so the retained layout and previous mounted tree
  // are left alone; the temporary cache is used for this one lookup.
  glimra_layout::LayoutTree main_tmp, overlay_tmp;
  RenderCache tmp = ev::build_render_cache(s, lp.app, lp.loop, main_tmp, overlay_tmp, false);
  return ev::lookup_click_hit(ev::active_tree(tmp), ev::active_layout(tmp), lp.x, lp.y);
}

// A click message kept for the release (or for the double-tap deadline), unless a double tap
// took the click.
void hold_click(LeftPress& lp, MsgBox m) {
  // Stores the click as a PendingClick; the release delivers it, or about_to_wait does once the
  // deadline has passed.
  if (!m || lp.consumed) return;
  lp.s.input.click = PendingClick{std::move(m), lp.deadline, lp.p, false};
}

// The message of a click at a point: applied now, or held when `hold`.
void click_at_point(LeftPress& lp, ev::ClickHit& h, const Local& loc, bool hold) {
  MsgBox m = (*h.click_at)(loc.x, loc.y);
  if (!m || lp.consumed) return;
  if (hold) {
    hold_click(lp, std::move(m));
  } else {
    lp.rt.apply(lp.loop, std::move(m));
  }
}

// The press starts a drag (a fling, one at a point or a plain one) or a click, in that order of
// preference.
bool press_drag_or_click(LeftPress& lp) {
  std::optional<ev::ClickHit> h = press_click_hit(lp);
  // A press that hits no click target ends here without a message.
  if (!h) return true;
  RuntimeState& s = lp.s;
  const auto p = lp.p;
  const Local loc = local_of(h->rect, lp.x, lp.y);
  // The order of the checks sets precedence: fling drag, then drag at a point, then plain drag,
  // then click at a point, then plain click.
  if (h->drag_fling) {
    s.input.drag = DragState{h->payload, {}, DragState::Kind::Velocity, h->drag_fling, 0, 0, 0, 0, p};
    s.input.drag->samples.reserve(kDragSamples);
    s.window->request_redraw();
  } else if (h->drag_at && h->rect) {
    // The click at a point fires as the drag starts. It is held instead when the drag carries a
    // payload or a double-tap deadline is pending.
    if (h->click_at) click_at_point(lp, *h, loc, h->payload || lp.deadline);
    s.input.drag = DragState{h->payload, {}, DragState::Kind::AtPoint, h->drag_at, loc.x, loc.y, 0, 0, p};
    s.window->request_redraw();
  } else if (h->drag) {
    s.input.drag = DragState{h->payload, {}, DragState::Kind::Plain, h->drag, 0, 0, 0, 0, p};
    // With a payload, the drop target under the press is highlighted at once, before any move.
    if (h->payload && s.render_cache) {
      auto target =
          hit::hit_test_pred(s.render_cache->mounted.nodes, s.render_cache->layout, lp.x, lp.y, hit::Pred::Drop);
      if (target != s.render_cache->drop_target) {
        s.render_cache->drop_target = target;
        s.window->request_redraw();
      }
    }
  } else if (h->click_at && h->rect) {
    // Applied at once unless a double-tap deadline makes it wait.
    click_at_point(lp, *h, loc, lp.deadline.has_value());
  } else if (h->on_click) {
    hold_click(lp, h->on_click);  // delivered at the release
  }
  return true;
}

// In this order: each may change what the ones after it find (focus, the click's deadline, the
// render cache).
constexpr LeftPressHandler kLeftPressHandlers[] = {
    press_screen_rect, press_focus,  press_selection,     press_double_tap,
    press_long_press,  press_ripple, press_drag_or_click,
};

}  // namespace

void Runtime::handle_left_press(winlayer::EventLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const bool cold = !s.render_cache;
  // A press that arrives after a message has dropped the cache rebuilds it from the current model,
  // so the press is hit tested against what the model now shows.
  if (cold) ev::build_hit_cache(s, app_, loop);
  if (click_diag_enabled()) click_diag(cold);
  LeftPress lp(*this, s, app_, loop, pointer());
  // The handlers run in array order; the first one to return true stops the rest.
  for (const LeftPressHandler take : kLeftPressHandlers) {
    if (take(lp)) return;
  }
}

void Runtime::handle_left_release(winlayer::EventLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  // A release always cancels a pending long press.
  s.input.long_press.reset();
  if (s.input.click) {
    PendingClick c = std::move(*std::exchange(s.input.click, std::nullopt));
    // A click with no deadline, or one whose deadline has passed, is applied now. Otherwise it is
    // marked released and about_to_wait delivers it at the deadline, unless a second tap clears it
    // first.
    if (!c.deadline || *c.deadline <= loop.now()) {
      if (c.msg) apply(loop, std::move(c.msg));
    } else {
      c.released = true;
      s.input.click = std::move(c);
    }
  }
  if (s.input.selection) s.input.selection->dragging = false;
  if (!s.input.drag) return;
  DragState d = std::move(*std::exchange(s.input.drag, std::nullopt));
  // With a payload, the main tree's drop target under the pointer receives on_drop before the
  // drag's finished message is applied.
  if (d.payload) {
    if (!s.render_cache) ev::build_hit_cache(s, app_, loop);
    if (s.render_cache) {
      const auto p = pointer();
      if (auto i = hit::hit_test_pred(s.render_cache->mounted.nodes, s.render_cache->layout,
                                      static_cast<float>(p.first), static_cast<float>(p.second), hit::Pred::Drop)) {
        if (MsgBox m = (*s.render_cache->mounted.nodes[*i].r().on_drop)(*d.payload)) {
          apply_without_invalidating(loop, std::move(m));
        }
      }
    }
  }
  // Both messages are applied without invalidating, followed by a single invalidation and redraw.
  MsgBox m = drag_finished_message(d, loop.now());
  if (m) apply_without_invalidating(loop, std::move(m));
  s.invalidar_render();
  s.window->request_redraw();
}

void Runtime::pointer_moved(winlayer::EventLoop& loop, double qx, double qy) {
  RuntimeState& s = *state_;
  s.cursor = std::pair{qx, qy};
  const float x = static_cast<float>(qx), y = static_cast<float>(qy);
  auto dist = [&](std::pair<double, double> from) { return std::hypot(qx - from.first, qy - from.second); };

  // A selection drag whose cache an earlier move dropped rebuilds it: moves that arrive before
  // the next frame would otherwise be lost, and the selection would end short of the pointer.
  if (s.input.selection && s.input.selection->dragging && !s.render_cache) ev::build_hit_cache(s, app_, loop);
  if (s.input.selection && s.input.selection->dragging && s.render_cache && s.typesetter) {
    if (auto sel = ev::selectable_by_key(*s.render_cache, s.input.selection->key)) {
      const auto tl = ev::build_selectable_layout(*s.typesetter, sel->text, sel->rect.width);
      // Only the selection's moving end changes; its anchor stays where the press put it.
      s.input.selection->focus = ev::text_position_at(tl, x - sel->rect.x, y - ev::text_top(tl, sel->text, sel->rect));
      s.invalidar_render();
      s.window->request_redraw();
    }
  }
  // A move of more than 8 pixels from the press cancels the long press; more than 6 pixels cancels
  // the held click.
  if (s.input.long_press && dist(s.input.long_press->position) > 8.0) s.input.long_press.reset();
  if (s.input.click && dist(s.input.click->position) > 6.0) s.input.click.reset();

  if (s.input.drag) {
    DragState& d = *s.input.drag;
    // The delta is measured from the last position the drag saw, which starts at the press
    // position.
    const float dx = static_cast<float>(qx - d.last.first), dy = static_cast<float>(qy - d.last.second);
    d.last = {qx, qy};
    if (dx != 0.0f || dy != 0.0f) {
      bool redraw = false;
      MsgBox m = drag_moved_message(d, dx, dy, loop.now());
      // The frame loop rebuilds every frame while a drag lasts, so the cache stays.
      const bool has_payload = d.payload.has_value();
      if (m) {
        apply_without_invalidating(loop, std::move(m));
        redraw = true;
      }
      if (has_payload && s.render_cache) {
        auto target = hit::hit_test_pred(s.render_cache->mounted.nodes, s.render_cache->layout, x, y, hit::Pred::Drop);
        if (target != s.render_cache->drop_target) {
          s.render_cache->drop_target = target;
          redraw = true;
        }
      }
      if (redraw) s.window->request_redraw();
    }
  } else if (s.render_cache) {
    const Mounted& t = ev::active_tree(*s.render_cache);
    const auto& l = ev::active_layout(*s.render_cache);
    // Hover and enter/leave are updated only when no drag is in progress.
    auto now_hovered = hit::hit_test_pred(t.nodes, l, x, y, hit::Pred::Hover);
    // Enter and leave follow every node that carries them, hover fill or not.
    std::vector<MsgBox> crossings =
        ev::pointer_crossings(s.input.entered, t, l, x, y, s.render_cache->overlay.has_value());
    const bool hover_changed = now_hovered != s.input.hovered;
    if (hover_changed) {
      // The window cursor is set only when the hovered node changes, from the cursor hit test at
      // the pointer, with Default where no node sets a cursor.
      const auto cursor = hit::hit_test_cursor(t.nodes, l, x, y).value_or(glimra_compositor::CursorShape::Default);
      s.window->set_cursor(cursor_icon(cursor));
      s.input.hovered = now_hovered;
    }
    if (hover_changed || !crossings.empty()) {
      s.invalidar_render();
      s.window->request_redraw();
      // The crossing messages are applied after the first invalidation, and the cache is
      // invalidated again so the next frame reflects the model they changed.
      for (MsgBox& m : crossings) apply_without_invalidating(loop, std::move(m));
      s.invalidar_render();
    }
  }
  if (s.render_cache) {
    const Mounted& t = ev::active_tree(*s.render_cache);
    const auto& l = ev::active_layout(*s.render_cache);
    // The PointerMove target receives node-local coordinates and the node's size on every move,
    // during a drag as well.
    if (auto i = hit::hit_test_pred(t.nodes, l, x, y, hit::Pred::PointerMove)) {
      if (auto r = l.get(t.nodes[*i].layout_node)) {
        if (MsgBox m = (*t.nodes[*i].r().on_pointer_move)(x - r->x, y - r->y, r->width, r->height)) {
          apply(loop, std::move(m));
        }
      }
    }
  }
}

void Runtime::handle_right_press(winlayer::EventLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  // Like a left press, a missing cache is rebuilt from the current model before hit testing.
  if (!s.render_cache) ev::build_hit_cache(s, app_, loop);
  if (!s.render_cache) return;
  const auto p = pointer();
  const float x = static_cast<float>(p.first), y = static_cast<float>(p.second);
  const Mounted& t = ev::active_tree(*s.render_cache);
  const auto& l = ev::active_layout(*s.render_cache);
  auto i = hit::hit_test_pred(t.nodes, l, x, y, hit::Pred::RightClick);
  if (!i) return;
  const auto& r = t.nodes[*i].r();
  const Local loc = local_of(l.get(t.nodes[*i].layout_node), x, y);
  MsgBox m;
  // Precedence: the screen-position handler, then the node-local one, then the plain message.
  if (r.on_right_click_screen) {
    m = (*r.on_right_click_screen)(x, y);
  } else if (r.on_right_click_at) {
    m = (*r.on_right_click_at)(loc.x, loc.y);
  } else {
    m = r.on_right_click;
  }
  if (m) apply(loop, std::move(m));
}

void Runtime::handle_middle_press(winlayer::EventLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  if (!s.render_cache) ev::build_hit_cache(s, app_, loop);
  if (!s.render_cache) return;
  const auto p = pointer();
  const Mounted& t = ev::active_tree(*s.render_cache);
  auto i = hit::hit_test_pred(t.nodes, ev::active_layout(*s.render_cache), static_cast<float>(p.first),
                              static_cast<float>(p.second), hit::Pred::MiddleClick);
  // The middle-click message is applied as it is, with no position.
  if (i) apply(loop, t.nodes[*i].r().on_middle_click);
}

void Runtime::gesture(winlayer::EventLoop& loop, hit::Pred pred, GesturePhase phase, float amount) {
  RuntimeState& s = *state_;
  // Touchpad gestures do not rebuild a missing cache; a gesture before the next frame is ignored.
  if (!s.render_cache) return;
  const auto p = pointer();
  const float x = static_cast<float>(p.first), y = static_cast<float>(p.second);
  const Mounted& t = ev::active_tree(*s.render_cache);
  const auto& l = ev::active_layout(*s.render_cache);
  auto i = hit::hit_test_pred(t.nodes, l, x, y, pred);
  if (!i) return;
  const auto& r = t.nodes[*i].r();
  const Local loc = local_of(l.get(t.nodes[*i].layout_node), x, y);
  // Scale gestures go to on_scale; every other predicate goes to on_rotate.
  const auto& handler = pred == hit::Pred::Scale ? r.on_scale : r.on_rotate;
  if (MsgBox m = (*handler)(phase, amount, loc.x, loc.y)) apply(loop, std::move(m));
}

void Runtime::process_wheel(winlayer::EventLoop& loop, float dx, float dy) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const auto p = pointer();
  const float x = static_cast<float>(p.first), y = static_cast<float>(p.second);
  if (s.input.modifiers.ctrl && s.render_cache) {
    const Mounted& t = ev::active_tree(*s.render_cache);
    const auto& l = ev::active_layout(*s.render_cache);
    if (auto i = hit::hit_test_pred(t.nodes, l, x, y, hit::Pred::Scale)) {
      const Local loc = local_of(l.get(t.nodes[*i].layout_node), x, y);
      // Ctrl+wheel zooms: a dy of 1 gives 1/1.1 ≈ 0.909, and a dy of -1 gives 1.1.
      const float factor = std::pow(1.1f, -dy);
      if (MsgBox m = (*t.nodes[*i].r().on_scale)(GesturePhase::Moved, factor, loc.x, loc.y)) apply(loop, std::move(m));
      // The wheel stops here only when a scale target was hit; otherwise Ctrl+wheel falls through
      // to scrolling.
      return;
    }
  }
  std::vector<MsgBox> msgs;
  if (s.render_cache) {
    const Mounted& t = ev::active_tree(*s.render_cache);
    const auto chain = hit::hit_test_scroll_chain(t.nodes, ev::active_layout(*s.render_cache), x, y);
    // The scroll chain under the pointer takes the delta first.
    msgs = hit::consume_scroll_chain(t.nodes, chain, dx, dy);
  }
  // The application's on_wheel is asked only when no scroll container produced a message.
  if (msgs.empty()) {
    if (MsgBox m = app_.on_wheel(dx, dy, x, y, s.input.modifiers)) msgs.push_back(std::move(m));
  }
  if (msgs.empty()) return;
  // All messages are applied, followed by one invalidation and one redraw.
  for (MsgBox& m : msgs) apply_without_invalidating(loop, std::move(m));
  s.invalidar_render();
  s.window->request_redraw();
}

// ---- Keys

void Runtime::key_input(winlayer::EventLoop& loop, const winlayer::KeyboardInput& e) {
  RuntimeState& s = *state_;
  InputState& in = s.input;
  depurar_tecla(e, in.modifiers);

  // Synthetic repeat bookkeeping.
  using winlayer::NamedKey;
  if (e.repeat) {
    // Once the platform reports its own repeats, system_repeat is set and synthetic repeats stop
    // firing.
    in.system_repeat = true;
    in.held_key.reset();
  } else if (!e.pressed) {
    // Releasing the held key stops its synthetic repeat; releasing any other key does not.
    if (in.held_key && in.held_key->event.logical == e.logical) in.held_key.reset();
  } else if (!in.system_repeat) {
    bool arms = false;
    if (e.logical.kind == winlayer::Key::Kind::Named &&
        (e.logical.named == NamedKey::ArrowDown || e.logical.named == NamedKey::ArrowLeft ||
         e.logical.named == NamedKey::ArrowRight || e.logical.named == NamedKey::ArrowUp ||
         e.logical.named == NamedKey::Backspace || e.logical.named == NamedKey::Delete)) {
      arms = true;
    } else {
      // Printable text also starts a synthetic repeat, but only when Ctrl, Alt and Meta are all
      // up.
      arms = e.text && !e.text->empty() && !in.modifiers.ctrl && !in.modifiers.alt && !in.modifiers.meta;
    }
    if (arms) {
      // The first synthetic repeat is due kRepeatDelay after the press.
      in.held_key = HeldKey{e, loop.now() + kRepeatDelay, false};
    } else {
      in.held_key.reset();
    }
  }

  const glimra_entrada::LogicalKey key = tecla_de_evento(e.logical);
  if (e.pressed) {
    // Tab moves the focus through the main tree.
    if (key == glimra_entrada::LogicalKey(glimra_entrada::SpecialKey::Tab) && s.render_cache) {
      const auto order = hit::focus_order(s.render_cache->mounted.nodes, s.render_cache->layout);
      if (!order.empty()) {
        in.focus = hit::next_focus(order, in.focus, in.modifiers.shift);
        s.invalidar_render();
        s.window->request_redraw();
        return;
      }
    }
    // Ctrl+C (or Meta+C) copies a text selection.
    if ((in.modifiers.ctrl || in.modifiers.meta) && key_is_char(key, 'c') && in.selection && s.render_cache) {
      if (auto node = ev::selectable_by_key(*s.render_cache, in.selection->key)) {
        const std::string& text = node->text.text;
        const auto [a, b] = in.selection->range();
        auto boundary = [&](std::size_t i) {
          return i == text.size() || (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80);
        };
        // Copies only when the range is not empty, lies within the text, and both ends sit on
        // UTF-8 character starts; otherwise the key goes to the application.
        if (a < b && b <= text.size() && boundary(a) && boundary(b)) {
          copy_to_clipboard(loop, text.substr(a, b - a));
          return;
        }
      }
    }
  }
  // Releases and keys not handled above reach the application with the current modifiers.
  send_key(loop, glimra_entrada::KeyEvent{
                     key, e.text, in.modifiers,
                     e.pressed ? glimra_entrada::KeyState::Pressed : glimra_entrada::KeyState::Released, e.repeat});
}

void Runtime::send_key(winlayer::EventLoop& loop, const glimra_entrada::KeyEvent& k) {
  if (MsgBox m = app_.on_key(k)) apply(loop, std::move(m));
}

void Runtime::copy_to_clipboard(winlayer::EventLoop& loop, const std::string& text) {
  // With no clipboard available, the copy is silently skipped.
  if (winlayer::Clipboard* c = loop.clipboard()) (void)c->set(text);  // failures leave it unchanged
}

// ---- About to wait: repeats, long presses and delayed clicks

winlayer::ControlFlow Runtime::about_to_wait(winlayer::EventLoop& loop) {
  if (!state_) return winlayer::ControlFlow::wait();
  const ev::perf::CronometroOtros stopwatch;
  RuntimeState& s = *state_;
  InputState& in = s.input;
  bool poll = false;
  const Instant now = loop.now();
  // A repeat takes two passes. The first pass after the deadline arms the key and asks the loop to
  // poll; the next pass sends the repeat and sets the deadline to now + kRepeatInterval.
  if (!in.system_repeat && in.held_key && in.held_key->deadline <= now) {
    if (in.held_key->armed) {
      in.held_key->armed = false;
      in.held_key->deadline = now + kRepeatInterval;
      const winlayer::KeyboardInput& e = in.held_key->event;
      send_key(loop, glimra_entrada::KeyEvent{tecla_de_evento(e.logical), e.text, in.modifiers,
                                              glimra_entrada::KeyState::Pressed, true});
    } else {
      in.held_key->armed = true;
      poll = true;
    }
  }
  // state_ is checked again because an apply can run before this point.
  if (state_ && in.long_press && in.long_press->deadline <= now) {
    const PendingLongPress lp = std::move(*std::exchange(in.long_press, std::nullopt));
    if (MsgBox m = lp.gesture.resolve()) apply(loop, std::move(m));
  }
  // Only a click that was already released, and whose double-tap deadline has passed, is delivered
  // here.
  if (state_ && in.click && in.click->released && in.click->deadline && *in.click->deadline <= now) {
    PendingClick c = std::move(*std::exchange(in.click, std::nullopt));
    if (c.msg) apply(loop, std::move(c.msg));
  }
  if (!state_) return winlayer::ControlFlow::wait();
  sync_flags();
  if (poll) return winlayer::ControlFlow::poll();
  std::optional<Instant> next;
  // The loop sleeps until the earliest pending deadline among the long press, the synthetic repeat
  // and the held click.
  auto consider = [&](Instant t) { next = next ? std::min(*next, t) : t; };
  if (in.long_press) consider(in.long_press->deadline);
  if (!in.system_repeat && in.held_key) consider(in.held_key->deadline);
  if (in.click && in.click->released && in.click->deadline) consider(*in.click->deadline);
  return next ? winlayer::ControlFlow::wait_until(*next) : winlayer::ControlFlow::wait();
}

}  // namespace glimra_ui
