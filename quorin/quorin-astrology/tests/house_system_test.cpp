/*
 * Checks Houses::compute for every HouseSystem, and the mundane diurnal-circle position, against
 * hand-worked cases and against the Swiss Ephemeris routines swe_houses_armc and swe_house_pos.
 * Inputs are taken in degrees and converted to radians. Angles are compared through diff_deg, so
 * values either side of 0° compare by their true gap. The oracle tests sweep grids of RAMC,
 * latitude and obliquity, and record the worst deviation for each system as a test property.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <swephexp.h>

#include "quorin_astrology/house_system.hpp"
#include "quorin_astrology/mundane.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::house_system {

using quorin_astrology::mundane::natal_mundane_position;

namespace {

using quorin_core::DEG_TO_RAD;

// Wraps a - b into (−180, 180]. fmod keeps the sign of a - b, so 10 − 350 gives −340, which the
// second test turns into 20.
double diff_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Takes degrees and records a failure without stopping. On failure it returns a default Houses so
// the loops can go on.
Houses compute(HouseSystem s, double ramc_deg, double lat_deg, double eps_deg) {
  auto h = Houses::compute(s, ramc_deg * DEG_TO_RAD, lat_deg * DEG_TO_RAD, eps_deg * DEG_TO_RAD);
  EXPECT_TRUE(h) << to_string(s) << " " << ramc_deg << " " << lat_deg << " " << eps_deg;
  return h ? *h : Houses{};
}

// Maps each system to its Swiss Ephemeris house-system letter. Any value outside the switch gives
// 0.
int swe_letter(HouseSystem s) {
  switch (s) {
    case HouseSystem::WholeSign: return 'W';
    case HouseSystem::Equal: return 'E';
    case HouseSystem::Porphyry: return 'O';
    case HouseSystem::Placidus: return 'P';
    case HouseSystem::Koch: return 'K';
    case HouseSystem::Regiomontanus: return 'R';
    case HouseSystem::Campanus: return 'C';
    case HouseSystem::PolichPage: return 'T';
  }
  return 0;
}

}  // namespace

TEST(Houses, WholeSignStartsAtTheAscendantsSign) {
  // Equator, no obliquity: the ascendant is RAMC + 90°.
  const Houses a = compute(HouseSystem::WholeSign, 280.0, 0.0, 0.0);
  EXPECT_NEAR(a.ascendant / DEG_TO_RAD, 10.0, 1e-9);
  EXPECT_EQ(a.system, HouseSystem::WholeSign);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a.cusps[i] / DEG_TO_RAD, 30.0 * i, 1e-12) << i;

  // RAMC 269.9 puts the ascendant at 359.9 in the last sign, so cusp 1 is 330. Cusp 2 wraps to
  // exactly 0.0, and the rest follow at 30(i − 1).
  const Houses b = compute(HouseSystem::WholeSign, 269.9, 0.0, 0.0);
  EXPECT_NEAR(b.ascendant / DEG_TO_RAD, 359.9, 1e-9);
  EXPECT_NEAR(b.cusps[0] / DEG_TO_RAD, 330.0, 1e-12);
  EXPECT_EQ(b.cusps[1], 0.0);
  for (int i = 2; i < 12; ++i) EXPECT_NEAR(b.cusps[i] / DEG_TO_RAD, 30.0 * (i - 1), 1e-12) << i;
}

TEST(Houses, EqualAndAnglesWhateverTheSystem) {
  // Ascendant and midheaven must be bit-identical under every system, so the angles do not depend
  // on the cusp method. Equal cusps lie at the ascendant plus 30i.
  const Houses e = compute(HouseSystem::Equal, 123.4, 40.0, 23.44);
  for (HouseSystem s : ALL_HOUSE_SYSTEMS) {
    const Houses h = compute(s, 123.4, 40.0, 23.44);
    EXPECT_EQ(h.ascendant, e.ascendant) << to_string(s);
    EXPECT_EQ(h.midheaven, e.midheaven) << to_string(s);
    EXPECT_EQ(h.system, s);
  }
  for (int i = 0; i < 12; ++i)
    EXPECT_NEAR(diff_deg(e.cusps[i] / DEG_TO_RAD, e.ascendant / DEG_TO_RAD + 30.0 * i), 0.0, 1e-12);
}

TEST(Houses, PolarLatitudesFailOnlyTheSystemsWithoutCusps) {
  const double ramc = 200.0, eps = 23.44;
  // With obliquity 23.44 the polar circle lies at 66.56°, so ±66.6 and 80 are inside it. Only
  // Placidus, Koch and Polich-Page fail there, and each error names its system.
  for (double lat : {66.6, -66.6, 80.0}) {
    for (HouseSystem s : ALL_HOUSE_SYSTEMS) {
      auto h = Houses::compute(s, ramc * DEG_TO_RAD, lat * DEG_TO_RAD, eps * DEG_TO_RAD);
      const bool fails = s == HouseSystem::Placidus || s == HouseSystem::Koch || s == HouseSystem::PolichPage;
      EXPECT_EQ(!h, fails) << to_string(s) << " " << lat;
    }
  }
  auto p = Houses::compute(HouseSystem::Placidus, ramc * DEG_TO_RAD, 66.6 * DEG_TO_RAD, eps * DEG_TO_RAD);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().display(), "house system unavailable here: Placidus undefined inside the polar circle");
  EXPECT_EQ(p.error().debug(), "HouseSystemUnavailable(\"Placidus undefined inside the polar circle\")");
  EXPECT_EQ(Houses::compute(HouseSystem::Koch, 0, 70 * DEG_TO_RAD, eps * DEG_TO_RAD).error().display(),
            "house system unavailable here: Koch undefined inside the polar circle");
  EXPECT_EQ(Houses::compute(HouseSystem::PolichPage, 0, -70 * DEG_TO_RAD, eps * DEG_TO_RAD).error().display(),
            "house system unavailable here: Polich-Page undefined inside the polar circle");
  EXPECT_TRUE(Houses::compute(HouseSystem::Regiomontanus, ramc * DEG_TO_RAD, 66.6 * DEG_TO_RAD, eps * DEG_TO_RAD));
}

TEST(Houses, InputsOutsideTheSkyAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = INFINITY;
  const std::string not_finite = "house system unavailable here: RAMC, latitude and obliquity must be finite numbers";
  const std::string beyond = "house system unavailable here: latitude must lie within ±90°";
  struct Case {
    double ramc, lat, eps;  // degrees
    const std::string& error;
  } cases[] = {{nan, 40, 23.44, not_finite},  {inf, 40, 23.44, not_finite}, {10, nan, 23.44, not_finite},
               {10, -inf, 23.44, not_finite}, {10, 40, nan, not_finite},    {10, 40, -inf, not_finite},
               {10, 90.001, 23.44, beyond},   {10, -91, 23.44, beyond},     {10, 1e300, 23.44, beyond}};
  for (const auto& c : cases)
    for (HouseSystem s : ALL_HOUSE_SYSTEMS) {
      auto h = Houses::compute(s, c.ramc * DEG_TO_RAD, c.lat * DEG_TO_RAD, c.eps * DEG_TO_RAD);
      ASSERT_FALSE(h) << to_string(s) << " " << c.ramc << " " << c.lat << " " << c.eps;
      EXPECT_EQ(h.error().display(), c.error) << to_string(s);
    }
  // The poles themselves are latitudes; only Campanus (and the systems undefined inside the polar
  // circle) lack cusps there.
  for (double lat : {90.0, -90.0}) {
    EXPECT_TRUE(Houses::compute(HouseSystem::Regiomontanus, 0.3, lat * DEG_TO_RAD, 0.4)) << lat;
    EXPECT_EQ(Houses::compute(HouseSystem::Campanus, 0.3, lat * DEG_TO_RAD, 0.4).error().display(),
              "house system unavailable here: Campanus undefined exactly at the geographic pole");
  }
  // An obliquity of zero is refused by Placidus but accepted by Koch.
  EXPECT_EQ(Houses::compute(HouseSystem::Placidus, 0.3, 0.7, 0.0).error().display(),
            "house system unavailable here: Placidus undefined for an obliquity of zero");
  EXPECT_TRUE(Houses::compute(HouseSystem::Koch, 0.3, 0.7, 0.0));
}

TEST(Houses, HouseContainingTakesTheHouseThatBeginsAtTheCusp) {
  Houses h;
  // Cusps start at 350, so house 1 spans 350 to 20 across 0. A point exactly on a cusp belongs to
  // the house that begins there, and 349 falls in house 12.
  for (int i = 0; i < 12; ++i) h.cusps[i] = std::fmod(350.0 + 30.0 * i, 360.0) * DEG_TO_RAD;
  EXPECT_EQ(h.house_containing(355.0 * DEG_TO_RAD), 1);
  EXPECT_EQ(h.house_containing(10.0 * DEG_TO_RAD), 1);
  EXPECT_EQ(h.house_containing(h.cusps[1]), 2);
  EXPECT_EQ(h.house_containing(h.cusps[0]), 1);
  EXPECT_EQ(h.house_containing(349.0 * DEG_TO_RAD), 12);
  EXPECT_EQ(h.house_containing(-5.0 * DEG_TO_RAD), 1);          // normalised first
  EXPECT_EQ(h.house_containing((200.0 + 720.0) * DEG_TO_RAD), 7);

  Houses same;
  // When all twelve cusps coincide, no house has any width, and every longitude, NaN included,
  // lands in house 12.
  same.cusps.fill(1.0);
  for (double lon : {0.0, 1.0, 3.0}) EXPECT_EQ(same.house_containing(lon), 12);
  EXPECT_EQ(same.house_containing(std::numeric_limits<double>::quiet_NaN()), 12);
}

TEST(Mundane, PositionInTheDiurnalCircle) {
  const double ramc = 1.2, lat = 40.0 * DEG_TO_RAD;
  // Positions run in quadrants from rising: 0 at the ascendant, 1 at the MC where RA equals RAMC,
  // 2 at setting, and 3 at the IC.
  EXPECT_DOUBLE_EQ(natal_mundane_position(ramc, ramc, 0.3, lat), 1.0);
  EXPECT_DOUBLE_EQ(natal_mundane_position(ramc, ramc + M_PI, 0.3, lat), 3.0);
  // A point on the celestial equator rises 90° of hour angle before culmination.
  EXPECT_NEAR(natal_mundane_position(ramc, ramc + M_PI / 2, 0.0, lat), 0.0, 1e-15);
  EXPECT_NEAR(natal_mundane_position(ramc, ramc - M_PI / 2, 0.0, lat), 2.0, 1e-15);
  // Never sets at 40° north.
  EXPECT_TRUE(std::isnan(natal_mundane_position(ramc, 0.0, 60.0 * DEG_TO_RAD, lat)));
  // A declination of −60° never rises at 40° north, so its diurnal semi-arc is NaN. For a point
  // that does rise, the diurnal and nocturnal semi-arcs add to π.
  EXPECT_TRUE(std::isnan(quorin_astrology::mundane::diurnal_semi_arc_rad(-60.0 * DEG_TO_RAD, lat)));
  EXPECT_NEAR(quorin_astrology::mundane::diurnal_semi_arc_rad(0.2, lat) +
                  quorin_astrology::mundane::nocturnal_semi_arc_rad(0.2, lat),
              M_PI, 1e-15);
}

// Reference: the Swiss Ephemeris house routines for the same RAMC, latitude and obliquity.
TEST(HousesOracle, AllSystemsAgainstTheSwissEphemeris) {
  double worst[8] = {};
  int cases = 0;
  for (double eps : {23.0, 23.4393, 24.2}) {
    for (double ramc = 0.0; ramc < 360.0; ramc += 2.93) {
      for (double lat = -66.4; lat <= 66.4; lat += 1.6) {
        // Latitudes at or beyond 90 − eps are skipped because the polar-circle systems refuse
        // them.
        if (std::fabs(lat) >= 90.0 - eps) continue;
        for (HouseSystem s : ALL_HOUSE_SYSTEMS) {
          double cusps[13], ascmc[10];
          // The reference returns cusps 1-based, so cusp i is cusps[i + 1]. ascmc[0] is the
          // ascendant and ascmc[1] the midheaven.
          ASSERT_EQ(swe_houses_armc(ramc, lat, eps, swe_letter(s), cusps, ascmc), 0);
          const Houses h = compute(s, ramc, lat, eps);
          // Placidus is iterative and is held to 1e-5°; every other system is held to 1e-9°.
          const double tol = s == HouseSystem::Placidus ? 1e-5 : 1e-9;
          auto& w = worst[static_cast<int>(s)];
          const auto check = [&](double ours_rad, double ref_deg, const char* what) {
            const double d = std::fabs(diff_deg(ours_rad / DEG_TO_RAD, ref_deg));
            w = std::fmax(w, d);
            EXPECT_LE(d, tol) << to_string(s) << " " << what << " ramc " << ramc << " lat " << lat << " eps " << eps;
          };
          check(h.ascendant, ascmc[0], "ascendant");
          check(h.midheaven, ascmc[1], "midheaven");
          for (int i = 0; i < 12; ++i) check(h.cusps[i], cusps[i + 1], "cusp");
          ++cases;
        }
      }
    }
  }
  for (HouseSystem s : ALL_HOUSE_SYSTEMS)
    RecordProperty(std::string(to_string(s)) + "_max_deg", fmt::format("{:.2e}", worst[static_cast<int>(s)]));
  // The case count guards against the grids silently shrinking.
  EXPECT_GT(cases, 30000);
}

// Beyond the polar circle part of the ecliptic rises backwards; the wheel must still turn one
// way round, the MC–IC axis and the intermediate cusps oriented together as the reference does.
TEST(HousesOracle, RegiomontanusAndCampanusBeyondThePolarCircle) {
  const double eps = 23.4393;
  double worst = 0;
  for (double lat : {60.0, 64.0, 66.0, 66.6, 67.0, 70.0, 75.0, 80.0, 85.0, 89.0, 89.9, 90.0}) {
    for (double sign : {1.0, -1.0}) {
      for (double ramc = 0.0; ramc < 360.0; ramc += 15.0) {
        for (HouseSystem s : {HouseSystem::Regiomontanus, HouseSystem::Campanus}) {
          const double phi = sign * lat;
          // Campanus is skipped at exactly 90°, where compute refuses it.
          if (s == HouseSystem::Campanus && lat == 90.0) continue;  // refused, see above
          double cusps[13], ascmc[10];
          ASSERT_EQ(swe_houses_armc(ramc, phi, eps, swe_letter(s), cusps, ascmc), 0);
          const Houses h = compute(s, ramc, phi, eps);
          const std::string where = fmt::format("{} ramc {} lat {}", to_string(s), ramc, phi);
          // At the pole with the equinoxes on the meridian the horizon and the meridian give the
          // same two points: which is called the ascendant is a matter of rounding.
          if (std::fabs(std::fmod(diff_deg(h.ascendant / DEG_TO_RAD, h.midheaven / DEG_TO_RAD) + 360.0, 180.0)) < 1e-6)
            continue;
          EXPECT_LE(std::fabs(diff_deg(h.ascendant / DEG_TO_RAD, ascmc[0])), 1e-9) << where;
          for (int i = 0; i < 12; ++i) {
            const double d = std::fabs(diff_deg(h.cusps[i] / DEG_TO_RAD, cusps[i + 1]));
            worst = std::fmax(worst, d);
            EXPECT_LE(d, 1e-9) << where << " cusp " << i + 1;
          }
          // Every house runs the same way round (at the pole some close up to nothing or 180°).
          int forward = 0, backward = 0;
          // Counts house widths that run forward and backward, ignoring widths of zero or nearly
          // 180°. Every remaining width must go the same way.
          for (int i = 0; i < 12; ++i) {
            const double w = diff_deg(h.cusps[(i + 1) % 12] / DEG_TO_RAD, h.cusps[i] / DEG_TO_RAD);
            if (std::fabs(w) < 1e-9 || std::fabs(w) > 180.0 - 1e-9) continue;
            (w > 0 ? forward : backward) += 1;
          }
          EXPECT_TRUE(forward == 0 || backward == 0) << where << ": " << forward << " forward, " << backward << " back";
        }
      }
    }
  }
  RecordProperty("max_deg", fmt::format("{:.2e}", worst));
}

// Just inside the polar circle asin works next to ±1 and the iteration ends in a rounding cycle.
TEST(HousesOracle, PlacidusJustInsideThePolarCircle) {
  const double eps = 23.4393;  // the circle lies at 66.5607°
  double worst = 0;
  // These latitudes lie within 1e-4° of the polar circle at 90 − 23.4393. RAMC is stepped every
  // 0.1° over 3600 steps, and Placidus must both succeed and match the reference within 1e-5°.
  for (double lat : {66.5606, 66.56065, 66.5606999, -66.5606, -66.56068}) {
    for (int k = 0; k < 3600; ++k) {
      const double ramc = k * 0.1;
      double cusps[13], ascmc[10];
      ASSERT_EQ(swe_houses_armc(ramc, lat, eps, 'P', cusps, ascmc), 0);
      auto h = Houses::compute(HouseSystem::Placidus, ramc * DEG_TO_RAD, lat * DEG_TO_RAD, eps * DEG_TO_RAD);
      ASSERT_TRUE(h) << "ramc " << ramc << " lat " << lat << ": " << h.error().display();
      for (int i = 0; i < 12; ++i) {
        const double d = std::fabs(diff_deg(h->cusps[i] / DEG_TO_RAD, cusps[i + 1]));
        worst = std::fmax(worst, d);
        EXPECT_LE(d, 1e-5) << "ramc " << ramc << " lat " << lat << " cusp " << i + 1;
      }
    }
  }
  RecordProperty("max_deg", fmt::format("{:.2e}", worst));
}

TEST(HousesOracle, MundanePositionAgainstTheSwissEphemeris) {
  double worst = 0;
  for (double eps : {23.0, 23.4393}) {
    const double se = std::sin(eps * DEG_TO_RAD), ce = std::cos(eps * DEG_TO_RAD);
    for (double ramc = 0.05; ramc < 360.0; ramc += 7.7) {
      for (double lat = -60.0; lat <= 60.0; lat += 7.5) {
        for (double lon = 0.3; lon < 360.0; lon += 11.3) {
          const double l = lon * DEG_TO_RAD;
          // Each test point lies on the ecliptic at ecliptic latitude zero. Its right ascension
          // and declination follow from the longitude and the obliquity.
          const double ra = std::atan2(std::sin(l) * ce, std::cos(l));
          const double dec = std::asin(std::sin(l) * se);
          const double q = natal_mundane_position(ramc * DEG_TO_RAD, ra, dec, lat * DEG_TO_RAD);
          // Points that never rise or set give NaN and are skipped.
          if (std::isnan(q)) continue;
          double xpin[2] = {lon, 0.0};
          char serr[256];
          const double ref = swe_house_pos(ramc, lat, eps, 'P', xpin, serr);
          // Converts quadrants to the reference's 1-to-13 house position. Rising q = 0 gives 1,
          // the MC at q = 1 gives 10, setting gives 7, and the IC gives 4.
          double ours = std::fmod(12.0 - 3.0 * q, 12.0) + 1.0;
          double d = ours - ref;
          // House positions are circular over 12, so the difference is wrapped into ±6 before it
          // is compared.
          if (d > 6) d -= 12;
          if (d < -6) d += 12;
          worst = std::fmax(worst, std::fabs(d));
          EXPECT_LE(std::fabs(d), 1e-7) << ramc << " " << lat << " " << lon;
        }
      }
    }
  }
  RecordProperty("max_houses", fmt::format("{:.2e}", worst));
}

}  // namespace quorin_astrology::house_system
