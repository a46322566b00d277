/*
 * Turns the geocentric apparent place into a topocentric one and into altitude and azimuth. The
 * observer's geodetic location is taken to Earth-fixed coordinates on the WGS84 ellipsoid and
 * rotated by GAST into the true equator and equinox of date, the frame corrected_state returns for
 * the full apparent corrections, and then subtracted from the body's geocentric vector. The
 * apparent path needs a kernel-backed oracle, because corrected_state rejects light time without
 * one.
 */
#include "quorin_validation/topocentric.hpp"

#include <cmath>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/sidereal.hpp"
#include "tdb_dates.hpp"

namespace quorin_validation {

namespace {

using quorin_core::Location;
using quorin_core::Vector3;

// Ellipsoid semi-major axis in metres and 1 − e², used for the prime-vertical radius and the z
// coordinate.
constexpr double WGS84_A_M = 6378137.0;
constexpr double WGS84_ONE_MINUS_E2 = 0.9933056200098587;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::naif::EARTH;

// All three corrections on, which selects the full apparent path in the true equator of date.
const Corrections APPARENT{true, true, true};

using Dates = detail::TdbDates;
using detail::dates_from_tdb;

}  // namespace

std::expected<Vector3, OracleError> observer_position_tet_km(const Location& location, const quorin_time::UT1& ut1,
                                                             const quorin_time::TT& tt) {
  const double phi = location.latitude();
  const double lambda = location.longitude();
  const double h = location.height();
  auto gast = quorin_time::GAST::from_ut1_and_tt(ut1, tt);
  if (!gast) return std::unexpected(OracleError::inner("GAST: " + gast.error().debug()));
  const double theta = gast->angle.radians();

  const double cphi = std::cos(phi), sphi = std::sin(phi);
  // n is the prime-vertical radius of curvature; at latitude 0 it equals the semi-major axis, so x
  // is (a + h)·cos λ in km.
  const double n = WGS84_A_M / std::sqrt(cphi * cphi + WGS84_ONE_MINUS_E2 * sphi * sphi);
  const double x = (n + h) * cphi * std::cos(lambda) / 1000.0;
  const double y = (n + h) * cphi * std::sin(lambda) / 1000.0;
  const double z = (WGS84_ONE_MINUS_E2 * n + h) * sphi / 1000.0;
  // Rotating the Earth-fixed vector by GAST about the pole puts it in the true equator and equinox
  // of date, the frame of the apparent geocentric vector.
  const double ct = std::cos(theta), st = std::sin(theta);
  return Vector3{x * ct - y * st, x * st + y * ct, z};
}

std::pair<double, double> alt_az_from_topocentric(const Vector3& v, double latitude_rad, double last_rad) {
  const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const double dec = std::asin(v.z / r);
  const double ra = std::atan2(v.y, v.x);
  // The hour angle is local apparent sidereal time minus right ascension, both in radians.
  const double ha = last_rad - ra;
  const double cphi = std::cos(latitude_rad), sphi = std::sin(latitude_rad);
  const double cdec = std::cos(dec), sdec = std::sin(dec);
  const double altitude = std::asin(cphi * cdec * std::cos(ha) + sphi * sdec);
  // Azimuth is counted from north through east: at ha = 0 with declination below the latitude it
  // comes out as π, due south, and it is wrapped into [0, 2π).
  double azimuth = std::atan2(-std::sin(ha) * cdec, cphi * sdec - sphi * cdec * std::cos(ha));
  if (azimuth < 0.0) azimuth += quorin_core::TWO_PI;
  return {altitude, azimuth};
}

std::expected<StateVector, OracleError> apparent_topocentric_state(const Oracle& oracle, std::int32_t target,
                                                                   double jd_tdb, const Location& location,
                                                                   double delta_t_s) {
  // The light time is solved from the geocenter, and only afterwards is the observer's offset
  // taken off the position.
  auto geocentric = BASE_TRY(oracle.corrected_state(target, EARTH, jd_tdb, Frame::TrueEquatorEquinoxOfDate, APPARENT));
  auto dates = BASE_TRY(dates_from_tdb(jd_tdb, delta_t_s));
  auto observer = BASE_TRY(observer_position_tet_km(location, dates.ut1, dates.tt));
  const Vector3& p = geocentric.position;
  // The observer's own motion is not taken off the velocity.
  return StateVector{{p.x - observer.x, p.y - observer.y, p.z - observer.z}, geocentric.velocity};
}

std::expected<StateVector, OracleError> apparent_topocentric_with_kernel(
    const std::optional<std::filesystem::path>& kernel_path, std::int32_t target, double jd_tdb,
    const Location& location, double delta_t_s) {
  // A fresh oracle is created, and its kernel opened, on every call; with no path the apparent
  // query fails inside corrected_state.
  auto oracle = BASE_TRY(Oracle::create(kernel_path));
  return apparent_topocentric_state(oracle, target, jd_tdb, location, delta_t_s);
}

std::expected<std::pair<double, double>, OracleError> apparent_alt_az(const Oracle& oracle, std::int32_t target,
                                                                      double jd_tdb, const Location& location,
                                                                      double delta_t_s) {
  auto topocentric = BASE_TRY(apparent_topocentric_state(oracle, target, jd_tdb, location, delta_t_s));
  auto dates = BASE_TRY(dates_from_tdb(jd_tdb, delta_t_s));
  // Converting back through degrees rebuilds the location with Location's own checks, and a
  // rejection becomes an error here.
  auto rebuilt = Location::from_degrees(location.latitude() * quorin_core::RAD_TO_DEG,
                                        location.longitude() * quorin_core::RAD_TO_DEG, location.height());
  if (!rebuilt) return std::unexpected(OracleError::inner("Location: " + rebuilt.error().debug()));
  // The TT and UT1 dates come from the same TDB conversion the topocentric state used, so the
  // sidereal time matches the observer rotation.
  auto gast = quorin_time::GAST::from_ut1_and_tt(dates.ut1, dates.tt);
  if (!gast) return std::unexpected(OracleError::inner("GAST: " + gast.error().debug()));
  const double last = gast->to_last(*rebuilt).angle.radians();
  // Returns altitude and azimuth in radians, in that order.
  return alt_az_from_topocentric(topocentric.position, rebuilt->latitude(), last);
}

}  // namespace quorin_validation
