#include "glimra_ui/runtime.hpp"

#include <fmt/format.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "glimra_ui/eventloop/diagnostico.hpp"
#include "glimra_ui/eventloop/perf.hpp"
#include "glimra_ui/eventloop/toque.hpp"
#include "glimra_ui/rueda.hpp"

namespace glimra_ui {

namespace ev = eventloop;
namespace vg = eventloop::vigia;
using glimra_compositor::detener;

void RuntimeState::invalidar_render() {
  if (!render_cache) return;
  previous_mounted = std::move(render_cache->mounted);
  recycled_layout = std::move(render_cache->layout);
  overlay_previo = std::move(render_cache->overlay);
  render_cache.reset();
}

void RuntimeState::crear_pasadas() {
  blur.emplace(*hal.device);
  color_filter.emplace(*hal.device);
  overlay_compositor.emplace(*hal.device);
  over_renderer.reset();
  if (auto r = glimra_raster::Renderer::create(hal)) over_renderer.emplace(std::move(*r));
  over_scratch.reset();
  over_scratch_fingerprint.reset();
  on_screen.reset();  // a new device draws into new surfaces
  if (eventloop::perf::boundary_hint()) detector.emplace();
}

namespace eventloop {

void aplicar_update(ErasedApp& app, MsgBox msg, vg::Reloj reloj, std::source_location loc) {
  vg::Medida m(vg::umbral_ms(), reloj);
  app.update(std::move(msg));
  if (auto e = m.fin()) vg::avisar(vg::sitio(loc), *e, m.umbral());
}

ViewNode aplicar_view(const ErasedApp& app, vg::Reloj reloj) {
  vg::Medida m(vg::umbral_view_ms(), reloj);
  ViewNode v = app.view();
  if (auto e = m.fin()) vg::avisar_vista_primera(*e, m.umbral());
  return v;
}

std::optional<ViewNode> aplicar_view_overlay(const ErasedApp& app, vg::Reloj reloj) {
  vg::Medida m(vg::umbral_view_ms(), reloj);
  auto v = app.view_overlay();
  if (auto e = m.fin()) vg::avisar_vista("view_overlay()", *e, m.umbral());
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
  if (!typesetter_)
    fonts = std::async(std::launch::async, [] { return std::make_unique<glimra_text::Typesetter>(); });
  winlayer::WindowAttributes attrs;
  attrs.title = std::string(app_.titulo());
  attrs.width = kAnchoInicial;
  attrs.height = kAltoInicial;
  attrs.visible = false;  // shown once the accessibility adapter is attached
  auto window = loop.create_window(attrs);
  if (!window) detener("create window: " + window.error());
  switch (handle_.forma()) {
    case HandleCore::Forma::EventLoop: break;
    case HandleCore::Forma::Inert: detener("glimra-ui: resumed sin event loop real");
    case HandleCore::Forma::Mapped: detener("glimra-ui: el runtime nunca corre con un handle lifteado");
  }
  // The accessibility adapter attaches to the still hidden window.
  a11y_.reset();  // a new one per window: the old one's connection goes first
  a11y_ = make_adapter_ ? make_adapter_(handle_, *window)
                        : std::make_unique<a11y::RecordingAdapter>(handle_, (*window)->id());
  (*window)->set_visible(true);

  ev::timing_hito("resumed:antes-de-Hal");
  auto hal = glimra_hal::Hal::new_inner(loop.display());
  if (!hal) detener("hal: " + hal.error().display());
  ev::timing_hito("resumed:Hal-listo");
  auto surface = glimra_hal::WindowSurface::create(*hal, *window);
  if (!surface) detener("surface: " + surface.error().display());
  auto renderer = glimra_raster::Renderer::create(*hal);
  if (!renderer) detener("renderer: " + renderer.error().display());
  ev::timing_hito("resumed:renderer-listo");
  // The overlay, blur and colour-filter compositors are made with the state, on this device.
  if (fonts.valid()) typesetter_ = fonts.get();

  (*window)->request_redraw();
  if (!app_.tiene_modelo()) {
    // Named: the measurement keeps a reference to its clock until `fin`.
    const auto reloj = [&loop] { return loop.now(); };
    vg::Medida m(vg::umbral_ms(), reloj);
    app_.init();
    if (auto e = m.fin(); e && *e >= m.umbral()) ev::aviso_error(vg::linea_init(*e));
  }
  state_.emplace(std::move(*window), std::move(*hal), std::move(*surface), std::move(*renderer));
  state_->typesetter = typesetter_.get();
  state_->a11y = a11y_.get();
}

void Runtime::suspended(winlayer::EventLoop&) {
  // The model stays with the application holder; the next resume reuses it without `init`.
  secundarias_.clear();
  state_.reset();
  toque_activo_.reset();
}

void Runtime::window_event(winlayer::EventLoop& loop, winlayer::WindowId window, const winlayer::WindowEvent& e) {
  if (!state_) return;
  // Event time for the performance report; a redraw is the frame, which times itself.
  std::optional<ev::perf::CronometroOtros> cronometro;
  if (!std::holds_alternative<winlayer::RedrawRequested>(e)) cronometro.emplace();
  if (window != state_->window->id()) return handle_secondary_event(loop, window, e);
  if (const auto* t = std::get_if<winlayer::Touch>(&e)) {
    // Straight to the dispatcher: the pointer events it makes are timed with the touch.
    for (const auto& pointer : ev::traducir_toque(toque_activo_, *t))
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
  const ev::perf::CronometroOtros cronometro;
  std::visit(
      [&](auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, user_event::Message>) {
          if (state_) aplicar(loop, std::move(ev.msg));  // discarded while there is no window
        } else if constexpr (std::is_same_v<E, user_event::Exit>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, user_event::FileDrop>) {
          if (!state_) return;
          if (MsgBox m = app_.on_file_drop(ev.path)) aplicar(loop, std::move(m));
        } else if constexpr (std::is_same_v<E, user_event::OpenWindow>) {
          abrir_ventana(loop, ev);
        } else if constexpr (std::is_same_v<E, user_event::CloseWindow>) {
          std::erase_if(secundarias_, [&](const SecondaryState& w) { return w.key == ev.key; });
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

void Runtime::abrir_ventana(winlayer::EventLoop& loop, const user_event::OpenWindow& pedido) {
  for (const SecondaryState& w : secundarias_) {
    if (w.key == pedido.key) {
      w.window->focus_window();  // title and size of the request are not used
      return;
    }
  }
  if (!state_) return;
  winlayer::WindowAttributes attrs;
  attrs.title = pedido.title;
  attrs.width = pedido.width;
  attrs.height = pedido.height;
  auto window = loop.create_window(attrs);
  if (!window) return ev::aviso_error("open_window: no pude crear la ventana: " + window.error());
  auto surface = glimra_hal::WindowSurface::create(state_->hal, *window);
  if (!surface) return ev::aviso_error("open_window: no pude crear la surface: " + surface.error().display());
  (*window)->request_redraw();
  SecondaryState w{pedido.key, std::move(*window), std::move(*surface)};
  w.typesetter = std::make_unique<glimra_text::Typesetter>();
  secundarias_.push_back(std::move(w));
}

void Runtime::aplicar(winlayer::EventLoop& loop, MsgBox msg, std::source_location loc) {
  const bool cambia = app_.cambia_vista(msg);
  eventloop::aplicar_update(
      app_, std::move(msg), [&loop] { return loop.now(); }, loc);
  if (!cambia) return;  // the frame on screen stays right: nothing to draw
  ++state_->version_modelo;
  state_->invalidar_render();
  state_->window->request_redraw();
}

std::pair<std::shared_ptr<UserChannel>, HandleCore> canal_de(winlayer::EventLoop& loop) {
  auto channel = std::make_shared<UserChannel>();
  return {channel, HandleCore::event_loop(channel, loop.waker())};
}

int correr(winlayer::EventLoop& loop, ErasedApp& app, const std::shared_ptr<UserChannel>& channel, HandleCore handle,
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

void terminar(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

std::unique_ptr<winlayer::EventLoop> crear_loop_o_salir() {
  std::signal(SIGPIPE, SIG_IGN);
  ev::timing_hito("run:entrada");
  rueda::sembrar_politica_rueda();
  auto loop = winlayer::create_sdl_event_loop();
  if (!loop) {
    ev::aviso_error(fmt::format(
        "glimra-ui · no pude crear el event loop ({}): no hay compositor/display accesible. Salgo sin panichear.",
        loop.error()));
    terminar(3);
  }
  return std::move(*loop);
}

}  // namespace glimra_ui
