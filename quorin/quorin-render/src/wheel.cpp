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
// Both tests are made, without a branch between them: label searches ask this of many boxes
// and the answers follow no pattern a branch predictor could learn.
inline bool overlapping(const Box& a, const Box& b, float tol) {
  return (std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > tol) & (std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > tol);
}

// Room kept around a label that has moved.
constexpr float kRoomGap = 1.0f;

// A label's edges `lo` and `hi` on one axis, moved by k grid steps and widened by the room
// gap, meet an edge o_lo..o_hi of another box from the first step at which `hi` passes o_lo to
// the last at which `lo` is still short of o_hi. These find those steps within [-n, n] (n + 1,
// or -n - 1, when there is none there) exactly as the test on the placed box decides them: an
// estimate, checked by that test on either side and corrected step by step when it was off.
[[gnu::always_inline]] inline int first_step_meeting(float hi, float o_lo, float step, float per_step, int n) {
  const auto meets = [&](int k) { return (hi + static_cast<float>(k) * step) + kRoomGap > o_lo; };
  const auto far = static_cast<float>(n + 2);
  // The estimate's floor (by truncation, the argument made positive first), plus one.
  int k = static_cast<int>(std::clamp((o_lo - kRoomGap - hi) * per_step, -far, far) + 1024.0f) - 1023;
  if (((k > -n) & meets(k - 1)) | ((k <= n) & !meets(k))) {  // seldom: the estimate was off
    while (k > -n && meets(k - 1)) --k;
    while (k <= n && !meets(k)) ++k;
  }
  return std::max(k, -n);
}
[[gnu::always_inline]] inline int last_step_meeting(float lo, float o_hi, float step, float per_step, int n) {
  const auto meets = [&](int k) { return (lo + static_cast<float>(k) * step) - kRoomGap < o_hi; };
  const auto far = static_cast<float>(n + 2);
  int k = static_cast<int>(std::clamp((o_hi + kRoomGap - lo) * per_step, -far, far) + 1024.0f) - 1024;
  if (((k < n) & meets(k + 1)) | ((k >= -n) & !meets(k))) {
    while (k < n && meets(k + 1)) ++k;
    while (k >= -n && !meets(k)) --k;
  }
  return std::min(k, n);
}

// Of two grid steps at one distance from 0, whether (i, j) comes first round the circle from
// −180°: the tie-break of the nearest free place.
inline bool earlier_round_circle(int i, int j, int than_i, int than_j) {
  const auto turn = [](int x, int y) { return std::atan2(static_cast<double>(y), static_cast<double>(x)); };
  return turn(i, j) < turn(than_i, than_j);
}

// A text's box as the wheel sizes its label backgrounds: a third of the size per character and
// a little room on each side; 1.24 sizes high.
float label_half_width(std::string_view text, float fs) {
  return 0.32f * fs * static_cast<float>(char_count(text)) + 0.3f * fs;
}
float label_half_height(float fs) { return 0.62f * fs; }

// Which label gives way when two collide: the lowest rank moves first.
enum class LabelRank : std::uint8_t { HouseNumber, OverlayDegree, Cusp, Topocentric, Body, Angle };

constexpr std::size_t kNoAnchor = SIZE_MAX;

struct LabelSlot {
  Box box;
  std::size_t first, count;  // its commands
  LabelRank rank;
  std::size_t anchor = kNoAnchor;  // the overlay degree (index) it belongs to
  bool moved = false;
};

// How far, in steps of the search grid, a colliding label may move from where its search starts.
constexpr int kReach = 120;

// An overlay body's degree and the symbol it is written beside; the label keeps to its symbol.
struct DegreeLabel {
  float lon, angle, ring;
  float half;  // half the symbol's side
  Point centre;
  Box symbol;  // with the retrograde dot
  float disc;  // radius of the symbol's disc
  Rgba color;  // the body's, for the leader line
  Rgba text_color;
};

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
    // A natal wheel files about 40 labels and 30 symbols; overlays add a few dozen.
    labels_.reserve(96);
    symbols_.reserve(96);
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
    if (!degrees_.empty()) degree_labels();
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
        if (degrees) {
          // Written after the aspect lines, so that none crosses it; in the foreground colour,
          // which every palette makes readable on the label's background (some bodies' colours
          // are faint on the dark one).
          const Rgba text = opts_.focus ? dim(pal_.foreground) : pal_.foreground;
          degrees_.push_back({g.lon, a, ring, half, p, symbol, d, color, text});
        }
      }
    }
  }

  // Each overlay body's degree, first just inside its symbol towards the centre.
  void degree_labels() {
    for (std::size_t k = 0; k < degrees_.size(); ++k) {
      const DegreeLabel& dl = degrees_[k];
      const std::string text = math::format_coord_compact(dl.lon);
      const float fs = 0.016f * S_ * k_;
      const float hw = label_half_width(text, fs), hh = label_half_height(fs);
      const Direction d = direction(dl.angle);
      const float c = std::fabs(d.cos), sn = std::fabs(d.sin);
      // The symbol's and the label's boxes, measured along the ray, just clear each other.
      const float r = dl.ring - dl.half * (c + sn) - 0.004f * S_ - (hw * c + hh * sn);
      const std::size_t before = labels_.size();
      label(at(r, d), text, fs, dl.text_color, LabelRank::OverlayDegree);
      if (labels_.size() > before) labels_.back().anchor = k;
    }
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

  // What a label can run into: every symbol and label box as first placed, filed by the cell of
  // a coarse grid over the canvas that holds its top-left corner (what lies off the canvas in
  // the edge cells), cell after cell, so that a query reads only the few entries near it. A
  // label that moves leaves its entry (marked gone) and is read from `moved_` at its new place.
  struct Filed {
    Box box;
    std::size_t label;  // SIZE_MAX for a symbol
  };
  static constexpr int kCells = 16;  // per side

  int cell_of(float v) const {
    return static_cast<int>(std::clamp(v * per_cell_, 0.0f, static_cast<float>(kCells - 1)));
  }

  void file_boxes() {
    per_cell_ = static_cast<float>(kCells) / std::fmax(S_, 1.0f);
    const std::size_t n = symbols_.size() + labels_.size();
    const auto box_of = [&](std::size_t k) -> const Box& {
      return k < symbols_.size() ? symbols_[k].box : labels_[k - symbols_.size()].box;
    };
    // Counted by cell, then each put at its cell's next place.
    home_.resize(n);
    cell_start_.assign(kCells * kCells + 1, 0);
    widest_ = tallest_ = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
      const Box& b = box_of(k);
      home_[k] = static_cast<std::uint32_t>(cell_of(b.y0) * kCells + cell_of(b.x0));
      ++cell_start_[home_[k] + 1];
      widest_ = std::fmax(widest_, b.x1 - b.x0);
      tallest_ = std::fmax(tallest_, b.y1 - b.y0);
    }
    for (std::size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
    fill_.assign(cell_start_.begin(), cell_start_.end() - 1);
    filed_.resize(n);
    filed_at_.resize(labels_.size());
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t at = fill_[home_[k]]++;
      const bool label = k >= symbols_.size();
      filed_[at] = {box_of(k), label ? k - symbols_.size() : SIZE_MAX};
      if (label) filed_at_[k - symbols_.size()] = at;
    }
    gone_.assign(n, 0);
    moved_.clear();
    near_.resize(n + labels_.size());  // every box, once each at most
    rects_.reserve(n + labels_.size());
    spans_.reserve(n + labels_.size());
    rows_.reserve(2 * (n + labels_.size()) + 1);
  }

  // Takes the label's entry out of the way, or puts it back where it was filed.
  void unfile(std::size_t label) { gone_[filed_at_[label]] = 1; }
  void refile(std::size_t label) { gone_[filed_at_[label]] = 0; }

  // Calls `f` with each entry filed where it may meet `b` (and a few that cannot), until it
  // returns true; whether it did.
  template <class F>
  bool any_entry(const Box& b, F&& f) const {
    // An entry filed left of (or above) these cells ends before `b` begins.
    const int cx0 = cell_of(b.x0 - widest_), cx1 = cell_of(b.x1);
    const int cy0 = cell_of(b.y0 - tallest_), cy1 = cell_of(b.y1);
    for (int cy = cy0; cy <= cy1; ++cy) {
      const auto row = static_cast<std::size_t>(cy * kCells);
      const std::uint32_t end = cell_start_[row + static_cast<std::size_t>(cx1) + 1];
      for (std::uint32_t k = cell_start_[row + static_cast<std::size_t>(cx0)]; k < end; ++k)
        if (f(k)) return true;
    }
    return false;
  }

  // Calls `f` on every box that may overlap `b` (and a few that do not), once each, leaving out
  // the label `self`, until it returns true; whether it did.
  template <class F>
  bool any_near(const Box& b, std::size_t self, F&& f) const {
    if (any_entry(b, [&](std::uint32_t k) { return gone_[k] == 0 && filed_[k].label != self && f(filed_[k].box); }))
      return true;
    for (std::size_t m : moved_)
      if (m != self && f(labels_[m].box)) return true;
    return false;
  }

  // Writes to `out` every box other than the label `self` that meets the region with an inside
  // of its own, and returns how many; each is written and kept or not without a branch, since
  // which ones are kept follows no pattern.
  std::size_t gather(const Box& region, std::size_t self, std::vector<Box>& out) const {
    std::size_t n = 0;
    const auto keep = [&](const Box& o, bool other) {
      out[n] = o;
      n += static_cast<std::size_t>(other & overlapping(region, o, 0.0f) & (o.x1 > o.x0) & (o.y1 > o.y0));
    };
    any_entry(region, [&](std::uint32_t k) {
      keep(filed_[k].box, (gone_[k] == 0) & (filed_[k].label != self));
      return false;
    });
    for (std::size_t m : moved_) keep(labels_[m].box, m != self);
    return n;
  }

  bool blocked(const Box& b, std::size_t self, float tol) const {
    return any_near(b, self, [&](const Box& o) { return overlapping(b, o, tol); });
  }

  bool on_canvas(const Box& b) const { return b.x0 >= 0.0f && b.y0 >= 0.0f && b.x1 <= S_ && b.y1 <= S_; }

  // Labels stay where the passes above put them unless they overlap a symbol or another label;
  // then the one of lower rank (the later one among equals) moves: an overlay body's degree to
  // a free place beside its own symbol, any other label to the nearest free place. A moved label
  // overlaps nothing, so the labels can be settled once each, in rank order, and a label that
  // was clear when its turn came stays clear.
  void keep_labels_apart() {
    constexpr float kTouch = 0.5f;  // an overlap this thin is no collision
    const std::size_t n = labels_.size();
    if (n == 0) return;
    file_boxes();
    for (auto rank = static_cast<int>(LabelRank::HouseNumber); rank <= static_cast<int>(LabelRank::Angle); ++rank) {
      for (std::size_t i = n; i-- > 0;) {
        LabelSlot& slot = labels_[i];
        if (static_cast<int>(slot.rank) != rank || !blocked(slot.box, i, kTouch)) continue;
        if (slot.anchor == kNoAnchor) {
          if (!find_room(i, slot.box)) ++unplaced_;
        } else if (!place_beside_symbol(i)) {
          // No room beside its symbol: it waits, out of the way, until the others of its rank
          // have taken theirs, so that it does not take room one of them has beside its own.
          set_aside_.emplace_back(i, slot.box);
          unfile(i);
        }
      }
      for (const auto& [i, box] : set_aside_) {
        refile(i);
        if (blocked(box, i, kTouch) && !place_near_symbol(i)) ++unplaced_;
      }
      set_aside_.clear();
    }
    leader_lines();
  }

  // An overlay body's degree that collides moves round its own symbol: to where it just clears
  // the symbol in one of 24 directions, the one towards the centre first and then those next to
  // it, and failing that the same a little farther out, at most a symbol's size away. False when
  // every such place is taken.
  bool place_beside_symbol(std::size_t self) {
    constexpr int kLevels = 5;    // the first gap, then a quarter of the symbol's size farther each
    // Turns away from the first direction, nearest first, one side then the other: 0°, ±15°, …
    // 180°, as cosine and sine.
    constexpr int kTurnCount = 24;
    static const std::array<std::pair<float, float>, kTurnCount> turns = [] {
      std::array<std::pair<float, float>, kTurnCount> t{};
      const float unit = 2.0f * std::numbers::pi_v<float> / static_cast<float>(kTurnCount);
      for (int k = 0; k < kTurnCount; ++k) {
        const int m = (k + 1) / 2;  // 0, 1, 1, 2, 2, …, 12
        const float a = static_cast<float>(k % 2 == 1 ? m : -m) * unit;
        t[static_cast<std::size_t>(k)] = {std::cos(a), std::sin(a)};
      }
      return t;
    }();
    LabelSlot& slot = labels_[self];
    const DegreeLabel& dl = degrees_[slot.anchor];
    const Box box = slot.box;
    const float hw = (box.x1 - box.x0) / 2.0f, hh = (box.y1 - box.y0) / 2.0f;
    const Point c = dl.centre;
    const Box& sym = dl.symbol;
    const float size = std::fmax(sym.x1 - sym.x0, sym.y1 - sym.y0);
    const float first_gap = 0.004f * S_;
    const float last_gap = first_gap + size;
    // Every place tried lies in this region; what meets it may be in the way.
    const Box region{sym.x0 - 2.0f * hw - last_gap - kRoomGap, sym.y0 - 2.0f * hh - last_gap - kRoomGap,
                     sym.x1 + 2.0f * hw + last_gap + kRoomGap, sym.y1 + 2.0f * hh + last_gap + kRoomGap};
    around_.resize(filed_.size() + labels_.size());
    around_.resize(gather(region, self, around_));
    std::size_t last = 0;  // the box that blocked the last place tried often blocks the next
    const bool keep_on_canvas = on_canvas(box);
    const Direction in = direction(dl.angle);
    const float ix = -in.cos, iy = -in.sin;  // towards the centre
    // Each direction, and how far the label's centre is from the symbol's along each axis when
    // the two boxes touch on that axis.
    struct Way {
      float ux, uy, ax, ay, ex, ey;
    };
    std::array<Way, kTurnCount> ways{};
    for (std::size_t k = 0; k < ways.size(); ++k) {
      const auto [tc, ts] = turns[k];
      const float ux = ix * tc - iy * ts, uy = ix * ts + iy * tc;
      ways[k] = {ux,
                 uy,
                 std::fabs(ux),
                 std::fabs(uy),
                 (ux >= 0.0f ? sym.x1 - c.x : c.x - sym.x0) + hw,
                 (uy >= 0.0f ? sym.y1 - c.y : c.y - sym.y0) + hh};
    }
    for (int level = 0; level < kLevels; ++level) {
      const float gap = first_gap + static_cast<float>(level) * size / static_cast<float>(kLevels - 1);
      for (const Way& w : ways) {
        // How far along the direction the label's box just clears the symbol's box by `gap`:
        // the nearer of the two axes.
        const float ex = w.ex + gap, ey = w.ey + gap;
        const float t = w.ax * ey < w.ay * ex ? ey / w.ay : ex / w.ax;
        const Point q{c.x + t * w.ux, c.y + t * w.uy};
        const Box b = box_around(q, hw, hh);
        if (keep_on_canvas && !on_canvas(b)) continue;
        const Box room{b.x0 - kRoomGap, b.y0 - kRoomGap, b.x1 + kRoomGap, b.y1 + kRoomGap};
        if (last < around_.size() && overlapping(room, around_[last], 0.0f)) continue;
        const auto in_way =
            std::find_if(around_.begin(), around_.end(), [&](const Box& o) { return overlapping(room, o, 0.0f); });
        if (in_way != around_.end()) {
          last = static_cast<std::size_t>(in_way - around_.begin());
          continue;
        }
        move_label(self, q.x - (box.x0 + box.x1) / 2.0f, q.y - (box.y0 + box.y1) / 2.0f);
        return true;
      }
    }
    return false;
  }

  // Beside the symbol if there is room; else at the free place nearest the symbol, however far.
  bool place_near_symbol(std::size_t self) {
    if (place_beside_symbol(self)) return true;
    const Box& box = labels_[self].box;
    const Box centred =
        box_around(degrees_[labels_[self].anchor].centre, (box.x1 - box.x0) / 2.0f, (box.y1 - box.y0) / 2.0f);
    return find_room(self, on_canvas(centred) || !on_canvas(box) ? centred : box);
  }

  // The grid steps that one box in reach blocks.
  struct StepRect {
    int i0, i1, j0, j1;  // blocked steps, inclusive
  };

  // Moves the label to the nearest free place within reach on a fine grid (nearest first, then
  // round the circle); false when there is none. The search looks near first and farther only
  // when nothing near is free: what it finds within a reach is the nearest of all.
  // `from` is where the search starts, the label's own box or one the same size.
  bool find_room(std::size_t self, const Box& from) {
    for (const int reach : {20, kRowSteps, 48, kReach})
      if (find_room_within(self, from, reach)) return true;
    return false;
  }

  // The same within `steps` grid steps either way. Each box in reach blocks a rectangle of grid
  // steps; the nearest free step is 0 or next to one of those rectangles in each axis (one step
  // nearer in that axis would be blocked), so only those steps are tried.
  bool find_room_within(std::size_t self, const Box& from, int steps) {
    const float step = std::fmax(1.0f, 0.0025f * S_);
    const float reach = static_cast<float>(steps) * step + kRoomGap;
    const Box region{from.x0 - reach, from.y0 - reach, from.x1 + reach, from.y1 + reach};
    const float per_step = 1.0f / step;
    const std::size_t n_near = gather(region, self, near_);
    rects_.clear();
    for (std::size_t k = 0; k < n_near; ++k) {
      const Box& o = near_[k];
      const int i0 = first_step_meeting(from.x1, o.x0, step, per_step, steps);
      const int i1 = last_step_meeting(from.x0, o.x1, step, per_step, steps);
      if (i0 > i1) continue;
      const int j0 = first_step_meeting(from.y1, o.y0, step, per_step, steps);
      const int j1 = last_step_meeting(from.y0, o.y1, step, per_step, steps);
      if (j0 <= j1) rects_.push_back({i0, i1, j0, j1});
    }
    // A label on the canvas stays on it; one already off it (a wheel zoomed past the canvas)
    // may move anywhere.
    int i_lo = -steps, i_hi = steps, j_lo = -steps, j_hi = steps;
    if (on_canvas(from)) {
      const auto moved = [&](float edge, int k) { return edge + static_cast<float>(k) * step; };
      while (!(moved(from.x0, i_lo) >= 0.0f)) ++i_lo;  // ends at 0 at the latest
      while (!(moved(from.x1, i_hi) <= S_)) --i_hi;
      while (!(moved(from.y0, j_lo) >= 0.0f)) ++j_lo;
      while (!(moved(from.y1, j_hi) <= S_)) --j_hi;
    }
    const Box& at = labels_[self].box;
    const auto move_by_steps = [&](int i, int j) {
      move_label(self, (from.x0 - at.x0) + static_cast<float>(i) * step,
                 (from.y0 - at.y0) + static_cast<float>(j) * step);
    };
    if (steps <= kRowSteps) {
      const auto best = nearest_free_in_rows(steps, i_lo, i_hi, j_lo, j_hi);
      if (best) move_by_steps(best->first, best->second);
      return best.has_value();
    }
    // The steps along x worth trying, nearest first and the one to the left before the one to
    // the right: sorted by 2|k| - (k < 0).
    steps_.resize(2 * rects_.size() + 1);
    std::size_t n_steps = 0;
    const auto keep = [&](int k) {
      steps_[n_steps] = k < 0 ? -2 * k - 1 : 2 * k;
      n_steps += static_cast<std::size_t>((k >= i_lo) & (k <= i_hi));
    };
    keep(0);
    for (const StepRect& r : rects_) {
      keep(r.i0 - 1);
      keep(r.i1 + 1);
    }
    steps_.resize(n_steps);
    detail::stable_insertion_sort(steps_.begin(), steps_.end(), std::less<>());
    bool found = false;
    int best_d2 = steps * steps, best_i = 0, best_j = 0;
    int last = -1;  // the step just tried: the list may hold one twice
    for (const int key : steps_) {
      if (key == last) continue;
      last = key;
      const int i = (key & 1) != 0 ? -((key + 1) >> 1) : key >> 1;
      if (i * i > best_d2) break;
      // At this x step, the free y steps nearest 0 upwards and downwards: step past every
      // rectangle that covers the x step and the y step reached, until none does (without
      // branches on the rectangles, whose order follows no pattern).
      column_.resize(rects_.size());
      std::size_t n_column = 0;
      for (const StepRect& r : rects_) {
        column_[n_column] = {r.j0, r.j1};
        n_column += static_cast<std::size_t>((i >= r.i0) & (i <= r.i1));
      }
      int up = 0, down = 0;
      for (bool again = true; again;) {
        again = false;
        for (std::size_t c = 0; c < n_column; ++c) {
          const auto [j0, j1] = column_[c];
          const bool in_up = (up >= j0) & (up <= j1), in_down = (down >= j0) & (down <= j1);
          up = in_up ? j1 + 1 : up;
          down = in_down ? j0 - 1 : down;
          again |= in_up | in_down;
        }
      }
      for (const int j : {up, down}) {
        const int d2 = i * i + j * j;
        if (j < j_lo || j > j_hi || d2 > best_d2) continue;
        if (found && d2 == best_d2 && !earlier_round_circle(i, j, best_i, best_j)) continue;
        found = true;
        best_d2 = d2;
        best_i = i;
        best_j = j;
      }
    }
    if (!found) return false;
    move_by_steps(best_i, best_j);
    return true;
  }

  // Within kRowSteps steps either way the steps of a row fit in one 64-bit word (bit kRowSteps
  // + i), and only a few rows can hold the nearest free step: row 0, or a row just past one of the
  // rectangles (one step nearer 0 from it is blocked, by a rectangle that ends there). In each
  // such row the blocked steps are the spans of the rectangles covering it, and the free step
  // nearest 0 on either side is read off with a bit scan; at one distance the first round the
  // circle from −180° wins.
  static constexpr int kRowSteps = 31;
  std::optional<std::pair<int, int>> nearest_free_in_rows(int steps, int i_lo, int i_hi, int j_lo, int j_hi) {
    const auto span = [](int a, int b) {  // bits kRowSteps + a … kRowSteps + b, a <= b
      return (~std::uint64_t{0} >> (63 - (b - a))) << (a + kRowSteps);
    };
    spans_.clear();
    rows_.clear();
    rows_.push_back(0);
    for (const StepRect& r : rects_) {
      const int a = std::max(r.i0, -steps), b = std::min(r.i1, steps);
      if (a > b) continue;
      spans_.push_back({r.j0, r.j1, span(a, b)});
      rows_.push_back(r.j0 - 1);
      rows_.push_back(r.j1 + 1);
    }
    const std::uint64_t valid = span(i_lo, i_hi);
    constexpr std::uint64_t kRight = ~std::uint64_t{0} << kRowSteps;  // i >= 0
    constexpr std::uint64_t kLeft = ~kRight | (std::uint64_t{1} << kRowSteps);  // i <= 0
    std::optional<std::pair<int, int>> best;
    int best_d2 = steps * steps;
    const auto consider = [&](int i, int j) {
      const int d2 = i * i + j * j;
      if (d2 > best_d2) return;
      if (best && d2 == best_d2 && !earlier_round_circle(i, j, best->first, best->second)) return;
      best = std::pair{i, j};
      best_d2 = d2;
    };
    for (const int j : rows_) {
      if (j < j_lo || j > j_hi || j * j > best_d2) continue;
      // Without a branch on the rectangles, whose order follows no pattern.
      std::uint64_t blocked = 0;
      for (const RowSpan& sp : spans_)
        blocked |= sp.bits & (std::uint64_t{0} - static_cast<std::uint64_t>((j >= sp.j0) & (j <= sp.j1)));
      const std::uint64_t free = ~blocked & valid;
      if (const std::uint64_t right = free & kRight; right != 0) consider(std::countr_zero(right) - kRowSteps, j);
      if (const std::uint64_t left = free & kLeft; left != 0) consider(63 - std::countl_zero(left) - kRowSteps, j);
    }
    return best;
  }

  void move_label(std::size_t self, float dx, float dy) {
    LabelSlot& slot = labels_[self];
    slot.box = {slot.box.x0 + dx, slot.box.y0 + dy, slot.box.x1 + dx, slot.box.y1 + dy};
    if (!slot.moved) unfile(self);
    slot.moved = true;
    moved_.push_back(self);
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

  // A moved overlay degree is tied to its symbol by a thin line in the body's colour, from the
  // symbol's disc to the label's edge.
  void leader_lines() {
    for (const LabelSlot& slot : labels_) {
      if (slot.anchor == kNoAnchor || !slot.moved) continue;
      const DegreeLabel& dl = degrees_[slot.anchor];
      const float hw = (slot.box.x1 - slot.box.x0) / 2.0f, hh = (slot.box.y1 - slot.box.y0) / 2.0f;
      const float dx = (slot.box.x0 + hw) - dl.centre.x, dy = (slot.box.y0 + hh) - dl.centre.y;
      const float len = std::hypot(dx, dy);
      if (!(len > 0.0f)) continue;
      const float ux = dx / len, uy = dy / len;
      const float from = dl.disc + 0.6f;  // outside the disc's stroke
      // Where the line from the symbol's centre enters the label's box.
      const float ax = std::fabs(ux), ay = std::fabs(uy);
      const float to = len - (ax * hh > ay * hw ? hw / ax : hh / ay);
      if (!(to - from >= 0.5f)) continue;
      out_.emplace_back(Cmd::Line{dl.centre.x + from * ux, dl.centre.y + from * uy, dl.centre.x + to * ux,
                                  dl.centre.y + to * uy, dl.color, 0.9f, std::nullopt});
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
  std::vector<DegreeLabel> degrees_;
  // The label search's index and scratch lists, kept between labels.
  std::vector<Filed> filed_;
  std::vector<std::uint8_t> gone_;                    // per entry: out of the way
  std::vector<std::uint32_t> home_;                   // per box: its cell
  std::vector<std::uint32_t> cell_start_, fill_;      // each cell's first entry
  float per_cell_ = 0.0f;                             // cells per canvas unit
  float widest_ = 0.0f, tallest_ = 0.0f;
  std::vector<std::size_t> moved_;
  std::vector<std::size_t> filed_at_;                    // each label's entry
  std::vector<std::pair<std::size_t, Box>> set_aside_;  // labels and where they were
  std::vector<Box> near_;    // sized once for every box: written without a branch
  std::vector<Box> around_;  // what may be in the way of a degree beside its symbol
  std::vector<StepRect> rects_;
  struct RowSpan {
    int j0, j1;          // the rows a rectangle covers
    std::uint64_t bits;  // its steps within a row
  };
  std::vector<RowSpan> spans_;
  std::vector<int> rows_;  // the rows worth reading
  std::vector<int> steps_;
  std::vector<std::pair<int, int>> column_;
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

std::string planet_unicode_with_retro(std::string_view key, bool retrograde) {
  std::string s(planet_unicode(key));
  if (retrograde) s += 'R';
  return s;
}

}  // namespace quorin_render::draw
