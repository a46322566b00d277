#include "quorin_app_glimra/chrome/cielo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

#include "base/stable_hasher.hpp"
#include "glimra_raster/gpu.hpp"
#include "glimra_text/typesetter.hpp"
#include "quorin_app_glimra/chrome/bright_stars.hpp"
#include "quorin_app_glimra/services/format.hpp"
#include "quorin_canvas_glimra/estrellas.hpp"
#include "quorin_render/sphere_sky_data.hpp"
#include "scene2d/raster.hpp"
#include "scene2d/scene.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome::graficas {
namespace {

using quorin_render::draw::Rgba;
constexpr double kDeg = std::numbers::pi / 180.0;

// 8 bits per channel, cut (not rounded).
float q8(float v) {
  const double c = std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0;
  return static_cast<float>(std::floor(std::clamp(c, 0.0, 255.0)) / 255.0);
}
scene2d::Color rgb(float r, float g, float b, float a) { return scene2d::Color{q8(r), q8(g), q8(b), q8(a)}; }
scene2d::Color rgb8(int r, int g, int b, float a) { return rgb(r / 255.0f, g / 255.0f, b / 255.0f, a); }
scene2d::Color with_alpha(const Rgba& c, float a) { return rgb(c.r, c.g, c.b, a); }
scene2d::Color full(const Rgba& c) { return rgb(c.r, c.g, c.b, c.a); }

scene2d::Stroke stroke_of(double width) {
  return scene2d::Stroke(width).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4);
}

struct Painter {
  scene2d::Scene& scene;
  glimra_text::Typesetter& ts;
  const SkyCapture& sky;
  SkyDisc disc;

  void line(double x0, double y0, double x1, double y1, double w, scene2d::Color c) {
    scene.stroke(stroke_of(w), scene2d::Affine::identity(), c, std::nullopt, scene2d::Line{{x0, y0}, {x1, y1}});
  }
  void dot(double x, double y, double r, scene2d::Color c) {
    scene.fill(scene2d::Fill::NonZero, scene2d::Affine::identity(), c, std::nullopt, scene2d::Circle{{x, y}, r});
  }
  void ring(double x, double y, double r, double w, scene2d::Color c) {
    scene.stroke(stroke_of(w), scene2d::Affine::identity(), c, std::nullopt, scene2d::Circle{{x, y}, r});
  }
  // Text whose box starts at `left` (or is centred on it) and is centred vertically on `y`.
  void text(std::string_view s, float size, double x, double y, bool centred, scene2d::Color c) {
    glimra_text::TextBlock block;
    block.text = s;
    block.size = size;
    block.line_height = 1.0f;
    double left = x;
    if (centred) {
      std::size_t n = 0;
      for (char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      const double wbox = static_cast<double>(n) * size;
      left = x - wbox / 2.0;
      block.wrap_width = static_cast<float>(wbox);
      block.alignment = 1;
    }
    const auto layout = glimra_text::layout_block(ts, block);
    glimra_text::draw_layout(scene, layout, {c.r, c.g, c.b, c.a}, left, y - size / 2.0);
  }
  std::optional<std::pair<double, double>> at(double ra, double dec) const {
    const auto [alt, az] = horizontal(ra, dec, sky.lst_deg, sky.lat_deg);
    return project(disc, alt, az);
  }
  // Segments only between consecutive visible points.
  void polyline(std::span<const std::pair<double, double>> radec, double w, scene2d::Color c) {
    bool has_prev = false;
    std::pair<double, double> prev{0.0, 0.0};
    for (const auto& [ra, dec] : radec) {
      const auto p = at(ra, dec);
      if (p && has_prev) line(prev.first, prev.second, p->first, p->second, w, c);
      has_prev = p.has_value();
      if (p) prev = *p;
    }
  }
};

double body_factor(std::string_view key) {
  if (key == "sun") return 2.7;
  if (key == "moon") return 2.4;
  if (key == "jupiter") return 1.9;
  if (key == "venus") return 1.8;
  if (key == "saturn") return 1.6;
  if (key == "mars") return 1.4;
  if (key == "uranus" || key == "neptune") return 1.1;
  if (key == "mercury") return 1.05;
  if (key == "pluto") return 0.85;
  return 1.2;
}

}  // namespace

SkyCapture sky_capture(const model::Model& m, const glimra_theme::Theme& theme, double lst_deg, double lat_deg,
                       std::vector<SkyBody> bodies) {
  const auto colour = [&](std::size_t k) {
    const auto& c = theme.colors[k];
    return Rgba{c.r, c.g, c.b, c.a};
  };
  SkyCapture sky;
  sky.bodies = std::move(bodies);
  sky.cell = m.canvas_cell;
  sky.zoom = static_cast<double>(m.zoom);
  sky.lst_deg = lst_deg;
  sky.lat_deg = lat_deg;
  sky.color_a = colour(10);
  sky.color_b = colour(13);
  sky.color_c = colour(9);
  sky.palette = graphics_palette(m);
  sky.pan = m.pan;
  sky.nadir = m.sky_nadir;
  sky.dark = m.cfg.theme_dark;
  sky.dragging = m.canvas_cell && m.canvas_cell->dragging;
  return sky;
}

SkyDisc sky_disc(const glimra_layout::LayoutRect& rect, double zoom, std::pair<float, float> pan, bool nadir) {
  return {rect.x + rect.width / 2.0 + pan.first, rect.y + rect.height / 2.0 + pan.second,
          0.42 * std::fmin(rect.width, rect.height) * zoom, nadir};
}

std::pair<double, double> horizontal(double ra_deg, double dec_deg, double lst_deg, double lat_deg) {
  double h = std::fmod(lst_deg - ra_deg, 360.0);
  if (h < 0) h += 360.0;
  const double hr = h * kDeg, d = dec_deg * kDeg, f = lat_deg * kDeg;
  const double alt =
      std::asin(std::clamp(std::cos(d) * std::cos(f) * std::cos(hr) + std::sin(d) * std::sin(f), -1.0, 1.0)) / kDeg;
  double az =
      std::fmod(std::atan2(std::sin(hr), std::sin(f) * std::cos(hr) - std::tan(d) * std::cos(f)) / kDeg + 180.0, 360.0);
  if (az < 0) az += 360.0;
  return {alt, az};
}

std::optional<std::pair<double, double>> project(const SkyDisc& disc, double alt_deg, double az_deg) {
  const double a = az_deg * kDeg;
  if (!disc.nadir) {
    if (!(alt_deg > 0)) return std::nullopt;
    const double r = (90.0 - alt_deg) * disc.r / 90.0;
    return std::pair{disc.cx + std::sin(a) * r, disc.cy - std::cos(a) * r};
  }
  if (!(alt_deg < 0)) return std::nullopt;
  const double r = (90.0 + alt_deg) * disc.r / 90.0;
  return std::pair{disc.cx - std::sin(a) * r, disc.cy - std::cos(a) * r};
}

namespace {

// The disc, and the equatorial grid: hour circles every 30°, parallels every 30° (the equator
// stronger).
void paint_sky_grid(Painter& p, std::vector<std::pair<double, double>>& pts) {
  const Rgba& A = p.sky.color_a;
  p.dot(p.disc.cx, p.disc.cy, p.disc.r, p.sky.dark ? rgb8(7, 9, 16, 1) : rgb8(232, 238, 246, 1));
  for (int ra = 0; ra <= 330; ra += 30) {
    pts.clear();
    for (int dec = -80; dec <= 80; dec += 10) pts.emplace_back(ra, dec);
    p.polyline(pts, 0.5, with_alpha(A, 35 / 255.0f));
  }
  for (int dec : {-60, -30, 0, 30, 60}) {
    pts.clear();
    for (int ra = 0; ra <= 360; ra += 5) pts.emplace_back(ra, dec);
    p.polyline(pts, dec == 0 ? 0.7 : 0.5, with_alpha(A, (dec == 0 ? 56 : 35) / 255.0f));
  }
}

void paint_sky_ecliptic(Painter& p, std::vector<std::pair<double, double>>& pts) {
  constexpr double eps = 0.4090929593627069;
  pts.clear();
  for (int i = 0; i <= 180; ++i) {
    const double l = 2.0 * i * kDeg;
    double ra = std::fmod(std::atan2(std::cos(eps) * std::sin(l), std::cos(l)) / kDeg, 360.0);
    if (ra < 0) ra += 360.0;
    pts.emplace_back(ra, std::asin(std::sin(eps) * std::sin(l)) / kDeg);
  }
  p.polyline(pts, 1.1, rgb8(237, 188, 91, 140 / 255.0f));
}

void paint_sky_figures(Painter& p, std::vector<std::pair<double, double>>& pts) {
  const auto fig_line = with_alpha(p.sky.color_a, 86 / 255.0f);
  const auto fig_dot = p.sky.dark ? rgb8(198, 209, 242, 127 / 255.0f) : rgb8(51, 61, 86, 127 / 255.0f);
  const double fig_r = std::fmax(0.0035 * p.disc.r, 0.7);
  for (const auto& fig : quorin_render::sky_data::constellations()) {
    for (const auto& poly : fig.polylines) {
      if (poly.size() < 2) continue;
      pts.clear();
      for (const auto& v : poly) pts.emplace_back(v.ra, v.dec);
      p.polyline(pts, 0.6, fig_line);
      for (const auto& [ra, dec] : pts)
        if (const auto q = p.at(ra, dec)) p.dot(q->first, q->second, fig_r, fig_dot);
    }
  }
}

// The bright stars, by magnitude; the brightest with a cross and a name.
void paint_bright_stars(Painter& p) {
  const Rgba& A = p.sky.color_a;
  const double R = p.disc.r;
  for (const auto& s : kBright) {
    const auto q = p.at(s.ra, s.dec);
    if (!q) continue;
    const auto [x, y] = *q;
    const double t = std::pow(std::clamp((1.8 - s.mag) / 3.4, 0.12, 1.0), 0.8);
    const double size = (0.013 * t + 0.006) * R;
    const float o = static_cast<float>(0.45 * t + 0.55);
    const auto base = p.sky.dark ? rgb8(219, 229, 255, 1) : rgb8(25, 33, 56, 1);
    p.dot(x, y, size, rgb(base.r, base.g, base.b, o));
    if (s.mag < 0.6f) {
      const auto c = rgb(base.r, base.g, base.b, 0.6f * o);
      p.line(x - 2.6 * size, y, x + 2.6 * size, y, 0.8, c);
      p.line(x, y - 2.6 * size, x, y + 2.6 * size, 0.8, c);
    }
    if (s.mag < 1.0f) p.text(s.name, 9, x, y - size - 6, true, with_alpha(A, 216 / 255.0f));
  }
}

// The horizon, the altitude circles at 30° and 60°, the meridian and prime vertical, and the
// compass letters.
void paint_sky_frame(Painter& p) {
  const auto& d = p.disc;
  const double cx = d.cx, cy = d.cy, R = d.r;
  const Rgba& A = p.sky.color_a;
  const Rgba& B = p.sky.color_b;
  p.ring(cx, cy, R, 1.4, with_alpha(B, 229 / 255.0f));
  for (int alt : {30, 60}) {
    const double r = (90 - alt) * R / 90.0;
    p.ring(cx, cy, r, 0.6, with_alpha(B, 127 / 255.0f));
    p.text(std::to_string(alt) + "°", 8.5f, cx + 3, cy - r, false, with_alpha(A, 178 / 255.0f));
  }
  p.line(cx - R, cy, cx + R, cy, 0.6, with_alpha(B, 127 / 255.0f));
  p.line(cx, cy - R, cx, cy + R, 0.6, with_alpha(B, 127 / 255.0f));
  constexpr std::array<std::pair<std::string_view, double>, 4> kCompass = {
      {{"N", 0}, {"E", 90}, {"S", 180}, {"O", 270}}};
  for (const auto& [letter, az] : kCompass) {
    const double a = az * kDeg, sx = d.nadir ? -1.0 : 1.0;
    p.text(letter, 13, cx + sx * std::sin(a) * 1.06 * R, cy - std::cos(a) * 1.06 * R, true, full(A));
  }
}

void paint_saturn_ring(Painter& p, double x, double y, double l, scene2d::Color outline) {
  constexpr double th = -0.5;
  scene2d::BezPath ringp;
  for (int i = 0; i <= 72; ++i) {
    const double u = i * std::numbers::pi / 36.0;
    const double ex = 1.7 * l * std::cos(u), ey = 0.42 * 1.7 * l * std::sin(u);
    const scene2d::Point pt{x + ex * std::cos(th) - ey * std::sin(th), y + ex * std::sin(th) + ey * std::cos(th)};
    if (i == 0)
      ringp.move_to(pt);
    else
      ringp.line_to(pt);
  }
  ringp.close_path();
  p.scene.stroke(stroke_of(1), scene2d::Affine::identity(), outline, std::nullopt, ringp);
}

// Each body above (or, looking down, below) the horizon: a halo, a disc in its colour, Saturn's
// ring, the Sun's rays and its symbol.
void paint_sky_bodies(Painter& p) {
  const double k = 0.011 * p.disc.r;
  for (const auto& b : p.sky.bodies) {
    const auto q = project(p.disc, b.alt_deg, b.az_deg);
    if (!q) continue;
    const auto [x, y] = *q;
    const double l = body_factor(b.key) * k;
    const auto P = full(p.sky.palette.planet(b.key));
    p.dot(x, y, 1.9 * l, scene2d::Color{P.r, P.g, P.b, q8(45 / 255.0f)});
    p.dot(x, y, l, P);
    const scene2d::Color outline{P.r, P.g, P.b, q8(229 / 255.0f)};
    p.ring(x, y, l, 1, outline);
    if (b.key == "saturn") paint_saturn_ring(p, x, y, l, outline);
    if (b.key == "sun") {
      for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4.0;
        p.line(x + 1.4 * l * std::cos(a), y + 1.4 * l * std::sin(a), x + 2.2 * l * std::cos(a),
               y + 2.2 * l * std::sin(a), 1, scene2d::Color{P.r, P.g, P.b, q8(216 / 255.0f)});
      }
    }
    p.text(format::simbolo_cuerpo(b.key), 10, x, y - l - 7, true, full(p.sky.color_c));
  }
}

// Everything of the map that moves with the disc: all but the note.
void paint_sky_map(Painter& p) {
  std::vector<std::pair<double, double>> pts;  // one buffer for every polyline
  paint_sky_grid(p, pts);
  paint_sky_ecliptic(p, pts);
  paint_sky_figures(p, pts);
  paint_bright_stars(p);
  paint_sky_frame(p);
  paint_sky_bodies(p);
}

// A drag moves the disc in every frame. Instead of drawing the map anew each time, a raster of it
// (with a margin around the box) is kept and drawn moved by the whole pixels the disc has moved
// since: the same pixels as a fresh draw up to the rounding of blending the raster as one image.
// A fractional move is rounded; the frame after the drag draws the map anew, exactly.
constexpr double kDragMargin = 192;      // pixels of map kept beyond each side of the box
constexpr std::size_t kDragRasters = 4;  // canvases dragged together (mosaic cells) with a raster

struct SkyMapRaster {
  glimra_layout::LayoutRect rect;  // the canvas it is for
  std::uint64_t key = 0;           // everything the map depends on but the disc's centre
  double cx = 0, cy = 0;           // the disc's centre it was drawn for
  double x0 = 0, y0 = 0;           // its top-left corner, whole pixels
  double x1 = 0, y1 = 0;           // its bottom-right corner
  scene2d::Image image = scene2d::Image::from_rgba8(0, 0, {});
};

struct DragRasters {
  std::vector<SkyMapRaster> rasters;
  scene2d::RasterCaches caches;
  std::uint64_t made = 0;
};

DragRasters& drag_rasters() {
  thread_local DragRasters r;
  return r;
}

std::uint64_t sky_map_key(const SkyCapture& sky, const SkyDisc& disc) {
  base::StableHasher h;
  h.write_f64(disc.r);
  h.write(disc.nadir);
  h.write(sky.dark);
  h.write_f64(sky.lst_deg);
  h.write_f64(sky.lat_deg);
  for (const Rgba* c : {&sky.color_a, &sky.color_b, &sky.color_c}) {
    h.write_f32(c->r);
    h.write_f32(c->g);
    h.write_f32(c->b);
    h.write_f32(c->a);
  }
  h.write(sky.bodies.size());
  for (const auto& b : sky.bodies) {
    h.write(b.key.size());
    h.write_str(b.key);
    h.write_f64(b.alt_deg);
    h.write_f64(b.az_deg);
    const Rgba c = sky.palette.planet(b.key);
    h.write_f32(c.r);
    h.write_f32(c.g);
    h.write_f32(c.b);
    h.write_f32(c.a);
  }
  return h.finish();
}

// Where the map can have pixels around its disc: the compass letters, the names of stars and the
// bodies' symbols near the horizon reach a little beyond it.
struct SkyBox {
  double x0, y0, x1, y1;
  bool empty() const { return !(x1 > x0 && y1 > y0); }
};
SkyBox sky_map_extent(const SkyDisc& d) {
  const double e = 1.1 * d.r + 80;
  return {d.cx - e, d.cy - e, d.cx + e, d.cy + e};
}
SkyBox sky_box_meet(const SkyBox& a, const SkyBox& b) {
  return {std::fmax(a.x0, b.x0), std::fmax(a.y0, b.y0), std::fmin(a.x1, b.x1), std::fmin(a.y1, b.y1)};
}

// The map rasterised over the box and its margin (as far as the map reaches), premultiplied.
void rasterise_sky_map(SkyMapRaster& r, DragRasters& all, glimra_text::Typesetter& ts, const SkyCapture& sky,
                       const SkyDisc& disc) {
  const auto& rect = r.rect;
  const SkyBox around{rect.x - kDragMargin, rect.y - kDragMargin, rect.x + rect.width + kDragMargin,
                      rect.y + rect.height + kDragMargin};
  const SkyBox b = sky_box_meet(around, sky_map_extent(disc));
  r.cx = disc.cx, r.cy = disc.cy;
  r.x0 = std::floor(b.x0), r.y0 = std::floor(b.y0);
  r.x1 = std::max(r.x0 + 1, std::ceil(b.x1)), r.y1 = std::max(r.y0 + 1, std::ceil(b.y1));
  const auto w = static_cast<std::uint32_t>(r.x1 - r.x0), h = static_cast<std::uint32_t>(r.y1 - r.y0);
  scene2d::Scene map;
  Painter p{map, ts, sky, SkyDisc{disc.cx - r.x0, disc.cy - r.y0, disc.r, disc.nadir}};
  paint_sky_map(p);
  scene2d::RasterTarget target;
  target.resize(w, h);
  scene2d::rasterize(map, target, scene2d::Color{0, 0, 0, 0}, all.caches);
  std::vector<std::uint8_t> rgba(target.pixels.size() * 4);
  for (std::size_t i = 0; i < target.pixels.size(); ++i) {
    const std::uint32_t px = target.pixels[i];  // 0xAARRGGBB
    rgba[4 * i] = static_cast<std::uint8_t>(px >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(px >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(px);
    rgba[4 * i + 3] = static_cast<std::uint8_t>(px >> 24);
  }
  r.image = scene2d::Image::from_rgba8(w, h, std::move(rgba), scene2d::ImageAlpha::Premultiplied);
  ++all.made;
}

// Draws the map from the canvas's raster, made or made anew as needed; false (nothing drawn)
// when more canvases are dragged at once than rasters are kept.
bool paint_sky_map_moved(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
                         const SkyCapture& sky, const SkyDisc& disc) {
  DragRasters& all = drag_rasters();
  const std::uint64_t key = sky_map_key(sky, disc);
  const auto same_rect = [&](const SkyMapRaster& r) {
    return r.rect.x == rect.x && r.rect.y == rect.y && r.rect.width == rect.width && r.rect.height == rect.height;
  };
  auto it = std::ranges::find_if(all.rasters, same_rect);
  if (it == all.rasters.end()) {
    if (all.rasters.size() >= kDragRasters) return false;
    it = all.rasters.insert(all.rasters.end(), SkyMapRaster{rect});
    it->key = ~key;  // made below
  }
  SkyMapRaster& r = *it;
  double dx = std::round(disc.cx - r.cx), dy = std::round(disc.cy - r.cy);
  // What of the map shows in the box, where the raster was drawn.
  const SkyBox shown =
      sky_box_meet(SkyBox{rect.x - dx, rect.y - dy, rect.x + rect.width - dx, rect.y + rect.height - dy},
                   sky_map_extent(SkyDisc{r.cx, r.cy, disc.r, disc.nadir}));
  const bool covers = shown.empty() || (shown.x0 >= r.x0 && shown.y0 >= r.y0 && shown.x1 <= r.x1 && shown.y1 <= r.y1);
  if (r.key != key || !covers) {
    rasterise_sky_map(r, all, ts, sky, disc);
    r.key = key;
    dx = dy = 0;
  }
  scene.draw_image(scene2d::ImageBrush(r.image), scene2d::Affine::translate(r.x0 + dx, r.y0 + dy));
  return true;
}

}  // namespace

void paint_sky(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
               const SkyCapture& sky) {
  if (sky.cell) {
    // A poisoned lock cannot happen with std::mutex; a throwing lock leaves the cell as it was.
    try {
      std::lock_guard lock(sky.cell->mutex);
      sky.cell->rect = model::Rect{rect.x, rect.y, rect.width, rect.height};
    } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): the sky still paints
    }
  }
  Painter p{scene, ts, sky, sky_disc(rect, sky.zoom, sky.pan, sky.nadir)};
  // Outside a drag nothing is kept: the next drag starts from a fresh raster.
  if (!sky.dragging) drag_rasters().rasters.clear();
  if (!(sky.dragging && paint_sky_map_moved(scene, ts, rect, sky, p.disc))) paint_sky_map(p);
  const std::string note = vocet_localize::t(sky.nadir ? "quorin-nadir" : "quorin-zenith");
  p.text(note, 9.5f, rect.x + 8, rect.y + rect.height - 10, false, with_alpha(sky.color_a, 216 / 255.0f));
}

std::uint64_t sky_map_rasters() { return drag_rasters().made; }

namespace {

namespace gr = glimra_raster::gpu;

// The catalogue dots in target pixels, drawn onto `target` (of target_w × target_h) within `box`
// (x0, y0, x1, y1, whole pixels inside the target), the layout's origin at (-ox, -oy) of it.
void draw_sky_stars(const glimra_compositor::GpuPaintArgs& args, const ::gpu::TextureView& target,
                    std::uint32_t target_w, std::uint32_t target_h, const std::array<double, 4>& box, double ox,
                    double oy, const estrellas_catalogo::StarList& stars, const SkyDisc& d, gr::TargetLoad load) {
  // The star-field pipelines are per device, so a rebuilt device never gets those of a lost one.
  // Direct: tens of thousands of tiny squares cost a software rasteriser far less as single-sample
  // point sprites with exact edge coverage than through the multisampled scratch.
  gr::GpuBatch batch(gr::GpuPipelines::shared(args.device, gr::Sampling::Direct));
  batch.scissor =
      gr::ScissorRect{static_cast<std::uint32_t>(box[0]), static_cast<std::uint32_t>(box[1]),
                      static_cast<std::uint32_t>(box[2] - box[0]), static_cast<std::uint32_t>(box[3] - box[1])};
  // The sky is laid out in logical pixels like the rest of the view, and drawn at the target's.
  struct BatchCanvas {
    gr::GpuBatch& b;
    float k;
    float ox, oy;
    void fill_rect(float x, float y, float w, float h, std::array<float, 4> c) {
      b.add_rect(x * k - ox, y * k - oy, w * k, h * k, {c[0], c[1], c[2], c[3]});
    }
  } canvas{batch, args.scale, static_cast<float>(ox), static_cast<float>(oy)};
  batch.rect_instances.reserve(stars->size() * gr::kRectBytes);
  std::vector<quorin_canvas_glimra::estrellas::Estrella> dots;
  dots.reserve(stars->size());
  for (const auto& s : *stars) dots.push_back({s.alt_deg, s.az_deg, s.mag});
  quorin_canvas_glimra::estrellas::pintar_estrellas(canvas, {d.cx, d.cy, d.r, d.nadir}, dots, 9.0f);
  std::move(batch).flush(args.device, args.queue, args.encoder, target, static_cast<float>(target_w),
                         static_cast<float>(target_h), load);
}

// The dots of a drag, kept like the map: drawn once onto a transparent layer over the box and a
// margin, then laid onto each frame moved by the whole pixels the disc has moved since.
struct StarLayer {
  std::array<double, 4> rect{};  // the canvas in target pixels
  std::uint64_t device = 0;
  estrellas_catalogo::StarList stars{};  // held: a new list is never taken for this one
  double zoom = 0, scale = 0;
  bool nadir = false;
  double cx = 0, cy = 0;  // the disc's centre in target pixels when drawn
  double x0 = 0, y0 = 0;  // the layer's top-left corner in target pixels
  std::uint32_t width = 0, height = 0;
  ::gpu::Texture texture{};
};

struct StarLayers {
  std::vector<StarLayer> layers;
  std::uint64_t made = 0;
};

StarLayers& star_layers() {
  thread_local StarLayers l;
  return l;
}

// Where dots can be, in target pixels: within the disc, up to half the largest dot beyond it.
SkyBox star_extent(double cx, double cy, double r) { return {cx - r - 4, cy - r - 4, cx + r + 4, cy + r + 4}; }

// Lays the canvas's layer of dots onto the frame, made or made anew as needed; false (nothing
// drawn) when more canvases are dragged at once than layers are kept.
bool paint_star_layer(const glimra_compositor::GpuPaintArgs& args, const estrellas_catalogo::StarList& stars,
                      const SkyDisc& d, double zoom, const std::array<double, 4>& box) {
  StarLayers& all = star_layers();
  const double k = args.scale;
  const std::array<double, 4> rect{args.rect.x, args.rect.y, args.rect.width, args.rect.height};
  auto it = std::ranges::find_if(all.layers, [&](const StarLayer& l) { return l.rect == rect; });
  if (it == all.layers.end()) {
    if (all.layers.size() >= kDragRasters) return false;
    it = all.layers.insert(all.layers.end(), StarLayer{rect});
  }
  StarLayer& l = *it;
  const double cx = d.cx * k, cy = d.cy * k, r = d.r * k;
  double dx = std::round(cx - l.cx), dy = std::round(cy - l.cy);
  const bool same = l.texture && l.device == args.device.id() && l.stars == stars && l.zoom == zoom && l.scale == k &&
                    l.nadir == d.nadir;
  const SkyBox shown =
      sky_box_meet(SkyBox{box[0] - dx, box[1] - dy, box[2] - dx, box[3] - dy}, star_extent(l.cx, l.cy, r));
  const bool covers = shown.empty() || (shown.x0 >= l.x0 && shown.y0 >= l.y0 && shown.x1 <= l.x0 + l.width &&
                                        shown.y1 <= l.y0 + l.height);
  if (!same || !covers) {
    const double m = kDragMargin * k;
    const SkyBox b = sky_box_meet(SkyBox{rect[0] - m, rect[1] - m, rect[0] + rect[2] + m, rect[1] + rect[3] + m},
                                  star_extent(cx, cy, r));
    if (b.empty()) return false;
    l = StarLayer{rect, args.device.id(), stars, zoom, k, d.nadir, cx, cy, std::floor(b.x0), std::floor(b.y0)};
    l.width = static_cast<std::uint32_t>(std::ceil(b.x1) - l.x0);
    l.height = static_cast<std::uint32_t>(std::ceil(b.y1) - l.y0);
    ::gpu::TextureDescriptor td;
    td.label = "quorin-sky-star-layer";
    td.size = {l.width, l.height, 1};
    td.format = ::gpu::TextureFormat::Rgba8Unorm;
    td.usage = ::gpu::usage::kRenderAttachment | ::gpu::usage::kTextureBinding;
    l.texture = args.device.create_texture(td);
    draw_sky_stars(args, l.texture.create_view(), l.width, l.height, {0, 0, double(l.width), double(l.height)}, l.x0,
                   l.y0, stars, d, gr::TargetLoad::clear({0, 0, 0, 0}));
    ++all.made;
    dx = dy = 0;
  }
  // The layer is premultiplied: laid over the frame as the dots themselves blend.
  const std::array<float, 4> placed{static_cast<float>(l.x0 + dx), static_cast<float>(l.y0 + dy),
                                    static_cast<float>(l.width), static_cast<float>(l.height)};
  gr::composite_onto(
      *gr::GpuPipelines::shared(args.device, gr::Sampling::Direct), args.device, args.queue, args.encoder,
      l.texture.create_view(), args.target, placed, static_cast<float>(args.width), static_cast<float>(args.height),
      gr::TargetLoad::keep(),
      gr::ScissorRect{static_cast<std::uint32_t>(box[0]), static_cast<std::uint32_t>(box[1]),
                      static_cast<std::uint32_t>(box[2] - box[0]), static_cast<std::uint32_t>(box[3] - box[1])});
  return true;
}

}  // namespace

bool paint_sky_stars(const glimra_compositor::GpuPaintArgs& args, const estrellas_catalogo::StarList& stars,
                     double zoom, std::pair<float, float> pan, bool nadir, bool dragging) {
  // Outside a drag nothing is kept: the next drag starts from a fresh layer.
  if (!dragging) star_layers().layers.clear();
  if (!stars || stars->empty()) return false;
  // Only the view's own box: a zoomed or panned sky does not spill dots over the panels around it.
  const double x0 = std::max(0.0, std::floor(double{args.rect.x})), y0 = std::max(0.0, std::floor(double{args.rect.y}));
  const double x1 = std::min(double(args.width), std::ceil(double{args.rect.x} + args.rect.width));
  const double y1 = std::min(double(args.height), std::ceil(double{args.rect.y} + args.rect.height));
  if (!(x1 > x0 && y1 > y0)) return false;
  const float k = args.scale;
  const SkyDisc d =
      sky_disc({args.rect.x / k, args.rect.y / k, args.rect.width / k, args.rect.height / k}, zoom, pan, nadir);
  if (dragging && paint_star_layer(args, stars, d, zoom, {x0, y0, x1, y1})) return true;
  draw_sky_stars(args, args.target, args.width, args.height, {x0, y0, x1, y1}, 0, 0, stars, d, gr::TargetLoad::keep());
  return true;
}

std::uint64_t sky_star_layers() { return star_layers().made; }

std::uint64_t sky_stars_key(const estrellas_catalogo::StarList& stars, double zoom, std::pair<float, float> pan,
                            bool nadir, bool dragging) {
  base::StableHasher h;
  h.write(dragging);
  h.write_f64(zoom);
  h.write_f32(pan.first);
  h.write_f32(pan.second);
  h.write(nadir);
  h.write(stars ? stars->size() : 0);
  if (stars) {
    for (const auto& s : *stars) {
      h.write_f64(s.alt_deg);
      h.write_f64(s.az_deg);
      h.write_f32(s.mag);
    }
  }
  return h.finish();
}

AppView sky_canvas(SkyCapture sky, estrellas_catalogo::StarList stars) {
  AppView v;
  const double zoom = sky.zoom;
  const auto pan = sky.pan;
  const bool nadir = sky.nadir;
  const bool dragging = sky.dragging;
  v.paint_with([sky = std::move(sky)](scene2d::Scene& scene, glimra_text::Typesetter& ts,
                                      glimra_layout::LayoutRect rect) { paint_sky(scene, ts, rect, sky); });
  const std::uint64_t key = sky_stars_key(stars, zoom, pan, nadir, dragging);
  v.gpu_paint_keyed(
      key, [stars = std::move(stars), zoom, pan, nadir, dragging](const glimra_compositor::GpuPaintArgs& args) {
        paint_sky_stars(args, stars, zoom, pan, nadir, dragging);
      });
  return v;
}

}  // namespace quorin_app_glimra::chrome::graficas
