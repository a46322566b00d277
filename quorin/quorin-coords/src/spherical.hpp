#pragma once
// Shared steps of the spherical frames: angle checks, angles of a vector, epoch text.
#include <cmath>
#include <string>
#include <utility>

#include "base/float_text.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords::spherical {

// (ra, dec) through the equatorial checks: ra reduced into [0, 2π), dec within ±π/2.
inline CoordResult<std::pair<double, double>> check_equatorial(double ra, double dec) {
  auto r = quorin_core::validate_right_ascension(ra);
  if (!r) return std::unexpected(CoordError::from_core(r.error()));
  auto d = quorin_core::validate_declination(dec, false);
  if (!d) return std::unexpected(CoordError::from_core(d.error()));
  return std::pair{*r, *d};
}

// (lon, lat) through the longitude/latitude checks: lon reduced into [0, 2π), lat within ±π/2.
inline CoordResult<std::pair<double, double>> check_lon_lat(double lon, double lat) {
  auto lo = quorin_core::validate_longitude(lon, true);
  if (!lo) return std::unexpected(CoordError::from_core(lo.error()));
  auto la = quorin_core::validate_latitude(lat);
  if (!la) return std::unexpected(CoordError::from_core(la.error()));
  return std::pair{*lo, *la};
}

inline quorin_core::Vector3 unit_of(double lon, double lat) {
  const double cl = std::cos(lat);
  return {cl * std::cos(lon), cl * std::sin(lon), std::sin(lat)};
}

// (longitude, latitude) of a vector; 0 where the atan2 arguments would both be zero. The
// longitude is not reduced.
inline std::pair<double, double> angles_of(const quorin_core::Vector3& v) {
  const double rxy2 = v.x * v.x + v.y * v.y;
  const double lon = rxy2 != 0.0 ? std::atan2(v.y, v.x) : 0.0;
  const double lat = v.z != 0.0 ? std::atan2(v.z, std::sqrt(rxy2)) : 0.0;
  return {lon, lat};
}

// Unit direction of any vector; a zero vector fails.
inline CoordResult<quorin_core::Vector3> direction_of(const quorin_core::Vector3& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n == 0.0) return std::unexpected(CoordError::invalid_coordinate("Zero vector"));
  return quorin_core::Vector3(v.x / n, v.y / n, v.z / n);
}

// "J{:.1}" of the Julian year of a TT date.
inline std::string julian_epoch_text(const quorin_time::TT& epoch) {
  return "J" + base::fixed_f64((epoch.jd1() + epoch.jd2() - quorin_core::J2000) / 365.25 + 2000.0, 1);
}

inline std::string degrees_text(double radians) { return base::fixed_f64(radians * quorin_core::RAD_TO_DEG, 6); }

}  // namespace quorin_coords::spherical
