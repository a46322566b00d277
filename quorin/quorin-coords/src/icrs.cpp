/*
 * ICRS right ascension and declination with an optional Distance. create runs core validation of
 * both angles, and every other factory routes through it, so stored angles are always validated.
 * Unit vectors and position vectors convert in both directions. Position vectors are in au, while
 * the stored distance is in parsecs. spherical_separation gives the great-circle angle and is also
 * used by other frames.
 */
#include "quorin_coords/frames/icrs.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"

namespace quorin_coords {

namespace qc = quorin_core;

CoordResult<ICRSPosition> ICRSPosition::create(double ra, double dec) {
  auto r = qc::validate_right_ascension(ra);
  if (!r) return std::unexpected(CoordError::from_core(r.error()));
  auto d = qc::validate_declination(dec, false);
  if (!d) return std::unexpected(CoordError::from_core(d.error()));
  // The distance starts empty; with_distance sets it after validation succeeds.
  return ICRSPosition(*r, *d, std::nullopt);
}

CoordResult<ICRSPosition> ICRSPosition::with_distance(double ra, double dec, Distance distance) {
  ICRSPosition p = BASE_TRY(create(ra, dec));
  p.distance_ = distance;
  return p;
}

CoordResult<ICRSPosition> ICRSPosition::from_degrees(double ra_deg, double dec_deg) {
  return create(ra_deg * qc::DEG_TO_RAD, dec_deg * qc::DEG_TO_RAD);
}

CoordResult<ICRSPosition> ICRSPosition::from_degrees_with_distance(double ra_deg, double dec_deg, Distance distance) {
  return with_distance(ra_deg * qc::DEG_TO_RAD, dec_deg * qc::DEG_TO_RAD, distance);
}

CoordResult<ICRSPosition> ICRSPosition::from_hours_degrees(double ra_hours, double dec_deg) {
  // One hour of right ascension is 15°, so 6 h becomes 90° = π/2.
  return create(ra_hours * 15.0 * qc::DEG_TO_RAD, dec_deg * qc::DEG_TO_RAD);
}

CoordResult<ICRSPosition> ICRSPosition::from_unit_vector(const qc::Vector3& v) {
  double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Only an exactly zero vector is rejected; tiny nonzero vectors are normalised.
  if (n == 0.0) return std::unexpected(CoordError::invalid_coordinate("Zero vector"));
  double x = v.x / n, y = v.y / n, z = v.z / n;
  double rxy2 = x * x + y * y;
  // On the pole, where x = y = 0, ra is set to 0 instead of relying on atan2(0, 0).
  double ra = rxy2 != 0.0 ? std::atan2(y, x) : 0.0;
  // atan2 of z against the equatorial radius stays accurate near the poles, where asin(z) loses
  // precision.
  double dec = z != 0.0 ? std::atan2(z, std::sqrt(rxy2)) : 0.0;
  return create(ra, dec);
}

CoordResult<ICRSPosition> ICRSPosition::from_position_vector(const qc::Vector3& v) {
  double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n == 0.0) return std::unexpected(CoordError::invalid_coordinate("Zero position vector"));
  // Normalised here, and then again inside from_unit_vector.
  ICRSPosition p = BASE_TRY(from_unit_vector(qc::Vector3(v.x / n, v.y / n, v.z / n)));
  // The vector length is taken as au and converted to parsecs; if Distance::from_parsecs rejects
  // it, the whole call fails.
  p.distance_ = BASE_TRY(Distance::from_parsecs(n * PARSECS_PER_AU));
  return p;
}

qc::Vector3 ICRSPosition::unit_vector() const {
  double cd = std::cos(dec_);
  return {cd * std::cos(ra_), cd * std::sin(ra_), std::sin(dec_)};
}

CoordResult<qc::Vector3> ICRSPosition::position_vector() const {
  if (!distance_) return std::unexpected(CoordError::invalid_coordinate("Distance required for position vector"));
  // Converted back to au, the same units that from_position_vector expects.
  double r = distance_->parsecs() * AU_PER_PARSEC;
  qc::Vector3 u = unit_vector();
  return qc::Vector3(r * u.x, r * u.y, r * u.z);
}

// Great-circle angle in the atan2 (Vincenty) form: the cross-product magnitude over the dot
// product. It stays accurate for both tiny and near-antipodal separations, and since the square
// root is never negative the result lies in [0, π].
double spherical_separation(double lon1, double lat1, double lon2, double lat2) {
  double d = lon1 - lon2;
  double a = std::cos(lat2) * std::sin(d);
  double b = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(d);
  double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(d);
  return std::atan2(std::sqrt(a * a + b * b), c);
}

double ICRSPosition::angular_separation(const ICRSPosition& other) const {
  return spherical_separation(ra_, dec_, other.ra_, other.dec_);
}

std::string ICRSPosition::display() const {
  std::string out = "ICRS(RA=" + base::fixed_f64(ra_ * qc::RAD_TO_DEG, 6) +
                    "°, Dec=" + base::fixed_f64(dec_ * qc::RAD_TO_DEG, 6) + "°";
  if (distance_) out += ", d=" + distance_->display();
  return out + ")";
}

}  // namespace quorin_coords
