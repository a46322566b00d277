/*
 * Converts a channel to 0–255 by clamping and rounding, so 0.5 gives 128, NaN gives 0 and anything
 * above 1 gives 255. The default text and clip hooks draw nothing.
 */
#include "vitrel_render/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace vitrel_render {

unsigned quantize_channel(float c) {
  if (std::isnan(c)) return 0;
  if (c > 1) return 255;
  const float q = std::round(std::max(c, 0.0f) * 255.0f);
  return q > 255 ? 255u : static_cast<unsigned>(q);
}

void Canvas::draw_text(float, float, std::string_view, const Color&, float) {}
void Canvas::push_clip(const Rect&) {}
void Canvas::pop_clip() {}

}  // namespace vitrel_render
