/*
 * Renders the "over" painters of the main tree and an optional overlay into an offscreen scratch
 * texture, then composites that texture onto the frame. plan_over paints both trees into one
 * vector scene, shifted so the chosen region starts at the scratch origin and scaled to physical
 * pixels, and picks a region aligned to 32 pixels. over_pass then creates or reuses the scratch,
 * re-rasterises only when the scene fingerprint differs from the last one rendered, and composites
 * the region. RuntimeState carries the scratch, its fingerprint and the debug snapshots between
 * frames. Environment flags can disable the pass, force a full-frame region, or turn off caching.
 */
#include "glimra_ui/eventloop/over.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "base/float32_text.hpp"
#include "base/numeric.hpp"
#include "glimra_compositor/capas.hpp"
#include "glimra_raster/huella.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"

namespace glimra_ui::eventloop {

namespace {
using Clock = std::chrono::steady_clock;
// Elapsed time from a to b, in microseconds.
double us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

bool paint_tree(scene2d::Scene& scene, const glimra_compositor::Mounted& m, const glimra_layout::ComputedLayout& l,
                glimra_text::Typesetter* ts, std::optional<std::size_t> hovered, std::optional<std::size_t> drop,
                float ox, float oy) {
  // The plain over paint runs only when there is a typesetter.
  bool painted = ts && glimra_compositor::paint_over_at(scene, m.nodes, l, *ts, ox, oy);
  // The layer paint sits on the left of the || so it always runs, even when the first paint
  // already drew.
  painted = glimra_compositor::paint_over_layers_at(scene, m.nodes, l, ts, hovered, drop, ox, oy) || painted;
  return painted;
}

// What changed in the over scene since the last one, for GLIMRA_DEBUG_OVER.
std::string changes_of(RuntimeState& s, const scene2d::Scene& scene, std::string& coords) {
  std::string names;
  // Each entry pairs a span name with its hash, and the stored hash at the same index is the one
  // from the previous call.
  const auto span_hashes = glimra_raster::huella::huella_por_tramo(scene);
  for (std::size_t i = 0; i < span_hashes.size(); ++i) {
    if (span_hashes[i].second != s.over_debug_segments[i]) {
      if (!names.empty()) names += ',';
      names += span_hashes[i].first;
    }
    // Stored whether or not it changed, so the next call compares against this frame.
    s.over_debug_segments[i] = span_hashes[i].second;
  }
  std::vector<float> now = glimra_raster::huella::coords_de_paths(scene);
  int rows = 0;
  // Lists at most six differing coordinates, and only over the prefix that both frames share.
  for (std::size_t i = 0; i < std::min(now.size(), s.over_debug_coords.size()) && rows < 6; ++i) {
    const float a = s.over_debug_coords[i], b = now[i];
    if (a == b) continue;
    if (!coords.empty()) coords += ' ';
    coords += fmt::format("[{}] {}→{}", i, base::display_f32(a), base::display_f32(b));
    ++rows;
  }
  s.over_debug_coords = std::move(now);
  return names.empty() ? "nada" : names;
}
}  // namespace

// Each flag reads its variable once, on first call, and keeps that value for the life of the
// process.
bool over_off() {
  static const bool on = present_and_valid(std::getenv("GLIMRA_OVER_OFF"));
  return on;
}
bool over_fullframe() {
  static const bool on = present_and_valid(std::getenv("GLIMRA_OVER_FULLFRAME"));
  return on;
}
bool over_nocache() {
  static const bool on = present_and_valid(std::getenv("GLIMRA_OVER_NOCACHE"));
  return on;
}

// Unions the two optional rectangles, snaps them outward to a 32-pixel grid and clamps them to the
// frame. For example, a={10,40,70,50} with no b and W=H=100 gives {0,32,96,64}.
std::optional<std::array<float, 4>> region_over(const std::optional<std::array<float, 4>>& a,
                                                const std::optional<std::array<float, 4>>& b, std::uint32_t W,
                                                std::uint32_t H) {
  if (!a && !b) return std::nullopt;
  std::array<float, 4> u = a ? *a : *b;
  if (a && b)
    u = {std::fmin(u[0], (*b)[0]), std::fmin(u[1], (*b)[1]), std::fmax(u[2], (*b)[2]), std::fmax(u[3], (*b)[3])};
  const float x0 = std::fmax(std::floor(u[0] / 32) * 32, 0.0f), y0 = std::fmax(std::floor(u[1] / 32) * 32, 0.0f);
  const float x1 = std::fmin(std::ceil(u[2] / 32) * 32, float(W)), y1 = std::fmin(std::ceil(u[3] / 32) * 32, float(H));
  // Also rejects NaN, because comparisons with NaN are false.
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return std::array<float, 4>{x0, y0, x1, y1};
}

std::optional<OverPlan> plan_over(RuntimeState& s, const glimra_compositor::Mounted& main,
                                  const glimra_layout::ComputedLayout& layout, const OverlayCache* overlay,
                                  std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target,
                                  std::uint32_t W, std::uint32_t H) {
  // A nullopt plan means no over pass is run this frame.
  if (over_off()) return std::nullopt;
  if (!glimra_compositor::has_over_painter(main.nodes) &&
      !(overlay && glimra_compositor::has_over_painter(overlay->mounted.nodes)))
    return std::nullopt;
  // Setting up the passes may still leave the renderer or the compositor unset, and over_pass
  // relies on both.
  s.ensure_passes();
  if (!s.over_renderer || !s.overlay_compositor) return std::nullopt;
  const bool debug = glimra_compositor::debug_over_enabled();
  const auto t0 = Clock::now();

  // The trees are in logical pixels, the frame and the scratch in physical ones.
  const double k = s.scale_factor();
  const auto fk = static_cast<float>(k);
  const auto physical = [fk](std::optional<std::array<float, 4>> r) {
    if (r) *r = {(*r)[0] * fk, (*r)[1] * fk, (*r)[2] * fk, (*r)[3] * fk};
    return r;
  };
  std::optional<std::array<float, 4>> region;
  if (!over_fullframe())
    region = region_over(
        physical(glimra_compositor::over_bbox(main.nodes, layout)),
        physical(overlay ? glimra_compositor::over_bbox(overlay->mounted.nodes, overlay->layout) : std::nullopt), W, H);
  if (debug && region) {
    const float w = (*region)[2] - (*region)[0], h = (*region)[3] - (*region)[1];
    aviso_error(fmt::format("[over] recorte {}x{} en ({},{}) — {:.1f}% del frame {}x{}", base::display_f32(w),
                            base::display_f32(h), base::display_f32((*region)[0]), base::display_f32((*region)[1]),
                            double(w) * double(h) / (double(W) * double(H)) * 100.0, W, H));
  }
  // Converts the physical origin back to logical units so painting lands relative to the scratch's
  // top-left. For example, a region x0 of 64 at scale 2 gives ox=32.
  const float ox = region ? (*region)[0] / fk : 0.0f, oy = region ? (*region)[1] / fk : 0.0f;
  OverPlan plan;
  bool painted = paint_tree(plan.scene, main, layout, s.typesetter, hovered, drop_target, ox, oy);
  if (overlay)
    painted = paint_tree(plan.scene, overlay->mounted, overlay->layout, s.typesetter, overlay->hovered, std::nullopt,
                         ox, oy) ||
              painted;
  // Scaling is applied after painting, by appending the logical scene under a scale transform, and
  // is skipped at scale 1.
  if (k != 1.0) {
    scene2d::Scene logical = std::move(plan.scene);
    plan.scene = scene2d::Scene{};
    plan.scene.append(logical, scene2d::Affine::scale(k));
  }
  // Covers the bounding boxes, the painting and the scaling.
  plan.paint_us = us(t0, Clock::now());
  // A painter that drew nothing leaves nothing to composite either.
  if (!painted || plan.scene.encoding().draw_tags.empty()) return std::nullopt;

  // With no region, whether from the full-frame flag or from no bounding box, the scratch covers
  // the whole frame.
  plan.region = region.value_or(std::array<float, 4>{0, 0, float(W), float(H)});
  const std::array<float, 4>& r = plan.region;
  // Kept at 1 or more so the scratch texture never has a zero dimension.
  plan.width = std::max<std::uint32_t>(base::saturating_cast<std::uint32_t>(double(r[2] - r[0])), 1);
  plan.height = std::max<std::uint32_t>(base::saturating_cast<std::uint32_t>(double(r[3] - r[1])), 1);
  // Left empty under GLIMRA_OVER_NOCACHE, which turns every over_pass into a miss.
  if (!over_nocache()) plan.fingerprint = glimra_raster::huella::huella_escena(plan.scene);
  return plan;
}

OverPass over_pass(RuntimeState& s, const OverPlan& plan, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                   std::uint32_t W, std::uint32_t H) {
  OverPass out;
  out.paint_us = plan.paint_us;
  const bool debug = glimra_compositor::debug_over_enabled();
  const auto t1 = Clock::now();
  const std::uint32_t sw = plan.width, sh = plan.height;
  // The scratch is reused only when its size matches exactly.
  const bool reuses = s.over_scratch && s.over_scratch->width == sw && s.over_scratch->height == sh;
  // A hit needs a reused scratch and a fingerprint equal to the one last rendered into it.
  out.cache_hit = reuses && plan.fingerprint && s.over_scratch_fingerprint == plan.fingerprint;
  if (!reuses) {
    gpu::TextureDescriptor d;
    d.label = "glimra-ui-over-scratch";
    d.size = {sw, sh, 1};
    d.format = gpu::TextureFormat::Rgba8Unorm;
    // Copy-destination too: the vector renderer uploads its raster.
    d.usage = gpu::usage::kTextureBinding | gpu::usage::kStorageBinding | gpu::usage::kRenderAttachment |
              gpu::usage::kCopyDst;
    gpu::Texture t = s.hal.device->create_texture(d);
    s.over_scratch = glimra_hal::Scratch{t, t.create_view(), sw, sh};
    // A fresh texture holds nothing, so no fingerprint may match it.
    s.over_scratch_fingerprint.reset();
  }
  if (debug) {
    std::string coords;
    // The debug snapshots are updated only while debugging is on, so the first report after
    // enabling it compares against stale data.
    const std::string changed = changes_of(s, plan.scene, coords);
    aviso_error(fmt::format("[over] {} scratch {}x{} reusa={} cambió: {} | {}", out.cache_hit ? "ACIERTO" : "falla  ",
                            sw, sh, reuses, changed, coords));
  }
  const auto t2 = Clock::now();
  out.tex_us = us(t1, t2);
  if (!out.cache_hit) {
    // The scratch is cleared to transparent before the scene is drawn.
    if (auto rr = s.over_renderer->render_to_view(s.hal, plan.scene, s.over_scratch->view, sw, sh, {0, 0, 0, 0}); rr) {
      s.over_scratch_fingerprint = plan.fingerprint;
    } else {
      aviso_error(fmt::format("render over-layer error: {}", rr.error().display()));
      // Dropping the fingerprint on failure forces the next frame to render again instead of
      // trusting contents that are unknown.
      s.over_scratch_fingerprint.reset();
    }
  }
  out.raster_us = us(t2, Clock::now());
  const std::array<float, 4>& r = plan.region;
  // Compositing runs on a hit, on a miss and after a failed render alike. It takes the region as
  // x, y, width and height in physical pixels.
  s.overlay_compositor->composite_rect(*s.hal.device, *s.hal.queue, encoder, target, s.over_scratch->view,
                                       {r[0], r[1], r[2] - r[0], r[3] - r[1]}, W, H);
  out.encoded = true;
  return out;
}

}  // namespace glimra_ui::eventloop
