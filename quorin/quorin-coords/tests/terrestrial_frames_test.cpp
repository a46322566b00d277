// GCRS, CIRS, TIRS and ITRS, geodetic coordinates and the hour angle, checked against the
// reference implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "coords_helpers.hpp"
#include "quorin_coords/eop.hpp"
#include "quorin_coords/frames/cirs.hpp"
#include "quorin_coords/frames/gcrs.hpp"
#include "quorin_coords/frames/itrs.hpp"
#include "quorin_coords/frames/tirs.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/sidereal.hpp"

namespace qc = quorin_coords;
namespace eop = quorin_coords::eop;
using quorin_core::DEG_TO_RAD;
using quorin_core::HALF_PI;
using quorin_core::PI;
using quorin_core::TWO_PI;
using quorin_core::Vector3;
using quorin_time::TT;

namespace {

using coords_test::angle_between;
using coords_test::J2000_TT;
using coords_test::pc;
using quorin_core::vec::norm;

constexpr double B = qc::WGS84_POLAR_RADIUS_M;

Vector3 apply(const double m[3][3], const Vector3& v) {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// TT dates from 1900 to 2100, split both ways.
std::vector<TT> dates() {
  std::vector<TT> out;
  for (double d = -36500.0; d <= 36500.0; d += 2345.678) out.emplace_back(quorin_core::J2000, d);
  out.emplace_back(2400000.5, 60000.25);
  out.emplace_back(0.375, 2460310.5);
  return out;
}

const std::pair<double, double> DIRECTIONS[] = {{0.0, 0.0},  {1.0, 0.5},   {2.5, -1.2}, {4.0, 1.5707},
                                                {5.9, -0.3}, {3.3, -1.57}, {0.2, 1.0}};

// Parameters for a TT date: pole and UT1−UTC made up but realistic, s′ from the date.
eop::EopParameters params_for(const TT& t, double xp = 0.12, double yp = 0.35, double dut1 = -0.23) {
  eop::EopParameters p;
  p.mjd = std::floor(t.jd1() - quorin_core::MJD_ZERO + t.jd2());
  p.xp = xp;
  p.yp = yp;
  p.ut1_utc = dut1;
  p.s_prime = eop::tio_locator(p.mjd);
  return p;
}

// ΔT = TT − UT1 the reference way: TT → TAI → UTC, plus UT1 − UTC.
double reference_delta_t(const TT& t, double dut1) {
  double tai1, tai2, u1, u2;
  eraTttai(t.jd1(), t.jd2(), &tai1, &tai2);
  eraTaiutc(tai1, tai2, &u1, &u2);
  return ((t.jd1() + t.jd2()) - (dut1 / 86400.0 + u1 + u2)) * 86400.0;
}

// The reference celestial-to-terrestrial matrix for the date and parameters. With `own_ut1`
// UT1 is TT − ΔT with ΔT formed as ours is, from the summed date (a 40 µs grid); otherwise it
// is the reference's UTC + (UT1 − UTC).
void reference_c2t(const TT& t, const eop::EopParameters& p, bool own_ut1, double rc2t[3][3]) {
  double tai1, tai2, u1, u2, ut1, ut2, rc2i[3][3], rpom[3][3];
  eraTttai(t.jd1(), t.jd2(), &tai1, &tai2);
  eraTaiutc(tai1, tai2, &u1, &u2);
  eraUtcut1(u1, u2, p.ut1_utc, &ut1, &ut2);
  if (own_ut1) {
    ut1 = t.jd1();
    ut2 = t.jd2();
    (std::fabs(ut1) > std::fabs(ut2) ? ut2 : ut1) -= reference_delta_t(t, p.ut1_utc) / 86400.0;
  }
  eraC2i06a(t.jd1(), t.jd2(), rc2i);
  eraPom00(p.xp * ERFA_DAS2R, p.yp * ERFA_DAS2R, eraSp00(t.jd1(), t.jd2()), rpom);
  eraC2tcio(rc2i, eraEra00(ut1, ut2), rpom, rc2t);
}

template <class F>
class CelestialFrame : public testing::Test {};
using CelestialFrames = testing::Types<qc::GCRSPosition, qc::CIRSPosition>;
TYPED_TEST_SUITE(CelestialFrame, CelestialFrames);

TYPED_TEST(CelestialFrame, ConstructionChecks) {
  using F = TypeParam;
  EXPECT_EQ(F::create(-0.5, 0.1, J2000_TT)->ra(), TWO_PI - 0.5);
  EXPECT_EQ(F::create(7.0, 0.1, J2000_TT)->ra(), 7.0 - TWO_PI);
  for (auto [ra, dec] : {std::pair{0.0, 1.6}, {NAN, 0.0}, {0.0, -INFINITY}}) {
    auto e = F::create(ra, dec, J2000_TT);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().kind(), qc::CoordError::Kind::CoreCalculation);
  }
  EXPECT_EQ(F::from_unit_vector({0, 0, 0}, J2000_TT).error().display(), "Invalid coordinate: Zero vector");
  auto up = F::from_unit_vector({0, 0, 2}, J2000_TT);
  EXPECT_EQ(up->ra(), 0.0);
  EXPECT_EQ(up->dec(), HALF_PI);
  EXPECT_FALSE(up->distance());
  EXPECT_EQ(F::from_unit_vector({0, -1, 0}, J2000_TT)->ra(), 1.5 * PI);
  auto deg = F::from_degrees(90, -45, J2000_TT);
  EXPECT_EQ(deg->ra(), 90 * DEG_TO_RAD);
  EXPECT_EQ(deg->dec(), -45 * DEG_TO_RAD);
}

TYPED_TEST(CelestialFrame, FarEpochsFail) {
  using F = TypeParam;
  // 1850: the Earth-state series does not reach it.
  const TT y1850(quorin_core::J2000, -150 * 365.25);
  auto icrs = *qc::ICRSPosition::create(1.0, 0.2);
  EXPECT_EQ(F::from_icrs(icrs, y1850).error().display(), "Invalid coordinate: Epoch outside 1900-2100");
  EXPECT_EQ(F::create(1.0, 0.2, y1850)->to_icrs(J2000_TT).error().display(),
            "Invalid coordinate: Epoch outside 1900-2100");
  // 21 centuries: nutation refuses the date before anything else.
  const TT far(quorin_core::J2000 + 21 * quorin_core::DAYS_PER_JULIAN_CENTURY, 0.0);
  const std::string nutation =
      "Core astronomical calculation failed: Nutation calculation failed: Invalid epoch: Epoch too far from J2000.0 "
      "for nutation model: 21.0 centuries";
  EXPECT_EQ(qc::CIRSPosition::from_icrs(icrs, far).error().display(), nutation);
  EXPECT_EQ(qc::CIRSPosition::icrs_to_cirs_matrix(far).error().display(), nutation);
}

TEST(CelestialFrames, TextForms) {
  EXPECT_EQ(qc::GCRSPosition::create(0, 0, J2000_TT)->display(), "GCRS(RA=0.000000°, Dec=0.000000°, epoch=J2000.0)");
  EXPECT_EQ(qc::CIRSPosition::with_distance(PI, -0.25, TT(quorin_core::J2000, 365.25 * 24.5), pc(0.0005))->display(),
            "CIRS(RA=180.000000°, Dec=-14.323945°, epoch=J2024.5, d=103.132 AU)");
  EXPECT_EQ(qc::GCRSPosition::with_distance(0, 0, TT(2400000.5, 51544.5), pc(1))->display(),
            "GCRS(RA=0.000000°, Dec=0.000000°, epoch=J2000.0, d=1.000 pc)");
  EXPECT_EQ((qc::TIRSPosition{1.0, -2.0005, 3e6, J2000_TT}.display()),
            "TIRS(X=1.000m, Y=-2.001m, Z=3000000.000m, epoch=J2000.0)");
  EXPECT_EQ(
      qc::ITRSPosition::from_geodetic(0, 0, 0, TT(quorin_core::J2000, -quorin_core::DAYS_PER_JULIAN_CENTURY)).display(),
      "ITRS(X=6378137.000m, Y=0.000m, Z=0.000m, epoch=J1900.0)");
}

// C matches the reference IAU 2006/2000A CIO-based matrix over the whole nutation range.
TEST(CelestialFrames, CelestialToIntermediateMatrix) {
  for (double d = -730000.0; d <= 730000.0; d += 36524.9) {
    const TT t(quorin_core::J2000, d);
    auto c = qc::CIRSPosition::icrs_to_cirs_matrix(t);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, *qc::GCRSPosition::gcrs_to_cirs_matrix(t));
    double rc2i[3][3];
    eraC2i06a(t.jd1(), t.jd2(), rc2i);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(c->m[i][j], rc2i[i][j], 1e-15) << "day " << d << " " << i << j;
  }
}

// ICRS → GCRS is the aberration step alone; ICRS → CIRS adds the Sun's deflection and C, as
// the reference's astrometric ICRS → CIRS does for a star without proper motion or parallax.
// Our speed of light (173.1446326846693 au/day) and the reference's differ by 6e-11, which
// moves the aberrated direction by up to 6e-15 rad.
TEST(CelestialFrames, FromIcrsMatchesReference) {
  for (const TT& t : dates()) {
    double pvh[2][3], pvb[2][3];
    eraEpv00(t.jd1(), t.jd2(), pvh, pvb);
    double v[3], em = eraPm(pvh[0]);
    for (int i = 0; i < 3; ++i) v[i] = pvb[1][i] * (ERFA_AULT / ERFA_DAYSEC);
    const double bm1 = std::sqrt(1.0 - eraPdp(v, v));
    for (auto [ra, dec] : DIRECTIONS) {
      SCOPED_TRACE(testing::Message() << "TT " << t.jd1() << " + " << t.jd2() << ", ra " << ra << " dec " << dec);
      auto icrs = *qc::ICRSPosition::with_distance(ra, dec, pc(12.5));

      auto g = qc::GCRSPosition::from_icrs(icrs, t);
      ASSERT_TRUE(g);
      EXPECT_EQ(g->epoch(), t);
      EXPECT_EQ(g->distance(), icrs.distance());
      double p[3], ppr[3];
      eraS2c(ra, dec, p);
      eraAb(p, v, em, bm1, ppr);
      EXPECT_LT(angle_between(g->unit_vector(), {ppr[0], ppr[1], ppr[2]}), 1e-14);

      auto c = qc::CIRSPosition::from_icrs(icrs, t);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->epoch(), t);
      EXPECT_EQ(c->distance(), icrs.distance());
      double ri, di, eo;
      eraAtci13(ra, dec, 0, 0, 0, 0, t.jd1(), t.jd2(), &ri, &di, &eo);
      EXPECT_LT(qc::spherical_separation(c->ra(), c->dec(), ri, di), 1e-14);

      // The inverses, against the reference inverse and as round trips.
      auto back = c->to_icrs(J2000_TT);
      ASSERT_TRUE(back);
      double rc, dc;
      eraAtic13(c->ra(), c->dec(), t.jd1(), t.jd2(), &rc, &dc, &eo);
      EXPECT_LT(qc::spherical_separation(back->ra(), back->dec(), rc, dc), 1e-14);
      EXPECT_LT(back->angular_separation(icrs), 1e-12);
      EXPECT_EQ(back->distance(), icrs.distance());
      auto gback = g->to_icrs(J2000_TT);
      ASSERT_TRUE(gback);
      EXPECT_LT(gback->angular_separation(icrs), 1e-12);
      EXPECT_EQ(gback->distance(), icrs.distance());
    }
  }
}

TEST(CelestialFrames, GcrsToCirsIsARotation) {
  const TT y1850(quorin_core::J2000, -150 * 365.25);  // no Earth state needed
  auto g = *qc::GCRSPosition::with_distance(2.0, 0.4, y1850, pc(3));
  auto c = g.to_cirs();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->epoch(), y1850);
  EXPECT_EQ(c->distance(), g.distance());
  double rc2i[3][3];
  eraC2i06a(y1850.jd1(), y1850.jd2(), rc2i);
  EXPECT_LT(angle_between(c->unit_vector(), apply(rc2i, g.unit_vector())), 1e-15);
  auto back = qc::GCRSPosition::from_cirs(*c);
  ASSERT_TRUE(back);
  EXPECT_LT(angle_between(back->unit_vector(), g.unit_vector()), 1e-15);
  EXPECT_EQ(back->distance(), g.distance());
  EXPECT_EQ(back->epoch(), y1850);

  // Through the GCRS the light deflection is missing: the two CIRS paths differ by it.
  const TT t(2460400.5, 0.0);
  auto icrs = *qc::ICRSPosition::create(0.3, 0.1);
  auto via_gcrs = qc::GCRSPosition::from_icrs(icrs, t)->to_cirs();
  auto direct = qc::CIRSPosition::from_icrs(icrs, t);
  const double gap = angle_between(via_gcrs->unit_vector(), direct->unit_vector());
  EXPECT_GT(gap, 1e-9);
  EXPECT_LT(gap, 1e-5);  // below the 1.75″ at the solar limb
}

TEST(DeltaT, FromEopParameters) {
  for (const TT& t : dates()) {
    for (double dut1 : {-0.9, 0.0, 0.35}) {
      auto dt = qc::TIRSPosition::compute_delta_t(t, params_for(t, 0, 0, dut1));
      ASSERT_TRUE(dt);
      EXPECT_NEAR(*dt, reference_delta_t(t, dut1), 1e-9) << t.jd1() << " + " << t.jd2();
    }
  }
  // 2016-12-31 23:59:60.5 UTC lies inside a leap second: TT − UTC is 69.184 s there.
  const TT leap(2457754.5, (37.0 + 32.184 - 0.5) / 86400.0);
  EXPECT_NEAR(*qc::TIRSPosition::compute_delta_t(leap, params_for(leap, 0, 0, 0.4)), reference_delta_t(leap, 0.4),
              1e-9);

  // The parameters must lie within one day of the date; exactly one day is accepted.
  const TT t(2460001.5, 0.0);
  eop::EopParameters p = params_for(t);
  p.mjd = 60000.0;
  EXPECT_TRUE(qc::TIRSPosition::compute_delta_t(t, p));
  p.mjd = 60002.0;
  EXPECT_TRUE(qc::TIRSPosition::compute_delta_t(t, p));
  const std::string stale =
      "Data not available: EOP data is more than 1 day from epoch - Delta-T computation may be inaccurate";
  for (double mjd : {59999.5, 60003.0, 59999.999}) {
    p.mjd = mjd;
    EXPECT_EQ(qc::TIRSPosition::compute_delta_t(t, p).error().display(), stale) << mjd;
    EXPECT_EQ(qc::TIRSPosition::from_cirs({1, 0, 0}, t, p).error().display(), stale);
    EXPECT_EQ((qc::TIRSPosition{1, 0, 0, t}.to_itrs(t, p).error().display()), stale);
    EXPECT_EQ((qc::ITRSPosition{1, 0, 0, t}.to_tirs(t, p).error().display()), stale);
  }

  // A date before the calendar's range: the UTC step fails.
  const TT ancient(-70000.0, 0.0);
  auto bad = qc::TIRSPosition::compute_delta_t(ancient, params_for(ancient));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), qc::CoordError::Kind::ExternalLibrary);
  EXPECT_EQ(bad.error().display().rfind("External error: TAI to UTC: ", 0), 0u) << bad.error().display();
}

// GCRS → CIRS → TIRS → ITRS equals W·R(θ)·C of the reference, with real C04 parameters where
// the series covers the date. ΔT comes from jd1 + jd2 summed into one float, which rounds it to
// about 40 µs: against the reference's own UT1 the Earth rotation differs by up to 3e-9 rad.
// (Before 1972 the reference takes TAI − UTC at 0h of the day, ignoring the drift of that era,
// so its UT1 is off by milliseconds there and only the first comparison applies.)
TEST(TerrestrialFrames, ChainMatchesReference) {
  auto provider = eop::EopProvider::bundled_c04();
  ASSERT_TRUE(provider);
  for (const TT& t : dates()) {
    const double mjd = std::floor(t.jd1() - quorin_core::MJD_ZERO + t.jd2());
    auto real = provider->get(mjd);
    const eop::EopParameters p = real ? *real : params_for(t);
    double rc2t[3][3], rc2t_ut1[3][3];
    reference_c2t(t, p, true, rc2t);
    reference_c2t(t, p, false, rc2t_ut1);
    for (auto [ra, dec] : DIRECTIONS) {
      SCOPED_TRACE(testing::Message() << "TT " << t.jd1() << " + " << t.jd2() << ", ra " << ra << " dec " << dec);
      auto g = *qc::GCRSPosition::create(ra, dec, t);
      auto c = g.to_cirs();
      ASSERT_TRUE(c);
      auto tirs = c->to_tirs(p);
      ASSERT_TRUE(tirs);
      EXPECT_EQ(tirs->epoch, t);
      auto itrs = tirs->to_itrs(t, p);
      ASSERT_TRUE(itrs);
      EXPECT_EQ(itrs->epoch, t);
      const Vector3 got{itrs->x, itrs->y, itrs->z};
      EXPECT_LT(angle_between(got, apply(rc2t, g.unit_vector())), 2e-14);
      if (mjd >= 41317.0) {
        EXPECT_LT(angle_between(got, apply(rc2t_ut1, g.unit_vector())), 5e-9);
      }
      EXPECT_NEAR(norm(got), 1.0, 1e-15);

      // And back up the chain.
      auto tirs_back = qc::TIRSPosition::from_itrs(*itrs, t, p);
      ASSERT_TRUE(tirs_back);
      EXPECT_EQ(*tirs_back, *itrs->to_tirs(t, p));
      EXPECT_LT(angle_between({tirs_back->x, tirs_back->y, tirs_back->z}, {tirs->x, tirs->y, tirs->z}), 1e-15);
      auto c_back = tirs_back->to_cirs(p);
      ASSERT_TRUE(c_back);
      EXPECT_LT(angle_between(c_back->unit_vector(), c->unit_vector()), 1e-15);
      EXPECT_EQ(c_back->epoch(), t);
    }
  }
}

TEST(TerrestrialFrames, DistanceScalesTheVectorAndIsDroppedOnReturn) {
  const TT t(2459000.5, 0.25);
  const eop::EopParameters p = params_for(t);
  auto c = *qc::CIRSPosition::with_distance(1.0, 0.3, t, pc(2e-5));
  auto tirs = c.to_tirs(p);
  ASSERT_TRUE(tirs);
  EXPECT_NEAR(norm({tirs->x, tirs->y, tirs->z}), 2e-5 * qc::AU_PER_PARSEC, 1e-12);
  EXPECT_DOUBLE_EQ(tirs->z, std::sin(0.3) * 2e-5 * qc::AU_PER_PARSEC);
  auto back = tirs->to_cirs(p);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->distance());
  EXPECT_LT(angle_between(back->unit_vector(), c.unit_vector()), 1e-15);
  EXPECT_EQ((qc::TIRSPosition{0, 0, 0, t}.to_cirs(p).error().display()), "Invalid coordinate: Zero vector");

  // to_itrs and from_itrs take the epoch of the call.
  const TT later(2459001.0, 0.0);
  auto itrs = tirs->to_itrs(later, p);
  ASSERT_TRUE(itrs);
  EXPECT_EQ(itrs->epoch, later);
}

TEST(HourAngle, AgainstApparentSiderealTime) {
  const auto loc = *quorin_core::Location::from_degrees(40.0, -75.0, 100.0);
  for (const TT& t : dates()) {
    const double delta_t = 69.2;
    double ut1 = t.jd1(), ut2 = t.jd2();
    (std::fabs(ut1) > std::fabs(ut2) ? ut2 : ut1) -= delta_t / 86400.0;
    const double last = eraAnp(eraGst06a(ut1, ut2, t.jd1(), t.jd2()) + loc.longitude());
    // ra = LAST − h for hour angles across the whole circle.
    for (double h : {0.0, -PI / 12.0, 0.5, 2.0, 3.1, -3.1, -1.0}) {
      auto c = *qc::CIRSPosition::create(last - h, -0.4, t);
      auto ha = c.to_hour_angle(loc, delta_t);
      ASSERT_TRUE(ha);
      EXPECT_NEAR(ha->hour_angle, h, 1e-12) << t.jd2();
      EXPECT_EQ(ha->dec, -0.4);
      EXPECT_EQ(ha->location, loc);
      EXPECT_EQ(ha->epoch, t);
    }
  }
  // Exactly at the local apparent sidereal time of our own sidereal clock.
  const TT t(2460400.5, 0.3);
  auto gast = *quorin_time::GAST::from_ut1_and_tt(quorin_time::UT1(2460400.5, 0.3 - 69.2 / 86400.0), t);
  const double last = gast.to_last(loc).angle.hours * PI / 12.0;
  EXPECT_EQ(qc::CIRSPosition::create(last, 0, t)->to_hour_angle(loc, 69.2)->hour_angle, 0.0);
  EXPECT_NEAR(qc::CIRSPosition::create(last + PI / 12.0, 0, t)->to_hour_angle(loc, 69.2)->hour_angle, -PI / 12.0,
              1e-15);

  auto far = qc::CIRSPosition::create(0, 0, TT(quorin_core::J2000 + 21 * quorin_core::DAYS_PER_JULIAN_CENTURY, 0.0))
                 ->to_hour_angle(loc, 0.0);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().display(),
            "Epoch conversion failed: Invalid epoch: Epoch too far from J2000.0 for nutation model: 21.0 centuries");
}

TEST(Geodetic, FixedPoints) {
  const auto eq = qc::ITRSPosition::from_geodetic(0, 0, 0, J2000_TT);
  EXPECT_EQ(eq.x, 6378137.0);
  EXPECT_EQ(eq.y, 0.0);
  EXPECT_EQ(eq.z, 0.0);
  EXPECT_EQ(eq.epoch, J2000_TT);
  auto [lon, lat, h] = (qc::ITRSPosition{6378137.0, 0, 0, J2000_TT}).to_geodetic();
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 0.0);
  EXPECT_NEAR(h, 0.0, 1e-9);

  const auto pole = qc::ITRSPosition::from_geodetic(0, HALF_PI, 0, J2000_TT);
  EXPECT_NEAR(pole.z, B, 1e-8);
  EXPECT_LT(std::hypot(pole.x, pole.y), 1e-9);
  // The pole made here comes back as the pole, though x is not exactly zero.
  auto [plon, plat, ph] = pole.to_geodetic();
  EXPECT_EQ(plat, HALF_PI);
  EXPECT_NEAR(ph, 0.0, 1e-8);
  (void)plon;
}

// On the spin axis the iteration would divide zero by zero: latitude ±90° (0 at the centre),
// longitude 0, height |z| minus the polar radius.
TEST(Geodetic, PolarAxis) {
  struct Case {
    double x, y, z, lat, h;
  };
  for (const Case& c : {Case{0, 0, B + 10, HALF_PI, 10}, Case{0, 0, -B, -HALF_PI, 0}, Case{0, 0, 0, 0, -B},
                        Case{-0.0, 0.0, 7e6, HALF_PI, 7e6 - B}, Case{-0.0, -0.0, -1.0, -HALF_PI, 1.0 - B},
                        Case{1e-100, 0, B + 10, HALF_PI, 10}, Case{1e-12, -1e-12, -B, -HALF_PI, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    auto [lon, lat, h] = (qc::ITRSPosition{c.x, c.y, c.z, J2000_TT}).to_geodetic();
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, c.lat);
    EXPECT_NEAR(h, c.h, 1e-9);
  }
  // Close to the axis the height stays right (it is not taken from p / cos φ there).
  for (double p : {1e-9, 1e-6, 1e-3, 1.0}) {
    double xyz[3] = {p, 0, B + 10}, elong, phi, height;
    eraGc2gd(1, xyz, &elong, &phi, &height);
    auto [lon, lat, h] = (qc::ITRSPosition{p, 0, B + 10, J2000_TT}).to_geodetic();
    EXPECT_NEAR(lat, phi, 1e-15) << p;
    EXPECT_NEAR(h, height, 1e-8) << p;
  }
}

// Both directions against the reference over latitudes, longitudes and heights. The reference
// inverts by a different method, so heights agree to about a nanometre.
TEST(Geodetic, MatchesReference) {
  for (double lat_deg = -90.0; lat_deg <= 90.0; lat_deg += 2.25) {
    for (double lon_deg = -180.0; lon_deg < 180.0; lon_deg += 37.5) {
      for (double h : {-12000.0, -50.0, 0.0, 1234.5, 8848.0, 1e5}) {
        SCOPED_TRACE(testing::Message() << "lat " << lat_deg << " lon " << lon_deg << " h " << h);
        const double lat = lat_deg * DEG_TO_RAD, lon = lon_deg * DEG_TO_RAD;
        double xyz[3];
        eraGd2gc(1, lon, lat, h, xyz);
        const auto p = qc::ITRSPosition::from_geodetic(lon, lat, h, J2000_TT);
        EXPECT_LT(std::hypot(p.x - xyz[0], p.y - xyz[1], p.z - xyz[2]), 3e-9);

        double elong, phi, height;
        eraGc2gd(1, xyz, &elong, &phi, &height);
        auto [glon, glat, gh] = (qc::ITRSPosition{xyz[0], xyz[1], xyz[2], J2000_TT}).to_geodetic();
        EXPECT_LT(std::fabs(std::remainder(glon - elong, TWO_PI)), 1e-15);
        EXPECT_NEAR(glat, phi, 3e-15);
        EXPECT_NEAR(gh, height, 5e-9);

        // Our own round trip.
        auto [rlon, rlat, rh] = p.to_geodetic();
        if (std::fabs(lat_deg) < 90.0) {
          EXPECT_LT(std::fabs(std::remainder(rlon - lon, TWO_PI)), 1e-15);
        }
        EXPECT_NEAR(rlat, lat, 3e-15);
        EXPECT_NEAR(rh, h, 5e-9);
      }
    }
  }
  // Far above the surface five iterations leave the latitude within 1e-10 rad (a few mm at
  // geostationary height).
  for (double lat_deg = -89.0; lat_deg <= 89.0; lat_deg += 4.0) {
    double xyz[3], elong, phi, height;
    eraGd2gc(1, 0.3, lat_deg * DEG_TO_RAD, 3.6e7, xyz);
    eraGc2gd(1, xyz, &elong, &phi, &height);
    auto [glon, glat, gh] = (qc::ITRSPosition{xyz[0], xyz[1], xyz[2], J2000_TT}).to_geodetic();
    EXPECT_NEAR(glat, phi, 1e-10) << lat_deg;
    EXPECT_NEAR(gh, height, 1e-6) << lat_deg;
  }
}

}  // namespace
