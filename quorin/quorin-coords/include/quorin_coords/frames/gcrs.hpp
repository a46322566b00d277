#pragma once
// The geocentric celestial reference system: ICRS axes seen from the geocentre, with annual
// aberration applied.
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/cirs.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class GCRSPosition {
 public:
  // ra is reduced into [0, 2π); dec must lie within ±π/2.
  static CoordResult<GCRSPosition> create(double ra, double dec, const quorin_time::TT& epoch);
  static CoordResult<GCRSPosition> with_distance(double ra, double dec, const quorin_time::TT& epoch,
                                                 Distance distance);
  static CoordResult<GCRSPosition> from_degrees(double ra_deg, double dec_deg, const quorin_time::TT& epoch);
  // Direction of any non-zero vector; no distance.
  static CoordResult<GCRSPosition> from_unit_vector(const quorin_core::Vector3& v, const quorin_time::TT& epoch);

  // The same matrix C as CIRSPosition::icrs_to_cirs_matrix.
  static CoordResult<quorin_core::RotationMatrix3> gcrs_to_cirs_matrix(const quorin_time::TT& epoch);

  double ra() const { return ra_; }
  double dec() const { return dec_; }
  const std::optional<Distance>& distance() const { return distance_; }
  const quorin_time::TT& epoch() const { return epoch_; }
  quorin_core::Vector3 unit_vector() const;

  // Annual aberration at `epoch`; no light deflection on this path.
  static CoordResult<GCRSPosition> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& epoch);
  // Removes the aberration of the position's own epoch; `date` is not used.
  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;

  // Pure rotations by C at the epoch of the position converted. ICRS → GCRS → CIRS differs
  // from ICRS → CIRS by the light deflection, which only the direct path applies.
  CoordResult<CIRSPosition> to_cirs() const;
  static CoordResult<GCRSPosition> from_cirs(const CIRSPosition& cirs);

  // "GCRS(RA={:.6}°, Dec={:.6}°, epoch=J{:.1}[, d={distance}])"
  std::string display() const;

  friend bool operator==(const GCRSPosition&, const GCRSPosition&) = default;

 private:
  GCRSPosition(double ra, double dec, std::optional<Distance> d, const quorin_time::TT& epoch)
      : ra_(ra), dec_(dec), distance_(d), epoch_(epoch) {}
  static CoordResult<GCRSPosition> checked(double ra, double dec, std::optional<Distance> d,
                                           const quorin_time::TT& epoch);
  double ra_;
  double dec_;
  std::optional<Distance> distance_;
  quorin_time::TT epoch_;
};

}  // namespace quorin_coords
