/*
 * Computes the ascendant, midheaven and twelve house cusps from RAMC, geographic latitude and
 * obliquity in radians. It refuses non-finite input and latitudes past a pole before calling the
 * quorin_validation house routines, and it builds Whole Sign cusps itself. house_containing then
 * finds which cusp-to-cusp arc holds a longitude.
 */
#include "quorin_astrology/house_system.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_validation/houses.hpp"

namespace quorin_astrology::house_system {
namespace {

namespace vh = quorin_validation::houses;
using quorin_core::TWO_PI;

using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;

// Result in [0, 2π). The last check covers a tiny negative remainder whose sum with 2π rounds to
// exactly 2π.
double norm_rad(double x) {
  double r = std::fmod(x, TWO_PI);
  if (r < 0.0) r += TWO_PI;
  if (r >= TWO_PI) r -= TWO_PI;
  return r;
}

// The house routines are public: inputs outside the sky give a reason instead of NaN cusps or
// cusps for a latitude that does not exist.
constexpr std::string_view NOT_FINITE = "RAMC, latitude and obliquity must be finite numbers";
constexpr std::string_view LATITUDE_BEYOND_POLE = "latitude must lie within ±90°";

}  // namespace

std::string_view to_string(HouseSystem s) {
  // Indexed by the enum's numeric value, so this order must match HouseSystem's.
  static constexpr std::array<std::string_view, 8> kNames{"WholeSign", "Equal",         "Porphyry", "Placidus",
                                                          "Koch",      "Regiomontanus", "Campanus", "PolichPage"};
  return kNames[static_cast<std::size_t>(s)];
}

std::expected<Houses, error::AstrologyError> Houses::compute(HouseSystem system, double ramc, double latitude,
                                                             double obliquity) {
  if (!std::isfinite(ramc) || !std::isfinite(latitude) || !std::isfinite(obliquity))
    return std::unexpected(error::AstrologyError::house_system_unavailable(NOT_FINITE));
  // The 1e-10° slack lets a latitude of exactly ±π/2 pass despite rounding in the degree
  // conversion.
  if (std::fabs(latitude) * RAD_TO_DEG > 90.0 + 1e-10)
    return std::unexpected(error::AstrologyError::house_system_unavailable(LATITUDE_BEYOND_POLE));
  Houses h;
  h.system = system;
  h.ascendant = vh::ascendant(ramc, latitude, obliquity);
  h.midheaven = vh::midheaven(ramc, obliquity);
  std::expected<vh::Cusps, std::string_view> cusps;
  switch (system) {
    case HouseSystem::WholeSign: {
      // k is the sign holding the ascendant, and cusp i starts sign k + i. For example, an
      // ascendant at 95° gives k = 3 and cusps 90°, 120°, …, with the last at 420° reduced to 60°.
      const auto k = base::saturating_cast<std::int32_t>(std::floor(h.ascendant * RAD_TO_DEG / 30.0));
      vh::Cusps c{};
      for (std::int32_t i = 0; i < 12; ++i)
        c[static_cast<std::size_t>(i)] =
            norm_rad(static_cast<double>(static_cast<std::int64_t>(k) + i) * 30.0 * DEG_TO_RAD);
      cusps = c;
      break;
    }
    case HouseSystem::Equal: cusps = vh::equal_houses(h.ascendant); break;
    case HouseSystem::Porphyry: cusps = vh::porphyry_houses(ramc, latitude, obliquity); break;
    case HouseSystem::Placidus: cusps = vh::placidus_houses(ramc, latitude, obliquity); break;
    case HouseSystem::Koch: cusps = vh::koch_houses(ramc, latitude, obliquity); break;
    case HouseSystem::Regiomontanus: cusps = vh::regiomontanus_houses(ramc, latitude, obliquity); break;
    case HouseSystem::Campanus: cusps = vh::campanus_houses(ramc, latitude, obliquity); break;
    case HouseSystem::PolichPage: cusps = vh::polich_page_houses(ramc, latitude, obliquity); break;
  }
  // A routine that cannot produce cusps (its string reason) becomes HouseSystemUnavailable
  // carrying that reason.
  if (!cusps) return std::unexpected(error::AstrologyError::house_system_unavailable(cusps.error()));
  h.cusps = *cusps;
  return h;
}

std::uint8_t Houses::house_containing(double longitude) const {
  const double lon = norm_rad(longitude);
  for (std::size_t k = 0; k < 12; ++k) {
    const double a = norm_rad(cusps[k]);
    const double b = norm_rad(cusps[(k + 1) % 12]);
    // When a cusp is greater than the next one, the arc crosses 0°. For example, cusps 330° and
    // 20° contain 350° through the lon >= a test.
    const bool inside = a <= b ? (a <= lon && lon < b) : (lon >= a || lon < b);
    if (inside) return static_cast<std::uint8_t>(k + 1);
  }
  // Reached only when no arc matches, for instance with a NaN longitude or NaN cusps.
  return 12;
}

}  // namespace quorin_astrology::house_system
