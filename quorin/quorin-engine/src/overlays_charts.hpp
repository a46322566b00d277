#pragma once
// Overlays of a second stored chart (synastry, composite) and of derived points (the Sun and
// Moon midpoints, nine bright fixed stars).
#include <array>
#include <cstddef>
#include <expected>
#include <string_view>

#include "quorin_astrology/chart.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::overlays {

struct FixedStar {
  std::string_view key;    // U+2726 and three letters
  std::string_view label;  // the star's name
  double longitude_j2000 = 0.0;  // ecliptic longitude, degrees
};

// Aldebaran, Regulus, Antares, Fomalhaut, Spica, Sirius, Algol, Vega, Pollux.
extern const std::array<FixedStar, 9> FIXED_STARS;

// The other chart's natal chart (natal cache, zero offset, its own settings) as a ring outside
// the natal one, with its major cross aspects as lines and summary rows.
std::expected<void, EngineError> build_synastry_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                        const quorin_model::Chart& other,
                                                        quorin_render::RenderModel& model);
// The composite chart with the other chart as an inner ring; "composite: …" when the body sets
// do not match.
std::expected<void, EngineError> build_composite_overlay(const quorin_astrology::chart::NatalChart& natal,
                                                         const quorin_model::Chart& other,
                                                         quorin_render::RenderModel& model);
// The nearer midpoint of every pair of placements that holds the Sun or the Moon.
void build_midpoints_overlay(const quorin_astrology::chart::NatalChart& natal, quorin_render::RenderModel& model);
// The stars precessed from J2000 by 50.29″ per year of the stored birth year; on a sidereal (or
// draconic) chart reduced by the natal chart's ayanamsha like its bodies. Returns the number of
// stars drawn.
std::size_t build_fixed_stars_overlay(const quorin_model::Chart& chart,
                                      const quorin_astrology::chart::NatalChart& natal,
                                      quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
