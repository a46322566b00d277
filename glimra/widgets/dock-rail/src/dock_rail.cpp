/*
 * Paint helpers for the dock rail, plus one list operation. LevelBarPainter draws a faint
 * full-height track and then a fill anchored at the bottom, both as pills. paint_brillo sweeps a
 * periodic diagonal highlight across a rounded rectangle, and paint_chevron draws a fixed-size
 * triangle at the rect's centre. mover_grupo returns a reordered copy of an id list. Each painter
 * returns without drawing when the rect has no positive area.
 */
#include "glimra_widget_dock_rail/dock_rail.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimra_widget_dock_rail {

namespace {

// This is also true when the width or height is NaN, because every comparison with NaN is false.
bool empty(LayoutRect r) { return !(r.width > 0 && r.height > 0); }

// A pill: the radius is half the width, capped at half the shorter side.
void fill_pill(scene2d::Scene& scene, double x0, double y0, double x1, double y1, Color c) {
  const double w = x1 - x0, h = y1 - y0;
  // For a 4 × 40 bar, rr = min(2, 2) = 2, so both ends are fully rounded.
  const double rr = std::min(std::abs(w / 2), std::min(w, h) / 2);
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, c, std::nullopt,
             scene2d::RoundedRect(scene2d::Rect{x0, y0, x1, y1}, rr));
}

}  // namespace

void LevelBarPainter::operator()(scene2d::Scene& scene, glimra_text::Typesetter&, LayoutRect r) const {
  if (empty(r)) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  Color track = color;
  // The track uses the bar colour at 16% of its alpha. With alpha 0.5 that gives 0.08.
  track.a *= 0.16f;
  fill_pill(scene, x, y, x + w, y + h, track);
  // A NaN level is read as empty, so the bar still shows its 2-high minimum.
  const double lv = std::isnan(level) ? 0.0 : std::clamp(static_cast<double>(level), 0.0, 1.0);
  // The fill height is the level's share of h, at least 2 and never more than h. With h = 40,
  // level 0.5 gives 20 and level 0 gives 2. A track only 1 high gives 1.
  const double f = std::min(h, std::max(lv * h, 2.0));
  // This is painted after the track so it sits on top. Its top edge is y + h - f, so in a rect at
  // y 20 with height 40, level 0.5 puts the top at 40.
  fill_pill(scene, x, y + h - f, x + w, y + h, color);
}

void paint_brillo(scene2d::Scene& scene, LayoutRect r, double time, const Radii& radii) {
  if (empty(r) || !std::isfinite(time)) return;
  // This folds time into [0, 6). A negative time such as -5.55 becomes 0.45.
  double t = std::fmod(time, 6.0);
  if (t < 0) t += 6.0;
  const double phase = t / 0.9;
  // Only the first 0.9 of each 6-second cycle draws anything.
  if (phase >= 1) return;
  const double s = std::clamp(std::sin(std::numbers::pi * phase), 0.0, 1.0);
  // The peak alpha is 70/255, reached at phase 0.5. At t = 0.1 the sine is about 0.34, which gives
  // 23. At phase 0, e is 0 and nothing is drawn.
  const int e = static_cast<int>(s * 70.0);
  if (e == 0) return;
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  // The band starts l above and to the left of the rect and ends l below and to the right, so it
  // enters and leaves entirely outside. For 40 × 42, l = 45.1, and at phase 0.5 o = (20, 21), the
  // rect's centre.
  const double l = 0.55 * (w + h);
  const scene2d::Vec2 m{w + 2 * l, h + 2 * l};
  const scene2d::Point o = scene2d::Point{x - l, y - l} + m * phase;
  // d points along the travel direction with length 0.5 l. The gradient spans o - d to o + d, so
  // the bright band is l wide.
  const scene2d::Vec2 d = m * (0.5 * l / std::max(std::hypot(m.x, m.y), 1.0));
  const scene2d::Color clear{1, 1, 1, 0};
  const scene2d::Gradient g = scene2d::Gradient::linear(
      o - d, o + d,
      {{0.0f, clear}, {0.5f, scene2d::Color{1, 1, 1, static_cast<float>(e) * (1.0f / 255.0f)}}, {1.0f, clear}});
  const double cap = std::min(w, h) / 2;
  // Each corner radius is taken by its size and capped at half the shorter side.
  const auto rad = [&](double v) { return std::min(std::abs(v), cap); };
  scene.fill(
      scene2d::Fill::NonZero, scene2d::Affine{}, g, std::nullopt,
      scene2d::RoundedRect(scene2d::Rect{x, y, x + w, y + h},
                           scene2d::RoundedRectRadii{rad(radii[0]), rad(radii[1]), rad(radii[2]), rad(radii[3])}));
}

void paint_chevron(scene2d::Scene& scene, LayoutRect r, bool open, Color color) {
  if (empty(r)) return;
  // The rect supplies only the centre. The triangle is 6.8 across and 4.76 deep whatever the
  // rect's size.
  const double cx = r.x + r.width / 2.0, cy = r.y + r.height / 2.0;
  scene2d::BezPath p;
  // Open points down; closed points right.
  if (open) {
    p.move_to({cx - 3.4, cy - 1.87});
    p.line_to({cx + 3.4, cy - 1.87});
    p.line_to({cx, cy + 2.89});
  } else {
    p.move_to({cx - 1.87, cy - 3.4});
    p.line_to({cx + 2.89, cy});
    p.line_to({cx - 1.87, cy + 3.4});
  }
  p.close_path();
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, color, std::nullopt, p);
}

std::vector<std::uint64_t> mover_grupo(const std::vector<std::uint64_t>& ids, std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out = ids;
  if (from == to) return out;
  const auto i = std::find(out.begin(), out.end(), from);
  const auto j = std::find(out.begin(), out.end(), to);
  // If from equals to, or either id is missing, the copy comes back unchanged. Only the first
  // occurrence of a repeated id is matched.
  if (i == out.end() || j == out.end()) return out;
  // The target's index is taken before the erase, because erase invalidates j. from lands after to
  // when it started before it: moving 1 to 3 in {1,2,3,4} gives {2,3,1,4}. Otherwise it lands
  // before it: moving 4 to 2 gives {1,4,2,3}.
  const auto at = j - out.begin();
  out.erase(i);
  out.insert(out.begin() + at, from);
  return out;
}

}  // namespace glimra_widget_dock_rail
