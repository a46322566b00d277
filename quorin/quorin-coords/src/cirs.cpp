/*
 * Implements CIRS positions. The constructors validate and reduce angles through the spherical
 * helpers. from_icrs applies solar light deflection, then annual aberration, both from the Earth
 * state at the epoch, then rotates by the matrix C. to_icrs undoes these steps in reverse order at
 * the position's own epoch. A distance is carried across unchanged. to_tirs scales the direction
 * by that distance in au before the Earth rotation, and to_hour_angle derives local apparent
 * sidereal time from ΔT.
 */
#include "quorin_coords/frames/cirs.hpp"

#include <cmath>

#include "aberration.hpp"
#include "base/result.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/cio.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/sidereal.hpp"
#include "spherical.hpp"
#include "terrestrial.hpp"
#include "vec.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace quorin_coords {

namespace qc = quorin_core;
namespace ab = aberration;
using quorin_time::TT;

// Compilation fails here if to_icrs or from_icrs stop matching the signatures the CoordinateFrame
// concept requires.
static_assert(CoordinateFrame<CIRSPosition>);

CoordResult<qc::RotationMatrix3> CIRSPosition::icrs_to_cirs_matrix(const TT& epoch) {
  auto nut = epoch.nutation_iau2006a();
  if (!nut)
    return std::unexpected(CoordError::core_calculation("Nutation calculation failed: " + nut.error().display()));
  // T in Julian centuries of TT from J2000, built from the two-part Julian date; both the NPB
  // matrix and the CIO solution use this same T.
  const double t = (epoch.jd1() - quorin_core::J2000 + epoch.jd2()) / DAYS_PER_JULIAN_CENTURY;
  const qc::RotationMatrix3 npb = qc::npb_matrix_iau2006a(t, nut->dpsi, nut->deps);
  auto cio = qc::CioSolution::calculate(npb, t);
  if (!cio) return std::unexpected(CoordError::core_calculation("CIO calculation failed: " + cio.error().display()));
  return qc::gcrs_to_cirs_matrix(cio->x, cio->y, cio->s);
}

CoordResult<CIRSPosition> CIRSPosition::checked(double ra, double dec, std::optional<Distance> d, const TT& epoch) {
  const auto [r, de] = BASE_TRY(spherical::check_equatorial(ra, dec));
  return CIRSPosition(r, de, d, epoch);
}

CoordResult<CIRSPosition> CIRSPosition::create(double ra, double dec, const TT& epoch) {
  return checked(ra, dec, std::nullopt, epoch);
}

CoordResult<CIRSPosition> CIRSPosition::with_distance(double ra, double dec, const TT& epoch, Distance distance) {
  return checked(ra, dec, distance, epoch);
}

CoordResult<CIRSPosition> CIRSPosition::from_degrees(double ra_deg, double dec_deg, const TT& epoch) {
  return create(ra_deg * qc::DEG_TO_RAD, dec_deg * qc::DEG_TO_RAD, epoch);
}

CoordResult<CIRSPosition> CIRSPosition::from_unit_vector(const qc::Vector3& v, const TT& epoch) {
  const qc::Vector3 u = BASE_TRY(spherical::direction_of(v));
  const auto [ra, dec] = spherical::angles_of(u);
  return create(ra, dec, epoch);
}

qc::Vector3 CIRSPosition::unit_vector() const { return spherical::unit_of(ra_, dec_); }

CoordResult<CIRSPosition> CIRSPosition::from_icrs(const ICRSPosition& icrs, const TT& epoch) {
  const qc::RotationMatrix3 c = BASE_TRY(icrs_to_cirs_matrix(epoch));
  // v is the barycentric velocity in au/day and p the heliocentric position in au; s, the Sun
  // distance, scales both corrections, and p/s is the unit Sun-to-Earth vector that deflection
  // expects.
  const auto [v, p] = BASE_TRY(ab::compute_earth_state(epoch));
  const double s = vec::norm(p);
  const qc::Vector3 p1 = ab::apply_light_deflection(icrs.unit_vector(), vec::scale(1.0 / s, p), s);
  const qc::Vector3 p2 = ab::apply_aberration(p1, v, s);
  const CIRSPosition out = BASE_TRY(from_unit_vector(c * p2, epoch));
  // from_unit_vector drops any distance, so the result is rebuilt to carry the ICRS distance
  // across.
  return CIRSPosition(out.ra_, out.dec_, icrs.distance(), epoch);
}

CoordResult<ICRSPosition> CIRSPosition::to_icrs(const TT& /*date*/) const {
  const qc::RotationMatrix3 c = BASE_TRY(icrs_to_cirs_matrix(epoch_));
  // The transpose of the rotation C is its inverse; aberration is then removed before deflection,
  // the reverse of the order in from_icrs.
  const qc::Vector3 v = vec::transpose(c) * unit_vector();
  const auto [vel, pos] = BASE_TRY(ab::compute_earth_state(epoch_));
  const double s = vec::norm(pos);
  const qc::Vector3 p1 = ab::remove_aberration(v, vel, s);
  const qc::Vector3 p2 = ab::remove_light_deflection(p1, vec::scale(1.0 / s, pos), s);
  const ICRSPosition out = BASE_TRY(ICRSPosition::from_unit_vector(p2));
  if (distance_) return ICRSPosition::with_distance(out.ra(), out.dec(), *distance_);
  return out;
}

CoordResult<TIRSPosition> CIRSPosition::to_tirs(const eop::EopParameters& eop) const {
  qc::Vector3 v = unit_vector();
  // The distance in parsecs times AU_PER_PARSEC gives au, so a star at 1 pc becomes a vector about
  // 206265 long.
  if (distance_) v = vec::scale(distance_->parsecs() * AU_PER_PARSEC, v);
  return TIRSPosition::from_cirs(v, epoch_, eop);
}

CoordResult<HourAnglePosition> CIRSPosition::to_hour_angle(const qc::Location& location, double delta_t_seconds) const {
  const quorin_time::UT1 ut1 = terrestrial::ut1_from_tt(epoch_, delta_t_seconds);
  auto gast = quorin_time::GAST::from_ut1_and_tt(ut1, epoch_);
  if (!gast) return std::unexpected(CoordError::epoch_conversion(gast.error()));
  // LAST hours times π/12 gives radians, e.g. 6 h becomes π/2.
  const double last = gast->to_last(location).angle.hours * qc::PI / 12.0;
  // fmod keeps the sign of last − ra, so h lies in (−2π, 2π); values beyond ±π are shifted by 2π
  // toward zero. Example: last = 0.5, ra = 6.0 gives −5.5, which becomes about 0.783.
  double h = std::fmod(last - ra_, qc::TWO_PI);
  if (std::fabs(h) > qc::PI) h -= std::copysign(qc::TWO_PI, h);
  auto dec = qc::validate_declination(dec_, true);
  if (!dec) return std::unexpected(CoordError::from_core(dec.error()));
  return HourAnglePosition{h, *dec, location, epoch_};
}

std::string CIRSPosition::display() const {
  std::string out = "CIRS(RA=" + spherical::degrees_text(ra_) + "°, Dec=" + spherical::degrees_text(dec_) +
                    "°, epoch=" + spherical::julian_epoch_text(epoch_);
  if (distance_) out += ", d=" + distance_->display();
  return out + ")";
}

}  // namespace quorin_coords
