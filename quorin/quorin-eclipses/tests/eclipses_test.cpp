#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "quorin_core/constants.hpp"
#include "quorin_eclipses/eclipses.hpp"
#include "quorin_time/scales.hpp"

using quorin_core::RAD_TO_DEG;

namespace {

using namespace quorin_eclipses;
using quorin_core::Vector3;

constexpr double MINUTE = 1.0 / 1440.0;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

double jd(int y, int m, int d) {
  return quorin_time::utc_from_calendar(y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d), 0, 0, 0.0)
      .jd.value();
}

// ---- lunar geometry -------------------------------------------------------------------------

// The Sun 1 AU along +x, so the shadow axis is −x; the Moon at 384,400 km along it.
const Vector3 SUN{1.0, 0.0, 0.0};
constexpr double MOON_L = 384400.0;
const double UMBRA = (EARTH_RADIUS_KM - SUN_MINUS_EARTH_KM * MOON_L / AU_KM) * SHADOW_ENLARGEMENT;
const double PENUMBRA = (EARTH_RADIUS_KM + SUN_PLUS_EARTH_KM * MOON_L / AU_KM) * SHADOW_ENLARGEMENT;

TEST(LunarReading, DepthInTheShadowCone) {
  struct Case {
    double offset_km;
    LunarEclipseKind kind;
    double magnitude;
  };
  const Case cases[] = {
      {0.0, LunarEclipseKind::Total, (MOON_RADIUS_KM + UMBRA) / MOON_DIAMETER_KM},
      {UMBRA - MOON_RADIUS_KM - 1.0, LunarEclipseKind::Total, (2.0 * MOON_RADIUS_KM + 1.0) / MOON_DIAMETER_KM},
      {UMBRA, LunarEclipseKind::Partial, 0.5},
      {UMBRA + MOON_RADIUS_KM + 1.0, LunarEclipseKind::Penumbral, 0.0},
      {PENUMBRA + MOON_RADIUS_KM - 1.0, LunarEclipseKind::Penumbral, 0.0},
      {PENUMBRA + MOON_RADIUS_KM + 1.0, LunarEclipseKind::None, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset_km);
    const LunarReading r = detail::lunar_reading_from(SUN, Vector3{-MOON_L, 0.0, c.offset_km});
    EXPECT_NEAR(r.moon_offset_km, c.offset_km, 1e-9);
    EXPECT_NEAR(r.umbra_radius_km, UMBRA, 1e-9);
    EXPECT_NEAR(r.penumbra_radius_km, PENUMBRA, 1e-9);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_NEAR(r.umbral_magnitude, c.magnitude, 1e-12);
  }
  EXPECT_NEAR(UMBRA, 4699.0, 1.0);  // about 2.7 lunar radii at the mean distance
}

TEST(LunarReading, NoMagnitudeWithoutAnEclipse) {
  // New moon on the axis: the cone formula would put the Moon deep in a shadow behind it.
  const LunarReading new_moon = detail::lunar_reading_from(SUN, Vector3{MOON_L, 0.0, 0.0});
  EXPECT_EQ(new_moon.kind, LunarEclipseKind::None);
  EXPECT_GT(new_moon.umbra_radius_km, MOON_RADIUS_KM);
  EXPECT_EQ(new_moon.umbral_magnitude, 0.0);

  // Beyond the umbra's apex (about 1.38 million km) the umbra has no radius and no depth.
  const LunarReading far = detail::lunar_reading_from(SUN, Vector3{-2.0e6, 0.0, 0.0});
  EXPECT_EQ(far.umbra_radius_km, 0.0);
  EXPECT_EQ(far.umbral_magnitude, 0.0);
}

TEST(LunarReading, ShadowRadiiAcrossALunation) {
  // The shadow's radii at the Moon's distance along the axis are the same on either side of the
  // Earth: the umbra is never the wider one, at any phase. Near new and full moon, 356,000 to
  // 407,000 km out, the umbra is 4,600 to 4,900 km and the penumbra 8,000 to 8,400 km.
  const double start = jd(1990, 6, 1);
  for (double t = start; t < start + 30.0; t += 0.25) {
    SCOPED_TRACE(t);
    const LunarReading r = lunar_reading_at(quorin_time::JulianDate{t, 0.0});
    EXPECT_GT(r.umbra_radius_km, 4000.0);
    EXPECT_LE(r.umbra_radius_km, EARTH_RADIUS_KM * SHADOW_ENLARGEMENT);
    EXPECT_GE(r.penumbra_radius_km, EARTH_RADIUS_KM * SHADOW_ENLARGEMENT);
    EXPECT_LT(r.penumbra_radius_km, 8500.0);
  }
  for (const double syzygy : {jd(1990, 6, 8) + 0.5, jd(1990, 6, 22) + 0.5}) {  // full moon, new moon
    const LunarReading r = lunar_reading_at(quorin_time::JulianDate{syzygy, 0.0});
    EXPECT_NEAR(r.umbra_radius_km, 4750.0, 200.0);
    EXPECT_NEAR(r.penumbra_radius_km, 8200.0, 250.0);
  }
  // The sample chart's moment (1990-06-21 17:00 UTC, a day before new moon): the Moon on the
  // Sun's side, no eclipse, the umbra about 4,900 km and the penumbra about 8,140 km.
  const LunarReading sample = lunar_reading_at(quorin_time::JulianDate{jd(1990, 6, 21), 17.0 / 24.0});
  EXPECT_EQ(sample.kind, LunarEclipseKind::None);
  EXPECT_NEAR(sample.umbra_radius_km, 4900.0, 30.0);
  EXPECT_NEAR(sample.penumbra_radius_km, 8140.0, 30.0);

  // The mirror images of one geometry give the same radii.
  const LunarReading full = detail::lunar_reading_from(SUN, Vector3{-MOON_L, 0.0, 3000.0});
  const LunarReading new_moon = detail::lunar_reading_from(SUN, Vector3{MOON_L, 0.0, 3000.0});
  EXPECT_DOUBLE_EQ(new_moon.umbra_radius_km, full.umbra_radius_km);
  EXPECT_DOUBLE_EQ(new_moon.penumbra_radius_km, full.penumbra_radius_km);
}

// ---- solar geometry -------------------------------------------------------------------------

TEST(SolarReading, CentralEclipsesAreTotalOrAnnularByTheDiscs) {
  const double near_au = 359000.0 * KM_TO_AU, far_au = 406900.0 * KM_TO_AU;
  const SolarReading total = detail::solar_reading_from(SUN, Vector3{near_au, 0.0, 0.0});
  EXPECT_EQ(total.elongation_deg, 0.0);
  EXPECT_GT(total.moon_semidiameter_deg, total.sun_semidiameter_deg);
  EXPECT_EQ(total.kind, SolarEclipseKind::Total);
  EXPECT_NEAR(total.magnitude,
              (total.sun_semidiameter_deg + total.moon_semidiameter_deg) / (2.0 * total.sun_semidiameter_deg), 1e-15);
  EXPECT_GT(total.magnitude, 1.0);

  const SolarReading annular = detail::solar_reading_from(SUN, Vector3{far_au, 0.0, 0.0});
  EXPECT_LT(annular.moon_semidiameter_deg, annular.sun_semidiameter_deg);
  EXPECT_EQ(annular.kind, SolarEclipseKind::Annular);
  EXPECT_LT(annular.magnitude, 1.0);

  EXPECT_NEAR(total.sun_semidiameter_deg, 0.2664, 1e-4);
  EXPECT_NEAR(total.moon_parallax_deg, std::asin(EARTH_RADIUS_KM / 359000.0) * RAD_TO_DEG, 1e-9);

  // Equal discs count as total.
  EXPECT_EQ(detail::solar_kind(0.0, 0.26, 0.26, 0.95), SolarEclipseKind::Total);
}

TEST(SolarReading, KindAtTheLimits) {
  const double s = 0.2664, m = 0.2590, p = 0.9500;
  const double limit = s + m + p;
  EXPECT_EQ(detail::solar_kind(limit, s, m, p), SolarEclipseKind::Partial);
  EXPECT_EQ(detail::solar_kind(std::nextafter(limit, 2.0), s, m, p), SolarEclipseKind::None);
  const double central = p - (s - m);
  EXPECT_EQ(detail::solar_kind(std::nextafter(central, 0.0), s, m, p), SolarEclipseKind::Annular);
  EXPECT_EQ(detail::solar_kind(central, s, m, p), SolarEclipseKind::Partial);
  EXPECT_EQ(detail::solar_kind(NaN, s, m, p), SolarEclipseKind::None);

  // Far from new moon: no overlap, magnitude 0.
  const SolarReading quarter = detail::solar_reading_from(SUN, Vector3{0.0, 0.00257, 0.0});
  EXPECT_NEAR(quarter.elongation_deg, 90.0, 1e-12);
  EXPECT_EQ(quarter.magnitude, 0.0);
  EXPECT_EQ(quarter.kind, SolarEclipseKind::None);
}

// ---- scans ----------------------------------------------------------------------------------

// A scripted reading: (kind, magnitude) by sample index, None outside the script.
struct Script {
  double start;
  std::vector<std::pair<SolarEclipseKind, double>> samples;
  mutable int calls = 0;
  std::pair<SolarEclipseKind, double> operator()(double t) const {
    ++calls;
    const long i = std::lround((t - start) / MINUTE);
    if (i < 0 || i >= static_cast<long>(samples.size())) return {SolarEclipseKind::None, 0.0};
    return samples[static_cast<std::size_t>(i)];
  }
};

std::vector<EclipseEvent> run(const Script& script, double end_offset_min, double step = MINUTE) {
  return detail::scan<SolarEclipseKind>(script.start, script.start + end_offset_min * MINUTE, step, std::cref(script),
                                        &EclipseEvent::solar_kind);
}

TEST(EclipseScan, EventsOpenCloseAndKeepTheirDeepestSample) {
  using K = SolarEclipseKind;
  const Script script{2460000.5,
                      {{K::Partial, 0.2},  // in progress at the start
                       {K::Partial, 0.3},
                       {K::None, 0.0},
                       {K::Annular, 0.9},  // Annular, Total, Annular: reported Total
                       {K::Total, 0.9},    // equal magnitude: the earlier sample stays
                       {K::Annular, 0.7},
                       {K::None, 0.0},
                       {K::Partial, 0.1},  // a single sample
                       {K::None, 0.0},
                       {K::Partial, 0.4},  // still open at the end
                       {K::Partial, 0.5}}};
  const std::vector<EclipseEvent> events = run(script, 10.0);
  ASSERT_EQ(events.size(), 4u);
  const double t0 = script.start;
  EXPECT_EQ(events[0].time_jd, t0 + MINUTE);
  EXPECT_EQ(events[0].max_magnitude, 0.3);
  EXPECT_NEAR(events[0].duration_hours, 1.0 / 60.0, 1e-6);  // dates near 2.46e6 carry ~1e-8 h
  EXPECT_EQ(events[0].solar_kind, K::Partial);
  EXPECT_FALSE(events[0].lunar_kind);

  EXPECT_EQ(events[1].solar_kind, K::Total);
  EXPECT_EQ(events[1].max_magnitude, 0.9);
  EXPECT_NEAR(events[1].time_jd, t0 + 3.0 * MINUTE, 1e-9);
  EXPECT_NEAR(events[1].duration_hours, 2.0 / 60.0, 1e-6);

  EXPECT_EQ(events[2].duration_hours, 0.0);
  EXPECT_NEAR(events[2].time_jd, t0 + 7.0 * MINUTE, 1e-9);

  EXPECT_NEAR(events[3].time_jd, t0 + 10.0 * MINUTE, 1e-9);
  EXPECT_NEAR(events[3].duration_hours, 1.0 / 60.0, 1e-6);
  EXPECT_EQ(script.calls, 11);
}

TEST(EclipseScan, StepsAndSpans) {
  const Script script{2460000.5, {}};
  EXPECT_TRUE(run(script, 10.0, 0.0).empty());  // a zero step is raised to one minute
  EXPECT_EQ(script.calls, 11);
  script.calls = 0;
  run(script, 10.0, -5.0);
  EXPECT_EQ(script.calls, 11);
  script.calls = 0;
  run(script, 10.0, NaN);
  EXPECT_EQ(script.calls, 11);
  script.calls = 0;
  run(script, 10.0, INF);  // one sample
  EXPECT_EQ(script.calls, 1);
  script.calls = 0;
  run(script, 0.0);  // a span of one instant
  EXPECT_EQ(script.calls, 1);

  script.calls = 0;
  for (auto [a, b] : {std::pair{1.0, 0.0}, {NaN, 1.0}, {0.0, NaN}, {0.0, INF}, {-INF, 0.0}}) {
    EXPECT_TRUE(detail::scan<SolarEclipseKind>(a, b, MINUTE, std::cref(script), &EclipseEvent::solar_kind).empty());
  }
  EXPECT_EQ(script.calls, 0);

  // Dates so large that the step is lost in rounding end after one sample.
  EXPECT_TRUE(
      detail::scan<SolarEclipseKind>(1e17, 1e17 + 64.0, MINUTE, std::cref(script), &EclipseEvent::solar_kind).size() <=
      1);

  const double t = jd(2024, 4, 8);
  EXPECT_TRUE(find_lunar_eclipses(t + 1.0, t, 0.0).empty());
  EXPECT_TRUE(find_solar_eclipses(t + 1.0, t, 0.0).empty());
  // Step 0 over ten minutes of the 2024 total eclipse: eleven one-minute readings, one event.
  const std::vector<EclipseEvent> now = find_solar_eclipses(t + 0.75, t + 0.75 + 10.0 * MINUTE, 0.0);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NEAR(now[0].duration_hours, 10.0 / 60.0, 1e-6);
}

// ---- against the Swiss Ephemeris -------------------------------------------------------------

class AgainstSwissEphemeris : public testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(nullptr); }
  static void TearDownTestSuite() { swe_close(); }
};

TEST_F(AgainstSwissEphemeris, TotalSolarEclipseOf2024April8) {
  double tret[10] = {};
  char err[AS_MAXCH] = "";
  const int type = swe_sol_eclipse_when_glob(jd(2024, 4, 1), SEFLG_MOSEPH, 0, tret, 0, err);
  ASSERT_TRUE(type & SE_ECL_TOTAL) << err;

  const std::vector<EclipseEvent> events = find_solar_eclipses(jd(2024, 4, 4), jd(2024, 4, 12), 10.0 * MINUTE);
  ASSERT_EQ(events.size(), 1u);
  const EclipseEvent& e = events[0];
  EXPECT_EQ(e.solar_kind, SolarEclipseKind::Total);
  EXPECT_FALSE(e.lunar_kind);
  // Greatest geocentric overlap against greatest eclipse on the ground: minutes apart.
  EXPECT_NEAR((e.time_jd - tret[0]) / MINUTE, 0.0, 20.0);
  EXPECT_NEAR(e.duration_hours, (tret[3] - tret[2]) * 24.0, 1.0);

  const SolarReading at_max = solar_reading_at(quorin_time::JulianDate{tret[0], 0.0});
  EXPECT_EQ(at_max.kind, SolarEclipseKind::Total);
  EXPECT_GT(at_max.moon_semidiameter_deg, at_max.sun_semidiameter_deg);
}

TEST_F(AgainstSwissEphemeris, TotalLunarEclipseOf2025March14) {
  double tret[10] = {};
  char err[AS_MAXCH] = "";
  const int type = swe_lun_eclipse_when(jd(2025, 3, 1), SEFLG_MOSEPH, 0, tret, 0, err);
  ASSERT_TRUE(type & SE_ECL_TOTAL) << err;
  double attr[20] = {}, geopos[3] = {0.0, 0.0, 0.0};
  ASSERT_GE(swe_lun_eclipse_how(tret[0], SEFLG_MOSEPH, geopos, attr, err), 0) << err;

  const std::vector<EclipseEvent> events = find_lunar_eclipses(jd(2025, 3, 10), jd(2025, 3, 18), 10.0 * MINUTE);
  ASSERT_EQ(events.size(), 1u);
  const EclipseEvent& e = events[0];
  EXPECT_EQ(e.lunar_kind, LunarEclipseKind::Total);
  EXPECT_FALSE(e.solar_kind);
  EXPECT_NEAR((e.time_jd - tret[0]) / MINUTE, 0.0, 10.0);
  EXPECT_NEAR(e.max_magnitude, attr[0], 0.03);
  EXPECT_NEAR(e.duration_hours, (tret[7] - tret[6]) * 24.0, 0.5);  // the penumbral phase

  const LunarReading at_max = lunar_reading_at(quorin_time::JulianDate{tret[0], 0.0});
  EXPECT_EQ(at_max.kind, LunarEclipseKind::Total);
  EXPECT_LT(at_max.moon_offset_km, at_max.umbra_radius_km - MOON_RADIUS_KM);
}

// Two years of coarse scans list the same eclipses as the other ephemeris, and a reading at each
// of its maxima gives the same kind. (A three-hour step can step over a short umbral or total
// phase, so the kinds are read at the maxima rather than taken from the scans.)
TEST_F(AgainstSwissEphemeris, EveryEclipseOf2024And2025) {
  // Every eclipse of these years lasts over 3.5 h in this model, so a 3-h step meets each one.
  const double start = jd(2024, 1, 1), end = jd(2026, 1, 1), step = 3.0 / 24.0;
  char err[AS_MAXCH] = "";
  double tret[10] = {};

  std::vector<std::pair<double, SolarEclipseKind>> solar;
  for (double t = start;;) {
    const int type = swe_sol_eclipse_when_glob(t, SEFLG_MOSEPH, 0, tret, 0, err);
    ASSERT_GT(type, 0) << err;
    if (tret[0] > end) break;
    solar.emplace_back(tret[0], (type & SE_ECL_TOTAL)     ? SolarEclipseKind::Total
                                : (type & SE_ECL_ANNULAR) ? SolarEclipseKind::Annular
                                                          : SolarEclipseKind::Partial);
    t = tret[0] + 1.0;
  }
  const std::vector<EclipseEvent> ours_solar = find_solar_eclipses(start, end, step);
  ASSERT_EQ(ours_solar.size(), solar.size());
  for (std::size_t i = 0; i < solar.size(); ++i) {
    EXPECT_EQ(solar_reading_at(quorin_time::JulianDate{solar[i].first, 0.0}).kind, solar[i].second) << solar[i].first;
    // A partial eclipse has no geocentric overlap, so its time is its first sample.
    EXPECT_NEAR(ours_solar[i].time_jd, solar[i].first, 0.2) << solar[i].first;
  }

  std::vector<std::pair<double, LunarEclipseKind>> lunar;
  for (double t = start;;) {
    const int type = swe_lun_eclipse_when(t, SEFLG_MOSEPH, 0, tret, 0, err);
    ASSERT_GT(type, 0) << err;
    if (tret[0] > end) break;
    lunar.emplace_back(tret[0], (type & SE_ECL_TOTAL)     ? LunarEclipseKind::Total
                                : (type & SE_ECL_PARTIAL) ? LunarEclipseKind::Partial
                                                          : LunarEclipseKind::Penumbral);
    t = tret[0] + 1.0;
  }
  const std::vector<EclipseEvent> ours_lunar = find_lunar_eclipses(start, end, step);
  ASSERT_EQ(ours_lunar.size(), lunar.size());
  for (std::size_t i = 0; i < lunar.size(); ++i) {
    EXPECT_EQ(lunar_reading_at(quorin_time::JulianDate{lunar[i].first, 0.0}).kind, lunar[i].second) << lunar[i].first;
    EXPECT_NEAR(ours_lunar[i].time_jd, lunar[i].first, 0.2) << lunar[i].first;
  }
  EXPECT_EQ(solar.size(), 4u);
  EXPECT_EQ(lunar.size(), 4u);
}

}  // namespace
