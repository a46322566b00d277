// Kept apart so that only callers of the rotation angle pull in the sidereal-time code.
#include <cmath>

#include "quorin_coords/eop/record.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/sidereal.hpp"

namespace quorin_coords::eop {

CoordResult<double> EopParameters::compute_era() const {
  const double jd = (mjd + quorin_core::MJD_ZERO) + ut1_utc / quorin_core::SECONDS_PER_DAY;
  const double whole = std::floor(jd);
  auto era = quorin_time::earth_rotation_angle(quorin_time::JulianDate{whole, jd - whole});
  if (!era) return std::unexpected(CoordError::external_library("Earth Rotation Angle", era.error().display()));
  return *era;
}

}  // namespace quorin_coords::eop
