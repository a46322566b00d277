// The frame loop: re-present the retained scene when nothing can have changed, otherwise the full
// frame in its fixed order. Steps whose engines do not exist yet keep their place as comments.
#include <fmt/format.h>

#include <chrono>

#include "glimra_compositor/capas.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_raster/huella.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/eventloop/over.hpp"
#include "glimra_ui/eventloop/perf.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

std::atomic<std::uint64_t> RETENIDOS{0};
std::atomic<std::uint64_t> OCLUIDOS{0};
std::atomic<std::uint64_t> IDENTICAL{0};

namespace eventloop {

namespace {

using glimra_compositor::halt;
using Kind = glimra_hal::SurfaceError::Kind;

constexpr scene2d::Color kBlack{0, 0, 0, 1};
constexpr scene2d::Color kTransparent{0, 0, 0, 0};

// GLIMRA_FRAME_CALLBACK's notice before each present; the window layer has nothing to tell yet.
void notificar_present(winlayer::Window&) { (void)frame_callback_enabled(); }

void present_frame(RuntimeState& s, glimra_hal::Frame frame) {
  timing_primer_present();
  notificar_present(*s.window);
  s.surface.present(std::move(frame), s.hal);
  s.ensure_passes();  // once the first frame is on screen
}

bool fast_path_possible(const RuntimeState& s) {
  const auto& c = s.surface.configuration();
  return s.render_cache && !s.drag_active && !s.long_press_pending && s.gpu_post_work == 0 && !s.was_animating &&
         !s.had_ripples && !s.had_overlay && std::pair{c.width, c.height} == s.last_frame_size;
}

// True when the frame was re-presented (or must end); false to go on with the full frame.
bool fast_path(RuntimeState& s) {
  s.scene_fingerprint.reset();
  RETENIDOS.fetch_add(1, std::memory_order_relaxed);
  auto frame = s.surface.acquire();
  if (!frame) {
    if (frame.error().kind() != Kind::DeviceLost) return false;
    s.gpu_rebuild_requested = true;
    return true;
  }
  if (!s.renderer.render(s.hal, s.scene, *frame, kBlack)) return false;
  present_frame(s, std::move(*frame));
  if (perf::interval()) perf::mark_previous_end(std::chrono::steady_clock::now());
  return true;
}

bool any_gpu_painter(const glimra_compositor::Mounted& m) { return glimra_compositor::has_gpu_painter(m.nodes); }

// The scene painted in logical pixels, as drawn at the frame's scale.
void to_scale(scene2d::Scene& out, const scene2d::Scene& logical, double k) {
  out.reset();
  out.append(logical, scene2d::Affine::scale(k));
}

// The identity of a frame about to be drawn; none when part of it cannot be known before drawing
// (no scene fingerprint, a GPU painter without a key, over layers without a fingerprint).
std::optional<FrameIdentity> frame_identity(const RuntimeState& s, std::optional<std::uint64_t> scene,
                                            const glimra_compositor::Mounted& mounted,
                                            const glimra_layout::ComputedLayout& layout, const OverlayCache* overlay,
                                            const scene2d::Scene* separate_overlay, const std::optional<OverPlan>& over,
                                            std::uint32_t W, std::uint32_t H) {
  if (!scene) return std::nullopt;
  base::StableHasher h;
  if (!glimra_compositor::hash_gpu_work(h, mounted.nodes, layout)) return std::nullopt;
  h.write(overlay != nullptr);
  if (overlay && !glimra_compositor::hash_gpu_work(h, overlay->mounted.nodes, overlay->layout)) return std::nullopt;
  h.write(separate_overlay != nullptr);
  if (separate_overlay) {
    const auto f = glimra_raster::huella::huella_escena(*separate_overlay);
    if (!f) return std::nullopt;
    h.write_u64(*f);
  }
  h.write_f64(s.scale_factor());
  h.write(over.has_value());
  if (over) {
    if (!over->fingerprint) return std::nullopt;
    h.write_u64(*over->fingerprint);
    for (const float v : over->region) h.write_f32(v);
  }
  return FrameIdentity{*scene, h.finish(), s.surface.generation(), W, H};
}

// Time points of the performance report, taken only while it is on.
struct Stopwatch {
  using Clock = std::chrono::steady_clock;
  bool on = perf::interval().has_value();
  Clock::time_point mark() const { return on ? Clock::now() : Clock::time_point{}; }
  static double us(Clock::time_point a, Clock::time_point b) {
    return a == Clock::time_point{} || b == Clock::time_point{}
               ? 0.0
               : std::chrono::duration<double, std::micro>(b - a).count();
  }
};

struct Drawn {
  bool encoded = false;  // GPU work was recorded after the scene's render
  bool complete = true;    // no render failed: the frame shows all it should
  OverPass over;
  Stopwatch::Clock::time_point t_gpu, t_submit, t_present;
};

// Draws a painted frame and presents it: the scene's raster, the separate overlay, the backdrop
// blurs and effects, the GPU painters, the over layers, in that order.
Drawn draw_frame(RuntimeState& s, glimra_hal::Frame frame, const glimra_compositor::Mounted& mounted,
                 const glimra_layout::ComputedLayout& layout, const OverlayCache* overlay,
                 const scene2d::Scene* overlay_scene, const std::optional<OverPlan>& over_plan, const Stopwatch& cr) {
  Drawn d;
  const std::uint32_t W = frame.width, H = frame.height;
  const auto k = static_cast<float>(s.scale_factor());
  if (auto r = s.renderer.render(s.hal, s.scene, frame, kBlack); !r) {
    aviso_error(fmt::format("render error: {}", r.error().display()));
    s.scene_fingerprint.reset();
    d.complete = false;
  }
  d.t_gpu = cr.mark();
  if (overlay_scene) {
    frame.overlay_view = s.surface.overlay_view();
    if (auto r = s.renderer.render_to_view(s.hal, *overlay_scene, frame.overlay_view, W, H, kTransparent); !r) {
      aviso_error(fmt::format("render overlay error: {}", r.error().display()));
      d.complete = false;
    }
  }

  gpu::Device& device = *s.hal.device;
  gpu::Queue& queue = *s.hal.queue;
  gpu::CommandEncoder encoder = device.create_command_encoder("glimra-ui-gpu-paint");
  bool& encoded = d.encoded;
  // Backdrop blurs, then effects, each in tree order; a contributing node's subtree is not visited
  // again.
  const auto for_each_node = [&](auto&& apply) {
    for (std::size_t i = 0; i < mounted.nodes.size();) {
      const auto& n = mounted.nodes[i];
      const auto r = layout.get(n.layout_node);
      if (n.rare && r && apply(*n.rare, glimra_hal::Region{r->x * k, r->y * k, r->width * k, r->height * k})) {
        i = std::max(n.subtree_end, i + 1);
        continue;
      }
      ++i;
    }
  };
  for_each_node([&](const glimra_compositor::ViewRare& rare, const glimra_hal::Region& region) {
    if (!rare.backdrop_blur) return false;
    s.ensure_passes();
    s.blur->blur(device, queue, encoder, frame.intermediate_view, W, H, region, *rare.backdrop_blur * k);
    encoded = true;
    return true;
  });
  for_each_node([&](const glimra_compositor::ViewRare& rare, const glimra_hal::Region& region) {
    if (rare.effects.empty()) return false;
    s.ensure_passes();
    for (const auto& e : rare.effects) {
      using Kind = glimra_compositor::Effect::Kind;
      if (e.kind == Kind::Blur) {
        s.blur->blur(device, queue, encoder, frame.intermediate_view, W, H, region, e.radius * k);
      } else if (e.kind == Kind::ColorFilter) {
        s.color_filter->apply(device, queue, encoder, frame.intermediate_view, W, H, region, e.matrix);
      } else {
        continue;
      }
      encoded = true;
    }
    return true;
  });
  const auto paint_gpu_nodes = [&](const glimra_compositor::Mounted& m, const glimra_layout::ComputedLayout& l,
                                   const gpu::TextureView& target) {
    encoded = glimra_compositor::paint_gpu(m.nodes, l, device, queue, encoder, target, W, H, k) || encoded;
  };
  paint_gpu_nodes(mounted, layout, frame.intermediate_view);
  if (overlay)
    paint_gpu_nodes(overlay->mounted, overlay->layout, overlay_scene ? frame.overlay_view : frame.intermediate_view);
  if (over_plan) {
    d.over = over_pass(s, *over_plan, encoder, frame.intermediate_view, W, H);
    encoded = encoded || d.over.encoded;
    d.complete = d.complete && s.over_scratch_fingerprint == over_plan->fingerprint;
  }
  if (overlay_scene) {
    s.ensure_passes();
    s.overlay_compositor->composite(device, queue, encoder, frame.intermediate_view, frame.overlay_view);
    encoded = true;
  }
  d.t_submit = cr.mark();
  if (encoded) queue.submit(encoder.finish());
  d.t_present = cr.mark();

  present_frame(s, std::move(frame));
  return d;
}

// One full frame's work: each step below reads what the steps before it left here.
struct FrameWork {
  FrameWork(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) : s(s), app(app), loop(loop) {}

  RuntimeState& s;
  const ErasedApp& app;
  winlayer::EventLoop& loop;
  const Stopwatch cr;
  perf::FrameSample sample;
  Stopwatch::Clock::time_point t_view, t_mount, t_layout, t_paint, t_raster;

  // The frame is W × H physical pixels; everything up to the raster works in logical ones (w × h).
  glimra_hal::Frame frame;
  std::uint32_t W = 0, H = 0;
  double k = 1.0;
  float w = 0, h = 0;
  bool scaled = false;
  glimra_compositor::Instant now;

  ViewNode view;
  bool size_animating = false;
  RuntimeState::OverlayBuilt built;
  std::optional<OverlayCache> overlay;
  std::optional<ViewNode> overlay_view;
  std::vector<glimra_compositor::MemoBuilder> builders;

  std::optional<glimra_layout::ComputedLayout> recycled;
  glimra_compositor::Mounted mounted;
  glimra_layout::ComputedLayout layout;

  bool animating = false, heroes = false;
  std::optional<std::size_t> hovered, overlay_hovered, drop_target;
  bool separate_overlay = false;  // the overlay is drawn on its own, above the GPU painters

  bool ripples = false;
  scene2d::Scene overlay_scene;
  std::optional<OverPlan> over_plan;
  Drawn drawn;

  auto clock() const {
    return [&loop = loop] { return loop.now(); };
  }
  scene2d::Scene& painted() { return scaled ? s.logical_scene : s.scene; }
  const OverlayCache* overlay_ptr() const { return overlay ? &*overlay : nullptr; }
  const scene2d::Scene* overlay_scene_ptr() const { return separate_overlay ? &overlay_scene : nullptr; }
};

// False when no frame could be had (the failure is handled).
bool acquire_frame(FrameWork& f) {
  RuntimeState& s = f.s;
  if (f.cr.on) {
    if (auto prev_end = perf::previous_end()) f.sample.entre = Stopwatch::us(*prev_end, Stopwatch::Clock::now());
  }
  const auto t0 = f.cr.mark();
  auto acquired = s.surface.acquire();
  if (!acquired) {
    acquire_failed(s, acquired.error());
    return false;
  }
  s.acquire_failures = 0;
  f.frame = std::move(*acquired);
  f.W = f.frame.width, f.H = f.frame.height;
  f.k = s.scale_factor();
  f.w = static_cast<float>(f.W / f.k), f.h = static_cast<float>(f.H / f.k);
  f.scaled = f.k != 1.0;
  f.now = f.loop.now();
  f.t_view = f.cr.mark();
  f.sample.acquire = Stopwatch::us(t0, f.t_view);
  if (f.cr.on) perf::set_tam_view(sizeof(ViewNode));
  return true;
}

// The view, resolving layout builders in two passes; then size animations. The overlay (or its
// absence) of an earlier frame is kept while no update has run since and the size is the same;
// the overlay view is asked for only after a change.
void build_view(FrameWork& f) {
  RuntimeState& s = f.s;
  f.view = glimra_compositor::resolve_layout_builders([&] { return aplicar_view(f.app, f.clock()); }, f.w, f.h,
                                                      s.typesetter);
  f.size_animating = glimra_compositor::reconcile_size_anim(f.view, s.size_anims, f.now);
  if (s.render_cache && s.render_cache->overlay) s.previous_overlay = std::move(s.render_cache->overlay);
  f.built = RuntimeState::OverlayBuilt{s.model_version, f.W, f.H};
  if (s.overlay_built == f.built)
    f.overlay = std::exchange(s.previous_overlay, std::nullopt);
  else
    f.overlay_view = aplicar_view_overlay(f.app, f.clock());
  s.previous_overlay.reset();
  glimra_compositor::take_memo_builders(f.view, f.builders);
  if (f.cr.on && !perf::CENSO_HECHO.exchange(true)) {
    glimra_compositor::Censo c;
    glimra_compositor::censo_rec(f.view, c);
    perf::set_censo(c.views, c.rare);
  }
  f.t_mount = f.cr.mark();
}

// Mounts the view, recycling the tree and layout storage of the invalidated (or last) frame.
void mount_view(FrameWork& f) {
  RuntimeState& s = f.s;
  f.recycled = std::exchange(s.recycled_layout, std::nullopt);
  std::optional<glimra_compositor::Mounted> previous = std::exchange(s.previous_mounted, std::nullopt);
  if (!previous && s.render_cache) {
    previous = std::move(s.render_cache->mounted);
    f.recycled = std::move(s.render_cache->layout);
    s.render_cache.reset();
  }
  f.sample.mount_reciclo = previous.has_value();
  f.sample.layout_reciclo = f.recycled.has_value();
  auto im = glimra_compositor::mount_incremental_reciclando(s.main_tree, std::move(f.view),
                                                            std::move(s.retained_layout), std::move(previous));
  s.retained_layout = std::move(im.retained);
  f.sample.layout_reuso = im.recycled;
  f.mounted = std::move(im.mounted);
  f.t_layout = f.cr.mark();
}

void lay_out(FrameWork& f) {
  RuntimeState& s = f.s;
  auto laid = s.main_tree.compute_with_measure_reciclando(
      f.mounted.root, f.w, f.h, glimra_compositor::medidor_de(f.mounted, s.typesetter), std::move(f.recycled));
  if (!laid) halt("layout");
  f.layout = std::move(*laid);
  if (!f.builders.empty()) glimra_compositor::splice_memos(f.mounted, f.layout, f.builders, s.memos, s.typesetter);
  f.t_paint = f.cr.mark();
}

void reconcile_animations(FrameWork& f) {
  RuntimeState& s = f.s;
  f.animating = s.anims.reconcile(f.mounted.nodes, f.now);
  s.anims.prepare_underlays(f.mounted.nodes, f.now);
  f.heroes = s.heroes.reconcile(f.mounted.nodes, f.layout, f.now);
}

void lay_out_overlay(FrameWork& f) {
  RuntimeState& s = f.s;
  s.overlay_built = f.built;
  if (!f.overlay_view) return;
  s.overlay_tree.clear();
  glimra_compositor::Mounted om = glimra_compositor::mount(s.overlay_tree, std::move(*f.overlay_view));
  auto ol = s.overlay_tree.compute_with_measure_reciclando(om.root, f.w, f.h,
                                                           glimra_compositor::medidor_de(om, s.typesetter));
  if (!ol) halt("layout overlay");
  f.overlay.emplace(OverlayCache{std::nullopt, std::move(om), std::move(*ol)});
}

// Hover and the drop target, from the last pointer position.
void find_hover(FrameWork& f) {
  auto& overlay = f.overlay;
  hover_and_drop_for_frame(f.s, f.hovered, f.overlay_hovered, f.drop_target, f.mounted, f.layout,
                           overlay ? &overlay->mounted : nullptr, overlay ? &overlay->layout : nullptr);
  if (overlay) overlay->hovered = f.overlay_hovered;
  f.separate_overlay = overlay && any_gpu_painter(f.mounted);
}

// Live exits: each exit or versioned node's picture, without its underlay, for its ghost.
void store_live_exits(FrameWork& f) {
  RuntimeState& s = f.s;
  for (const auto& [i, end, key] : s.anims.live_exit_nodes(f.mounted.nodes)) {
    glimra_compositor::MountedNode& n = f.mounted.nodes[i];
    if (!n.r().anim) halt("nodo exit lleva anim");
    float cx = 0, cy = 0;
    if (auto r = f.layout.get(n.layout_node)) cx = r->x + r->width * 0.5f, cy = r->y + r->height * 0.5f;
    std::unique_ptr<scene2d::Scene> underlay = std::move(n.underlay);
    scene2d::Scene picture;
    glimra_compositor::paint_range(picture, f.mounted.nodes, f.layout, s.typesetter, std::nullopt, std::nullopt, i, end,
                                   scene2d::Affine{});
    n.underlay = std::move(underlay);
    s.anims.store_live_exit(key, std::move(picture), cx, cy, *n.r().anim);
  }
}

void paint_overlay(const FrameWork& f, scene2d::Scene& into) {
  const OverlayCache& overlay = *f.overlay;
  glimra_compositor::paint_range(into, overlay.mounted.nodes, overlay.layout, f.s.typesetter, overlay.hovered,
                                 std::nullopt, 0, overlay.mounted.nodes.size(), scene2d::Affine{});
}

// The scene: the tree, the ghosts of exits, the selection, the ripples and (when it is not drawn
// on its own) the overlay; scaled to the frame last.
void paint_scene(FrameWork& f) {
  RuntimeState& s = f.s;
  scene2d::Scene& painted = f.painted();
  painted.reset();
  glimra_compositor::paint_cached(painted, f.mounted.nodes, f.layout, s.typesetter, f.hovered, f.drop_target,
                                  s.repaint_cache);
  if (s.detector) perf::reportar_boundaries(s.detector->observar(f.mounted.nodes, f.layout, f.hovered, f.drop_target));
  store_live_exits(f);
  s.anims.replay_ghosts(painted, f.now, f.w, f.h);
  paint_selection(s, painted, f.mounted, f.layout);
  f.ripples = s.ripples.paint(painted, f.mounted.nodes, f.layout, f.now);
  if (f.overlay && !f.separate_overlay) paint_overlay(f, painted);
  if (f.scaled) to_scale(s.scene, painted, f.k);
}

// The separate overlay and the over layers are painted before anything is drawn: with the scene
// they tell whether this frame differs from the one on screen.
void paint_apart(FrameWork& f) {
  RuntimeState& s = f.s;
  if (f.separate_overlay) {
    if (f.scaled) {
      scene2d::Scene& painted = f.painted();
      painted.reset();
      paint_overlay(f, painted);
      to_scale(f.overlay_scene, painted, f.k);
    } else {
      paint_overlay(f, f.overlay_scene);
    }
  }
  f.over_plan = plan_over(s, f.mounted, f.layout, f.overlay_ptr(), f.hovered, f.drop_target, f.W, f.H);
  f.t_raster = f.cr.mark();
}

// Draws the frame, or leaves it unused when the same pixels are on screen already.
void draw_or_skip(FrameWork& f) {
  RuntimeState& s = f.s;
  const std::optional<std::uint64_t> huella = glimra_raster::huella::huella_escena(s.scene);
  if (huella) s.scene_fingerprint = SceneFingerprint{*huella, f.W, f.H};
  const std::optional<FrameIdentity> identity =
      frame_identity(s, huella, f.mounted, f.layout, f.overlay_ptr(), f.overlay_scene_ptr(), f.over_plan, f.W, f.H);
  Drawn& d = f.drawn;
  // GLIMRA_DEBUG_OVER reports the over pass of every frame: with it, every frame is drawn.
  if (identity && s.gpu_post_work != 2 && s.on_screen == identity && !glimra_compositor::debug_over_enabled()) {
    // The same pixels are on screen: no raster, no GPU pass, no present; the frame goes unused.
    IDENTICAL.fetch_add(1, std::memory_order_relaxed);
    d.encoded = s.gpu_post_work == 1;
    if (f.over_plan) d.over.paint_us = f.over_plan->paint_us;
    d.t_gpu = d.t_submit = d.t_present = f.cr.mark();
  } else {
    d = draw_frame(s, std::move(f.frame), f.mounted, f.layout, f.overlay_ptr(), f.overlay_scene_ptr(), f.over_plan,
                   f.cr);
    s.on_screen = d.complete ? identity : std::nullopt;
  }
}

void submit_sample(FrameWork& f) {
  if (!f.cr.on) return;
  perf::FrameSample& sample = f.sample;
  const Drawn& d = f.drawn;
  const auto t_end = f.cr.mark();
  sample.view = Stopwatch::us(f.t_view, f.t_mount);
  sample.mount = Stopwatch::us(f.t_mount, f.t_layout);
  sample.layout = Stopwatch::us(f.t_layout, f.t_paint);
  sample.paint = Stopwatch::us(f.t_paint, f.t_raster);
  sample.raster = Stopwatch::us(f.t_raster, d.t_gpu);
  sample.gpu = Stopwatch::us(d.t_gpu, d.t_present);
  sample.submit = Stopwatch::us(d.t_submit, d.t_present);
  sample.present = Stopwatch::us(d.t_present, t_end);
  sample.total = Stopwatch::us(f.t_view, t_end);
  sample.over_paint = d.over.paint_us;
  sample.over_tex = d.over.tex_us;
  sample.over_raster = d.over.raster_us;
  sample.over_cache_hit = d.over.cache_hit;
  sample.eventos = perf::take_other();
  sample.nodes = f.mounted.nodes.size();
  sample.boundary_hits = f.s.repaint_cache.hits();
  sample.boundary_miss = f.s.repaint_cache.misses();
  perf::mark_previous_end(t_end);
  perf::submit(sample);
}

// What the next frame and input read of this one. The accessibility tree is pushed by the
// caller, and a deferred wheel movement applied after.
void keep_frame(FrameWork& f) {
  RuntimeState& s = f.s;
  const bool running = f.size_animating || f.animating || f.heroes;
  if (running || f.ripples) s.window->request_redraw();
  s.last_frame_size = {f.W, f.H};
  s.was_animating = running;
  s.had_ripples = f.ripples;
  s.had_overlay = f.overlay.has_value();
  s.gpu_post_work = f.drawn.encoded ? 1 : 0;
  s.render_cache.emplace(RenderCache{f.drop_target, std::move(f.overlay), std::move(f.mounted), std::move(f.layout)});
}

void full_frame(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) {
  FrameWork f(s, app, loop);
  if (!acquire_frame(f)) return;
  build_view(f);
  mount_view(f);
  lay_out(f);
  reconcile_animations(f);
  lay_out_overlay(f);
  find_hover(f);
  paint_scene(f);
  paint_apart(f);
  draw_or_skip(f);
  submit_sample(f);
  keep_frame(f);
}

}  // namespace

void acquire_failed(RuntimeState& s, const glimra_hal::SurfaceError& e) {
  switch (e.kind()) {
    case Kind::Occluded: OCLUIDOS.fetch_add(1, std::memory_order_relaxed); return;
    case Kind::DeviceLost: s.gpu_rebuild_requested = true; return;
    default: break;
  }
  const std::uint32_t n = ++s.acquire_failures;
  if (n < 4) aviso_error(fmt::format("glimra-ui: acquire falló ({}), salteo el frame ({}/{})", e.debug(), n, 8));
  if (n < kMaxAcquireFailures) {
    s.window->request_redraw();
    return;
  }
  aviso_error(fmt::format("glimra-ui: {} acquire fallidos seguidos (último: {}) → rehago el stack GPU",
                          kMaxAcquireFailures, e.debug()));
  s.acquire_failures = 0;
  s.gpu_rebuild_requested = true;
}

void handle_redraw(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) {
  // Acquiring while the stack awaits its rebuild, or without a platform surface, would touch a
  // released surface.
  if (s.gpu_rebuild_requested || !s.surface.has_platform_surface()) return;
  if (!app.has_model()) halt("model");
  if (!(fast_path_possible(s) && fast_path(s))) full_frame(s, app, loop);
  push_a11y_tree(s);
}

}  // namespace eventloop
}  // namespace glimra_ui
