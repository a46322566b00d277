#pragma once
// Selenographic positions on the lunar sphere and their conversion to and from the ICRS.
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

// Rz(−α☾)·Ry(δ☾ − π/2)·Rz(position angle)·Ry(−b)·Rz(−l) at a date.
CoordResult<quorin_core::RotationMatrix3> selenographic_to_icrs_matrix(const quorin_time::TT& date);

class SelenographicPosition {
 public:
  // lat within ±π/2; lon reduced into [0, 2π).
  static CoordResult<SelenographicPosition> create(double lat, double lon);
  static CoordResult<SelenographicPosition> from_degrees(double lat_deg, double lon_deg);
  static CoordResult<SelenographicPosition> with_radius(double lat, double lon, Distance radius);
  // The point of the Moon under the Earth: the optical libration (l, b).
  static CoordResult<SelenographicPosition> sub_earth_point(const quorin_time::TT& date);

  // Radians in [0, π]; radii are ignored.
  double angular_separation(const SelenographicPosition& other) const;
  // Less than 90° from the sub-Earth point.
  bool is_visible_from_earth(const quorin_time::TT& date) const;

  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;
  static CoordResult<SelenographicPosition> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& date);

  double lat() const { return lat_; }
  double lon() const { return lon_; }
  const std::optional<Distance>& radius() const { return radius_; }

  // "Selenographic(lat={:.6}°, lon={:.6}°[, r={radius}])"
  std::string display() const;

  friend bool operator==(const SelenographicPosition&, const SelenographicPosition&) = default;

 private:
  SelenographicPosition(double lat, double lon, std::optional<Distance> r) : lat_(lat), lon_(lon), radius_(r) {}
  static CoordResult<SelenographicPosition> checked(double lat, double lon, std::optional<Distance> radius);
  double lat_;
  double lon_;
  std::optional<Distance> radius_;
};

}  // namespace quorin_coords
