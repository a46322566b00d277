#pragma once
// The celestial intermediate system of a date: the true equator of date with the celestial
// intermediate origin as zero of right ascension (IAU 2006/2000A, CIO based).
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/eop/record.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/location.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class TIRSPosition;  // quorin_coords/frames/tirs.hpp

// The local hour angle of a CIRS position for an observer.
struct HourAnglePosition {
  double hour_angle;  // radians, in [−π, π]
  double dec;         // radians
  quorin_core::Location location;
  quorin_time::TT epoch;

  friend bool operator==(const HourAnglePosition&, const HourAnglePosition&) = default;
};

class CIRSPosition {
 public:
  // ra is reduced into [0, 2π); dec must lie within ±π/2.
  static CoordResult<CIRSPosition> create(double ra, double dec, const quorin_time::TT& epoch);
  static CoordResult<CIRSPosition> with_distance(double ra, double dec, const quorin_time::TT& epoch,
                                                 Distance distance);
  static CoordResult<CIRSPosition> from_degrees(double ra_deg, double dec_deg, const quorin_time::TT& epoch);
  // Direction of any non-zero vector; no distance.
  static CoordResult<CIRSPosition> from_unit_vector(const quorin_core::Vector3& v, const quorin_time::TT& epoch);

  // The celestial-to-intermediate matrix C (GCRS to CIRS) of a date: IAU 2006/2000A
  // bias-precession-nutation, CIP X, Y and the CIO locator s.
  static CoordResult<quorin_core::RotationMatrix3> icrs_to_cirs_matrix(const quorin_time::TT& epoch);

  double ra() const { return ra_; }
  double dec() const { return dec_; }
  const std::optional<Distance>& distance() const { return distance_; }
  const quorin_time::TT& epoch() const { return epoch_; }
  quorin_core::Vector3 unit_vector() const;

  // Light deflection by the Sun and annual aberration, then C at `epoch`.
  static CoordResult<CIRSPosition> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& epoch);
  // Inverse of from_icrs at the position's own epoch; `date` is not used.
  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;

  // The direction times the distance in astronomical units (the bare unit vector without a
  // distance), rotated by the Earth rotation angle. The TIRS vector is therefore in au or
  // unitless, not in metres.
  CoordResult<TIRSPosition> to_tirs(const eop::EopParameters& eop) const;

  // Hour angle for an observer, with ΔT = TT − UT1 in seconds.
  CoordResult<HourAnglePosition> to_hour_angle(const quorin_core::Location& location, double delta_t_seconds) const;

  // "CIRS(RA={:.6}°, Dec={:.6}°, epoch=J{:.1}[, d={distance}])"
  std::string display() const;

  friend bool operator==(const CIRSPosition&, const CIRSPosition&) = default;

 private:
  CIRSPosition(double ra, double dec, std::optional<Distance> d, const quorin_time::TT& epoch)
      : ra_(ra), dec_(dec), distance_(d), epoch_(epoch) {}
  static CoordResult<CIRSPosition> checked(double ra, double dec, std::optional<Distance> d,
                                           const quorin_time::TT& epoch);
  friend class GCRSPosition;
  double ra_;
  double dec_;
  std::optional<Distance> distance_;
  quorin_time::TT epoch_;
};

}  // namespace quorin_coords

#include "quorin_coords/frames/tirs.hpp"  // IWYU pragma: export
