#include "quorin_ephemeris/planets.hpp"

#include <cmath>

#include "base/result.hpp"
#include "quorin_coords/ecliptic_cartesian.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_ephemeris/earth.hpp"

namespace quorin_ephemeris {

namespace {

using quorin_core::Vector3;
using quorin_time::JulianDate;

constexpr double KEPLER_TOLERANCE = 1e-15;
constexpr int KEPLER_PASSES = 50;

Vector3 difference(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 rate(const Vector3& later, const Vector3& earlier) {
  return {(later.x - earlier.x) * VELOCITY_FACTOR, (later.y - earlier.y) * VELOCITY_FACTOR,
          (later.z - earlier.z) * VELOCITY_FACTOR};
}


// The body as seen from the Earth, in the order planet, barycentre, Moon.
EphemerisResult<Vector3> geocentric(Vsop2013Body body, const JulianDate& tdb) {
  const Vector3 planet = BASE_TRY(vsop2013_heliocentric_position(body, tdb));
  const Vector3 earth = BASE_TRY(earth_heliocentric_position(ElpFit::Llr, tdb));
  return difference(planet, earth);
}

}  // namespace

EphemerisResult<Vector3> elements_to_cartesian(const Vsop2013Elements& el) {
  const double a = el.a, k = el.k, h = el.h, q = el.q, p = el.p;
  const double L = std::fmod(el.lambda, quorin_core::TWO_PI);
  const double e = std::sqrt(k * k + h * h);
  const double M = L - std::atan2(h, k);
  const double e2 = e * e, e3 = e2 * e;
  double F = L + (e - 0.125 * e3) * std::sin(M) + 0.5 * e2 * std::sin(2.0 * M) + 0.375 * e3 * std::sin(3.0 * M);
  for (int pass = 0; pass < KEPLER_PASSES; ++pass) {
    const double s = std::sin(F), c = std::cos(F);
    const double g = L - F + k * s - h * c;
    const double d = 1.0 - k * c - h * s;
    F += g / d;
    if (std::fabs(g) < KEPLER_TOLERANCE) break;
  }
  const double s = std::sin(F), c = std::cos(F);
  const double rho = 1.0 - k * c - h * s;
  const double delta = k * s - h * c;
  const double u = 1.0 / (1.0 + std::sqrt(1.0 - k * k - h * h));
  const double cw = (c - k + u * delta * h) / rho;
  const double sw = (s - h - u * delta * k) / rho;
  const double m = p * cw - q * sw;
  const double r = a * rho;
  return Vector3{r * (cw - 2.0 * p * m), r * (sw + 2.0 * q * m), -2.0 * r * std::sqrt(1.0 - q * q - p * p) * m};
}

EphemerisResult<Vector3> vsop2013_heliocentric_position(Vsop2013Body body, const JulianDate& tdb) {
  const Vector3 ecliptic = BASE_TRY(elements_to_cartesian(vsop2013_elements(body, tdb)));
  return quorin_coords::EclipticCartesian::to_icrs(ecliptic);
}

EphemerisResult<std::array<Vector3, 3>> vsop2013_heliocentric_positions_around(Vsop2013Body body,
                                                                             const JulianDate& tdb) {
  const std::array<Vsop2013Elements, 3> elements = vsop2013_elements_around(body, tdb, VELOCITY_STEP_DAYS);
  std::array<Vector3, 3> out;
  for (std::size_t k = 0; k < 3; ++k)
    out[k] = quorin_coords::EclipticCartesian::to_icrs(BASE_TRY(elements_to_cartesian(elements[k])));
  return out;
}

EphemerisResult<StateVector> vsop2013_heliocentric_state(Vsop2013Body body, const JulianDate& tdb) {
  const auto [before, p0, after] = BASE_TRY(vsop2013_heliocentric_positions_around(body, tdb));
  return StateVector{p0, rate(after, before)};
}

EphemerisResult<Vector3> vsop2013_geocentric_position(Vsop2013Body body, const JulianDate& tdb) {
  return geocentric(body, tdb);
}

EphemerisResult<StateVector> vsop2013_geocentric_state(Vsop2013Body body, const JulianDate& tdb) {
  const auto p = BASE_TRY(vsop2013_heliocentric_positions_around(body, tdb));
  const auto e = BASE_TRY(earth_positions_around(ElpFit::Llr, tdb));
  return StateVector{difference(p[1], e[1]), rate(difference(p[2], e[2]), difference(p[0], e[0]))};
}

}  // namespace quorin_ephemeris
