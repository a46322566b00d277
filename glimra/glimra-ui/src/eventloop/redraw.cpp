// The frame loop: re-present the retained scene when nothing can have changed, otherwise the full
// frame in its fixed order. Steps whose engines do not exist yet keep their place as comments.
#include <fmt/format.h>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_raster/huella.hpp"
#include "glimra_ui/eventloop/diagnostico.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

std::atomic<std::uint64_t> RETENIDOS{0};
std::atomic<std::uint64_t> OCLUIDOS{0};

namespace eventloop {

namespace {

using glimra_compositor::detener;
using Kind = glimra_hal::SurfaceError::Kind;

constexpr scene2d::Color kNegro{0, 0, 0, 1};
constexpr scene2d::Color kTransparente{0, 0, 0, 0};

// GLIMRA_FRAME_CALLBACK's notice before each present; the window layer has nothing to tell yet.
void notificar_present(winlayer::Window&) { (void)frame_callback_activo(); }

void presentar(RuntimeState& s, glimra_hal::Frame frame) {
  timing_primer_present();
  notificar_present(*s.window);
  s.surface.present(std::move(frame), s.hal);
}

bool camino_rapido_posible(const RuntimeState& s) {
  const auto& c = s.surface.configuration();
  return s.render_cache && !s.drag_active && !s.long_press_pending && s.gpu_post_work == 0 && !s.was_animating &&
         !s.had_ripples && !s.had_overlay && std::pair{c.width, c.height} == s.last_frame_size;
}

// True when the frame was re-presented (or must end); false to go on with the full frame.
bool camino_rapido(RuntimeState& s) {
  s.scene_fingerprint.reset();
  RETENIDOS.fetch_add(1, std::memory_order_relaxed);
  auto frame = s.surface.acquire();
  if (!frame) {
    if (frame.error().kind() != Kind::DeviceLost) return false;
    s.gpu_rebuild_requested = true;
    return true;
  }
  if (!s.renderer.render(s.hal, s.scene, *frame, kNegro)) return false;
  presentar(s, std::move(*frame));
  return true;
}

bool hay_gpu_painter(const glimra_compositor::Mounted& m) {
  for (const auto& n : m.nodes) {
    if (n.r().gpu_painter) return true;
  }
  return false;
}

void full_frame(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) {
  const auto reloj = [&loop] { return loop.now(); };
  auto acquired = s.surface.acquire();
  if (!acquired) return fallo_de_acquire(s, acquired.error());
  s.acquire_failures = 0;
  glimra_hal::Frame frame = std::move(*acquired);
  const std::uint32_t W = frame.width, H = frame.height;
  const auto w = static_cast<float>(W), h = static_cast<float>(H);

  // View, resolving layout builders in two passes.
  ViewNode view = glimra_compositor::resolve_layout_builders([&] { return aplicar_view(app, reloj); }, w, h, s.typesetter);
  // Size animations adjust the view here.
  std::optional<ViewNode> overlay_view = aplicar_view_overlay(app, reloj);
  std::vector<glimra_compositor::MemoBuilder> builders;
  glimra_compositor::take_memo_builders(view, builders);

  // Recycling: the tree and layout storage of the invalidated (or last) frame.
  std::optional<glimra_layout::ComputedLayout> recycled = std::exchange(s.recycled_layout, std::nullopt);
  std::optional<glimra_compositor::Mounted> previous = std::exchange(s.previous_mounted, std::nullopt);
  if (!previous && s.render_cache) {
    previous = std::move(s.render_cache->mounted);
    recycled = std::move(s.render_cache->layout);
    s.render_cache.reset();
  }
  auto im = glimra_compositor::mount_incremental_reciclando(s.main_tree, std::move(view), std::move(s.retained_layout),
                                                            std::move(previous));
  s.retained_layout = std::move(im.retained);
  glimra_compositor::Mounted mounted = std::move(im.mounted);

  auto laid = s.main_tree.compute_with_measure_reciclando(
      mounted.root, w, h, glimra_compositor::medidor_de(mounted, s.typesetter), std::move(recycled));
  if (!laid) detener("layout");
  glimra_layout::ComputedLayout layout = std::move(*laid);
  if (!builders.empty()) glimra_compositor::splice_memos(mounted, layout, builders, s.memos, s.typesetter);
  // Enter/exit and hero animations reconcile here.

  std::optional<OverlayCache> overlay;
  if (overlay_view) {
    s.overlay_tree.clear();
    glimra_compositor::Mounted om = glimra_compositor::mount(s.overlay_tree, std::move(*overlay_view));
    auto ol = s.overlay_tree.compute_with_measure_reciclando(om.root, w, h, glimra_compositor::medidor_de(om, s.typesetter));
    if (!ol) detener("layout overlay");
    overlay.emplace(OverlayCache{std::nullopt, std::move(om), std::move(*ol)});
  }
  // Hover and the drop target come from hit testing the cursor here.
  const std::optional<std::size_t> hovered, drop_target;
  const bool overlay_aparte = overlay && hay_gpu_painter(mounted);

  s.scene.reset();
  // The repaint cache takes over this paint; meanwhile the whole tree is painted.
  glimra_compositor::paint_range(s.scene, mounted.nodes, layout, s.typesetter, hovered, drop_target, 0, mounted.nodes.size(),
                                 scene2d::Affine{});
  // Boundary hints, live exits and ghosts, the text selection and ripples paint here.
  if (overlay && !overlay_aparte) {
    glimra_compositor::paint_range(s.scene, overlay->mounted.nodes, overlay->layout, s.typesetter, overlay->hovered,
                                   std::nullopt, 0, overlay->mounted.nodes.size(), scene2d::Affine{});
  }

  if (auto f = glimra_raster::huella::huella_escena(s.scene)) s.scene_fingerprint = SceneFingerprint{*f, W, H};
  if (auto r = s.renderer.render(s.hal, s.scene, frame, kNegro); !r) {
    aviso_error(fmt::format("render error: {}", r.error().display()));
    s.scene_fingerprint.reset();
  }
  if (overlay_aparte) {
    s.scene.reset();
    glimra_compositor::paint_range(s.scene, overlay->mounted.nodes, overlay->layout, s.typesetter, overlay->hovered,
                                   std::nullopt, 0, overlay->mounted.nodes.size(), scene2d::Affine{});
    if (auto r = s.renderer.render_to_view(s.hal, s.scene, frame.overlay_view, W, H, kTransparente); !r) {
      aviso_error(fmt::format("render overlay error: {}", r.error().display()));
    }
  }

  gpu::CommandEncoder encoder = s.hal.device->create_command_encoder("glimra-ui-gpu-paint");
  bool encoded = false;
  // Backdrop blurs and effects record into the encoder here.
  auto pintar_gpu = [&](const glimra_compositor::Mounted& m, const glimra_layout::ComputedLayout& l,
                        const gpu::TextureView& target) {
    for (const auto& n : m.nodes) {
      const auto& painter = n.r().gpu_painter;
      if (!painter) continue;
      auto rect = l.get(n.layout_node);
      if (!rect) continue;
      (*painter)(glimra_compositor::GpuPaintArgs{*s.hal.device, *s.hal.queue, encoder, target, *rect, W, H});
      encoded = true;
    }
  };
  pintar_gpu(mounted, layout, frame.intermediate_view);
  if (overlay)
    pintar_gpu(overlay->mounted, overlay->layout, overlay_aparte ? frame.overlay_view : frame.intermediate_view);
  // The over-layer pass and the separate overlay's composite record here.
  if (encoded) s.hal.queue->submit(encoder.finish());

  presentar(s, std::move(frame));
  // Running animations and ripples ask for the next frame here.

  s.last_frame_size = {W, H};
  s.was_animating = false;
  s.had_ripples = false;
  s.had_overlay = overlay.has_value();
  s.gpu_post_work = encoded ? 1 : 0;
  s.render_cache.emplace(RenderCache{drop_target, std::move(overlay), std::move(mounted), std::move(layout)});
  // The accessibility tree is pushed and a deferred wheel movement applied here.
}

}  // namespace

void fallo_de_acquire(RuntimeState& s, const glimra_hal::SurfaceError& e) {
  switch (e.kind()) {
    case Kind::Occluded: OCLUIDOS.fetch_add(1, std::memory_order_relaxed); return;
    case Kind::DeviceLost: s.gpu_rebuild_requested = true; return;
    default: break;
  }
  const std::uint32_t n = ++s.acquire_failures;
  if (n < 4) aviso_error(fmt::format("glimra-ui: acquire falló ({}), salteo el frame ({}/{})", e.debug(), n, 8));
  if (n < kMaxAcquireFallidos) {
    s.window->request_redraw();
    return;
  }
  aviso_error(fmt::format("glimra-ui: {} acquire fallidos seguidos (último: {}) → rehago el stack GPU",
                          kMaxAcquireFallidos, e.debug()));
  s.acquire_failures = 0;
  s.gpu_rebuild_requested = true;
}

void handle_redraw(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) {
  // Acquiring while the stack awaits its rebuild, or without a platform surface, would touch a
  // released surface.
  if (s.gpu_rebuild_requested || !s.surface.has_platform_surface()) return;
  if (!app.tiene_modelo()) detener("model");
  if (camino_rapido_posible(s) && camino_rapido(s)) return;
  full_frame(s, app, loop);
}

}  // namespace eventloop
}  // namespace glimra_ui
