#pragma once
// Paints chart drawing commands into the toolkit's vector scene and wraps a command list as a
// view that fits it to the view's rectangle (centred, then shifted by the chart area's pan and
// scaled by its zoom). Texts are laid out by the typesetter in screen space; shapes go through
// the fit transform. Nothing here keeps state between frames.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/layout.hpp"
#include "glimra_layout/style.hpp"
#include "glimra_text/typesetter.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/wheel.hpp"
#include "scene2d/brush.hpp"
#include "scene2d/geometry.hpp"
#include "scene2d/scene.hpp"

namespace quorin_canvas_glimra {

using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
using quorin_render::draw::WheelHit;

// The chart area's pan (logical pixels) and zoom on top of the fit scale.
struct CanvasView {
  float pan_x = 0.0f;
  float pan_y = 0.0f;
  float zoom = 1.0f;
};

// Each channel clamped below at 0, ×255, rounded half away from zero and capped at 255, then
// back to 0..1: the scene sees 8-bit colours.
scene2d::Color convert_color(const Rgba& c);

// The text shown for a Text command: the symbol of a body, sign or angle key written out in
// full ("sun" → ☉, "mc" → "MC"); any other text (including "Sun") unchanged.
std::string_view shown_text(std::string_view text);

// Where a Text command is laid out in screen space.
struct TextPlacement {
  double x = 0, y = 0;             // top-left corner of the layout box
  float font_size = 0;             // size × scale
  std::optional<float> box_width;  // none for the start anchor
  std::uint8_t alignment = 0;      // 0 start, 1 centre, 2 end
};
TextPlacement text_placement(const DrawCommand::Text& t, std::string_view shown, double offset_x, double offset_y,
                             double scale);

// One command: shapes under `transform`, text placed by the offsets and the scale (callers pass
// the same placement in both forms). A path whose data does not parse is logged and skipped.
void paint_command(scene2d::Scene& scene, glimra_text::Typesetter& ts, const DrawCommand& command,
                   const scene2d::Affine& transform, double offset_x, double offset_y, double scale);
// A list in order with the identity placement.
void paint_commands(scene2d::Scene& scene, glimra_text::Typesetter& ts, const std::vector<DrawCommand>& commands);

// The scale and offset that fit a square of side `size` into the rectangle: none when the
// design size is not positive.
struct Fit {
  double scale = 0, dx = 0, dy = 0;
};
std::optional<Fit> fit(float size, const CanvasView& view, const glimra_layout::LayoutRect& rect);

// The paint callback's work: every command through the fit; nothing for an empty list or a
// design size that is not positive.
void paint_fitted(scene2d::Scene& scene, glimra_text::Typesetter& ts, const std::vector<DrawCommand>& commands,
                  float size, const CanvasView& view, const glimra_layout::LayoutRect& rect);

// The click test at (px, py) relative to a node of size w × h. Outer none: the click makes no
// message (design size not positive); otherwise the key of the nearest target whose circle holds
// the point (the earlier one on equal distances), or none when no target does.
std::optional<std::optional<std::string>> hit_test(const std::vector<WheelHit>& targets, float size,
                                                   const CanvasView& view, float px, float py, float w, float h);

namespace detail {
glimra_layout::Style full_size_style();
}

// A view filling its parent (100 % × 100 %) that paints the commands fitted to its rectangle.
template <class Msg>
glimra_compositor::View<Msg> canvas_view_ex(std::vector<DrawCommand> commands, float size,
                                            std::optional<Rgba> background, CanvasView view) {
  glimra_compositor::View<Msg> v;
  v.style() = detail::full_size_style();
  if (background) v.background(scene2d::Color{background->r, background->g, background->b, background->a});
  v.paint_with([commands = std::move(commands), size, view](scene2d::Scene& scene, glimra_text::Typesetter& ts,
                                                            glimra_layout::LayoutRect r) {
    paint_fitted(scene, ts, commands, size, view, r);
  });
  return v;
}

// The canvas view with click targets: a click gives `make(key)` for the target hit, `make(none)`
// when none is hit. The toolkit hands the click handler the point alone, so the painter keeps the
// node's last painted size for it; a click before the first paint makes no message. `on_press`,
// when given, sees every press point first (a drag handler on the same node learns where it began).
template <class Msg, class MakeMsg>
glimra_compositor::View<Msg> canvas_view_clickable_ex(std::vector<DrawCommand> commands, float size,
                                                      std::optional<Rgba> background, CanvasView view,
                                                      std::vector<WheelHit> targets, MakeMsg make,
                                                      std::function<void(float, float)> on_press = {}) {
  glimra_compositor::View<Msg> v;
  v.style() = detail::full_size_style();
  if (background) v.background(scene2d::Color{background->r, background->g, background->b, background->a});
  auto painted = std::make_shared<std::optional<std::pair<float, float>>>();
  v.paint_with([commands = std::move(commands), size, view, painted](scene2d::Scene& scene, glimra_text::Typesetter& ts,
                                                                     glimra_layout::LayoutRect r) {
    *painted = std::pair{r.width, r.height};
    paint_fitted(scene, ts, commands, size, view, r);
  });
  v.on_click_at([targets = std::move(targets), size, view, painted, make = std::move(make),
                 on_press = std::move(on_press)](float x, float y) -> std::optional<Msg> {
    if (on_press) on_press(x, y);
    if (!painted->has_value()) return std::nullopt;
    auto hit = hit_test(targets, size, view, x, y, (*painted)->first, (*painted)->second);
    if (!hit) return std::nullopt;
    return Msg(make(std::move(*hit)));
  });
  return v;
}

}  // namespace quorin_canvas_glimra
