/*
 * Checks ascensional_radix, which turns a natal chart's latitude, RAMC and each placement's right
 * ascension and declination into twelve cusps spaced 30° apart starting at RAMC + 90°, plus one
 * position per placement that crosses the horizon, each with longitude, sign, degree in sign and
 * house. The helpers build bare charts by hand: placements carry only body, right ascension and
 * declination, and the location carries only a latitude. Angles are compared with sep, which takes
 * the shorter arc, so a wrap through 0° cannot fail a check. The last test feeds charts computed
 * by an ephemeris session instead of hand-made ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_astrology/ascensional_radix.hpp"
#include "quorin_astrology/zodiac.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace chart = quorin_astrology::chart;
namespace zodiac = quorin_astrology::zodiac;
using quorin_astrology::ascensional_radix::ascensional_radix;
using quorin_sky::Body;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;

chart::Placement at(Body b, double ra_deg, double dec_deg) {
  chart::Placement p;
  p.body = b;
  // Adding 720 before fmod keeps any input down to −720° non-negative, so −40° becomes 680 mod 360
  // = 320°.
  p.right_ascension = std::fmod(ra_deg + 720.0, 360.0) * DEG_TO_RAD;
  p.declination = dec_deg * DEG_TO_RAD;
  return p;
}

chart::NatalChart natal(double lat_deg, double ramc_deg, std::vector<chart::Placement> placements) {
  chart::NatalChart n;
  // create takes radians and the result is dereferenced without a check, so the latitude must stay
  // within the valid range; longitude and elevation are left at 0 because only latitude is varied
  // here.
  n.birth.location = *quorin_core::Location::create(lat_deg * DEG_TO_RAD, 0.0, 0.0);
  n.ramc = ramc_deg * DEG_TO_RAD;
  n.placements = std::move(placements);
  return n;
}

// Angular distance in degrees.
double sep(double a_rad, double b_rad) {
  // fabs and fmod give an arc in [0, 2π), and fmin with its complement picks the shorter way
  // round: 359° against 1° gives d = 358°, then 2°.
  double d = std::fmod(std::fabs(a_rad - b_rad), 2 * PI);
  return std::fmin(d, 2 * PI - d) / DEG_TO_RAD;
}

}  // namespace

TEST(AscensionalRadix, CuspsStartNinetyDegreesAfterTheRamc) {
  // 359.9 makes the cusps wrap: cusp 1 lands at 449.9° and must come back as 89.9°, inside [0,
  // 2π).
  for (double ramc : {0.0, 100.0, 300.0, 359.9}) {
    const auto r = ascensional_radix(natal(48.8, ramc, {}));
    EXPECT_DOUBLE_EQ(r.ramc, ramc * DEG_TO_RAD);
    for (int k = 0; k < 12; ++k) {
      EXPECT_NEAR(sep(r.cusps[k], (ramc + 90 + 30 * k) * DEG_TO_RAD), 0.0, 1e-9);
      EXPECT_GE(r.cusps[k], 0.0);
      EXPECT_LT(r.cusps[k], 2 * PI);
    }
    EXPECT_TRUE(r.positions.empty());
  }
}

// At latitude 0, tan φ = 0, so the ascensional difference is asin(0) = 0 for any declination and
// oblique ascension equals right ascension; Pluto's −40° input also checks the reduction to 320°.
TEST(AscensionalRadix, AtTheEquatorEveryBodyKeepsItsRightAscension) {
  const auto r = ascensional_radix(natal(
      0, 123, {at(Body::Sun, 10, 23), at(Body::Moon, 250, -28), at(Body::Mars, 123, 5), at(Body::Pluto, -40, -10)}));
  ASSERT_EQ(r.positions.size(), 4u);
  const double ra[] = {10, 250, 123, 320};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sep(r.positions[i].longitude, ra[i] * DEG_TO_RAD), 0.0, 1e-12);
  EXPECT_EQ(r.positions[3].body, Body::Pluto);
}

TEST(AscensionalRadix, HorizonAndMeridianBodies) {
  for (double lat : {-52.0, -20.0, 35.0, 60.0}) {
    for (double dec : {-20.0, 0.0, 15.0}) {
      const double ramc = 75.0;
      // Ascensional difference in degrees, asin(tan δ · tan φ); adding it to 90 gives the diurnal
      // semi-arc. At φ = 35°, δ = 15° the product is about 0.188, so ad ≈ 10.8° and dsa ≈ 100.8°,
      // putting the rising body at RA ≈ 175.8°.
      const double ad = std::asin(std::tan(dec * DEG_TO_RAD) * std::tan(lat * DEG_TO_RAD)) / DEG_TO_RAD;
      const double dsa = 90 + ad;
      const auto r = ascensional_radix(natal(lat, ramc,
                                             {
                                                 at(Body::Sun, ramc + dsa, dec),   // rising
                                                 at(Body::Moon, ramc - dsa, dec),  // setting
                                                 at(Body::Mars, ramc, dec),        // upper meridian
                                                 at(Body::Venus, ramc + 180, dec),  // lower meridian
                                             }));
      ASSERT_EQ(r.positions.size(), 4u);
      // A rising body's oblique ascension under the horizon's pole is the ascendant's: cusp 1.
      EXPECT_NEAR(sep(r.positions[0].longitude, r.cusps[0]), 0.0, 1e-9) << lat << " " << dec;
      EXPECT_NEAR(sep(r.positions[1].longitude, r.cusps[6]), 0.0, 1e-9);
      // On either meridian the pole is 0 and the longitude is the right ascension.
      EXPECT_NEAR(sep(r.positions[2].longitude, ramc * DEG_TO_RAD), 0.0, 1e-12);
      EXPECT_NEAR(sep(r.positions[3].longitude, (ramc + 180) * DEG_TO_RAD), 0.0, 1e-9);
      // Cusp 10 lies at RAMC + 90 + 270 = RAMC + 360, so a body exactly on that cusp counts in the
      // house that starts there.
      EXPECT_EQ(r.positions[2].house, 10);
    }
  }
}

// A body never crosses the horizon when |tan δ · tan φ| > 1: at 70°, tan 30° · tan 70° ≈ 1.59,
// while 19.9° gives about 0.995 and is kept. Dropped bodies leave the rest in input order; at 50°
// the product for 30° is about 0.69.
TEST(AscensionalRadix, CircumpolarBodiesAreLeftOut) {
  // At 70° north a declination of ±30° never crosses the horizon.
  const auto r = ascensional_radix(natal(
      70, 200, {at(Body::Sun, 10, 30), at(Body::Moon, 50, 5), at(Body::Mercury, 90, -30), at(Body::Venus, 130, 19.9)}));
  ASSERT_EQ(r.positions.size(), 2u);
  EXPECT_EQ(r.positions[0].body, Body::Moon);
  EXPECT_EQ(r.positions[1].body, Body::Venus);
  // The same bodies are all kept further south.
  EXPECT_EQ(ascensional_radix(natal(50, 200, {at(Body::Sun, 10, 30), at(Body::Mercury, 90, -30)})).positions.size(),
            2u);
}

TEST(AscensionalRadix, SignDegreeAndHouse) {
  // At the equator the longitude is the right ascension: 47.5° is Taurus 17.5°.
  const auto r = ascensional_radix(natal(0, 300, {at(Body::Jupiter, 47.5, 10), at(Body::Saturn, 29.999, 0)}));
  ASSERT_EQ(r.positions.size(), 2u);
  const auto& j = r.positions[0];
  EXPECT_EQ(j.sign, 1);
  EXPECT_NEAR(j.degree_in_sign, 17.5, 1e-9);  // degrees, not radians
  // Cusp 1 at 30°: 47.5° lies in house 1, 29.999° just before it, in house 12.
  EXPECT_EQ(j.house, 1);
  EXPECT_EQ(r.positions[1].house, 12);
  EXPECT_EQ(r.positions[1].sign, 0);
  EXPECT_NEAR(r.positions[1].degree_in_sign, 29.999, 1e-9);
}

TEST(SignedLongitude, ReducesAndPrintsLikeTheChartAngles) {
  const auto s = zodiac::SignedLongitude::from_radians(-10 * DEG_TO_RAD);
  EXPECT_NEAR(s.longitude, 350 * DEG_TO_RAD, 1e-12);
  EXPECT_EQ(s.sign, 11);
  EXPECT_NEAR(s.degree_in_sign, 20 * DEG_TO_RAD, 1e-12);  // radians here
  // The list covers a negative input, a reading just under 360° and one above it (725° reduces to
  // 5°), so SignedLongitude must reduce, split and format exactly as chart::Angle does.
  for (double x : {-10.0, 0.0, 35.119305, 359.99999, 725.0}) {
    const auto a = chart::Angle::from_radians(x * DEG_TO_RAD);
    const auto b = zodiac::SignedLongitude::from_radians(x * DEG_TO_RAD);
    EXPECT_EQ(b.longitude, a.longitude);
    EXPECT_EQ(b.sign, a.sign);
    EXPECT_EQ(b.to_chart_format(), a.to_chart_format());
  }
  EXPECT_EQ(zodiac::SignedLongitude::from_radians((30 + 5 + 7.0 / 60 + 9.5 / 3600) * DEG_TO_RAD).to_chart_format(),
            "05°07'09.50\" Tau");
}

TEST(AscensionalRadix, FromComputedCharts) {
  auto session = quorin_sky::EphemerisSession::open({});
  ASSERT_TRUE(session) << session.error().display();
  quorin_astrology::birth_data::BirthData b;
  // An offset of −300 minutes is UTC−5, so local noon is 17:00 UTC.
  b.instant = *quorin_sky::Instant::from_civil_local(1990, 6, 21, 12, 0, 0.0, -300);
  b.location = *quorin_core::Location::create(-12.0464 * DEG_TO_RAD, -77.0428 * DEG_TO_RAD, 0.0);
  using quorin_astrology::house_system::HouseSystem;
  // Two house systems that place cusps differently, to show the radix cusps do not depend on the
  // chart's house system.
  for (HouseSystem hs : {HouseSystem::Placidus, HouseSystem::WholeSign}) {
    auto config = quorin_astrology::chart_config::ChartConfig::defaults();
    config.house_system = hs;
    auto n = chart::NatalChart::compute(b, config, *session);
    ASSERT_TRUE(n) << n.error().display();
    const auto r = ascensional_radix(*n);
    EXPECT_EQ(r.ramc, n->ramc);
    // Cusp 1 is RAMC + 90° whatever the house system.
    EXPECT_NEAR(sep(r.cusps[0], n->ramc + PI / 2), 0.0, 1e-12);
    // Nothing is circumpolar at Lima: one position per placement, in placement order.
    ASSERT_EQ(r.positions.size(), n->placements.size());
    for (std::size_t i = 0; i < r.positions.size(); ++i) {
      const auto& p = r.positions[i];
      EXPECT_EQ(p.body, n->placements[i].body);
      // Oblique ascension stays within the ascensional difference of the right ascension.
      const double ad = std::asin(std::tan(n->placements[i].declination) * std::tan(b.location.latitude()));
      // |OA − RA| may not exceed |ad| converted to degrees; the 1e-9 allows for rounding.
      EXPECT_LE(sep(p.longitude, n->placements[i].right_ascension), std::fabs(ad) / DEG_TO_RAD + 1e-9);
      EXPECT_GE(p.house, 1);
      EXPECT_LE(p.house, 12);
      EXPECT_LT(p.degree_in_sign, 30.0);
    }
  }
}
