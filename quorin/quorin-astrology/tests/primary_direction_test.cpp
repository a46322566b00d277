/*
 * Tests for primary directions on charts built by hand. make_chart computes Porphyry houses from a
 * RAMC, a latitude and a fixed obliquity, and it derives each body's declination and right
 * ascension from its tropical ecliptic place, so the tests can recompute expected arcs
 * independently. The checks cover the one-byte Significator encoding, aspect points, arcs of the
 * mundane methods to the angles, the topocentric pole, failure reporting, the sorted complete list
 * and its agreement with pair-by-pair direction, directed_longitude against the Swiss Ephemeris
 * transform, and oblique ascension under a pole.
 */
#include <gtest/gtest.h>

#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "angles.hpp"
#include "quorin_astrology/house_system.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::primary_direction {

using quorin_core::RAD_TO_DEG;

namespace chart = quorin_astrology::chart;
using quorin_astrology::house_system::Houses;
using quorin_astrology::house_system::HouseSystem;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;
// A single obliquity feeds both the house computation and the coordinate formulas here, so
// expected values agree with the chart's own.
constexpr double kEps = 23.44 * DEG_TO_RAD;

using astrology_test::reduce;

struct Point {
  Body body;
  double lon_deg;
  double lat_deg = 0.0;
};

// A chart made by hand: equatorial places computed from the ecliptic ones, angles from the RAMC.
chart::NatalChart make_chart(double lat_deg, double ramc_deg, const std::vector<Point>& points,
                             double ayanamsha = 0.0) {
  chart::NatalChart c;
  // Only latitude affects these directions. Longitude and height are zero.
  c.birth.location = *quorin_core::Location::create(lat_deg * DEG_TO_RAD, 0.0, 0.0);
  c.ramc = ramc_deg * DEG_TO_RAD;
  c.obliquity = kEps;
  c.ayanamsha = ayanamsha;
  auto h = Houses::compute(HouseSystem::Porphyry, c.ramc, c.birth.location.latitude(), kEps);
  EXPECT_TRUE(h.has_value());
  c.houses = *h;
  // The angles are stored zodiacally by subtracting the ayanamsha, while the house cusps stay
  // tropical, mirroring a real sidereal chart.
  c.ascendant = chart::Angle::from_radians(h->ascendant - ayanamsha);
  c.midheaven = chart::Angle::from_radians(h->midheaven - ayanamsha);
  c.descendant = chart::Angle::from_radians(h->ascendant + PI - ayanamsha);
  c.imum_coeli = chart::Angle::from_radians(h->midheaven + PI - ayanamsha);
  for (const Point& pt : points) {
    chart::Placement p;
    p.body = pt.body;
    // Inputs are tropical. Only the stored longitude loses the ayanamsha, because declination and
    // right ascension come from the tropical l and do not depend on the zodiac.
    const double l = pt.lon_deg * DEG_TO_RAD, b = pt.lat_deg * DEG_TO_RAD;  // tropical
    p.longitude = reduce(l - ayanamsha);
    p.latitude = b;
    // This is the standard ecliptic-to-equatorial conversion for a point with ecliptic latitude b.
    p.declination = std::asin(std::sin(b) * std::cos(kEps) + std::cos(b) * std::sin(kEps) * std::sin(l));
    p.right_ascension = reduce(std::atan2(std::sin(l) * std::cos(kEps) - std::tan(b) * std::sin(kEps), std::cos(l)));
    c.placements.push_back(p);
  }
  return c;
}

// Altitude (sine) of a point of the given declination at hour angle h.
double sin_altitude(double lat, double dec, double h) {
  return std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(h);
}

// The Moon, Mars and Saturn are given ecliptic latitude, so the right ascension of each body
// differs from that of its ecliptic point.
const std::vector<Point> kBodies = {
    {Body::Sun, 100}, {Body::Moon, 215, 4.5}, {Body::Mars, 310, -1.2}, {Body::Saturn, 20, 2}};

}  // namespace

TEST(Significator, ValuesLabelsAndLongitudes) {
  // Significator fits in one byte. Body values run up to Sedna at 21, the four angles take 22 to
  // 25, and 26 is rejected.
  EXPECT_EQ(sizeof(Significator), 1u);
  EXPECT_EQ(Significator::body(Body::Sedna).value(), 21);
  EXPECT_EQ(Significator::Ascendant.value(), 22);
  EXPECT_EQ(Significator::ImumCoeli.value(), 25);
  EXPECT_FALSE(Significator::from_value(26).has_value());
  EXPECT_EQ(Significator::from_value(23), Significator::Midheaven);
  EXPECT_EQ(Significator::Ascendant.label(), "Ascendant");
  EXPECT_EQ(Significator::Midheaven.label(), "Midheaven");
  EXPECT_EQ(Significator::Descendant.label(), "Descendant");
  EXPECT_EQ(Significator::ImumCoeli.label(), "Imum Coeli");
  EXPECT_EQ(Significator::body(Body::MeanLilith).label(), "Mean Lilith");

  // With a 24° ayanamsha, the tropical Sun at 100° is stored as 76° zodiacal. longitude_deg
  // reports that stored value.
  const auto c = make_chart(40, 75, kBodies, 24 * DEG_TO_RAD);
  EXPECT_DOUBLE_EQ(*Significator::body(Body::Sun).longitude_rad(c), c.placements[0].longitude);
  EXPECT_NEAR(*Significator::body(Body::Sun).longitude_deg(c), 76.0, 1e-12);
  EXPECT_DOUBLE_EQ(*Significator::Descendant.longitude_rad(c), c.descendant.longitude);
  EXPECT_FALSE(Significator::body(Body::Pluto).longitude_rad(c).has_value());
}

TEST(PrimaryDirection, AspectPointsAndKeys) {
  const auto c = make_chart(40, 75, kBodies);
  // The opposition of the Sun at 100° is the ecliptic point 280°. In the equatorial method the arc
  // is Mars's right ascension minus that point's right ascension.
  const auto opp = direct_to_aspect(c, Body::Mars, Significator::body(Body::Sun), AspectKind::Opposition,
                                    DirectionMethod::Equatorial, DirectionKey::Ptolemy);
  ASSERT_TRUE(opp.has_value());
  ASSERT_EQ(opp->size(), 1u);

  // Equatorial: the arc is the promissor's right ascension minus the point's.
  const auto ra_of = [](double lon_deg) {
    const double l = lon_deg * DEG_TO_RAD;
    return reduce(std::atan2(std::sin(l) * std::cos(kEps), std::cos(l)));
  };
  const double ra_mars = c.placements[2].right_ascension;
  EXPECT_NEAR((*opp)[0].arc, reduce(ra_mars - ra_of(280)), 1e-12);

  const auto trine = direct_to_aspect(c, Body::Mars, Significator::body(Body::Sun), AspectKind::Trine,
                                      DirectionMethod::Equatorial, DirectionKey::Ptolemy);
  ASSERT_TRUE(trine.has_value());
  // A trine yields two points, 100 − 120 = 340 wrapped to 220? No: the points are 220° and 340°,
  // listed in that order.
  ASSERT_EQ(trine->size(), 2u);
  EXPECT_NEAR((*trine)[0].arc, reduce(ra_mars - ra_of(220)), 1e-12);
  EXPECT_NEAR((*trine)[1].arc, reduce(ra_mars - ra_of(340)), 1e-12);
  for (const Direction& d : *trine) {
    EXPECT_EQ(d.promissor, Body::Mars);
    EXPECT_EQ(d.significator, Significator::body(Body::Sun));
    EXPECT_EQ(d.aspect, AspectKind::Trine);
    EXPECT_EQ(d.method, DirectionMethod::Equatorial);
    EXPECT_DOUBLE_EQ(d.age, d.arc * RAD_TO_DEG);  // Ptolemy: one degree a year
  }

  const auto naibod = direct_to_aspect(c, Body::Mars, Significator::body(Body::Sun), AspectKind::Trine,
                                       DirectionMethod::Equatorial, DirectionKey::Naibod);
  ASSERT_TRUE(naibod.has_value());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*naibod)[i].arc, (*trine)[i].arc);
    // The Naibod key uses 0.9856473° of arc per year, so each age equals the Ptolemy age divided
    // by that rate.
    EXPECT_NEAR((*naibod)[i].age, (*trine)[i].age / 0.9856473, 1e-9);
    EXPECT_EQ((*naibod)[i].key, DirectionKey::Naibod);
  }

  const auto septile = direct_to_aspect(c, Body::Moon, Significator::Midheaven, AspectKind::Septile,
                                        DirectionMethod::Campanus, DirectionKey::Naibod);
  ASSERT_TRUE(septile.has_value());
  // A septile, like a trine, produces a point on each side of the significator.
  EXPECT_EQ(septile->size(), 2u);
}

TEST(PrimaryDirection, MundaneMethodsBringThePromissorToTheAngle) {
  const auto c = make_chart(52, 200, kBodies);
  const double phi = c.birth.location.latitude();
  for (const chart::Placement& p : c.placements) {
    for (const DirectionMethod m :
         {DirectionMethod::Placidus, DirectionMethod::Equatorial, DirectionMethod::Campanus}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(p.body) << " method " << static_cast<int>(m));
      // To the midheaven every mundane method gives the difference of right ascensions.
      const auto mc = direct(c, p.body, Significator::Midheaven, m, DirectionKey::Ptolemy);
      ASSERT_TRUE(mc.has_value()) << mc.error().display();
      // To the midheaven each of these methods gives the right ascension minus the RAMC, reduced
      // into [0, 2π).
      EXPECT_NEAR(mc->arc, reduce(p.right_ascension - c.ramc), 1e-9);
      EXPECT_GE(mc->arc, 0.0);
      EXPECT_LT(mc->arc, 2 * PI);
    }
    // Placidus and Campanus carry the promissor onto the eastern horizon for the ascendant.
    for (const DirectionMethod m : {DirectionMethod::Placidus, DirectionMethod::Campanus}) {
      const auto asc = direct(c, p.body, Significator::Ascendant, m, DirectionKey::Ptolemy);
      ASSERT_TRUE(asc.has_value());
      // After the sphere turns by the arc, the hour angle is RAMC + arc − RA. Zero altitude puts
      // the body on the horizon, and a negative sine of the hour angle puts it on the east side.
      const double h = c.ramc + asc->arc - p.right_ascension;
      EXPECT_NEAR(sin_altitude(phi, p.declination, h), 0.0, 1e-9);
      EXPECT_LT(std::sin(h), 0.0);  // east
    }
  }
}

TEST(PrimaryDirection, ConjunctionWithABodyUsesItsOwnPlaceExceptTopocentric) {
  // At the equator every semi-arc is 90°, so Placidus reduces to right-ascension differences.
  const auto c = make_chart(0, 10, kBodies);
  const chart::Placement& moon = c.placements[1];  // 4.5° of ecliptic latitude
  const chart::Placement& sun = c.placements[0];
  const auto pl =
      direct(c, Body::Sun, Significator::body(Body::Moon), DirectionMethod::Placidus, DirectionKey::Ptolemy);
  ASSERT_TRUE(pl.has_value());
  EXPECT_NEAR(pl->arc, reduce(sun.right_ascension - moon.right_ascension), 1e-9);

  // Topocentric directs between ecliptic points; at the equator the poles vanish.
  const auto topo =
      direct(c, Body::Sun, Significator::body(Body::Moon), DirectionMethod::Topocentric, DirectionKey::Ptolemy);
  ASSERT_TRUE(topo.has_value());
  const double l = 215 * DEG_TO_RAD;
  const double moon_point_ra = reduce(std::atan2(std::sin(l) * std::cos(kEps), std::cos(l)));
  EXPECT_NEAR(topo->arc, reduce(sun.right_ascension - moon_point_ra), 1e-9);
  // The Moon's 4.5° latitude moves its ecliptic point's right ascension away from its own by more
  // than 1e-3 rad, so the two expected arcs can be told apart.
  EXPECT_GT(std::fabs(moon_point_ra - moon.right_ascension), 1e-3);
}

TEST(PrimaryDirection, TopocentricToTheMidheavenHasNoPole) {
  // On the meridian the pole is 0: the arc is the right ascension of the promissor's ecliptic
  // point (not of the body, which has latitude) minus the RAMC.
  const auto c = make_chart(45, 300, {{Body::Sun, 60}, {Body::Moon, 150, -5}, {Body::Jupiter, 300, 1}});
  for (const chart::Placement& p : c.placements) {
    const auto d = direct(c, p.body, Significator::Midheaven, DirectionMethod::Topocentric, DirectionKey::Naibod);
    ASSERT_TRUE(d.has_value());
    const double l = p.longitude;
    const double point_ra = reduce(std::atan2(std::sin(l) * std::cos(kEps), std::cos(l)));
    EXPECT_NEAR(d->arc, reduce(point_ra - c.ramc), 1e-9);
    // The age is the arc in degrees divided by the Naibod rate.
    EXPECT_NEAR(d->age, d->arc / DEG_TO_RAD / 0.9856473, 1e-9);
  }
}

TEST(PrimaryDirection, Failures) {
  // At 70° a body of declination above 20° never sets.
  const auto c = make_chart(70, 40, {{Body::Sun, 90}, {Body::Moon, 0}});
  const auto e = direct(c, Body::Sun, Significator::Ascendant, DirectionMethod::Placidus, DirectionKey::Ptolemy);
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().display(),
            "house system unavailable here: promissor is circumpolar at the observer's latitude — Placidus "
            "primary directions undefined");
  // The angle list fails as soon as one angle fails, and the Sun's Placidus direction to the
  // ascendant does.
  EXPECT_FALSE(directions_to_angles(c, Body::Sun, DirectionMethod::Placidus, DirectionKey::Ptolemy).has_value());
  EXPECT_TRUE(direct(c, Body::Moon, Significator::Ascendant, DirectionMethod::Placidus, DirectionKey::Ptolemy));
  // Other methods do not fail on the same body.
  EXPECT_TRUE(direct(c, Body::Sun, Significator::Ascendant, DirectionMethod::Campanus, DirectionKey::Ptolemy));

  const auto missing =
      direct(c, Body::Pluto, Significator::Midheaven, DirectionMethod::Equatorial, DirectionKey::Ptolemy);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().debug(), "BodyUnavailable(\"Pluto not in chart\")");
  const auto sig =
      direct(c, Body::Sun, Significator::body(Body::Saturn), DirectionMethod::Equatorial, DirectionKey::Ptolemy);
  ASSERT_FALSE(sig.has_value());
  EXPECT_EQ(sig.error().display(), "body could not be computed: significator Saturn not in chart");

  // The complete Placidus list leaves the circumpolar Sun out but keeps the Moon.
  const auto all = all_directions(c, DirectionMethod::Placidus, DirectionKey::Ptolemy, 1000.0);
  EXPECT_FALSE(all.empty());
  for (const Direction& d : all) EXPECT_EQ(d.promissor, Body::Moon);

  const auto angles = directions_to_angles(c, Body::Moon, DirectionMethod::Equatorial, DirectionKey::Ptolemy);
  ASSERT_TRUE(angles.has_value());
  // directions_to_angles returns one direction per angle, from Ascendant first to Imum Coeli last.
  ASSERT_EQ(angles->size(), 4u);
  EXPECT_EQ((*angles)[0].significator, Significator::Ascendant);
  EXPECT_EQ((*angles)[3].significator, Significator::ImumCoeli);
}

TEST(PrimaryDirection, CompleteListSkipsSelfAndDirectsTwiceToTheMirroredNode) {
  auto c = make_chart(35, 123, {{Body::Sun, 100}, {Body::Moon, 215}, {Body::MeanNode, 40}});
  // The copy keeps the body value MeanNode, so it shares a significator with the north node and is
  // treated as the same body.
  chart::Placement south = c.placements[2];  // the mirror carries the node's body value
  south.longitude = reduce(south.longitude + PI);
  south.declination = -south.declination;
  south.right_ascension = reduce(south.right_ascension + PI);
  c.placements.push_back(south);

  // Equatorial arcs lie in [0, 2π), so every direction has an age of at most 360 years.
  const auto all = all_directions(c, DirectionMethod::Equatorial, DirectionKey::Ptolemy, 360.0);
  // Sun and Moon: 4 angles + 3 others; each node: 4 angles + Sun + Moon.
  EXPECT_EQ(all.size(), 26u);
  int sun_to_node = 0, node_to_node = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Direction& d = all[i];
    EXPECT_NE(d.significator, Significator::body(d.promissor));
    // This counter reaches 2 because both node placements match the MeanNode significator.
    if (d.promissor == Body::Sun && d.significator == Significator::body(Body::MeanNode)) ++sun_to_node;
    if (d.promissor == Body::MeanNode && d.significator == Significator::body(Body::MeanNode)) ++node_to_node;
    if (i > 0) {
      // The list is sorted by age in nondecreasing order.
      EXPECT_LE(all[i - 1].age, d.age);
    }
  }
  EXPECT_EQ(sun_to_node, 2);
  EXPECT_EQ(node_to_node, 0);

  // Equal ages keep the order of generation: the two Sun → node directions are identical and
  // adjacent, and a maximum age below the largest arc drops what lies beyond it.
  const auto some = all_directions(c, DirectionMethod::Equatorial, DirectionKey::Ptolemy, 180.0);
  EXPECT_LT(some.size(), all.size());
  for (const Direction& d : some) EXPECT_LE(d.age, 180.0);

  const auto with_aspects = all_directions_with_aspects(c, DirectionMethod::Equatorial, DirectionKey::Naibod,
                                                        {AspectKind::Conjunction, AspectKind::Trine}, 1000.0);
  // A conjunction adds one point and a trine adds two, giving 3 directions for each of the 26
  // pairs. Naibod ages stay below 1000 because every arc is under 360°.
  EXPECT_EQ(with_aspects.size(), 26u * 3);
}

TEST(PrimaryDirection, ArcJustBeforeBirthIsNearlyAFullCircle) {
  // The Sun (right ascension 0) culminated half a degree before birth.
  const auto c = make_chart(30, 0.5, {{Body::Sun, 0}});
  const auto d = direct(c, Body::Sun, Significator::Midheaven, DirectionMethod::Placidus, DirectionKey::Ptolemy);
  ASSERT_TRUE(d.has_value());
  EXPECT_NEAR(d->age, 359.5, 1e-9);
  const auto to_mc = [](const std::vector<Direction>& list) {
    int n = 0;
    for (const Direction& x : list) n += x.significator == Significator::Midheaven;
    return n;
  };
  // A maximum age of 359 excludes the 359.5-year direction, and a maximum of 360 admits it.
  EXPECT_EQ(to_mc(all_directions(c, DirectionMethod::Placidus, DirectionKey::Ptolemy, 359.0)), 0);
  EXPECT_EQ(to_mc(all_directions(c, DirectionMethod::Placidus, DirectionKey::Ptolemy, 360.0)), 1);
}

TEST(PrimaryDirection, CampanusDegenerateAndImpossibleCases) {
  // A promissor at the celestial pole: target 0, so the arc is minus its meridian distance.
  auto c = make_chart(40, 30, {{Body::Sun, 10}, {Body::Moon, 200}});
  // Declination π/2 puts the promissor at the celestial pole, where a degenerate case must still
  // give a finite arc.
  c.placements[0].declination = PI / 2;
  const auto pole =
      direct(c, Body::Sun, Significator::body(Body::Moon), DirectionMethod::Campanus, DirectionKey::Ptolemy);
  ASSERT_TRUE(pole.has_value());
  EXPECT_TRUE(std::isfinite(pole->arc));
  // At 89° a promissor of declination 45° cannot reach most circles of position: NaN, no error.
  auto high = make_chart(89, 30, {{Body::Sun, 10}, {Body::Moon, 200}});
  // At 89° latitude, a declination of 45° cannot reach most Campanus circles of position. direct
  // reports NaN there instead of an error.
  high.placements[0].declination = 45 * DEG_TO_RAD;
  int nan_count = 0;
  for (const Significator s : {Significator::Ascendant, Significator::Midheaven, Significator::body(Body::Moon)}) {
    const auto d = direct(high, Body::Sun, s, DirectionMethod::Campanus, DirectionKey::Ptolemy);
    ASSERT_TRUE(d.has_value());
    if (std::isnan(d->arc)) {
      EXPECT_TRUE(std::isnan(d->age));
      ++nan_count;
    }
  }
  EXPECT_GT(nan_count, 0);
  // NaN ages never enter the complete list.
  for (const Direction& d : all_directions(high, DirectionMethod::Campanus, DirectionKey::Ptolemy, 1e9))
    EXPECT_FALSE(std::isnan(d.age));
}

TEST(PrimaryDirection, DirectedLongitude) {
  // A null path makes Swiss Ephemeris use its default. swe_cotrans needs no ephemeris files, and
  // here it turns (RA, dec, distance) into ecliptic coordinates.
  swe_set_ephe_path(nullptr);
  for (const auto& [ra_deg, dec_deg] :
       std::vector<std::pair<double, double>>{{0, 0}, {45, 10}, {123.4, -20.5}, {270, 23.44}, {359.9, -5}, {200, 60}}) {
    // With no years the result is the ecliptic longitude of the place itself.
    double xin[3] = {ra_deg, dec_deg, 1.0}, xout[3];
    swe_cotrans(xin, xout, 23.44);
    const double lon =
        directed_longitude(ra_deg * DEG_TO_RAD, dec_deg * DEG_TO_RAD, 0.0, false, DirectionKey::Ptolemy, kEps);
    EXPECT_NEAR(lon / DEG_TO_RAD, xout[0], 1e-9) << ra_deg << " " << dec_deg;
    // Moving the right ascension forward and back by the same amount are mirror operations.
    const double fwd =
        directed_longitude(ra_deg * DEG_TO_RAD, dec_deg * DEG_TO_RAD, 30.0, false, DirectionKey::Ptolemy, kEps);
    xin[0] = ra_deg + 30.0;
    swe_cotrans(xin, xout, 23.44);
    EXPECT_NEAR(fwd / DEG_TO_RAD, xout[0], 1e-9);
    const double back =
        directed_longitude(ra_deg * DEG_TO_RAD, dec_deg * DEG_TO_RAD, 30.0, true, DirectionKey::Naibod, kEps);
    // The converse direction (true) with the Naibod key moves the right ascension back by 30 ×
    // 0.9856473 degrees and keeps the declination before converting to longitude.
    xin[0] = ra_deg - 30.0 * 0.9856473;
    swe_cotrans(xin, xout, 23.44);
    EXPECT_NEAR(back / DEG_TO_RAD, xout[0], 1e-9);
  }
  // A point on the ecliptic moved by a full circle of the key comes back to its own longitude.
  const double l = 77 * DEG_TO_RAD;
  const double ra = std::atan2(std::sin(l) * std::cos(kEps), std::cos(l));
  const double dec = std::asin(std::sin(kEps) * std::sin(l));
  // 360 / 0.9856473 Naibod years equals exactly 360° of right ascension, so the point returns to
  // 77°. The same holds for 360 Ptolemy years taken converse.
  EXPECT_NEAR(directed_longitude(ra, dec, 360.0 / 0.9856473, false, DirectionKey::Naibod, kEps), l, 1e-9);
  EXPECT_NEAR(directed_longitude(ra, dec, 360.0, true, DirectionKey::Ptolemy, kEps), l, 1e-9);
}

TEST(PrimaryDirection, ObliqueAscensionUnderPole) {
  // The ascensional difference is asin(tan 20° × tan 40°). Both expected values add it to, or
  // subtract it from, the right ascension of 50°.
  const double ad = std::asin(std::tan(20 * DEG_TO_RAD) * std::tan(40 * DEG_TO_RAD));
  // East of the meridian (RAMC before the right ascension): RA − AD; west: RA + AD.
  EXPECT_NEAR(oblique_ascension_under_pole(10 * DEG_TO_RAD, 50 * DEG_TO_RAD, 20 * DEG_TO_RAD, 40 * DEG_TO_RAD),
              50 * DEG_TO_RAD - ad, 1e-12);
  EXPECT_NEAR(oblique_ascension_under_pole(90 * DEG_TO_RAD, 50 * DEG_TO_RAD, 20 * DEG_TO_RAD, 40 * DEG_TO_RAD),
              50 * DEG_TO_RAD + ad, 1e-12);
  // Not normalised; a product beyond ±1 is clamped.
  EXPECT_NEAR(oblique_ascension_under_pole(350 * DEG_TO_RAD, 1 * DEG_TO_RAD, 80 * DEG_TO_RAD, 80 * DEG_TO_RAD),
              1 * DEG_TO_RAD - PI / 2, 1e-12);
}

TEST(PrimaryDirection, SiderealChartDirectsLikeTheTropicalOne) {
  const auto tropical = make_chart(48, 210, kBodies);
  // The tropical inputs are the same and only the stored longitudes shift, so every arc and the
  // list length must match the tropical chart.
  const auto sidereal = make_chart(48, 210, kBodies, 24.1 * DEG_TO_RAD);
  for (const DirectionMethod m : {DirectionMethod::Placidus, DirectionMethod::Equatorial, DirectionMethod::Campanus,
                                  DirectionMethod::Topocentric}) {
    const auto a = all_directions_with_aspects(tropical, m, DirectionKey::Ptolemy,
                                               {AspectKind::Conjunction, AspectKind::Square}, 400.0);
    const auto b = all_directions_with_aspects(sidereal, m, DirectionKey::Ptolemy,
                                               {AspectKind::Conjunction, AspectKind::Square}, 400.0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].arc, b[i].arc, 1e-9);
  }
}

TEST(PrimaryDirection, CompleteListIsEveryPairDirectedOneByOne) {
  // The list forms each side of a pair once; it must give exactly the directions the one-pair
  // function gives, in the same order before the sort, for every method: a high latitude (a
  // circumpolar promissor under Placidus, impossible Campanus circles), the mirrored node, and a
  // sidereal chart.
  for (const auto& [lat, ramc, aya] : std::vector<std::tuple<double, double, double>>{
           {-12.05, 77, 0.0}, {70, 300, 0.0}, {40, 123, 24.1 * DEG_TO_RAD}}) {
    auto c = make_chart(
        lat, ramc,
        {{Body::Sun, 95}, {Body::Moon, 215, 4.5}, {Body::MeanNode, 40}, {Body::Mars, 310, -1.2}, {Body::Saturn, 20, 2}},
        aya);
    chart::Placement south = c.placements[2];
    south.longitude = reduce(south.longitude + PI);
    south.declination = -south.declination;
    south.right_ascension = reduce(south.right_ascension + PI);
    c.placements.push_back(south);
    const std::vector<AspectKind> aspects = {AspectKind::Conjunction, AspectKind::Square, AspectKind::Opposition};
    for (const DirectionMethod m : {DirectionMethod::Placidus, DirectionMethod::Equatorial, DirectionMethod::Campanus,
                                    DirectionMethod::Topocentric}) {
      SCOPED_TRACE(testing::Message() << "latitude " << lat << " method " << static_cast<int>(m));
      std::vector<Direction> expected;
      // Failed pairs are skipped and ages are limited to [0, 300], matching what the complete list
      // keeps with maximum 300.
      const auto keep = [&](const DirectionResult& r) {
        if (!r) return;
        for (const Direction& d : *r)
          if (d.age >= 0.0 && d.age <= 300.0) expected.push_back(d);
      };
      for (const chart::Placement& p : c.placements) {
        for (const Significator s :
             {Significator::Ascendant, Significator::Midheaven, Significator::Descendant, Significator::ImumCoeli})
          for (const AspectKind a : aspects) keep(direct_to_aspect_with_placement(c, p, s, a, m, DirectionKey::Naibod));
        for (const chart::Placement& q : c.placements) {
          if (q.body == p.body) continue;
          for (const AspectKind a : aspects)
            keep(direct_to_aspect_with_placement(c, p, Significator::body(q.body), a, m, DirectionKey::Naibod));
        }
      }
      // A stable sort keeps the generation order among equal ages, such as the two identical
      // directions to the two node placements.
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Direction& a, const Direction& b) { return a.age < b.age; });
      const auto all = all_directions_with_aspects(c, m, DirectionKey::Naibod, aspects, 300.0);
      ASSERT_EQ(all.size(), expected.size());
      for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], expected[i]) << i;
      }
    }
  }
}

TEST(PrimaryDirection, AgesAloneAreTheCompleteListsAges) {
  // The chart has a southern latitude, and the mirrored node is added below as in the earlier
  // tests.
  auto c = make_chart(-33, 250, {{Body::Sun, 95}, {Body::Moon, 215, 4.5}, {Body::MeanNode, 40}, {Body::Venus, 130}});
  chart::Placement south = c.placements[2];
  south.longitude = reduce(south.longitude + PI);
  south.right_ascension = reduce(south.right_ascension + PI);
  south.declination = -south.declination;
  c.placements.push_back(south);
  for (const DirectionMethod m : {DirectionMethod::Placidus, DirectionMethod::Topocentric}) {
    std::vector<double> ages = all_direction_ages(c, m, DirectionKey::Naibod, 90.0);
    // The order of all_direction_ages is not asserted, so it is sorted before comparing with the
    // ages of the already sorted complete list.
    std::sort(ages.begin(), ages.end());
    std::vector<double> expected;
    for (const Direction& d : all_directions(c, m, DirectionKey::Naibod, 90.0)) expected.push_back(d.age);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(ages, expected);
  }
}

}  // namespace quorin_astrology::primary_direction
