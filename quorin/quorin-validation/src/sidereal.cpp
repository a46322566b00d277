/*
 * Provides the obliquity of the ecliptic, conversion of true-equator vectors to ecliptic longitude
 * and latitude of date, and sidereal longitudes made by subtracting an ayanamsha. Each ayanamsha
 * is a fixed J2000 table offset plus general precession in longitude since J2000; obliquity with
 * nutation is used where it can be computed and the mean obliquity otherwise.
 */
#include "quorin_validation/sidereal.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/nutation.hpp"
#include "tt_centuries.hpp"

namespace quorin_validation {
namespace {

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::TWO_PI;

// Offsets in radians at J2000 for the ayanamsha indices; index 0 is the one lahiri_ayanamsha uses.
constexpr std::array<double, AYANAMSHA_COUNT> AYANAMSHA_J2000 = {
    0.416317269591447,  0.43173215090217837, 0.48540892802321894, 0.39107454969669864,
    0.3500025888559759, 0.41462687783444363, 0.4949022249295959,  0.3922615828093989,
};

using detail::centuries;

// A nutation failure falls back silently to the mean obliquity, so callers never see that error.
double obliquity_or_mean(const quorin_time::TT& tt) {
  auto eps = true_obliquity_iau2006a(tt);
  return eps ? *eps : mean_obliquity_iau2006(tt);
}

// General precession in longitude since J2000 (radians), without the J2000 offset.
double precession_in_longitude(double t) {
  // The polynomial is in arcseconds and vanishes at t = 0, so at J2000 the ayanamsha is just the
  // table offset.
  return (5028.796195 * t + 1.1054348 * t * t - 4.1938e-5 * t * t * t - 5.33e-5 * t * t * t * t +
          3.11e-7 * t * t * t * t * t) *
         ARCSEC_TO_RAD;
}

}  // namespace

// Horner evaluation in arcseconds of a polynomial in TT centuries; at t = 0 it gives 84381.406″.
double mean_obliquity_iau2006(const quorin_time::TT& tt) {
  const double t = centuries(tt);
  double arcsec = -4.34e-8;
  arcsec = arcsec * t - 5.76e-7;
  arcsec = arcsec * t + 0.0020034;
  arcsec = arcsec * t - 0.0001831;
  arcsec = arcsec * t - 46.836769;
  arcsec = arcsec * t + 84381.406;
  return arcsec * ARCSEC_TO_RAD;
}

std::expected<double, std::string> true_obliquity_iau2006a(const quorin_time::TT& tt) {
  auto nut = tt.nutation_iau2006a();
  if (!nut) return std::unexpected("nutation failed: " + nut.error().debug());
  return mean_obliquity_iau2006(tt) + nut->deps;
}

// Rotates about the x axis by the obliquity, keeping the equinox direction and turning the equator
// into the ecliptic.
quorin_core::Vector3 tet_equatorial_to_ecliptic_of_date(const quorin_core::Vector3& v, const quorin_time::TT& tt) {
  const double eps = obliquity_or_mean(tt);
  const double c = std::cos(eps), s = std::sin(eps);
  return {v.x, v.y * c + v.z * s, v.z * c - v.y * s};
}

std::pair<double, double> ecliptic_lon_lat(const quorin_core::Vector3& v) {
  double lon = std::atan2(v.y, v.x);
  if (lon < 0.0) lon += TWO_PI;
  // Longitude lies in [0, 2π); atan2 gives a latitude in [−π/2, π/2] and 0 for the zero vector.
  return {lon, std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y))};
}

double lahiri_ayanamsha(const quorin_time::TT& tt) {
  return precession_in_longitude(centuries(tt)) + AYANAMSHA_J2000[0];
}

double sidereal_longitude(std::uint8_t index, const quorin_core::Vector3& v, const quorin_time::TT& tt) {
  // The table has eight offsets; reading past it is never right, so no value is invented.
  if (index >= AYANAMSHA_COUNT) return std::numeric_limits<double>::quiet_NaN();
  const double eps = obliquity_or_mean(tt);
  double lon = std::atan2(v.y * std::cos(eps) + v.z * std::sin(eps), v.x);
  if (lon < 0.0) lon += TWO_PI;
  // Ecliptic longitude minus the ayanamsha, wrapped back into [0, 2π).
  const double a = precession_in_longitude(centuries(tt)) + AYANAMSHA_J2000[index];
  double r = std::fmod(lon - a, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

double lahiri_sidereal_longitude(const quorin_core::Vector3& v, const quorin_time::TT& tt) {
  return sidereal_longitude(0, v, tt);
}

}  // namespace quorin_validation
