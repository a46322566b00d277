/*
 * Implements the tree widget's non-template parts: the default palette, pure helpers for keyboard
 * stepping, selection lists, colour blending and pinned-row stacks, and the row painter.
 * `paint_row` calls `draws_progress` and `mezclar`, so the row view and the painter agree on when
 * an underline exists. The pinned-row functions work together: `cupo_de_pila` gives a per-stack
 * quota, which `reparto_fijadas` then fills.
 */
#include "glimra_widget_tree/tree.hpp"

#include <algorithm>
#include <cmath>

namespace glimra_widget_tree {

TreePalette TreePalette::defaults() {
  return {Color::rgba8(0x16, 0x1A, 0x24), Color::rgba8(0x3A, 0x4E, 0x80), Color::rgba8(0x24, 0x2C, 0x3C),
          Color::rgba8(0xD6, 0xDE, 0xE8), Color::rgba8(0x8C, 0x98, 0xAA), Color::rgba8(0x8C, 0x98, 0xAA),
          Color::rgba8(0x2E, 0x36, 0x46), Color::rgba8(0x6E, 0x8C, 0xDC)};
}

std::size_t step_visible(std::size_t n, std::optional<std::size_t> current, std::int32_t step) {
  if (n == 0) return 0;
  // Without a current row, stepping backward starts at the last row and forward at the first.
  if (!current) return step < 0 ? n - 1 : 0;
  // The arithmetic is signed 64-bit so a negative step cannot wrap. A stale current index is first
  // clamped to the last row; for example, current 0 with step -3 gives -3, which clamps to 0.
  const std::int64_t next = static_cast<std::int64_t>(std::min(*current, n - 1)) + step;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(next, 0, static_cast<std::int64_t>(n - 1)));
}

void toggle_selection(std::vector<std::uint64_t>& list, std::uint64_t id) {
  const auto it = std::find(list.begin(), list.end(), id);
  // Removes the first match only; a missing id is appended at the end, so order records insertion.
  if (it != list.end())
    list.erase(it);
  else
    list.push_back(id);
}

Color mezclar(Color a, Color b, float t) {
  // fmax/fmin return the non-NaN argument, so a NaN t becomes 0 and yields a; out-of-range t is
  // clamped.
  const float k = std::fmin(std::fmax(t, 0.0f), 1.0f);
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

std::size_t cupo_de_pila(float viewport, float row_height) {
  if (!(row_height > 0)) return 1;
  // A third of the rows that fit in the viewport; for example, 400 / 26 / 3 is about 5.13, which
  // floors to 5.
  const double per_stack = std::floor(static_cast<double>(viewport) / row_height / 3.0);
  // Negative, not-a-number and huge values stay within range before the conversion.
  if (!(per_stack >= 1)) return 1;
  if (per_stack >= 1e15) return static_cast<std::size_t>(1e15);
  return static_cast<std::size_t>(per_stack);
}

std::vector<Fijada> reparto_fijadas(const std::vector<FijadaCandidata>& c, float offset, float viewport,
                                    float row_height, std::uint32_t quota) {
  std::vector<Fijada> out(c.size());
  if (!(row_height > 0)) return out;
  const std::size_t q = std::max<std::uint32_t>(quota, 1);
  std::size_t top = 0, bottom = 0;
  for (std::size_t j = 0; j < q && j < c.size(); ++j) {
    // Leading candidates are pinned to the top while candidate j starts above offset + j rows,
    // meaning it would slide under the stack. A NaN y stops the run.
    if (!(c[j].y < offset + static_cast<float>(j) * row_height)) break;
    out[j] = {Fijada::Kind::Top, j};
    top = j + 1;
  }
  for (std::size_t i = 0; i < q && i < c.size(); ++i) {
    const std::size_t k = c.size() - 1 - i;
    // The bottom run stops at a row the top run already claimed.
    if (out[k].kind != Fijada::Kind::None) break;
    // A row whose bottom edge fits above the stack's i-th slot is visible, so the run ends there.
    if (c[k].y + row_height <= offset + viewport - static_cast<float>(i) * row_height) break;
    out[k] = {Fijada::Kind::Bottom, i};
    bottom = i + 1;
  }
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (!c[k].keep || out[k].kind != Fijada::Kind::None) continue;
    // Rows marked keep that are still unpinned go to the stack nearer their position, split at
    // mid-viewport, while that stack has room; otherwise they go to the other stack, or stay
    // unpinned.
    if (c[k].y < offset + viewport / 2 && top < q) {
      out[k] = {Fijada::Kind::Top, top++};
    } else if (bottom < q) {
      out[k] = {Fijada::Kind::Bottom, bottom++};
    }
  }
  return out;
}

float paleta_scroll_line_px() { return glimra_widget_scroll::ScrollPalette::defaults().line_px; }

namespace detail {

bool draws_progress(std::optional<float> progress) { return progress && std::isfinite(*progress) && *progress > 0; }

void paint_row(scene2d::Scene& scene, glimra_layout::LayoutRect r, std::uint32_t depth, float indent, bool guides,
               std::optional<float> progress, Color guide, Color bar) {
  if (!(r.width > 0) || !(r.height > 0)) return;
  const auto line = [&](double w, Color c, scene2d::Point a, scene2d::Point b) {
    scene.stroke(scene2d::Stroke(w).with_caps(scene2d::Cap::Round).with_join(scene2d::Join::Round), scene2d::Affine{},
                 c, std::nullopt, scene2d::Line{a, b});
  };
  if (guides) {
    for (std::uint32_t i = 0; i < depth; ++i) {
      // Each guide sits 7 px into its indent level after the 8 px base. At r.x 10 and indent 16
      // that gives 25, then 41.
      const double x = r.x + 8.0 + static_cast<double>(i) * indent + 7.0;
      line(1, guide, {x, r.y}, {x, static_cast<double>(r.y) + r.height});
    }
  }
  if (!draws_progress(progress)) return;
  // The underline starts after the indent and the 16 px expander; for depth 1 that is 40 px into
  // the row.
  const double s = r.x + 8.0 + static_cast<double>(depth) * indent + 16.0;
  // Leaves an 8 px right margin; at width 300 and depth 1 that gives 252 px.
  const double avail = std::fmax(r.width - (s - r.x) - 8.0, 0.0);
  if (avail <= 1) return;
  const float f = std::fmin(std::fmax(*progress, 0.0f), 1.0f);
  Color c = mezclar(guide, bar, f);
  // Alpha goes from 22% at zero progress to full at 1, so little progress shows faint.
  c.a *= 0.22f + 0.78f * f;
  const double y = static_cast<double>(r.y) + r.height - 1.5;
  // At least 2 px is drawn, so tiny progress stays visible: 0.001 × 252 gives about 0.25 px,
  // widened to 2.
  line(1.5, c, {s, y}, {s + std::fmax(avail * f, 2.0), y});
}

glimra_widget_scroll::ScrollPalette scroll_palette(const TreePalette& p) {
  glimra_widget_scroll::ScrollPalette s = glimra_widget_scroll::ScrollPalette::defaults();
  s.track = p.background;
  s.thumb = p.thumb;
  s.thumb_hover = p.selected;
  return s;
}

}  // namespace detail
}  // namespace glimra_widget_tree
