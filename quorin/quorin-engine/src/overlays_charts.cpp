/*
 * Builds render layers from a second stored chart or from points derived from the natal chart.
 * Synastry and composite fetch the other chart through compute_natal_chart at zero offset, so they
 * share the natal cache. Midpoints and fixed stars use only data already at hand. Each builder
 * appends its layers to the model and leaves earlier layers in place.
 */
#include "overlays_charts.hpp"

#include <cmath>
#include <string>

#include "base/result.hpp"
#include "bridge.hpp"
#include "natal_inputs.hpp"
#include "overlays_time.hpp"
#include "quorin_astrology/composite.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge::overlays {
namespace {

using quorin_render::Glyph;
using quorin_render::Layer;
using quorin_render::LayerKind;

using quorin_core::RAD_TO_DEG;

// Each ring layer in this file starts from this helper; the caller adds the glyphs.
Layer ring_layer(std::string name, float radius, std::uint32_t order, LayerKind kind) {
  Layer l;
  l.geometry = quorin_render::Geometry::Ring{};
  l.name = std::move(name);
  l.radius = radius;
  l.order = order;
  l.kind = kind;
  return l;
}

bool is_luminary(quorin_sky::Body b) { return b == quorin_sky::Body::Sun || b == quorin_sky::Body::Moon; }

}  // namespace

const std::array<FixedStar, 9> FIXED_STARS{{
    {"\u2726Ald", "Aldebaran", 69.79},
    {"\u2726Reg", "Regulus", 149.83},
    {"\u2726Ant", "Antares", 249.77},
    {"\u2726Fom", "Fomalhaut", 333.87},
    {"\u2726Spi", "Spica", 203.84},
    {"\u2726Sir", "Sirius", 104.1},
    {"\u2726Alg", "Algol", 56.18},
    {"\u2726Veg", "Vega", 285.31},
    {"\u2726Pol", "Pollux", 113.27},
}};

std::expected<void, EngineError> build_synastry_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                        const quorin_model::Chart& other,
                                                        quorin_render::RenderModel& model) {
  // Any failure of the other chart (validation, instant, place, computation) returns through
  // BASE_TRY before anything is added to the model.
  auto computed = BASE_TRY(compute::compute_natal_chart(other, 0));
  append_cross_overlay(natal, *computed.second, {"synastry", 0.82f, 10, LayerKind::OuterBodies, 11, 0.85f, true},
                       model);
  return {};
}

std::expected<void, EngineError> build_composite_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                         const quorin_model::Chart& other,
                                                         quorin_render::RenderModel& model) {
  auto computed = BASE_TRY(compute::compute_natal_chart(other, 0));
  // The layer is added only after composite succeeds, so a mismatch leaves the model untouched.
  auto comp = quorin_astrology::composite::composite(natal, *computed.second);
  if (!comp) return std::unexpected(EngineError::backend("composite: " + comp.error().debug()));
  Layer ring = ring_layer("composite", 0.36f, 15, LayerKind::Bodies);
  ring.glyphs.reserve(comp->placements.size());
  for (std::size_t i = 0; i < comp->placements.size(); ++i) {
    const auto& p = comp->placements[i];
    Glyph g;
    // Same bodies at the same indices in both charts, so the natal chart names the placement.
    g.key = std::string(placement_key(natal, i));
    g.label = "composite " + std::string(placement_name(natal, i));
    g.lon = static_cast<float>(p.position.longitude * RAD_TO_DEG);
    g.house = p.house;
    ring.glyphs.push_back(std::move(g));
  }
  model.layers.push_back(std::move(ring));
  return {};
}

void build_midpoints_overlay(const quorin_astrology::chart::NatalChart& natal, quorin_render::RenderModel& model) {
  Layer ring = ring_layer("midpoints", 0.62f, 14, LayerKind::Midpoints);
  const std::size_t n = natal.placements.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Only pairs holding the Sun or the Moon remain, and j > i counts each pair once.
      if (!is_luminary(natal.placements[i].body) && !is_luminary(natal.placements[j].body)) continue;
      const float a = static_cast<float>(natal.placements[i].longitude * RAD_TO_DEG);
      const float b = static_cast<float>(natal.placements[j].longitude * RAD_TO_DEG);
      const float h = (a + b) * 0.5f;
      // The nearer midpoint: 10° and 50° give 30°. For 350° and 10° the gap is 340° > 180°, so h =
      // 180° moves to 360°, which fmod brings to 0°.
      float mid = std::fabs(a - b) > 180.0f ? h + 180.0f : h;
      mid = std::fmod(mid, 360.0f);
      // fmod keeps the sign of its argument, so a negative result is lifted into [0, 360).
      if (mid < 0.0f) mid += 360.0f;
      Glyph g;
      g.key = std::string(placement_key(natal, i)) + "/" + std::string(placement_key(natal, j));
      g.label = std::string(placement_name(natal, i)) + "/" + std::string(placement_name(natal, j));
      g.lon = mid;
      ring.glyphs.push_back(std::move(g));
    }
  }
  model.layers.push_back(std::move(ring));
}

std::size_t build_fixed_stars_overlay(const quorin_model::Chart& chart,
                                      const quorin_astrology::chart::NatalChart& natal,
                                      quorin_render::RenderModel& model) {
  // Precession of 50.29″/3600 = 0.0139694° per year since 2000, minus the natal ayanamsha in
  // degrees; only the birth year counts, not the date. Example: a tropical chart (ayanamsha 0)
  // born in 2024 shifts by 24 × 0.0139694 = 0.3353°, so Aldebaran at 69.79° is drawn at 70.13°.
  const double shift =
      (static_cast<double>(chart.birth_data.year) - 2000.0) * 0.013969444444444444 - natal.ayanamsha * RAD_TO_DEG;
  Layer ring = ring_layer("fixed_stars", 1.04f, 16, LayerKind::FixedStars);
  ring.glyphs.reserve(FIXED_STARS.size());
  for (const FixedStar& star : FIXED_STARS) {
    double lon = std::fmod(star.longitude_j2000 + shift, 360.0);
    if (lon < 0.0) lon += 360.0;
    Glyph g;
    g.key = std::string(star.key);
    g.label = std::string(star.label);
    g.lon = static_cast<float>(lon);
    ring.glyphs.push_back(std::move(g));
  }
  model.layers.push_back(std::move(ring));
  // The count is the table size, which run_overlay uses for the title.
  return FIXED_STARS.size();
}

}  // namespace quorin_engine::bridge::overlays
