/*
 * Lunar surface latitude/longitude with an optional radius, converted to and from ICRS by
 * selenographic_to_icrs_matrix. That matrix chains the libration and axis position angle from
 * lunar::compute_lunar_orientation with the Moon's direction from lunar::get_moon_icrs. All
 * factories use checked(), which validates latitude and longitude through the core checks.
 * Visibility is judged by angular separation from the sub-Earth point.
 */
#include "quorin_coords/frames/selenographic.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "lunar.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "vec.hpp"

namespace quorin_coords {

namespace qc = quorin_core;

static_assert(CoordinateFrame<SelenographicPosition>);

CoordResult<qc::RotationMatrix3> selenographic_to_icrs_matrix(const quorin_time::TT& date) {
  // The matrix depends on the date through both the orientation and the Moon's direction, and
  // fails only if the Moon's direction fails validation.
  const lunar::LunarOrientation o = lunar::compute_lunar_orientation(date);
  const ICRSPosition moon = BASE_TRY(lunar::get_moon_icrs(date));
  qc::RotationMatrix3 m;
  // Rotates by minus the libration longitude and latitude, then by the position angle, then by the
  // Moon's dec − π/2 and −ra. This follows the heliographic pattern, with libration in place of
  // B0.
  m.rotate_z(-o.libration_lon);
  m.rotate_y(-o.libration_lat);
  m.rotate_z(o.position_angle);
  m.rotate_y(moon.dec() - qc::HALF_PI);
  m.rotate_z(-moon.ra());
  return m;
}

CoordResult<SelenographicPosition> SelenographicPosition::checked(double lat, double lon,
                                                                  std::optional<Distance> radius) {
  auto la = qc::validate_latitude(lat);
  if (!la) return std::unexpected(CoordError::from_core(la.error()));
  // Checked only after latitude passes, so the first failure is the one returned.
  auto lo = qc::validate_longitude(lon, true);
  if (!lo) return std::unexpected(CoordError::from_core(lo.error()));
  return SelenographicPosition(*la, *lo, radius);
}

CoordResult<SelenographicPosition> SelenographicPosition::create(double lat, double lon) {
  return checked(lat, lon, std::nullopt);
}

CoordResult<SelenographicPosition> SelenographicPosition::from_degrees(double lat_deg, double lon_deg) {
  return create(lat_deg * qc::DEG_TO_RAD, lon_deg * qc::DEG_TO_RAD);
}

CoordResult<SelenographicPosition> SelenographicPosition::with_radius(double lat, double lon, Distance radius) {
  return checked(lat, lon, radius);
}

CoordResult<SelenographicPosition> SelenographicPosition::sub_earth_point(const quorin_time::TT& date) {
  const auto [l, b] = lunar::compute_optical_libration(date);
  // compute_optical_libration returns (l, b) while checked takes latitude first, so the pair is
  // swapped here.
  return checked(b, l, std::nullopt);
}

double SelenographicPosition::angular_separation(const SelenographicPosition& other) const {
  // Same atan2 form as spherical_separation, with the result in [0, π].
  const double p1 = lat_, p2 = other.lat_, d = lon_ - other.lon_;
  const double x = std::sin(d) * std::cos(p2);
  const double y = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(d);
  return std::atan2(std::sqrt(x * x + y * y), std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(d));
}

bool SelenographicPosition::is_visible_from_earth(const quorin_time::TT& date) const {
  // If the sub-Earth point fails validation, the reference point falls back to latitude 0,
  // longitude 0.
  auto sub = sub_earth_point(date);
  const SelenographicPosition centre = sub ? *sub : SelenographicPosition(0.0, 0.0, std::nullopt);
  // The test is strictly less than 90°, so a point exactly on the limb counts as not visible.
  return angular_separation(centre) * qc::RAD_TO_DEG < 90.0;  // false for NaN
}

CoordResult<ICRSPosition> SelenographicPosition::to_icrs(const quorin_time::TT& date) const {
  const qc::RotationMatrix3 m = BASE_TRY(selenographic_to_icrs_matrix(date));
  // The transpose runs selenographic (lon, lat) back to (ra, dec).
  const auto [a, d] = vec::transpose(m).transform_spherical(lon_, lat_);
  ICRSPosition p = BASE_TRY(ICRSPosition::create(qc::normalize_two_pi(a), d));
  if (radius_) return ICRSPosition::with_distance(p.ra(), p.dec(), *radius_);
  return p;
}

CoordResult<SelenographicPosition> SelenographicPosition::from_icrs(const ICRSPosition& icrs,
                                                                    const quorin_time::TT& date) {
  const qc::RotationMatrix3 m = BASE_TRY(selenographic_to_icrs_matrix(date));
  const auto [lon, lat] = m.transform_spherical(icrs.ra(), icrs.dec());
  // Longitude is reduced before checked, and latitude is passed first to match checked's parameter
  // order.
  return checked(lat, qc::normalize_two_pi(lon), icrs.distance());
}

std::string SelenographicPosition::display() const {
  std::string out = "Selenographic(lat=" + base::fixed_f64(lat_ * qc::RAD_TO_DEG, 6) +
                    "°, lon=" + base::fixed_f64(lon_ * qc::RAD_TO_DEG, 6) + "°";
  if (radius_) out += ", r=" + radius_->display();
  return out + ")";
}

}  // namespace quorin_coords
