#pragma once
// A direction in the International Celestial Reference System, with an optional distance.
// Every other frame of the module converts through it.
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class EclipticPosition;  // quorin_coords/frames/ecliptic.hpp
class GalacticPosition;  // quorin_coords/frames/galactic.hpp

class ICRSPosition {
 public:
  // ra is reduced into [0, 2π); dec must lie within ±π/2.
  static CoordResult<ICRSPosition> create(double ra, double dec);
  static CoordResult<ICRSPosition> with_distance(double ra, double dec, Distance distance);
  static CoordResult<ICRSPosition> from_degrees(double ra_deg, double dec_deg);
  static CoordResult<ICRSPosition> from_degrees_with_distance(double ra_deg, double dec_deg, Distance distance);
  static CoordResult<ICRSPosition> from_hours_degrees(double ra_hours, double dec_deg);
  // Direction of any non-zero vector; no distance.
  static CoordResult<ICRSPosition> from_unit_vector(const quorin_core::Vector3& v);
  // Vector in astronomical units; its length becomes the distance.
  static CoordResult<ICRSPosition> from_position_vector(const quorin_core::Vector3& v);

  double ra() const { return ra_; }
  double dec() const { return dec_; }
  const std::optional<Distance>& distance() const { return distance_; }

  quorin_core::Vector3 unit_vector() const;
  // In astronomical units; needs a distance.
  CoordResult<quorin_core::Vector3> position_vector() const;
  // Radians in [0, π]; distances play no part.
  double angular_separation(const ICRSPosition& other) const;

  // EclipticPosition::from_icrs at `date` and GalacticPosition::from_icrs (include their headers).
  CoordResult<EclipticPosition> to_ecliptic(const quorin_time::TT& date) const;
  CoordResult<GalacticPosition> to_galactic() const;

  // "ICRS(RA={:.6}°, Dec={:.6}°[, d={distance}])"
  std::string display() const;

  friend bool operator==(const ICRSPosition&, const ICRSPosition&) = default;

 private:
  ICRSPosition(double ra, double dec, std::optional<Distance> d) : ra_(ra), dec_(dec), distance_(d) {}
  double ra_;
  double dec_;
  std::optional<Distance> distance_;
};

// Separation of two directions given as (longitude, latitude) in radians, in [0, π].
double spherical_separation(double lon1, double lat1, double lon2, double lat2);

}  // namespace quorin_coords
