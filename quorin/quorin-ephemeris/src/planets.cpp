#include "quorin_ephemeris/planets.hpp"

#include <array>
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

Vector3 scale(const Vector3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }

// The body as seen from the Earth, in the order planet, barycentre, Moon.
EphemerisResult<Vector3> geocentric(Vsop2013Body body, const JulianDate& tdb) {
  const Vector3 planet = BASE_TRY(vsop2013_heliocentric_position(body, tdb));
  const Vector3 earth = BASE_TRY(earth_heliocentric_position(ElpFit::Llr, tdb));
  return difference(planet, earth);
}

}  // namespace

namespace {

// A value and its derivative along one direction, for the position's change under a small change
// of the elements (forward-mode differentiation of the same arithmetic).
struct Dual {
  double v = 0.0;
  double d = 0.0;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual operator*(double a, Dual b) { return {a * b.v, a * b.d}; }
Dual operator-(double a, Dual b) { return {a - b.v, -b.d}; }
Dual operator+(double a, Dual b) { return {a + b.v, b.d}; }
Dual operator/(double a, Dual b) { return {a / b.v, -a * b.d / (b.v * b.v)}; }
Dual& operator+=(Dual& a, Dual b) { return a = a + b; }
Dual sin(Dual a) { return {std::sin(a.v), std::cos(a.v) * a.d}; }
Dual cos(Dual a) { return {std::cos(a.v), -std::sin(a.v) * a.d}; }
Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}
double value(double a) { return a; }
double value(Dual a) { return a.v; }
using std::cos;
using std::sin;
using std::sqrt;

// Kepler's equation by Newton's method from the starting value F, then the position in the
// theory's frame. With Dual numbers the derivative part of F settles with its value: each pass
// sets it to the implicit derivative at the previous F, whatever it started from.
template <class T>
std::array<T, 3> kepler_position(T a, T L, T k, T h, T q, T p, T F) {
  for (int pass = 0; pass < KEPLER_PASSES; ++pass) {
    const T s = sin(F), c = cos(F);
    const T g = L - F + k * s - h * c;
    const T d = 1.0 - k * c - h * s;
    F += g / d;
    if (std::fabs(value(g)) < KEPLER_TOLERANCE) break;
  }
  const T s = sin(F), c = cos(F);
  const T rho = 1.0 - k * c - h * s;
  const T delta = k * s - h * c;
  const T u = 1.0 / (1.0 + sqrt(1.0 - k * k - h * h));
  const T cw = (c - k + u * delta * h) / rho;
  const T sw = (s - h - u * delta * k) / rho;
  const T m = p * cw - q * sw;
  const T r = a * rho;
  return {r * (cw - 2.0 * p * m), r * (sw + 2.0 * q * m), -2.0 * r * sqrt(1.0 - q * q - p * p) * m};
}

// The mean longitude reduced, and the starting value of the eccentric longitude.
double kepler_start(const Vsop2013Elements& el, double& L) {
  const double k = el.k, h = el.h;
  L = std::fmod(el.lambda, quorin_core::TWO_PI);
  const double e = std::sqrt(k * k + h * h);
  const double M = L - std::atan2(h, k);
  const double e2 = e * e, e3 = e2 * e;
  return L + (e - 0.125 * e3) * std::sin(M) + 0.5 * e2 * std::sin(2.0 * M) + 0.375 * e3 * std::sin(3.0 * M);
}

// The change of the position (theory frame) for a small change of the elements: the derivative of
// the position along that change. Over the two seconds of a velocity it equals the difference of
// the positions at their ends to about (n·1 s)², far below rounding.
Vector3 position_change(const Vsop2013Elements& el, const Vsop2013Elements& change) {
  double L;
  const double F = kepler_start(el, L);
  const auto x = kepler_position<Dual>({el.a, change.a}, {L, change.lambda}, {el.k, change.k}, {el.h, change.h},
                                       {el.q, change.q}, {el.p, change.p}, {F, 0.0});
  return {x[0].d, x[1].d, x[2].d};
}

}  // namespace

EphemerisResult<Vector3> elements_to_cartesian(const Vsop2013Elements& el) {
  double L;
  const double F = kepler_start(el, L);
  const auto x = kepler_position<double>(el.a, L, el.k, el.h, el.q, el.p, F);
  return Vector3{x[0], x[1], x[2]};
}

EphemerisResult<Vector3> vsop2013_heliocentric_position(Vsop2013Body body, const JulianDate& tdb) {
  const Vector3 ecliptic = BASE_TRY(elements_to_cartesian(vsop2013_elements(body, tdb)));
  return quorin_coords::EclipticCartesian::to_icrs(ecliptic);
}

EphemerisResult<PositionChange> vsop2013_heliocentric_position_change(Vsop2013Body body, const JulianDate& tdb) {
  const Vsop2013ElementsChange el = vsop2013_elements_change(body, tdb, VELOCITY_STEP_DAYS);
  const Vector3 at = BASE_TRY(elements_to_cartesian(el.at));
  // The frame rotation is linear: the change turns like the position.
  return PositionChange{quorin_coords::EclipticCartesian::to_icrs(at),
                        quorin_coords::EclipticCartesian::to_icrs(position_change(el.at, el.change))};
}

EphemerisResult<StateVector> vsop2013_heliocentric_state(Vsop2013Body body, const JulianDate& tdb) {
  const PositionChange p = BASE_TRY(vsop2013_heliocentric_position_change(body, tdb));
  return StateVector{p.at, scale(p.change, VELOCITY_FACTOR)};
}

EphemerisResult<Vector3> vsop2013_geocentric_position(Vsop2013Body body, const JulianDate& tdb) {
  return geocentric(body, tdb);
}

EphemerisResult<StateVector> vsop2013_geocentric_state(Vsop2013Body body, const JulianDate& tdb) {
  const PositionChange p = BASE_TRY(vsop2013_heliocentric_position_change(body, tdb));
  const PositionChange e = BASE_TRY(earth_position_change(ElpFit::Llr, tdb));
  return StateVector{difference(p.at, e.at), scale(difference(p.change, e.change), VELOCITY_FACTOR)};
}

}  // namespace quorin_ephemeris
