// Rising, setting and transit search: the scan and bisection rules on made-up altitude curves,
// then the Sun and the Moon from a kernel fitted to the built-in theories against the Swiss
// Ephemeris.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "kernel_fixture.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_validation/rise_set.hpp"
#include "quorin_validation/topocentric.hpp"
#include "swiss_time.hpp"

namespace rs = quorin_validation::rise_set;
namespace kf = kernel_fixture;
using quorin_core::Location;
using quorin_validation::Oracle;
using quorin_validation::OracleError;
using rs::Event;
using rs::EventHorizon;

namespace {

constexpr double J = 2460400.5;
using quorin_core::SECONDS_PER_DAY;
constexpr double STEP = 1.0 / 288.0;
constexpr double TENTH_SECOND = 0.1 / SECONDS_PER_DAY;
using Alt = std::expected<double, OracleError>;

// The date of sample k, computed as the search computes it.
double sample(int k) { return J + static_cast<double>(k) / 288.0; }

std::string error_of(const std::expected<double, OracleError>& r) {
  return r ? "(found " + base::display_f64(*r) + ")" : r.error().display();
}

TEST(RiseSetText, EventsAndHorizons) {
  EXPECT_EQ(rs::to_string(Event::Rise), "Rise");
  EXPECT_EQ(rs::to_string(Event::Set), "Set");
  EXPECT_EQ(rs::to_string(Event::Transit), "Transit");
  EXPECT_EQ(static_cast<int>(Event::Transit), 2);
  EXPECT_EQ(EventHorizon::geometric().altitude_rad(), 0.0);
  EXPECT_EQ(EventHorizon::refraction().altitude_rad(), -0.009890199094634533);
  EXPECT_NEAR(EventHorizon::refraction().altitude_rad(), -34.0 / 60.0 * std::numbers::pi / 180.0, 1e-15);
  EXPECT_EQ(EventHorizon::custom(-0.1).altitude_rad(), -0.1);
  EXPECT_EQ(EventHorizon::custom(-0.1).kind(), EventHorizon::Kind::Custom);
  // 1.5 days are 432 five-minute steps.
  EXPECT_EQ(rs::detail::steps_in(1.5), 432u);
  EXPECT_EQ(rs::detail::steps_in(-1.0), 0u);
}

// ---- Made-up altitude curves ----

TEST(RiseSetSearch, CrossingsOfASineCurve) {
  // Rises through 0 at J + 0.3 and sets at J + 0.8, period one day.
  const auto alt = [](double t) -> Alt { return std::sin(2 * std::numbers::pi * (t - (J + 0.3))); };
  EXPECT_NEAR(rs::detail::find_event(alt, J, Event::Rise, 0.0, 1.5).value(), J + 0.3, TENTH_SECOND);
  EXPECT_NEAR(rs::detail::find_event(alt, J, Event::Set, 0.0, 1.5).value(), J + 0.8, TENTH_SECOND);
  // Through altitude 0.5: one twelfth of a day after the rising, before the setting.
  EXPECT_NEAR(rs::detail::find_event(alt, J, Event::Rise, 0.5, 1.5).value(), J + 0.3 + 1.0 / 12, TENTH_SECOND);
  EXPECT_NEAR(rs::detail::find_event(alt, J, Event::Set, 0.5, 1.5).value(), J + 0.8 - 1.0 / 12, TENTH_SECOND);
  // Above the horizon at the start: the setting comes first, the rising after it.
  EXPECT_NEAR(rs::detail::find_event(alt, J + 0.5, Event::Set, 0.0, 1.5).value(), J + 0.8, TENTH_SECOND);
  EXPECT_NEAR(rs::detail::find_event(alt, J + 0.5, Event::Rise, 0.0, 1.5).value(), J + 1.3, TENTH_SECOND);
}

TEST(RiseSetSearch, AValueExactlyAtTheHorizonCounts) {
  // Below until sample 3, exactly on the horizon from sample 3 to sample 5, above after it: the
  // rising is at sample 3 (a negative value followed by one that is not negative).
  const auto rise = [](double t) -> Alt { return t < sample(3) ? -1.0 : (t < sample(5) ? 0.0 : 1.0); };
  const double r = rs::detail::find_event(rise, J, Event::Rise, 0.0, 1.5).value();
  EXPECT_LE(r, sample(3));
  EXPECT_GT(r, sample(3) - TENTH_SECOND);
  // The same for a setting: positive, then exactly 0.
  const auto set = [](double t) -> Alt { return t < sample(3) ? 1.0 : (t < sample(5) ? 0.0 : -1.0); };
  const double s = rs::detail::find_event(set, J, Event::Set, 0.0, 1.5).value();
  EXPECT_LE(s, sample(3));
  EXPECT_GT(s, sample(3) - TENTH_SECOND);
}

TEST(RiseSetSearch, TheWindowEndsOneStepPastItsLength) {
  // The last sample of a 1.5-day window lies at 1.5 days plus five minutes.
  const auto rising_at = [](double when) { return [when](double t) -> Alt { return t - when; }; };
  EXPECT_NEAR(rs::detail::find_event(rising_at(J + 1.5 + 4.0 / 1440), J, Event::Rise, 0.0, 1.5).value(),
              J + 1.5 + 4.0 / 1440, TENTH_SECOND);
  EXPECT_EQ(error_of(rs::detail::find_event(rising_at(J + 1.5 + 6.0 / 1440), J, Event::Rise, 0.0, 1.5)),
            "no Rise found within 1.5 days from JD 2460400.5");
  // A negative window still takes its one step.
  EXPECT_NEAR(rs::detail::find_event(rising_at(J + 0.5 * STEP), J, Event::Rise, 0.0, -2.0).value(), J + 0.5 * STEP,
              TENTH_SECOND);
  EXPECT_EQ(error_of(rs::detail::find_event(rising_at(J + 1.5 * STEP), J, Event::Rise, 0.0, -2.0)),
            "no Rise found within -2 days from JD 2460400.5");

  const auto always_up = [](double) -> Alt { return 0.2; };
  EXPECT_EQ(error_of(rs::detail::find_event(always_up, J + 0.25, Event::Rise, 0.0, 0.75)),
            "no Rise found within 0.75 days from JD 2460400.75");
  EXPECT_EQ(error_of(rs::detail::find_event(always_up, J, Event::Set, 0.3, 1.5)),
            "no Set found within 1.5 days from JD 2460400.5");
}

TEST(RiseSetSearch, TransitIsTheFirstInteriorMaximum) {
  const auto peak_at = [](double when) { return [when](double t) -> Alt { return -(t - when) * (t - when); }; };
  EXPECT_NEAR(rs::detail::find_transit(peak_at(J + 0.7), J, 1.5).value(), J + 0.7, 1.0 / SECONDS_PER_DAY);
  EXPECT_NEAR(rs::detail::find_transit(peak_at(sample(1)), J, 1.5).value(), sample(1), 1.0 / SECONDS_PER_DAY);
  EXPECT_NEAR(rs::detail::find_transit(peak_at(sample(431)), J, 1.5).value(), sample(431), 1.0 / SECONDS_PER_DAY);
  // A maximum at the first or the last sample has no neighbour on one side.
  const std::string none = "no transit (local maximum) found within 1.5 days from JD 2460400.5";
  EXPECT_EQ(error_of(rs::detail::find_transit(peak_at(J), J, 1.5)), none);
  EXPECT_EQ(error_of(rs::detail::find_transit(peak_at(sample(432)), J, 1.5)), none);
  // Equal neighbours make no maximum.
  const auto flat = [](double) -> Alt { return 0.1; };
  EXPECT_EQ(error_of(rs::detail::find_transit(flat, J, 1.5)), none);
  EXPECT_EQ(error_of(rs::detail::find_transit(peak_at(J + 0.01), J, 0.005)),
            "no transit (local maximum) found within 0.005 days from JD 2460400.5");
  // The first of two maxima.
  const auto twice = [](double t) -> Alt { return std::cos(2 * std::numbers::pi * (t - (J + 0.25)) / 0.5); };
  EXPECT_NEAR(rs::detail::find_transit(twice, J, 1.5).value(), J + 0.25, 1.0 / SECONDS_PER_DAY);
}

TEST(RiseSetSearch, ErrorsOfTheAltitudeEndTheSearch) {
  const auto failing_after = [](double limit) {
    return [limit](double t) -> Alt {
      if (t > limit) return std::unexpected(OracleError::inner("out of kernel"));
      return std::sin(2 * std::numbers::pi * (t - (J + 0.3)));
    };
  };
  EXPECT_EQ(error_of(rs::detail::find_event(failing_after(J + 0.2), J, Event::Rise, 0.0, 1.5)), "out of kernel");
  EXPECT_EQ(error_of(rs::detail::find_event(failing_after(J - 1.0), J, Event::Rise, 0.0, 1.5)), "out of kernel");
  // Every transit sample is taken, so a failure after the first maximum is still reported.
  EXPECT_EQ(error_of(rs::detail::find_transit(failing_after(J + 1.4), J, 1.5)), "out of kernel");
}

TEST(RiseSetSearch, BracketsWhoseSignsChangeOnSecondReading) {
  // An altitude that rises at sample 2 on the first reading and reads higher afterwards: the
  // bracket's ends no longer differ in sign.
  int calls = 0;
  const auto fickle = [&](double t) -> Alt {
    ++calls;
    if (calls <= 3) return t < sample(2) ? 0.4 : 0.6;
    return t < sample(2) ? 0.75 : 1.5;
  };
  EXPECT_EQ(error_of(rs::detail::find_event(fickle, J, Event::Rise, 0.5, 1.5)),
            fmt::format("bisect: no sign change between JD {} (alt=0.25) and JD {} (alt=1)",
                        base::display_f64(sample(1)), base::display_f64(sample(2))));

  // A peak at sample 1 on the scan, a steadily rising curve afterwards: both slopes positive.
  int samples = 0;
  const auto shifting = [&](double t) -> Alt {
    ++samples;
    if (samples <= 433) return t == sample(1) ? 1.0 : 0.0;
    return t - J;
  };
  const auto slope = [](double x) { return ((x + 0.00034722222222222224) - J) - ((x - 0.00034722222222222224) - J); };
  EXPECT_EQ(error_of(rs::detail::find_transit(shifting, J, 1.5)),
            fmt::format("bisect_derivative: no sign change between JD {} (d={}) and JD {} (d={})",
                        base::display_f64(sample(0)), base::display_f64(slope(sample(0))), base::display_f64(sample(2)),
                        base::display_f64(slope(sample(2)))));
}

// ---- The Sun and the Moon from the fitted kernel ----

using validation_test::tt_of_ut;
using validation_test::ut_of_tt;

struct Place {
  const char* name;
  double latitude, longitude, height;
};

class RiseSetKernel : public testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(nullptr); }
  const Oracle& oracle() const { return *kf::sky().oracle; }

  // The other library's event for the disc centre at a geometric altitude (no refraction),
  // as a TT date.
  static double swiss(int body, int rsmi, double start_tdb, const Place& p, double horizon_deg) {
    double geopos[3] = {p.longitude, p.latitude, p.height};
    double tret[10] = {};
    char serr[AS_MAXCH] = {};
    const int rc = swe_rise_trans_true_hor(ut_of_tt(start_tdb), body, nullptr, SEFLG_MOSEPH,
                                           rsmi | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION, geopos, 0.0, 0.0,
                                           horizon_deg, tret, serr);
    EXPECT_EQ(rc, 0) << serr;
    return tt_of_ut(tret[0]);
  }
  static double delta_t(double start_tdb) {
    char serr[AS_MAXCH] = {};
    return swe_deltat_ex(ut_of_tt(start_tdb), SEFLG_MOSEPH, serr) * SECONDS_PER_DAY;
  }
};

TEST_F(RiseSetKernel, SunAndMoonAgainstTheSwissEphemeris) {
  const Place places[] = {{"Zurich", 47.3769, 8.5417, 408.0},
                          {"Dallas", 32.7767, -96.797, 139.0},
                          {"Wellington", -41.2865, 174.7762, 20.0}};
  const double refraction_deg = -34.0 / 60.0;
  struct Body {
    std::int32_t naif;
    int swe;
    double transit_tolerance_s;
  };
  const double tolerance = 1.0 / SECONDS_PER_DAY;
  // Risings and settings agree within 0.2 s. The highest point is off the meridian by up to
  // 16 s for the Sun and by up to 6 minutes for the Moon, whose declination changes fast.
  const Body bodies[] = {{10, SE_SUN, 30.0}, {301, SE_MOON, 600.0}};
  for (const Place& p : places) {
    const Location loc = Location::from_degrees(p.latitude, p.longitude, p.height).value();
    for (const double start : {2460390.5, 2460405.75}) {
      const double dt = delta_t(start);
      for (const Body& b : bodies) {
        SCOPED_TRACE(testing::Message() << p.name << " body " << b.naif << " from JD " << start);
        const auto rise = rs::next_rise(oracle(), b.naif, loc, start, dt);
        ASSERT_TRUE(rise) << rise.error().display();
        EXPECT_NEAR(*rise, swiss(b.swe, SE_CALC_RISE, start, p, refraction_deg), tolerance);
        const auto set = rs::next_set(oracle(), b.naif, loc, start, dt);
        ASSERT_TRUE(set) << set.error().display();
        EXPECT_NEAR(*set, swiss(b.swe, SE_CALC_SET, start, p, refraction_deg), tolerance);
        const auto geometric =
            rs::find_next_event(oracle(), b.naif, loc, start, dt, Event::Rise, EventHorizon::geometric(), 1.5);
        ASSERT_TRUE(geometric) << geometric.error().display();
        EXPECT_NEAR(*geometric, swiss(b.swe, SE_CALC_RISE, start, p, 0.0), tolerance);
        EXPECT_GT(*geometric, *rise);

        // The highest point: near the meridian, and a maximum.
        const auto transit = rs::next_transit(oracle(), b.naif, loc, start, dt);
        ASSERT_TRUE(transit) << transit.error().display();
        EXPECT_NEAR(*transit, swiss(b.swe, SE_CALC_MTRANSIT, start, p, 0.0), b.transit_tolerance_s / SECONDS_PER_DAY);
        const double top = quorin_validation::apparent_alt_az(oracle(), b.naif, *transit, loc, dt)->first;
        for (const double away : {-60.0, 60.0})
          EXPECT_LT(
              quorin_validation::apparent_alt_az(oracle(), b.naif, *transit + away / SECONDS_PER_DAY, loc, dt)->first,
              top);
      }
    }
  }
}

TEST_F(RiseSetKernel, SunUpAtTheStartSetsBeforeItRises) {
  // Local noon in Zurich: the Sun is up.
  const Location zurich = Location::from_degrees(47.3769, 8.5417, 408.0).value();
  const double start = 2460401.0 - 8.5417 / 360.0;
  const double dt = delta_t(start);
  ASSERT_GT(quorin_validation::apparent_alt_az(oracle(), 10, start, zurich, dt)->first, 0.0);
  const double set = rs::next_set(oracle(), 10, zurich, start, dt).value();
  const double rise = rs::next_rise(oracle(), 10, zurich, start, dt).value();
  EXPECT_GT(set, start);
  EXPECT_LT(set, start + 0.5);
  EXPECT_GT(rise, set);
  EXPECT_LT(rise, set + 0.6);
}

TEST_F(RiseSetKernel, CircumpolarSunAndAnalyticOracle) {
  // At 85° north in mid-April the Sun circles above the horizon all day.
  const Location north = Location::from_degrees(85.0, 20.0, 0.0).value();
  const double start = 2460410.5;
  EXPECT_EQ(error_of(rs::next_rise(oracle(), 10, north, start, 69.0)),
            "no Rise found within 1.5 days from JD 2460410.5");
  EXPECT_EQ(error_of(rs::next_set(oracle(), 10, north, start, 69.0)), "no Set found within 1.5 days from JD 2460410.5");
  // And it still culminates once a day.
  EXPECT_TRUE(rs::next_transit(oracle(), 10, north, start, 69.0));

  // Without a kernel the first altitude fails, and that is the search's answer.
  const Oracle analytic = Oracle::create(std::nullopt).value();
  EXPECT_EQ(error_of(rs::next_rise(analytic, 10, north, start, 69.0)),
            "VSOP2013 backend does not yet support light-time correction");
  EXPECT_EQ(error_of(rs::next_transit(analytic, 10, north, start, 69.0)),
            "VSOP2013 backend does not yet support light-time correction");
  // Past the kernel's coverage the kernel's error comes back.
  const auto late = rs::next_rise(oracle(), 10, north, 2460500.5, 69.0);
  ASSERT_FALSE(late);
  EXPECT_NE(late.error().get_if<quorin_ephemeris::SpkError>(), nullptr) << late.error().display();
}

}  // namespace
