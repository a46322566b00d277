#include "aberration.hpp"

#include <cmath>

#include "epv00_tables.hpp"
#include "quorin_core/constants.hpp"
#include "vec.hpp"

using quorin_core::J2000;

namespace quorin_coords::aberration {

using quorin_core::Vector3;

namespace {

// Sums of one axis: position from the Earth tables, rate from the Earth and Sun tables.
struct AxisSum {
  double position = 0.0;
  double rate = 0.0;
};

// Adds the t⁰, t¹, t² tables starting at `first` (three consecutive slices) to the sums.
void add_series(std::size_t first, double t, bool with_position, AxisSum& sum) {
  using detail::EPV00_TABLES;
  using detail::EPV00_TERMS;
  const double t2 = t * t;
  for (std::size_t k = EPV00_TABLES[first].start, e = k + EPV00_TABLES[first].count; k < e; ++k) {
    const auto& r = EPV00_TERMS[k];
    double p = r.b + r.c * t;
    if (with_position) sum.position += r.a * std::cos(p);
    sum.rate += r.a * (-r.c * std::sin(p));
  }
  for (std::size_t k = EPV00_TABLES[first + 1].start, e = k + EPV00_TABLES[first + 1].count; k < e; ++k) {
    const auto& r = EPV00_TERMS[k];
    double p = r.b + r.c * t;
    double cp = std::cos(p);
    if (with_position) sum.position += r.a * t * cp;
    sum.rate += r.a * (cp - r.c * t * std::sin(p));
  }
  for (std::size_t k = EPV00_TABLES[first + 2].start, e = k + EPV00_TABLES[first + 2].count; k < e; ++k) {
    const auto& r = EPV00_TERMS[k];
    double p = r.b + r.c * t;
    double cp = std::cos(p);
    if (with_position) sum.position += r.a * t2 * cp;
    sum.rate += r.a * t * (2.0 * cp - r.c * t * std::sin(p));
  }
}

// The series are on ecliptic axes; this turns them to the ICRS.
Vector3 ecliptic_to_icrs(const Vector3& v) {
  return {v.x + 2.11284e-7 * v.y - 9.1603e-8 * v.z, -2.30286e-7 * v.x + 0.917482137087 * v.y - 0.397776982902 * v.z,
          0.397776982902 * v.y + 0.917482137087 * v.z};
}

}  // namespace

CoordResult<std::pair<Vector3, Vector3>> compute_earth_state(const quorin_time::TT& date) {
  const double t = (date.jd1() - J2000 + date.jd2()) / DAYS_PER_JULIAN_YEAR;
  if (!(std::fabs(t) <= 100.0)) return std::unexpected(CoordError::invalid_coordinate("Epoch outside 1900-2100"));
  double pos[3], vel[3];
  for (std::size_t axis = 0; axis < 3; ++axis) {
    AxisSum sum;
    add_series(3 * axis, t, true, sum);       // Earth about the Sun
    add_series(9 + 3 * axis, t, false, sum);  // Sun about the barycentre: motion only
    pos[axis] = sum.position;
    vel[axis] = sum.rate / DAYS_PER_JULIAN_YEAR;
  }
  return std::pair{ecliptic_to_icrs({vel[0], vel[1], vel[2]}), ecliptic_to_icrs({pos[0], pos[1], pos[2]})};
}

namespace {

struct AberrationTerms {
  Vector3 v;   // velocity in units of c
  double bm1;  // reciprocal Lorentz factor
  double w2;   // gravitational term
};

AberrationTerms aberration_terms(const Vector3& earth_velocity, double sun_distance) {
  Vector3 v{earth_velocity.x / SPEED_OF_LIGHT_AU_PER_DAY, earth_velocity.y / SPEED_OF_LIGHT_AU_PER_DAY,
            earth_velocity.z / SPEED_OF_LIGHT_AU_PER_DAY};
  return {v, std::sqrt(1.0 - vec::dot(v, v)), SUN_SCHWARZSCHILD_RADIUS_AU / sun_distance};
}

Vector3 aberrate(const Vector3& p, const AberrationTerms& k) {
  double pdv = vec::dot(p, k.v);
  double w1 = 1.0 + pdv / (1.0 + k.bm1);
  Vector3 q{k.bm1 * p.x + w1 * k.v.x + k.w2 * (k.v.x - pdv * p.x),
            k.bm1 * p.y + w1 * k.v.y + k.w2 * (k.v.y - pdv * p.y),
            k.bm1 * p.z + w1 * k.v.z + k.w2 * (k.v.z - pdv * p.z)};
  return vec::normalized(q);
}

// The deflection q + w·(q × (e × q)) minus q.
Vector3 deflection(const Vector3& q, const Vector3& e, double em) {
  double dlim = 1e-6 / std::fmax(1.0, em * em);
  double w = (SUN_SCHWARZSCHILD_RADIUS_AU / em) / std::fmax(vec::dot(q, vec::add(q, e)), dlim);
  return vec::scale(w, vec::cross(q, vec::cross(e, q)));
}

}  // namespace

Vector3 apply_aberration(const Vector3& direction, const Vector3& earth_velocity, double sun_distance) {
  return aberrate(direction, aberration_terms(earth_velocity, sun_distance));
}

Vector3 apply_light_deflection(const Vector3& direction, const Vector3& sun_to_earth, double sun_distance) {
  return vec::add(direction, deflection(direction, sun_to_earth, sun_distance));
}

// Both inverses iterate on the unit direction: iterating on the vector as given would scale the
// correction by 1/|a| for an input that is not of unit length.
Vector3 remove_aberration(const Vector3& apparent, const Vector3& earth_velocity, double sun_distance) {
  // Without this the iteration would turn a zero direction into the apex of the motion.
  if (vec::norm(apparent) == 0.0) return apparent;
  const AberrationTerms k = aberration_terms(earth_velocity, sun_distance);
  const Vector3 a = vec::normalized(apparent);
  Vector3 q1 = vec::normalized(vec::sub(a, vec::sub(aberrate(a, k), a)));
  Vector3 r = vec::sub(a, vec::sub(aberrate(q1, k), q1));
  return vec::normalized(r);
}

Vector3 remove_light_deflection(const Vector3& direction, const Vector3& sun_to_earth, double sun_distance) {
  const Vector3 a = vec::normalized(direction);
  Vector3 d{0.0, 0.0, 0.0};
  for (int i = 0; i < 5; ++i) {
    Vector3 q = vec::normalized(vec::sub(a, d));
    d = vec::sub(vec::add(q, deflection(q, sun_to_earth, sun_distance)), q);
  }
  return vec::normalized(vec::sub(a, d));
}

}  // namespace quorin_coords::aberration
