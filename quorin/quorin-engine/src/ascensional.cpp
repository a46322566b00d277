/*
 * Builds the ascensional wheel and its corpus keys from the natal chart computed at offset 0. Both
 * entry points derive the ascensional radix from that chart, then pair each radix position with
 * the placement it came from, so keys and names match the natal wheel, including the south-node
 * mirror. render_ascensional stacks the sign ring, the twelve radix cusps and the bodies, then
 * fills the frame with the radix angles. combinaciones_ascensionales emits one sign key and one
 * house key per position.
 */
#include "quorin_engine/ascensional.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "bridge.hpp"
#include "natal_inputs.hpp"
#include "quorin_astrology/ascensional_radix.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine {
namespace {

using quorin_astrology::ascensional_radix::AscensionalRadix;
using quorin_astrology::chart::NatalChart;

using quorin_core::RAD_TO_DEG;

// Radians to degrees in single precision, reduced into [0, 360).
float reduced_deg(double rad) {
  const float d = static_cast<float>(rad * RAD_TO_DEG);
  // fmod keeps the sign of its argument, so -30° comes back as -30 and is shifted to 330.
  const float r = std::fmod(d, 360.0f);
  // A tiny negative remainder such as -1e-6 can round to exactly 360.0f once 360 is added, so
  // callers must still take the result modulo 360.
  return r < 0.0f ? r + 360.0f : r;
}

// The placement each position came from: positions keep placement order and only leave some out,
// so walking both lists by body pairs them (a node and its mirror are kept or left out together,
// their declinations being opposite).
std::vector<std::size_t> placement_of_positions(const NatalChart& natal, const AscensionalRadix& radix) {
  std::vector<std::size_t> out;
  std::size_t i = 0;
  // Example: placements [Sun, Moon, Node, Node mirror] and positions [Sun, Node, Node] give [0, 2,
  // 3].
  for (const auto& pos : radix.positions) {
    while (i < natal.placements.size() && natal.placements[i].body != pos.body) ++i;
    // If the body is not found, i equals placements.size() and that index is stored; it marks the
    // position as unpaired.
    out.push_back(i);
    // Stepping past the matched placement lets a second position of the same body, the mirror
    // after the node, pair with the next placement rather than the same one.
    if (i < natal.placements.size()) ++i;
  }
  return out;
}

std::string_view position_key(const NatalChart& natal, std::size_t placement, quorin_sky::Body body) {
  // An unpaired position falls back to the generic body key, so it cannot carry the south-node
  // key.
  return placement < natal.placements.size() ? bridge::placement_key(natal, placement) : bridge::render_key(body);
}

}  // namespace

std::expected<quorin_render::RenderModel, EngineError> render_ascensional(const quorin_model::Chart& chart) {
  const auto start = std::chrono::steady_clock::now();
  // A failed natal computation returns its EngineError unchanged; offset 0 keeps the stored birth
  // moment.
  auto computed = BASE_TRY(bridge::compute::compute_natal_chart(chart, 0));
  const NatalChart& natal = *computed.second;
  const AscensionalRadix radix = quorin_astrology::ascensional_radix::ascensional_radix(natal);

  quorin_render::RenderModel m;
  m.layers.push_back(bridge::overlays::sign_ring_layer("ascensional"));

  quorin_render::Layer cusps;
  cusps.name = "ascensional";
  quorin_render::Geometry::Angles angles;
  for (std::size_t k = 0; k < 12; ++k) {
    const float c = reduced_deg(radix.cusps[k]);
    angles.values.push_back(c);
    quorin_render::Glyph g;
    g.key = fmt::format("h{}", k + 1);
    // Each label sits 4° past its cusp line, the same offset cusp_layer uses for the natal wheel.
    g.lon = c + 4.0f;
    g.house = static_cast<std::uint8_t>(k + 1);
    cusps.glyphs.push_back(std::move(g));
  }
  cusps.geometry = std::move(angles);
  // Radius 0.86 and order 1 match the natal cusp layer, so the ascensional cusps take the same
  // ring.
  cusps.radius = 0.86f;
  cusps.order = 1;
  cusps.kind = quorin_render::LayerKind::Cusps;
  m.layers.push_back(std::move(cusps));

  quorin_render::Layer bodies;
  bodies.name = "ascensional";
  quorin_render::Geometry::Points points;
  const auto from = placement_of_positions(natal, radix);
  for (std::size_t j = 0; j < radix.positions.size(); ++j) {
    const auto& pos = radix.positions[j];
    // Key and name come from the paired placement when there is one, so the node and its mirror
    // get distinct keys.
    const std::string key(position_key(natal, from[j], pos.body));
    const std::string name(from[j] < natal.placements.size() ? bridge::placement_name(natal, from[j])
                                                             : quorin_astrology::chart::display_name(pos.body));
    const float lon = reduced_deg(pos.longitude);
    points.points.push_back({name, key, lon});
    quorin_render::Glyph g;
    g.key = key;
    g.label = base::fixed_f64(pos.degree_in_sign, 1) + "°";
    g.lon = lon;
    g.house = pos.house;
    bodies.glyphs.push_back(std::move(g));
  }
  bodies.geometry = std::move(points);
  bodies.radius = 0.72f;
  bodies.order = 2;
  bodies.kind = quorin_render::LayerKind::Bodies;
  m.layers.push_back(std::move(bodies));

  m.label = fmt::format("{} · rádix ascensional", chart.label);
  m.title = chart.birth_data.birthplace_label;
  m.chart_id = chart.id;
  m.chart_kind = chart.kind;
  m.latitude = static_cast<float>(chart.birth_data.latitude_deg);
  m.longitude = static_cast<float>(chart.birth_data.longitude_deg);
  m.harmonic = 1;
  // The ascendant is cusp 1 of the radix, and the midheaven is the RAMC itself, both reduced into
  // [0, 360).
  m.asc = reduced_deg(radix.cusps[0]);
  m.mc = reduced_deg(radix.ramc);
  const auto opposite = [](float x) {
    const float r = std::fmod(x + 180.0f, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
  };
  // The opposite angle is reduced again: an ascendant of 200° gives a descendant of 20°.
  m.dsc = opposite(m.asc);
  m.ic = opposite(m.mc);
  // The timing starts before the natal computation, so it includes that work.
  m.compute_ms = bridge::overlays::elapsed_ms(start);
  return m;
}

std::expected<std::vector<quorin_corpus::CombinacionId>, EngineError> combinaciones_ascensionales(
    const quorin_model::Chart& chart) {
  auto computed = BASE_TRY(bridge::compute::compute_natal_chart(chart, 0));
  const NatalChart& natal = *computed.second;
  const AscensionalRadix radix = quorin_astrology::ascensional_radix::ascensional_radix(natal);
  const auto from = placement_of_positions(natal, radix);

  std::vector<quorin_corpus::CombinacionId> out;
  // Exactly two keys are pushed per position, so this reserve is exact.
  out.reserve(radix.positions.size() * 2);
  for (std::size_t j = 0; j < radix.positions.size(); ++j) {
    const auto& pos = radix.positions[j];
    const std::string_view key = position_key(natal, from[j], pos.body);
    // The sign comes from the reduced longitude, so 95° gives floor(3.17) = 3, cancer; a value
    // rounded to 360.0f gives 12, which % 12 turns into aries.
    const auto sign = base::saturating_cast<std::uint32_t>(std::floor(reduced_deg(pos.longitude) / 30.0f)) % 12;
    out.push_back(quorin_corpus::CombinacionId::planeta_signo(key, bridge::sign_key(sign)));
    // The house is the radix position's own house, not the natal placement's.
    out.push_back(quorin_corpus::CombinacionId::PlanetaCasa{std::string(key), pos.house});
  }
  return out;
}

}  // namespace quorin_engine
