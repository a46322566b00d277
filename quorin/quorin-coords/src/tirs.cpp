/*
 * Converts positions between CIRS, TIRS and ITRS. CIRS and TIRS differ by a rotation about z
 * through the Earth rotation angle, taken at UT1 = TT − ΔT. ΔT comes from the EOP UT1−UTC value
 * and a TAI→UTC conversion. TIRS and ITRS differ by the polar-motion matrix W, built from the EOP
 * pole coordinates and s′. Every conversion first computes ΔT, so each one fails when the EOP
 * record's MJD is more than one day from the date used.
 */
#include "quorin_coords/frames/tirs.hpp"

#include <cmath>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_time/conversions.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/sidereal.hpp"
#include "terrestrial.hpp"
#include "vec.hpp"

namespace quorin_coords {

namespace qc = quorin_core;
using quorin_time::TT;

namespace {

// TT − TAI in days.
constexpr double TT_MINUS_TAI = 32.184 / quorin_core::SECONDS_PER_DAY;

// Earth rotation angle at `epoch`, with UT1 from the EOP parameters.
CoordResult<double> rotation_angle(const TT& epoch, const eop::EopParameters& eop) {
  // A failing ΔT, such as EOP data more than a day off, ends the call here; the seconds are turned
  // into days inside ut1_from_tt.
  const double delta_t = BASE_TRY(TIRSPosition::compute_delta_t(epoch, eop));
  auto era = quorin_time::earth_rotation_angle(terrestrial::ut1_from_tt(epoch, delta_t).jd);
  // Errors from the rotation-angle routine are reported as epoch-conversion errors.
  if (!era) return std::unexpected(CoordError::epoch_conversion(era.error()));
  return *era;
}

// W = Rx(−yp)·Ry(−xp)·Rz(s′), pole coordinates in arcseconds.
qc::RotationMatrix3 polar_motion(const eop::EopParameters& eop) {
  qc::RotationMatrix3 w;
  // s′ is used as given, in radians, while the two pole coordinates below are converted from
  // arcseconds.
  w.rotate_z(eop.s_prime);
  w.rotate_y(-eop.xp * qc::ARCSEC_TO_RAD);
  w.rotate_x(-eop.yp * qc::ARCSEC_TO_RAD);
  return w;
}

}  // namespace

CoordResult<double> TIRSPosition::compute_delta_t(const TT& epoch, const eop::EopParameters& eop) {
  const double t = epoch.jd1() + epoch.jd2();
  // MJD plus MJD_ZERO gives the record's JD. An epoch at MJD 60000 accepts records from 59999 to
  // 60001 inclusive and refuses 60001.5.
  if (std::fabs(t - (eop.mjd + quorin_core::MJD_ZERO)) > 1.0)
    return std::unexpected(CoordError::data_not_available(
        "EOP data is more than 1 day from epoch - Delta-T computation may be inaccurate"));
  // TAI = TT − 32.184 s, taken off the smaller-magnitude part so the larger part stays exact.
  const quorin_time::JulianDate tai = terrestrial::subtract_days(epoch.jd, TT_MINUS_TAI);
  auto utc = quorin_time::tai_to_utc(tai.jd1, tai.jd2);
  if (!utc) return std::unexpected(CoordError::external_library("TAI to UTC", utc.error().display()));
  // ΔT = TT − UT1 with UT1 = UTC + (UT1−UTC), worked in days and then scaled to seconds. If TT−UTC
  // is 69.184 s and UT1−UTC is −0.015 s, ΔT is 69.199 s.
  return (t - (eop.ut1_utc / quorin_core::SECONDS_PER_DAY + utc->jd1 + utc->jd2)) * quorin_core::SECONDS_PER_DAY;
}

CoordResult<TIRSPosition> TIRSPosition::from_cirs(const qc::Vector3& v, const TT& epoch,
                                                  const eop::EopParameters& eop) {
  const double theta = BASE_TRY(rotation_angle(epoch, eop));
  const double c = std::cos(theta), s = std::sin(theta);
  // Rz(θ) applied to the CIRS vector: x and y turn by −θ in the plane and z is unchanged. The
  // length is kept as given.
  return TIRSPosition{c * v.x + s * v.y, -s * v.x + c * v.y, v.z, epoch};
}

CoordResult<CIRSPosition> TIRSPosition::to_cirs(const eop::EopParameters& eop) const {
  const double theta = BASE_TRY(rotation_angle(epoch, eop));
  const double c = std::cos(theta), s = std::sin(theta);
  // The transpose of the rotation in from_cirs, so the two undo each other when called with the
  // same EOP.
  return CIRSPosition::from_unit_vector({c * x - s * y, s * x + c * y, z}, epoch);
}

CoordResult<ITRSPosition> TIRSPosition::to_itrs(const TT& date, const eop::EopParameters& eop) const {
  // The ΔT value is discarded; the call only refuses EOP data far from `date`. The result carries
  // `date`, not the stored epoch.
  BASE_TRY(compute_delta_t(date, eop));
  const qc::Vector3 v = polar_motion(eop) * qc::Vector3(x, y, z);
  return ITRSPosition{v.x, v.y, v.z, date};
}

CoordResult<TIRSPosition> TIRSPosition::from_itrs(const ITRSPosition& itrs, const TT& date,
                                                  const eop::EopParameters& eop) {
  BASE_TRY(compute_delta_t(date, eop));
  // W is a rotation, so its transpose undoes to_itrs.
  const qc::Vector3 v = vec::transpose(polar_motion(eop)) * qc::Vector3(itrs.x, itrs.y, itrs.z);
  return TIRSPosition{v.x, v.y, v.z, date};
}

std::string TIRSPosition::display() const { return terrestrial::cartesian_text("TIRS", {x, y, z}, epoch); }

}  // namespace quorin_coords
