/*
 * Converts positions between ICRS and the ecliptic of a date using the IAU 2006 bias-precession
 * matrix combined with a rotation through the mean obliquity of that date. ecm06_matrix builds
 * that matrix on each call; from_icrs applies it and to_icrs applies its transpose, with any
 * distance passed through unchanged. Longitudes and right ascensions are wrapped by
 * normalize_two_pi, and new ecliptic positions go through checked, so the angle check runs on
 * every path.
 */
#include "quorin_coords/frames/ecliptic.hpp"

#include "base/result.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/precession.hpp"
#include "spherical.hpp"
#include "vec.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace quorin_coords {

namespace qc = quorin_core;
using quorin_time::TT;

static_assert(CoordinateFrame<EclipticPosition>);

// Horner form of a quintic in t, Julian centuries of TT from J2000, giving arcseconds, then
// converted to radians.
double mean_obliquity_iau2006(double t) {
  const double arcsec =
      84381.406 + (-46.836769 + (-0.0001831 + (0.0020034 + (-5.76e-7 + (-4.34e-8) * t) * t) * t) * t) * t;
  return arcsec * qc::ARCSEC_TO_RAD;
}

namespace {

// Subtracting the epoch from the larger part before adding the small one keeps the day count's
// precision.
double centuries(const TT& date) { return (date.jd1() - quorin_core::J2000 + date.jd2()) / DAYS_PER_JULIAN_CENTURY; }

}  // namespace

CoordResult<qc::RotationMatrix3> ecm06_matrix(const TT& date) {
  auto prec = date.precession_iau2006();
  if (!prec) return std::unexpected(CoordError::epoch_conversion(prec.error()));
  qc::RotationMatrix3 m = prec->matrices.bias_precession_matrix;
  // from_icrs multiplies an ICRS unit vector by this m to get ecliptic-of-date angles, and to_icrs
  // undoes it with the transpose.
  m.rotate_x(mean_obliquity_iau2006(centuries(date)));
  return m;
}

CoordResult<EclipticPosition> EclipticPosition::checked(double lon, double lat, std::optional<Distance> d,
                                                        const TT& epoch) {
  const auto [lo, la] = BASE_TRY(spherical::check_lon_lat(lon, lat));
  return EclipticPosition(lo, la, d, epoch);
}

CoordResult<EclipticPosition> EclipticPosition::create(double lon, double lat, const TT& epoch) {
  return checked(lon, lat, std::nullopt, epoch);
}

CoordResult<EclipticPosition> EclipticPosition::with_distance(double lon, double lat, const TT& epoch,
                                                              Distance distance) {
  return checked(lon, lat, distance, epoch);
}

CoordResult<EclipticPosition> EclipticPosition::from_degrees(double lon_deg, double lat_deg, const TT& epoch) {
  return create(lon_deg * qc::DEG_TO_RAD, lat_deg * qc::DEG_TO_RAD, epoch);
}

double EclipticPosition::angular_separation(const EclipticPosition& other) const {
  return spherical_separation(lon_, lat_, other.lon_, other.lat_);
}

CoordResult<double> EclipticPosition::true_obliquity() const {
  auto nut = epoch_.nutation_iau2006a();
  if (!nut)
    return std::unexpected(CoordError::core_calculation("Nutation calculation failed: " + nut.error().display()));
  // Mean obliquity plus the nutation in obliquity, both taken at the stored epoch.
  return mean_obliquity_iau2006(centuries(epoch_)) + nut->deps;
}

CoordResult<ICRSPosition> EclipticPosition::to_icrs(const TT& date) const {
  const qc::RotationMatrix3 m = BASE_TRY(ecm06_matrix(date));
  // The date argument, not the stored epoch, selects the matrix; the transpose inverts the
  // rotation.
  const auto [ra, dec] = spherical::angles_of(vec::transpose(m) * spherical::unit_of(lon_, lat_));
  const double ra0 = qc::normalize_two_pi(ra);
  if (distance_) return ICRSPosition::with_distance(ra0, dec, *distance_);
  return ICRSPosition::create(ra0, dec);
}

CoordResult<EclipticPosition> EclipticPosition::from_icrs(const ICRSPosition& icrs, const TT& date) {
  const qc::RotationMatrix3 m = BASE_TRY(ecm06_matrix(date));
  const auto [lon, lat] = spherical::angles_of(m * icrs.unit_vector());
  // The result takes the transformation date as its epoch and keeps the ICRS distance, if any.
  return checked(qc::normalize_two_pi(lon), lat, icrs.distance(), date);
}

CoordResult<EclipticPosition> ICRSPosition::to_ecliptic(const TT& date) const {
  return EclipticPosition::from_icrs(*this, date);
}

std::string EclipticPosition::display() const {
  std::string out = "Ecliptic(λ=" + spherical::degrees_text(lon_) + "°, β=" + spherical::degrees_text(lat_) +
                    "°, epoch=" + spherical::julian_epoch_text(epoch_);
  if (distance_) out += ", d=" + distance_->display();
  return out + ")";
}

}  // namespace quorin_coords
