/*
 * Computes a natal chart from birth data, a configuration and an ephemeris session. Sidereal time
 * gives the RAMC, and the true obliquity with the configured house system gives the houses and
 * angles. Each configured body's apparent position then becomes a placement. In a sidereal zodiac
 * the ayanamsha is subtracted from the angles and longitudes, while house membership is still
 * found from the tropical longitude. A south node can be mirrored from the first lunar node, and
 * angles can be formatted as chart text.
 */
#include "quorin_astrology/chart.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/location.hpp"
#include "quorin_sky/session.hpp"
#include "quorin_time/sidereal.hpp"
#include "quorin_validation/oracle.hpp"
#include "quorin_validation/sidereal.hpp"

namespace quorin_astrology::chart {
namespace {

using error::AstrologyError;
using quorin_core::PI;
using quorin_core::TWO_PI;

using quorin_core::RAD_TO_DEG;
constexpr double SIGN_WIDTH = 30.0 * quorin_core::DEG_TO_RAD;
using quorin_core::ARCSEC_TO_RAD;

// Remainder modulo 2π, made non-negative.
double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

struct SignPlace {
  std::uint8_t sign;
  double degree_in_sign;
};

// `x` already reduced; a value equal to 2π lands on sign 0, degree 0.
SignPlace sign_place(double x) {
  // Example: x = 75° gives k = 2, so the sign is 2 and the degree within it is 15°.
  const double k = std::floor(x / SIGN_WIDTH);
  // The saturating cast keeps a huge or infinite quotient from overflowing the integer conversion.
  const auto n = base::saturating_cast<std::int64_t>(k);
  return {static_cast<std::uint8_t>(((n % 12) + 12) % 12), x - k * SIGN_WIDTH};
}

AstrologyError ephemeris_failure(std::string text) {
  return AstrologyError(quorin_sky::SkyError::ephemeris(quorin_validation::OracleError::inner(std::move(text))));
}

// Precession of the sidereal zodiac since J2000 (arcseconds), for T in Julian centuries of TT.
double ayanamsha_drift_arcsec(double t) {
  // Horner form. At t = 0 the result is 0, so at J2000 the ayanamsha equals the table value
  // exactly.
  return ((((0.000000311 * t - 0.0000533) * t - 0.000041938) * t + 1.1054348) * t + 5028.796195) * t;
}

double ayanamsha_at(const chart_config::Zodiac& zodiac, const quorin_time::TT& tt) {
  const auto* sidereal = std::get_if<chart_config::Sidereal>(&zodiac);
  // A tropical zodiac gives 0, so the subtractions in compute leave longitudes and angles
  // unchanged.
  if (sidereal == nullptr) return 0.0;
  // Subtracting J2000 from jd1 first lets the large parts cancel before the fraction in jd2 is
  // added, which keeps precision.
  const double t = (tt.jd2() + (tt.jd1() - quorin_core::J2000)) / quorin_core::DAYS_PER_JULIAN_CENTURY;
  return chart_config::j2000_value(sidereal->ayanamsha) + ayanamsha_drift_arcsec(t) * ARCSEC_TO_RAD;
}

void set_longitude(Placement& p, double zodiacal) {
  // Stores the value as given. Callers pass an already reduced longitude, because sign_place
  // expects one.
  p.longitude = zodiacal;
  const SignPlace s = sign_place(zodiacal);
  p.sign = s.sign;
  p.degree_in_sign = s.degree_in_sign;
}

}  // namespace

Angle Angle::from_radians(double x) {
  const double lon = reduce(x);
  const SignPlace s = sign_place(lon);
  return Angle{lon, s.degree_in_sign, s.sign};
}

std::string Angle::to_chart_format() const {
  static constexpr std::array<std::string_view, 12> kSigns{"Ari", "Tau", "Gem", "Can", "Leo", "Vir",
                                                           "Lib", "Sco", "Sag", "Cap", "Aqu", "Pis"};
  const double deg = degree_in_sign * RAD_TO_DEG;
  const double whole_deg = std::floor(deg);
  // Example: 5.1193056° splits into 5°, then 7.158' which is 7', then 9.5".
  const double min = (deg - whole_deg) * 60.0;
  const double whole_min = std::floor(min);
  const double sec = (min - whole_min) * 60.0;
  std::string sec_text = base::fixed_f64(sec, 2);
  // Seconds are padded to five characters, as in "09.50", but only when the text starts with a
  // digit, so non-numeric text is left as it is.
  if (!sec_text.empty() && sec_text[0] >= '0' && sec_text[0] <= '9')
    while (sec_text.size() < 5) sec_text.insert(0, 1, '0');
  // The modulo on sign keeps the index inside the 12 names whatever value the field holds.
  return fmt::format("{:02}°{:02}'{}\" {}", base::saturating_cast<std::uint32_t>(whole_deg),
                     base::saturating_cast<std::uint32_t>(whole_min), sec_text, kSigns[sign % 12]);
}

std::expected<NatalChart, AstrologyError> NatalChart::compute(const birth_data::BirthData& birth,
                                                              const chart_config::ChartConfig& config,
                                                              const quorin_sky::EphemerisSession& session) {
  // Sidereal time from UT1 and TT, at the birth place's longitude.
  auto tt = birth.instant.tt();
  if (!tt) return std::unexpected(AstrologyError(tt.error()));
  auto ut1 = birth.instant.ut1();
  if (!ut1) return std::unexpected(AstrologyError(ut1.error()));
  const quorin_core::Location& location = birth.location;

  auto gast = quorin_time::GAST::from_ut1_and_tt(*ut1, *tt);
  if (!gast) return std::unexpected(ephemeris_failure("GAST: " + gast.error().debug()));
  // Local apparent sidereal time in hours, times π/12, gives radians: 6h becomes π/2.
  const double ramc = gast->to_last(location).angle.hours * PI / 12.0;

  tt = birth.instant.tt();
  if (!tt) return std::unexpected(AstrologyError(tt.error()));
  auto obliquity = quorin_validation::true_obliquity_iau2006a(*tt);
  if (!obliquity) return std::unexpected(ephemeris_failure("obliquity: " + obliquity.error()));

  auto houses = BASE_TRY(house_system::Houses::compute(config.house_system, ramc, location.latitude(), *obliquity));

  const double ayanamsha = ayanamsha_at(config.zodiac, *tt);

  NatalChart chart;
  // The angles are stored in the configured zodiac, and the descendant and imum coeli are the
  // points opposite the ascendant and midheaven.
  chart.ascendant = Angle::from_radians(houses.ascendant - ayanamsha);
  chart.midheaven = Angle::from_radians(houses.midheaven - ayanamsha);
  chart.descendant = Angle::from_radians(houses.ascendant + PI - ayanamsha);
  chart.imum_coeli = Angle::from_radians(houses.midheaven + PI - ayanamsha);

  std::optional<quorin_core::Location> observer;
  // An observer is passed to the session only when the configuration asks for topocentric
  // positions.
  if (config.topocentric) observer = location;
  const std::vector<Body>& bodies = config.bodies.bodies;
  // The extra slot is room for a possible south node.
  chart.placements.reserve(bodies.size() + 1);
  for (Body body : bodies) {
    auto pos = session.body_apparent(body, birth.instant, observer);
    // The first body that fails aborts the whole chart, and the error message carries that body's
    // name.
    if (!pos)
      return std::unexpected(
          AstrologyError::body_unavailable(std::string(display_name(body)) + ": " + pos.error().display()));
    Placement p;
    if (pos->horizon) p.horizon = std::pair{pos->horizon->altitude_rad, pos->horizon->azimuth_rad};
    set_longitude(p, reduce(pos->ecliptic.lon_rad - ayanamsha));
    p.latitude = pos->ecliptic.lat_rad;
    p.distance = pos->ecliptic.distance_km;
    p.speed = pos->rates.lon_rad_per_day;
    p.right_ascension = pos->equatorial.ra_rad;
    p.declination = pos->equatorial.dec_rad;
    p.body = body;
    // Houses were computed from tropical quantities, so membership uses the tropical longitude
    // rather than the sidereal one stored above.
    p.house = houses.house_containing(reduce(pos->ecliptic.lon_rad));
    chart.placements.push_back(p);
  }

  if (config.bodies.include_south_node) {
    const Placement* node = nullptr;
    for (const Placement& p : chart.placements) {
      // The first lunar node in placement order is mirrored, whether it is the mean or the true
      // node.
      if (p.body == Body::MeanNode || p.body == Body::TrueNode) {
        node = &p;
        break;
      }
    }
    if (node != nullptr) {
      Placement south;
      // The mirror is opposite in longitude and right ascension, has negated declination and
      // altitude, and has zero latitude and distance. It keeps the node's speed and its Body
      // value.
      set_longitude(south, reduce(node->longitude + PI));
      south.latitude = 0.0;
      south.distance = 0.0;
      south.speed = node->speed;
      south.right_ascension = reduce(node->right_ascension + PI);
      south.declination = -node->declination;
      if (node->horizon) south.horizon = std::pair{-node->horizon->first, reduce(node->horizon->second + PI)};
      south.body = node->body;
      // The ayanamsha is added back so the house lookup uses a tropical longitude, as for the
      // other bodies.
      south.house = houses.house_containing(reduce(south.longitude + ayanamsha));
      chart.placements.push_back(south);
    }
  }

  chart.config = config;
  chart.birth = birth;
  chart.houses = houses;
  chart.obliquity = *obliquity;
  chart.ramc = ramc;
  chart.ayanamsha = ayanamsha;
  return chart;
}

// Returns the first match, which for a node body is the node itself and not its mirror, or null
// when the body is absent.
const Placement* NatalChart::placement(Body body) const {
  for (const Placement& p : placements)
    if (p.body == body) return &p;
  return nullptr;
}

std::string_view display_name(Body b) {
  static constexpr std::array<std::string_view, quorin_sky::BODY_COUNT> kNames{
      "Sun",     "Moon",  "Mercury",   "Venus",     "Mars",        "Jupiter",     "Saturn", "Uranus",
      "Neptune", "Pluto", "Mean Node", "True Node", "Mean Lilith", "True Lilith", "Ceres",  "Pallas",
      "Juno",    "Vesta", "Chiron",    "Pholus",    "Eris",        "Sedna"};
  // Indexes the array by the Body value, so the names must follow the enum's order.
  return kNames[static_cast<std::size_t>(b)];
}

}  // namespace quorin_astrology::chart
