#pragma once
// The terrestrial intermediate system: the CIRS turned by the Earth rotation angle. Positions
// are Cartesian vectors of a date.
#include <string>

#include "quorin_coords/eop/record.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class CIRSPosition;  // quorin_coords/frames/cirs.hpp
class ITRSPosition;  // quorin_coords/frames/itrs.hpp

// Metres when the vector comes from geodetic coordinates; au or unitless when it comes from a
// CIRS direction (see CIRSPosition::to_tirs).
struct TIRSPosition {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  quorin_time::TT epoch;

  // ΔT = TT − UT1 in seconds from the EOP parameters, which must lie within one day of `epoch`.
  static CoordResult<double> compute_delta_t(const quorin_time::TT& epoch, const eop::EopParameters& eop);

  // Rz(θ)·v with θ the Earth rotation angle at `epoch`.
  static CoordResult<TIRSPosition> from_cirs(const quorin_core::Vector3& cirs, const quorin_time::TT& epoch,
                                             const eop::EopParameters& eop);
  // The direction only: the result has no distance, and a zero vector fails.
  CoordResult<CIRSPosition> to_cirs(const eop::EopParameters& eop) const;

  // Polar motion W = Rx(−yp)·Ry(−xp)·Rz(s′); the parameters are checked against `epoch`, which
  // becomes the result's epoch.
  CoordResult<ITRSPosition> to_itrs(const quorin_time::TT& epoch, const eop::EopParameters& eop) const;
  static CoordResult<TIRSPosition> from_itrs(const ITRSPosition& itrs, const quorin_time::TT& epoch,
                                             const eop::EopParameters& eop);

  // "TIRS(X={:.3}m, Y={:.3}m, Z={:.3}m, epoch=J{:.1})"
  std::string display() const;

  friend bool operator==(const TIRSPosition&, const TIRSPosition&) = default;
};

}  // namespace quorin_coords

#include "quorin_coords/frames/cirs.hpp"  // IWYU pragma: export
#include "quorin_coords/frames/itrs.hpp"  // IWYU pragma: export
