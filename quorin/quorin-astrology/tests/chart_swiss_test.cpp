// Whole natal charts against the Swiss Ephemeris computing the same chart with its built-in
// analytic ephemeris (no data files): geometric positions on the ecliptic and equator of date at
// the same TT, Placidus houses for the same UT1.
//
// The same moment, not the same clock reading: for 1920 the project's ΔT model gives −1.7 s where
// the Swiss Ephemeris has 21.6 s, which alone moves the Moon by about 12″ when both start from the
// civil time. Each side's TT is therefore checked against the other's only from 1972 on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <fmt/format.h>
#include <swephexp.h>

#include "quorin_astrology/chart.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::chart {

using quorin_astrology::birth_data::BirthData;
using quorin_astrology::chart_config::ChartConfig;
using quorin_sky::Instant;

namespace {

using quorin_core::AU_KM;
using quorin_core::RAD_TO_DEG;

struct Birth {
  const char* label;
  int year, month, day, hour, minute, offset_minutes;
  double lat_deg, lon_deg;
};

// Civil times chosen so that UTC falls on the same day.
constexpr Birth kBirths[] = {
    {"Lima 1990", 1990, 6, 21, 12, 0, -300, -12.0464, -77.0428},
    {"Paris 1920", 1920, 1, 15, 6, 30, 0, 48.8566, 2.3522},
    {"Buenos Aires 1975", 1975, 3, 10, 8, 45, -180, -34.6037, -58.3816},
};

double arcsec_diff(double ours_rad, double ref_deg) {
  double d = std::fmod(ours_rad * RAD_TO_DEG - ref_deg, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return std::fabs(d) * 3600.0;
}

int swe_body(Body b) { return b == Body::MeanNode ? SE_MEAN_NODE : static_cast<int>(b); }

}  // namespace

TEST(NatalChartSwiss, ThreeBirthsAgainstTheAnalyticSwissEphemeris) {
  auto session = quorin_sky::EphemerisSession::open({});
  ASSERT_TRUE(session);
  swe_set_ephe_path(nullptr);
  const int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;

  double worst_lon = 0, worst_moon = 0, worst_lat = 0, worst_radec = 0, worst_speed = 0, worst_dist = 0;
  double worst_angle = 0, worst_cusp = 0, worst_ramc = 0, worst_eps = 0;
  for (const Birth& w : kBirths) {
    SCOPED_TRACE(w.label);
    BirthData b;
    b.instant = *Instant::from_civil_local(w.year, static_cast<std::uint8_t>(w.month), static_cast<std::uint8_t>(w.day),
                                           static_cast<std::uint8_t>(w.hour), static_cast<std::uint8_t>(w.minute), 0.0,
                                           w.offset_minutes);
    b.location = *quorin_core::Location::create(w.lat_deg / RAD_TO_DEG, w.lon_deg / RAD_TO_DEG, 0.0);
    auto chart = NatalChart::compute(b, ChartConfig::defaults(), *session);
    ASSERT_TRUE(chart) << chart.error().display();

    const int utc_minutes = w.hour * 60 + w.minute - w.offset_minutes;
    ASSERT_TRUE(utc_minutes >= 0 && utc_minutes < 24 * 60);
    double jd[2];
    char serr[256];
    ASSERT_EQ(swe_utc_to_jd(w.year, w.month, w.day, utc_minutes / 60, utc_minutes % 60, 0.0, SE_GREG_CAL, jd, serr), OK)
        << serr;
    // Both sides work from the same TT and UT1. Since 1972 the two time-scale chains agree; before,
    // the ΔT models differ (see the note on the 1920 birth below).
    const auto our_tt = b.instant.tt();
    ASSERT_TRUE(our_tt);
    const double tt = our_tt->jd1() + our_tt->jd2();
    const double ut1 = tt - b.instant.delta_t_seconds() / 86400.0;
    if (w.year >= 1972) {
      EXPECT_NEAR((tt - jd[0]) * 86400.0, 0.0, 0.01);
    }

    for (const Placement& p : chart->placements) {
      const bool mirror = &p == &chart->placements.back();
      double ecl[6], equ[6];
      ASSERT_GE(swe_calc(tt, swe_body(p.body), flags, ecl, serr), 0) << serr;
      ASSERT_GE(swe_calc(tt, swe_body(p.body), flags | SEFLG_EQUATORIAL, equ, serr), 0) << serr;
      const double ref_lon = mirror ? ecl[0] + 180.0 : ecl[0];
      const double dl = arcsec_diff(p.longitude, ref_lon);
      (p.body == Body::Moon ? worst_moon : worst_lon) = std::fmax(p.body == Body::Moon ? worst_moon : worst_lon, dl);
      EXPECT_LE(dl, p.body == Body::Moon ? 2.0 : 3.0) << to_string(p.body) << (mirror ? " (south)" : "");
      if (p.body == Body::MeanNode) continue;  // latitude, distance and rates of the node are 0 by definition
      worst_lat = std::fmax(worst_lat, arcsec_diff(p.latitude, ecl[1]));
      EXPECT_LE(arcsec_diff(p.latitude, ecl[1]), 1.5) << to_string(p.body);
      const double dra = arcsec_diff(p.right_ascension, equ[0]), ddec = arcsec_diff(p.declination, equ[1]);
      worst_radec = std::fmax(worst_radec, std::fmax(dra, ddec));
      EXPECT_LE(std::fmax(dra, ddec), 3.0) << to_string(p.body);
      const double dv = std::fabs(p.speed * RAD_TO_DEG - ecl[3]) * 3600.0;  // arcseconds per day
      worst_speed = std::fmax(worst_speed, dv);
      EXPECT_LE(dv, 1.0) << to_string(p.body);
      const double rel = std::fabs(p.distance / AU_KM - ecl[2]) / ecl[2];
      worst_dist = std::fmax(worst_dist, rel);
      EXPECT_LE(rel, 3e-5) << to_string(p.body);
    }

    double cusps[13], ascmc[10];
    ASSERT_EQ(swe_houses_ex(ut1, 0, w.lat_deg, w.lon_deg, 'P', cusps, ascmc), OK);
    const double da =
        std::fmax(arcsec_diff(chart->ascendant.longitude, ascmc[0]), arcsec_diff(chart->midheaven.longitude, ascmc[1]));
    worst_angle = std::fmax(worst_angle, da);
    EXPECT_LE(da, 0.01);
    for (int i = 0; i < 12; ++i) {
      worst_cusp = std::fmax(worst_cusp, arcsec_diff(chart->houses.cusps[i], cusps[i + 1]));
      EXPECT_LE(arcsec_diff(chart->houses.cusps[i], cusps[i + 1]), 0.01) << "cusp " << i + 1;
    }
    worst_ramc = std::fmax(worst_ramc, arcsec_diff(chart->ramc, ascmc[2]));
    EXPECT_LE(arcsec_diff(chart->ramc, ascmc[2]), 0.01);
    double nut[6];
    ASSERT_GE(swe_calc(tt, SE_ECL_NUT, SEFLG_MOSEPH, nut, serr), 0);
    worst_eps = std::fmax(worst_eps, arcsec_diff(chart->obliquity, nut[0]));
    EXPECT_LE(arcsec_diff(chart->obliquity, nut[0]), 0.001);
  }
  swe_close();
  const std::string summary = fmt::format(
      "max differences (arcsec): longitudes {:.3f}, Moon {:.3f}, latitudes {:.3f}, RA/Dec {:.3f}, speeds {:.3f}/day, "
      "distances {:.1e} relative, Asc/MC {:.3f}, cusps {:.3f}, RAMC {:.3f}, obliquity {:.5f}",
      worst_lon, worst_moon, worst_lat, worst_radec, worst_speed, worst_dist, worst_angle, worst_cusp, worst_ramc,
      worst_eps);
  RecordProperty("summary", summary);
  std::printf("%s\n", summary.c_str());
}

}  // namespace quorin_astrology::chart
