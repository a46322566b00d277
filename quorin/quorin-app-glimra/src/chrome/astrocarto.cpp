/*
 * Draws an astrocartography tile: the world basemap and a graticule in a 320×160 map space, and,
 * for each natal and topocentric body, the meridians where it culminates (MC) and its opposite
 * (IC) plus the curves where it rises and sets. It also marks the birth place and labels the grid.
 * capture snapshots chart, render layers, theme colour, zoom and pan, and tile_astrocarto gives
 * that snapshot to a paint callback that runs paint_map clipped to the view. map_transform scales
 * map units to pixels, and Painter divides widths back by that scale so strokes keep their screen
 * size.
 */
#include "quorin_app_glimra/chrome/astrocarto.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "quorin_astrocartography/astrocartography.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "terrak_geo_core/basemap.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::astrocarto {
namespace {

using quorin_astrocartography::project_lon_lat;
using quorin_render::draw::Rgba;
constexpr double kDeg = std::numbers::pi / 180.0;

// Curves are broken where two samples lie this far apart: the step crosses the ±180° seam.
constexpr double kSeamGap = 160.0;

// Cuts to an 8-bit step instead of rounding: 0.5 → 127.5 → 127 → about 0.498.
float q8(float v) { return std::trunc(std::clamp(v * 255.0f, 0.0f, 255.0f)) / 255.0f; }

scene2d::Stroke stroke(double width) {
  return scene2d::Stroke(width).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4);
}

// Gathers key and longitude from every glyph of each Bodies layer named `name`; several matching
// layers are concatenated, and none gives an empty list.
std::vector<std::pair<std::string, double>> bodies(const quorin_render::RenderModel& r, std::string_view name) {
  std::vector<std::pair<std::string, double>> out;
  for (const auto& layer : r.layers) {
    if (layer.name != name || layer.kind != quorin_render::LayerKind::Bodies) continue;
    for (const auto& g : layer.glyphs) out.emplace_back(g.key, static_cast<double>(g.lon));
  }
  return out;
}

// Values from `start` in steps while not above `end`, without the multiples of 30°.
std::vector<double> minor_values(double start, double end, double step) {
  std::vector<double> out;
  for (int k = 0;; ++k) {
    const double v = start + step * k;
    if (v > end) break;
    const double q = v / 30.0;
    // A tolerance instead of exact equality, so stepped values still drop their multiples of 30.
    // With step 5 from −85 this removes −60, −30, 0, 30 and 60, which the major graticule draws.
    if (std::fabs(q - std::round(q)) < 1e-6) continue;
    out.push_back(v);
  }
  return out;
}

struct Painter {
  scene2d::Scene& scene;
  glimra_text::Typesetter& ts;
  const MapTransform& t;
  double z;  // zoom^0.15

  scene2d::Affine xf() const { return {t.g, 0, 0, t.g, t.tx, t.ty}; }
  // A stroke k·z pixels wide on screen, with dashes of on·z and off·z pixels.
  scene2d::Stroke style(double k, double on = 0, double off = 0) const {
    // Dividing by g cancels xf's scale, so k·z is the on-screen width. At zoom 32, z = 32^0.15 ≈
    // 1.68, so k = 1.5 gives about 2.5 pixels, far slower growth than the map's.
    auto s = stroke(k * z / t.g);
    if (on > 0) s.with_dashes(0, {on * z / t.g, off * z / t.g});
    return s;
  }
  void segment(double x0, double y0, double x1, double y1, const scene2d::Stroke& s, scene2d::Color c) {
    scene.stroke(s, xf(), c, std::nullopt, scene2d::Line{{x0, y0}, {x1, y1}});
  }
  // The pieces share one path, but each opens with move_to, so no segment joins one piece to the
  // next; empty pieces are skipped.
  void pieces(const std::vector<Piece>& ps, const scene2d::Stroke& s, scene2d::Color c) {
    scene2d::BezPath path;
    for (const auto& piece : ps) {
      if (piece.empty()) continue;
      path.move_to({piece[0].first, piece[0].second});
      for (std::size_t i = 1; i < piece.size(); ++i) path.line_to({piece[i].first, piece[i].second});
    }
    scene.stroke(s, xf(), c, std::nullopt, path);
  }
  // Unlike the strokes, text goes at pixel coordinates without xf, at a fixed size of 9.5.
  void text(const std::string& s, double x, double y, scene2d::Color c) {
    glimra_text::TextBlock block;
    block.text = s;
    block.size = 9.5f;
    const auto layout = glimra_text::layout_block(ts, block);
    glimra_text::draw_layout(scene, layout, {c.r, c.g, c.b, c.a}, x, y);
  }
};

}  // namespace

MapTransform map_transform(const glimra_layout::LayoutRect& rect, double zoom, double pan_x, double pan_y) {
  const double z = std::fmax(zoom, 0.1);
  const double w = rect.width, h = rect.height;
  // g is pixels per map unit, the largest that fits 320×160 into the rect, times zoom. The
  // leftover space is split evenly, then pan and the rect origin are added. Example: 640×400 at
  // zoom 1 gives g = min(2, 2.5) = 2, tx = 0 and ty = 40.
  const double g = std::fmin(w / 320.0, h / 160.0) * z;
  return {g, pan_x + (w - 320.0 * g) / 2.0 + rect.x, pan_y + (h - 160.0 * g) / 2.0 + rect.y};
}

double gmst_deg(const quorin_model::StoredBirthData& b) {
  double Y = b.year, M = b.month;
  // January and February count as months 13 and 14 of the previous year, as the day-count formula
  // below requires.
  if (b.month < 3) {
    Y = b.year - 1;
    M = b.month + 12.0;
  }
  const double A = std::floor(Y / 100.0);
  const double B = 2.0 - A + std::floor(A / 4.0);
  // Julian date at 0h plus universal time, taken as clock time minus tz_offset_minutes: 12:00 with
  // an offset of 60 adds 11/24 of a day.
  const double jd = std::floor(365.25 * (Y + 4716.0)) + std::floor(30.6001 * (M + 1.0)) + b.day + B - 1524.5 +
                    ((b.hour * 60.0 + b.minute - b.tz_offset_minutes) / 60.0) / 24.0 + (b.second / 3600.0) / 24.0;
  const double g = std::fmod(quorin_skywatch::gmst82_hours(jd) * 15.0, 360.0);
  return g < 0 ? g + 360.0 : g;
}

// Folds a longitude into (−180, 180]: 270 → −90, −190 → 170, and 180 stays 180.
double norm_lon(double lon) {
  double l = std::fmod(lon, 360.0);
  if (l < 0) l += 360.0;
  if (l > 180.0) l -= 360.0;
  return l;
}

BodyLines body_lines(double ra, double dec, double gmst) {
  BodyLines out;
  // The body culminates where sidereal time equals its right ascension, at geographic longitude ra
  // − gmst; the IC lies 180° away.
  out.mc_lon = norm_lon(ra - gmst);
  out.ic_lon = norm_lon(out.mc_lon + 180.0);
  // Near the poles tan(dec) grows without bound, and NaN fails this test too, so only the two
  // meridians are returned.
  if (!(std::fabs(dec) < 89.9)) return out;
  // Whether the previous latitude gave a point: a piece ends where one gives none, or where the
  // curve jumps across the seam.
  bool joined = false;
  auto add = [&joined](std::vector<Piece>& curve, MapPoint p) {
    const MapPoint* prev = joined && !curve.empty() && !curve.back().empty() ? &curve.back().back() : nullptr;
    // A new piece also starts when the projected jump exceeds kSeamGap, so a curve wrapping from
    // +180 to −180 is not drawn across the map.
    if (!prev || std::hypot(p.first - prev->first, p.second - prev->second) > kSeamGap) curve.emplace_back();
    curve.back().push_back(p);
  };
  // Latitudes from −85 in 3° steps: 86 passes the limit, so the last sample is 83, 57 in all.
  for (int k = 0;; ++k) {
    const double phi = -85.0 + 3.0 * k;
    if (phi > 85.0) break;
    // cos H = −tan φ·tan δ gives the hour angle at the horizon; |c| > 1 means no rising or setting
    // at this latitude, so both curves break. With dec 0, c = 0 and H = 90 at every latitude.
    const double c = -std::tan(phi * kDeg) * std::tan(dec * kDeg);
    if (!(std::fabs(c) <= 1.0)) {
      joined = false;
      continue;
    }
    const double H = std::acos(c) / kDeg;
    // Rising and setting lie symmetric about the MC meridian, at ra − H − gmst and ra + H − gmst.
    add(out.asc, project_lon_lat(norm_lon(ra - H - gmst), phi));
    add(out.desc, project_lon_lat(norm_lon(ra + H - gmst), phi));
    joined = true;
  }
  return out;
}

Graticule minor_graticule(double zoom) {
  const double z = std::fmax(zoom, 0.1);
  // No minor lines below zoom 2.5, then 10° spacing until zoom 5, then 5°.
  if (z < 2.5) return {};
  const double step = z < 5 ? 10.0 : 5.0;
  return {minor_values(-85.0, 85.0, step), minor_values(-180.0, 180.0, step)};
}

Rgba color_de_cuerpo(std::string_view key) {
  struct Row {
    std::string_view key;
    int r, g, b;
  };
  static constexpr Row kRows[] = {{"sun", 255, 200, 60},    {"moon", 200, 210, 220},   {"mercury", 180, 180, 180},
                                  {"venus", 120, 220, 130}, {"mars", 230, 90, 90},     {"jupiter", 240, 170, 80},
                                  {"saturn", 180, 150, 90}, {"uranus", 100, 220, 220}, {"neptune", 100, 130, 230},
                                  {"pluto", 170, 90, 130}};
  for (const auto& row : kRows)
    if (row.key == key) return {row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, 1.0f};
  return {140 / 255.0f, 140 / 255.0f, 140 / 255.0f, 1.0f};
}

std::optional<model::Msg> drag_message(bool ended, float dx, float dy) {
  // An ended drag yields no message; any other becomes a Pan by (dx, dy).
  if (ended) return std::nullopt;
  return model::Msg(model::msg::Pan{dx, dy});
}

Capture capture(const quorin_model::Chart& chart, const quorin_render::RenderModel& render,
                const glimra_theme::Theme& theme, float zoom, float pan_x, float pan_y,
                std::shared_ptr<model::CanvasCell> cell) {
  Capture c;
  c.natal = bodies(render, "natal");
  c.topocentric = bodies(render, "topocentric");
  c.cell = std::move(cell);
  c.zoom = std::fmax(static_cast<double>(zoom), 0.1);
  c.pan_x = pan_x;
  c.pan_y = pan_y;
  const auto col = view::slot(theme, 10);
  c.colour = {col.r, col.g, col.b, col.a};
  c.gmst = gmst_deg(chart.birth_data);
  c.birth_lon = chart.birth_data.longitude_deg;
  c.birth_lat = chart.birth_data.latitude_deg;
  return c;
}

void paint_map(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
               const Capture& cap) {
  if (cap.cell) {
    const std::lock_guard lock(cap.cell->mutex);
    cap.cell->rect = model::Rect{rect.x, rect.y, rect.width, rect.height};
  }
  const MapTransform t = map_transform(rect, cap.zoom, cap.pan_x, cap.pan_y);
  // An empty rect gives g = 0, and NaN fails as well; nothing is drawn then.
  if (!(t.g > 0)) return;
  const double zoom = std::fmax(cap.zoom, 0.1);
  Painter p{scene, ts, t, std::pow(zoom, 0.15)};
  const float cr = q8(cap.colour.r), cg = q8(cap.colour.g), cb = q8(cap.colour.b);
  // Each map colour is the quantized theme colour with a 0–255 alpha, e.g. C(38) for fills and
  // faint grid, C(80) for major lines.
  auto C = [&](int alpha) { return scene2d::Color{cr, cg, cb, alpha / 255.0f}; };

  // Countries.
  for (const auto& polygon : terrak_geo_core::basemap::world_base().polygons)
    for (const auto& ring : polygon) {
      // A ring of fewer than two points makes no path; each ring is filled and outlined on its
      // own.
      if (ring.size() < 2) continue;
      scene2d::BezPath path;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto [x, y] = project_lon_lat(ring[i][0], ring[i][1]);
        if (i == 0)
          path.move_to({x, y});
        else
          path.line_to({x, y});
      }
      path.close_path();
      scene.fill(scene2d::Fill::NonZero, p.xf(), C(38), std::nullopt, path);
      scene.stroke(p.style(0.6), p.xf(), C(150), std::nullopt, path);
    }

  // Graticule.
  const Graticule minor = minor_graticule(zoom);
  for (double lat : minor.parallels) {
    const double y = project_lon_lat(0, lat).second;
    p.segment(0, y, 320, y, p.style(0.4), C(38));
  }
  for (double lon : minor.meridians) {
    const double x = project_lon_lat(lon, 0).first;
    p.segment(x, 0, x, 160, p.style(0.4), C(38));
  }
  for (double lat : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
    const double y = project_lon_lat(0, lat).second;
    // The fabs < 0.5 test picks the zero line, so the equator and the prime meridian get width 0.9
    // instead of 0.5.
    p.segment(0, y, 320, y, p.style(std::fabs(lat) < 0.5 ? 0.9 : 0.5), C(80));
  }
  for (int k = 0; k < 12; ++k) {
    const double lon = -150.0 + 30.0 * k;
    const double x = project_lon_lat(lon, 0).first;
    p.segment(x, 0, x, 160, p.style(std::fabs(lon) < 0.5 ? 0.9 : 0.5), C(80));
  }

  // Body lines: natal solid with a dashed IC, topocentric dashed without IC.
  auto draw_body = [&](const std::string& key, double lambda, bool natal) {
    const Rgba bc = color_de_cuerpo(key);
    const scene2d::Color c{bc.r, bc.g, bc.b, bc.a};
    const auto [ra, dec] = quorin_astrocartography::ecliptic_to_equatorial(lambda);
    const BodyLines lines = body_lines(ra, dec, cap.gmst);
    const double mc_x = project_lon_lat(lines.mc_lon, 0).first;
    // Natal MC is solid at 1.5; the topocentric one has 2-on, 3-off dashes, scaled by z like the
    // width.
    p.segment(mc_x, 0, mc_x, 160, natal ? p.style(1.5) : p.style(1.2, 2, 3), c);
    if (natal) {
      const double ic_x = project_lon_lat(lines.ic_lon, 0).first;
      p.segment(ic_x, 0, ic_x, 160, p.style(1.1, 4, 4), c);
    }
    const auto curve_style = natal ? p.style(0.9) : p.style(1.2, 2, 3);
    if (!lines.asc.empty()) p.pieces(lines.asc, curve_style, c);
    if (!lines.desc.empty()) p.pieces(lines.desc, curve_style, c);
  };
  for (const auto& [key, lon] : cap.natal) draw_body(key, lon, true);
  for (const auto& [key, lon] : cap.topocentric) draw_body(key, lon, false);

  // Birth place.
  const auto [bx, by] = project_lon_lat(cap.birth_lon, cap.birth_lat);
  // Radius 3·z/g map units, so 3·z pixels on screen.
  scene.fill(scene2d::Fill::NonZero, p.xf(), scene2d::Color{1, 1, 1, 230 / 255.0f}, std::nullopt,
             scene2d::Circle{{bx, by}, 3.0 * p.z / t.g});

  // Graticule labels.
  for (int lat : {-60, -30, 0, 30, 60}) {
    const std::string text = lat == 0 ? "Ec." : fmt::format("{}°{}", std::abs(lat), lat > 0 ? "N" : "S");
    const double y = project_lon_lat(0, lat).second;
    // Label positions are in pixels: 2 map units in from the left edge plus 2 pixels, and 5 pixels
    // above the parallel.
    p.text(text, t.tx + 2 * t.g + 2, t.ty + t.g * y - 5, C(210));
  }
  for (int lon : {-120, -60, 0, 60, 120}) {
    const std::string text = lon == 0 ? "0°" : fmt::format("{}°{}", std::abs(lon), lon > 0 ? "E" : "O");
    const double x = project_lon_lat(lon, -86).first;
    p.text(text, t.tx + t.g * x + 2, t.ty + 158 * t.g - 5, C(210));
  }
}

glimra_compositor::View<model::Msg> tile_astrocarto(const quorin_model::Chart& chart,
                                                    const quorin_render::RenderModel& render,
                                                    const glimra_theme::Theme& theme, float zoom, float pan_x,
                                                    float pan_y, std::shared_ptr<model::CanvasCell> cell) {
  using glimra_layout::Dimension;
  using View = glimra_compositor::View<model::Msg>;
  View column;
  auto& c = column.style();
  c.flex_direction = glimra_layout::FlexDirection::Column;
  c.size = {Dimension::percent(100), Dimension::percent(100)};
  c.padding.left = c.padding.right = c.padding.top = Dimension::length(8);
  c.padding.bottom = Dimension::length(6);
  c.gap.height = Dimension::length(4);
  c.flex_grow = 1;
  c.flex_shrink = 1;

  View map;
  auto& s = map.style();
  // A zero-percent base height with grow 1 and zero minimum size makes the map take the column's
  // leftover height above the legend.
  s.size = {Dimension::percent(100), Dimension::percent(0)};
  s.flex_grow = 1;
  s.min_size = {Dimension::length(0), Dimension::length(0)};
  map.radius(3).background(view::slot(theme, 2));
  // With ended false, drag_message always returns a message, so dereferencing it is valid.
  chrome::graficas::drag_moves(map, [](float dx, float dy) { return *drag_message(false, dx, dy); });
  map.paint_with([cap = capture(chart, render, theme, zoom, pan_x, pan_y, std::move(cell))](
                     scene2d::Scene& scene, glimra_text::Typesetter& ts, glimra_layout::LayoutRect rect) {
    chrome::graficas::paint_clipped(scene, rect, [&] { paint_map(scene, ts, rect, cap); });
  });
  column.child(std::move(map));
  column.child(view::line(vocet_localize::t("quorin-astrocarto-leyenda"), 9, view::slot(theme, 10)));
  return column;
}

}  // namespace quorin_app_glimra::astrocarto
