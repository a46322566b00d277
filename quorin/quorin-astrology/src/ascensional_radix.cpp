/*
 * Builds an ascensional-radix figure from a natal chart. It lays out twelve cusps 30° apart,
 * starting a quarter turn past the chart's RAMC. For each placement it derives a longitude from
 * its right ascension, its declination and the birth latitude, using a pole found from the body's
 * share of its semi-arc. Placements that never cross the horizon at the birth latitude are
 * dropped, so there can be fewer positions than placements.
 */
#include "quorin_astrology/ascensional_radix.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "quorin_core/angle.hpp"

namespace quorin_astrology::ascensional_radix {

namespace {

using quorin_core::PI;
using quorin_core::TWO_PI;

constexpr double SIGN_WIDTH = 30.0 * quorin_core::DEG_TO_RAD;
constexpr double QUARTER = 90.0 * quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;

// Remainder modulo 2π, made non-negative.
double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

// floor(x / 30°) modulo 12 as 0..11.
std::uint8_t sector(double x) {
  // The double modulo maps negative counts into 0..11: x = −10° gives floor −1, and ((−1 % 12) +
  // 12) % 12 = 11.
  const auto n = base::saturating_cast<std::int64_t>(std::floor(x / SIGN_WIDTH));
  return static_cast<std::uint8_t>(((n % 12) + 12) % 12);
}

}  // namespace

AscensionalRadix ascensional_radix(const chart::NatalChart& natal) {
  AscensionalRadix out;
  out.ramc = natal.ramc;
  // Cusp k lies at RAMC + 90° + 30°·k. With RAMC 0, cusp 0 is at 90° and cusp 3 at 180°.
  for (std::size_t k = 0; k < 12; ++k)
    out.cusps[k] = reduce(natal.ramc + QUARTER + SIGN_WIDTH * static_cast<double>(k));

  const double phi = natal.birth.location.latitude();
  const double tan_phi = std::tan(phi);
  for (const chart::Placement& p : natal.placements) {
    const double alpha = p.right_ascension, tan_delta = std::tan(p.declination);
    // Ascensional difference; beyond ±1 the body never crosses the horizon.
    const double t = tan_delta * tan_phi;
    // When |t| > 1 the asin would be NaN, so these placements are skipped. The isnan test also
    // catches a NaN t.
    if (std::fabs(t) > 1.0 || std::isnan(std::asin(t))) continue;
    const double ad = std::asin(t);

    // Meridian distance is folded into (−π, π]. Its sign picks whether q is subtracted or added
    // when the longitude is formed below.
    double md = reduce(out.ramc - alpha);
    if (md > PI) md -= TWO_PI;
    const double u = std::fabs(md);
    const double dsa = PI / 2.0 + ad, nsa = PI / 2.0 - ad;
    // The body's share of its diurnal or nocturnal semi-arc from the upper meridian.
    const double ratio = dsa >= u ? u / dsa : (PI - u) / nsa;
    const double pole = std::atan(ratio * tan_phi);
    // The clamp keeps asin defined when rounding pushes the product just past ±1.
    const double q = std::asin(std::clamp(tan_delta * std::tan(pole), -1.0, 1.0));

    AscensionalPosition pos;
    pos.longitude = reduce(md < 0.0 ? alpha - q : alpha + q);
    const double whole = std::floor(pos.longitude / SIGN_WIDTH);
    pos.sign = sector(pos.longitude);
    // Unlike the chart's radians, degree_in_sign is stored here in degrees.
    pos.degree_in_sign = (pos.longitude - SIGN_WIDTH * whole) * RAD_TO_DEG;
    // Houses count 30° steps from cusp 0. A longitude of 100° with cusp 0 at 90° gives sector 0,
    // which is house 1.
    pos.house = static_cast<std::uint8_t>(sector(reduce(pos.longitude - out.cusps[0])) + 1);
    pos.body = p.body;
    out.positions.push_back(pos);
  }
  return out;
}

}  // namespace quorin_astrology::ascensional_radix
