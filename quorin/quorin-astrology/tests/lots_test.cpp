/*
 * Tests for lot computation on equal-house charts that are built by hand, with one function
 * checking sect, the Fortune/Spirit reversal, derived lots, house assignment in sidereal charts,
 * errors for missing bodies, custom formulas and memoised resolution. make_chart sets a Sun house
 * and body longitudes. Sect is read only from the Sun's house field, so the tests flip between day
 * and night by changing that one number. Expected values are worked by hand in degrees and
 * compared through deg().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quorin_astrology/lots.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::lots {

namespace chart = quorin_astrology::chart;
using quorin_astrology::house_system::HouseSystem;

namespace {

using quorin_core::DEG_TO_RAD;

struct Body_ {
  Body body;
  double lon_deg;
};

// Equal houses from the ascendant; the Sun's house is given, the rest do not matter for lots.
chart::NatalChart make_chart(double asc_deg, std::uint8_t sun_house, const std::vector<Body_>& bodies,
                             double ayanamsha = 0.0) {
  chart::NatalChart c;
  c.ayanamsha = ayanamsha;
  c.ascendant = chart::Angle::from_radians(asc_deg * DEG_TO_RAD);
  c.houses.system = HouseSystem::Equal;
  // Cusps are the ascendant plus 30° per house, shifted by the ayanamsha, so they are tropical
  // while placements stay zodiacal. For example, ascendant 0 with ayanamsha 24° puts cusp index 3
  // at 114°.
  for (int k = 0; k < 12; ++k) c.houses.cusps[k] = std::fmod((asc_deg + 30.0 * k) * DEG_TO_RAD + ayanamsha, 2 * M_PI);
  for (const Body_& b : bodies) {
    chart::Placement p;
    p.body = b.body;
    p.longitude = b.lon_deg * DEG_TO_RAD;
    // Only the Sun's house comes from the argument and every other body is put in house 1, because
    // sect depends on the Sun alone.
    p.house = b.body == Body::Sun ? sun_house : 1;
    c.placements.push_back(p);
  }
  return c;
}

// With ascendant 0 by day, Fortune = 0 + Moon 180 − Sun 90 = 90° and Spirit = 0 + 90 − 180 = −90,
// which wraps to 270°. These are the values the first test expects.
const std::vector<Body_> kSeven = {{Body::Sun, 90},   {Body::Moon, 180},   {Body::Mercury, 100}, {Body::Venus, 45},
                                   {Body::Mars, 300}, {Body::Jupiter, 10}, {Body::Saturn, 250}};

// Converts a lot's radian longitude back to degrees so it can be compared with the hand-worked
// figures.
double deg(const LotPosition& p) { return p.longitude / DEG_TO_RAD; }

}  // namespace

// A Sun in house 10 is day, so Fortune lands at 90°, which is sign index 3 at 0° and exactly on
// the cusp of house 4. Spirit at 270° falls in house 10. A Sun in house 4 is night, and there the
// two formulas swap their results.
TEST(Lots, SectReversesFortuneAndSpirit) {
  const auto day = make_chart(0, 10, kSeven);
  ASSERT_EQ(*Sect::of(day), Sect::Day);
  const auto f = compute_lot(day, Lot::Fortune);
  const auto s = compute_lot(day, Lot::Spirit);
  ASSERT_TRUE(f && s);
  EXPECT_NEAR(deg(*f), 90.0, 1e-9);
  EXPECT_NEAR(deg(*s), 270.0, 1e-9);
  // Fortune and Spirit carry lot indices 0 and 1, which is the same order all_lots uses.
  EXPECT_EQ(f->lot, 0);
  EXPECT_EQ(s->lot, 1);
  EXPECT_EQ(f->sect, Sect::Day);
  EXPECT_EQ(f->sign, 3);
  EXPECT_NEAR(f->degree_in_sign, 0.0, 1e-9);
  EXPECT_EQ(f->house, 4);
  EXPECT_EQ(s->house, 10);

  const auto night = make_chart(0, 4, kSeven);
  ASSERT_EQ(*Sect::of(night), Sect::Night);
  EXPECT_NEAR(deg(*compute_lot(night, Lot::Fortune)), 270.0, 1e-9);
  EXPECT_NEAR(deg(*compute_lot(night, Lot::Spirit)), 90.0, 1e-9);
  // A house outside 1..12 counts as night.
  EXPECT_EQ(*Sect::of(make_chart(0, 0, kSeven)), Sect::Night);
  // House 7 counts as day like house 10. House 13 fails the range check just as house 0 does.
  EXPECT_EQ(*Sect::of(make_chart(0, 7, kSeven)), Sect::Day);
  EXPECT_EQ(*Sect::of(make_chart(0, 13, kSeven)), Sect::Night);
}

TEST(Lots, DerivedLotsUseFortuneAndSpiritOfTheSameSect) {
  for (const std::uint8_t house : {10, 3}) {
    const bool is_day = house == 10;
    const auto c = make_chart(20, house, kSeven);
    const auto all = all_lots(c);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 7u);
    // With ascendant 20 by day, Fortune = 20 + 180 − 90 = 110 and Spirit = 20 + 90 − 180 = −70,
    // which wraps to 290. By night the two values trade places.
    const double fortune = is_day ? 20 + 180 - 90 : 20 + 90 - 180;
    const double spirit = is_day ? 20 + 90 - 180 : 20 + 180 - 90;
    // A double fmod maps negative results into [0, 360), because fmod keeps the sign of its first
    // argument.
    const auto wrap = [](double x) { return std::fmod(std::fmod(x, 360.0) + 360.0, 360.0); };
    // all_lots returns Fortune, Spirit, then five lots built from Venus 45, Mercury 100, Mars 300,
    // Jupiter 10 and Saturn 250, each against Fortune or Spirit. Night reverses which term is
    // subtracted.
    const double expected[7] = {
        wrap(fortune),
        wrap(spirit),
        wrap(is_day ? 20 + 45 - spirit : 20 + spirit - 45),
        wrap(is_day ? 20 + fortune - 100 : 20 + 100 - fortune),
        wrap(is_day ? 20 + 300 - fortune : 20 + fortune - 300),
        wrap(is_day ? 20 + 10 - spirit : 20 + spirit - 10),
        wrap(is_day ? 20 + fortune - 250 : 20 + 250 - fortune),
    };
    for (std::size_t i = 0; i < 7; ++i) {
      EXPECT_NEAR(deg((*all)[i]), expected[i], 1e-9) << i << (is_day ? " day" : " night");
      EXPECT_EQ((*all)[i].lot, i);
      // Every lot longitude must be reduced into [0, 2π), including the ones whose raw sum is
      // negative.
      EXPECT_GE((*all)[i].longitude, 0.0);
      EXPECT_LT((*all)[i].longitude, 2 * M_PI);
    }
  }
  EXPECT_EQ(display_name(Lot::Necessity), "Necessity");
  EXPECT_EQ(display_name(Lot::Nemesis), "Nemesis");
  // An index past the seven named lots falls back to the generic label.
  EXPECT_EQ(display_name_of_index(7), "Lot");
}

TEST(Lots, HouseComesFromTheTropicalLongitude) {
  // Sidereal chart: zodiacal Fortune 90°, tropical 114°; the cusps are tropical, 30° apart from 24°.
  const double aya = 24 * DEG_TO_RAD;
  const auto c = make_chart(0, 10, kSeven, aya);
  const auto f = compute_lot(c, Lot::Fortune);
  ASSERT_TRUE(f.has_value());
  EXPECT_NEAR(deg(*f), 90.0, 1e-9);
  // The house lookup uses the tropical longitude 90 + 24 = 114°. That value sits exactly on the
  // cusp of house 4, so the cusp is counted as the start of its house.
  EXPECT_EQ(f->house, 4);  // 114° lies between the cusps at 114° and 144°
}

TEST(Lots, MissingBodies) {
  // Dropping the last entry of kSeven removes Saturn, which only the seventh lot needs.
  std::vector<Body_> no_saturn(kSeven.begin(), kSeven.end() - 1);
  const auto c = make_chart(0, 10, no_saturn);
  for (const Lot l : {Lot::Fortune, Lot::Spirit, Lot::Eros, Lot::Necessity, Lot::Courage, Lot::Victory})
    EXPECT_TRUE(compute_lot(c, l).has_value());
  const auto e = all_lots(c);
  // all_lots fails as a whole when any one lot cannot be computed, and it names the missing body
  // in the error.
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().debug(), "BodyUnavailable(\"Saturn required by Lot is not in chart\")");

  const auto no_sun = make_chart(0, 10, {{Body::Moon, 10}});
  const auto s = compute_lot(no_sun, Lot::Fortune);
  ASSERT_FALSE(s.has_value());
  // With no Sun, sect cannot be decided, so even Fortune fails before any body of its own formula
  // is looked up.
  EXPECT_EQ(s.error().display(), "body could not be computed: Sun not in chart — sect undefined");
  EXPECT_FALSE(Sect::of(no_sun).has_value());
}

TEST(Lots, CustomLotAndMemo) {
  // The day formula is ascendant + Fortune − Spirit, so a custom formula can refer to other lots
  // as well as to bodies.
  const LotFormula day{LotPoint::ascendant(), LotPoint::lot(Lot::Fortune), LotPoint::lot(Lot::Spirit)};
  const LotFormula night{LotPoint::body(Body::Mars), LotPoint::body(Body::Venus), LotPoint::ascendant()};
  const auto d = custom_lot(make_chart(0, 10, kSeven), day, night);
  ASSERT_TRUE(d.has_value());
  // A custom lot gets index 7, just past the named lots.
  EXPECT_EQ(d->lot, 7);
  EXPECT_NEAR(deg(*d), 180.0, 1e-9);  // 0 + 90 − 270, reduced
  // A Sun in house 2 makes the chart a night chart, so the night formula is used.
  const auto n = custom_lot(make_chart(0, 2, kSeven), day, night);
  ASSERT_TRUE(n.has_value());
  EXPECT_NEAR(deg(*n), 345.0, 1e-9);  // 300 + 45 − 0
  EXPECT_EQ(n->sect, Sect::Night);

  // A lot already in the memo is taken from it.
  LotMemo memo{{Lot::Fortune, 1.0}};
  const auto c = make_chart(0, 10, kSeven);
  EXPECT_EQ(*resolve_lot(c, Sect::Day, Lot::Fortune, memo), 1.0);
  const auto courage = resolve_lot(c, Sect::Day, Lot::Courage, memo);
  ASSERT_TRUE(courage.has_value());
  // Courage by day is ascendant + Mars − Fortune, and it takes the memo's 1.0 rad: 0 + 300° − 1.0,
  // wrapped into [0, 2π).
  EXPECT_NEAR(*courage, std::fmod(300 * DEG_TO_RAD - 1.0 + 2 * M_PI, 2 * M_PI), 1e-12);
  // resolve_lot stores what it computes in the memo, but Spirit, which Courage does not need,
  // stays out.
  EXPECT_TRUE(memo.contains(Lot::Courage));
  EXPECT_FALSE(memo.contains(Lot::Spirit));
}

}  // namespace quorin_astrology::lots
