// Node geometry, clip shapes and mask layers.
#include <algorithm>
#include <cmath>

#include "glimra_compositor/paint.hpp"

namespace glimra_compositor {

using scene2d::Rect;

scene2d::RoundedRect node_rrect(Rect r, double radius, const std::optional<std::array<double, 4>>& corners,
                                double inset) {
  // When the inset crosses the opposite edge, the corners are swapped, so the rectangle flips
  // instead of turning negative.
  Rect s{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset};
  if (s.x0 > s.x1) std::swap(s.x0, s.x1);
  if (s.y0 > s.y1) std::swap(s.y0, s.y1);
  // Radii shrink by the inset, are floored at 0, and are capped at half the shorter side. Example:
  // box 100×40, radius 30, inset 2 gives a 96×36 rectangle, a cap of 18, and a radius of
  // min(28,18)=18.
  const double limit = std::min(s.width(), s.height()) / 2;
  const auto fit = [&](double v) { return std::min(std::fmax(v - inset, 0.0), limit); };
  if (corners) {
    const auto& c = *corners;
    return {s, scene2d::RoundedRectRadii{fit(c[0]), fit(c[1]), fit(c[2]), fit(c[3])}};
  }
  return {s, fit(radius)};
}

std::optional<Affine> resolve_node_transform(const std::optional<Affine>& transform,
                                             const std::optional<std::pair<double, double>>& translate_frac,
                                             const std::optional<std::array<double, 4>>& transform_origin,
                                             LayoutRect r) {
  // A transform origin alone produces no transform.
  if (!transform && !translate_frac) return std::nullopt;
  Affine t = transform.value_or(Affine{});
  if (translate_frac) {
    // The fractional translation is a share of the node's own size, added to the translation part
    // of the transform.
    t.e += translate_frac->first * r.width;
    t.f += translate_frac->second * r.height;
  }
  const std::array<double, 4> o = transform_origin.value_or(std::array<double, 4>{0, 0, 0.5, 0.5});
  // By default the origin is the box centre. Example: a box at (10,20) of size 100×50 gives a
  // pivot of (60,45); the transform is applied about that point.
  const double px = r.x + o[0] + r.width * o[2], py = r.y + o[1] + r.height * o[3];
  return Affine::translate(px, py) * t * Affine::translate(-px, -py);
}

namespace {

// The clip box: the node rectangle shrunk by the clip margin, its size floored at 0.
Rect clip_box(LayoutRect r, const std::optional<Insets>& margin) {
  const Insets m = margin.value_or(Insets{0, 0, 0, 0});  // top, right, bottom, left
  // The box moves right by the left margin and down by the top margin, and loses both margins from
  // its size.
  const double ox = r.x + m[3], oy = r.y + m[0];
  const double bw = std::fmax(double(r.width) - m[3] - m[1], 0.0), bh = std::fmax(double(r.height) - m[0] - m[2], 0.0);
  return {ox, oy, ox + bw, oy + bh};
}

// Case 0 is a length plus percentages of width, height and d. Cases 1 and 2 take the smallest or
// largest distance from the centre to any box edge. Cases 3 and 4 do the same along one axis, from
// coordinate c within extent.
double shape_radius(const ShapeRadius& s, double c, double extent, double cx, double bw, double cy, double bh,
                    double d) {
  switch (s.kind) {
    case 0: return s.px + (s.pct_width * bw + s.pct_height * bh + s.pct_diagonal * d) / 100.0;
    case 1: return std::min({cx, bw - cx, cy, bh - cy});
    case 2: return std::max({cx, bw - cx, cy, bh - cy});
    case 3: return std::min(c, extent - c);
    default: return std::max(c, extent - c);
  }
}

}  // namespace

// The first shape present wins, in this order: SVG path, polygon, ellipse, inset, then the plain
// clip box. An SVG that fails to parse yields no shape, and no clip layer is pushed for it.
std::optional<ClipShape> clip_shape(LayoutRect r, const ViewRare& rare) {
  const Rect box = clip_box(r, rare.clip_margin);
  const double ox = box.x0, oy = box.y0, bw = box.width(), bh = box.height();
  ClipShape out;
  if (rare.clip_svg) {
    auto parsed = scene2d::BezPath::from_svg(rare.clip_svg->data);
    if (!parsed) return std::nullopt;
    for (scene2d::PathEl el : parsed->elements()) {
      // SVG coordinates are taken as relative to the clip box origin.
      for (scene2d::Point& p : el.p) p = {p.x + ox, p.y + oy};
      switch (el.verb) {
        case scene2d::PathVerb::MoveTo: out.path.move_to(el.p[0]); break;
        case scene2d::PathVerb::LineTo: out.path.line_to(el.p[0]); break;
        case scene2d::PathVerb::QuadTo: out.path.quad_to(el.p[0], el.p[1]); break;
        case scene2d::PathVerb::CurveTo: out.path.curve_to(el.p[0], el.p[1], el.p[2]); break;
        case scene2d::PathVerb::ClosePath: out.path.close_path(); break;
      }
    }
    out.rule = rare.clip_svg->rule;
    return out;
  }
  if (rare.clip_polygon) {
    bool first = true;
    for (const PolygonPoint& p : rare.clip_polygon->points) {
      // Each point is a pixel offset plus a percentage of the box size. Example: x_pct 50 in a
      // 200-wide box lands 100 right of ox.
      const scene2d::Point q{ox + p.x_px + p.x_pct / 100.0 * bw, oy + p.y_px + p.y_pct / 100.0 * bh};
      if (first)
        out.path.move_to(q);
      else
        out.path.line_to(q);
      first = false;
    }
    // An empty point list leaves an empty path, with nothing closed.
    if (!first) out.path.close_path();
    out.rule = rare.clip_polygon->rule;
    return out;
  }
  if (rare.clip_ellipse) {
    const ClipEllipse& e = *rare.clip_ellipse;
    const double cx = e.cx.px + e.cx.pct / 100.0 * bw, cy = e.cy.px + e.cy.pct / 100.0 * bh;
    // d is the diagonal divided by √2. Example: a 300×400 box has diagonal 500, so d ≈ 353.6.
    const double d = std::sqrt(bw * bw + bh * bh) / std::sqrt(2.0);
    const double rx = shape_radius(e.rx, cx, bw, cx, bw, cy, bh, d);
    const double ry = shape_radius(e.ry, cy, bh, cx, bw, cy, bh, d);
    // Negative radii are taken as their absolute value.
    out.path = scene2d::to_path(scene2d::Ellipse{{ox + cx, oy + cy}, {std::fabs(rx), std::fabs(ry)}, 0});
    return out;
  }
  if (rare.clip_inset) {
    const Insets& i = *rare.clip_inset;
    // Insets are taken as top, right, bottom, left.
    out.path = scene2d::to_path(Rect{ox + i[3], oy + i[0], ox + bw - i[1], oy + bh - i[2]});
    return out;
  }
  out.path = scene2d::to_path(box);
  return out;
}

std::vector<double> mask_tile_positions(double offset, double tile, double area, bool repeat) {
  // Without repeat, the single tile sits at the offset even when that is outside the area.
  if (!repeat) return {offset};
  std::vector<double> out;
  // A non-positive or NaN tile, or a non-finite offset or area, yields no positions, so no tile is
  // drawn.
  if (!(tile > 0) || !std::isfinite(offset) || !std::isfinite(area)) return out;
  double start = offset;
  // The start ends in (-tile, 0]. Example: offset 25 with tile 10 starts at 25-30=-5, giving -5,
  // 5, 15 and so on. A negative offset is left as it is.
  if (start > 0) start -= std::ceil(start / tile) * tile;  // as many whole tiles as keep it above 0
  // Positions are capped at 4096 per axis.
  for (double p = start; p < area && out.size() < 4096; p += tile) out.push_back(p);
  return out;
}

void draw_mask_layer(scene2d::Scene& scene, const scene2d::Image& image, Rect area, const Affine& t,
                     const std::optional<MaskPlacement>& placement) {
  // Image sides are floored at 1 so the scale divisions never divide by zero.
  const double iw = std::max<double>(image.width(), 1), ih = std::max<double>(image.height(), 1);
  const double ax = area.x0, ay = area.y0, aw = area.width(), ah = area.height();
  // With no placement, the image is stretched over the whole area.
  if (!placement) {
    scene.draw_image(image, t * Affine::translate(ax, ay) * Affine::scale_non_uniform(aw / iw, ah / ih));
    return;
  }
  const MaskPlacement& p = *placement;
  double tw = iw, th = ih;
  switch (p.size.kind) {
    case MaskSize::Kind::Natural: break;
    case MaskSize::Kind::Cover: {
      const double s = std::max(aw / iw, ah / ih);
      tw = s * iw, th = s * ih;
      break;
    }
    case MaskSize::Kind::Contain: {
      double s = std::min(aw / iw, ah / ih);
      // A NaN minimum falls back to the width ratio.
      if (std::isnan(s)) s = aw / iw;
      tw = s * iw, th = s * ih;
      break;
    }
    case MaskSize::Kind::Explicit: {
      const auto len = [](const MaskLength& l, double ref) -> std::optional<double> {
        if (l.kind == MaskLength::Kind::Pixels) return l.value;
        if (l.kind == MaskLength::Kind::Percent) return l.value * ref / 100.0;
        return std::nullopt;
      };
      const std::optional<double> w = len(p.size.width, aw), h = len(p.size.height, ah);
      // When only one side is given, the other follows the image's aspect ratio.
      if (w && h)
        tw = *w, th = *h;
      else if (w)
        tw = *w, th = *w * ih / iw;
      else if (h)
        th = *h, tw = *h * iw / ih;
      break;
    }
  }
  // Tiles of half a pixel or less, or with NaN sides, are not drawn.
  if (!(tw > 0.5) || !(th > 0.5)) return;
  const auto offset = [](const MaskPosition& pos, double free) {
    if (pos.kind == MaskPosition::Kind::Pixels) return double(pos.value);
    // Percentages refer to the free space, so 100% puts the tile flush with the far edge. Example:
    // area 200, tile 50 gives an offset of 150.
    if (pos.kind == MaskPosition::Kind::Percent) return pos.value * free / 100.0;
    return 0.0;
  };
  const std::vector<double> xs = mask_tile_positions(offset(p.position_x, aw - tw), tw, aw, p.repeat_x);
  const std::vector<double> ys = mask_tile_positions(offset(p.position_y, ah - th), th, ah, p.repeat_y);
  const Affine tile_scale = Affine::scale_non_uniform(tw / iw, th / ih);
  for (double x : xs)
    for (double y : ys) scene.draw_image(image, t * Affine::translate(ax + x, ay + y) * tile_scale);
}

namespace {

// `r` shrunk by (top, right, bottom, left), the far corner kept at or beyond the near one.
Rect shrink(Rect r, const std::optional<Insets>& in) {
  if (!in) return r;
  const Insets& i = *in;
  Rect s{r.x0 + i[3], r.y0 + i[0], r.x1 - i[1], r.y1 - i[2]};
  s.x1 = std::max(s.x1, s.x0);
  s.y1 = std::max(s.y1, s.y0);
  return s;
}

}  // namespace

// Opens a mask layer, which in alpha mode is a destination-in layer and otherwise a luminance
// mask, clipped to the clip-inset box. It draws the base mask image into that layer, then each
// extra mask, and pops the layer. Add layers draw straight into the mask.
void paint_mask_close(scene2d::Scene& scene, const MaskState& m) {
  const Rect clip = m.placement ? shrink(m.rect, m.placement->clip_insets) : m.rect;
  const Rect area = m.placement ? shrink(m.rect, m.placement->origin_insets) : m.rect;
  const bool alpha = m.placement && m.placement->alpha_mode;
  if (alpha)
    scene.push_layer({scene2d::Mix::Normal, scene2d::Compose::DestIn}, 1.0f, m.transform, clip);
  else
    scene.push_luminance_mask_layer(1.0f, m.transform, clip);
  draw_mask_layer(scene, m.mask_image, area, m.transform, m.placement);
  for (const MaskLayer& layer : m.masks) {
    if (layer.compose == MaskCompose::Add) {
      draw_mask_layer(scene, layer.image, area, m.transform, m.placement);
      continue;
    }
    // Subtract keeps the mask so far where the new image is not (destination-out): the mask
    // shows where the earlier images are and this one is not.
    const scene2d::Compose op = layer.compose == MaskCompose::Subtract    ? scene2d::Compose::DestOut
                                : layer.compose == MaskCompose::Intersect ? scene2d::Compose::SrcIn
                                                                          : scene2d::Compose::Xor;
    // The sublayer makes the compose operator act against the mask drawn so far rather than
    // against the scene.
    scene.push_layer({scene2d::Mix::Normal, op}, 1.0f, m.transform, clip);
    draw_mask_layer(scene, layer.image, area, m.transform, m.placement);
    scene.pop_layer();
  }
  scene.pop_layer();
}

}  // namespace glimra_compositor
