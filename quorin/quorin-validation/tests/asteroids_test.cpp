// Asteroid places: the name table, the light-time loop on a body in uniform motion, the
// deflection and aberration steps against ERFA, and the kernel failures in the order of the
// requests.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "kernel_fixture.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_validation/asteroids.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace {

namespace qv = quorin_validation;
using quorin_core::Vector3;
using quorin_time::TT;

using kernel_fixture::straight_line_km_s;
using quorin_core::AU_KM;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;

// Only ASCII letters fold: padding, an accented spelling, the empty string and a name outside the
// table all give nullopt.
TEST(AsteroidNames, LookupIgnoresAsciiCaseOnly) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"Ceres", 2000001},       {"CERES", 2000001},      {"ceres", 2000001},       {"pAlLaS", 2000002},
      {"Juno", 2000003},        {"Vesta", 2000004},      {"Chiron", 2002060},      {"Pholus", 2005145},
      {"Eris", 2136199},        {"SEDNA", 2090377},      {"Ceres ", std::nullopt}, {" Ceres", std::nullopt},
      {"Hygiea", std::nullopt}, {"Cérès", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(qv::naif_id_by_name(name), code) << name;
}

// Each field is an initial state at `jd` in km or km/s, which `straight_line_km_s` turns into a
// segment.
struct Scene {
  double jd;
  Vector3 sun, emb, earth, earth_v, body, body_v;  // sun, emb relative to 0; earth to 3; body to 10
};

// The Sun and EMB velocities are literals here; the test below repeats them by hand, so they must
// change together.
std::vector<unsigned char> planets(const Scene& s) {
  return spk_writer::build({straight_line_km_s(10, 0, s.jd, s.sun, {0.001, -0.002, 0.0}),
                            straight_line_km_s(3, 0, s.jd, s.emb, {-29.0, 5.0, 2.0}),
                            straight_line_km_s(399, 3, s.jd, s.earth, s.earth_v)})
      .bytes;
}

TEST(AsteroidPlace, LightTimeDeflectionAndAberrationAgainstErfa) {
  Scene s{2460409.5,
          {-120000.0, 80000.0, 3000.0},
          {0.6 * AU_KM, 0.78 * AU_KM, 0.3 * AU_KM},
          {3000.0, -2000.0, 500.0},
          {0.05, 0.03, -0.01},
          {-1.7 * AU_KM, 2.1 * AU_KM, 0.4 * AU_KM},
          {-12.0, -9.0, 1.5}};
  // The asteroid lives in its own kernel relative to the Sun (10), and is passed as the first
  // kernel argument.
  const spk_writer::TempFile planet_file(planets(s));
  const spk_writer::TempFile asteroid_file(
      spk_writer::build({straight_line_km_s(2000001, 10, s.jd, s.body, s.body_v)}).bytes);
  const auto planet_kernel = quorin_ephemeris::SpkFile::open(planet_file.path());
  const auto asteroid_kernel = quorin_ephemeris::SpkFile::open(asteroid_file.path());
  ASSERT_TRUE(planet_kernel && asteroid_kernel);
  // Splitting TT as jd plus 0.0007 makes ERFA see the same two parts through `jd1()` and `jd2()`.
  const TT tt(s.jd, 0.0007);
  const auto place = qv::apparent_ecliptic_of_date(2000001, *asteroid_kernel, *planet_kernel, tt, s.jd);
  ASSERT_TRUE(place) << place.error().display();

  // The light-time equation of a body in uniform motion, |B₀ − u·τ − E| = c·τ, solved exactly.
  auto add = [](const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; };
  const Vector3 sun_v{0.001, -0.002, 0.0};
  // Earth's barycentric position is EMB plus Earth relative to EMB.
  const Vector3 e{s.emb.x + s.earth.x, s.emb.y + s.earth.y, s.emb.z + s.earth.z};
  // The body is held relative to the Sun, so its barycentric position and velocity add the Sun's.
  const Vector3 b0 = add(s.body, s.sun);
  const Vector3 u = add(s.body_v, sun_v);
  const double c = SPEED_OF_LIGHT_AU_PER_DAY * AU_KM / SECONDS_PER_DAY;  // km/s
  const Vector3 d{b0.x - e.x, b0.y - e.y, b0.z - e.z};
  // (u² − c²)τ² − 2(d·u)τ + d² = 0, τ in seconds.
  const double qa = u.x * u.x + u.y * u.y + u.z * u.z - c * c;
  const double qb = -2 * (d.x * u.x + d.y * u.y + d.z * u.z);
  const double qc = d.x * d.x + d.y * d.y + d.z * d.z;
  // With u much less than c, qa < 0 and qc > 0, so the square root exceeds |qb|; this root is the
  // positive one and the other is negative.
  const double tau = (-qb - std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
  // The place's distance is the light-time distance c·τ, converted to AU.
  EXPECT_NEAR(place->distance_au, c * tau / AU_KM, 1e-12);

  // Deflection and aberration with ERFA's steps, then ERFA's precession-nutation and obliquity.
  double rho[3] = {d.x - u.x * tau, d.y - u.y * tau, d.z - u.z * tau};
  double p[3], eh[3], em, pn[3];
  // The heliocentric Earth position, which the Sun's deflection step needs.
  double ev[3] = {e.x - s.sun.x, e.y - s.sun.y, e.z - s.sun.z};
  // `em` is overwritten by the next call, so after it `em` holds the Sun–Earth distance, which is
  // then put in AU for `eraLdsun`.
  eraPn(rho, &em, p);
  eraPn(ev, &em, eh);
  em /= AU_KM;
  double p1[3];
  eraLdsun(p, eh, em, p1);
  // Earth's barycentric velocity: the EMB literal from `planets` plus Earth's velocity relative to
  // the EMB.
  const Vector3 ve = add(Vector3{-29.0, 5.0, 2.0}, s.earth_v);
  double beta[3] = {ve.x / c, ve.y / c, ve.z / c};
  // The reciprocal Lorentz factor, which `eraAb` takes together with β = v/c.
  const double bm1 = std::sqrt(1 - (beta[0] * beta[0] + beta[1] * beta[1] + beta[2] * beta[2]));
  double p2[3];
  eraAb(p1, beta, em, bm1, p2);
  double npb[3][3];
  eraPnm06a(tt.jd1(), tt.jd2(), npb);
  eraRxp(npb, p2, pn);
  double dpsi, deps;
  eraNut06a(tt.jd1(), tt.jd2(), &dpsi, &deps);
  double r[3][3], q[3], lon, lat;
  eraIr(r);
  // Rotating about x by the true obliquity (mean plus deps) takes the true equator of date to the
  // ecliptic of date.
  eraRx(eraObl06(tt.jd1(), tt.jd2()) + deps, r);
  eraRxp(r, pn, q);
  eraC2s(q, &lon, &lat);
  // Compared modulo 2π, so results on either side of zero longitude still match.
  EXPECT_NEAR(std::remainder(place->lon_rad - eraAnp(lon), 2 * M_PI), 0.0, 1e-11);
  EXPECT_NEAR(place->lat_rad, lat, 1e-11);
  EXPECT_GE(place->lon_rad, 0.0);
  EXPECT_LT(place->lon_rad, 2 * M_PI);
}

TEST(AsteroidPlace, KernelFailuresInRequestOrder) {
  const double jd = 2460409.5;
  // The Sun is at the origin, the EMB at 1 AU and the body at 2 AU, all at rest.
  Scene s{jd, {}, {AU_KM, 0, 0}, {}, {}, {2 * AU_KM, 0, 0}, {}};
  const spk_writer::TempFile planet_file(planets(s));
  const auto planet_kernel = quorin_ephemeris::SpkFile::open(planet_file.path());
  ASSERT_TRUE(planet_kernel);
  const TT tt(jd, 0.0);
  const qv::OracleError missing(quorin_ephemeris::SpkError::segment_not_found(2000004, 10, jd));
  // The body is missing, or held relative to the solar-system barycentre instead of the Sun.
  for (std::int32_t center : {10, 0}) {
    const spk_writer::TempFile file(spk_writer::build({straight_line_km_s(2000001, center, jd, s.body, {})}).bytes);
    const auto kernel = quorin_ephemeris::SpkFile::open(file.path());
    const auto place = qv::apparent_ecliptic_of_date(2000004, *kernel, *planet_kernel, tt, jd);
    ASSERT_FALSE(place);
    EXPECT_EQ(place.error(), missing);
    // Even a segment for 2000004 about the barycentre gives the same error: the body is read only
    // relative to the Sun.
    const auto held_at_ssb = spk_writer::build({straight_line_km_s(2000004, 0, jd, s.body, {})}).bytes;
    const spk_writer::TempFile ssb_file(held_at_ssb);
    const auto ssb_kernel = quorin_ephemeris::SpkFile::open(ssb_file.path());
    EXPECT_EQ(qv::apparent_ecliptic_of_date(2000004, *ssb_kernel, *planet_kernel, tt, jd).error(), missing);
  }
  // The observer comes first: a planet kernel without the Earth fails on (399, 3).
  const spk_writer::TempFile no_earth(spk_writer::build({straight_line_km_s(10, 0, jd, {}, {})}).bytes);
  // The same Sun-only kernel serves as both arguments; the error names (399, 3), not the body.
  const auto bare = quorin_ephemeris::SpkFile::open(no_earth.path());
  EXPECT_EQ(qv::apparent_ecliptic_of_date(2000004, *bare, *bare, tt, jd).error(),
            qv::OracleError(quorin_ephemeris::SpkError::segment_not_found(399, 3, jd)));

  // Beyond 20 centuries every kernel request succeeds and the nutation refuses.
  const double far = J2000 + 21 * DAYS_PER_JULIAN_CENTURY;
  // Every segment exists at `far`, so a failure there can only come from a later step.
  Scene f{far, {}, {AU_KM, 0, 0}, {}, {}, {2 * AU_KM, 0, 0}, {}};
  const spk_writer::TempFile far_planets(planets(f));
  const spk_writer::TempFile far_body(spk_writer::build({straight_line_km_s(2000004, 10, far, f.body, {})}).bytes);
  const auto kp = quorin_ephemeris::SpkFile::open(far_planets.path());
  const auto ka = quorin_ephemeris::SpkFile::open(far_body.path());
  const auto place = qv::apparent_ecliptic_of_date(2000004, *ka, *kp, TT(far, 0.0), far);
  ASSERT_FALSE(place);
  // The nutation failure arrives as an `Inner` error that carries text rather than an SPK error.
  const auto* inner = place.error().get_if<qv::OracleError::Inner>();
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->text.starts_with("nutation: InvalidEpoch(")) << inner->text;
}

}  // namespace
