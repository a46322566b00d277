/*
 * Galactic longitude/latitude positions with an optional distance, converted to and from ICRS by
 * applying the fixed rotation ICRS_TO_GALACTIC to unit vectors. Every factory funnels through
 * checked(), which runs spherical::check_lon_lat, so stored angles have always passed that check.
 * The conversions ignore their date argument because the rotation does not depend on time, and
 * ICRSPosition::to_galactic passes a J2000 TT that is then unused.
 */
#include "quorin_coords/frames/galactic.hpp"

#include "base/result.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "spherical.hpp"
#include "vec.hpp"

namespace quorin_coords {

namespace qc = quorin_core;
using quorin_time::TT;

static_assert(CoordinateFrame<GalacticPosition>);

CoordResult<GalacticPosition> GalacticPosition::checked(double l, double b, std::optional<Distance> d) {
  // BASE_TRY returns the check's error early; otherwise it unpacks the validated pair.
  const auto [lo, la] = BASE_TRY(spherical::check_lon_lat(l, b));
  return GalacticPosition(lo, la, d);
}

CoordResult<GalacticPosition> GalacticPosition::create(double l, double b) { return checked(l, b, std::nullopt); }

CoordResult<GalacticPosition> GalacticPosition::with_distance(double l, double b, Distance distance) {
  return checked(l, b, distance);
}

CoordResult<GalacticPosition> GalacticPosition::from_degrees(double l_deg, double b_deg) {
  return create(l_deg * qc::DEG_TO_RAD, b_deg * qc::DEG_TO_RAD);
}

double GalacticPosition::angular_separation(const GalacticPosition& other) const {
  return spherical_separation(l_, b_, other.l_, other.b_);
}

// Separation from the point (l, b) = (0, 0).
double GalacticPosition::angular_distance_from_gc() const { return spherical_separation(l_, b_, 0.0, 0.0); }

CoordResult<ICRSPosition> GalacticPosition::to_icrs(const TT& /*date*/) const {
  // The transpose of a rotation is its inverse, so this takes the galactic unit vector back onto
  // ICRS axes.
  const auto [ra, dec] = spherical::angles_of(vec::transpose(ICRS_TO_GALACTIC) * spherical::unit_of(l_, b_));
  // atan2 yields ra in (−π, π], so it is reduced into [0, 2π) before ICRS validation; for example
  // −0.1 becomes about 6.183.
  const double ra0 = qc::normalize_two_pi(ra);
  if (distance_) return ICRSPosition::with_distance(ra0, dec, *distance_);
  return ICRSPosition::create(ra0, dec);
}

CoordResult<GalacticPosition> GalacticPosition::from_icrs(const ICRSPosition& icrs, const TT& /*date*/) {
  const auto [l, b] = spherical::angles_of(ICRS_TO_GALACTIC * icrs.unit_vector());
  // l is reduced the same way, and any distance is carried over unchanged.
  return checked(qc::normalize_two_pi(l), b, icrs.distance());
}

CoordResult<GalacticPosition> ICRSPosition::to_galactic() const {
  return GalacticPosition::from_icrs(*this, TT(quorin_core::J2000, 0.0));
}

std::string GalacticPosition::display() const {
  std::string out = "Galactic(l=" + spherical::degrees_text(l_) + "°, b=" + spherical::degrees_text(b_) + "°";
  if (distance_) out += ", d=" + distance_->display();
  return out + ")";
}

}  // namespace quorin_coords
