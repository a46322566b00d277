/*
 * Directs every natal placement to `age`, first direct and then converse. Each direction gets a
 * ring layer of glyphs, and the resulting points are collected. Those points are then matched
 * against the natal placements and the model's four angles to replace the model's RQ triggers. The
 * angles are read from the model, so it must already hold them when this runs.
 */
#include "direction_overlay.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/float_text.hpp"
#include "bridge.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_render/rq_triggers.hpp"

namespace quorin_engine::bridge::overlays {

namespace {

using quorin_core::normalize_two_pi;
using quorin_core::RAD_TO_DEG;
// Orb in degrees passed to compute_rq_triggers, with the tight orb; kMaxTriggers caps how many it
// may return.
constexpr float kOrb = 2.0f;
constexpr float kTightOrb = 0.083333336f;  // five minutes of arc
constexpr unsigned kMaxTriggers = 60;

// Maps any float degree into [0, 360), for example −10 → 350 and 725 → 5.
float reduce_deg(float v) {
  const float r = std::fmod(v, 360.0f);
  return r < 0.0f ? r + 360.0f : r;
}

}  // namespace

void build_primary_directions_overlay(const quorin_astrology::chart::NatalChart& natal, double age,
                                      quorin_astrology::primary_direction::DirectionKey key,
                                      quorin_render::RenderModel& model) {
  namespace rq = quorin_render::rq;
  std::vector<rq::DirectedPoint> directed;
  directed.reserve(2 * natal.placements.size());

  // Two passes, each ending with its own layer, so `directed` collects 2·N points, direct first.
  for (const bool converse : {false, true}) {
    quorin_render::Layer layer;
    layer.geometry = quorin_render::Geometry::Ring{};
    layer.name = converse ? "pd_converse" : "pd_direct";
    for (std::size_t i = 0; i < natal.placements.size(); ++i) {
      const auto& p = natal.placements[i];
      // Directed from right ascension and declination of date, so tropical: taken back onto the
      // chart's zodiac before it is drawn and compared with the zodiacal natal points.
      const double lon = quorin_astrology::primary_direction::directed_longitude(p.right_ascension, p.declination, age,
                                                                                 converse, key, natal.obliquity);
      // The glyph label shows two decimals, for example 123.456 → "123.46°".
      const float deg = reduce_deg(static_cast<float>(normalize_two_pi(lon - natal.ayanamsha) * RAD_TO_DEG));
      const std::string name(placement_key(natal, i));
      directed.push_back(
          {name, converse ? quorin_render::RqDirection::Converse : quorin_render::RqDirection::Direct, deg});
      quorin_render::Glyph g;
      g.key = name;
      g.label = base::fixed_f64(deg, 2) + "°";
      g.lon = deg;
      // Retrograde marks follow the natal speed, not the directed motion.
      g.retrograde = p.speed < 0.0;
      layer.glyphs.push_back(std::move(g));
    }
    // The direct ring gets order 10 and the converse ring order 11; both sit at radius 0.
    layer.radius = 0.0f;
    layer.order = converse ? 11 : 10;
    layer.kind = quorin_render::LayerKind::Bodies;
    model.layers.push_back(std::move(layer));
  }

  std::vector<rq::TargetPoint> targets;
  targets.reserve(natal.placements.size() + 4);
  // Natal targets are converted from radians only, with no ayanamsha change, because placements
  // already lie on the chart's zodiac.
  for (std::size_t i = 0; i < natal.placements.size(); ++i)
    targets.push_back(
        {std::string(placement_key(natal, i)), static_cast<float>(natal.placements[i].longitude * RAD_TO_DEG)});
  targets.push_back({"asc", model.asc});
  targets.push_back({"mc", model.mc});
  targets.push_back({"desc", model.dsc});
  targets.push_back({"ic", model.ic});
  model.rq_triggers = rq::compute_rq_triggers(directed, targets, kOrb, kTightOrb, kMaxTriggers);
}

}  // namespace quorin_engine::bridge::overlays
