// Secondary windows: each frame mounts the window's view from scratch and paints it whole over
// opaque black; its input acts on its own last frame, and its messages go to the shared model.
#include <fmt/format.h>

#include <algorithm>

#include "glimra_compositor/capas.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_entrada/rueda.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

namespace ev = eventloop;
namespace hit = glimra_compositor::hit;
using glimra_compositor::halt;
using Kind = glimra_hal::SurfaceError::Kind;

// Returns early while suspended because `apply` dereferences `state_`. Messages that reach this
// point with no main window are dropped.
void Runtime::dispatch_model(winlayer::EventLoop& loop, MsgBox msg) {
  if (!state_) return;
  // apply also drops the main render cache and redraws the main window: every message,
  // wherever it came from, leads to a new main frame.
  apply(loop, std::move(msg));
}

// Paints the secondary window straight away instead of waiting for a redraw event. The bound check
// skips the paint when `index` no longer names an entry of `secondaries_`.
void Runtime::dispatch_and_render_secondary(winlayer::EventLoop& loop, std::size_t index, MsgBox msg) {
  dispatch_model(loop, std::move(msg));
  if (index < secondaries_.size()) render_secondary(loop, index);
}

// Builds the whole frame from the current model each time. It mounts the view, lays it out at
// logical size, hit-tests hover and drop targets, paints the vector scene over black, runs the GPU
// pass and presents. It then stores the mounted tree and layout as the cache that the input
// handlers below hit-test against.
void Runtime::render_secondary(winlayer::EventLoop&, std::size_t index) {
  if (!state_) return;
  if (!app_.has_model()) halt("model");
  SecondaryState& w = secondaries_.at(index);
  // A surface whose rebuild failed has nothing to acquire from until the next rebuild.
  if (!w.surface.has_platform_surface()) return;
  glimra_compositor::ViewNode view = app_.view_window(w.key);

  // On Occluded the frame is skipped. On DeviceLost a rebuild is flagged on the shared state and
  // both windows redraw, since the rebuild runs from the main window's redraw. Any other error
  // reconfigures the surface at its current size and retries on the next redraw.
  auto acquired = w.surface.acquire();
  if (!acquired) {
    switch (acquired.error().kind()) {
      case Kind::Occluded: return;
      case Kind::DeviceLost:
        w.window->request_redraw();
        state_->gpu_rebuild_requested = true;
        state_->window->request_redraw();  // the rebuild follows the main window's redraw
        return;
      default:
        w.surface.resize(w.surface.configuration().width, w.surface.configuration().height);
        w.window->request_redraw();
        return;
    }
  }
  glimra_hal::Frame frame = std::move(*acquired);
  // Laid out and painted in logical pixels, drawn at the desktop's scale.
  const std::uint32_t W = frame.width, H = frame.height;
  // Layout works in logical pixels, so the frame size is divided by the scale factor. For example,
  // a 1600×1200 frame at k = 2 is laid out at 800×600, and the paint transform scales it back up.
  const double k = w.window->scale_factor();

  // The tree is emptied first so no node from the previous mount survives into this one. Text is
  // measured with this window's own typesetter.
  w.tree->clear();
  glimra_compositor::Mounted mounted = glimra_compositor::mount(*w.tree, std::move(view));
  auto laid =
      w.tree->compute_with_measure_reciclando(mounted.root, static_cast<float>(W / k), static_cast<float>(H / k),
                                              glimra_compositor::medidor_de(mounted, w.typesetter.get()));
  if (!laid) halt("layout secundario");
  glimra_layout::ComputedLayout layout = std::move(*laid);

  // `pointer` is already stored in logical pixels, because cursor moves are divided by the scale
  // factor, so it can be hit-tested against the layout directly.
  const float px = static_cast<float>(w.pointer.first), py = static_cast<float>(w.pointer.second);
  w.hovered = hit::hit_test_pred(mounted.nodes, layout, px, py, hit::Pred::Hover);
  std::optional<std::size_t> drop_hover;
  // A drop target is only looked for while a drag is in progress.
  if (w.drag) drop_hover = hit::hit_test_pred(mounted.nodes, layout, px, py, hit::Pred::Drop);

  w.scene.reset();
  glimra_compositor::paint_range(w.scene, mounted.nodes, layout, w.typesetter.get(), w.hovered, drop_hover, 0,
                                 mounted.nodes.size(), k == 1.0 ? scene2d::Affine{} : scene2d::Affine::scale(k));
  // A failed vector render is reported, but the GPU pass and the present still run for this frame.
  if (auto r = state_->renderer.render(state_->hal, w.scene, frame, scene2d::Color{0, 0, 0, 1}); !r) {
    ev::aviso_error(fmt::format("render secundario error: {}", r.error().display()));
  }
  gpu::Device& device = *state_->hal.device;
  gpu::CommandEncoder encoder = device.create_command_encoder("glimra-ui-sec-gpu");
  // The encoder is submitted only when `paint_gpu` returns true.
  if (glimra_compositor::paint_gpu(mounted.nodes, layout, device, *state_->hal.queue, encoder, frame.intermediate_view,
                                   W, H, static_cast<float>(k))) {
    state_->hal.queue->submit(encoder.finish());
  }
  (void)ev::frame_callback_enabled();  // the present notification: nothing to tell on this platform
  w.surface.present(std::move(frame), state_->hal);
  // Until the first successful frame there is no cache, and presses, wheel and hover do nothing
  // for this window.
  w.render_cache = SecRenderCache{std::move(mounted), std::move(layout)};
}

// The flag is cleared first and set again on each failure, with a main redraw, so the rebuild is
// retried on the next main frame. The shared state is replaced only after both the new device
// stack and the renderer have been created.
void Runtime::rebuild_gpu_after_device_loss() {
  if (!state_) return;
  RuntimeState& s = *state_;
  s.gpu_rebuild_requested = false;
  // The old device must let go of the window before a new surface can be made for it.
  s.surface.soltar_vk_surface();
  auto stack = glimra_hal::Hal::recreate_for_window(s.window);
  if (!stack) {
    ev::aviso_error(fmt::format("glimra-ui: rebuild de device tras DeviceLost falló: {}; reintento al próximo frame",
                                stack.error().display()));
    s.gpu_rebuild_requested = true;
    s.window->request_redraw();
    return;
  }
  auto renderer = glimra_raster::Renderer::create(stack->first);
  if (!renderer) {
    ev::aviso_error(
        fmt::format("glimra-ui: el renderer vectorial no se reinició tras DeviceLost: {}; reintento al próximo frame",
                    renderer.error().display()));
    s.gpu_rebuild_requested = true;
    s.window->request_redraw();
    return;
  }
  s.surface = std::move(stack->second);
  s.renderer = std::move(*renderer);
  s.hal = std::move(stack->first);
  // The compositors on the new device; the over-layer scratch and its fingerprint belonged to the
  // lost one and go with them.
  s.create_passes();
  s.invalidar_render();
  s.scene_fingerprint.reset();
  s.gpu_post_work = 2;  // the retained scene was rendered by the old device: the next frame is full
  s.window->request_redraw();

  // A window whose surface cannot be remade is skipped and keeps its released surface, so
  // `render_secondary` returns early for it until a later rebuild.
  for (SecondaryState& w : secondaries_) {
    w.surface.soltar_vk_surface();
    auto surface = glimra_hal::WindowSurface::create(s.hal, w.window);
    if (!surface) {
      ev::aviso_error(
          fmt::format("glimra-ui: no se pudo rehacer la surface de una ventana secundaria tras DeviceLost: {}",
                      surface.error().display()));
      continue;
    }
    w.surface = std::move(*surface);
    w.render_cache.reset();
    w.window->request_redraw();
  }
  ev::aviso_error(fmt::format(
      "glimra-ui: stack GPU reconstruido tras DeviceLost (device+surface+renderer+compositores+{} secundaria/s).",
      secondaries_.size()));
}

// Events for an id that matches no secondary window, such as events for a window already closed,
// are ignored. `win()` indexes the vector again on each use instead of holding a reference across
// the calls below.
void Runtime::handle_secondary_event(winlayer::EventLoop& loop, winlayer::WindowId id, const winlayer::WindowEvent& e) {
  const auto it = std::find_if(secondaries_.begin(), secondaries_.end(),
                               [&](const SecondaryState& w) { return w.window->id() == id; });
  if (it == secondaries_.end()) return;
  const std::size_t index = static_cast<std::size_t>(it - secondaries_.begin());
  auto win = [&]() -> SecondaryState& { return secondaries_[index]; };
  std::visit(
      [&](const auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, winlayer::Resized>) {
          // A resize is passed to the surface only when it has a platform surface, and the window
          // is painted straight away at the new size.
          if (win().surface.has_platform_surface()) win().surface.resize(ev.width, ev.height);
          render_secondary(loop, index);
        } else if constexpr (std::is_same_v<E, winlayer::RedrawRequested>) {
          render_secondary(loop, index);
        } else if constexpr (std::is_same_v<E, winlayer::CloseRequested>) {
          if (!app_.has_model()) halt("model");
          secondaries_.erase(secondaries_.begin() + static_cast<std::ptrdiff_t>(index));
        } else if constexpr (std::is_same_v<E, winlayer::KeyboardInput>) {
          if (!state_) return;
          const glimra_entrada::KeyEvent k{
              tecla_de_evento(ev.logical), ev.text, win().modifiers,
              ev.pressed ? glimra_entrada::KeyState::Pressed : glimra_entrada::KeyState::Released, ev.repeat};
          // The key event carries this window's own modifier state, kept from its ModifiersChanged
          // events, and goes to the same `on_key` as the main window.
          if (MsgBox m = app_.on_key(k)) dispatch_and_render_secondary(loop, index, std::move(m));
        } else if constexpr (std::is_same_v<E, winlayer::ModifiersChanged>) {
          win().modifiers = {ev.modifiers.shift, ev.modifiers.ctrl, ev.modifiers.alt, ev.modifiers.meta};
        } else if constexpr (std::is_same_v<E, winlayer::CursorMoved>) {
          const double k = win().window->scale_factor();
          // Physical cursor coordinates become logical ones. For example, x = 300 at scale 1.5
          // gives 200.
          secondary_pointer_moved(loop, index, ev.x / k, ev.y / k);
        } else if constexpr (std::is_same_v<E, winlayer::MouseWheel>) {
          // The wheel delta is turned into lines under the shared wheel policy. The scroll chain
          // under the pointer is taken from the last frame, and each message it yields is
          // dispatched with a repaint.
          const auto [dx, dy] = wheel_lines(ev, glimra_entrada::politica_rueda());
          if (!win().render_cache) return;
          const auto& c = *win().render_cache;
          const float x = static_cast<float>(win().pointer.first), y = static_cast<float>(win().pointer.second);
          auto msgs = hit::consume_scroll_chain(c.mounted.nodes,
                                                hit::hit_test_scroll_chain(c.mounted.nodes, c.layout, x, y), dx, dy);
          for (MsgBox& m : msgs) dispatch_and_render_secondary(loop, index, std::move(m));
        } else if constexpr (std::is_same_v<E, winlayer::MouseInput>) {
          if (ev.button != winlayer::MouseButton::Left) return;  // other buttons do nothing here
          ev.pressed ? secondary_left_press(loop, index) : secondary_left_release(loop, index);
        }
        // Everything else is ignored: focus, files, input methods, touch and gestures.
      },
      e);
}

// While dragging, the change since the last drag point feeds the drag, and a zero change sends
// nothing. Otherwise hover is recomputed on the last frame, and the topmost pointer-move handler
// gets coordinates relative to its own rect: a node at x = 50 with the pointer at x = 80 sees 30.
// A message leads to dispatch and repaint; a hover change alone leads only to a repaint.
void Runtime::secondary_pointer_moved(winlayer::EventLoop& loop, std::size_t index, double qx, double qy) {
  SecondaryState& w = secondaries_[index];
  w.pointer = {qx, qy};
  const float x = static_cast<float>(qx), y = static_cast<float>(qy);
  MsgBox m;
  bool hover_changed = false;
  if (w.drag) {
    DragState& d = *w.drag;
    const float dx = static_cast<float>(qx - d.last.first), dy = static_cast<float>(qy - d.last.second);
    d.last = {qx, qy};
    if (dx != 0.0f || dy != 0.0f) m = drag_moved_message(d, dx, dy, loop.now());
  } else {
    std::optional<std::size_t> now_hovered;
    if (w.render_cache)
      now_hovered = hit::hit_test_pred(w.render_cache->mounted.nodes, w.render_cache->layout, x, y, hit::Pred::Hover);
    hover_changed = now_hovered != w.hovered;
    w.hovered = now_hovered;
    if (w.render_cache) {
      const auto& t = w.render_cache->mounted.nodes;
      const auto& l = w.render_cache->layout;
      if (auto i = hit::hit_test_pred(t, l, x, y, hit::Pred::PointerMove)) {
        if (auto r = l.get(t[*i].layout_node))
          m = (*t[*i].r().on_pointer_move)(x - r->x, y - r->y, r->width, r->height);
      }
    }
  }
  if (m) {
    dispatch_and_render_secondary(loop, index, std::move(m));
  } else if (hover_changed) {
    render_secondary(loop, index);
  }
}

// Only one action runs, in this order: fling drag, drag at a point within a known rect, plain
// drag, click at a point within a rect, plain click.
void Runtime::secondary_left_press(winlayer::EventLoop& loop, std::size_t index) {
  SecondaryState& w = secondaries_[index];
  if (!w.render_cache) return;  // nothing drawn yet: nothing to hit
  const float x = static_cast<float>(w.pointer.first), y = static_cast<float>(w.pointer.second);
  auto h = ev::lookup_click_hit(w.render_cache->mounted, w.render_cache->layout, x, y);
  if (!h) return;
  auto start = [&](DragState::Kind kind, glimra_compositor::DragFn handler) {
    DragState d;
    d.payload = h->payload;
    d.kind = kind;
    d.handler = std::move(handler);
    d.last = w.pointer;
    return d;
  };
  // A click acts on the press: no double tap, long press, ripple, focus or selection here.
  if (h->drag_fling) {
    w.drag = start(DragState::Kind::Velocity, h->drag_fling);
    w.drag->samples.reserve(kDragSamples);
    render_secondary(loop, index);
  } else if (h->drag_at && h->rect) {
    // The press point is kept relative to the node's rect. The drag is stored before the optional
    // press message is dispatched, and the window is painted after both.
    const float lx = x - h->rect->x, ly = y - h->rect->y;
    DragState d = start(DragState::Kind::AtPoint, h->drag_at);
    d.press_x = lx;
    d.press_y = ly;
    MsgBox m = h->click_at ? (*h->click_at)(lx, ly) : MsgBox{};
    w.drag = std::move(d);
    if (m) dispatch_model(loop, std::move(m));
    render_secondary(loop, index);
  } else if (h->drag) {
    w.drag = start(DragState::Kind::Plain, h->drag);
    render_secondary(loop, index);
  } else if (h->click_at && h->rect) {
    if (MsgBox m = (*h->click_at)(x - h->rect->x, y - h->rect->y))
      dispatch_and_render_secondary(loop, index, std::move(m));
  } else if (h->on_click) {
    dispatch_and_render_secondary(loop, index, h->on_click);
  }
}

// The drag is taken out of the window before any message is sent. With a payload, the drop target
// under the pointer in the last frame gets it first, and then the drag's finished message follows.
void Runtime::secondary_left_release(winlayer::EventLoop& loop, std::size_t index) {
  SecondaryState& w = secondaries_[index];
  if (!w.drag) return;
  DragState d = std::move(*std::exchange(w.drag, std::nullopt));
  if (d.payload && w.render_cache) {
    const float x = static_cast<float>(w.pointer.first), y = static_cast<float>(w.pointer.second);
    const auto& t = w.render_cache->mounted.nodes;
    if (auto i = hit::hit_test_pred(t, w.render_cache->layout, x, y, hit::Pred::Drop)) {
      dispatch_model(loop, (*t[*i].r().on_drop)(*d.payload));
    }
  }
  MsgBox m = drag_finished_message(d, loop.now());
  if (m) dispatch_model(loop, std::move(m));
  if (index < secondaries_.size()) render_secondary(loop, index);
}

}  // namespace glimra_ui
