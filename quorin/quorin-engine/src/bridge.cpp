/*
 * Provides the helpers shared by the natal render model and the overlays: text keys for bodies and
 * signs, handling of the south-node mirror placement, and resolution of each aspect's two ends to
 * placement indices. build_render_model stacks the sign ring, cusps, bodies and aspect lines in
 * that order and then sets the chart frame. annotate_dignities and populate_natal_aspect_summary
 * amend a model that is already built. overlay_key and overlay_title name a requested overlay by
 * its variant.
 */
#include "bridge.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "dignity.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge {
namespace {

using quorin_astrology::aspect::Aspect;
using quorin_astrology::aspect::AspectKind;
using quorin_sky::Body;

using quorin_core::RAD_TO_DEG;

// |separation| − exact angle, computed as the aspect search does.
double deviation(const NatalChart& chart, std::size_t i, std::size_t j, AspectKind kind) {
  // Ordering the pair takes the difference from the lower index to the higher, as the aspect
  // search does, so the result can equal a stored delta exactly.
  if (i > j) std::swap(i, j);
  double e = (chart.placements[j].longitude - chart.placements[i].longitude) * RAD_TO_DEG;
  // A NaN never compares equal to any delta, so a pair with a non-finite separation never fits.
  if (!std::isfinite(e)) return std::nan("");
  while (e > 180.0) e -= 360.0;
  while (e < -180.0) e += 360.0;
  // Example: a separation of 125° tested as a trine (120°) gives a deviation of 5.
  return std::fabs(e) - quorin_astrology::aspect::angle(kind);
}

}  // namespace

std::string_view render_key(Body body) {
  static constexpr std::array<std::string_view, quorin_sky::BODY_COUNT> kKeys{
      "sun",     "moon",  "mercury",    "venus",      "mars",   "jupiter", "saturn", "uranus",
      "neptune", "pluto", "north_node", "north_node", "lilith", "lilith",  "ceres",  "pallas",
      "juno",    "vesta", "chiron",     "chiron",     "chiron", "chiron"};
  // Several body values share one key here (north_node, lilith, chiron), so a key does not
  // identify a single body. The modulo keeps any enum value inside the table.
  return kKeys[static_cast<std::size_t>(body) % kKeys.size()];
}

std::string_view sign_key(std::uint32_t sign) {
  static constexpr std::array<std::string_view, 12> kSigns{"aries",       "taurus",    "gemini",   "cancer",
                                                           "leo",         "virgo",     "libra",    "scorpio",
                                                           "sagittarius", "capricorn", "aquarius", "pisces"};
  // Any sign index is wrapped, so 13 reads as taurus.
  return kSigns[sign % 12];
}

bool is_south_node_mirror(const NatalChart& chart, std::size_t index) {
  const std::size_t requested = chart.config.bodies.bodies.size();
  // The mirror is the placement right after the requested bodies, and only when the south node is
  // included and that placement exists. Example: with 12 requested bodies, index 12 is the mirror.
  return chart.config.bodies.include_south_node && index == requested && index < chart.placements.size();
}

std::string_view placement_key(const NatalChart& chart, std::size_t index) {
  if (is_south_node_mirror(chart, index)) return SOUTH_NODE_KEY;
  return render_key(chart.placements[index].body);
}

std::string_view placement_name(const NatalChart& chart, std::size_t index) {
  if (is_south_node_mirror(chart, index)) return SOUTH_NODE_NAME;
  return quorin_astrology::chart::display_name(chart.placements[index].body);
}

std::vector<AspectEnds> aspect_ends(const NatalChart& chart, const std::vector<Aspect>& aspects) {
  const std::size_t n = chart.placements.size();
  // Bodies that have no placement keep the value n, which later marks an end as unresolved.
  std::array<std::size_t, quorin_sky::BODY_COUNT> first;
  first.fill(n);
  // Walking backwards makes the lowest index of each body win, and skipping the mirror means a
  // node always resolves to the node itself first.
  for (std::size_t i = n; i-- > 0;) {
    if (is_south_node_mirror(chart, i)) continue;
    first[static_cast<std::size_t>(chart.placements[i].body)] = i;
  }
  // The mirror is recognised only as the last placement; otherwise mirror equals n and the node
  // reassignment below is skipped.
  const std::size_t mirror = n > 0 && is_south_node_mirror(chart, n - 1) ? n - 1 : n;

  // Equal aspects of a node and of its mirror come node first (the search meets the node first).
  // Counted in a flat list: only the node's aspects enter it, a handful per chart. The deltas
  // are finite (the search skips pairs without a separation), so == is the map's equivalence.
  struct Seen {
    AspectKind kind;
    Body a, b;
    double delta;
    int count;
  };
  std::vector<Seen> seen;
  std::vector<AspectEnds> out;
  out.reserve(aspects.size());
  for (const Aspect& a : aspects) {
    AspectEnds ends{first[static_cast<std::size_t>(a.body_a)], first[static_cast<std::size_t>(a.body_b)]};
    if (mirror < n) {
      const Body node = chart.placements[mirror].body;
      const bool node_is_a = a.body_a == node;
      if (node_is_a || a.body_b == node) {
        const std::size_t other = node_is_a ? ends.b : ends.a;
        const std::size_t node_i = node_is_a ? ends.a : ends.b;
        // Both ends must be resolved before deviations can be computed from their longitudes.
        if (other < n && node_i < n) {
          // Exact equality works because deviation repeats the search's own arithmetic, which
          // decides whether the node, the mirror or both match this aspect's delta.
          const bool node_fits = deviation(chart, node_i, other, a.kind) == a.delta;
          const bool mirror_fits = deviation(chart, mirror, other, a.kind) == a.delta;
          auto hit = std::find_if(seen.begin(), seen.end(), [&](const Seen& x) {
            return x.kind == a.kind && x.a == a.body_a && x.b == a.body_b && x.delta == a.delta;
          });
          if (hit == seen.end()) hit = seen.insert(seen.end(), Seen{a.kind, a.body_a, a.body_b, a.delta, 0});
          const int occurrence = hit->count++;
          // If only the mirror fits, the end always moves to the mirror. If both fit, equal
          // entries alternate: the first occurrence stays on the node and the second moves to the
          // mirror. If only the node fits, the end stays on the node.
          if (mirror_fits && (!node_fits || occurrence % 2 == 1)) (node_is_a ? ends.a : ends.b) = mirror;
        }
      }
    }
    out.push_back(ends);
  }
  return out;
}

}  // namespace quorin_engine::bridge

namespace quorin_engine::bridge::overlays {
namespace {

using quorin_astrology::aspect::Aspect;
using quorin_astrology::aspect::AspectKind;
using quorin_astrology::aspect::OrbTable;
using quorin_render::Geometry;
using quorin_render::Glyph;
using quorin_render::Layer;
using quorin_render::LayerKind;
using quorin_render::RenderModel;

using quorin_core::TWO_PI;

std::string signed_fixed2(double v) {
  std::string s = base::fixed_f64(v, 2);
  // Non-negative values get an explicit plus sign, so 12.5 becomes "+12.50" and -3.25 stays
  // "-3.25".
  if (s.empty() || s[0] != '-') s.insert(0, 1, '+');
  return s;
}

}  // namespace

// These limits only scale aspect-line weights; they do not decide which aspects exist.
double line_limit(AspectKind k) {
  switch (k) {
    case AspectKind::Conjunction:
    case AspectKind::Opposition: return 8.0;
    case AspectKind::Trine:
    case AspectKind::Square: return 7.0;
    case AspectKind::Sextile: return 5.0;
    // Every kind other than the five named ones gets a limit of 3.
    default: return 3.0;
  }
}

OrbTable build_orb_table(double orb_scale) {
  // The base orbs are indexed by the AspectKind value, so their order must follow the enum.
  static constexpr std::array<double, 12> kBase{8.0, 8.0, 7.0, 7.0, 5.0, 2.5, 2.0, 2.0, 2.0, 1.5, 1.5, 1.5};
  // Negative values and NaN both fall to 0, because NaN > 0 is false. A scale of 1.5 gives the
  // conjunction an orb of 12.
  const double s = orb_scale > 0.0 ? orb_scale : 0.0;
  OrbTable t = OrbTable::modern_western();
  // Every kind in ALL_ASPECT_KINDS is overwritten, and the other settings of the modern-western
  // table are kept.
  for (AspectKind k : quorin_astrology::aspect::ALL_ASPECT_KINDS) t.set_orb(k, kBase[static_cast<std::size_t>(k)] * s);
  return t;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  const auto d = std::chrono::steady_clock::now() - start;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
  // The duration is split into whole seconds and the nanosecond remainder, then truncated: 2.3456
  // s gives 2000 + 345 = 2345 ms.
  return static_cast<std::uint64_t>(secs.count()) * 1000 + static_cast<std::uint64_t>(nanos.count()) / 1000000;
}

Layer sign_ring_layer(std::string name) {
  Layer ring;
  ring.name = std::move(name);
  Geometry::Angles bounds;
  bounds.values.reserve(12);
  ring.glyphs.reserve(12);
  for (int n = 0; n < 12; ++n) {
    bounds.values.push_back(static_cast<float>(30 * n));
    Glyph g;
    g.key = std::string(sign_key(static_cast<std::uint32_t>(n)));
    // Each sign glyph sits at the middle of its 30° sector, at 15°, 45° and so on.
    g.lon = static_cast<float>(30 * n + 15);
    ring.glyphs.push_back(std::move(g));
  }
  ring.geometry = std::move(bounds);
  ring.radius = 1.0f;
  ring.order = 0;
  ring.kind = LayerKind::Signs;
  return ring;
}

namespace {

// Cusps on the zodiac of the bodies and angles, so a sidereal wheel keeps cusp 1 on the
// ascendant; the natal chart's own houses stay tropical.
Layer cusp_layer(const NatalChart& natal) {
  Layer cusps;
  cusps.name = "natal";
  Geometry::Angles cusp_angles;
  cusp_angles.values.reserve(12);
  cusps.glyphs.reserve(12);
  for (std::size_t i = 0; i < 12; ++i) {
    double c = natal.houses.cusps[i];
    // A sidereal chart shifts each tropical cusp by the ayanamsha and wraps it into [0, 2π).
    // Example: a cusp at 0.1 rad with an ayanamsha of 0.4 gives -0.3, then 2π - 0.3.
    if (natal.ayanamsha != 0.0) {
      c = std::fmod(c - natal.ayanamsha, TWO_PI);
      if (c < 0.0) c += TWO_PI;
    }
    const double d = c * RAD_TO_DEG;
    cusp_angles.values.push_back(static_cast<float>(d));
    Glyph g;
    g.key = "h" + std::to_string(i + 1);
    g.lon = static_cast<float>(d + 4.0);
    g.house = static_cast<std::uint8_t>(i + 1);
    cusps.glyphs.push_back(std::move(g));
  }
  cusps.geometry = std::move(cusp_angles);
  cusps.radius = 0.86f;
  cusps.order = 1;
  cusps.kind = LayerKind::Cusps;
  return cusps;
}

Layer body_layer(const NatalChart& natal) {
  Layer bodies;
  bodies.name = "natal";
  Geometry::Points points;
  points.points.reserve(natal.placements.size());
  bodies.glyphs.reserve(natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i) {
    const auto& p = natal.placements[i];
    // The longitude is converted to degrees but not reduced here.
    const float lon = static_cast<float>(p.longitude * RAD_TO_DEG);
    points.points.push_back({std::string(placement_name(natal, i)), std::string(placement_key(natal, i)), lon});
    Glyph g;
    g.key = std::string(placement_key(natal, i));
    // degree_in_sign is stored in radians, so it is converted before being printed with one
    // decimal.
    g.label = base::fixed_f64(p.degree_in_sign * RAD_TO_DEG, 1) + "°";
    g.lon = lon;
    g.house = p.house;
    // A body is drawn as retrograde exactly when its speed is negative; a speed of zero is not
    // retrograde.
    g.retrograde = p.speed < 0.0;
    bodies.glyphs.push_back(std::move(g));
  }
  bodies.geometry = std::move(points);
  bodies.radius = 0.72f;
  bodies.order = 2;
  bodies.kind = LayerKind::Bodies;
  return bodies;
}

Layer aspect_line_layer(const NatalChart& natal, const std::vector<Aspect>& aspects) {
  Layer lines;
  lines.name = "natal";
  Geometry::Lines segs;
  segs.lines.reserve(aspects.size());
  const auto ends = aspect_ends(natal, aspects);
  const std::size_t n = natal.placements.size();
  for (std::size_t k = 0; k < aspects.size(); ++k) {
    // Aspects with an unresolved end are dropped, so this layer can hold fewer lines than the
    // aspect list.
    if (ends[k].a >= n || ends[k].b >= n) continue;
    const Aspect& a = aspects[k];
    const double dev = std::fabs(a.delta);
    quorin_render::LineSeg s;
    s.aspect = std::string(quorin_astrology::aspect::key(a.kind));
    s.body_a = std::string(placement_key(natal, ends[k].a));
    s.body_b = std::string(placement_key(natal, ends[k].b));
    s.lon_a = static_cast<float>(natal.placements[ends[k].a].longitude * RAD_TO_DEG);
    s.lon_b = static_cast<float>(natal.placements[ends[k].b].longitude * RAD_TO_DEG);
    s.orb = static_cast<float>(dev);
    // Weight is 1 - orb/limit, clamped to [0.25, 1]. A square with an orb of 3.5° gives 0.5, and
    // an orb of 7° or more gives 0.25. A NaN orb also gives 0.25, because fmin returns 1 in that
    // case.
    s.weight = static_cast<float>(std::fmax(1.0 - std::fmin(dev / line_limit(a.kind), 1.0), 0.25));
    segs.lines.push_back(std::move(s));
  }
  lines.geometry = std::move(segs);
  lines.radius = 0.58f;
  lines.order = 3;
  lines.kind = LayerKind::AspectLines;
  return lines;
}

// The chart's identity, the title (the birthplace, else date and coordinates), angles and place.
void set_chart_frame(const quorin_model::Chart& chart, const NatalChart& natal, RenderModel& m) {
  const auto& b = chart.birth_data;
  m.chart_id = chart.id;
  m.label = chart.label;
  m.chart_kind = chart.kind;
  // A chart without a birthplace label gets a title built from its date and signed coordinates
  // instead.
  if (b.birthplace_label) {
    m.title = *b.birthplace_label;
  } else {
    m.title = fmt::format("{:04}-{:02}-{:02} · lat {}° · lon {}°", b.year, b.month, b.day,
                          signed_fixed2(b.latitude_deg), signed_fixed2(b.longitude_deg));
  }
  m.asc = static_cast<float>(natal.ascendant.longitude * RAD_TO_DEG);
  m.mc = static_cast<float>(natal.midheaven.longitude * RAD_TO_DEG);
  m.dsc = static_cast<float>(natal.descendant.longitude * RAD_TO_DEG);
  m.ic = static_cast<float>(natal.imum_coeli.longitude * RAD_TO_DEG);
  m.latitude = static_cast<float>(b.latitude_deg);
  m.longitude = static_cast<float>(b.longitude_deg);
  m.harmonic = 1;
}

}  // namespace

RenderModel build_render_model(const quorin_model::Chart& chart, const NatalChart& natal,
                               const std::vector<Aspect>& aspects, std::chrono::steady_clock::time_point start) {
  RenderModel m;
  // The four layers are pushed in the same order as their order fields 0 to 3.
  m.layers.reserve(4);
  m.layers.push_back(sign_ring_layer("natal"));
  m.layers.push_back(cusp_layer(natal));
  m.layers.push_back(body_layer(natal));
  m.layers.push_back(aspect_line_layer(natal, aspects));
  set_chart_frame(chart, natal, m);
  m.compute_ms = elapsed_ms(start);
  return m;
}

void annotate_dignities(const NatalChart& natal, RenderModel& model) {
  // Key → marker, the last placement of a key winning; keys and markers are static texts.
  std::vector<std::pair<std::string_view, std::string_view>> markers;
  markers.reserve(natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i) {
    const auto& p = natal.placements[i];
    // The sign index comes from the longitude in degrees divided by 30, wrapped into 0 to 11.
    const auto sign = base::saturating_cast<std::uint8_t>(std::floor(p.longitude * RAD_TO_DEG / 30.0)) % 12;
    if (auto d = dignity::essential_dignity(p.body, sign)) {
      const std::string_view key = placement_key(natal, i);
      auto it = std::find_if(markers.begin(), markers.end(), [&](const auto& m) { return m.first == key; });
      if (it != markers.end())
        it->second = dignity::marker(*d);
      else
        markers.emplace_back(key, dignity::marker(*d));
    }
  }
  for (Layer& layer : model.layers) {
    // Only body layers named "natal" are marked, so overlay body layers keep their glyphs
    // untouched.
    if (layer.name != "natal" || layer.kind != LayerKind::Bodies) continue;
    for (Glyph& g : layer.glyphs) {
      auto it = std::find_if(markers.begin(), markers.end(), [&](const auto& m) { return m.first == g.key; });
      // Glyphs whose key has no dignity keep whatever dignity they already had.
      if (it != markers.end()) g.dignity = std::string(it->second);
    }
  }
}

void sort_aspect_summary(RenderModel& model) {
  // Sorts the orbs with their positions and moves each row once, rather than shuffling rows of
  // four texts through a merge sort; the order is the same stable order.
  auto& rows = model.aspect_summary;
  // A NaN orb is never less than anything and every number is less than NaN, so NaN rows sort
  // last.
  const auto orb_less = [](double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
  };
  // The natal rows come from a search that already ordered them so: nothing to move then.
  if (std::is_sorted(rows.begin(), rows.end(),
                     [&](const quorin_render::AspectSummary& a, const quorin_render::AspectSummary& b) {
                       return orb_less(a.orb, b.orb);
                     }))
    return;
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(rows.size());
  // Each orb is paired with its row index, so only this small list is sorted; stable_sort keeps
  // equal orbs in their original order.
  for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(rows[i].orb, i);
  std::stable_sort(order.begin(), order.end(),
                   [&](const auto& a, const auto& b) { return orb_less(a.first, b.first); });
  std::vector<quorin_render::AspectSummary> sorted;
  sorted.reserve(rows.size());
  // Each row is moved exactly once into its new place, and the emptied vector is then replaced.
  for (const auto& [orb, i] : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

void populate_natal_aspect_summary(const NatalChart& natal, const std::vector<Aspect>& aspects, RenderModel& model) {
  const auto ends = aspect_ends(natal, aspects);
  const std::size_t n = natal.placements.size();
  // Rows are appended to any rows already in the summary, and the sort that follows orders all of
  // them together.
  model.aspect_summary.reserve(model.aspect_summary.size() + aspects.size());
  for (std::size_t k = 0; k < aspects.size(); ++k) {
    const Aspect& a = aspects[k];
    quorin_render::AspectSummary row;
    row.layer = "natal";
    // An unresolved end falls back to the generic body key, so the summary keeps aspects that the
    // line layer drops.
    row.body_a = ends[k].a < n ? std::string(placement_key(natal, ends[k].a)) : std::string(render_key(a.body_a));
    row.body_b = ends[k].b < n ? std::string(placement_key(natal, ends[k].b)) : std::string(render_key(a.body_b));
    row.aspect = std::string(quorin_astrology::aspect::key(a.kind));
    row.orb = std::fabs(a.delta);
    row.applying = a.applying;
    model.aspect_summary.push_back(std::move(row));
  }
  sort_aspect_summary(model);
}

void push_overlay_meta(RenderModel& model, std::string key, std::string title) {
  model.overlays.push_back({std::move(key), std::move(title)});
}

std::string_view overlay_key(const PipelineRequest& request) {
  static constexpr std::array<std::string_view, 12> kKeys{
      "transit",   "progression", "solar_arc", "synastry",    "planetary_return", "midpoints",
      "composite", "uranian",     "lots",      "fixed_stars", "topocentric",      "primary_directions"};
  // The tag is the variant index, and this table lists the same twelve variants in the same order.
  return kKeys[request.tag() % kKeys.size()];
}

std::string overlay_title(const PipelineRequest& request, std::size_t count) {
  using R = PipelineRequest;
  return std::visit(
      [count](const auto& r) -> std::string {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, R::Transit>) {
          return "Tránsito ahora";
        } else if constexpr (std::is_same_v<T, R::Progression>) {
          return fmt::format("Progresión {}a", base::fixed_f64(r.years, 1));
        } else if constexpr (std::is_same_v<T, R::SolarArc>) {
          return fmt::format("Solar Arc {}a", base::fixed_f64(r.years, 1));
        } else if constexpr (std::is_same_v<T, R::Synastry>) {
          return fmt::format("Sinastría · {}", r.other.label);
        } else if constexpr (std::is_same_v<T, R::PlanetaryReturn>) {
          // A body text that cannot be mapped is shown as it was given.
          const auto body = maps::map_body(r.body);
          std::string t = fmt::format("{} return {}a",
                                      body ? quorin_astrology::chart::display_name(*body) : std::string_view(r.body),
                                      base::fixed_f64(r.years, 0));
          // The offset is printed with its sign, so -3 adds " -3d" and 5 adds " +5d".
          if (r.day_offset != 0) t += fmt::format(" {:+}d", r.day_offset);
          return t;
        } else if constexpr (std::is_same_v<T, R::Midpoints>) {
          return "Midpoints ☉/☽";
        } else if constexpr (std::is_same_v<T, R::Composite>) {
          return fmt::format("Composite · {}", r.other.label);
        } else if constexpr (std::is_same_v<T, R::Uranian>) {
          // The count is read only by the Uranian, Lots and FixedStars titles.
          return count == 0 ? std::string("Uraniano · sin ejes") : fmt::format("Uraniano · {} ejes", count);
        } else if constexpr (std::is_same_v<T, R::Lots>) {
          return fmt::format("Lots · {}", count);
        } else if constexpr (std::is_same_v<T, R::FixedStars>) {
          return fmt::format("Estrellas fijas · {}", count);
        } else if constexpr (std::is_same_v<T, R::Topocentric>) {
          return "Topocéntrico (Polich-Page)";
        } else {
          // PrimaryDirections is the only variant left for this final branch.
          return fmt::format("RQ Direcciones · {}a · {}", base::fixed_f64(r.age, 1),
                             r.uses_ptolemy_key() ? "Ptolomeo" : "Naibod");
        }
      },
      request.value);
}

}  // namespace quorin_engine::bridge::overlays
