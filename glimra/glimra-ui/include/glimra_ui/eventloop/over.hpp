#pragma once
// The over-layer pass: over painters and over-layer subtrees of both trees painted into a
// scratch scene, rendered into a scratch texture no larger than their 32-pixel-snapped bounding
// box (kept while the scene is unchanged) and composited above the frame.
#include <array>
#include <cstdint>
#include <optional>

#include "glimra_ui/runtime.hpp"

namespace glimra_ui::eventloop {

struct OverPass {
  bool encoded = false;  // a composite was recorded
  bool cache_hit = false;
  double paint_us = 0, tex_us = 0, raster_us = 0;
};

// The union of the trees' over regions snapped outwards to 32 pixels within W × H; none when
// there is nothing, or nothing left inside the frame.
std::optional<std::array<float, 4>> region_over(const std::optional<std::array<float, 4>>& main,
                                                const std::optional<std::array<float, 4>>& overlay, std::uint32_t W,
                                                std::uint32_t H);

// The over scene of one frame, painted before anything is drawn so that its fingerprint can tell
// whether the frame changes at all.
struct OverPlan {
  scene2d::Scene scene;
  std::array<float, 4> region{};  // x0, y0, x1, y1 in the frame
  std::uint32_t width = 1, height = 1;  // the scratch texture it is rendered into
  std::optional<std::uint64_t> fingerprint;  // none with GLIMRA_OVER_NOCACHE
  double paint_us = 0;
};

// Paints the over scene of both trees; none when the pass is off or nothing was painted.
std::optional<OverPlan> plan_over(RuntimeState& s, const glimra_compositor::Mounted& main,
                                  const glimra_layout::ComputedLayout& layout, const OverlayCache* overlay,
                                  std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target,
                                  std::uint32_t W, std::uint32_t H);
// Renders the plan's scene into the scratch texture unless it already holds it, and composites
// the scratch over the frame.
OverPass over_pass(RuntimeState& s, const OverPlan& plan, gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                   std::uint32_t W, std::uint32_t H);

// GLIMRA_OVER_OFF, GLIMRA_OVER_FULLFRAME, GLIMRA_OVER_NOCACHE, read once.
bool over_off();
bool over_fullframe();
bool over_nocache();

}  // namespace glimra_ui::eventloop
