// The ephemeris session on both backends: record shapes, the lunar points, the refusals and
// their texts, opening failures, the rate formulas against differences of positions, horizon
// coordinates of ecliptic points against ERFA, sharing one session among threads, and the kernel
// path (corrected places, true node and apogee, asteroids) against the Swiss Ephemeris.
#include <erfa.h>
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fitted_kernels.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"
#include "quorin_validation/lunar_points.hpp"

using quorin_core::J2000;

namespace {

using quorin_core::Location;
using quorin_core::Vector3;
using quorin_sky::ApparentPosition;
using quorin_sky::Body;
using quorin_sky::EphemerisSession;
using quorin_sky::Instant;
using quorin_sky::SessionConfig;
using quorin_sky::SkyError;

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::AU_KM;
using quorin_core::RAD_TO_DEG;
using quorin_core::TWO_PI;

const Body PLANETS[] = {Body::Sun,     Body::Moon,   Body::Mercury, Body::Venus,   Body::Mars,
                        Body::Jupiter, Body::Saturn, Body::Uranus,  Body::Neptune, Body::Pluto};
const Body ASTEROIDS[] = {Body::Ceres,  Body::Pallas, Body::Juno, Body::Vesta,
                          Body::Chiron, Body::Pholus, Body::Eris, Body::Sedna};
// The bodies of a default chart.
const Body CHART[] = {Body::Sun,    Body::Moon,   Body::Mercury, Body::Venus, Body::Mars,     Body::Jupiter,
                      Body::Saturn, Body::Uranus, Body::Neptune, Body::Pluto, Body::MeanNode, Body::MeanLilith};

const EphemerisSession& analytic() {
  static const EphemerisSession s = *EphemerisSession::open({});
  return s;
}

std::string error_of(const std::expected<ApparentPosition, SkyError>& r) {
  return r ? "(a position)" : r.error().display();
}

Instant at(std::int32_t y, int mo, int d, int h, int mi) {
  return *Instant::from_civil_utc(y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d),
                                  static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(mi), 0.0);
}

double wrap_pi(double a) { return std::remainder(a, TWO_PI); }

// ---- Analytic backend ----

TEST(SessionAnalytic, SunIsOnTheEclipticOfDate) {
  for (const Instant& i :
       {at(1850, 2, 3, 4, 5), at(2000, 1, 1, 12, 0), at(2024, 9, 22, 12, 44), at(2150, 7, 1, 0, 0)}) {
    const auto sun = analytic().body_apparent(Body::Sun, i);
    ASSERT_TRUE(sun) << sun.error().display();
    EXPECT_LT(std::fabs(sun->ecliptic.lat_rad), 2.0 * ARCSEC_TO_RAD) << i.to_iso8601();
  }
  // A century after J2000 the equinox of date has moved about 1.4° from that of J2000.
  const Instant later = at(2100, 1, 1, 12, 0);
  const auto sun = analytic().body_apparent(Body::Sun, later);
  ASSERT_TRUE(sun);
  const auto oracle = *quorin_validation::Oracle::create(std::nullopt);
  const auto icrf = oracle.state(10, 399, *later.jd_tdb(), quorin_validation::Frame::Icrf);
  ASSERT_TRUE(icrf);
  double rm[3][3], p[3] = {icrf->position.x, icrf->position.y, icrf->position.z}, q[3];
  eraEcm06(J2000, 0.0, rm);  // ICRS to the ecliptic and equinox of J2000
  eraRxp(rm, p, q);
  const double lon_j2000 = std::atan2(q[1], q[0]);
  EXPECT_NEAR(wrap_pi(sun->ecliptic.lon_rad - lon_j2000) * RAD_TO_DEG, 1.397, 0.01);
}

TEST(SessionAnalytic, PlanetRecordsAreConsistent) {
  const Instant i = at(1987, 10, 19, 14, 30);
  const auto tt = *i.tt();
  double dpsi, deps;
  eraNut06a(tt.jd1(), tt.jd2(), &dpsi, &deps);
  const double eps = eraObl06(tt.jd1(), tt.jd2()) + deps;
  for (Body b : PLANETS) {
    const auto p = analytic().body_apparent(b, i);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_FALSE(p->horizon);
    EXPECT_EQ(p->ecliptic.distance_km, p->equatorial.distance_km);
    EXPECT_GE(p->equatorial.ra_rad, 0.0);
    EXPECT_LT(p->equatorial.ra_rad, TWO_PI);
    EXPECT_GE(p->ecliptic.lon_rad, 0.0);
    EXPECT_LT(p->ecliptic.lon_rad, TWO_PI);
    // The two spherical forms describe one direction: the turn by the true obliquity.
    double ra, dec;
    double e[3], q[3], r[3][3];
    eraS2c(p->ecliptic.lon_rad, p->ecliptic.lat_rad, e);
    eraIr(r);
    eraRx(-eps, r);
    eraRxp(r, e, q);
    eraC2s(q, &ra, &dec);
    EXPECT_NEAR(wrap_pi(eraAnp(ra) - p->equatorial.ra_rad), 0.0, 1e-12) << quorin_sky::to_string(b);
    EXPECT_NEAR(dec, p->equatorial.dec_rad, 1e-12) << quorin_sky::to_string(b);
  }
}

// The rates are derivatives of the state; differences of positions an hour apart agree with them
// up to the turning of the frame of date (precession and nutation, below 0.4" a day). The
// theories' velocities come from positions one second apart on a Julian date of limited
// resolution, which leaves them a few parts in a million off.
TEST(SessionAnalytic, RatesAgreeWithDifferencesOfPositions) {
  const Instant mid = at(2011, 5, 14, 6, 0);
  const double h = 1.0 / 24.0;
  for (Body b : PLANETS) {
    const auto p = analytic().body_apparent(b, mid);
    const auto before = analytic().body_apparent(b, Instant(mid.jd1(), mid.jd2() - h));
    const auto after = analytic().body_apparent(b, Instant(mid.jd1(), mid.jd2() + h));
    ASSERT_TRUE(p && before && after);
    const double lon_rate = wrap_pi(after->ecliptic.lon_rad - before->ecliptic.lon_rad) / (2 * h);
    const double lat_rate = (after->ecliptic.lat_rad - before->ecliptic.lat_rad) / (2 * h);
    const double dist_rate = (after->ecliptic.distance_km - before->ecliptic.distance_km) / (2 * h);
    const std::string name(quorin_sky::to_string(b));
    EXPECT_NEAR(p->rates.lon_rad_per_day, lon_rate, 0.4 * ARCSEC_TO_RAD) << name;
    EXPECT_NEAR(p->rates.lat_rad_per_day, lat_rate, 0.4 * ARCSEC_TO_RAD) << name;
    EXPECT_NEAR(p->rates.distance_km_per_day, dist_rate, 2e-5 * std::fabs(dist_rate) + 0.5) << name;
  }
}

TEST(SessionAnalytic, MeanPointsHaveLongitudeOnly) {
  for (const Instant& i : {at(1900, 1, 1, 0, 0), at(2024, 4, 8, 18, 0)}) {
    const auto tt = *i.tt();
    for (Body b : {Body::MeanNode, Body::MeanLilith}) {
      const auto p = analytic().body_apparent(b, i);
      ASSERT_TRUE(p) << p.error().display();
      const double expected =
          b == Body::MeanNode ? quorin_validation::mean_lunar_node(tt) : quorin_validation::mean_lilith(tt);
      EXPECT_EQ(p->ecliptic, (quorin_sky::EclipticCoordinates{expected, 0.0, 0.0}));
      EXPECT_EQ(p->rates, quorin_sky::EclipticRates{});
      EXPECT_EQ(p->equatorial.distance_km, 0.0);
      // Right ascension and declination of the ecliptic point (λ, 0).
      double dpsi, deps;
      eraNut06a(tt.jd1(), tt.jd2(), &dpsi, &deps);
      const double eps = eraObl06(tt.jd1(), tt.jd2()) + deps;
      EXPECT_NEAR(p->equatorial.dec_rad, std::asin(std::sin(expected) * std::sin(eps)), 1e-12);
      EXPECT_NEAR(wrap_pi(p->equatorial.ra_rad - std::atan2(std::sin(expected) * std::cos(eps), std::cos(expected))),
                  0.0, 1e-12);
    }
  }
}

// With an observer a lunar point is a direction: its horizon is that of the ecliptic point,
// without parallax.
TEST(SessionAnalytic, HorizonOfAnEclipticPoint) {
  const Instant i = at(2024, 4, 8, 18, 0);
  const Location where = *Location::from_degrees(40.4, -3.7, 650.0);
  const auto p = analytic().body_apparent(Body::MeanNode, i, where);
  ASSERT_TRUE(p && p->horizon);
  const auto ut1 = *i.ut1();
  const auto tt = *i.tt();
  const double last = eraGst06a(ut1.jd1(), ut1.jd2(), tt.jd1(), tt.jd2()) + where.longitude();
  double az, el;
  eraHd2ae(last - p->equatorial.ra_rad, p->equatorial.dec_rad, where.latitude(), &az, &el);
  EXPECT_NEAR(p->horizon->altitude_rad, el, 0.05 * ARCSEC_TO_RAD);
  EXPECT_NEAR(wrap_pi(p->horizon->azimuth_rad - az), 0.0, 0.05 * ARCSEC_TO_RAD);
}

TEST(SessionAnalytic, RefusalsWithoutKernels) {
  const Instant i = at(2024, 1, 1, 0, 0);
  EXPECT_EQ(error_of(analytic().body_apparent(Body::TrueNode, i)),
            "body TrueNode is not supported by the active backend: true (osculating) lunar points require an SPK "
            "backend");
  const auto lilith = analytic().body_apparent(Body::TrueLilith, i);
  ASSERT_FALSE(lilith);
  EXPECT_EQ(lilith.error().debug(),
            "UnsupportedBody { body: TrueLilith, reason: \"true (osculating) lunar points require an SPK backend\" }");
  for (Body b : ASTEROIDS)
    EXPECT_EQ(error_of(analytic().body_apparent(b, i)),
              "body " + std::string(quorin_sky::to_string(b)) +
                  " is not supported by the active backend: no asteroid SPK kernel was attached — use "
                  "SessionConfig::with_asteroid_kernel(path)");

  const auto spk = analytic().require_spk();
  ASSERT_FALSE(spk);
  EXPECT_EQ(spk.error(), SkyError::spk_required());
  EXPECT_EQ(spk.error().display(), "this operation requires an SPK planetary kernel; session was opened without one");
}

TEST(SessionAnalytic, GeometricStates) {
  const Instant i = at(2024, 1, 1, 0, 0);
  const auto zero = analytic().body_geometric(Body::Sun, Body::Sun, i);
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, quorin_sky::StateVector{});

  const auto mars = analytic().body_geometric(Body::Mars, Body::Sun, i);
  const auto oracle = *quorin_validation::Oracle::create(std::nullopt);
  ASSERT_TRUE(mars);
  EXPECT_EQ(*mars, *oracle.state(4, 10, *i.jd_tdb(), quorin_validation::Frame::Icrf));

  struct Case {
    Body target, center;
    const char* debug;
  };
  const Case cases[] = {
      {Body::MeanNode, Body::Sun,
       "UnsupportedBody { body: MeanNode, reason: \"this body has no SPK representation; only analytical ecliptic "
       "longitude is defined\" }"},
      {Body::Sun, Body::MeanLilith,
       "UnsupportedBody { body: MeanLilith, reason: \"center body must have an SPK representation\" }"},
      {Body::TrueNode, Body::TrueLilith,
       "UnsupportedBody { body: TrueNode, reason: \"this body has no SPK representation; only analytical ecliptic "
       "longitude is defined\" }"},
  };
  for (const Case& c : cases) {
    const auto r = analytic().body_geometric(c.target, c.center, i);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().debug(), c.debug);
  }
  // Routes the built-in theories do not have come back from the oracle.
  const auto moon_sun = analytic().body_geometric(Body::Moon, Body::Sun, i);
  ASSERT_FALSE(moon_sun);
  EXPECT_EQ(moon_sun.error().display(),
            "ephemeris backend failed: VSOP backend has no route for (body=301, center=10)");
}

TEST(SessionAnalytic, TimeAndNutationFailures) {
  for (const Instant& out : {Instant(2e9, 0.0), Instant(-INFINITY, 0.0)}) {
    const auto far = analytic().body_apparent(Body::Sun, out);
    ASSERT_FALSE(far) << out.jd1();
    EXPECT_NE(far.error().get_if<SkyError::Time>(), nullptr);
  }

  // Beyond 20 centuries from J2000 the nutation model refuses the date.
  const Instant late = at(4100, 6, 1, 0, 0);
  const auto sun = analytic().body_apparent(Body::Sun, late);
  ASSERT_FALSE(sun);
  EXPECT_TRUE(sun.error().display().starts_with("ephemeris backend failed: nutation failed: InvalidEpoch("))
      << sun.error().display();
  // The mean node leaves Δψ out, but its equatorial place needs the true obliquity.
  const auto node = analytic().body_apparent(Body::MeanNode, late);
  ASSERT_FALSE(node);
  EXPECT_TRUE(node.error().display().starts_with("ephemeris backend failed: obliquity: nutation failed: InvalidEpoch("))
      << node.error().display();
}

TEST(SessionOpen, KernelFailures) {
  const std::filesystem::path missing = std::filesystem::path(testing::TempDir()) / "no-such-kernel.bsp";
  SessionConfig planet;
  planet.planet_kernel = missing;
  const auto a = EphemerisSession::open(planet);
  ASSERT_FALSE(a);
  const auto* eph = a.error().get_if<SkyError::Ephemeris>();
  ASSERT_NE(eph, nullptr);
  EXPECT_NE(eph->error.get_if<quorin_validation::OracleError::KernelLoad>(), nullptr);

  const auto b = EphemerisSession::open(SessionConfig{}.with_asteroid_kernel(missing));
  ASSERT_FALSE(b);
  const auto spk = quorin_ephemeris::SpkFile::open(missing);
  ASSERT_FALSE(spk);
  EXPECT_EQ(b.error().display(),
            "ephemeris backend failed: Failed to load kernel: " + missing.string() + ": " + spk.error().display());
}

TEST(SessionOpen, AsteroidKernelWithoutPlanetKernel) {
  const spk_writer::TempFile file(fitted_kernels::asteroid_kernel({2460400.5, 8.0}, {{2000001, 4}}));
  const auto session = EphemerisSession::open(SessionConfig{}.with_asteroid_kernel(file.path()));
  ASSERT_TRUE(session) << session.error().display();
  EXPECT_EQ(session->config().asteroid_kernel, file.path());
  EXPECT_EQ(error_of(session->body_apparent(Body::Ceres, at(2024, 3, 30, 0, 0))),
            "body Ceres is not supported by the active backend: asteroid computation requires the planet kernel "
            "(Earth + Sun positions); switch to an SPK backend");
}

// One session read by several threads at once gives exactly what one thread gets.
TEST(SessionThreads, SharedSessionGivesTheSameResults) {
  std::vector<Instant> instants;
  for (int k = 0; k < 16; ++k) instants.emplace_back(2451544.5 + 917.3 * k, 0.137 * k);
  const Location observer = *Location::from_degrees(-12.05, -77.04, 150.0);
  auto compute = [&](std::vector<ApparentPosition>& out) {
    for (const Instant& i : instants)
      for (Body b : CHART) {
        const auto p = analytic().body_apparent(b, i, observer);
        out.push_back(p ? *p : ApparentPosition{});
      }
  };
  std::vector<ApparentPosition> serial;
  compute(serial);
  constexpr int THREADS = 8;
  std::vector<std::vector<ApparentPosition>> results(THREADS);
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; ++t) workers.emplace_back([&, t] { compute(results[t]); });
  for (auto& w : workers) w.join();
  for (const auto& r : results) EXPECT_EQ(r, serial);
  EXPECT_NE(serial.front(), ApparentPosition{});
}

// ---- Kernel backend ----

class SessionKernel : public testing::Test {
 protected:
  static constexpr fitted_kernels::Window WINDOW{2460390.5, 32.0};  // 2024-03-25 to 2024-04-26

  static void SetUpTestSuite() {
    planet_file_ = new spk_writer::TempFile(fitted_kernels::planet_kernel(WINDOW));
    asteroid_file_ = new spk_writer::TempFile(fitted_kernels::asteroid_kernel(WINDOW, {{2000001, 4}, {2000004, 5}}));
    SessionConfig config;
    config.planet_kernel = planet_file_->path();
    auto s = EphemerisSession::open(config.with_asteroid_kernel(asteroid_file_->path()));
    ASSERT_TRUE(s) << s.error().display();
    session_ = new EphemerisSession(std::move(*s));
    swe_set_ephe_path(nullptr);
  }
  static void TearDownTestSuite() {
    delete session_;
    delete asteroid_file_;
    delete planet_file_;
    swe_close();
  }

  static inline spk_writer::TempFile* planet_file_ = nullptr;
  static inline spk_writer::TempFile* asteroid_file_ = nullptr;
  static inline EphemerisSession* session_ = nullptr;

  static std::vector<Instant> instants() {
    return {at(2024, 3, 26, 3, 0), at(2024, 4, 8, 18, 17), at(2024, 4, 20, 9, 45)};
  }
  static double swiss_lon_deg(int body, const Instant& i, int32_t extra, double out[6]) {
    char err[256] = {0};
    const auto tt = *i.tt();
    EXPECT_GE(swe_calc(tt.jd1() + tt.jd2(), body, SEFLG_MOSEPH | SEFLG_SPEED | extra, out, err), 0) << err;
    return out[0];
  }
};

// Light time, aberration and deflection, referred to the true equator and equinox of date.
TEST_F(SessionKernel, ApparentPlacesAgainstSwiss) {
  const std::pair<Body, int> bodies[] = {{Body::Sun, SE_SUN},
                                         {Body::Moon, SE_MOON},
                                         {Body::Mars, SE_MARS},
                                         {Body::Jupiter, SE_JUPITER},
                                         {Body::Venus, SE_VENUS}};
  for (const Instant& i : instants())
    for (const auto& [body, swiss_body] : bodies) {
      const auto ours = session_->body_apparent(body, i);
      ASSERT_TRUE(ours) << ours.error().display();
      double ref[6];
      swiss_lon_deg(swiss_body, i, 0, ref);
      const double tol = (body == Body::Moon ? 3.0 : 1.5) * ARCSEC_TO_RAD;
      const std::string where = std::string(quorin_sky::to_string(body)) + " " + i.to_iso8601();
      EXPECT_NEAR(wrap_pi(ours->ecliptic.lon_rad - ref[0] / RAD_TO_DEG), 0.0, tol) << where;
      EXPECT_NEAR(ours->ecliptic.lat_rad, ref[1] / RAD_TO_DEG, tol) << where;
      EXPECT_NEAR(ours->rates.lon_rad_per_day, ref[3] / RAD_TO_DEG,
                  0.1 * std::fabs(ref[3] / RAD_TO_DEG) + 2 * ARCSEC_TO_RAD)
          << where;
    }
}

// Osculating points amplify small differences of the lunar velocity between the two theories:
// up to 6" were found for the node and 52" for the apogee (whose direction moves about 1° for
// each millimetre per second of velocity, the orbit being nearly circular).
TEST_F(SessionKernel, TrueNodeAndApogeeAgainstSwiss) {
  for (const Instant& i : instants()) {
    double ref[6];
    const auto node = session_->body_apparent(Body::TrueNode, i);
    ASSERT_TRUE(node) << node.error().display();
    swiss_lon_deg(SE_TRUE_NODE, i, 0, ref);
    EXPECT_NEAR(wrap_pi(node->ecliptic.lon_rad - ref[0] / RAD_TO_DEG) * RAD_TO_DEG * 3600.0, 0.0, 10.0)
        << i.to_iso8601();
    EXPECT_EQ(node->ecliptic.distance_km, 0.0);

    const auto apogee = session_->body_apparent(Body::TrueLilith, i);
    ASSERT_TRUE(apogee);
    swiss_lon_deg(SE_OSCU_APOG, i, 0, ref);
    EXPECT_NEAR(wrap_pi(apogee->ecliptic.lon_rad - ref[0] / RAD_TO_DEG) * RAD_TO_DEG * 3600.0, 0.0, 90.0)
        << i.to_iso8601();
  }
}

// The asteroid kernel holds Mars's path as Ceres and Jupiter's as Vesta: their apparent places
// are the planets' places as the session gives them from the planet kernel.
TEST_F(SessionKernel, AsteroidsFromTheirKernel) {
  const Location observer = *Location::from_degrees(35.7, 139.7, 40.0);
  for (const Instant& i : instants())
    for (const auto& [asteroid, planet] : {std::pair{Body::Ceres, Body::Mars}, std::pair{Body::Vesta, Body::Jupiter}}) {
      const auto a = session_->body_apparent(asteroid, i, observer);
      const auto p = session_->body_apparent(planet, i, observer);
      ASSERT_TRUE(a && p) << error_of(a);
      EXPECT_NEAR(wrap_pi(a->ecliptic.lon_rad - p->ecliptic.lon_rad), 0.0, 0.01 * ARCSEC_TO_RAD);
      EXPECT_NEAR(a->ecliptic.lat_rad, p->ecliptic.lat_rad, 0.01 * ARCSEC_TO_RAD);
      // The asteroid path gives the geometric distance at the retarded time, the planet path the
      // distance of the apparent place.
      EXPECT_NEAR(a->ecliptic.distance_km, p->ecliptic.distance_km, 1e-6 * p->ecliptic.distance_km);
      EXPECT_EQ(a->equatorial.distance_km, a->ecliptic.distance_km);
      EXPECT_NEAR(wrap_pi(a->equatorial.ra_rad - p->equatorial.ra_rad), 0.0, 0.01 * ARCSEC_TO_RAD);
      EXPECT_NEAR(a->equatorial.dec_rad, p->equatorial.dec_rad, 0.01 * ARCSEC_TO_RAD);
      EXPECT_EQ(a->rates, quorin_sky::EclipticRates{});
      ASSERT_TRUE(a->horizon && p->horizon);
      EXPECT_NEAR(a->horizon->altitude_rad, p->horizon->altitude_rad, 0.05 * ARCSEC_TO_RAD);
      EXPECT_NEAR(wrap_pi(a->horizon->azimuth_rad - p->horizon->azimuth_rad), 0.0, 0.05 * ARCSEC_TO_RAD);
    }
  // A body the asteroid kernel does not hold: the kernel's own error for the pair (id, Sun).
  const auto pallas = session_->body_apparent(Body::Pallas, instants()[0]);
  ASSERT_FALSE(pallas);
  EXPECT_TRUE(pallas.error().display().starts_with(
      "ephemeris backend failed: SPK error: No segment found for body 2000002 relative to 10 at JD"))
      << pallas.error().display();
}

TEST_F(SessionKernel, KernelAccessAndCoverage) {
  const auto spk = session_->require_spk();
  ASSERT_TRUE(spk);
  EXPECT_EQ(spk->get().segments().size(), 12u);
  // Outside the kernel's coverage the kernel's error comes back.
  const auto outside = session_->body_apparent(Body::Moon, at(2024, 6, 1, 0, 0));
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().get_if<SkyError::Ephemeris>(), nullptr);
  // The mean points need no kernel at all.
  EXPECT_TRUE(session_->body_apparent(Body::MeanLilith, at(2024, 6, 1, 0, 0)));
}

}  // namespace
