/*
 * Checks NatalChart::compute and the pieces it returns: Angle reduction and chart formatting,
 * BodySet and ChartConfig defaults, error texts, and whole charts for a Lima birth computed
 * through the session that SessionSuite shares. Computed placements are compared value for value
 * with session_->body_apparent at the same instant, sidereal charts with tropical ones shifted by
 * the ayanamsha, and the mean node with the south node mirrored from it. The failure cases show
 * that a single body, house system or epoch error returns an error for the whole chart, with the
 * lower layer's message appended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "angles.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"
#include "session_suite.hpp"

namespace quorin_astrology::chart {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

using quorin_astrology::birth_data::BirthData;
using quorin_astrology::chart_config::Ayanamsha;
using quorin_astrology::chart_config::BodySet;
using quorin_astrology::chart_config::ChartConfig;
using quorin_astrology::chart_config::Sidereal;
using quorin_astrology::house_system::HouseSystem;
using quorin_sky::EphemerisSession;
using quorin_sky::Instant;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;

using astrology_test::reduce;

class NatalChartTest : public astrology_test::SessionSuite {
 protected:
  // from_degrees takes degrees plus an elevation of 154, unlike Location::create in the other
  // tests, which takes radians.
  static BirthData lima() {
    BirthData b;
    b.instant = *Instant::from_civil_local(1990, 6, 21, 12, 0, 0.0, -300);
    b.location = *quorin_core::Location::from_degrees(-12.0464, -77.0428, 154.0);
    return b;
  }

  // A failed compute is recorded as a test failure and a default chart is returned, so later
  // assertions fail on empty data instead of dereferencing an error.
  static NatalChart compute(const BirthData& b, const ChartConfig& c) {
    auto chart = NatalChart::compute(b, c, *session_);
    EXPECT_TRUE(chart) << chart.error().display();
    return chart ? *chart : NatalChart{};
  }
};

TEST(ChartAngle, FromRadiansReducesAndSplitsBySign) {
  // −10° reduces to 350°; 350/30 ≈ 11.67 gives sign 11, and 350 − 330 = 20° is left, stored in
  // radians.
  const Angle a = Angle::from_radians(-10 * DEG_TO_RAD);
  EXPECT_NEAR(a.longitude, 350 * DEG_TO_RAD, 1e-14);
  EXPECT_EQ(a.sign, 11);
  EXPECT_NEAR(a.degree_in_sign, 20 * DEG_TO_RAD, 1e-14);

  const Angle b = Angle::from_radians(4 * PI + 45 * DEG_TO_RAD);
  EXPECT_EQ(b.sign, 1);
  EXPECT_NEAR(b.degree_in_sign, 15 * DEG_TO_RAD, 1e-13);

  // A tiny negative value reduces to exactly 2π: sign 0, degree 0.
  const Angle c = Angle::from_radians(-1e-300);
  EXPECT_EQ(c.sign, 0);
  EXPECT_EQ(c.degree_in_sign, 0.0);

  // A NaN longitude still yields a sign in range, 0, while the degree stays NaN.
  const Angle nan = Angle::from_radians(std::nan(""));
  EXPECT_EQ(nan.sign, 0);
  EXPECT_TRUE(std::isnan(nan.degree_in_sign));
}

TEST(ChartAngle, ChartFormat) {
  EXPECT_EQ(Angle::from_radians(0).to_chart_format(), "00°00'00.00\" Ari");
  EXPECT_EQ(Angle::from_radians((30 + 5 + 7 / 60.0 + 9.5 / 3600.0) * DEG_TO_RAD).to_chart_format(),
            "05°07'09.50\" Tau");
  EXPECT_EQ(Angle::from_radians(359.5 * DEG_TO_RAD).to_chart_format(), "29°30'00.00\" Pis");
  // Seconds are not carried into the minutes.
  Angle just_below{0, (12 + 34 / 60.0 + 59.999 / 3600.0) * DEG_TO_RAD, 4};
  EXPECT_EQ(just_below.to_chart_format(), "12°34'60.00\" Leo");
  // A negative degree clamps to zero.
  Angle odd{0, -0.5 * DEG_TO_RAD, 3};
  // The minutes come from the magnitude: −0.5° prints 30 minutes under a zero degree.
  EXPECT_EQ(odd.to_chart_format().substr(0, 7), "00°30'");
}

TEST(ChartSettings, BodySetsAndDefaults) {
  const BodySet d = BodySet::defaults();
  ASSERT_EQ(d.bodies.size(), 11u);
  EXPECT_EQ(d.bodies.front(), Body::Sun);
  EXPECT_EQ(d.bodies.back(), Body::MeanNode);
  EXPECT_TRUE(d.include_south_node);
  EXPECT_EQ(BodySet::classical_modern(), d);

  // with_lilith appends without checking for duplicates, so calling it twice gives MeanLilith
  // twice: 11 + 1 + 4 + 1 = 17.
  const BodySet more = BodySet::defaults().with_lilith().with_main_belt_asteroids().with_lilith();
  const std::vector<Body> tail{Body::MeanLilith, Body::Ceres, Body::Pallas, Body::Juno, Body::Vesta, Body::MeanLilith};
  ASSERT_EQ(more.bodies.size(), 17u);
  EXPECT_EQ(std::vector<Body>(more.bodies.begin() + 11, more.bodies.end()), tail);
  EXPECT_EQ(d.with_lilith().bodies.size(), 12u);
  EXPECT_EQ(d.bodies.size(), 11u);  // the const form copies

  const ChartConfig c = ChartConfig::defaults();
  EXPECT_EQ(c.bodies, d);
  EXPECT_FALSE(c.topocentric);
  EXPECT_EQ(c.house_system, HouseSystem::Placidus);
  EXPECT_TRUE(std::holds_alternative<quorin_astrology::chart_config::Tropical>(c.zodiac));

  BirthData b;
  b.name = "old";
  // with_name is called on an rvalue, so b is moved from and must not be read afterwards.
  const BirthData named = std::move(b).with_name("Ana");
  EXPECT_EQ(named.name, "Ana");
}

TEST(AstrologyErrorTexts, DisplayAndDebug) {
  using quorin_astrology::error::AstrologyError;
  const AstrologyError body = AstrologyError::body_unavailable("Ceres: \"x\"");
  EXPECT_EQ(body.display(), "body could not be computed: Ceres: \"x\"");
  // display embeds the detail as it is, while debug wraps it in quotes and escapes the inner
  // quotes.
  EXPECT_EQ(body.debug(), "BodyUnavailable(\"Ceres: \\\"x\\\"\")");
  const AstrologyError sky(quorin_sky::SkyError::spk_required());
  EXPECT_EQ(sky.display(),
            "sky-layer error: this operation requires an SPK planetary kernel; session was opened without one");
  EXPECT_EQ(sky.debug(), "Sky(SpkRequired)");
}

TEST_F(NatalChartTest, DefaultChartWithMirroredSouthNode) {
  const BirthData b = lima();
  const NatalChart chart = compute(b, ChartConfig::defaults());
  // Eleven default bodies plus the mirrored south node appended at the end.
  ASSERT_EQ(chart.placements.size(), 12u);
  EXPECT_EQ(chart.ayanamsha, 0.0);
  EXPECT_EQ(chart.config, ChartConfig::defaults());
  EXPECT_EQ(chart.birth, b);
  EXPECT_EQ(chart.houses.system, HouseSystem::Placidus);

  for (std::size_t i = 0; i < 11; ++i) {
    const Placement& p = chart.placements[i];
    EXPECT_EQ(p.body, ChartConfig::defaults().bodies.bodies[i]);
    const auto pos = session_->body_apparent(p.body, b.instant);
    ASSERT_TRUE(pos);
    // Exact equality shows that the chart copies the session's apparent values, reducing only the
    // longitude into [0, 2π).
    EXPECT_EQ(p.longitude, reduce(pos->ecliptic.lon_rad));
    EXPECT_EQ(p.latitude, pos->ecliptic.lat_rad);
    EXPECT_EQ(p.distance, pos->ecliptic.distance_km);
    EXPECT_EQ(p.speed, pos->rates.lon_rad_per_day);
    EXPECT_EQ(p.right_ascension, pos->equatorial.ra_rad);
    EXPECT_EQ(p.declination, pos->equatorial.dec_rad);
    EXPECT_EQ(p.sign, static_cast<int>(std::floor(p.longitude / (30 * DEG_TO_RAD))));
    EXPECT_EQ(p.house, chart.houses.house_containing(p.longitude));
    EXPECT_FALSE(p.horizon);
  }

  const Placement& node = chart.placements[10];
  const Placement& south = chart.placements[11];
  EXPECT_EQ(south.body, Body::MeanNode);
  // The south node is the node turned through 180°: longitude and right ascension + π, declination
  // negated, latitude and distance 0, speed kept, and sign + 6 mod 12.
  EXPECT_NEAR(south.longitude, reduce(node.longitude + PI), 1e-15);
  EXPECT_EQ(south.latitude, 0.0);
  EXPECT_EQ(south.distance, 0.0);
  EXPECT_EQ(south.speed, node.speed);
  EXPECT_EQ(south.declination, -node.declination);
  EXPECT_NEAR(south.right_ascension, reduce(node.right_ascension + PI), 1e-15);
  EXPECT_EQ(south.house, chart.houses.house_containing(south.longitude));
  EXPECT_EQ(south.sign, (node.sign + 6) % 12);

  // Lookup returns the real node, and nothing for a body not computed.
  EXPECT_EQ(chart.placement(Body::MeanNode), &chart.placements[10]);
  EXPECT_EQ(chart.placement(Body::Mars), &chart.placements[4]);
  EXPECT_EQ(chart.placement(Body::MeanLilith), nullptr);

  // Angles: zodiacal, the descendant and imum coeli opposite.
  EXPECT_EQ(chart.ascendant.longitude, chart.houses.ascendant);
  EXPECT_EQ(chart.midheaven.longitude, chart.houses.midheaven);
  EXPECT_NEAR(chart.descendant.longitude, reduce(chart.houses.ascendant + PI), 1e-15);
  EXPECT_NEAR(chart.imum_coeli.longitude, reduce(chart.houses.midheaven + PI), 1e-15);
  EXPECT_NEAR(chart.obliquity / DEG_TO_RAD, 23.44, 0.01);
  EXPECT_GE(chart.ramc, 0.0);
  EXPECT_LT(chart.ramc, 2 * PI);

  // A copy is deep and equal.
  NatalChart copy = chart;
  EXPECT_EQ(copy, chart);
  copy.placements.clear();
  EXPECT_EQ(chart.placements.size(), 12u);
}

TEST_F(NatalChartTest, SiderealShiftsPlacementsAndAnglesButNotHouses) {
  BirthData b = lima();
  b.instant = Instant(J2000, -64.184 / 86400.0);  // TT = J2000.0
  const NatalChart tropical = compute(b, ChartConfig::defaults());
  ChartConfig c;
  c.zodiac = Sidereal{Ayanamsha::Lahiri};
  const NatalChart sidereal = compute(b, c);
  EXPECT_EQ(sidereal.ayanamsha, 0.416317269591447);
  // Houses compare equal, and each placement keeps its tropical house, while longitudes and angles
  // move back by the ayanamsha; declination does not change.
  EXPECT_EQ(sidereal.houses, tropical.houses);
  ASSERT_EQ(sidereal.placements.size(), tropical.placements.size());
  for (std::size_t i = 0; i < tropical.placements.size(); ++i) {
    const Placement& s = sidereal.placements[i];
    const Placement& t = tropical.placements[i];
    EXPECT_EQ(s.house, t.house) << i;
    EXPECT_NEAR(s.longitude, reduce(t.longitude - sidereal.ayanamsha), 1e-15) << i;
    EXPECT_EQ(s.declination, t.declination);
  }
  EXPECT_NEAR(sidereal.ascendant.longitude, reduce(tropical.ascendant.longitude - sidereal.ayanamsha), 1e-15);
  EXPECT_NEAR(sidereal.imum_coeli.longitude, reduce(tropical.imum_coeli.longitude - sidereal.ayanamsha), 1e-15);

  // A century later the precession term has added 5029.9016″.
  b.instant = Instant(J2000 + DAYS_PER_JULIAN_CENTURY, 0.0);
  c.zodiac = Sidereal{Ayanamsha::FaganBradley};
  const NatalChart later = compute(b, c);
  // The difference from the given value over one Julian century, expressed in arcseconds.
  EXPECT_NEAR((later.ayanamsha - 0.43173215090217837) / DEG_TO_RAD * 3600, 5029.9016, 1e-4);
}

TEST_F(NatalChartTest, NodesAndTheSouthNodeMirror) {
  const BirthData b = lima();
  ChartConfig c;
  c.bodies.bodies = {Body::Sun, Body::Moon};
  EXPECT_EQ(compute(b, c).placements.size(), 2u);  // no node, no mirror

  // A node listed twice is computed twice, but only one mirror is added, after every other
  // placement: 3 + 1 = 4.
  c.bodies.bodies = {Body::MeanNode, Body::Sun, Body::MeanNode};
  const NatalChart twice = compute(b, c);
  ASSERT_EQ(twice.placements.size(), 4u);
  EXPECT_EQ(twice.placements[0], twice.placements[2]);  // computed twice
  EXPECT_EQ(twice.placements[3].body, Body::MeanNode);
  EXPECT_NEAR(twice.placements[3].longitude, reduce(twice.placements[0].longitude + PI), 1e-15);

  c.bodies.include_south_node = false;
  EXPECT_EQ(compute(b, c).placements.size(), 3u);

  // In a sidereal chart the mirror's house comes from its tropical longitude.
  ChartConfig s;
  s.zodiac = Sidereal{Ayanamsha::DjwhalKhul};
  const NatalChart sid = compute(b, s);
  const NatalChart trop = compute(b, ChartConfig::defaults());
  // Sidereal and tropical mirrors land in the same house because the house is taken before the
  // ayanamsha shift.
  EXPECT_EQ(sid.placements.back().house, trop.placements.back().house);
}

TEST_F(NatalChartTest, TopocentricChartCarriesHorizonCoordinates) {
  ChartConfig c;
  c.topocentric = true;
  c.bodies = BodySet::defaults().with_lilith();
  const NatalChart chart = compute(lima(), c);
  ASSERT_EQ(chart.placements.size(), 13u);
  for (const Placement& p : chart.placements) ASSERT_TRUE(p.horizon) << to_string(p.body);
  // The Sun stands high at noon in Lima in June (declination +23.4°, latitude −12°).
  EXPECT_GT(chart.placement(Body::Sun)->horizon->first, 50 * DEG_TO_RAD);
  const Placement& node = chart.placements[10];
  const Placement& south = chart.placements.back();
  // The mirror's horizon pair negates the first value and adds π to the second, as it does for
  // declination and right ascension.
  EXPECT_EQ(south.horizon->first, -node.horizon->first);
  EXPECT_NEAR(south.horizon->second, reduce(node.horizon->second + PI), 1e-15);
  // Geocentric bodies and geocentric positions agree: only horizon coordinates are added.
  const NatalChart geo = compute(lima(), ChartConfig{c.bodies, false, c.house_system, c.zodiac});
  EXPECT_EQ(geo.placements[0].longitude, chart.placements[0].longitude);
}

TEST_F(NatalChartTest, FailuresEndTheWholeChart) {
  const BirthData b = lima();
  ChartConfig c;
  c.bodies.bodies = {Body::Sun, Body::TrueNode};
  auto r = NatalChart::compute(b, c, *session_);
  // One unsupported body fails the whole chart, even with the Sun before it.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "body could not be computed: True Node: body TrueNode is not supported by the active backend: true "
            "(osculating) lunar points require an SPK backend");

  c.bodies = BodySet::defaults().with_main_belt_asteroids();
  r = NatalChart::compute(b, c, *session_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display().rfind("body could not be computed: Ceres: body Ceres is not supported", 0), 0u)
      << r.error().display();

  BirthData polar = b;
  polar.location = *quorin_core::Location::from_degrees(70, -77.0428, 154.0);
  // Placidus has no solution at 70° latitude, while Regiomontanus still computes there.
  r = NatalChart::compute(polar, ChartConfig::defaults(), *session_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "house system unavailable here: Placidus undefined inside the polar circle");
  ChartConfig regio;
  regio.house_system = HouseSystem::Regiomontanus;
  EXPECT_TRUE(NatalChart::compute(polar, regio, *session_));

  // A place off the globe never reaches the chart: birth data carries only a validated location.
  const auto bad_place = quorin_core::Location::from_degrees(95, -77.0428, 154.0);
  ASSERT_FALSE(bad_place);
  EXPECT_EQ(bad_place.error().debug(),
            "MathError { operation: \"location_validation\", "
            "kind: InvalidInput, message: \"Latitude outside valid range [-90, 90] degrees\" }");

  BirthData far = b;
  // Year 4100 fails in the nutation model used for GAST, and that error passes through the sky
  // layer unchanged.
  far.instant = *Instant::from_civil_utc(4100, 1, 1, 0, 0, 0.0);
  r = NatalChart::compute(far, ChartConfig::defaults(), *session_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display().rfind(
                "sky-layer error: ephemeris backend failed: GAST: InvalidEpoch(\"Epoch too far from J2000.0 for "
                "nutation model: ",
                0),
            0u)
      << r.error().display();
}

}  // namespace

}  // namespace quorin_astrology::chart
