/*
 * Solar-surface coordinates in two systems. Stonyhurst has its longitude 0 at the disk centre seen
 * from Earth, and Carrington longitude is Stonyhurst longitude shifted by L0. Only Stonyhurst
 * converts to ICRS directly, through heliographic_to_icrs_matrix, which combines B0 and P with the
 * Sun's ICRS direction. Carrington conversions go via Stonyhurst, adding or removing L0. All
 * constructors go through check_angles.
 */
#include "quorin_coords/frames/heliographic.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_coords/transforms.hpp"
#include "quorin_core/angle.hpp"
#include "solar.hpp"
#include "vec.hpp"

namespace quorin_coords {

namespace qc = quorin_core;

static_assert(CoordinateFrame<HeliographicStonyhurst>);
static_assert(CoordinateFrame<HeliographicCarrington>);

namespace {

// (lat, lon) through the core checks; lon is reduced into [0, 2π).
CoordResult<std::pair<double, double>> check_angles(double lat, double lon) {
  // Validation errors from the core are mapped into CoordError.
  auto la = qc::validate_latitude(lat);
  if (!la) return std::unexpected(CoordError::from_core(la.error()));
  // Runs only after latitude passes, so a bad latitude is reported ahead of a bad longitude.
  auto lo = qc::validate_longitude(lon, true);
  if (!lo) return std::unexpected(CoordError::from_core(lo.error()));
  return std::pair{*la, *lo};
}

std::string text(const char* name, double lat, double lon, const std::optional<Distance>& r) {
  // Angles are shown in degrees with six decimals, and the radius is appended only when present.
  std::string out = std::string(name) + "(lat=" + base::fixed_f64(lat * qc::RAD_TO_DEG, 6) +
                    "°, lon=" + base::fixed_f64(lon * qc::RAD_TO_DEG, 6) + "°";
  if (r) out += ", r=" + r->display();
  return out + ")";
}

}  // namespace

CoordResult<qc::RotationMatrix3> heliographic_to_icrs_matrix(const quorin_time::TT& date) {
  // Only B0 and P shape the matrix; L0 is discarded.
  const auto [b0, l0, p] = solar::compute_solar_orientation(date);
  (void)l0;
  const ICRSPosition sun = BASE_TRY(solar::get_sun_icrs(date));
  // Rotations are applied in a fixed order: by −B0, by P, by the Sun's declination minus π/2, then
  // by minus its right ascension. Reordering the calls changes the matrix because rotations do not
  // commute.
  qc::RotationMatrix3 m;
  m.rotate_y(-b0);
  m.rotate_z(p);
  m.rotate_y(sun.dec() - qc::HALF_PI);
  m.rotate_z(-sun.ra());
  return m;
}

// --- Stonyhurst

CoordResult<HeliographicStonyhurst> HeliographicStonyhurst::checked(double lat, double lon,
                                                                    std::optional<Distance> radius) {
  auto [la, lo] = BASE_TRY(check_angles(lat, lon));
  return HeliographicStonyhurst(la, lo, radius);
}

HeliographicStonyhurst HeliographicStonyhurst::disk_center(const quorin_time::TT& date) {
  // Disk centre at latitude B0 and longitude 0 with no radius, built directly without validation.
  return HeliographicStonyhurst(solar::compute_b0(date), 0.0, std::nullopt);
}

CoordResult<HeliographicCarrington> HeliographicStonyhurst::to_carrington(const quorin_time::TT& date) const {
  // Computes the whole solar orientation but keeps only L0.
  const double l0 = solar::compute_l0(date);
  // Carrington longitude is Stonyhurst longitude plus L0, reduced; for example lon 5.0 with L0 2.0
  // gives 7.0 − 2π ≈ 0.717.
  return HeliographicCarrington::checked(lat_, qc::normalize_two_pi(l0 + lon_), radius_);
}

CoordResult<ICRSPosition> HeliographicStonyhurst::to_icrs(const quorin_time::TT& date) const {
  const qc::RotationMatrix3 m = BASE_TRY(heliographic_to_icrs_matrix(date));
  // The transpose runs the matrix backwards, from heliographic (lon, lat) to (ra, dec);
  // transform_spherical takes longitude first.
  const auto [a, d] = vec::transpose(m).transform_spherical(lon_, lat_);
  // ra is reduced into [0, 2π) before right-ascension validation.
  ICRSPosition p = BASE_TRY(ICRSPosition::create(qc::normalize_two_pi(a), d));
  if (radius_) return ICRSPosition::with_distance(p.ra(), p.dec(), *radius_);
  return p;
}

CoordResult<HeliographicStonyhurst> HeliographicStonyhurst::from_icrs(const ICRSPosition& icrs,
                                                                      const quorin_time::TT& date) {
  const qc::RotationMatrix3 m = BASE_TRY(heliographic_to_icrs_matrix(date));
  // This is the forward direction. Note that checked below takes latitude before longitude, so the
  // returned pair is swapped.
  const auto [lon, lat] = m.transform_spherical(icrs.ra(), icrs.dec());
  return checked(lat, qc::normalize_two_pi(lon), icrs.distance());
}

std::string HeliographicStonyhurst::display() const { return text("HeliographicStonyhurst", lat_, lon_, radius_); }

// --- Carrington

CoordResult<HeliographicCarrington> HeliographicCarrington::checked(double lat, double lon,
                                                                    std::optional<Distance> radius) {
  auto [la, lo] = BASE_TRY(check_angles(lat, lon));
  return HeliographicCarrington(la, lo, radius);
}

CoordResult<HeliographicCarrington> HeliographicCarrington::create(double lat, double lon) {
  return checked(lat, lon, std::nullopt);
}

CoordResult<HeliographicCarrington> HeliographicCarrington::from_degrees(double lat_deg, double lon_deg) {
  return create(lat_deg * qc::DEG_TO_RAD, lon_deg * qc::DEG_TO_RAD);
}

CoordResult<HeliographicCarrington> HeliographicCarrington::with_radius(double lat, double lon, Distance radius) {
  return checked(lat, lon, radius);
}

CoordResult<HeliographicStonyhurst> HeliographicCarrington::to_stonyhurst(const quorin_time::TT& date) const {
  const double l0 = solar::compute_l0(date);
  // Inverse of to_carrington: subtract L0 and reduce; for example lon 0.5 with L0 2.0 gives −1.5 +
  // 2π ≈ 4.783.
  return HeliographicStonyhurst::checked(lat_, qc::normalize_two_pi(lon_ - l0), radius_);
}

CoordResult<ICRSPosition> HeliographicCarrington::to_icrs(const quorin_time::TT& date) const {
  // Any failure of the Stonyhurst step, including its validation, is returned unchanged.
  const HeliographicStonyhurst s = BASE_TRY(to_stonyhurst(date));
  return s.to_icrs(date);
}

CoordResult<HeliographicCarrington> HeliographicCarrington::from_icrs(const ICRSPosition& icrs,
                                                                      const quorin_time::TT& date) {
  // Uses the same matrix path as Stonyhurst, then adds L0.
  const HeliographicStonyhurst s = BASE_TRY(HeliographicStonyhurst::from_icrs(icrs, date));
  return s.to_carrington(date);
}

std::string HeliographicCarrington::display() const { return text("HeliographicCarrington", lat_, lon_, radius_); }

}  // namespace quorin_coords
