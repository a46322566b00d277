// Progressed charts, solar-arc directions and the return search on the built-in theories.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "angles.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/progression.hpp"
#include "quorin_astrology/returns.hpp"
#include "quorin_astrology/solar_arc.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"
#include "session_suite.hpp"

namespace quorin_astrology {

using chart::Body;
using chart::NatalChart;
using quorin_sky::EphemerisSession;
using quorin_sky::Instant;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;

using astrology_test::wrap_pi;

// This fixture relies on SessionSuite for session_. Natal charts are computed for a fixed birth in
// Lima.
class ProgressionsTest : public astrology_test::SessionSuite {
 protected:
  static birth_data::BirthData lima() {
    birth_data::BirthData b;
    // An offset of −300 minutes puts noon local at 17:00 UTC, the time shown in the return-failure
    // message.
    b.instant = *Instant::from_civil_local(1990, 6, 21, 12, 0, 0.0, -300);
    b.location = *quorin_core::Location::create(-12.0464 * DEG_TO_RAD, -77.0428 * DEG_TO_RAD, 0.0);
    return b;
  }

  static NatalChart natal(const chart_config::ChartConfig& config = chart_config::ChartConfig::defaults()) {
    auto c = NatalChart::compute(lima(), config, *session_);
    EXPECT_TRUE(c) << c.error().display();
    // On failure the failure is recorded and an empty chart is returned, so the calling test can
    // still run.
    return c ? *c : NatalChart{};
  }

  static double sun_longitude(const Instant& t) {
    auto p = session_->body_apparent(Body::Sun, t);
    EXPECT_TRUE(p);
    // The apparent ecliptic longitude of the Sun, in radians, or 0 if the session fails.
    return p ? p->ecliptic.lon_rad : 0.0;
  }
};

TEST_F(ProgressionsTest, ZeroYearsIsTheNatalChartItself) {
  const NatalChart n = natal();
  for (auto kind : {progression::ProgressionKind::Secondary, progression::ProgressionKind::Tertiary,
                    progression::ProgressionKind::Minor}) {
    // The final false means the progressed chart computes its own houses instead of reusing the
    // natal cusps.
    auto p = progression::progress(n, *session_, 0.0, kind, false);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_EQ(p->progressed, n);
    EXPECT_EQ(p->natal, n);
    EXPECT_EQ(p->instant, n.birth.instant);
    EXPECT_EQ(p->kind, kind);
  }
}

TEST_F(ProgressionsTest, ProgressedMomentByKindAndSameBirthPlace) {
  const NatalChart n = natal();
  struct Case {
    progression::ProgressionKind kind;
    double years, days;
  };
  // The progressed moment moves one day per year for secondary progressions (30 years gives 30
  // days, and negative years go backwards). For tertiary it is 365.24219 / 29.53058885 ≈ 12.37
  // days per year, and for minor 365.24219 / 27.321661 days per year.
  for (const Case& c : {Case{progression::ProgressionKind::Secondary, 30.0, 30.0},
                        Case{progression::ProgressionKind::Secondary, -2.5, -2.5},
                        Case{progression::ProgressionKind::Tertiary, 1.0, 365.24219 / 29.53058885},
                        Case{progression::ProgressionKind::Minor, 1.0, 365.24219 / 27.321661}}) {
    auto p = progression::progress(n, *session_, c.years, c.kind, false);
    ASSERT_TRUE(p) << p.error().display();
    // Only jd2 carries the shift, while jd1 stays that of the birth instant.
    EXPECT_EQ(p->instant.jd1(), n.birth.instant.jd1());
    EXPECT_NEAR(p->instant.jd2() - n.birth.instant.jd2(), c.days, 1e-12);
    EXPECT_EQ(p->progressed.birth.instant, p->instant);
    EXPECT_EQ(p->progressed.birth.location.latitude(), n.birth.location.latitude());
    EXPECT_EQ(p->progressed.birth.location.longitude(), n.birth.location.longitude());
    EXPECT_EQ(p->years, c.years);
  }
  // Its own houses: the angles have moved with the progressed moment.
  auto p = progression::secondary_progression(n, *session_, 30.0);
  ASSERT_TRUE(p);
  EXPECT_NE(p->progressed.houses, n.houses);
  EXPECT_FALSE(p->natal_houses);
}

TEST_F(ProgressionsTest, NatalHousesPlaceProgressedBodiesAmongTheNatalCusps) {
  chart_config::ChartConfig sidereal;
  sidereal.zodiac = chart_config::Sidereal{chart_config::Ayanamsha::Lahiri};
  for (const auto& config : {chart_config::ChartConfig::defaults(), sidereal}) {
    const NatalChart n = natal(config);
    auto p = progression::progress(n, *session_, 40.0, progression::ProgressionKind::Secondary, true);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_TRUE(p->natal_houses);
    EXPECT_EQ(p->progressed.houses, n.houses);
    EXPECT_EQ(p->progressed.ascendant, n.ascendant);
    EXPECT_EQ(p->progressed.imum_coeli, n.imum_coeli);
    EXPECT_EQ(p->progressed.ramc, n.ramc);
    EXPECT_EQ(p->progressed.obliquity, n.obliquity);
    EXPECT_NE(p->progressed.ayanamsha, n.ayanamsha == 0.0 ? 1.0 : n.ayanamsha);  // its own ayanamsha stays
    bool moved_house = false;
    for (std::size_t i = 0; i < p->progressed.placements.size(); ++i) {
      const auto& q = p->progressed.placements[i];
      // The progressed zodiacal longitude plus the chart's ayanamsha gives the tropical value that
      // is looked up among the natal cusps.
      const double tropical = std::fmod(q.longitude + p->progressed.ayanamsha, 2 * PI);
      EXPECT_EQ(q.house, n.houses.house_containing(tropical));
      moved_house |= q.house != n.placements[i].house;
    }
    // Forty years make forty days of progressed motion, enough for the Moon to change house.
    EXPECT_TRUE(moved_house);  // 40 days move the Moon through houses
  }
}

TEST_F(ProgressionsTest, TrueSolarArc) {
  const NatalChart n = natal();
  auto zero = solar_arc::solar_arc_true(n, *session_, 0.0);
  ASSERT_TRUE(zero) << zero.error().display();
  EXPECT_EQ(zero->arc, 0.0);
  EXPECT_EQ(zero->directed, n);
  EXPECT_FALSE(zero->naibod);

  for (double years : {30.0, -10.0}) {
    auto sa = solar_arc::solar_arc(n, *session_, years, false);
    ASSERT_TRUE(sa) << sa.error().display();
    auto prog = progression::secondary_progression(n, *session_, years);
    ASSERT_TRUE(prog);
    // The true solar arc is the progressed Sun's motion wrapped into [−π, π], so negative years
    // give a negative arc.
    EXPECT_DOUBLE_EQ(sa->arc,
                     wrap_pi(prog->progressed.placement(Body::Sun)->longitude - n.placement(Body::Sun)->longitude));
    EXPECT_LE(std::fabs(sa->arc), PI);
    // In June the Sun moves about 0.96° a day, so the arc is about 0.96° per progressed year,
    // within 5%.
    EXPECT_NEAR(sa->arc / DEG_TO_RAD, years * 0.96, std::fabs(years) * 0.05);  // the Sun near aphelion
    EXPECT_EQ(sa->directed, solar_arc::direct(n, sa->arc));
  }

  chart_config::ChartConfig no_sun;
  no_sun.bodies.bodies = {Body::Moon, Body::Mars};
  auto missing = solar_arc::solar_arc_true(natal(no_sun), *session_, 30.0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), error::AstrologyError::body_unavailable("natal chart missing Sun"));
  EXPECT_EQ(missing.error().display(), "body could not be computed: natal chart missing Sun");
  // The fixed rate needs no Sun.
  EXPECT_TRUE(solar_arc::solar_arc(natal(no_sun), *session_, 30.0, true));
}

TEST(SolarArc, NaibodDirectsEveryPointByTheYearlyRate) {
  NatalChart n;
  n.placements.resize(2);
  n.placements[0] = chart::Placement{};
  n.placements[0].body = Body::Sun;
  n.placements[0].longitude = 359.0 * DEG_TO_RAD;
  n.placements[0].sign = 11;
  n.placements[0].degree_in_sign = 29.0 * DEG_TO_RAD;
  n.placements[0].house = 7;
  n.placements[0].speed = 0.017;
  n.placements[1].body = Body::Moon;
  n.placements[1].longitude = 100.0 * DEG_TO_RAD;
  n.placements[1].house = 3;
  n.ascendant = chart::Angle::from_radians(350.0 * DEG_TO_RAD);
  n.midheaven = chart::Angle::from_radians(260.0 * DEG_TO_RAD);
  n.descendant = chart::Angle::from_radians(170.0 * DEG_TO_RAD);
  n.imum_coeli = chart::Angle::from_radians(80.0 * DEG_TO_RAD);
  n.houses.ascendant = 350.0 * DEG_TO_RAD;
  n.houses.midheaven = 260.0 * DEG_TO_RAD;
  for (int k = 0; k < 12; ++k) n.houses.cusps[k] = std::fmod((350.0 + 30.0 * k) * DEG_TO_RAD, 2 * PI);
  n.ramc = 1.0;
  n.obliquity = 0.4;

  const auto ten = solar_arc::solar_arc_naibod(n, 10.0);
  // Ten years give 0.17202376 rad, that is 0.017202376 rad per year. Every point, the Moon
  // included, moves by that amount.
  EXPECT_DOUBLE_EQ(ten.arc, 0.17202376);
  EXPECT_TRUE(ten.naibod);
  EXPECT_EQ(ten.years, 10.0);
  EXPECT_NEAR(ten.directed.placements[1].longitude, 100.0 * DEG_TO_RAD + 0.17202376, 1e-15);

  const NatalChart d = solar_arc::direct(n, 2.0 * DEG_TO_RAD);
  // 359° + 2° wraps to 1°, so the sign goes from 11 to 0 and degree_in_sign is recomputed. The
  // house, speed, RAMC and obliquity are copied unchanged.
  EXPECT_NEAR(d.placements[0].longitude, 1.0 * DEG_TO_RAD, 1e-12);
  EXPECT_EQ(d.placements[0].sign, 0);
  EXPECT_NEAR(d.placements[0].degree_in_sign, 1.0 * DEG_TO_RAD, 1e-12);
  EXPECT_EQ(d.placements[0].house, 7);
  EXPECT_EQ(d.placements[0].speed, 0.017);
  EXPECT_EQ(d.ramc, n.ramc);
  EXPECT_EQ(d.obliquity, n.obliquity);

  const NatalChart a = solar_arc::direct(n, 20.0 * DEG_TO_RAD);
  // Each angle moves by 20°: 350 to 10 and 170 to 190 (sign 6). Cusp index 11, at 350 + 330 =
  // 320°, becomes 340°.
  EXPECT_NEAR(a.ascendant.longitude, 10.0 * DEG_TO_RAD, 1e-12);
  EXPECT_NEAR(a.descendant.longitude, 190.0 * DEG_TO_RAD, 1e-12);
  EXPECT_EQ(a.descendant.sign, 6);
  EXPECT_NEAR(a.midheaven.longitude, 280.0 * DEG_TO_RAD, 1e-12);
  EXPECT_NEAR(a.imum_coeli.longitude, 100.0 * DEG_TO_RAD, 1e-12);
  EXPECT_NEAR(a.houses.ascendant, 10.0 * DEG_TO_RAD, 1e-12);
  EXPECT_NEAR(a.houses.cusps[0], 10.0 * DEG_TO_RAD, 1e-12);
  EXPECT_NEAR(a.houses.cusps[11], 340.0 * DEG_TO_RAD, 1e-12);
  // A negative arc wraps backwards.
  EXPECT_NEAR(solar_arc::direct(n, -110.0 * DEG_TO_RAD).placements[1].longitude, 350.0 * DEG_TO_RAD, 1e-12);
}

TEST(Returns, SearchPlanFollowsTheMeanPeriod) {
  // The Moon's mean period is 27.321661 days. The search step is one sixtieth of the period in
  // seconds: 27.321661 × 86400 / 60 = 39343.19184. Sedna's step of 1666.67 days corresponds to a
  // period of 100000 days, the same value Chiron reports.
  EXPECT_DOUBLE_EQ(1.5 * returns::mean_return_period_days(Body::Moon), 40.9824915);
  EXPECT_NEAR(returns::search_step_seconds(Body::Moon), 39343.19184, 1e-8);
  EXPECT_NEAR(returns::search_step_seconds(Body::Sedna) / 86400.0, 1666.6666666, 1e-6);
  EXPECT_EQ(returns::mean_return_period_days(Body::Chiron), 100000.0);
  EXPECT_EQ(returns::mean_return_period_days(Body::TrueNode), 6793.4);
}

TEST_F(ProgressionsTest, SolarReturnFoundFromThirtyDaysBefore) {
  const NatalChart n = natal();
  const double target = n.placement(Body::Sun)->longitude;
  // The start is one tropical year minus 30 days after birth, which leaves the Sun about 30° short
  // of its natal longitude.
  const Instant start(n.birth.instant.jd1(), n.birth.instant.jd2() + 365.24219 - 30.0);
  EXPECT_NEAR(wrap_pi(sun_longitude(start) - target) / DEG_TO_RAD, -30.0, 1.5);
  auto r = returns::next_return(*session_, Body::Sun, target, start, std::nullopt);
  ASSERT_TRUE(r) << r.error().display();
  // The returned instant keeps the start's jd1, with the found time carried in jd2.
  EXPECT_EQ(r->jd1(), start.jd1());
  EXPECT_NEAR((r->jd1() + r->jd2()) - (n.birth.instant.jd1() + n.birth.instant.jd2()), 365.2422, 0.01);
  // A tolerance of 2e-7 rad is about one second of the Sun's motion.
  EXPECT_NEAR(wrap_pi(sun_longitude(*r) - target), 0.0, 2e-7);  // one second of solar motion
}

TEST_F(ProgressionsTest, CrossingTheOppositePointIsNoReturn) {
  const NatalChart n = natal();
  const double target = n.placement(Body::Sun)->longitude;
  // From one day after birth the Sun first passes the opposite point, half a year later.
  const Instant start(n.birth.instant.jd1(), n.birth.instant.jd2() + 1.0);
  auto r = returns::next_return(*session_, Body::Sun, target, start, std::nullopt);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_NEAR((r->jd1() + r->jd2()) - (start.jd1() + start.jd2()), 364.24, 0.02);

  // The Moon, likewise, from just after its natal place.
  const double moon = n.placement(Body::Moon)->longitude;
  auto m = returns::next_return(*session_, Body::Moon, moon, start, std::nullopt);
  ASSERT_TRUE(m) << m.error().display();
  // The Moon's return comes about one sidereal month after birth.
  EXPECT_NEAR((m->jd1() + m->jd2()) - (n.birth.instant.jd1() + n.birth.instant.jd2()), 27.3, 0.6);
}

TEST_F(ProgressionsTest, ReturnFailures) {
  const NatalChart n = natal();
  const Instant start = n.birth.instant;
  // The target is opposite the natal Sun, about 183 days away, so a 100-day window cannot contain
  // it.
  const double target = n.placement(Body::Sun)->longitude + PI;  // half a year away
  auto none = returns::next_return(*session_, Body::Sun, target, start, 100.0);
  ASSERT_FALSE(none);
  const auto* msg = none.error().get_if<error::AstrologyError::BodyUnavailable>();
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->message.rfind("no return of Sun to ", 0), 0u) << msg->message;
  // The message gives the target in degrees, the window with one decimal and the start instant as
  // a UTC timestamp.
  EXPECT_NE(msg->message.find("° in 100.0 days after 1990-06-21T17:00:00.000"), std::string::npos) << msg->message;

  // A window of zero, a negative window or a NaN window is rejected as a Sky error, not as a body
  // being unavailable.
  for (double window : {0.0, -5.0, std::nan("")}) {
    auto empty = returns::next_return(*session_, Body::Sun, target, start, window);
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().get_if<error::AstrologyError::Sky>(), nullptr) << empty.error().debug();
  }
  // TrueNode has a mean period of 6793.4 days, yet next_return refuses it with an UnsupportedBody
  // error from the sky layer.
  auto unsupported = returns::next_return(*session_, Body::TrueNode, 0.0, start, std::nullopt);
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error().debug().rfind("Sky(UnsupportedBody", 0), 0u) << unsupported.error().debug();
}

}  // namespace

}  // namespace quorin_astrology
