#pragma once
// From a stored chart to a natal chart: the stored settings mapped onto the astrology engine's,
// the birth moment turned into an instant, the one ephemeris session the engine shares, and the
// natal chart itself, served from the natal cache when the same inputs were computed before.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quorin_astrology/birth_data.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/chart_config.hpp"
#include "quorin_astrology/house_system.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_engine::bridge::maps {

using quorin_astrology::chart_config::Ayanamsha;
using quorin_astrology::chart_config::BodySet;
using quorin_sky::Body;

// Stored zodiac plus the optional ayanamsha name. Only a sidereal zodiac reads the name (absent
// means "lahiri"); it is lower-cased (ASCII) and unknown names become Lahiri. Tropical and
// draconic both give Tropical: the draconic shift is applied to the computed chart (see
// `compute::NatalInputs::draconic`).
quorin_astrology::chart_config::Zodiac map_zodiac(quorin_model::Zodiac zodiac,
                                                  const std::optional<std::string>& ayanamsha);
// Lower-cased (ASCII) ayanamsha name to its value; anything unknown is Lahiri.
Ayanamsha map_ayanamsha(std::string_view name);
// "topocentrico" is Polich-Page.
quorin_astrology::house_system::HouseSystem map_house_system(quorin_model::HouseSystem system);
// The recognised stored body keys in order (duplicates kept) with the three switches; when no key
// is recognised, the classical-modern set and the switches ignored.
BodySet map_body_set(const quorin_model::StoredChartConfig& settings);
// Case-insensitive (ASCII) body key; "north_node", "south_node", "chiron", … give none.
std::optional<Body> map_body(std::string_view key);

}  // namespace quorin_engine::bridge::maps

namespace quorin_engine::bridge::compute {

using quorin_astrology::chart::NatalChart;

// What the astrology code needs to compute one stored chart at one time offset.
struct NatalInputs {
  quorin_astrology::chart_config::ChartConfig config;
  quorin_astrology::birth_data::BirthData birth;
  // The stored zodiac is draconic: after the tropical computation every zodiacal longitude is
  // taken from the mean lunar node (apply_draconic).
  bool draconic = false;
  friend bool operator==(const NatalInputs&, const NatalInputs&) = default;
};

// Natal charts are shared read-only between the cache and every caller that received one.
using SharedNatalChart = std::shared_ptr<const NatalChart>;

// Validation, the u8 range of month, day, hour and minute, the instant (moved by the offset),
// the place, then the mapped settings. Errors: `Model`, or `Backend` with "mes fuera de u8: 300",
// "Instant::from_civil_local: …", "NatalChart::compute: … Location: …" (an altitude the geodetic
// model refuses).
std::expected<NatalInputs, EngineError> build_natal_inputs(const quorin_model::Chart& chart,
                                                           std::int64_t offset_seconds);

// The process-wide session on the built-in theories, opened on first use. A failed opening is
// not remembered, so the next call tries again. Safe from any thread.
std::expected<std::reference_wrapper<const quorin_sky::EphemerisSession>, EngineError> session();

// Draconic zodiac: every placement and angle moved back by the mean node's tropical longitude at
// the chart's moment, which is added to `ayanamsha` so that zodiacal + ayanamsha stays tropical.
// Houses stay tropical and house numbers unchanged.
std::expected<void, EngineError> apply_draconic(NatalChart& chart, const quorin_sky::EphemerisSession& session);

// The natal chart of the stored chart at the offset, from the natal cache when possible; failures
// are never cached. The inputs are always built afresh.
std::expected<std::pair<NatalInputs, SharedNatalChart>, EngineError> compute_natal_chart(
    const quorin_model::Chart& chart, std::int64_t offset_seconds);

}  // namespace quorin_engine::bridge::compute
