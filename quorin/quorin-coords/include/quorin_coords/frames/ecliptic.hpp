#pragma once
// Ecliptic longitude and latitude on the mean ecliptic and equinox of a date (IAU 2006
// precession).
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

// Mean obliquity of the ecliptic (IAU 2006), radians, for T in Julian centuries of TT.
double mean_obliquity_iau2006(double t);

// ICRS to mean ecliptic and equinox of date: Rx(εA)·PB of the IAU 2006 precession.
CoordResult<quorin_core::RotationMatrix3> ecm06_matrix(const quorin_time::TT& date);

class EclipticPosition {
 public:
  // lon is reduced into [0, 2π); lat must lie within ±π/2.
  static CoordResult<EclipticPosition> create(double lon, double lat, const quorin_time::TT& epoch);
  static CoordResult<EclipticPosition> with_distance(double lon, double lat, const quorin_time::TT& epoch,
                                                     Distance distance);
  static CoordResult<EclipticPosition> from_degrees(double lon_deg, double lat_deg, const quorin_time::TT& epoch);

  double lon() const { return lon_; }
  double lat() const { return lat_; }
  const std::optional<Distance>& distance() const { return distance_; }
  const quorin_time::TT& epoch() const { return epoch_; }

  // Radians in [0, π]; epochs and distances play no part.
  double angular_separation(const EclipticPosition& other) const;
  // Mean obliquity plus the IAU 2006A nutation in obliquity at the position's epoch.
  CoordResult<double> true_obliquity() const;

  // The ecliptic of `date` is used, not the stored epoch.
  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;
  // The result's epoch is `date`.
  static CoordResult<EclipticPosition> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& date);

  // "Ecliptic(λ={:.6}°, β={:.6}°, epoch=J{:.1}[, d={distance}])"
  std::string display() const;

  friend bool operator==(const EclipticPosition&, const EclipticPosition&) = default;

 private:
  EclipticPosition(double lon, double lat, std::optional<Distance> d, const quorin_time::TT& epoch)
      : lon_(lon), lat_(lat), distance_(d), epoch_(epoch) {}
  static CoordResult<EclipticPosition> checked(double lon, double lat, std::optional<Distance> d,
                                               const quorin_time::TT& epoch);
  double lon_;
  double lat_;
  std::optional<Distance> distance_;
  quorin_time::TT epoch_;
};

}  // namespace quorin_coords
