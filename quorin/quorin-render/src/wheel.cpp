#include "quorin_render/wheel.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>

#include "angles.hpp"
#include "base/numeric.hpp"
#include "glyphs_into.hpp"
#include "quorin_render/geometry.hpp"

namespace quorin_render::draw {

namespace {

using Cmd = DrawCommand;
using detail::reduce360;
using palette::Palette;

constexpr std::array<std::string_view, 12> kSignKeys{"aries",       "taurus",    "gemini",   "cancer",
                                                     "leo",         "virgo",     "libra",    "scorpio",
                                                     "sagittarius", "capricorn", "aquarius", "pisces"};

struct Point {
  float x, y;
};

bool is_major(std::string_view aspect) {
  return aspect == "conjunction" || aspect == "opposition" || aspect == "trine" || aspect == "square" ||
         aspect == "sextile";
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

Cmd stroked_circle(Point c, float r, float width, Rgba stroke) {
  return Cmd::Circle{c.x, c.y, r, width, stroke, std::nullopt};
}

struct Box {
  float x0, y0, x1, y1;
};

Box box_around(Point c, float half_w, float half_h) { return {c.x - half_w, c.y - half_h, c.x + half_w, c.y + half_h}; }

bool finite(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

// Whether the two boxes share more than `tol` in both directions.
inline bool overlapping(const Box& a, const Box& b, float tol) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > tol && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > tol;
}

// A text's box as the wheel sizes its label backgrounds: a third of the size per character and
// a little room on each side; 1.24 sizes high.
float label_half_width(std::string_view text, float fs) {
  return 0.32f * fs * static_cast<float>(char_count(text)) + 0.3f * fs;
}
float label_half_height(float fs) { return 0.62f * fs; }

// Which label gives way when two collide: the lowest rank moves first.
enum class LabelRank : std::uint8_t { HouseNumber, OverlayDegree, Cusp, Topocentric, Body, Angle };

struct LabelSlot {
  Box box;
  std::size_t first, count;  // its commands
  LabelRank rank;
};

// Offsets on a square grid, nearest first and, at one distance, round the circle, out to
// `kReach` steps: the places a label that collides tries, one after the other.
constexpr int kReach = 120;
const std::vector<std::pair<std::int16_t, std::int16_t>>& search_offsets() {
  static const std::vector<std::pair<std::int16_t, std::int16_t>> offsets = [] {
    struct Offset {
      int d2;
      double turn;
      std::int16_t i, j;
    };
    std::vector<Offset> v;
    v.reserve(std::size_t{2 * kReach + 1} * (2 * kReach + 1));  // the square round the disc: no regrowth
    for (int j = -kReach; j <= kReach; ++j)
      for (int i = -kReach; i <= kReach; ++i)
        if (i * i + j * j <= kReach * kReach)
          v.push_back({i * i + j * j, std::atan2(static_cast<double>(j), static_cast<double>(i)),
                       static_cast<std::int16_t>(i), static_cast<std::int16_t>(j)});
    std::sort(v.begin(), v.end(), [](const Offset& a, const Offset& b) {
      return a.d2 != b.d2 ? a.d2 < b.d2 : a.turn < b.turn;  // no two offsets share both
    });
    std::vector<std::pair<std::int16_t, std::int16_t>> out;
    out.reserve(v.size());
    for (const Offset& o : v) out.emplace_back(o.i, o.j);
    return out;
  }();
  return offsets;
}

// The overlay charts whose bodies also show their degree beside the symbol.
bool shows_degrees(std::string_view layer_name) {
  return layer_name == "transit" || layer_name == "progression" || layer_name == "solar_arc" ||
         layer_name == "planetary_return" || layer_name == "synastry" || layer_name == "composite";
}

// A natal body's display longitude (after spreading) and true longitude.
// Screen cosine and sine of a longitude.
struct Direction {
  float cos;
  float sin;
};

struct NatalPlace {
  std::string_view key;
  float angle;
  float lon;
};

// Where a body of a chart drawn outside the natal ring stands, for its aspect lines to end at.
struct OuterPlace {
  std::string_view layer;
  std::string_view key;
  float angle;
  float ring;
};

class WheelComposer {
 public:
  WheelComposer(const RenderModel& model, const CompositionOpts& opts)
      : model_(model), opts_(opts), pal_(opts.palette) {
    S_ = opts.size;
    float z = opts.zoom;
    if (!(z >= 0.1f)) z = 0.1f;  // NaN too
    k_ = std::pow(z, 0.35f);
    R_ = (0.5f * S_ - 0.05f * S_) * z;
    C_ = {S_ / 2.0f, S_ / 2.0f};
    radii_ = math::Radii::from_outer(R_);
    out_.reserve(512);  // a full natal wheel draws about 300 commands
    items_.reserve(32);
    natal_places_.reserve(16);
  }

  std::pair<std::vector<Cmd>, WheelHits> run() {
    build_focus_set();
    halo_and_disc();
    if (opts_.show_rim) rim();
    frame_circles();
    sign_sectors();
    ticks();
    sign_symbols();
    topocentric_band();
    house_rings();
    cusps_and_house_numbers();
    const bool has_layers = !model_.layers.empty();
    if (opts_.show_bodies && has_layers) body_pass();
    if (opts_.show_bodies && has_layers && topo_cusps_) topocentric_labels();
    if (opts_.show_coords && !items_.empty()) coordinate_labels();
    if (has_layers) aspect_lines();
    if (opts_.show_angles) axes();
    if (opts_.spread_labels) keep_labels_apart();
    return {std::move(out_), std::move(hits_)};
  }

  WheelLayout layout() const {
    WheelLayout l;
    const auto boxed = [](const Box& b, std::size_t first, std::size_t count) {
      return WheelBox{b.x0, b.y0, b.x1, b.y1, first, count};
    };
    for (const LabelSlot& s : labels_) l.labels.push_back(boxed(s.box, s.first, s.count));
    for (const auto& [b, first, count] : symbols_) l.symbols.push_back(boxed(b, first, count));
    l.unplaced = unplaced_;
    return l;
  }

 private:
  // Longitude λ sits at the screen angle 180 − ((λ − asc) + rotation): the ascendant at the left,
  // longitudes growing counter-clockwise.
  Point at(float r, float lon) const { return at(r, direction(lon)); }
  Point at(float r, Direction d) const { return {C_.x + r * d.cos, C_.y + r * d.sin}; }

  // Ticks, cusp lines and the ends of most lines come in pairs at one longitude: the last
  // direction is kept for the next point.
  Direction direction(float lon) const {
    const auto bits = std::bit_cast<std::uint32_t>(lon);
    if (last_direction_ && last_direction_->first == bits) return last_direction_->second;
    const float theta = 180.0f - ((lon - model_.asc) + opts_.rotation);
    const float t = theta * std::numbers::pi_v<float> / 180.0f;
    const Direction d{std::cos(t), std::sin(t)};
    last_direction_ = std::pair{bits, d};
    return d;
  }

  Rgba dim(Rgba c) const { return c.with_alpha(c.a * 0.18f); }

  const NatalPlace* find_natal_place(std::string_view key) const {
    for (const NatalPlace& p : natal_places_)
      if (p.key == key) return &p;
    return nullptr;
  }
  void set_natal_place(std::string_view key, float angle, float lon) {
    for (NatalPlace& p : natal_places_)
      if (p.key == key) {
        p.angle = angle;
        p.lon = lon;
        return;
      }
    natal_places_.push_back({key, angle, lon});
  }

  void build_focus_set() {
    if (!opts_.focus) return;
    const std::string& f = *opts_.focus;
    focus_set_.insert(f);
    for (const Layer& layer : model_.layers) {
      if (layer.kind != LayerKind::AspectLines || layer.name != "natal") continue;
      const auto* lines = layer.geometry.get_if<Geometry::Lines>();
      if (!lines) continue;
      for (const LineSeg& l : lines->lines) {
        if (l.body_a == f) focus_set_.insert(l.body_b);
        if (l.body_b == f) focus_set_.insert(l.body_a);
      }
    }
  }

  void halo_and_disc() {
    const Rgba bg = pal_.background;
    out_.emplace_back(
        Cmd::RadialGradient{C_.x, C_.y, (R_ + 0.02f * S_) * 1.22f, bg.with_alpha(0.85f), bg.with_alpha(0.0f)});
    const float shift = pal_.is_dark ? 0.06f : -0.045f;
    const Rgba inner{detail::clamp(bg.r + shift, 0.0f, 1.0f), detail::clamp(bg.g + shift, 0.0f, 1.0f),
                     detail::clamp(bg.b + shift, 0.0f, 1.0f), 1.0f};
    out_.emplace_back(Cmd::RadialGradient{C_.x, C_.y, R_ + 0.02f * S_, inner, bg});
  }

  void rim() {
    const Rgba o = pal_.ornament;
    out_.push_back(stroked_circle(C_, 1.012f * R_, 0.6f, o.with_alpha(0.18f)));
    out_.push_back(stroked_circle(C_, 1.006f * R_, 0.9f, o.with_alpha(0.32f)));
    out_.push_back(stroked_circle(C_, 0.994f * R_, 1.0f, o.with_alpha(0.4f)));
    out_.push_back(stroked_circle(C_, 0.988f * R_, 0.7f, o.with_alpha(0.2f)));
  }

  void frame_circles() {
    out_.push_back(stroked_circle(C_, R_, 1.6f, pal_.ornament));
    out_.push_back(stroked_circle(C_, 0.9f * R_, 1.0f, pal_.ornament.with_alpha(0.7f)));
  }

  // The ring between ri and ro from longitude a to b, one segment per 4°.
  std::vector<std::pair<float, float>> annular_sector(float a, float b, float ro, float ri) const {
    const float sweep = reduce360(b - a);
    int n = base::saturating_cast<int>(std::ceil(sweep * 0.25f));
    if (n < 3) n = 2;
    std::vector<std::pair<float, float>> pts;
    pts.reserve(2 * static_cast<std::size_t>(n) + 2);
    // The inner edge runs back over the outer edge's longitudes; where the two sums come out the
    // same, the outer edge's direction is used again.
    constexpr int kKept = 91;  // n <= 90 for a sweep below 360°
    float outer_lon[kKept];
    Direction outer_dir[kKept];
    for (int j = 0; j <= n; ++j) {
      const float lon = a + (static_cast<float>(j) / static_cast<float>(n)) * sweep;
      const Direction d = direction(lon);
      if (j < kKept) {
        outer_lon[j] = lon;
        outer_dir[j] = d;
      }
      const Point p = at(ro, d);
      pts.emplace_back(p.x, p.y);
    }
    for (int j = 0; j <= n; ++j) {
      const float lon = a + (1.0f - static_cast<float>(j) / static_cast<float>(n)) * sweep;
      const int k = n - j;
      const bool same = k < kKept && std::bit_cast<std::uint32_t>(outer_lon[k]) == std::bit_cast<std::uint32_t>(lon);
      const Point p = at(ri, same ? outer_dir[k] : direction(lon));
      pts.emplace_back(p.x, p.y);
    }
    return pts;
  }

  void sign_sectors() {
    for (int i = 0; i < 12; ++i) {
      const float a = 30.0f * static_cast<float>(i);
      out_.emplace_back(Cmd::Polygon{0.0f, pal_.sign(kSignKeys[static_cast<std::size_t>(i)]).with_alpha(0.16f),
                                     std::nullopt, annular_sector(a, a + 30.0f, R_, 0.64f * R_)});
    }
  }

  void ticks() {
    for (int k = 0; k < 36; ++k) {
      const float lon = 10.0f * static_cast<float>(k);
      const Point p1 = at(0.9f * R_, lon);
      const Point p2 = at(R_, lon);
      const bool boundary = k % 3 == 0;
      out_.emplace_back(Cmd::Line{p1.x, p1.y, p2.x, p2.y, boundary ? pal_.ornament : pal_.ornament.with_alpha(0.3f),
                                  boundary ? 1.0f : 0.4f, std::nullopt});
    }
  }

  void sign_symbols() {
    const float size = 0.045f * S_ * k_;
    const float width = std::fmax(0.003f * S_, 1.2f);
    for (const Layer& layer : model_.layers) {
      if (layer.kind != LayerKind::Signs) continue;
      for (const Glyph& g : layer.glyphs) {
        const Point p = at(0.95f * R_, g.lon);
        const std::size_t first = out_.size();
        glyphs::sign_commands_into(out_, g.key, p.x, p.y, size, pal_.sign(g.key), width);
        add_symbol(box_around(p, size / 2.0f + width / 2.0f, size / 2.0f + width / 2.0f), first);
      }
    }
  }

  void topocentric_band() {
    for (const Layer& layer : model_.layers)
      if (layer.kind == LayerKind::Cusps && layer.name == "topocentric") topo_cusps_ = true;
    if (!topo_cusps_) return;
    const Rgba c = pal_.house_ring().with_alpha(0.6f);
    out_.push_back(stroked_circle(C_, 0.88f * R_, 0.9f, c));
    out_.push_back(stroked_circle(C_, 0.76f * R_, 0.9f, c));
  }

  void house_rings() {
    out_.push_back(stroked_circle(C_, 0.76f * R_, 1.0f, pal_.ring_line));
    out_.push_back(stroked_circle(C_, 0.64f * R_, 1.0f, pal_.ring_line));
  }

  void cusps_and_house_numbers() {
    for (const Layer& layer : model_.layers) {
      if (layer.kind != LayerKind::Cusps) continue;
      const bool topo = layer.name == "topocentric";
      const float inner = topo ? 0.76f * R_ : 0.64f * R_;
      const float outer = topo ? 0.88f * R_ : 0.76f * R_;
      const Rgba line_color = topo ? pal_.house_ring() : pal_.ring_line;
      const Rgba number_color = topo ? pal_.house_ring() : pal_.muted;
      if (const auto* angles = layer.geometry.get_if<Geometry::Angles>()) {
        for (std::size_t i = 0; i < angles->values.size(); ++i) {
          const float lon = angles->values[i];
          const Point p1 = at(inner, lon);
          const Point p2 = at(outer, lon);
          const bool angle = i == 0 || i == 3 || i == 6 || i == 9;
          out_.emplace_back(
              Cmd::Line{p1.x, p1.y, p2.x, p2.y, angle ? pal_.angles : line_color, angle ? 1.8f : 0.8f, std::nullopt});
          if (!topo && opts_.show_coords) items_.push_back(CoordItem{lon, lon, 0.0f, 0.0f, CoordKind::Cusp});
        }
      }
      const float mid = (inner + outer) / 2.0f;
      const float fs = 0.018f * S_ * k_;
      for (const Glyph& g : layer.glyphs) {
        if (!g.house) continue;
        const Point p = at(mid, g.lon);
        std::string number = std::to_string(*g.house);
        const Box b = box_around(p, label_half_width(number, fs), label_half_height(fs));
        add_label(b, out_.size(), 1, LabelRank::HouseNumber);
        out_.emplace_back(Cmd::Text{TextAnchor::Middle, p.x, p.y, fs, number_color, std::move(number)});
      }
    }
  }

  // Bodies of another time or chart stand outside the natal ring, at the ring the render model
  // gives them.
  float outer_ring(const Layer& layer) const {
    return layer.radius > 0.0f && std::isfinite(layer.radius) ? layer.radius * R_ : radii_.topo_ring;
  }

  void body_pass() {
    for (const Layer& layer : model_.layers) {
      const bool outer = layer.kind == LayerKind::OuterBodies;
      if ((layer.kind != LayerKind::Bodies && !outer) || layer.name == "topocentric") continue;
      const float ring = outer ? outer_ring(layer) : radii_.body_ring(layer.name);
      const bool natal = layer.name == "natal";
      const bool degrees = opts_.show_coords && shows_degrees(layer.name);

      std::vector<float> lons;
      lons.reserve(layer.glyphs.size());
      for (const Glyph& g : layer.glyphs) lons.push_back(g.lon);
      const math::Spread spread = math::spread_angles(lons, 10.0f, 12.0f);
      std::vector<std::size_t> cluster_size(lons.size(), 1);
      for (const auto& cluster : math::find_clusters(lons, 9.0f))
        for (std::size_t idx : cluster) cluster_size[idx] = cluster.size();
      const float scale = std::fmax(1.0f - 0.5f * spread.overlap, 0.6f);

      if (natal) hits_.hits.reserve(hits_.hits.size() + layer.glyphs.size());
      for (std::size_t i = 0; i < layer.glyphs.size(); ++i) {
        const Glyph& g = layer.glyphs[i];
        const float a = spread.angles[i];
        const Point p = at(ring, a);
        if (natal) {
          set_natal_place(g.key, a, g.lon);
        }
        if (outer) outer_places_.push_back({layer.name, g.key, a, ring});
        const std::size_t first = out_.size();
        const float f = cluster_size[i] <= 1 ? 1.0f : (cluster_size[i] == 2 ? 0.88f : 0.78f);
        Rgba color = pal_.planet(g.key);
        if (opts_.focus && !(natal && focus_set_.contains(g.key))) color = dim(color);
        const float d = 0.0175f * S_ * k_ * f * scale;
        const float gs = std::fmax(0.023f * S_ * k_ * f * scale, 0.018f * S_);
        float s, w, half;
        if (natal) {
          hits_.hits.push_back(WheelHit{g.key, p.x, p.y, 1.6f * d});
          s = std::fmax(2.3f * gs, 2.8f * d);
          w = std::fmax(0.16f * gs, 1.8f);
          half = s / 2.0f + w / 2.0f;
        } else {
          const Rgba base = pal_.is_dark ? pal_.background : Rgba{1.0f, 1.0f, 1.0f, 1.0f};
          out_.emplace_back(Cmd::Circle{p.x, p.y, d, 1.2f, color, base.with_alpha(0.92f)});
          s = std::fmin(1.05f * gs, 2.4f * d);
          w = std::fmax(0.085f * gs, 1.0f);
          half = std::fmax(d + 0.6f, s / 2.0f + w / 2.0f);
        }
        glyphs::planet_commands_into(out_, g.key, p.x, p.y, s, color, w);
        Box symbol = box_around(p, half, half);
        if (g.retrograde) {
          const Point dot{p.x + 0.95f * s / 2.0f, p.y + 0.7f * s / 2.0f};
          const float r = 0.14f * s / 2.0f;
          out_.emplace_back(Cmd::Circle{dot.x, dot.y, r, 0.0f, std::nullopt, color});
          symbol.x1 = std::fmax(symbol.x1, dot.x + r);
          symbol.y1 = std::fmax(symbol.y1, dot.y + r);
        }
        add_symbol(symbol, first);
        if (natal && opts_.show_coords) items_.push_back(CoordItem{g.lon, a, ring, 0.55f * s, CoordKind::Body});
        if (degrees) degree_label(g.lon, a, ring, half, color);
      }
    }
  }

  // An overlay body's degree, just inside its symbol towards the centre.
  void degree_label(float lon, float angle, float ring, float symbol_half, Rgba color) {
    const std::string text = math::format_coord_compact(lon);
    const float fs = 0.016f * S_ * k_;
    const float hw = label_half_width(text, fs), hh = label_half_height(fs);
    const Direction d = direction(angle);
    const float c = std::fabs(d.cos), sn = std::fabs(d.sin);
    // The symbol's and the label's boxes, measured along the ray, just clear each other.
    const float r = ring - symbol_half * (c + sn) - 0.004f * S_ - (hw * c + hh * sn);
    label(at(r, d), text, fs, color, LabelRank::OverlayDegree);
  }

  // A compact coordinate on a rectangle of the background colour, centred on q.
  void label(Point q, const std::string& text, float fs, Rgba color, LabelRank rank) {
    const float w = label_half_width(text, fs);
    const float h = label_half_height(fs);
    add_label(box_around(q, w, h), out_.size(), 2, rank);
    out_.emplace_back(Cmd::Polygon{0.0f,
                                   pal_.background.with_alpha(0.72f),
                                   std::nullopt,
                                   {{q.x - w, q.y - h}, {q.x + w, q.y - h}, {q.x + w, q.y + h}, {q.x - w, q.y + h}}});
    out_.emplace_back(Cmd::Text{TextAnchor::Middle, q.x, q.y, fs, color, text});
  }

  void topocentric_labels() {
    for (const Layer& layer : model_.layers) {
      if (layer.kind != LayerKind::Bodies || layer.name != "topocentric") continue;
      for (const Glyph& g : layer.glyphs) {
        const float lambda = g.lon;
        const Rgba color = pal_.planet(g.key);
        const NatalPlace* natal_place = find_natal_place(g.key);
        const bool moved = natal_place && detail::angular_distance(lambda, natal_place->lon) > 0.25f;
        if (moved) {
          {
            const Point p1 = at(0.7f * R_, natal_place->angle);
            const Point p2 = at(0.76f * R_, lambda);
            out_.emplace_back(Cmd::Line{p1.x, p1.y, p2.x, p2.y, color.with_alpha(0.65f), 0.9f, std::pair{3.0f, 3.0f}});
          }
          const Point dot = at(0.76f * R_, lambda);
          out_.emplace_back(Cmd::Circle{dot.x, dot.y, 0.008f * S_, 0.0f, std::nullopt, color});
        }
        label(at(0.82f * R_, lambda), math::format_coord_compact(lambda), 0.016f * S_ * k_, color,
              LabelRank::Topocentric);
      }
    }
  }

  void coordinate_labels() {
    // A few dozen items at most: insertion sorts keep the stable order without heap buffers.
    std::vector<CoordItem> items = items_;
    detail::stable_insertion_sort(items.begin(), items.end(), [](const CoordItem& a, const CoordItem& b) {
      return detail::total_less(a.lon, b.lon);
    });
    constexpr float kJoin = 1.0f / 12.0f;  // five minutes of arc
    // Runs of items each within kJoin of the one before, as [begin, end) of `items`.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    runs.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!runs.empty() && std::fabs(items[i].lon - items[runs.back().second - 1].lon) <= kJoin)
        runs.back().second = i + 1;
      else
        runs.emplace_back(i, i + 1);
    }
    // The groups as [begin, end) of one member list; a last run close enough to the first across
    // 0° goes in front of it.
    const bool wrap = runs.size() >= 2 &&
                      std::fabs(360.0f - items[runs.back().second - 1].lon + items[runs.front().first].lon) <= kJoin;
    std::vector<const CoordItem*> members;
    members.reserve(items.size());
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    groups.reserve(runs.size());
    for (std::size_t g = 0; g < runs.size() - (wrap ? 1 : 0); ++g) {
      const std::size_t begin = members.size();
      if (g == 0 && wrap)
        for (std::size_t k = runs.back().first; k < runs.back().second; ++k) members.push_back(&items[k]);
      for (std::size_t k = runs[g].first; k < runs[g].second; ++k) members.push_back(&items[k]);
      groups.emplace_back(begin, members.size());
    }

    struct Placed {
      float m;
      std::size_t begin, end;  // the group's members
    };
    std::vector<Placed> placed;
    placed.reserve(groups.size());
    std::vector<const CoordItem*> group;
    for (const auto& [begin, end] : groups) {
      group.assign(members.begin() + static_cast<std::ptrdiff_t>(begin),
                   members.begin() + static_cast<std::ptrdiff_t>(end));
      placed.push_back({mean_angle(group), begin, end});
    }
    detail::stable_insertion_sort(placed.begin(), placed.end(),
                                  [](const Placed& a, const Placed& b) { return detail::total_less(a.m, b.m); });

    const float fs = 0.018f * S_ * k_;
    std::vector<std::pair<float, int>> lanes;
    lanes.reserve(placed.size());
    for (const Placed& grp : placed) {
      const std::string text = math::format_coord_compact(members[grp.begin]->lon);
      bool has_body = false;
      float ring = 0.0f, ext = 0.0f;
      for (std::size_t k = grp.begin; k < grp.end; ++k) {
        const CoordItem* it = members[k];
        if (it->kind != CoordKind::Body) continue;
        has_body = true;
        ring = std::fmax(ring, it->ring);
        ext = std::fmax(ext, it->extent);
      }
      float radius;
      const LabelRank rank = has_body ? LabelRank::Body : LabelRank::Cusp;
      if (has_body) {
        int lane = 4;
        for (int candidate = 0; candidate < 4; ++candidate) {
          const bool taken = std::any_of(lanes.begin(), lanes.end(), [&](const auto& l) {
            return l.second == candidate && detail::angular_distance(grp.m, l.first) < 15.0f;
          });
          if (!taken) {
            lane = candidate;
            break;
          }
        }
        lanes.emplace_back(grp.m, lane);
        radius = std::fmax(ring - ext - 0.015f * S_ - 0.034f * S_ * static_cast<float>(lane), 0.49f * R_ - 0.005f * S_);
      } else {
        radius = 0.83f * R_;
      }
      label(at(radius, grp.m), text, fs, pal_.foreground, rank);
    }
  }

  void aspect_lines() {
    for (const Layer& layer : model_.layers) {
      if (layer.kind != LayerKind::AspectLines) continue;
      const auto* lines = layer.geometry.get_if<Geometry::Lines>();
      if (!lines) continue;
      const auto [ra, rb] = radii_.aspect_endpoints(layer.name);
      const bool natal = layer.name == "natal";
      for (const LineSeg& l : lines->lines) {
        if (!is_major(l.aspect) && !opts_.show_minor_aspects) continue;
        const NatalPlace* ea = find_natal_place(l.body_a);
        const float lon1 = ea ? ea->angle : l.lon_a;
        float lon2 = l.lon_b;
        float r2 = rb;
        if (natal) {
          if (const NatalPlace* eb = find_natal_place(l.body_b)) lon2 = eb->angle;
        } else if (const OuterPlace* ob = find_outer_place(layer.name, l.body_b)) {
          // Lines of a chart drawn outside the natal ring end at its displayed symbols.
          lon2 = ob->angle;
          r2 = ob->ring;
        }
        const float f = detail::clamp(1.0f - 0.125f * std::fabs(l.orb), 0.12f, 1.0f);
        float alpha = detail::clamp(l.weight, 0.0f, 1.0f) * (0.3f + 0.7f * f);
        const float width = 0.5f + 2.5f * f;
        if (opts_.focus && l.body_a != *opts_.focus && l.body_b != *opts_.focus) alpha *= 0.18f;
        const Point p1 = at(ra, lon1);
        const Point p2 = at(r2, lon2);
        out_.emplace_back(
            Cmd::Line{p1.x, p1.y, p2.x, p2.y, pal_.aspect(l.aspect).with_alpha(alpha), width, std::nullopt});
      }
    }
  }

  const OuterPlace* find_outer_place(std::string_view layer, std::string_view key) const {
    for (const OuterPlace& p : outer_places_)
      if (p.layer == layer && p.key == key) return &p;
    return nullptr;
  }

  // A symbol drawn by the commands from `first` to the end of the list.
  void add_symbol(const Box& b, std::size_t first) {
    if (finite(b)) symbols_.push_back({b, first, out_.size() - first});
  }
  void add_label(const Box& b, std::size_t first, std::size_t count, LabelRank rank) {
    if (finite(b)) labels_.push_back({b, first, count, rank});
  }

  bool label_blocked(std::size_t self, const Box& b, float tol) const {
    for (const SymbolSlot& sym : symbols_)
      if (overlapping(b, sym.box, tol)) return true;
    for (std::size_t i = 0; i < labels_.size(); ++i)
      if (i != self && overlapping(b, labels_[i].box, tol)) return true;
    return false;
  }

  // Labels stay where the passes above put them unless they overlap a symbol or another label;
  // then the one of lower rank (the later one among equals) moves to the nearest place where it
  // overlaps nothing. Each moves at most once, so a moved label is never in anyone's way.
  void keep_labels_apart() {
    constexpr float kTouch = 0.5f;  // an overlap this thin is no collision
    const std::size_t n = labels_.size();
    std::vector<char> settled(n, 0);
    for (;;) {
      std::size_t pick = n;
      for (std::size_t i = 0; i < n; ++i) {
        if (settled[i] || !label_blocked(i, labels_[i].box, kTouch)) continue;
        if (pick == n || labels_[i].rank <= labels_[pick].rank) pick = i;
      }
      if (pick == n) return;
      settled[pick] = 1;
      if (!find_room(pick)) ++unplaced_;
    }
  }

  // Moves the label to the nearest free place within reach, trying places on a fine grid
  // nearest first; false when there is none.
  bool find_room(std::size_t self) {
    constexpr float kGap = 1.0f;  // room kept around a moved label
    LabelSlot& slot = labels_[self];
    const Box box = slot.box;
    const float step = std::fmax(1.0f, 0.0025f * S_);
    const float reach = static_cast<float>(kReach) * step + kGap;
    // Only what lies within reach can be in the way; it is filed by cells of a coarse grid over
    // that region, so that a try looks only at the few boxes around it.
    const Box region{box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach};
    near_.clear();
    for (const SymbolSlot& sym : symbols_)
      if (overlapping(region, sym.box, 0.0f)) near_.push_back(sym.box);
    for (std::size_t i = 0; i < labels_.size(); ++i)
      if (i != self && overlapping(region, labels_[i].box, 0.0f)) near_.push_back(labels_[i].box);
    constexpr int kCells = 16;
    const float cell_w = (region.x1 - region.x0) / kCells, cell_h = (region.y1 - region.y0) / kCells;
    const auto cell_range = [&](float lo, float hi, float origin, float size) {
      const int a = std::clamp(static_cast<int>((lo - origin) / size), 0, kCells - 1);
      const int b = std::clamp(static_cast<int>((hi - origin) / size), 0, kCells - 1);
      return std::pair{a, b};
    };
    cells_.resize(kCells * kCells);
    for (auto& c : cells_) c.clear();
    for (std::size_t k = 0; k < near_.size(); ++k) {
      const auto [cx0, cx1] = cell_range(near_[k].x0, near_[k].x1, region.x0, cell_w);
      const auto [cy0, cy1] = cell_range(near_[k].y0, near_[k].y1, region.y0, cell_h);
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) cells_[static_cast<std::size_t>(cy * kCells + cx)].push_back(k);
    }
    // The box that blocked the last try often blocks the next one too.
    std::size_t last = SIZE_MAX;
    const auto blocked = [&](const Box& room) {
      if (last != SIZE_MAX && overlapping(room, near_[last], 0.0f)) return true;
      const auto [cx0, cx1] = cell_range(room.x0, room.x1, region.x0, cell_w);
      const auto [cy0, cy1] = cell_range(room.y0, room.y1, region.y0, cell_h);
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
          for (std::size_t k : cells_[static_cast<std::size_t>(cy * kCells + cx)])
            if (overlapping(room, near_[k], 0.0f)) {
              last = k;
              return true;
            }
      return false;
    };
    const auto on_canvas = [&](const Box& b) { return b.x0 >= 0.0f && b.y0 >= 0.0f && b.x1 <= S_ && b.y1 <= S_; };
    // A label on the canvas stays on it; one already off it (a wheel zoomed past the canvas)
    // may move anywhere.
    const bool keep_on_canvas = on_canvas(box);
    for (const auto& [i, j] : search_offsets()) {
      const float dx = static_cast<float>(i) * step, dy = static_cast<float>(j) * step;
      const Box b{box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
      if (keep_on_canvas && !on_canvas(b)) continue;
      if (blocked({b.x0 - kGap, b.y0 - kGap, b.x1 + kGap, b.y1 + kGap})) continue;
      move_label(slot, dx, dy);
      return true;
    }
    return false;
  }

  void move_label(LabelSlot& slot, float dx, float dy) {
    slot.box = {slot.box.x0 + dx, slot.box.y0 + dy, slot.box.x1 + dx, slot.box.y1 + dy};
    for (std::size_t c = slot.first; c < slot.first + slot.count; ++c) {
      if (auto* t = std::get_if<Cmd::Text>(&out_[c].value)) {
        t->x += dx;
        t->y += dy;
      } else if (auto* poly = std::get_if<Cmd::Polygon>(&out_[c].value)) {
        for (auto& [x, y] : poly->points) {
          x += dx;
          y += dy;
        }
      }
    }
  }

  void axes() {
    const float r = 0.96f * radii_.axis;
    const Rgba axis_color = pal_.angles.with_alpha(0.35f);
    const auto axis = [&](float from, float to) {
      const Point p1 = at(r, from);
      const Point p2 = at(r, to);
      out_.emplace_back(Cmd::Line{p1.x, p1.y, p2.x, p2.y, axis_color, 0.8f, std::pair{4.0f, 4.0f}});
    };
    axis(model_.asc, model_.dsc);
    axis(model_.ic, model_.mc);
    const float lr = R_ + 0.025f * S_;
    const float size = 0.022f * S_ * k_;
    const std::pair<const char*, float> labels[] = {
        {"Asc", model_.asc}, {"Desc", model_.dsc}, {"MC", model_.mc}, {"IC", model_.ic}};
    for (const auto& [text, lon] : labels) {
      const Point p = at(lr, lon);
      add_label(box_around(p, label_half_width(text, size), label_half_height(size)), out_.size(), 1, LabelRank::Angle);
      out_.emplace_back(Cmd::Text{TextAnchor::Middle, p.x, p.y, size, pal_.angles, text});
    }
  }

  const RenderModel& model_;
  const CompositionOpts& opts_;
  const Palette& pal_;
  float S_ = 0, k_ = 0, R_ = 0;
  Point C_{0, 0};
  math::Radii radii_;
  bool topo_cusps_ = false;
  std::set<std::string, std::less<>> focus_set_;
  // Natal key → display and true longitude. A dozen bodies: a flat list beats a tree, and the
  // keys live in the model, which outlasts the composer.
  std::vector<NatalPlace> natal_places_;
  std::vector<OuterPlace> outer_places_;
  struct SymbolSlot {
    Box box;
    std::size_t first, count;
  };
  std::vector<SymbolSlot> symbols_;
  std::vector<LabelSlot> labels_;
  std::size_t unplaced_ = 0;
  // Scratch lists of the label search, kept between labels.
  std::vector<Box> near_;
  std::vector<std::vector<std::size_t>> cells_;
  mutable std::optional<std::pair<std::uint32_t, Direction>> last_direction_;  // longitude bits
  std::vector<CoordItem> items_;
  std::vector<Cmd> out_;
  WheelHits hits_;
};

}  // namespace

std::pair<std::vector<DrawCommand>, WheelHits> compose_wheel_with_hits(const RenderModel& model,
                                                                       const CompositionOpts& opts) {
  return WheelComposer(model, opts).run();
}

std::pair<std::vector<DrawCommand>, WheelLayout> compose_wheel_layout(const RenderModel& model,
                                                                      const CompositionOpts& opts) {
  WheelComposer composer(model, opts);
  auto commands = composer.run().first;
  return {std::move(commands), composer.layout()};
}

std::vector<DrawCommand> compose_wheel(const RenderModel& model, const CompositionOpts& opts) {
  return compose_wheel_with_hits(model, opts).first;
}

std::string_view sign_unicode(std::string_view key) {
  static constexpr std::array<std::string_view, 12> kAbbrev{"ARI", "TAU", "GEM", "CAN", "LEO", "VIR",
                                                            "LIB", "SCO", "SAG", "CAP", "AQU", "PIS"};
  for (std::size_t i = 0; i < kSignKeys.size(); ++i)
    if (kSignKeys[i] == key) return kAbbrev[i];
  return "?";
}

std::string_view planet_unicode(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kSymbols[] = {
      {"sun", "Su"},        {"moon", "Mo"},       {"mercury", "Me"}, {"venus", "Ve"},   {"mars", "Ma"},
      {"jupiter", "Ju"},    {"saturn", "Sa"},     {"uranus", "Ur"},  {"neptune", "Ne"}, {"pluto", "Pl"},
      {"north_node", "NN"}, {"south_node", "SN"}, {"chiron", "Ch"},  {"lilith", "Li"}};
  for (const auto& [k, v] : kSymbols)
    if (k == key) return v;
  return "\u00B7";
}

void prepare_tables() { (void)search_offsets(); }

std::string planet_unicode_with_retro(std::string_view key, bool retrograde) {
  std::string s(planet_unicode(key));
  if (retrograde) s += 'R';
  return s;
}

}  // namespace quorin_render::draw
