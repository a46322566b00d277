#pragma once
// Overlays of another moment of the same life: transits of a given moment, the secondary
// progression, solar-arc directions and a planetary return, each a ring of bodies with its cross
// aspects to the natal chart as lines and summary rows.
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "quorin_astrology/birth_data.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/chart_config.hpp"
#include "quorin_astrology/synastry.hpp"
#include "quorin_core/location.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_render/model.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_engine::bridge::overlays {

using quorin_astrology::chart::NatalChart;
using quorin_astrology::synastry::SynastryAspect;

// The birth place of the natal inputs.
struct Place {
  quorin_core::Location location = quorin_core::Location::greenwich();
  static Place of(const quorin_astrology::birth_data::BirthData& birth) { return {birth.location}; }
};

// How one overlay that compares two charts is drawn.
struct CrossOverlayStyle {
  std::string_view layer;
  float ring_radius = 0.0f;
  std::uint32_t ring_order = 0;
  quorin_render::LayerKind ring_kind = quorin_render::LayerKind::Bodies;
  std::uint32_t lines_order = 0;
  float line_weight = 1.0f;  // factor on every line weight
  bool houses = true;        // glyphs carry their chart's house
};

// One summary row per aspect (keys of the placements the aspect joins, orb = |delta|, applying
// undetermined), then the whole summary sorted stably by orb.
void populate_cross_aspect_summary(const std::vector<SynastryAspect>& aspects, const NatalChart& first,
                                   const NatalChart& second, std::string_view layer, quorin_render::RenderModel& model);

// The ring of `other`'s bodies, the five major cross aspects from `natal` under the modern western
// orbs as lines, and their summary rows. Cannot fail.
void append_cross_overlay(const NatalChart& natal, const NatalChart& other, const CrossOverlayStyle& style,
                          quorin_render::RenderModel& model);

// Each builder leaves the model unchanged when it fails.
std::expected<void, EngineError> build_transit_overlay(const NatalChart& natal,
                                                       const quorin_astrology::chart_config::ChartConfig& settings,
                                                       const Place& place, const quorin_sky::Instant& now,
                                                       quorin_render::RenderModel& model);
std::expected<void, EngineError> build_progression_overlay(const NatalChart& natal, double years,
                                                           quorin_render::RenderModel& model);
std::expected<void, EngineError> build_solar_arc_overlay(const NatalChart& natal, double years,
                                                         quorin_render::RenderModel& model);
// The return of `body` to its natal place: the search starts 30 days before the birthday of that
// age, moved by `day_offset` days but never more than two years before the birth. The target is
// the natal place in the tropical frame of the search (zodiacal longitude plus the ayanamsha).
std::expected<void, EngineError> build_planetary_return_overlay(
    const NatalChart& natal, const quorin_astrology::chart_config::ChartConfig& settings, const Place& place,
    quorin_sky::Body body, double years, std::int64_t day_offset, quorin_render::RenderModel& model);

// The start of that return search.
quorin_sky::Instant return_search_start(const quorin_sky::Instant& birth, double years, std::int64_t day_offset);

}  // namespace quorin_engine::bridge::overlays
