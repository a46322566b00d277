/*
 * Geocentric equatorial positions tied to a TT epoch. Going from ICRS, the direction is shifted by
 * aberration using the Earth state from aberration::compute_earth_state; going back to ICRS, that
 * shift is removed. Conversions to and from CIRS reuse the ICRS-to-CIRS rotation, applied directly
 * or transposed. Each conversion rebuilds its angles through from_unit_vector and then constructs
 * the result directly to reattach the distance and epoch.
 */
#include "quorin_coords/frames/gcrs.hpp"

#include "aberration.hpp"
#include "base/result.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "spherical.hpp"
#include "vec.hpp"

namespace quorin_coords {

namespace qc = quorin_core;
namespace ab = aberration;
using quorin_time::TT;

static_assert(CoordinateFrame<GCRSPosition>);

// Returns the ICRS-to-CIRS matrix unchanged, so GCRS axes are treated as ICRS axes for this
// rotation.
CoordResult<qc::RotationMatrix3> GCRSPosition::gcrs_to_cirs_matrix(const TT& epoch) {
  return CIRSPosition::icrs_to_cirs_matrix(epoch);
}

CoordResult<GCRSPosition> GCRSPosition::checked(double ra, double dec, std::optional<Distance> d, const TT& epoch) {
  const auto [r, de] = BASE_TRY(spherical::check_equatorial(ra, dec));
  return GCRSPosition(r, de, d, epoch);
}

CoordResult<GCRSPosition> GCRSPosition::create(double ra, double dec, const TT& epoch) {
  return checked(ra, dec, std::nullopt, epoch);
}

CoordResult<GCRSPosition> GCRSPosition::with_distance(double ra, double dec, const TT& epoch, Distance distance) {
  return checked(ra, dec, distance, epoch);
}

CoordResult<GCRSPosition> GCRSPosition::from_degrees(double ra_deg, double dec_deg, const TT& epoch) {
  return create(ra_deg * qc::DEG_TO_RAD, dec_deg * qc::DEG_TO_RAD, epoch);
}

CoordResult<GCRSPosition> GCRSPosition::from_unit_vector(const qc::Vector3& v, const TT& epoch) {
  // Fails when direction_of finds no usable direction; otherwise the vector is normalised before
  // angles are taken.
  const qc::Vector3 u = BASE_TRY(spherical::direction_of(v));
  const auto [ra, dec] = spherical::angles_of(u);
  return create(ra, dec, epoch);
}

qc::Vector3 GCRSPosition::unit_vector() const { return spherical::unit_of(ra_, dec_); }

CoordResult<GCRSPosition> GCRSPosition::from_icrs(const ICRSPosition& icrs, const TT& epoch) {
  const auto [v, p] = BASE_TRY(ab::compute_earth_state(epoch));
  // Passes the Earth velocity and only the length of the position vector; the direction of p is
  // not used.
  const qc::Vector3 q = ab::apply_aberration(icrs.unit_vector(), v, vec::norm(p));
  const GCRSPosition out = BASE_TRY(from_unit_vector(q, epoch));
  // Built directly because from_unit_vector has already validated the angles; this puts back the
  // ICRS distance that from_unit_vector drops.
  return GCRSPosition(out.ra_, out.dec_, icrs.distance(), epoch);
}

CoordResult<ICRSPosition> GCRSPosition::to_icrs(const TT& /*date*/) const {
  // Uses the stored epoch_ rather than the date argument, so the Earth state matches the one
  // from_icrs used at the same epoch.
  const auto [v, p] = BASE_TRY(ab::compute_earth_state(epoch_));
  const qc::Vector3 q = ab::remove_aberration(unit_vector(), v, vec::norm(p));
  const ICRSPosition out = BASE_TRY(ICRSPosition::from_unit_vector(q));
  if (distance_) return ICRSPosition::with_distance(out.ra(), out.dec(), *distance_);
  return out;
}

CoordResult<CIRSPosition> GCRSPosition::to_cirs() const {
  const qc::RotationMatrix3 c = BASE_TRY(CIRSPosition::icrs_to_cirs_matrix(epoch_));
  // The rotated vector goes through CIRS validation first; the result is then rebuilt so it keeps
  // this position's distance and epoch.
  const CIRSPosition out = BASE_TRY(CIRSPosition::from_unit_vector(c * unit_vector(), epoch_));
  return CIRSPosition(out.ra_, out.dec_, distance_, epoch_);
}

CoordResult<GCRSPosition> GCRSPosition::from_cirs(const CIRSPosition& cirs) {
  const qc::RotationMatrix3 c = BASE_TRY(CIRSPosition::icrs_to_cirs_matrix(cirs.epoch()));
  // The transpose inverts the rotation, taking CIRS axes back to GCRS at the CIRS position's own
  // epoch.
  const GCRSPosition out = BASE_TRY(from_unit_vector(vec::transpose(c) * cirs.unit_vector(), cirs.epoch()));
  return GCRSPosition(out.ra_, out.dec_, cirs.distance(), cirs.epoch());
}

std::string GCRSPosition::display() const {
  std::string out = "GCRS(RA=" + spherical::degrees_text(ra_) + "°, Dec=" + spherical::degrees_text(dec_) +
                    "°, epoch=" + spherical::julian_epoch_text(epoch_);
  if (distance_) out += ", d=" + distance_->display();
  return out + ")";
}

}  // namespace quorin_coords
