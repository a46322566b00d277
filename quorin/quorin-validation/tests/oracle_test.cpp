// The oracle on both backends. The kernel path is checked against kernels written here: type 2
// segments fitted to the built-in theories over one month (and a few days near the Sun), so that
// its geometric states can be compared with the theories and its corrections with ERFA's
// aberration and deflection steps.
#include <erfa.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace qe = quorin_ephemeris;
namespace qv = quorin_validation;
using qe::StateVector;
using quorin_core::Vector3;
using qv::Corrections;
using qv::Frame;
using qv::Oracle;
using qv::OracleError;

namespace {

using quorin_core::AU_KM;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
constexpr double C_KM_S = 299792.458;
using quorin_core::ARCSEC_TO_RAD;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;

using quorin_core::vec::add;
using quorin_core::vec::dot;
using quorin_core::vec::norm;
using quorin_core::vec::scale;
using quorin_core::vec::sub;
// The state overloads below would hide the vector ones otherwise.
using quorin_core::vec::add;
using quorin_core::vec::sub;
double angle(const Vector3& a, const Vector3& b) {
  const Vector3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return std::atan2(norm(c), dot(a, b));
}
StateVector add(const StateVector& a, const StateVector& b) {
  return {add(a.position, b.position), add(a.velocity, b.velocity)};
}
StateVector sub(const StateVector& a, const StateVector& b) {
  return {sub(a.position, b.position), sub(a.velocity, b.velocity)};
}
void to_array(const Vector3& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
Vector3 from_array(const double v[3]) { return {v[0], v[1], v[2]}; }

std::string error_text(const std::expected<StateVector, OracleError>& r) {
  return r ? std::string("(a state)") : r.error().display();
}

const Corrections NONE{false, false, false};
const Corrections LIGHT_TIME{true, false, false};
const Corrections ABERRATION{true, true, false};
const Corrections APPARENT{true, true, true};

quorin_time::JulianDate tdb(double jd) { return {jd, 0.0}; }
// The theories' AU_KM and AU_KM/day in km and km/s.
StateVector km(const StateVector& s) { return {scale(s.position, AU_KM), scale(s.velocity, AU_KM / SECONDS_PER_DAY)}; }

// ---- Selectors and errors ----

TEST(OracleSelectors, FrameAndCorrectionsTextForms) {
  EXPECT_EQ(static_cast<int>(Frame::Icrf), 0);
  EXPECT_EQ(static_cast<int>(Frame::EclipticJ2000), 1);
  EXPECT_EQ(static_cast<int>(Frame::TrueEquatorEquinoxOfDate), 2);
  EXPECT_EQ(qv::to_string(Frame::Icrf), "Icrf");
  EXPECT_EQ(qv::to_string(Frame::EclipticJ2000), "EclipticJ2000");
  EXPECT_EQ(qv::to_string(Frame::TrueEquatorEquinoxOfDate), "TrueEquatorEquinoxOfDate");
  EXPECT_EQ((Corrections{true, false, true}).debug(),
            "Corrections { light_time: true, stellar_aberration: false, gravitational_deflection: true }");
  EXPECT_EQ(Corrections{}.debug(),
            "Corrections { light_time: false, stellar_aberration: false, gravitational_deflection: false }");
}

TEST(OracleErrorText, DisplayAndDebug) {
  struct Case {
    OracleError e;
    const char* display;
    const char* debug;
  };
  const Case cases[] = {
      {OracleError(qe::SpkError::segment_not_found(301, 399, J2000)),
       "SPK error: No segment found for body 301 relative to 399 at JD 2451545",
       "Spk(SegmentNotFound { body: 301, center: 399, epoch: 2451545.0 })"},
      {OracleError::spk(qe::SpkError::invalid_data("Empty coefficient array")),
       "SPK error: Invalid SPK data: Empty coefficient array", R"(Spk(InvalidData("Empty coefficient array")))"},
      {OracleError::unsupported_frame(Frame::Icrf, Frame::EclipticJ2000),
       "Backend produces frame Icrf, fixture requests EclipticJ2000; frame conversion not yet implemented",
       "UnsupportedFrame { backend_frame: Icrf, requested: EclipticJ2000 }"},
      {OracleError::unsupported_route(3, 399), "VSOP backend has no route for (body=3, center=399)",
       "UnsupportedRoute { body: 3, center: 399 }"},
      {OracleError::unsupported_route(-7, 2000001), "VSOP backend has no route for (body=-7, center=2000001)",
       "UnsupportedRoute { body: -7, center: 2000001 }"},
      {OracleError::kernel_load("de.bsp: IO error: No such file or directory"),
       "Failed to load kernel: de.bsp: IO error: No such file or directory",
       R"(KernelLoad("de.bsp: IO error: No such file or directory"))"},
      {OracleError::inner("nutation: \"x\"\n"), "nutation: \"x\"\n", R"(Inner("nutation: \"x\"\n"))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.display(), c.display);
    EXPECT_EQ(c.e.debug(), c.debug);
  }
}

// ---- Analytic backend ----

TEST(OracleAnalytic, RoutesGiveTheTheoriesInKilometres) {
  const Oracle oracle = Oracle::create(std::nullopt).value();
  EXPECT_EQ(oracle.planet_kernel(), nullptr);
  EXPECT_FALSE(oracle.kernel_path().has_value());

  for (double jd : {J2000, 2460390.25, 2415020.5}) {
    const auto t = tdb(jd);
    struct Route {
      std::int32_t target, center;
      StateVector expected;
    };
    const auto moon = qe::ElpMpp02Moon{qe::ElpFit::Llr}.geocentric_state_icrs(t).value();
    std::vector<Route> routes = {
        {301, 399, {moon.position, scale(moon.velocity, 1.0 / SECONDS_PER_DAY)}},
        {399, 10, km(qe::Vsop2013Earth{}.heliocentric_state(t).value())},
        {10, 399, km(qe::Vsop2013Sun{}.geocentric_state(t).value())},
        {10, 10, StateVector{}},
    };
    for (int code = 1; code <= 9; ++code) {
      const auto body = static_cast<qe::Vsop2013Body>(code - 1);
      routes.push_back({code, 10, km(qe::vsop2013_heliocentric_state(body, t).value())});
      if (code != 3) routes.push_back({code, 399, km(qe::vsop2013_geocentric_state(body, t).value())});
    }
    for (const auto& r : routes) {
      SCOPED_TRACE(testing::Message() << "body " << r.target << " centre " << r.center << " jd " << jd);
      const auto s = oracle.state(r.target, r.center, jd, Frame::Icrf);
      ASSERT_TRUE(s) << s.error().display();
      EXPECT_EQ(s->position, r.expected.position);
      // The oracle's conversion factor is the rounded 149597870.7/86400.
      EXPECT_NEAR(norm(sub(s->velocity, r.expected.velocity)), 0.0, 1e-12 * norm(r.expected.velocity));
    }
  }
  // Sanity of the units: the Earth is about 1 AU_KM from the Sun at 30 km/s, the Moon about
  // 384000 km from the Earth at about 1 km/s.
  const auto earth = oracle.state(399, 10, J2000, Frame::Icrf).value();
  EXPECT_NEAR(norm(earth.position) / AU_KM, 0.9833, 1e-3);
  EXPECT_NEAR(norm(earth.velocity), 30.3, 0.1);
  const auto moon = oracle.state(301, 399, J2000, Frame::Icrf).value();
  EXPECT_NEAR(norm(moon.position), 402450.0, 1500.0);
  EXPECT_NEAR(norm(moon.velocity), 1.0, 0.1);
}

TEST(OracleAnalytic, RefusedRoutesAndFrames) {
  const Oracle oracle = Oracle::create(std::nullopt).value();
  const double t = 2460390.25;
  struct Case {
    std::int32_t target, center;
    Frame frame;
    const char* expected;
  };
  const Case cases[] = {
      {3, 399, Frame::Icrf, "VSOP backend has no route for (body=3, center=399)"},
      {301, 10, Frame::Icrf, "VSOP backend has no route for (body=301, center=10)"},
      {399, 399, Frame::Icrf, "VSOP backend has no route for (body=399, center=399)"},
      {4, 3, Frame::Icrf, "VSOP backend has no route for (body=4, center=3)"},
      {0, 10, Frame::Icrf, "VSOP backend has no route for (body=0, center=10)"},
      {10, 0, Frame::Icrf, "VSOP backend has no route for (body=10, center=0)"},
      {2000001, 10, Frame::Icrf, "VSOP backend has no route for (body=2000001, center=10)"},
      {1, 10, Frame::EclipticJ2000,
       "Backend produces frame Icrf, fixture requests EclipticJ2000; frame conversion not yet implemented"},
      // The frame is judged before the route.
      {3, 399, Frame::TrueEquatorEquinoxOfDate,
       "Backend produces frame Icrf, fixture requests TrueEquatorEquinoxOfDate; frame conversion not yet "
       "implemented"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(oracle.state(c.target, c.center, t, c.frame)), c.expected);
  EXPECT_EQ(oracle.state(3, 399, t, Frame::Icrf).error(), OracleError::unsupported_route(3, 399));
  EXPECT_EQ(oracle.state(1, 10, t, Frame::EclipticJ2000).error(),
            OracleError::unsupported_frame(Frame::Icrf, Frame::EclipticJ2000));
}

TEST(OracleAnalytic, CorrectedStateDecisions) {
  const Oracle oracle = Oracle::create(std::nullopt).value();
  const double t = 2460390.25;
  const auto geometric = oracle.state(4, 399, t, Frame::Icrf).value();

  // Light time off: deflection alone is not applied; aberration alone is refused.
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::Icrf, {false, false, true}).value(), geometric);
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::Icrf, NONE).value(), geometric);
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::Icrf, {false, true, true}).error(),
            OracleError::inner("stellar aberration without light-time correction is not a supported combination"));
  EXPECT_EQ(error_text(oracle.corrected_state(3, 399, t, Frame::Icrf, {false, false, true})),
            "VSOP backend has no route for (body=3, center=399)");
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::EclipticJ2000, NONE).error(),
            OracleError::unsupported_frame(Frame::Icrf, Frame::EclipticJ2000));

  // Light time on: the frame is judged before the backend.
  const std::string no_light_time = "VSOP2013 backend does not yet support light-time correction";
  EXPECT_EQ(no_light_time.size(), 59u);
  EXPECT_EQ(error_text(oracle.corrected_state(4, 399, t, Frame::Icrf, LIGHT_TIME)), no_light_time);
  EXPECT_EQ(error_text(oracle.corrected_state(4, 399, t, Frame::TrueEquatorEquinoxOfDate, APPARENT)), no_light_time);
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::Icrf, LIGHT_TIME).error(), OracleError::inner(no_light_time));
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::EclipticJ2000, APPARENT).error(),
            OracleError::unsupported_frame(Frame::Icrf, Frame::EclipticJ2000));
  EXPECT_EQ(oracle.corrected_state(4, 399, t, Frame::TrueEquatorEquinoxOfDate, ABERRATION).error(),
            OracleError::unsupported_frame(Frame::Icrf, Frame::TrueEquatorEquinoxOfDate));

  // Without a kernel there are no barycentric states, and the steps that need them say so.
  EXPECT_TRUE(qv::ssb_state(oracle, 399, t).error().get_if<OracleError::Inner>() != nullptr);
  EXPECT_FALSE(oracle.spk_apparent_vector_state(399, t, geometric));
  EXPECT_FALSE(oracle.spk_apparent_observer_state(399, t, geometric));
}

// ---- Opening a kernel ----

TEST(OracleCreate, KernelLoadFailures) {
  const auto missing = std::filesystem::path(testing::TempDir()) / "quorin-oracle-no-such-kernel.bsp";
  const auto r = Oracle::create(missing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "Failed to load kernel: " + missing.string() + ": IO error: No such file or directory");
  EXPECT_EQ(r.error().debug(), "KernelLoad(\"" + missing.string() + ": IO error: No such file or directory\")");

  const spk_writer::TempFile small(std::vector<unsigned char>(1023, 0));
  EXPECT_EQ(Oracle::create(small.path()).error(),
            OracleError::kernel_load(small.path().string() + ": Invalid SPK format: File too small for DAF"));
}

// ---- Kernel backend ----

// The "truth" the test kernel is fitted to: the theories' positions on ICRS axes in km, with
// the Sun displaced from the barycentre by Jupiter's pull so that barycentric and heliocentric
// states differ. The planetary theory reads its date as the sum jd1 + jd2, so its positions
// jitter by about a metre (the resolution of a Julian date); velocities of the truth are
// therefore central differences over ±10 minutes, not the theory's ±1 s.
constexpr double SUN_JUPITER_SHARE = 1.0 / 1047.3486;

using Position = Vector3 (*)(const quorin_time::JulianDate&);

Vector3 vsop_km(qe::Vsop2013Body body, const quorin_time::JulianDate& t) {
  return scale(qe::vsop2013_heliocentric_position(body, t).value(), AU_KM);
}
Vector3 sun_ssb_p(const quorin_time::JulianDate& t) {
  return scale(vsop_km(qe::Vsop2013Body::Jupiter, t), -SUN_JUPITER_SHARE);
}
Vector3 emb_ssb_p(const quorin_time::JulianDate& t) { return add(vsop_km(qe::Vsop2013Body::Emb, t), sun_ssb_p(t)); }
Vector3 mars_ssb_p(const quorin_time::JulianDate& t) { return add(vsop_km(qe::Vsop2013Body::Mars, t), sun_ssb_p(t)); }
Vector3 earth_emb_p(const quorin_time::JulianDate& t) {
  return sub(scale(qe::Vsop2013Earth{}.heliocentric_position(t).value(), AU_KM), vsop_km(qe::Vsop2013Body::Emb, t));
}
Vector3 moon_emb_p(const quorin_time::JulianDate& t) {
  return add(qe::ElpMpp02Moon{qe::ElpFit::Llr}.geocentric_position_icrs(t).value(), earth_emb_p(t));
}
Vector3 earth_ssb_p(const quorin_time::JulianDate& t) { return add(earth_emb_p(t), emb_ssb_p(t)); }
Vector3 moon_ssb_p(const quorin_time::JulianDate& t) { return add(moon_emb_p(t), emb_ssb_p(t)); }

StateVector truth(Position f, double jd) {
  constexpr double H = 600.0 / SECONDS_PER_DAY;
  return {f({jd, 0.0}), scale(sub(f({jd, H}), f({jd, -H})), 1.0 / (2 * H * SECONDS_PER_DAY))};
}

std::vector<spk_writer::Type2Record> fit(Position f, double init_et, double intlen, int records, int n) {
  return spk_writer::fit_type2([&](double jd) { return f({jd, 0.0}); }, init_et, intlen, records, n);
}

constexpr double SPAN_START = 2460370.5;  // 2024-03-01, one month of coverage
constexpr double SPAN_DAYS = 32.0;

// One fitted kernel and its oracle per test suite (Suite names the suite, so each has its own).
template <class Suite>
class KernelOracleSuite : public testing::Test {
 protected:
  static void install(const std::vector<spk_writer::Segment>& segments) {
    file_ = new spk_writer::TempFile(spk_writer::build(segments).bytes);
    auto oracle = Oracle::create(file_->path());
    ASSERT_TRUE(oracle) << oracle.error().display();
    oracle_ = new Oracle(std::move(*oracle));
  }
  static void TearDownTestSuite() {
    delete oracle_;
    delete file_;
    oracle_ = nullptr;
    file_ = nullptr;
  }

  static inline spk_writer::TempFile* file_ = nullptr;
  static inline Oracle* oracle_ = nullptr;
};

class OracleKernel : public KernelOracleSuite<OracleKernel> {
 protected:
  static void SetUpTestSuite() {
    const double init = (SPAN_START - J2000) * SECONDS_PER_DAY;
    const double span = SPAN_DAYS * SECONDS_PER_DAY;
    const std::vector<spk_writer::Segment> segments = {
        spk_writer::type2(10, 0, init, span / 2, fit(sun_ssb_p, init, span / 2, 2, 12)),
        spk_writer::type2(3, 0, init, span / 4, fit(emb_ssb_p, init, span / 4, 4, 14)),
        spk_writer::type2(4, 0, init, span / 4, fit(mars_ssb_p, init, span / 4, 4, 14)),
        spk_writer::type2(399, 3, init, span / 8, fit(earth_emb_p, init, span / 8, 8, 14)),
        spk_writer::type2(301, 3, init, span / 8, fit(moon_emb_p, init, span / 8, 8, 14)),
    };
    install(segments);
  }

  static constexpr double EPOCHS[] = {SPAN_START + 1.25, SPAN_START + 10.6, SPAN_START + 20.875, SPAN_START + 30.5};
};

struct Target {
  std::int32_t code;
  Position ssb;
  const char* name;
};
const Target TARGETS[] = {{10, sun_ssb_p, "Sun"}, {301, moon_ssb_p, "Moon"}, {4, mars_ssb_p, "Mars"}};

// Kernel against truth: the fit is far finer than the theory's own jitter.
constexpr double POSITION_TOLERANCE_KM = 5e-3;
constexpr double VELOCITY_TOLERANCE_KM_S = 1e-5;

TEST_F(OracleKernel, GeometricStatesAreTheKernelsAndFollowTheTheories) {
  const Oracle& oracle = *oracle_;
  ASSERT_NE(oracle.planet_kernel(), nullptr);
  EXPECT_EQ(oracle.kernel_path(), file_->path());
  for (double jd : EPOCHS) {
    const auto s = oracle.state(399, 3, jd, Frame::Icrf).value();
    const auto k = oracle.planet_kernel()->compute_state(399, 3, jd).value();
    EXPECT_EQ(s.position, k.position);
    EXPECT_EQ(s.velocity, k.velocity);
    // A deflection request alone changes nothing on this backend either.
    EXPECT_EQ(oracle.corrected_state(399, 3, jd, Frame::Icrf, {false, false, true}).value(), s);
    const StateVector expected = truth(earth_emb_p, jd);
    EXPECT_LT(norm(sub(s.position, expected.position)), POSITION_TOLERANCE_KM);
    EXPECT_LT(norm(sub(s.velocity, expected.velocity)), VELOCITY_TOLERANCE_KM_S);

    // Barycentric states: Mars has its own segment, the Earth goes through the Earth-Moon
    // barycentre.
    const auto mars = qv::ssb_state(oracle, 4, jd).value();
    EXPECT_EQ(mars, oracle.state(4, 0, jd, Frame::Icrf).value());
    const auto earth = qv::ssb_state(oracle, 399, jd).value();
    const auto emb = oracle.state(3, 0, jd, Frame::Icrf).value();
    EXPECT_EQ(earth, add(s, emb));
    // The geocentric Mars of the theory, from the kernel's barycentric states.
    const auto geo = scale(qe::vsop2013_geocentric_position(qe::Vsop2013Body::Mars, tdb(jd)).value(), AU_KM);
    EXPECT_LT(norm(sub(sub(mars, earth).position, geo)), POSITION_TOLERANCE_KM);
    const StateVector expected_mars = sub(truth(mars_ssb_p, jd), truth(earth_ssb_p, jd));
    EXPECT_LT(norm(sub(sub(mars, earth).velocity, expected_mars.velocity)), VELOCITY_TOLERANCE_KM_S);
  }
}

TEST_F(OracleKernel, KernelErrorsComeBackAsSpk) {
  const Oracle& oracle = *oracle_;
  EXPECT_EQ(error_text(oracle.state(301, 399, J2000, Frame::Icrf)),
            "SPK error: No segment found for body 301 relative to 399 at JD 2451545");
  EXPECT_EQ(oracle.state(301, 399, J2000, Frame::Icrf).error().debug(),
            "Spk(SegmentNotFound { body: 301, center: 399, epoch: 2451545.0 })");
  EXPECT_EQ(error_text(oracle.state(399, 3, SPAN_START + 1, Frame::EclipticJ2000)),
            "Backend produces frame Icrf, fixture requests EclipticJ2000; frame conversion not yet implemented");

  const double t = EPOCHS[1];
  // No (5, 0) segment: the fallback's first request names the pair (5, 3).
  EXPECT_EQ(qv::ssb_state(oracle, 5, t).error(), OracleError(qe::SpkError::segment_not_found(5, 3, t)));
  // The observer is looked up before the target.
  EXPECT_EQ(oracle.corrected_state(5, 6, t, Frame::Icrf, LIGHT_TIME).error(),
            OracleError(qe::SpkError::segment_not_found(6, 3, t)));
  EXPECT_EQ(oracle.corrected_state(5, 399, t, Frame::Icrf, LIGHT_TIME).error(),
            OracleError(qe::SpkError::segment_not_found(5, 3, t)));
  // Outside the coverage the Earth fails through its barycentre segment, before the
  // corrections and frame are matched (that happens once the states are known).
  EXPECT_EQ(oracle.corrected_state(4, 399, J2000, Frame::Icrf, APPARENT).error(),
            OracleError(qe::SpkError::segment_not_found(399, 3, J2000)));
  EXPECT_EQ(oracle.corrected_state(4, 399, J2000, Frame::TrueEquatorEquinoxOfDate, APPARENT).error(),
            OracleError(qe::SpkError::segment_not_found(399, 3, J2000)));
}

TEST_F(OracleKernel, UnsupportedCombinationsWithLightTime) {
  const Oracle& oracle = *oracle_;
  const double t = EPOCHS[0];
  struct Case {
    Frame frame;
    Corrections c;
    std::string expected;
  };
  const Case cases[] = {
      {Frame::Icrf, APPARENT,
       "unsupported corrections+frame combination: Corrections { light_time: true, stellar_aberration: true, "
       "gravitational_deflection: true } in Icrf"},
      {Frame::Icrf,
       {true, false, true},
       "unsupported corrections+frame combination: Corrections { light_time: true, stellar_aberration: false, "
       "gravitational_deflection: true } in Icrf"},
      {Frame::TrueEquatorEquinoxOfDate, ABERRATION,
       "Backend produces frame Icrf, fixture requests TrueEquatorEquinoxOfDate; frame conversion not yet "
       "implemented"},
      {Frame::TrueEquatorEquinoxOfDate, LIGHT_TIME,
       "Backend produces frame Icrf, fixture requests TrueEquatorEquinoxOfDate; frame conversion not yet "
       "implemented"},
      {Frame::EclipticJ2000, APPARENT,
       "Backend produces frame Icrf, fixture requests EclipticJ2000; frame conversion not yet implemented"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c.debug() + " " + std::string(qv::to_string(c.frame)));
    EXPECT_EQ(error_text(oracle.corrected_state(4, 399, t, c.frame, c.c)), c.expected);
  }
}

// Light time solved independently from the truth functions: target at t − τ, observer at t.
StateVector astrometric_truth(Position target, double jd) {
  const StateVector obs = truth(earth_ssb_p, jd);
  double tau = norm(sub(target({jd, 0.0}), obs.position)) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;
  StateVector s;
  for (int i = 0; i < 20; ++i) {
    s = truth(target, jd - tau);
    tau = norm(sub(s.position, obs.position)) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;
  }
  return sub(s, obs);
}

TEST_F(OracleKernel, LightTimeCorrectedStatesFollowTheTheories) {
  const Oracle& oracle = *oracle_;
  for (const auto& target : TARGETS) {
    for (double jd : EPOCHS) {
      SCOPED_TRACE(testing::Message() << target.name << " at " << jd);
      const auto s = oracle.corrected_state(target.code, 399, jd, Frame::Icrf, LIGHT_TIME).value();
      const StateVector expected = astrometric_truth(target.ssb, jd);
      EXPECT_LT(norm(sub(s.position, expected.position)), POSITION_TOLERANCE_KM);
      EXPECT_LT(norm(sub(s.velocity, expected.velocity)), VELOCITY_TOLERANCE_KM_S);
      // Retarding the target matters: far more than the fit error.
      const Vector3 geometric = sub(target.ssb({jd, 0.0}), earth_ssb_p({jd, 0.0}));
      EXPECT_GT(norm(sub(s.position, geometric)), 1.0);
    }
  }
}

TEST_F(OracleKernel, AberrationMatchesErfa) {
  const Oracle& oracle = *oracle_;
  for (const auto& target : TARGETS) {
    for (double jd : EPOCHS) {
      SCOPED_TRACE(testing::Message() << target.name << " at " << jd);
      const auto astrometric = oracle.corrected_state(target.code, 399, jd, Frame::Icrf, LIGHT_TIME).value();
      const auto apparent = oracle.corrected_state(target.code, 399, jd, Frame::Icrf, ABERRATION).value();
      const auto earth = qv::ssb_state(oracle, 399, jd).value();
      const auto sun = qv::ssb_state(oracle, 10, jd).value();

      const double r = norm(astrometric.position);
      double pnat[3], v[3], ppr[3];
      to_array(scale(astrometric.position, 1.0 / r), pnat);
      to_array(scale(earth.velocity, 1.0 / C_KM_S), v);
      const double bm1 = std::sqrt(1.0 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
      eraAb(pnat, v, norm(sub(earth.position, sun.position)) / AU_KM, bm1, ppr);

      EXPECT_LT(angle(apparent.position, from_array(ppr)), 1e-14);
      EXPECT_NEAR(norm(apparent.position), r, 1e-14 * r);
      EXPECT_EQ(apparent.velocity, astrometric.velocity);
      // To first order the shift is |n × β| (at most about 20.5″).
      const Vector3 n = scale(astrometric.position, 1.0 / r);
      const Vector3 beta = from_array(v);
      const Vector3 n_cross_beta{n.y * beta.z - n.z * beta.y, n.z * beta.x - n.x * beta.z, n.x * beta.y - n.y * beta.x};
      EXPECT_NEAR(angle(apparent.position, astrometric.position) / ARCSEC_TO_RAD, norm(n_cross_beta) / ARCSEC_TO_RAD,
                  0.01);
    }
  }
}

// ERFA's chain for the apparent direction of date of a body seen from the Earth: deflection by
// the Sun of light from the body at its distance (eraLd; eraLdsun, as for a star, when
// `as_star`), aberration (eraAb), then the bias-precession-nutation matrix (eraPnm06a).
Vector3 erfa_apparent(const Oracle& oracle, std::int32_t code, double jd, bool as_star = false) {
  const auto astrometric = oracle.corrected_state(code, 399, jd, Frame::Icrf, LIGHT_TIME).value();
  const auto earth = qv::ssb_state(oracle, 399, jd).value();
  const auto sun = qv::ssb_state(oracle, 10, jd).value();
  const Vector3 e = sub(earth.position, sun.position);
  const Vector3 helio = sub(add(earth.position, astrometric.position), sun.position);
  const double em = norm(e) / AU_KM;
  double pnat[3], q[3], ehat[3], v[3], p1[3], ppr[3];
  to_array(scale(astrometric.position, 1.0 / norm(astrometric.position)), pnat);
  to_array(scale(helio, 1.0 / norm(helio)), q);
  to_array(scale(e, 1.0 / norm(e)), ehat);
  to_array(scale(earth.velocity, 1.0 / C_KM_S), v);
  if (code == 10)
    eraCp(pnat, p1);  // the Sun's own light
  else if (as_star)
    eraLdsun(pnat, ehat, em, p1);
  else
    eraLd(1.0, pnat, q, ehat, em, 1e-6 / std::fmax(1.0, em * em), p1);
  const double bm1 = std::sqrt(1.0 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  eraAb(p1, v, em, bm1, ppr);
  const auto tt = quorin_time::TDB(jd, 0.0).to_tt_greenwich().value();
  double npb[3][3], d[3];
  eraPnm06a(tt.jd1(), tt.jd2(), npb);
  eraRxp(npb, ppr, d);
  return from_array(d);
}

TEST_F(OracleKernel, ApparentPlaceOfDateMatchesErfa) {
  const Oracle& oracle = *oracle_;
  for (const auto& target : TARGETS) {
    for (double jd : EPOCHS) {
      SCOPED_TRACE(testing::Message() << target.name << " at " << jd);
      const auto astrometric = oracle.corrected_state(target.code, 399, jd, Frame::Icrf, LIGHT_TIME).value();
      const auto apparent =
          oracle.corrected_state(target.code, 399, jd, Frame::TrueEquatorEquinoxOfDate, APPARENT).value();
      const double r = norm(astrometric.position);

      const auto tt = quorin_time::TDB(jd, 0.0).to_tt_greenwich().value();
      double npb[3][3], vel[3], vel_of_date[3];
      eraPnm06a(tt.jd1(), tt.jd2(), npb);
      to_array(astrometric.velocity, vel);
      eraRxp(npb, vel, vel_of_date);

      EXPECT_LT(angle(apparent.position, erfa_apparent(oracle, target.code, jd)), 1e-13);
      EXPECT_NEAR(norm(apparent.position), r, 1e-14 * r);
      EXPECT_LT(norm(sub(apparent.velocity, from_array(vel_of_date))), 1e-13 * norm(astrometric.velocity));
    }
  }
}

TEST_F(OracleKernel, ApparentSunIsTheGeometricSunShiftedByAberration) {
  // Against the theory's geometric geocentric Sun: the Sun's own light-time displacement is a
  // few hundredths of an arcsecond, so the difference is the annual aberration, 20.5″ ± 0.4″.
  const Oracle& oracle = *oracle_;
  const Oracle analytic = Oracle::create(std::nullopt).value();
  for (double jd : EPOCHS) {
    const auto geometric = analytic.state(10, 399, jd, Frame::Icrf).value();
    const auto apparent = oracle.corrected_state(10, 399, jd, Frame::Icrf, ABERRATION).value();
    const double shift = angle(apparent.position, geometric.position) / ARCSEC_TO_RAD;
    EXPECT_GT(shift, 20.0) << jd;
    EXPECT_LT(shift, 21.0) << jd;
  }
}

TEST_F(OracleKernel, ZeroRelativePositionIsPassedThrough) {
  const Oracle& oracle = *oracle_;
  const StateVector zero{{0, 0, 0}, {1.5, -2.0, 0.25}};
  EXPECT_EQ(oracle.spk_apparent_vector_state(399, EPOCHS[0], zero).value(), zero);
  EXPECT_EQ(oracle.spk_apparent_observer_state(399, EPOCHS[0], zero).value(), zero);
  // The observer's and the Sun's states are read first, so their failures still show.
  EXPECT_EQ(oracle.spk_apparent_vector_state(399, J2000, zero).error(),
            OracleError(qe::SpkError::segment_not_found(399, 3, J2000)));
}

// A kernel fitted to the theories around the total solar eclipse of 2024-04-08 and Venus'
// conjunction behind the Sun on 2024-06-04, where a body's light passes close to the Sun.
class OracleNearTheSun : public KernelOracleSuite<OracleNearTheSun> {
 protected:
  static void SetUpTestSuite() {
    std::vector<spk_writer::Segment> segments;
    for (const auto& [start, days] : WINDOWS) {
      const double init = (start - J2000) * SECONDS_PER_DAY;
      const double span = days * SECONDS_PER_DAY;
      segments.push_back(spk_writer::type2(10, 0, init, span, fit(sun_ssb_p, init, span, 1, 12)));
      segments.push_back(spk_writer::type2(3, 0, init, span, fit(emb_ssb_p, init, span, 1, 14)));
      segments.push_back(spk_writer::type2(2, 0, init, span, fit(venus_ssb_p, init, span, 1, 14)));
      segments.push_back(spk_writer::type2(399, 3, init, span / 4, fit(earth_emb_p, init, span / 4, 4, 14)));
      segments.push_back(spk_writer::type2(301, 3, init, span / 4, fit(moon_emb_p, init, span / 4, 4, 14)));
    }
    install(segments);
  }
  static Vector3 venus_ssb_p(const quorin_time::JulianDate& t) {
    return add(vsop_km(qe::Vsop2013Body::Venus, t), sun_ssb_p(t));
  }

  static constexpr std::pair<double, double> WINDOWS[] = {{2460408.5, 2.0}, {2460464.5, 4.0}};
};

TEST_F(OracleNearTheSun, DeflectionOfLightFromABodyAtItsDistanceMatchesErfa) {
  const Oracle& oracle = *oracle_;
  struct Case {
    std::int32_t code;
    double jd;
    const char* what;
  } cases[] = {{301, 2460409.265, "the Moon at the eclipse"},
               {301, 2460409.225, "the Moon an hour before"},
               {2, 2460466.25, "Venus behind the Sun"},
               {2, 2460465.25, "Venus a day before"},
               {2, 2460467.25, "Venus a day after"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto apparent = oracle.corrected_state(c.code, 399, c.jd, Frame::TrueEquatorEquinoxOfDate, APPARENT).value();
    const auto sun = oracle.corrected_state(10, 399, c.jd, Frame::TrueEquatorEquinoxOfDate, APPARENT).value();
    EXPECT_LT(angle(apparent.position, sun.position), 1.0 * std::numbers::pi / 180);  // near conjunction indeed
    EXPECT_LT(angle(apparent.position, erfa_apparent(oracle, c.code, c.jd)) / ARCSEC_TO_RAD, 1e-6);
    // Deflected as light from a star, the place would be off by a noticeable part of an arcsecond.
    const double as_star = angle(apparent.position, erfa_apparent(oracle, c.code, c.jd, true)) / ARCSEC_TO_RAD;
    EXPECT_GT(as_star, 0.02);
    RecordProperty(fmt::format("star_form_offset_{}_{}", c.code, c.jd), fmt::format("{:.3f}", as_star));
  }
}

TEST(OracleLightTime, NineTargetEvaluationsAtMost) {
  // A target receding at twice the speed of light never converges: with τ in seconds each pass
  // gives τ' = 1 + 2τ, so τ runs 1, 3, 7, …, 255 and the eighth retarded evaluation, at
  // t − 255 s, is the last: 511 light-seconds away.
  const double radius = 4000.0;
  auto line = [&](std::vector<double> cx) {
    spk_writer::Type2Record rec;
    rec.mid = 0.0;
    rec.radius = radius;
    rec.cx = std::move(cx);
    rec.cy = {0.0, 0.0};
    rec.cz = {0.0, 0.0};
    return rec;
  };
  const spk_writer::TempFile file(
      spk_writer::build({spk_writer::type2(1000, 0, -radius, 2 * radius, {line({C_KM_S, -2 * C_KM_S * radius})}),
                         spk_writer::type2(2000, 0, -radius, 2 * radius, {line({0.0, 0.0})})})
          .bytes);
  const Oracle oracle = Oracle::create(file.path()).value();
  const auto s = oracle.corrected_state(1000, 2000, J2000, Frame::Icrf, LIGHT_TIME).value();
  EXPECT_NEAR(s.position.x / C_KM_S, 511.0, 0.1);  // each pass doubles the date rounding
  EXPECT_EQ(s.position.y, 0.0);
  EXPECT_NEAR(s.velocity.x, -2 * C_KM_S, 1e-6);
}

TEST(OracleApparent, NutationFailureBeyondTwentyCenturies) {
  // A kernel of straight lines around a date 21 centuries after J2000, where the nutation of
  // date refuses to work; the failure comes back as an inner text with the time error's debug
  // form, after every kernel request has succeeded.
  const double jd = J2000 + 21 * DAYS_PER_JULIAN_CENTURY;
  const double mid = (jd - J2000) * SECONDS_PER_DAY;
  const double radius = 10 * SECONDS_PER_DAY;
  auto line = [&](std::int32_t target, Vector3 at, Vector3 velocity) {
    spk_writer::Type2Record rec;
    rec.mid = mid;
    rec.radius = radius;
    rec.cx = {at.x, velocity.x * radius};
    rec.cy = {at.y, velocity.y * radius};
    rec.cz = {at.z, velocity.z * radius};
    return spk_writer::type2(target, 0, mid - radius, 2 * radius, {rec});
  };
  const spk_writer::TempFile file(
      spk_writer::build({line(399, {AU_KM, 0, 0}, {0, 30, 0}), line(10, {0, 0, 0}, {0, 0, 0}),
                         line(4, {-1.5 * AU_KM, 0.3 * AU_KM, 0.01 * AU_KM}, {5, -20, 1})})
          .bytes);
  const Oracle oracle = Oracle::create(file.path()).value();
  ASSERT_TRUE(oracle.corrected_state(4, 399, jd, Frame::Icrf, ABERRATION));

  const auto tt = quorin_time::TDB(jd, 0.0).to_tt_greenwich().value();
  const auto nutation = tt.nutation_iau2006a();
  ASSERT_FALSE(nutation);
  const auto r = oracle.corrected_state(4, 399, jd, Frame::TrueEquatorEquinoxOfDate, APPARENT);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), OracleError::inner("nutation failed: " + nutation.error().debug()));
}

}  // namespace
