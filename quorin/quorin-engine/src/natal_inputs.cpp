/*
 * Turns a stored chart into engine inputs and a natal chart. The map functions translate stored
 * names and enums into the astrology engine's settings. build_natal_inputs validates the birth
 * data, builds the instant (moved by the time offset) and the place, and gathers those settings.
 * compute_natal_chart builds the inputs, then asks the natal cache first; only on a miss does it
 * fetch the shared session, compute, apply the draconic shift and store the result. The session
 * pointer and the cache are shared across calls and threads.
 */
#include "natal_inputs.hpp"

#include <atomic>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "base/result.hpp"
#include "natal_cache.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/location.hpp"
#include "quorin_sky/error.hpp"
#include "quorin_sky/instant.hpp"
#include "quorin_validation/oracle.hpp"

using quorin_core::DAYS_PER_SECOND;

namespace quorin_engine::bridge::maps {
namespace {

// Only the bytes A–Z change, so non-ASCII text such as UTF-8 multibyte sequences passes through
// untouched; the tables below hold only lower-case ASCII.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Several spellings map to one value: "Fagan-Bradley" lowers to "fagan-bradley" and matches here.
// An empty or unmatched name falls through to Lahiri, so this never fails.
Ayanamsha map_ayanamsha(std::string_view name) {
  const std::string n = ascii_lower(name);
  if (n == "fagan_bradley" || n == "fagan-bradley" || n == "faganbradley") return Ayanamsha::FaganBradley;
  if (n == "de_luce" || n == "deluce") return Ayanamsha::DeLuce;
  if (n == "raman") return Ayanamsha::Raman;
  if (n == "ushashashi") return Ayanamsha::Ushashashi;
  if (n == "krishnamurti") return Ayanamsha::Krishnamurti;
  if (n == "djwhal_khul" || n == "djwhalkhul") return Ayanamsha::DjwhalKhul;
  if (n == "yukteshwar") return Ayanamsha::Yukteshwar;
  return Ayanamsha::Lahiri;
}

quorin_astrology::chart_config::Zodiac map_zodiac(quorin_model::Zodiac zodiac,
                                                  const std::optional<std::string>& ayanamsha) {
  using namespace quorin_astrology::chart_config;
  // Tropical and Draconic both take this branch; the draconic case is carried separately in
  // NatalInputs.draconic.
  if (zodiac != quorin_model::Zodiac::Sidereal) return Tropical{};
  return Sidereal{map_ayanamsha(ayanamsha ? std::string_view(*ayanamsha) : std::string_view("lahiri"))};
}

quorin_astrology::house_system::HouseSystem map_house_system(quorin_model::HouseSystem system) {
  using E = quorin_astrology::house_system::HouseSystem;
  using S = quorin_model::HouseSystem;
  switch (system) {
    case S::Placidus: return E::Placidus;
    case S::Koch: return E::Koch;
    case S::Regiomontanus: return E::Regiomontanus;
    case S::Campanus: return E::Campanus;
    case S::Porphyry: return E::Porphyry;
    case S::Equal: return E::Equal;
    case S::WholeSign: return E::WholeSign;
    case S::Topocentrico: return E::PolichPage;
  }
  // Reached only when the value matches no case, such as an out-of-range enum value, which then
  // computes as Placidus.
  return E::Placidus;
}

std::optional<Body> map_body(std::string_view key) {
  const std::string k = ascii_lower(key);
  static constexpr std::pair<std::string_view, Body> kTable[] = {
      {"sun", Body::Sun},
      {"moon", Body::Moon},
      {"mercury", Body::Mercury},
      {"venus", Body::Venus},
      {"mars", Body::Mars},
      {"jupiter", Body::Jupiter},
      {"saturn", Body::Saturn},
      {"uranus", Body::Uranus},
      {"neptune", Body::Neptune},
      {"pluto", Body::Pluto},
      {"mean_node", Body::MeanNode},
      {"meannode", Body::MeanNode},
      {"true_node", Body::TrueNode},
      {"truenode", Body::TrueNode},
      {"lilith", Body::MeanLilith},
      {"mean_lilith", Body::MeanLilith},
      {"true_lilith", Body::TrueLilith},
      {"ceres", Body::Ceres},
      {"pallas", Body::Pallas},
      {"juno", Body::Juno},
      {"vesta", Body::Vesta},
  };
  // Linear scan over 21 entries where the first exact match wins; an unknown key gives nullopt,
  // which map_body_set drops.
  for (const auto& [name, body] : kTable)
    if (k == name) return body;
  return std::nullopt;
}

BodySet map_body_set(const quorin_model::StoredChartConfig& settings) {
  std::vector<Body> bodies;
  // Unknown keys are dropped silently: ["Sun", "chiron", "MOON"] gives Sun then Moon.
  for (const std::string& key : settings.bodies)
    if (auto b = map_body(key)) bodies.push_back(*b);
  if (bodies.empty()) return BodySet::classical_modern();
  BodySet set;
  set.bodies = std::move(bodies);
  set.include_south_node = settings.include_south_node;
  // The Lilith and asteroid additions are applied in this order, on top of the listed bodies and
  // the south-node flag set above.
  if (settings.include_lilith) set = std::move(set).with_lilith();
  if (settings.include_main_belt_asteroids) set = std::move(set).with_main_belt_asteroids();
  return set;
}

}  // namespace quorin_engine::bridge::maps

namespace quorin_engine::bridge::compute {
namespace {

// A place the validation lets through but the geodetic model refuses (an altitude out of range)
// fails with the text the chart computation has always given for it.
EngineError unusable_location(const quorin_core::AstroError& e) {
  // The message is built from the inside out: the location error's debug text becomes an oracle
  // error, then a sky ephemeris error, then an astrology error whose debug text follows the
  // "NatalChart::compute: " prefix.
  const quorin_astrology::error::AstrologyError inner(
      quorin_sky::SkyError::ephemeris(quorin_validation::OracleError::inner("Location: " + e.debug())));
  return EngineError::backend("NatalChart::compute: " + inner.debug());
}

}  // namespace

std::expected<NatalInputs, EngineError> build_natal_inputs(const quorin_model::Chart& chart,
                                                           std::int64_t offset_seconds) {
  // Model validation runs first, so its error wins over the range checks and over any instant or
  // location failure.
  if (auto v = chart.validate(); !v) return std::unexpected(EngineError::model(v.error()));
  const quorin_model::StoredBirthData& b = chart.birth_data;
  // Each of these four fields is narrowed to std::uint8_t below. Checking above 255 first means a
  // value such as 300 is reported instead of wrapping to 44.
  if (b.month > 255) return std::unexpected(EngineError::backend(fmt::format("mes fuera de u8: {}", b.month)));
  if (b.day > 255) return std::unexpected(EngineError::backend(fmt::format("día fuera de u8: {}", b.day)));
  if (b.hour > 255) return std::unexpected(EngineError::backend(fmt::format("hora fuera de u8: {}", b.hour)));
  if (b.minute > 255) return std::unexpected(EngineError::backend(fmt::format("minuto fuera de u8: {}", b.minute)));

  auto instant = quorin_sky::Instant::from_civil_local(
      b.year, static_cast<std::uint8_t>(b.month), static_cast<std::uint8_t>(b.day), static_cast<std::uint8_t>(b.hour),
      static_cast<std::uint8_t>(b.minute), b.second, b.tz_offset_minutes);
  if (!instant) return std::unexpected(EngineError::backend("Instant::from_civil_local: " + instant.error().debug()));
  quorin_sky::Instant at = *instant;
  // Only jd2 moves and jd1 is kept, which follows the split of a two-part Julian date. An offset
  // of 3600 s adds 3600 × DAYS_PER_SECOND days; a zero offset leaves the instant as built.
  if (offset_seconds != 0)
    at = quorin_sky::Instant(at.jd1(), at.jd2() + static_cast<double>(offset_seconds) * DAYS_PER_SECOND);

  auto location = quorin_core::Location::from_degrees(b.latitude_deg, b.longitude_deg, b.altitude_m);
  if (!location) return std::unexpected(unusable_location(location.error()));

  NatalInputs in;
  in.birth.name = b.subject_name;
  // The birthplace label is never passed to the computation, and positions are computed without
  // the topocentric correction.
  in.birth.birthplace = std::nullopt;
  in.birth.instant = at;
  in.birth.location = *location;
  in.config.bodies = maps::map_body_set(chart.config);
  in.config.topocentric = false;
  in.config.house_system = maps::map_house_system(chart.config.house_system);
  in.config.zodiac = maps::map_zodiac(chart.config.zodiac, chart.config.ayanamsha);
  // Draconic is only recorded here, since the zodiac above maps it to Tropical;
  // compute_natal_chart applies the shift after computing.
  in.draconic = chart.config.zodiac == quorin_model::Zodiac::Draconic;
  return in;
}

namespace {

// Set once and never replaced, so a reference handed out stays valid until the process ends.
std::atomic<const quorin_sky::EphemerisSession*> g_session{nullptr};
std::mutex g_session_mutex;

}  // namespace

std::expected<std::reference_wrapper<const quorin_sky::EphemerisSession>, EngineError> session() {
  // Fast path: once the pointer is published, it is read with acquire ordering and no lock is
  // taken.
  if (const auto* s = g_session.load(std::memory_order_acquire)) return std::cref(*s);
  // Opened outside the lock; when another thread got there first this one is dropped.
  auto opened = quorin_sky::EphemerisSession::open(quorin_sky::SessionConfig{});
  if (!opened) return std::unexpected(EngineError::backend("EphemerisSession::open: " + opened.error().debug()));
  std::lock_guard lock(g_session_mutex);
  // Checked again under the lock because another thread may have stored a session after the first
  // load. In that case this thread's freshly opened session is destroyed along with `opened`. The
  // stored object is never deleted.
  if (g_session.load(std::memory_order_relaxed) == nullptr)
    g_session.store(new quorin_sky::EphemerisSession(std::move(*opened)), std::memory_order_release);
  return std::cref(*g_session.load(std::memory_order_acquire));
}

std::expected<void, EngineError> apply_draconic(NatalChart& chart, const quorin_sky::EphemerisSession& s) {
  using quorin_astrology::chart::Angle;
  // The shift always uses the mean node, at the chart's own instant.
  auto node = s.body_apparent(quorin_sky::Body::MeanNode, chart.birth.instant);
  if (!node) return std::unexpected(EngineError::backend("draconic: " + node.error().debug()));
  const double shift = node->ecliptic.lon_rad;
  for (auto& p : chart.placements) {
    // Example: with the mean node at 100° and the Sun at 130° tropical, the draconic Sun is at
    // 30°. Its sign and degree-in-sign are recomputed by Angle::from_radians from the shifted
    // value.
    const Angle a = Angle::from_radians(p.longitude - shift);
    p.longitude = a.longitude;
    p.sign = a.sign;
    p.degree_in_sign = a.degree_in_sign;
  }
  // The four angles move by the same amount; the house numbers on the placements are left as
  // computed.
  chart.ascendant = Angle::from_radians(chart.ascendant.longitude - shift);
  chart.midheaven = Angle::from_radians(chart.midheaven.longitude - shift);
  chart.descendant = Angle::from_radians(chart.descendant.longitude - shift);
  chart.imum_coeli = Angle::from_radians(chart.imum_coeli.longitude - shift);
  // Adding the same amount keeps longitude + ayanamsha at the tropical value. is_draconic in the
  // overlays relies on this non-zero ayanamsha on a tropical configuration.
  chart.ayanamsha += shift;
  return {};
}

std::expected<std::pair<NatalInputs, SharedNatalChart>, EngineError> compute_natal_chart(
    const quorin_model::Chart& chart, std::int64_t offset_seconds) {
  // Inputs are built before the cache lookup, so invalid data fails even when a matching chart is
  // cached, and the caller always gets current inputs.
  auto inputs = BASE_TRY(build_natal_inputs(chart, offset_seconds));
  const natal_cache::CacheKey key = natal_cache::cache_key(chart.birth_data, chart.config, offset_seconds);
  // A hit returns without fetching the ephemeris session.
  if (auto hit = natal_cache::get(key)) return std::pair{std::move(inputs), std::move(*hit)};

  auto s = BASE_TRY(session());
  auto natal = NatalChart::compute(inputs.birth, inputs.config, s.get());
  if (!natal) return std::unexpected(EngineError::backend("NatalChart::compute: " + natal.error().debug()));
  // The shift happens before insertion, so the cache holds the draconic chart and a later hit
  // needs no further work.
  if (inputs.draconic) {
    BASE_TRY(apply_draconic(*natal, s.get()));
  }
  SharedNatalChart shared = std::make_shared<const NatalChart>(std::move(*natal));
  // Only successful charts reach the cache; every early return above leaves it unchanged.
  natal_cache::insert(key, shared);
  return std::pair{std::move(inputs), std::move(shared)};
}

}  // namespace quorin_engine::bridge::compute
