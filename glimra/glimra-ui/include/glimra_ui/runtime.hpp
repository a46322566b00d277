#pragma once
// The runtime core: the main window's state, the event handler the window layer drives, and the
// frame loop. Plain code over the erased application (see app.hpp).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "glimra_compositor/anim.hpp"
#include "glimra_compositor/cache.hpp"
#include "glimra_compositor/hero.hpp"
#include "glimra_compositor/memo.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/ripple.hpp"
#include "glimra_compositor/sugerencia.hpp"
#include "glimra_hal/compositors.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "glimra_raster/renderer.hpp"
#include "glimra_text/typesetter.hpp"
#include "glimra_ui/a11y.hpp"
#include "glimra_ui/a11y_bus.hpp"
#include "glimra_ui/app.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/eventloop/input.hpp"
#include "glimra_ui/eventloop/vigia.hpp"
#include "glimra_ui/handle.hpp"
#include "scene2d/scene.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_ui {

// Frames that re-presented the retained scene, and frames skipped under a covered window.
extern std::atomic<std::uint64_t> RETENIDOS;
extern std::atomic<std::uint64_t> OCLUIDOS;
// Full frames that came to the frame on screen and were neither drawn nor presented.
extern std::atomic<std::uint64_t> IDENTICAL;

inline constexpr std::uint32_t kInitialWidth = 1200, kInitialHeight = 860;
inline constexpr std::uint32_t kMaxAcquireFailures = 8;

struct OverlayCache {
  std::optional<std::size_t> hovered;
  glimra_compositor::Mounted mounted;
  glimra_layout::ComputedLayout layout;
};

// The last full frame as input and accessibility see it.
struct RenderCache {
  std::optional<std::size_t> drop_target;
  std::optional<OverlayCache> overlay;
  glimra_compositor::Mounted mounted;
  glimra_layout::ComputedLayout layout;
};

struct SceneFingerprint {
  std::uint64_t hash = 0;
  std::uint32_t width = 0, height = 0;
};

// What a presented frame was made of: its scene, the GPU work drawn over it (painters' keys,
// effects, the separate overlay and the over layers) and the surface it went to.
struct FrameIdentity {
  std::uint64_t scene = 0, gpu_work = 0, surface = 0;
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const FrameIdentity&, const FrameIdentity&) = default;
};

struct RuntimeState {
  RuntimeState(std::shared_ptr<winlayer::Window> w, glimra_hal::Hal h, glimra_hal::WindowSurface surf,
               glimra_raster::Renderer r)
      : window(std::move(w)), hal(std::move(h)), surface(std::move(surf)), renderer(std::move(r)) {
    create_passes();
  }
  // Readies the state for the current device: the compositors and the over-layer renderer of an
  // old one, the over-layer scratch and its fingerprint are dropped.
  void create_passes();
  // The blur, colour-filter and overlay compositors and the over-layer renderer on the current
  // device, made at their first use or right after the first present, whichever comes first:
  // compiling their shaders is no part of what the first frame shows.
  void ensure_passes();

  std::shared_ptr<winlayer::Window> window;
  glimra_hal::Hal hal;
  glimra_hal::WindowSurface surface;
  glimra_raster::Renderer renderer;
  glimra_text::Typesetter* typesetter = nullptr;  // owned by the runtime; outlives suspensions
  a11y::Adapter* a11y = nullptr;                  // owned by the runtime, made with the window

  glimra_layout::LayoutTree main_tree, overlay_tree;
  std::optional<RenderCache> render_cache;
  std::optional<glimra_compositor::Mounted> previous_mounted;
  std::optional<glimra_layout::ComputedLayout> recycled_layout;
  std::optional<glimra_compositor::RetainedLayout> retained_layout;
  glimra_compositor::MemoRegistry memos;
  scene2d::Scene scene;          // in physical pixels, as rendered
  scene2d::Scene logical_scene;  // at a scale other than 1: what is painted, before scaling
  std::optional<SceneFingerprint> scene_fingerprint;
  // Bumped by every update that may change a view. The overlay of the last frame is kept, with
  // the version and size it was built at, and reused while both stay: the overlay view runs once
  // per change, not once per frame.
  std::uint64_t model_version = 0;
  std::optional<OverlayCache> previous_overlay;
  struct OverlayBuilt {
    std::uint64_t version = 0;
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const OverlayBuilt&, const OverlayBuilt&) = default;
  } overlay_built;
  // The frame on screen; none before the first present and whenever its pixels may be gone. A
  // full frame that comes to the same is neither drawn nor presented.
  std::optional<FrameIdentity> on_screen;

  // The engines of the full frame.
  glimra_compositor::SizeAnimRegistry size_anims;
  glimra_compositor::AnimRegistry anims;
  glimra_compositor::HeroRegistry heroes;
  glimra_compositor::RippleRegistry ripples;
  glimra_compositor::RepaintCache repaint_cache;
  std::optional<glimra_compositor::DetectorBoundaries> detector;  // only with boundary hints on
  std::optional<glimra_hal::BlurCompositor> blur;
  std::optional<glimra_hal::ColorFilterCompositor> color_filter;
  std::optional<glimra_hal::OverlayCompositor> overlay_compositor;

  // The over-layer pass: its scratch texture, the fingerprint of the scene last rendered into
  // it, its own renderer (so that the main scene's raster stays cached) and the diagnostics'
  // memory of the last over scene.
  std::optional<glimra_hal::Scratch> over_scratch;
  std::optional<std::uint64_t> over_scratch_fingerprint;
  std::optional<glimra_raster::Renderer> over_renderer;
  std::array<std::uint64_t, 6> over_debug_segments{};
  std::vector<float> over_debug_coords;

  // The fast-path record of the last full frame. gpu_post_work: 0 none, 1 GPU work after the
  // scene render, 2 the next frame must be full.
  std::pair<std::uint32_t, std::uint32_t> last_frame_size{0, 0};
  bool was_animating = false, had_ripples = false, had_overlay = false;
  std::uint8_t gpu_post_work = 2;

  std::uint32_t acquire_failures = 0;
  bool gpu_rebuild_requested = false;

  std::optional<std::pair<double, double>> cursor;  // last pointer position
  bool drag_active = false;                         // mirrors input.drag
  bool long_press_pending = false;                  // mirrors input.long_press
  InputState input;

  // Marks the retained frame stale; the next frame recycles its tree and layout storage.
  void invalidar_render();

  // Physical pixels per logical pixel, the desktop's scale. The surface and its frames are in
  // physical pixels; layout, hit testing, pointer positions and the trees' rectangles (so the
  // accessibility tree's) are in logical ones: times this on the screen.
  double scale_factor() const { return window->scale_factor(); }
};

// A secondary window's last frame, as its input sees it.
struct SecRenderCache {
  glimra_compositor::Mounted mounted;
  glimra_layout::ComputedLayout layout;
};

// An open secondary window: its key, the window with its surface on the main window's device,
// and its own text engine, trees, scene, last frame and input state.
struct SecondaryState {
  SecondaryState(std::uint64_t k, std::shared_ptr<winlayer::Window> w, glimra_hal::WindowSurface s)
      : key(k), window(std::move(w)), surface(std::move(s)) {}
  std::uint64_t key = 0;
  std::shared_ptr<winlayer::Window> window;
  glimra_hal::WindowSurface surface;
  std::unique_ptr<glimra_text::Typesetter> typesetter;
  std::unique_ptr<glimra_layout::LayoutTree> tree = std::make_unique<glimra_layout::LayoutTree>();
  scene2d::Scene scene;
  std::optional<SecRenderCache> render_cache;  // none before the first frame and after a rebuild
  std::optional<std::size_t> hovered;
  std::optional<DragState> drag;
  std::pair<double, double> pointer{0, 0};
  glimra_entrada::Modifiers modifiers;
};

class Runtime final : public winlayer::Handler {
 public:
  // Without `make_adapter` the main window gets a RecordingAdapter (tests on the scripted loop).
  Runtime(ErasedApp& app, HandleCore handle, std::shared_ptr<UserChannel> channel,
          a11y::AdapterMaker make_adapter = nullptr);

  void resumed(winlayer::EventLoop& loop) override;
  void suspended(winlayer::EventLoop& loop) override;
  void window_event(winlayer::EventLoop& loop, winlayer::WindowId window, const winlayer::WindowEvent& e) override;
  void woken(winlayer::EventLoop& loop) override;
  winlayer::ControlFlow about_to_wait(winlayer::EventLoop& loop) override;

  void handle_user_event(winlayer::EventLoop& loop, UserEvent event);

  // Applies one message through the watchdog, drops the render cache and asks for a redraw.
  void apply(winlayer::EventLoop& loop, MsgBox msg, std::source_location loc = std::source_location::current());
  // The watchdog-timed update alone (drag moves, and messages applied in a batch).
  void apply_without_invalidating(winlayer::EventLoop& loop, MsgBox msg,
                                  std::source_location loc = std::source_location::current());

  // Input of the main window (eventloop/input.cpp). Each does nothing before the window exists.
  void handle_primary_window_event(winlayer::EventLoop& loop, const winlayer::WindowEvent& e);
  void handle_left_press(winlayer::EventLoop& loop);
  void handle_left_release(winlayer::EventLoop& loop);
  void handle_right_press(winlayer::EventLoop& loop);
  void handle_middle_press(winlayer::EventLoop& loop);
  void pointer_moved(winlayer::EventLoop& loop, double x, double y);
  // A wheel delta in lines, already normalised: Ctrl-zoom, the scroll chain, then on_wheel.
  void process_wheel(winlayer::EventLoop& loop, float dx, float dy);
  void aplicar_file_drop(winlayer::EventLoop& loop, const std::string& path);

  const std::optional<RuntimeState>& state() const { return state_; }
  std::optional<RuntimeState>& state() { return state_; }
  const std::vector<SecondaryState>& secondaries() const { return secondaries_; }
  // The main window's recording adapter; none before the first resume or with another adapter.
  a11y::RecordingAdapter* a11y() { return dynamic_cast<a11y::RecordingAdapter*>(a11y_.get()); }

  // Secondary windows (eventloop/secondaries.cpp). A message from one is applied to the shared
  // model and redraws the main window; the window itself is drawn by the caller.
  void dispatch_model(winlayer::EventLoop& loop, MsgBox msg);
  void render_secondary(winlayer::EventLoop& loop, std::size_t index);
  void dispatch_and_render_secondary(winlayer::EventLoop& loop, std::size_t index, MsgBox msg);
  void handle_secondary_event(winlayer::EventLoop& loop, winlayer::WindowId window, const winlayer::WindowEvent& e);

  // After a lost device: a new GPU stack, main surface, renderer and compositors, and new
  // surfaces for the secondary windows; a failure is retried after the next main redraw.
  void rebuild_gpu_after_device_loss();

  // A request of the accessibility adapter: the initial tree, a click or a focus move.
  void handle_a11y_event(winlayer::EventLoop& loop, const user_event::Accessibility& event);

 private:
  void focus_lost(winlayer::EventLoop& loop);
  void key_input(winlayer::EventLoop& loop, const winlayer::KeyboardInput& e);
  void send_key(winlayer::EventLoop& loop, const glimra_entrada::KeyEvent& k);
  void copy_to_clipboard(winlayer::EventLoop& loop, const std::string& text);
  void gesture(winlayer::EventLoop& loop, glimra_compositor::hit::Pred pred, glimra_compositor::GesturePhase phase,
               float amount);
  void click_diag(bool was_cold);
  std::pair<double, double> pointer() const;
  void sync_flags();
  void open_window(winlayer::EventLoop& loop, const user_event::OpenWindow& request);
  void secondary_pointer_moved(winlayer::EventLoop& loop, std::size_t index, double x, double y);
  void secondary_left_press(winlayer::EventLoop& loop, std::size_t index);
  void secondary_left_release(winlayer::EventLoop& loop, std::size_t index);

  ErasedApp& app_;
  HandleCore handle_;
  std::shared_ptr<UserChannel> channel_;
  std::optional<RuntimeState> state_;
  std::vector<SecondaryState> secondaries_;
  // The finger acting as the mouse.
  std::optional<std::uint64_t> active_touch_;
  // Built on the first resume: loading the fonts is the slowest part of start-up after the GPU.
  std::unique_ptr<glimra_text::Typesetter> typesetter_;
  a11y::AdapterMaker make_adapter_;
  std::unique_ptr<a11y::Adapter> a11y_;
};

namespace eventloop {
// The watchdog-timed calls into the application, reading the loop's clock.
void aplicar_update(ErasedApp& app, MsgBox msg, vigia::ClockFn clock,
                    std::source_location loc = std::source_location::current());
ViewNode aplicar_view(const ErasedApp& app, vigia::ClockFn clock);
std::optional<ViewNode> aplicar_view_overlay(const ErasedApp& app, vigia::ClockFn clock);

// One frame of the main window.
void handle_redraw(RuntimeState& state, const ErasedApp& app, winlayer::EventLoop& loop);
// Hands the adapter the builder of the main view's tree, when there is a render cache.
void push_a11y_tree(RuntimeState& state);
// A full frame's failed acquisition: counted, reported, retried or escalated to a GPU rebuild.
void acquire_failed(RuntimeState& state, const glimra_hal::SurfaceError& error);
}  // namespace eventloop

// Runs the loop with the application until it ends: 0 on a normal end, 3 (with its line) when the
// loop ends with an error. The channel is closed on return, so later sends are dropped.
int run_loop(winlayer::EventLoop& loop, ErasedApp& app, const std::shared_ptr<UserChannel>& channel, HandleCore handle,
             a11y::AdapterMaker make_adapter = nullptr);

// The user-event channel and the handle of a loop.
std::pair<std::shared_ptr<UserChannel>, HandleCore> channel_of(winlayer::EventLoop& loop);

// run's process end: flush and leave without static destructors (detached workers may still run).
[[noreturn]] void exit_process(int status);
// run's start: SIGPIPE ignored, "run:entrada"; the SDL loop, or its line and exit 3.
std::unique_ptr<winlayer::EventLoop> create_loop_or_exit();

// From now on SIGTERM, SIGINT and SIGHUP send the exit event through the handle (the latest one
// given), so the loop ends as on the main window's close request and `run` with status 0. False
// when the pipe or its reader thread cannot be made: the signals then keep their default action.
bool close_on_signals(const HandleCore& handle);

// Tests: the whole run on a given loop; returns the exit status.
template <App A>
int run_with(winlayer::EventLoop& loop) {
  eventloop::timing_hito("run:entrada");
  auto [channel, handle] = channel_of(loop);
  AppHolder<A> app(handle);
  return run_loop(loop, app, channel, handle);
}

template <App A>
[[noreturn]] void run() {
  auto loop = create_loop_or_exit();
  auto [channel, handle] = channel_of(*loop);
  close_on_signals(handle);
  AppHolder<A> app(handle);
  exit_process(run_loop(*loop, app, channel, handle, &a11y::bus_adapter));
}

}  // namespace glimra_ui
