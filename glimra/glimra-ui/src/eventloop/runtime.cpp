#include "glimra_ui/runtime.hpp"

#include <fmt/format.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/eventloop/perf.hpp"
#include "glimra_ui/eventloop/touch.hpp"
#include "glimra_ui/rueda.hpp"

namespace glimra_ui {

namespace ev = eventloop;
namespace vg = eventloop::vigia;
using glimra_compositor::halt;

void RuntimeState::invalidar_render() {
  if (!render_cache) return;
  previous_mounted = std::move(render_cache->mounted);
  recycled_layout = std::move(render_cache->layout);
  previous_overlay = std::move(render_cache->overlay);
  render_cache.reset();
}

void RuntimeState::create_passes() {
  blur.reset();
  color_filter.reset();
  overlay_compositor.reset();
  over_renderer.reset();
  over_scratch.reset();
  over_scratch_fingerprint.reset();
  on_screen.reset();  // a new device draws into new surfaces
  if (eventloop::perf::boundary_hint()) detector.emplace();
}

void RuntimeState::ensure_passes() {
  if (blur) return;
  blur.emplace(*hal.device);
  color_filter.emplace(*hal.device);
  overlay_compositor.emplace(*hal.device);
  if (auto r = glimra_raster::Renderer::create(hal)) over_renderer.emplace(std::move(*r));
}

namespace eventloop {

void aplicar_update(ErasedApp& app, MsgBox msg, vg::ClockFn clock, std::source_location loc) {
  vg::TimedCall m(vg::umbral_ms(), clock);
  app.update(std::move(msg));
  if (auto e = m.finish()) vg::avisar(vg::site(loc), *e, m.threshold());
}

ViewNode aplicar_view(const ErasedApp& app, vg::ClockFn clock) {
  vg::TimedCall m(vg::umbral_view_ms(), clock);
  ViewNode v = app.view();
  if (auto e = m.finish()) vg::avisar_vista_primera(*e, m.threshold());
  return v;
}

std::optional<ViewNode> aplicar_view_overlay(const ErasedApp& app, vg::ClockFn clock) {
  vg::TimedCall m(vg::umbral_view_ms(), clock);
  auto v = app.view_overlay();
  if (auto e = m.finish()) vg::avisar_vista("view_overlay()", *e, m.threshold());
  return v;
}

}  // namespace eventloop

Runtime::Runtime(ErasedApp& app, HandleCore handle, std::shared_ptr<UserChannel> channel,
                 a11y::AdapterMaker make_adapter)
    : app_(app), handle_(std::move(handle)), channel_(std::move(channel)), make_adapter_(make_adapter) {}

void Runtime::resumed(winlayer::EventLoop& loop) {
  if (state_) return;
  ev::timing_hito("resumed:entrada");
  // The fonts load on a worker while this thread makes the window and the GPU stack; neither
  // needs the other.
  std::future<std::unique_ptr<glimra_text::Typesetter>> fonts;
  if (!typesetter_) fonts = std::async(std::launch::async, [] { return std::make_unique<glimra_text::Typesetter>(); });
  winlayer::WindowAttributes attrs;
  attrs.title = std::string(app_.title());
  attrs.width = kInitialWidth;
  attrs.height = kInitialHeight;
  attrs.visible = false;  // shown once the accessibility adapter is attached
  auto window = loop.create_window(attrs);
  if (!window) halt("create window: " + window.error());
  switch (handle_.form()) {
    case HandleCore::Form::EventLoop: break;
    case HandleCore::Form::Inert: halt("glimra-ui: resumed sin event loop real");
    case HandleCore::Form::Mapped: halt("glimra-ui: el runtime nunca corre con un handle lifteado");
  }
  // The accessibility adapter attaches to the still hidden window.
  a11y_.reset();  // a new one per window: the old one's connection goes first
  a11y_ = make_adapter_ ? make_adapter_(handle_, *window)
                        : std::make_unique<a11y::RecordingAdapter>(handle_, (*window)->id());
  (*window)->set_visible(true);

  ev::timing_hito("resumed:antes-de-Hal");
  auto hal = glimra_hal::Hal::new_inner(loop.display());
  if (!hal) halt("hal: " + hal.error().display());
  ev::timing_hito("resumed:Hal-listo");
  auto surface = glimra_hal::WindowSurface::create(*hal, *window);
  if (!surface && (*window)->destroyed()) {
    // Destroyed by another client before it could be drawn to: for the user it was closed.
    loop.exit();
    return;
  }
  if (!surface) halt("surface: " + surface.error().display());
  auto renderer = glimra_raster::Renderer::create(*hal);
  if (!renderer) halt("renderer: " + renderer.error().display());
  ev::timing_hito("resumed:renderer-listo");
  // The overlay, blur and colour-filter compositors are made with the state, on this device.
  if (fonts.valid()) typesetter_ = fonts.get();

  (*window)->request_redraw();
  if (!app_.has_model()) {
    // Named: the measurement keeps a reference to its clock until `finish`.
    const auto clock = [&loop] { return loop.now(); };
    vg::TimedCall m(vg::umbral_ms(), clock);
    app_.init();
    if (auto e = m.finish(); e && *e >= m.threshold()) ev::aviso_error(vg::init_line(*e));
  }
  state_.emplace(std::move(*window), std::move(*hal), std::move(*surface), std::move(*renderer));
  state_->typesetter = typesetter_.get();
  state_->a11y = a11y_.get();
}

void Runtime::suspended(winlayer::EventLoop&) {
  // The model stays with the application holder; the next resume reuses it without `init`.
  secondaries_.clear();
  state_.reset();
  active_touch_.reset();
}

void Runtime::window_event(winlayer::EventLoop& loop, winlayer::WindowId window, const winlayer::WindowEvent& e) {
  if (!state_) return;
  // Event time for the performance report; a redraw is the frame, which times itself.
  std::optional<ev::perf::CronometroOtros> stopwatch;
  if (!std::holds_alternative<winlayer::RedrawRequested>(e)) stopwatch.emplace();
  if (window != state_->window->id()) return handle_secondary_event(loop, window, e);
  if (const auto* t = std::get_if<winlayer::Touch>(&e)) {
    // Straight to the dispatcher: the pointer events it makes are timed with the touch.
    for (const auto& pointer : ev::translate_touch(active_touch_, *t))
      if (state_) handle_primary_window_event(loop, pointer);
    return;
  }
  handle_primary_window_event(loop, e);
}

void Runtime::woken(winlayer::EventLoop& loop) {
  // Only what is queued now: messages that `update` dispatches wait for the next pass.
  std::vector<UserEvent> batch;
  while (auto event = channel_->try_recv()) batch.push_back(std::move(*event));
  for (auto& event : batch) handle_user_event(loop, std::move(event));
}

void Runtime::handle_user_event(winlayer::EventLoop& loop, UserEvent event) {
  const ev::perf::CronometroOtros stopwatch;
  std::visit(
      [&](auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, user_event::Message>) {
          if (state_) apply(loop, std::move(ev.msg));  // discarded while there is no window
        } else if constexpr (std::is_same_v<E, user_event::Exit>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, user_event::FileDrop>) {
          if (!state_) return;
          if (MsgBox m = app_.on_file_drop(ev.path)) apply(loop, std::move(m));
        } else if constexpr (std::is_same_v<E, user_event::OpenWindow>) {
          open_window(loop, ev);
        } else if constexpr (std::is_same_v<E, user_event::CloseWindow>) {
          std::erase_if(secondaries_, [&](const SecondaryState& w) { return w.key == ev.key; });
        } else if constexpr (std::is_same_v<E, user_event::Minimize>) {
          if (state_) state_->window->set_minimized(ev.minimized);
        } else if constexpr (std::is_same_v<E, user_event::Fullscreen>) {
          if (state_) state_->window->set_fullscreen(ev.fullscreen);
        } else if constexpr (std::is_same_v<E, user_event::Accessibility>) {
          handle_a11y_event(loop, ev);
        }
        // Wake only wakes.
      },
      event);
}

void Runtime::open_window(winlayer::EventLoop& loop, const user_event::OpenWindow& request) {
  for (const SecondaryState& w : secondaries_) {
    if (w.key == request.key) {
      w.window->focus_window();  // title and size of the request are not used
      return;
    }
  }
  if (!state_) return;
  winlayer::WindowAttributes attrs;
  attrs.title = request.title;
  attrs.width = request.width;
  attrs.height = request.height;
  auto window = loop.create_window(attrs);
  if (!window) return ev::aviso_error("open_window: no pude crear la ventana: " + window.error());
  auto surface = glimra_hal::WindowSurface::create(state_->hal, *window);
  if (!surface) return ev::aviso_error("open_window: no pude crear la surface: " + surface.error().display());
  (*window)->request_redraw();
  SecondaryState w{request.key, std::move(*window), std::move(*surface)};
  w.typesetter = std::make_unique<glimra_text::Typesetter>();
  secondaries_.push_back(std::move(w));
}

void Runtime::apply(winlayer::EventLoop& loop, MsgBox msg, std::source_location loc) {
  const bool changes = app_.changes_view(msg);
  eventloop::aplicar_update(app_, std::move(msg), [&loop] { return loop.now(); }, loc);
  if (!changes) return;  // the frame on screen stays right: nothing to draw
  ++state_->model_version;
  state_->invalidar_render();
  state_->window->request_redraw();
}

std::pair<std::shared_ptr<UserChannel>, HandleCore> channel_of(winlayer::EventLoop& loop) {
  auto channel = std::make_shared<UserChannel>();
  return {channel, HandleCore::event_loop(channel, loop.waker())};
}

int run_loop(winlayer::EventLoop& loop, ErasedApp& app, const std::shared_ptr<UserChannel>& channel, HandleCore handle,
             a11y::AdapterMaker make_adapter) {
  Runtime rt(app, std::move(handle), channel, make_adapter);
  auto r = loop.run(rt);
  channel->close();  // handles now drop their messages and periodic threads end
  if (!r) {
    ev::aviso_error("glimra-ui · el event loop terminó con error: " + r.error());
    return 3;
  }
  return 0;
}

void exit_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

std::unique_ptr<winlayer::EventLoop> create_loop_or_exit() {
  std::signal(SIGPIPE, SIG_IGN);
  ev::timing_hito("run:entrada");
  rueda::sembrar_politica_rueda();
  auto loop = winlayer::create_sdl_event_loop();
  ev::timing_hito("run:loop-listo");
  if (!loop) {
    ev::aviso_error(fmt::format(
        "glimra-ui · no pude crear el event loop ({}): no hay compositor/display accesible. Salgo sin panichear.",
        loop.error()));
    exit_process(3);
  }
  return std::move(*loop);
}

}  // namespace glimra_ui
