// Eclipse search: the geometry on made-up scenes whose answer is known, the syzygy scan and the
// search bookkeeping on straight-line motions, and real eclipses of 2024 and 2025 from a kernel
// fitted to the built-in theories, against the Swiss Ephemeris (its analytic ephemeris).
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "kernel_fixture.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/eclipses.hpp"
#include "swiss_time.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace ecl = quorin_validation::eclipses;
namespace kf = kernel_fixture;
using ecl::LunarEclipseType;
using ecl::SolarEclipseType;
using kf::Vector3;
using quorin_core::Location;

namespace {

using quorin_core::AU_KM;
using quorin_core::SECONDS_PER_DAY;
constexpr double T0 = 2460400.5;  // made-up scenes are centred here

// The bias-precession-nutation matrix the code applies at a TDB date, to place bodies on the true
// equator of date.
quorin_core::RotationMatrix3 npb(double jd_tdb) {
  const auto tt = quorin_time::TDB(jd_tdb, 0.0).to_tt_greenwich().value();
  const auto n = tt.nutation_iau2006a().value();
  return quorin_core::npb_matrix_iau2006a(((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY, n.dpsi, n.deps);
}
// Mᵀ·v: from the true equator of date back to the kernel's axes.
Vector3 transpose_apply(const quorin_core::RotationMatrix3& m, const Vector3& v) {
  return {m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z, m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z,
          m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z};
}

const Location NORTH_POLE = Location::from_degrees(90.0, 0.0, 0.0).value();
// The pole's place: on the axis of the true equator of date, whatever the sidereal time.
const Vector3 POLE_KM{0.0, 0.0, 6378137.0 / std::sqrt(0.9933056200098587) * 0.9933056200098587 / 1000.0};

// ---- Geocentric geometry on fixed scenes ----

TEST(EclipseGeometry, SolarKindsFollowTheShadowCones) {
  struct Case {
    double moon_distance, offset;
    SolarEclipseType kind;
  };
  // The umbral cone reaches the Earth's distance when the Moon is nearer than about 373,000 km.
  const Case cases[] = {
      {370000.0, 0.0, SolarEclipseType::Total},      {400000.0, 0.0, SolarEclipseType::Annular},
      {370000.0, 6000.0, SolarEclipseType::Total},   {400000.0, 6000.0, SolarEclipseType::Annular},
      {400000.0, 8000.0, SolarEclipseType::Partial}, {370000.0, 9000.0, SolarEclipseType::Partial},
      {400000.0, 12000.0, SolarEclipseType::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moon_distance << " km, " << c.offset << " km off the axis");
    const auto s = kf::scene(T0, 2.0, {AU_KM, 0.0, 0.0}, {c.moon_distance, c.offset, 0.0});
    const auto g = ecl::solar_eclipse_at(*s->spk, T0).value();
    const double h = std::hypot(AU_KM - c.moon_distance, c.offset);
    const double g_km = std::hypot(c.moon_distance, c.offset);
    EXPECT_NEAR(g.axis_distance_km, c.offset * AU_KM / h, 1e-6);
    EXPECT_NEAR(g.umbra_radius_km, 1737.4 - g_km * 693962.6 / h, 1e-9);
    EXPECT_NEAR(g.penumbra_radius_km, 1737.4 + g_km * 697437.4 / h, 1e-9);
    EXPECT_EQ(g.umbra_radius_km > 0.0, c.moon_distance == 370000.0);
    EXPECT_EQ(g.kind, c.kind);
  }
}

TEST(EclipseGeometry, LunarKindsFollowTheShadowCones) {
  struct Case {
    double offset;  // km from the shadow's axis at 384,400 km
    LunarEclipseType kind;
  };
  const Case cases[] = {{0.0, LunarEclipseType::Total},
                        {2500.0, LunarEclipseType::Total},
                        {5000.0, LunarEclipseType::Partial},
                        {8000.0, LunarEclipseType::Penumbral},
                        {12000.0, LunarEclipseType::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " km off the axis");
    const auto s = kf::scene(T0, 2.0, {AU_KM, 0.0, 0.0}, {-384400.0, c.offset, 0.0});
    const auto g = ecl::lunar_eclipse_at(*s->spk, T0).value();
    EXPECT_NEAR(g.separation_rad, std::atan2(c.offset, 384400.0), 1e-12);
    const double l = std::hypot(384400.0, c.offset);
    const double pm = std::asin(6378.137 / l), ps = std::asin(6378.137 / AU_KM), ss = std::asin(695700.0 / AU_KM);
    EXPECT_NEAR(g.umbra_radius_rad, 1.02 * (pm + ps - ss), 1e-15);
    EXPECT_NEAR(g.penumbra_radius_rad, 1.02 * (pm + ps + ss), 1e-15);
    EXPECT_NEAR(g.moon_semidiameter_rad, std::asin(1737.4 / l), 1e-15);
    EXPECT_EQ(g.kind, c.kind);
  }
}

// Sun and Moon placed on the line of sight of an observer at the north pole, with the Moon
// `offset` km beside it: seen from there the two centres are `offset / moon_distance` apart.
std::unique_ptr<kf::Scene> polar_scene(double sun_declination_deg, double moon_distance, double offset,
                                       double moon_speed_km_per_day = 0.0) {
  const auto n = npb(T0);
  const double dec = sun_declination_deg * quorin_core::DEG_TO_RAD;
  const Vector3 toward{std::cos(dec), 0.0, std::sin(dec)};  // towards the Sun, true equator of date
  const Vector3 aside{-std::sin(dec), 0.0, std::cos(dec)};   // perpendicular, in the same plane
  const Vector3 east{0.0, 1.0, 0.0};
  const Vector3 sun_tet = kf::plus(POLE_KM, kf::times(toward, AU_KM));
  const Vector3 moon_tet = kf::plus(POLE_KM, kf::plus(kf::times(toward, moon_distance), kf::times(aside, offset)));
  return kf::scene(T0, 80.0, transpose_apply(n, sun_tet), transpose_apply(n, moon_tet),
                   transpose_apply(n, kf::times(east, moon_speed_km_per_day)));
}

TEST(EclipseGeometry, LocalDiscsCoverAndObscure) {
  const double u = std::asin(695700.0 / AU_KM);
  {
    // Centred and far: annular, obscuration (l/u)², magnitude below 1.
    const auto s = polar_scene(30.0, 400000.0, 0.0);
    const auto e = ecl::local_solar_eclipse_at(*s->spk, T0, NORTH_POLE, 69.0).value();
    const double l = std::asin(1737.4 / 400000.0);
    EXPECT_EQ(e.kind, SolarEclipseType::Annular);
    // The separation comes from an arc cosine, which cannot resolve less than about 2e-8 rad.
    EXPECT_NEAR(e.separation_rad, 0.0, 5e-8);
    EXPECT_NEAR(e.sun_radius_rad, u, 1e-12);
    EXPECT_NEAR(e.moon_radius_rad, l, 1e-12);
    EXPECT_DOUBLE_EQ(e.obscuration, (e.moon_radius_rad / e.sun_radius_rad) * (e.moon_radius_rad / e.sun_radius_rad));
    EXPECT_LT(e.magnitude, 1.0);
    EXPECT_NEAR(e.magnitude, (u + l) / (2 * u), 1e-5);
  }
  {
    // Centred and near: total, everything covered, magnitude above 1.
    const auto s = polar_scene(30.0, 360000.0, 0.0);
    const auto e = ecl::local_solar_eclipse_at(*s->spk, T0, NORTH_POLE, 69.0).value();
    EXPECT_EQ(e.kind, SolarEclipseType::Total);
    EXPECT_EQ(e.obscuration, 1.0);
    EXPECT_GT(e.magnitude, 1.0);
  }
  {
    // Discs apart: nothing covered.
    const auto s = polar_scene(30.0, 400000.0, 4000.0);
    const auto e = ecl::local_solar_eclipse_at(*s->spk, T0, NORTH_POLE, 69.0).value();
    EXPECT_EQ(e.kind, SolarEclipseType::None);
    EXPECT_EQ(e.obscuration, 0.0);
    EXPECT_LT(e.magnitude, 0.0);
  }
  // Partial overlaps: the lens area against a count of points on a fine grid over the Sun.
  for (const double offset : {500.0, 1500.0, 2500.0, 3300.0}) {
    SCOPED_TRACE(testing::Message() << offset << " km aside");
    const auto s = polar_scene(30.0, 380000.0, offset);
    const auto e = ecl::local_solar_eclipse_at(*s->spk, T0, NORTH_POLE, 69.0).value();
    EXPECT_EQ(e.kind, SolarEclipseType::Partial);
    EXPECT_NEAR(e.separation_rad, std::atan2(offset, 380000.0), 1e-9);
    const double su = e.sun_radius_rad, sl = e.moon_radius_rad, d = e.separation_rad;
    constexpr int N = 1000;
    long inside = 0, covered = 0;
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        const double x = su * (2.0 * (i + 0.5) / N - 1.0), y = su * (2.0 * (j + 0.5) / N - 1.0);
        if (x * x + y * y > su * su) continue;
        ++inside;
        if ((x - d) * (x - d) + y * y <= sl * sl) ++covered;
      }
    EXPECT_NEAR(e.obscuration, static_cast<double>(covered) / static_cast<double>(inside), 2e-3);
    EXPECT_NEAR(e.magnitude, (su + sl - d) / (2 * su), 1e-15);
  }
}

// ---- Syzygies and the search bookkeeping, on a Moon moving in a straight line ----

// About the Moon's own pace against the Sun, 12° a day at 380,000 km.
constexpr double MOON_SPEED_KM_PER_DAY = 0.21 * 380000.0;

TEST(EclipseSearch, NewMoonOnAStraightLineAndScansWithoutASyzygy) {
  // The Moon crosses in front of the Sun at T0 (seen from the pole, so within seconds of T0 from
  // the Earth's centre as well).
  const auto s = polar_scene(1.0, 380000.0, 500.0, MOON_SPEED_KM_PER_DAY);
  const auto new_moon = ecl::next_new_moon_tdb(*s->spk, T0 - 3.0);
  ASSERT_TRUE(new_moon) << new_moon.error().display();
  EXPECT_NEAR(*new_moon, T0, 60.0 / SECONDS_PER_DAY);
  // After the crossing the Moon only draws away, and it is never opposite the Sun.
  EXPECT_EQ(ecl::next_new_moon_tdb(*s->spk, T0 + 0.5).error().display(),
            "no new moon found within ~30 days from start");
  EXPECT_EQ(ecl::next_full_moon_tdb(*s->spk, T0 - 3.0).error().display(),
            "no full moon found within ~30 days from start");
}

TEST(EclipseSearch, LocalEclipseNeedsTheSunAboveTheHorizon) {
  // Seen from the pole the Sun's altitude is its declination.
  const auto up = polar_scene(1.0, 380000.0, 500.0, MOON_SPEED_KM_PER_DAY);
  const auto found = ecl::next_local_solar_eclipse(*up->spk, T0 - 3.0, NORTH_POLE, 69.0, 1);
  ASSERT_TRUE(found) << found.error().display();
  ASSERT_TRUE(found->has_value());
  EXPECT_NEAR((*found)->time_tdb, T0, 30.0 / SECONDS_PER_DAY);
  EXPECT_EQ((*found)->kind, SolarEclipseType::Partial);
  EXPECT_NEAR((*found)->separation_rad, std::atan2(500.0, 380000.0), 1e-7);
  const auto at = ecl::local_solar_eclipse_at(*up->spk, (*found)->time_tdb, NORTH_POLE, 69.0).value();
  EXPECT_EQ((*found)->magnitude, at.magnitude);
  EXPECT_EQ((*found)->obscuration, at.obscuration);

  // The same eclipse with the Sun a degree below the horizon is passed over.
  const auto down = polar_scene(-1.0, 380000.0, 500.0, MOON_SPEED_KM_PER_DAY);
  EXPECT_NE(ecl::local_solar_eclipse_at(*down->spk, T0, NORTH_POLE, 69.0).value().kind, SolarEclipseType::None);
  const auto skipped = ecl::next_local_solar_eclipse(*down->spk, T0 - 3.0, NORTH_POLE, 69.0, 1);
  ASSERT_TRUE(skipped) << skipped.error().display();
  EXPECT_FALSE(skipped->has_value());
  // With a second lunation the search goes on 27 days after that new moon and finds none there.
  EXPECT_EQ(ecl::next_local_solar_eclipse(*down->spk, T0 - 3.0, NORTH_POLE, 69.0, 2).error().display(),
            "no new moon found within ~30 days from start");
}

TEST(EclipseSearch, ZeroLunationsReadNothingAndKernelErrorsPassThrough) {
  // A kernel without any of the needed segments.
  spk_writer::TempFile file(spk_writer::build({kf::straight_line(499, 0, T0, 10.0, {1e8, 0.0, 0.0})}).bytes);
  const auto spk = quorin_ephemeris::SpkFile::open(file.path()).value();
  EXPECT_EQ(ecl::next_lunar_eclipse(spk, T0, 0).value(), std::nullopt);
  EXPECT_EQ(ecl::next_solar_eclipse(spk, T0, 0).value(), std::nullopt);
  EXPECT_EQ(ecl::next_local_solar_eclipse(spk, T0, NORTH_POLE, 69.0, 0).value(), std::nullopt);

  const std::string missing = "SPK error: No segment found for body 301 relative to 3 at JD 2460400.5";
  EXPECT_EQ(ecl::next_lunar_eclipse(spk, T0, 1).error().display(), missing);
  EXPECT_EQ(ecl::next_solar_eclipse(spk, T0, 1).error().display(), missing);
  EXPECT_EQ(ecl::next_local_solar_eclipse(spk, T0, NORTH_POLE, 69.0, 1).error().display(), missing);
  EXPECT_EQ(ecl::geocentric_position_km(spk, T0).error().display(),
            "SPK error: No segment found for body 10 relative to 0 at JD 2460400.5");
  EXPECT_EQ(ecl::astrometric_geocentric_km(spk, 499, T0).error().display(),
            "SPK error: No segment found for body 399 relative to 3 at JD 2460400.5");
}

// ---- Real eclipses from the fitted kernel ----

using validation_test::tt_of_ut;
using validation_test::ut_of_tt;

class RealEclipses : public testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(nullptr); }
  const quorin_ephemeris::SpkFile& spk() const { return kf::sky().spk(); }
};

TEST_F(RealEclipses, SolarEclipsesOf2024And2025) {
  struct Case {
    double start;
    SolarEclipseType kind;
    int swe_type;
  };
  const Case cases[] = {{kf::WINDOW_2024.start_jd, SolarEclipseType::Total, SE_ECL_TOTAL},
                        {kf::WINDOW_2025.start_jd, SolarEclipseType::Partial, SE_ECL_PARTIAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from JD " << c.start);
    double tret[10] = {};
    char serr[AS_MAXCH] = {};
    const int type = swe_sol_eclipse_when_glob(ut_of_tt(c.start), SEFLG_MOSEPH, 0, tret, 0, serr);
    ASSERT_GT(type, 0) << serr;
    EXPECT_TRUE(type & c.swe_type);
    const double greatest = tt_of_ut(tret[0]);

    const auto r = ecl::next_solar_eclipse(spk(), c.start, 3);
    ASSERT_TRUE(r) << r.error().display();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->kind, c.kind);
    // Found within 3 s of the other ephemeris.
    EXPECT_NEAR((*r)->time_tdb, greatest, 15.0 / SECONDS_PER_DAY);
  }
  // Greatest eclipse of 2024-04-08 is published as 18:17:16 UT.
  const double published = tt_of_ut(2460409.0 + (18.0 + 17.0 / 60.0 + 16.0 / 3600.0) / 24.0 - 0.5);
  EXPECT_NEAR(ecl::next_solar_eclipse(spk(), kf::WINDOW_2024.start_jd, 2).value()->time_tdb, published,
              30.0 / SECONDS_PER_DAY);
  // The new moon of 2024-03-10 brings no eclipse: one lunation is not enough.
  EXPECT_EQ(ecl::next_solar_eclipse(spk(), kf::WINDOW_2024.start_jd, 1).value(), std::nullopt);
}

TEST_F(RealEclipses, LunarEclipsesOf2024And2025) {
  struct Case {
    double start;
    LunarEclipseType kind;
    int swe_type;
  };
  const Case cases[] = {{kf::WINDOW_2024.start_jd, LunarEclipseType::Penumbral, SE_ECL_PENUMBRAL},
                        {kf::WINDOW_2025.start_jd, LunarEclipseType::Total, SE_ECL_TOTAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from JD " << c.start);
    double tret[10] = {};
    char serr[AS_MAXCH] = {};
    const int type = swe_lun_eclipse_when(ut_of_tt(c.start), SEFLG_MOSEPH, 0, tret, 0, serr);
    ASSERT_GT(type, 0) << serr;
    EXPECT_TRUE(type & c.swe_type);
    const double greatest = tt_of_ut(tret[0]);

    const auto r = ecl::next_lunar_eclipse(spk(), c.start, 2);
    ASSERT_TRUE(r) << r.error().display();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->kind, c.kind);
    // The shadow here is opposite the Sun without aberration, about 20″ from where the other
    // ephemeris puts it; the Moon takes some 40 s to cover that, and both eclipses come out
    // 41-42 s later.
    EXPECT_NEAR((*r)->time_tdb - greatest, 42.0 / SECONDS_PER_DAY, 10.0 / SECONDS_PER_DAY);
  }
}

TEST_F(RealEclipses, TotalEclipseSeenFromDallas) {
  const double geopos[3] = {-96.797, 32.7767, 139.0};
  const Location dallas = Location::from_degrees(geopos[1], geopos[0], geopos[2]).value();
  const double start = kf::WINDOW_2024.start_jd;
  char serr[AS_MAXCH] = {};
  const double delta_t = swe_deltat_ex(ut_of_tt(start), SEFLG_MOSEPH, serr) * SECONDS_PER_DAY;

  double tret[10] = {}, attr[20] = {};
  const int type =
      swe_sol_eclipse_when_loc(ut_of_tt(start), SEFLG_MOSEPH, const_cast<double*>(geopos), tret, attr, 0, serr);
  ASSERT_GT(type, 0) << serr;
  EXPECT_TRUE(type & SE_ECL_TOTAL);

  const auto r = ecl::next_local_solar_eclipse(spk(), start, dallas, delta_t, 3);
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->kind, SolarEclipseType::Total);
  // 5 s and 0.0004 apart. The other library gives the area ratio of the discs (above 1) as the
  // obscuration of a total eclipse, where the whole Sun is covered.
  EXPECT_NEAR((*r)->time_tdb, tt_of_ut(tret[0]), 15.0 / SECONDS_PER_DAY);
  EXPECT_NEAR((*r)->magnitude, attr[0], 0.002);
  EXPECT_GT(attr[2], 1.0);
  EXPECT_EQ((*r)->obscuration, 1.0);
}

}  // namespace
