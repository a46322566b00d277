// The bright-star table, lookup by name, and apparent ecliptic places of date from a kernel
// fitted to the built-in theories, against ERFA's ICRS-to-apparent chain.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "kernel_fixture.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/fixed_stars.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace fs = quorin_validation::fixed_stars;
namespace kf = kernel_fixture;
using fs::FixedStar;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::MAS_TO_RAD;
using quorin_core::TWO_PI;

TEST(FixedStars, TableAsPublished) {
  ASSERT_EQ(fs::FIXED_STARS.size(), 26u);
  // Column sums of the published table catch a mistyped digit.
  double ra = 0, dec = 0, pm_ra = 0, pm_dec = 0, parallax = 0, rv = 0, mag = 0;
  std::set<std::string_view> names;
  std::size_t longest = 0;
  for (const FixedStar& s : fs::FIXED_STARS) {
    ra += s.ra_deg;
    dec += s.dec_deg;
    pm_ra += s.pm_ra_mas_yr;
    pm_dec += s.pm_dec_mas_yr;
    parallax += s.parallax_mas;
    rv += s.radial_velocity_km_s;
    mag += s.magnitude;
    names.insert(s.name);
    longest = std::max(longest, s.name.size());
    EXPECT_EQ(s.bayer.size(), 5u) << s.name;
  }
  EXPECT_NEAR(ra, 4268.7980310418, 1e-9);
  EXPECT_NEAR(dec, -218.0452083334, 1e-9);
  EXPECT_NEAR(pm_ra, -5843.28, 1e-9);
  EXPECT_NEAR(pm_dec, -4193.76, 1e-9);
  EXPECT_NEAR(parallax, 2423.25, 1e-9);
  EXPECT_NEAR(rv, 172.1, 1e-9);
  EXPECT_NEAR(mag, 18.24, 1e-9);
  EXPECT_EQ(names.size(), 26u);
  EXPECT_EQ(longest, 15u);
  EXPECT_EQ(fs::FIXED_STARS.front().name, "Sirius");
  EXPECT_EQ(fs::FIXED_STARS.back().name, "Elnath");
  EXPECT_EQ(fs::FIXED_STARS[21].bayer, "epCMa");
}

TEST(FixedStars, ByNameIgnoresOnlyAsciiCase) {
  const FixedStar* sirius = &fs::FIXED_STARS[0];
  for (const char* name : {"Sirius", "SIRIUS", "sirius", "sIrIuS"}) EXPECT_EQ(fs::by_name(name), sirius) << name;
  EXPECT_EQ(fs::by_name("rigil kentaurus"), &fs::FIXED_STARS[2]);
  EXPECT_EQ(fs::by_name("ELNATH"), &fs::FIXED_STARS[25]);
  for (const char* name : {"Sirius ", " Sirius", "alCMa", "Siriu", "", "Rigil Kentaurus!", "Rigil  Kentaurus",
                           "A name far longer than fifteen", "S\xC4\xB1rius"})
    EXPECT_EQ(fs::by_name(name), nullptr) << name;
}

class FixedStarsKernel : public testing::Test {
 protected:
  static const quorin_ephemeris::SpkFile& spk() { return kf::sky().spk(); }
  static quorin_time::JulianDate tt_of(double jd_tdb) {
    return quorin_time::TDB(jd_tdb, 0.0).to_tt_greenwich().value().julian_date();
  }
};

// ERFA: catalogue place to CIRS (proper motion, parallax, deflection, aberration, bias-precession-
// nutation), then the equation of the origins to the true equinox, then the true obliquity.
std::pair<double, double> erfa_place(const FixedStar& s, double jd_tdb) {
  const double dec = s.dec_deg * DEG_TO_RAD;
  double ri, di, eo;
  eraAtci13(s.ra_deg * DEG_TO_RAD, dec, s.pm_ra_mas_yr * MAS_TO_RAD / std::cos(dec), s.pm_dec_mas_yr * MAS_TO_RAD,
            s.parallax_mas / 1000.0, s.radial_velocity_km_s, jd_tdb, 0.0, &ri, &di, &eo);
  const double ra = ri - eo;
  double dpsi, deps;
  eraNut06a(jd_tdb, 0.0, &dpsi, &deps);
  const double eps = eraObl06(jd_tdb, 0.0) + deps;
  const double x = std::cos(di) * std::cos(ra), y = std::cos(di) * std::sin(ra), z = std::sin(di);
  const double ye = std::cos(eps) * y + std::sin(eps) * z, ze = std::cos(eps) * z - std::sin(eps) * y;
  return {eraAnp(std::atan2(ye, x)), std::atan2(ze, std::hypot(x, ye))};
}

TEST_F(FixedStarsKernel, AllStarsAgainstErfa) {
  // Agreement within 5 mas (the Earth's state comes from another ephemeris), except for Rigil
  // Kentaurus: the motion here is linear in angle and leaves out the radial velocity, whose
  // perspective acceleration moves the nearest star by some 35 mas over 24 years.
  for (const double jd : {2460375.25, 2460400.5, 2460750.75}) {
    const auto tt = tt_of(jd);
    for (const FixedStar& s : fs::FIXED_STARS) {
      SCOPED_TRACE(testing::Message() << s.name << " at JD " << jd);
      const auto place = fs::apparent_ecliptic_of_date(s, spk(), tt, jd);
      ASSERT_TRUE(place) << place.error().display();
      const auto [lon, lat] = erfa_place(s, jd);
      const double tolerance_mas = s.name == "Rigil Kentaurus" ? 45.0 : 5.0;
      EXPECT_NEAR(eraAnpm(place->first - lon) * std::cos(lat) / MAS_TO_RAD, 0.0, tolerance_mas);
      EXPECT_NEAR((place->second - lat) / MAS_TO_RAD, 0.0, tolerance_mas);
      EXPECT_GE(place->first, 0.0);
      EXPECT_LT(place->first, TWO_PI);
    }
  }
}

TEST_F(FixedStarsKernel, NoParallaxMeansInfinitelyFar) {
  const double jd = 2460400.5;
  FixedStar star = *fs::by_name("Rigil Kentaurus");
  const auto near = fs::apparent_ecliptic_of_date(star, spk(), tt_of(jd), jd).value();
  star.parallax_mas = 0.0;
  const auto zero = fs::apparent_ecliptic_of_date(star, spk(), tt_of(jd), jd).value();
  star.parallax_mas = -5.0;
  EXPECT_EQ(fs::apparent_ecliptic_of_date(star, spk(), tt_of(jd), jd).value(), zero);
  star.parallax_mas = 1e-9;
  const auto far = fs::apparent_ecliptic_of_date(star, spk(), tt_of(jd), jd).value();
  EXPECT_NEAR(far.first, zero.first, 1e-13);
  EXPECT_NEAR(far.second, zero.second, 1e-13);
  // The nearest star moves by up to its parallax, 0.742″, over a year; here by a good part of it.
  const double shift = std::hypot((near.first - zero.first) * std::cos(zero.second), near.second - zero.second);
  EXPECT_GT(shift, 0.2 * 742.0 * MAS_TO_RAD);
  EXPECT_LT(shift, 742.0 * MAS_TO_RAD);
}

TEST_F(FixedStarsKernel, LongitudeNeverReachesTwoPi) {
  // A made-up star placed so that its apparent longitude is zero, then nudged by steps far
  // smaller than a longitude's last bit around 2π: every result stays in [0, 2π).
  const double jd = 2460400.5;
  const auto tt = tt_of(jd);
  FixedStar star{"Zero", "xxXxx", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0};
  for (int i = 0; i < 4; ++i) {
    const double lon = fs::apparent_ecliptic_of_date(star, spk(), tt, jd).value().first;
    star.ra_deg -= eraAnpm(lon) / DEG_TO_RAD / std::cos(23.44 * DEG_TO_RAD);
  }
  const double base = star.ra_deg;
  int below = 0, above = 0;
  for (int k = -200; k <= 200; ++k) {
    star.ra_deg = base + k * 2e-15;
    const double lon = fs::apparent_ecliptic_of_date(star, spk(), tt, jd).value().first;
    EXPECT_GE(lon, 0.0);
    EXPECT_LT(lon, TWO_PI);
    if (lon < 1e-12) ++below;
    if (lon > TWO_PI - 1e-12) ++above;
  }
  // The sweep did straddle the equinox.
  EXPECT_GT(below, 0);
  EXPECT_GT(above, 0);
}

TEST_F(FixedStarsKernel, Failures) {
  const FixedStar& vega = *fs::by_name("Vega");
  // Nutation is refused 21 centuries from J2000; its error is wrapped.
  const quorin_time::JulianDate far_tt{J2000 + 21 * DAYS_PER_JULIAN_CENTURY, 0.0};
  const auto r = fs::apparent_ecliptic_of_date(vega, spk(), far_tt, 2460400.5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "nutation: " + quorin_time::TT(far_tt).nutation_iau2006a().error().debug());
  EXPECT_EQ(r.error().display().rfind("nutation: InvalidEpoch(", 0), 0u) << r.error().display();
  // Outside the kernel's coverage.
  EXPECT_EQ(fs::apparent_ecliptic_of_date(vega, spk(), tt_of(2460500.5), 2460500.5).error().display(),
            "SPK error: No segment found for body 399 relative to 3 at JD 2460500.5");
}

}  // namespace
