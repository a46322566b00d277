/*
 * Finds new and full moons, and global solar, local solar and lunar eclipses, from one planet
 * kernel. A syzygy is found by scanning the Moon − Sun angle in quarter-day steps and bisecting
 * the first upward zero crossing; an eclipse search then minimises, by parabolic interpolation
 * near that syzygy, the quantity that decides the eclipse and classifies the geometry at that
 * minimum. The Earth and Moon are built through the Earth–Moon barycentre. Each next_* search
 * tries one lunation at a time, restarting 27 days after the syzygy it tried.
 */
#include "quorin_validation/eclipses.hpp"

#include <cmath>
#include <string>

#include "base/result.hpp"
#include "light_time.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_time/sidereal.hpp"
#include "quorin_validation/topocentric.hpp"
#include "short_names.hpp"
#include "tdb_dates.hpp"

namespace quorin_validation::eclipses {

namespace {

using quorin_core::Location;

using quorin_core::EARTH_RADIUS_KM;
using quorin_core::MOON_RADIUS_KM;
using quorin_core::SUN_RADIUS_KM;
constexpr double SUN_MINUS_MOON_KM = 693962.6;  // 695,700 − 1,737.4
constexpr double SUN_PLUS_MOON_KM = 697437.4;   // 695,700 + 1,737.4
using quorin_core::AU_KM;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
constexpr double SHADOW_ENLARGEMENT = 1.02;
using detail::LIGHT_TIME_TOLERANCE_DAYS;
constexpr int LIGHT_TIME_PASSES = 6;
using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::DAYS_PER_SECOND;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;

constexpr double SCAN_STEP_DAYS = 0.25;
// 144 steps of 0.25 day scan 36 days, more than a synodic month of about 29.5 days.
constexpr int SCAN_STEPS = 144;  // 36 days
// From a 0.25-day bracket the one-second stop is met after 15 halvings, since 0.25 / 2^15 days ≈
// 0.66 s.
constexpr int SYZYGY_BISECTIONS = 32;
constexpr double APPROACH_HALF_WIDTH_DAYS = 0.25;
constexpr int APPROACH_ITERATIONS = 40;
// Shorter than a synodic month, so the next scan starts past the syzygy just tried but before the
// following one.
constexpr double NEXT_LUNATION_DAYS = 27.0;

double clamp_unit(double c) { return std::fmin(1.0, std::fmax(-1.0, c)); }
// Angle between two vectors from their clamped cosine.
double angle_between(const Vector3& a, const Vector3& b) {
  return std::acos(clamp_unit(dot(a, b) / (norm(a) * norm(b))));
}

std::expected<Vector3, OracleError> position(const SpkFile& spk, std::int32_t target, std::int32_t center,
                                             double jd_tdb) {
  auto p = spk.compute_position(target, center, jd_tdb);
  if (!p) return std::unexpected(OracleError(p.error()));
  return *p;
}

// Earth relative to the barycentre: 399→3 plus 3→0.
std::expected<Vector3, OracleError> earth_ssb(const SpkFile& spk, double t) {
  const Vector3 earth = BASE_TRY(position(spk, EARTH, EMB, t));
  const Vector3 emb = BASE_TRY(position(spk, EMB, SSB, t));
  return add(earth, emb);
}

// Any body relative to the barycentre; the Moon and the Earth through their barycentre.
std::expected<Vector3, OracleError> body_ssb(const SpkFile& spk, std::int32_t body, double t) {
  if (body == EARTH) return earth_ssb(spk, t);
  // The Moon is built from 301→3 plus 3→0; any body other than the Earth and Moon is asked of the
  // kernel directly against the barycentre.
  if (body == MOON) {
    const Vector3 moon = BASE_TRY(position(spk, MOON, EMB, t));
    const Vector3 emb = BASE_TRY(position(spk, EMB, SSB, t));
    return add(moon, emb);
  }
  return position(spk, body, SSB, t);
}

// Geometric geocentric Moon: 301→3 minus 399→3.
std::expected<Vector3, OracleError> geometric_moon(const SpkFile& spk, double t) {
  const Vector3 moon = BASE_TRY(position(spk, MOON, EMB, t));
  const Vector3 earth = BASE_TRY(position(spk, EARTH, EMB, t));
  return sub(moon, earth);
}

// (−π, π]
double reduce_pi(double a) {
  // Example: 4 rad becomes 4 − 2π ≈ −2.283, and −π becomes π, so the interval is open at −π.
  double r = std::fmod(a, quorin_core::TWO_PI);
  if (r < 0.0) r += quorin_core::TWO_PI;
  if (r > quorin_core::PI) r -= quorin_core::TWO_PI;
  return r;
}

// Difference of right ascension Moon − Sun (minus π for the full moon): 0 at the syzygy.
std::expected<double, OracleError> syzygy_function(const SpkFile& spk, double t, bool full) {
  const Vector3 m = BASE_TRY(geometric_moon(spk, t));
  const Vector3 s = BASE_TRY(geocentric_position_km(spk, t));
  // Angles in the x–y plane of the kernel frame, from the geometric Moon and Sun with no light
  // time.
  double d = std::atan2(m.y, m.x) - std::atan2(s.y, s.x);
  if (full) d -= quorin_core::PI;
  return reduce_pi(d);
}

// Rust's signum equality: a NaN matches no sign.
bool same_sign(double a, double b) {
  // copysign reads the sign bit, so +0.0 and −0.0 count as different signs.
  return !std::isnan(a) && !std::isnan(b) && std::copysign(1.0, a) == std::copysign(1.0, b);
}

std::expected<double, OracleError> next_syzygy(const SpkFile& spk, double t0, bool full) {
  double e = BASE_TRY(syzygy_function(spk, t0, full));
  double lo = 0.0, hi = 0.0;
  bool found = false;
  // Example: samples −0.1 then 0.3 give the bracket [t − 0.25, t]; samples −3.0 then 3.0 differ by
  // more than π and are passed over, as is any fall.
  for (int k = 1; k <= SCAN_STEPS; ++k) {
    const double t = t0 + SCAN_STEP_DAYS * k;
    const double g = BASE_TRY(syzygy_function(spk, t, full));
    // The jump from +π to −π is not a crossing.
    if (std::fabs(g - e) < quorin_core::PI && e < 0.0 && g >= 0.0) {
      lo = t - SCAN_STEP_DAYS;
      hi = t;
      found = true;
      break;
    }
    e = g;
  }
  if (!found)
    return std::unexpected(OracleError::inner(full ? "no full moon found within ~30 days from start"
                                                   : "no new moon found within ~30 days from start"));

  // g keeps the value at the lower end; the end whose sign the midpoint shares is moved, and the
  // last midpoint is returned once the bracket is under a second.
  double g = BASE_TRY(syzygy_function(spk, lo, full));
  for (int i = 0; i < SYZYGY_BISECTIONS; ++i) {
    const double mid = (lo + hi) / 2.0;
    const double fm = BASE_TRY(syzygy_function(spk, mid, full));
    if (hi - lo < DAYS_PER_SECOND) return mid;
    if (same_sign(g, fm)) {
      lo = mid;
      g = fm;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2.0;
}

// Successive parabolic interpolation for the minimum of h near s; h returns the value to
// minimise or an error, which ends the search.
template <class H>
std::expected<double, OracleError> closest_approach(double s, H&& h) {
  // Three starting points 0.25 day apart centred on s; only a local minimum near s is found.
  double ta = s - APPROACH_HALF_WIDTH_DAYS, tb = s, tc = s + APPROACH_HALF_WIDTH_DAYS;
  double ha = BASE_TRY(h(ta));
  double hb = BASE_TRY(h(tb));
  double hc = BASE_TRY(h(tc));
  for (int i = 0; i < APPROACH_ITERATIONS; ++i) {
    // u is the vertex of the parabola through the three points: for h(t) = (t − 0.2)² sampled at
    // −1, 0, 1, den = −2 and the numerator 0.8, so u = 0 − 0.5 × 0.8 / (−2) = 0.2; a flat den uses
    // the outer midpoint.
    const double den = (tb - ta) * (hb - hc) - (tb - tc) * (hb - ha);
    double u = std::fabs(den) > 1e-30
                   ? tb - 0.5 * ((tb - ta) * (tb - ta) * (hb - hc) - (tb - tc) * (tb - tc) * (hb - ha)) / den
                   : (ta + tc) / 2.0;
    // Every bracket keeps its points at least a second apart, so the interval is never empty.
    u = std::fmin(std::fmax(u, ta + 1e-6), tc - 1e-6);
    const double hu = BASE_TRY(h(u));
    // Converged once a new point lands within a second of the current best.
    if (std::fabs(u - tb) < DAYS_PER_SECOND) return u;
    // A better point becomes the middle and the old middle becomes the bound on the side away from
    // it; a worse point replaces the bound on its own side.
    if (hu < hb) {
      if (u < tb) {
        tc = tb;
        hc = hb;
      } else {
        ta = tb;
        ha = hb;
      }
      tb = u;
      hb = hu;
    } else if (u < tb) {
      ta = u;
      ha = hu;
    } else {
      tc = u;
      hc = hu;
    }
  }
  return tb;
}

using Dates = detail::TdbDates;
using detail::dates_from_tdb;

// The Sun's geometric altitude at the place from its topocentric vector of date.
std::expected<double, OracleError> sun_altitude(const Vector3& sun_tet, const Dates& dates, const Location& location) {
  // The place is rebuilt from its degrees and height, and a failure there is returned as an error.
  auto rebuilt = Location::from_degrees(location.latitude() * quorin_core::RAD_TO_DEG,
                                        location.longitude() * quorin_core::RAD_TO_DEG, location.height());
  if (!rebuilt) return std::unexpected(OracleError::inner("Location: " + rebuilt.error().debug()));
  auto gast = quorin_time::GAST::from_ut1_and_tt(dates.ut1, dates.tt);
  if (!gast) return std::unexpected(OracleError::inner("GAST: " + gast.error().debug()));
  // Local apparent sidereal time from GAST and the rebuilt longitude; only the altitude is kept,
  // with no refraction.
  const double last = gast->to_last(*rebuilt).angle.radians();
  return alt_az_from_topocentric(sun_tet, rebuilt->latitude(), last).first;
}

}  // namespace

// Geometric Sun from the Earth's centre with no light time; the syzygy scan uses this.
std::expected<Vector3, OracleError> geocentric_position_km(const SpkFile& spk, double jd_tdb) {
  const Vector3 sun = BASE_TRY(position(spk, SUN, SSB, jd_tdb));
  const Vector3 earth = BASE_TRY(earth_ssb(spk, jd_tdb));
  return sub(sun, earth);
}

std::expected<Vector3, OracleError> astrometric_geocentric_km(const SpkFile& spk, std::int32_t target, double jd_tdb) {
  const Vector3 earth = BASE_TRY(earth_ssb(spk, jd_tdb));
  const Vector3 body = BASE_TRY(body_ssb(spk, target, jd_tdb));
  // The Earth stays at jd_tdb and the body is retarded by tau; at most six passes, and if tau has
  // not settled the last retarded vector is returned.
  double tau = norm(sub(body, earth)) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;
  Vector3 p;
  for (int i = 0; i < LIGHT_TIME_PASSES; ++i) {
    p = sub(BASE_TRY(body_ssb(spk, target, jd_tdb - tau)), earth);
    const double next = norm(p) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;
    if (std::fabs(next - tau) < LIGHT_TIME_TOLERANCE_DAYS) break;
    tau = next;
  }
  return p;
}

std::expected<double, OracleError> next_new_moon_tdb(const SpkFile& spk, double jd_tdb) {
  return next_syzygy(spk, jd_tdb, false);
}

std::expected<double, OracleError> next_full_moon_tdb(const SpkFile& spk, double jd_tdb) {
  return next_syzygy(spk, jd_tdb, true);
}

std::expected<LunarEclipseGeometry, OracleError> lunar_eclipse_at(const SpkFile& spk, double jd_tdb) {
  const Vector3 s = BASE_TRY(astrometric_geocentric_km(spk, SUN, jd_tdb));
  const Vector3 m = BASE_TRY(geometric_moon(spk, jd_tdb));
  const double sun_distance = norm(s);
  const double moon_distance = norm(m);
  // psi is the angle from the Moon to the anti-Sun point, the centre of the Earth's shadow seen
  // from the Earth's centre.
  const double psi = angle_between(m, Vector3{-s.x, -s.y, -s.z});
  const double moon_parallax = std::asin(EARTH_RADIUS_KM / moon_distance);
  const double sun_parallax = std::asin(EARTH_RADIUS_KM / sun_distance);
  const double sun_semidiameter = std::asin(SUN_RADIUS_KM / sun_distance);
  const double moon_semidiameter = std::asin(MOON_RADIUS_KM / moon_distance);
  // Shadow radii at the Moon's distance: the two parallaxes minus (umbra) or plus (penumbra) the
  // Sun's semidiameter, both scaled by SHADOW_ENLARGEMENT.
  const double umbra = SHADOW_ENLARGEMENT * (moon_parallax + sun_parallax - sun_semidiameter);
  const double penumbra = SHADOW_ENLARGEMENT * (moon_parallax + sun_parallax + sun_semidiameter);
  LunarEclipseType kind = LunarEclipseType::None;
  // Total needs the whole lunar disc inside the umbra, partial any part of it, penumbral any part
  // inside the penumbra.
  if (umbra > psi + moon_semidiameter)
    kind = LunarEclipseType::Total;
  else if (umbra > psi - moon_semidiameter)
    kind = LunarEclipseType::Partial;
  else if (penumbra > psi - moon_semidiameter)
    kind = LunarEclipseType::Penumbral;
  return LunarEclipseGeometry{psi, umbra, penumbra, moon_semidiameter, kind};
}

std::expected<SolarEclipseGeometry, OracleError> solar_eclipse_at(const SpkFile& spk, double jd_tdb) {
  const Vector3 s = BASE_TRY(astrometric_geocentric_km(spk, SUN, jd_tdb));
  const Vector3 m = BASE_TRY(astrometric_geocentric_km(spk, MOON, jd_tdb));
  const double g = norm(m);
  const Vector3 d = sub(s, m);
  const double h = norm(d);
  // p is the length of the Earth–Moon vector along the Moon→Sun line, so axis is the distance from
  // the Earth's centre to that line; q is floored at zero against rounding.
  const double p = dot(m, d) / h;
  const double q = g * g - p * p;
  const double axis = q > 0.0 ? std::sqrt(q) : 0.0;
  // Shadow cone radii at distance g behind the Moon; a negative umbra means the umbral cone has
  // closed before that distance.
  const double umbra = MOON_RADIUS_KM - g * SUN_MINUS_MOON_KM / h;
  const double penumbra = MOON_RADIUS_KM + g * SUN_PLUS_MOON_KM / h;
  SolarEclipseType kind;
  // With umbra = 0 and axis within the Earth's radius, the type is annular, since total needs
  // umbra > 0.
  if (axis > penumbra + EARTH_RADIUS_KM)
    kind = SolarEclipseType::None;
  else if (axis > std::fabs(umbra) + EARTH_RADIUS_KM)
    kind = SolarEclipseType::Partial;
  else if (umbra > 0.0)
    kind = SolarEclipseType::Total;
  else
    kind = SolarEclipseType::Annular;
  return SolarEclipseGeometry{axis, umbra, penumbra, kind};
}

std::expected<std::optional<LunarEclipseEvent>, OracleError> next_lunar_eclipse(const SpkFile& spk, double jd_tdb,
                                                                                std::uint64_t max_lunations) {
  double t = jd_tdb;
  // max_lunations = 0 gives nullopt at once; any oracle error ends the search.
  for (std::uint64_t i = 0; i < max_lunations; ++i) {
    const double s = BASE_TRY(next_full_moon_tdb(spk, t));
    // Minimises the Moon–shadow separation around the full moon, then classifies at that instant.
    const double at = BASE_TRY(closest_approach(s, [&](double x) -> std::expected<double, OracleError> {
      const LunarEclipseGeometry g = BASE_TRY(lunar_eclipse_at(spk, x));
      return g.separation_rad;
    }));
    const LunarEclipseGeometry g = BASE_TRY(lunar_eclipse_at(spk, at));
    if (g.kind != LunarEclipseType::None)
      return LunarEclipseEvent{
          at, g.separation_rad, g.umbra_radius_rad, g.penumbra_radius_rad, g.moon_semidiameter_rad, g.kind};
    t = s + NEXT_LUNATION_DAYS;
  }
  return std::nullopt;
}

std::expected<std::optional<SolarEclipseEvent>, OracleError> next_solar_eclipse(const SpkFile& spk, double jd_tdb,
                                                                                std::uint64_t max_lunations) {
  double t = jd_tdb;
  for (std::uint64_t i = 0; i < max_lunations; ++i) {
    const double s = BASE_TRY(next_new_moon_tdb(spk, t));
    // Minimises the shadow axis's distance from the Earth's centre around the new moon.
    const double at = BASE_TRY(closest_approach(s, [&](double x) -> std::expected<double, OracleError> {
      const SolarEclipseGeometry g = BASE_TRY(solar_eclipse_at(spk, x));
      return g.axis_distance_km;
    }));
    const SolarEclipseGeometry g = BASE_TRY(solar_eclipse_at(spk, at));
    if (g.kind != SolarEclipseType::None)
      return SolarEclipseEvent{at, g.axis_distance_km, g.umbra_radius_km, g.penumbra_radius_km, g.kind};
    t = s + NEXT_LUNATION_DAYS;
  }
  return std::nullopt;
}

std::expected<std::pair<Vector3, Vector3>, OracleError> topocentric_sun_moon_tet(const SpkFile& spk, double jd_tdb,
                                                                                 const Location& location,
                                                                                 double delta_t_s) {
  // Light-time-corrected geocentric Sun and Moon are rotated onto the true equator and equinox of
  // date and shifted to the observer; no aberration or deflection is applied.
  const Vector3 s = BASE_TRY(astrometric_geocentric_km(spk, SUN, jd_tdb));
  const Vector3 m = BASE_TRY(astrometric_geocentric_km(spk, MOON, jd_tdb));
  // TT and UT1 come from the TDB date and delta_t_s; TT gives the centuries for the rotation, and
  // both place the observer.
  const Dates dates = BASE_TRY(dates_from_tdb(jd_tdb, delta_t_s));
  const auto nutation = dates.tt.nutation_iau2006a();
  if (!nutation) return std::unexpected(OracleError::inner("nutation: " + nutation.error().debug()));
  const double t = ((dates.tt.jd1() - J2000) + dates.tt.jd2()) / DAYS_PER_JULIAN_CENTURY;
  const quorin_core::RotationMatrix3 npb = quorin_core::npb_matrix_iau2006a(t, nutation->dpsi, nutation->deps);
  const Vector3 observer = BASE_TRY(observer_position_tet_km(location, dates.ut1, dates.tt));
  return std::pair{sub(npb * s, observer), sub(npb * m, observer)};
}

std::expected<LocalSolarEclipse, OracleError> local_solar_eclipse_at(const SpkFile& spk, double jd_tdb,
                                                                     const Location& location, double delta_t_s) {
  const auto [s, m] = BASE_TRY(topocentric_sun_moon_tet(spk, jd_tdb, location, delta_t_s));
  // d is the separation of the centres, u and l the angular radii of the Sun and the Moon.
  const double d = angle_between(s, m);
  const double u = std::asin(SUN_RADIUS_KM / norm(s));
  const double l = std::asin(MOON_RADIUS_KM / norm(m));

  SolarEclipseType kind;
  // Annular means the lunar disc fits inside the solar one, total the reverse; at d = u + l
  // exactly the type is partial while the obscuration is 0.
  if (d > u + l)
    kind = SolarEclipseType::None;
  else if (u >= d + l)
    kind = SolarEclipseType::Annular;
  else if (l >= d + u)
    kind = SolarEclipseType::Total;
  else
    kind = SolarEclipseType::Partial;

  double obscuration;
  if (d >= u + l) {
    obscuration = 0.0;
  } else if (u >= d + l) {
    obscuration = (l / u) * (l / u);
  } else if (l >= d + u) {
    obscuration = 1.0;
  } else {
    // Area of the lens where the two discs overlap, over the Sun's disc.
    const double c1 = clamp_unit((d * d + u * u - l * l) / (2.0 * d * u));
    const double c2 = clamp_unit((d * d + l * l - u * u) / (2.0 * d * l));
    // k is the product under the square root for the triangle with sides d, u and l, floored at
    // zero against rounding.
    const double k = std::fmax(0.0, (d + u + l) * (d - u + l) * (d + u - l) * (u - d + l));
    obscuration = (u * u * std::acos(c1) + l * l * std::acos(c2) - 0.5 * std::sqrt(k)) / (quorin_core::PI * u * u);
  }
  // Fraction of the Sun's diameter covered: 1 for d = 0 with l = u, 0 at outer contact, 0.5 in the
  // example above.
  const double magnitude = (u + l - d) / (2.0 * u);
  return LocalSolarEclipse{d, u, l, magnitude, obscuration, kind};
}

std::expected<std::optional<LocalSolarEclipseEvent>, OracleError> next_local_solar_eclipse(
    const SpkFile& spk, double jd_tdb, const Location& location, double delta_t_s, std::uint64_t max_lunations) {
  double t = jd_tdb;
  for (std::uint64_t i = 0; i < max_lunations; ++i) {
    // Each new moon is refined to the least topocentric separation; only that instant is tested,
    // both for an eclipse and for the Sun's centre above the geometric horizon.
    const double s = BASE_TRY(next_new_moon_tdb(spk, t));
    const double at = BASE_TRY(closest_approach(s, [&](double x) -> std::expected<double, OracleError> {
      const LocalSolarEclipse e = BASE_TRY(local_solar_eclipse_at(spk, x, location, delta_t_s));
      return e.separation_rad;
    }));
    const LocalSolarEclipse e = BASE_TRY(local_solar_eclipse_at(spk, at, location, delta_t_s));
    if (e.kind != SolarEclipseType::None) {
      const auto sun_moon = BASE_TRY(topocentric_sun_moon_tet(spk, at, location, delta_t_s));
      const Dates dates = BASE_TRY(dates_from_tdb(at, delta_t_s));
      const double altitude = BASE_TRY(sun_altitude(sun_moon.first, dates, location));
      if (altitude > 0.0)
        return LocalSolarEclipseEvent{
            at, e.separation_rad, e.sun_radius_rad, e.moon_radius_rad, e.magnitude, e.obscuration, e.kind};
    }
    t = s + NEXT_LUNATION_DAYS;
  }
  return std::nullopt;
}

}  // namespace quorin_validation::eclipses
