#include "quorin_validation/lunar_points.hpp"

#include <cmath>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_validation/sidereal.hpp"
#include "short_names.hpp"
#include "tt_centuries.hpp"

namespace quorin_validation {

namespace {

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::DEG_TO_RAD;
using quorin_core::PI;
using quorin_core::TWO_PI;
using quorin_core::Vector3;

using quorin_core::TURN_ARCSEC;
constexpr double MEAN_INCLINATION = 0.08980410151894615;  // 5.145396°
constexpr double GM_EARTH_MOON = 403503.23562500003;      // km³/s²

using detail::centuries;

double normalize(double x) {
  x = std::fmod(x, TWO_PI);
  if (x < 0.0) x += TWO_PI;
  if (x >= TWO_PI) x -= TWO_PI;
  return x;
}

// True equator of date → ecliptic of date for the obliquity ε.
Vector3 equator_to_ecliptic(const Vector3& v, double eps) {
  const double c = std::cos(eps), s = std::sin(eps);
  return {v.x, v.y * c + v.z * s, v.z * c - v.y * s};
}

// Nutation in longitude for the mean points; they go without it when it cannot be computed.
double dpsi_or_zero(const quorin_time::TT& tt) {
  auto nut = tt.nutation_iau2006a();
  return nut ? nut->dpsi : 0.0;
}

// The mean node Ω in arcseconds, reduced to one turn.
double node_arcsec(double t) {
  return std::fmod(450160.398036 + t * (-6962890.5431 + t * (7.4722 + t * (0.007702 + t * (-0.00005939)))),
                   TURN_ARCSEC);
}

}  // namespace

double mean_lunar_node_no_nutation(const quorin_time::TT& tt) {
  return normalize(node_arcsec(centuries(tt)) * ARCSEC_TO_RAD);
}

double mean_lunar_node(const quorin_time::TT& tt) {
  return normalize(mean_lunar_node_no_nutation(tt) + dpsi_or_zero(tt));
}

double mean_lunar_node_descending(const quorin_time::TT& tt) { return normalize(mean_lunar_node(tt) + PI); }

double mean_lilith(const quorin_time::TT& tt) {
  const double t = centuries(tt);
  // Mean longitude of the perigee (degrees), without the T⁴ term.
  const double perigee_deg = 83.3532465 + 4069.0137287 * t - 0.01032 * t * t - 1.249172423269584e-5 * t * t * t;
  const double apogee = normalize(normalize(perigee_deg * DEG_TO_RAD) + PI);
  const double node = mean_lunar_node_no_nutation(tt);
  const double u = normalize(apogee - node);
  const double projected = std::atan2(std::sin(u) * std::cos(MEAN_INCLINATION), std::cos(u));
  return normalize(projected + node + dpsi_or_zero(tt));
}

std::expected<StateVector, OracleError> moon_state_ecl_of_date(const quorin_ephemeris::SpkFile& kernel,
                                                               const quorin_time::TT& tt, double jd_tdb) {
  auto moon = kernel.compute_state(MOON, EMB, jd_tdb);
  if (!moon) return std::unexpected(OracleError(moon.error()));
  auto earth = kernel.compute_state(EARTH, EMB, jd_tdb);
  if (!earth) return std::unexpected(OracleError(earth.error()));
  const Vector3 r = sub(moon->position, earth->position);
  const Vector3 v = sub(moon->velocity, earth->velocity);

  auto nut = tt.nutation_iau2006a();
  if (!nut) return std::unexpected(OracleError::inner("nutation: " + nut.error().debug()));
  // The matrix's own rate of change is left out of the velocity.
  const quorin_core::RotationMatrix3 npb = quorin_core::npb_matrix_iau2006a(centuries(tt), nut->dpsi, nut->deps);
  // True obliquity of date from the nutation just computed (the same sum the obliquity
  // function forms), so the series is evaluated once.
  const double eps = mean_obliquity_iau2006(tt) + nut->deps;
  return StateVector{equator_to_ecliptic(npb * r, eps), equator_to_ecliptic(npb * v, eps)};
}

std::expected<double, OracleError> true_lunar_node_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                              const quorin_time::TT& tt, double jd_tdb) {
  auto state = BASE_TRY(moon_state_ecl_of_date(kernel, tt, jd_tdb));
  const Vector3 l = cross(state.position, state.velocity);
  return normalize(std::atan2(l.x, -l.y));
}

std::expected<double, OracleError> true_lilith_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                          const quorin_time::TT& tt, double jd_tdb) {
  auto state = BASE_TRY(moon_state_ecl_of_date(kernel, tt, jd_tdb));
  const Vector3& r = state.position;
  const Vector3& v = state.velocity;
  const Vector3 l = cross(r, v);
  const Vector3 vl = cross(v, l);
  const double rn = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // Eccentricity vector: it points at the perigee, so the apogee is half a turn away.
  const Vector3 e{vl.x / GM_EARTH_MOON - r.x / rn, vl.y / GM_EARTH_MOON - r.y / rn, vl.z / GM_EARTH_MOON - r.z / rn};
  return normalize(std::atan2(e.y, e.x) + PI);
}

std::expected<double, OracleError> true_lunar_perigee_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                                 const quorin_time::TT& tt, double jd_tdb) {
  auto apogee = BASE_TRY(true_lilith_geocentric(kernel, tt, jd_tdb));
  return normalize(apogee + PI);
}

double ecliptic_lon_of_date(const Vector3& v, const quorin_time::TT& tt) {
  auto eps = true_obliquity_iau2006a(tt);
  const double e = eps ? *eps : mean_obliquity_iau2006(tt);
  double lon = std::atan2(v.y * std::cos(e) + v.z * std::sin(e), v.x);
  if (lon < 0.0) lon += TWO_PI;
  return lon;
}

}  // namespace quorin_validation
