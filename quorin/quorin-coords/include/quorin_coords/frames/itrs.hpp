#pragma once
// The international terrestrial reference system (Earth fixed), with WGS84 geodetic
// coordinates.
#include <string>
#include <tuple>

#include "quorin_coords/eop/record.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class TIRSPosition;  // quorin_coords/frames/tirs.hpp

inline constexpr double WGS84_POLAR_RADIUS_M = 6356752.314245179;

// Metres when the vector comes from geodetic coordinates; au or unitless when it comes from a
// CIRS direction.
struct ITRSPosition {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  quorin_time::TT epoch;

  // Longitude (east positive) and latitude in radians, height in metres above WGS84.
  static ITRSPosition from_geodetic(double longitude, double latitude, double height, const quorin_time::TT& epoch);
  // (longitude, latitude, height in metres) on WGS84, for a vector in metres: Bowring's start
  // and five fixed-point iterations. A point on the polar axis (within 1e-17 of max(|z|, a))
  // gives latitude ±π/2 (0 at the centre), longitude 0 and height |z| minus the polar radius.
  // Meaningless within some 30 km of the Earth's centre.
  std::tuple<double, double, double> to_geodetic() const;

  // The same as TIRSPosition::from_itrs.
  CoordResult<TIRSPosition> to_tirs(const quorin_time::TT& epoch, const eop::EopParameters& eop) const;

  // "ITRS(X={:.3}m, Y={:.3}m, Z={:.3}m, epoch=J{:.1})"
  std::string display() const;

  friend bool operator==(const ITRSPosition&, const ITRSPosition&) = default;
};

}  // namespace quorin_coords

#include "quorin_coords/frames/tirs.hpp"  // IWYU pragma: export
