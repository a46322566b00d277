/*
 * Holds a constant table of 26 bright stars with their J2000 catalogue places, and a name lookup
 * that returns pointers into it. apparent_ecliptic_of_date turns one entry into an apparent
 * ecliptic longitude and latitude of date. It builds Earth's barycentric and heliocentric state
 * from an SPK file at the TDB date, moves the star by proper motion, and applies parallax, solar
 * light deflection and annual aberration. It then rotates by npb_matrix_iau2006a at the TT date
 * and about the x axis by the obliquity. The only state shared between calls is the table.
 */
#include "quorin_validation/fixed_stars.hpp"

#include <cmath>
#include <string>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/sidereal.hpp"
#include "short_names.hpp"

namespace quorin_validation::fixed_stars {

// clang-format off
const std::array<FixedStar, 26> FIXED_STARS = {{
    {"Sirius", "alCMa", 101.2871553333, -16.7161158611, -546.01, -1223.07, 379.21, -5.5, -1.46},
    {"Canopus", "alCar", 95.9879578333, -52.6956613889, 19.93, 23.24, 10.55, 20.3, -0.74},
    {"Rigil Kentaurus", "alCen", 219.90085, -60.8356194444, -3608.0, 686.0, 742.0, -22.3, -0.1},
    {"Arcturus", "alBoo", 213.9153002917, 19.1824091667, -1093.39, -2000.06, 88.83, -5.19, -0.05},
    {"Vega", "alLyr", 279.2347347917, 38.7836889444, 200.94, 286.23, 130.23, -20.6, 0.03},
    {"Capella", "alAur", 79.1723279583, 45.9979914722, 75.25, -426.89, 76.2, 29.19, 0.08},
    {"Rigel", "beOri", 78.6344670833, -8.2016383611, 1.31, 0.5, 3.78, 17.8, 0.13},
    {"Procyon", "alCMi", 114.8254979167, 5.2249875556, -714.59, -1036.8, 284.56, -3.2, 0.37},
    {"Betelgeuse", "alOri", 88.792939, 7.407064, 27.54, 11.3, 6.55, 21.91, 0.42},
    {"Achernar", "alEri", 24.4285228333, -57.2367528056, 87.0, -38.24, 23.39, 18.6, 0.46},
    {"Hadar", "beCen", 210.955855625, -60.3730351667, -33.27, -23.16, 8.32, 5.9, 0.6},
    {"Altair", "alAql", 297.6958272917, 8.8683211944, 536.23, 385.29, 194.95, -26.6, 0.76},
    {"Acrux", "alCru", 186.6495634167, -63.0990928611, -35.83, -14.86, 10.13, 11.9, 0.81},
    {"Aldebaran", "alTau", 68.9801627917, 16.5093023611, 63.45, -188.94, 48.94, 54.26, 0.86},
    {"Antares", "alSco", 247.3519154167, -26.4320026111, -12.11, -23.3, 5.89, -3.5, 0.91},
    {"Spica", "alVir", 201.298247375, -11.1613194722, -42.35, -30.67, 13.06, 1.0, 0.97},
    {"Pollux", "beGem", 116.3289577917, 28.0261988889, -626.55, -45.8, 96.54, 3.23, 1.14},
    {"Fomalhaut", "alPsA", 344.4126927083, -29.6222370278, 328.95, -164.67, 129.81, 6.5, 1.16},
    {"Deneb", "alCyg", 310.35797975, 45.2803388056, 2.01, 1.85, 2.31, -4.9, 1.25},
    {"Mimosa", "beCru", 191.9302865417, -59.688772, -42.97, -16.18, 11.71, 10.3, 1.25},
    {"Regulus", "alLeo", 152.0929624583, 11.9672087778, -248.73, 5.59, 41.13, 5.9, 1.4},
    {"Adara", "epCMa", 104.6564531667, -28.9720861667, 3.24, 1.33, 8.05, 27.3, 1.5},
    {"Castor", "alGem", 113.649471625, 31.8882822222, -191.45, -145.19, 64.12, 5.4, 1.58},
    {"Shaula", "laSco", 263.4021671667, -37.1038235556, -8.53, -30.8, 5.71, -3.0, 1.62},
    {"Bellatrix", "gaOri", 81.2827635417, 6.3497032778, -8.11, -12.88, 12.92, 18.2, 1.64},
    {"Elnath", "beTau", 81.5729713333, 28.6074517222, 22.76, -173.58, 24.36, 9.2, 1.65},
}};
// clang-format on

namespace {

using quorin_core::Vector3;

using quorin_core::MAS_TO_RAD;
// Kilometres per parsec; with a parallax p in mas, 1000 / p gives the distance in parsecs.
constexpr double PARSEC_KM = 30856775814913.67;
using quorin_core::AU_KM;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
using quorin_core::SUN_SCHWARZSCHILD_RADIUS_AU;
// Floor for the deflection denominator 1 + p·e, which nears zero when the star lies behind the
// Sun; it is divided by the squared distance in AU below.
constexpr double DEFLECTION_LIMITER = 1e-6;
using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::DAYS_PER_JULIAN_YEAR;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;

Vector3 normalise(const Vector3& a) { return scale(a, 1.0 / norm(a)); }

// Only A–Z are folded, so every other byte, including those of non-ASCII letters, must match
// exactly.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Re-wraps the ephemeris error as an OracleError so that BASE_TRY can pass it out of
// apparent_ecliptic_of_date, whose error type is OracleError.
std::expected<quorin_ephemeris::SpkState, OracleError> state(const quorin_ephemeris::SpkFile& spk, std::int32_t target,
                                                             std::int32_t center, double t) {
  auto s = spk.compute_state(target, center, t);
  if (!s) return std::unexpected(OracleError(s.error()));
  return *s;
}

// IAU 2006 mean obliquity (radians) for T in Julian centuries of TT.
double mean_obliquity(double t) {
  // Horner evaluation in t of the arcsecond polynomial; at t = 0 it gives 84381.406″, about
  // 23.4393°.
  return (84381.406 + (-46.836769 + (-0.0001831 + (0.0020034 + (-5.76e-7 - 4.34e-8 * t) * t) * t) * t) * t) *
         quorin_core::ARCSEC_TO_RAD;
}

}  // namespace

// Linear scan comparing names under ASCII case folding, so "sirius" finds Sirius. Lengths are
// compared first, the first match is returned, and nullptr means no star has that name. The
// pointer refers to the static table and stays valid for the program's life.
const FixedStar* by_name(std::string_view name) {
  for (const FixedStar& star : FIXED_STARS) {
    if (star.name.size() != name.size()) continue;
    bool equal = true;
    for (std::size_t i = 0; i < name.size() && equal; ++i) equal = ascii_lower(star.name[i]) == ascii_lower(name[i]);
    if (equal) return &star;
  }
  return nullptr;
}

// Returns (longitude, latitude) in radians, with longitude in [0, 2π). jd_tdb drives the ephemeris
// states and proper motion, while tt drives nutation, precession and obliquity. An SPK or nutation
// failure is returned as an OracleError and the later steps are skipped.
std::expected<std::pair<double, double>, OracleError> apparent_ecliptic_of_date(const FixedStar& star,
                                                                                const quorin_ephemeris::SpkFile& spk,
                                                                                const quorin_time::JulianDate& tt,
                                                                                double jd_tdb) {
  // Earth relative to the barycentre, and heliocentric.
  const auto earth_emb = BASE_TRY(state(spk, EARTH, EMB, jd_tdb));
  const auto emb_ssb = BASE_TRY(state(spk, EMB, SSB, jd_tdb));
  const auto sun_ssb = BASE_TRY(state(spk, SUN, SSB, jd_tdb));
  // Barycentric Earth = (Earth − EMB) + (EMB − SSB). Positions are in km, as the later division by
  // AU_KM shows. Velocities are in km/s, which the SECONDS_PER_DAY / AU_KM factor turns into AU
  // per day.
  const Vector3 earth_position = add(earth_emb.position, emb_ssb.position);
  const Vector3 earth_velocity = add(earth_emb.velocity, emb_ssb.velocity);
  const Vector3 heliocentric = sub(earth_position, sun_ssb.position);
  // d is Earth's distance from the Sun in km, and e is the unit vector from the Sun towards Earth.
  const double d = norm(heliocentric);
  const Vector3 e = scale(heliocentric, 1.0 / d);
  const double d_au = d / AU_KM;
  const Vector3 velocity_au_day = scale(earth_velocity, SECONDS_PER_DAY / AU_KM);

  // Proper motion, linear in angle from J2000.0.
  const double years = (jd_tdb - J2000) / DAYS_PER_JULIAN_YEAR;
  const double dec0 = star.dec_deg * quorin_core::PI / 180.0;
  const double dec = dec0 + star.pm_dec_mas_yr * MAS_TO_RAD * years;
  // The code treats pm_ra_mas_yr as an on-sky rate and divides it by cos dec0 to get the change of
  // the coordinate: 100 mas/yr at dec0 = 60° moves RA by 200 mas/yr.
  const double ra = star.ra_deg * quorin_core::PI / 180.0 + star.pm_ra_mas_yr * MAS_TO_RAD * years / std::cos(dec0);
  Vector3 p{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};

  // Parallax from the heliocentric Earth.
  if (star.parallax_mas > 0.0) {
    // Distance in km: Sirius at 379.21 mas gives 1000 / 379.21 ≈ 2.637 pc.
    const double r = (1000.0 / star.parallax_mas) * PARSEC_KM;
    // Subtracting Earth's heliocentric position moves the origin from the Sun to Earth before
    // renormalising.
    p = normalise(sub(scale(p, r), heliocentric));
  }

  // Deflection by the Sun, the star's direction serving as both body directions.
  const double limit = DEFLECTION_LIMITER / std::fmax(1.0, d_au * d_au);
  // For unit p, dot(p, p + e) is 1 + p·e, which approaches zero as the star nears the Sun's
  // direction seen from Earth; fmax keeps w finite there.
  const double w = SUN_SCHWARZSCHILD_RADIUS_AU / d_au / std::fmax(dot(p, add(p, e)), limit);
  // cross(p, cross(e, p)) is the part of e perpendicular to p, so the direction is pushed away
  // from the Sun's apparent position.
  p = add(p, scale(cross(p, cross(e, p)), w));

  // Annual aberration.
  const Vector3 v = scale(velocity_au_day, 1.0 / SPEED_OF_LIGHT_AU_PER_DAY);
  const double pdv = dot(p, v);
  // b is the inverse Lorentz factor, sqrt(1 − v²).
  const double b = std::sqrt(1.0 - dot(v, v));
  const double w1 = 1.0 + pdv / (1.0 + b);
  const double w2 = SUN_SCHWARZSCHILD_RADIUS_AU / d_au;
  // Relativistic aberration, with w2 adding the Sun's gravitational term; the result is
  // renormalised.
  p = normalise(add(add(scale(p, b), scale(v, w1)), scale(sub(v, scale(p, pdv)), w2)));

  // True equator and equinox of date.
  const quorin_time::TT tt_scale(tt);
  const auto nutation = tt_scale.nutation_iau2006a();
  if (!nutation) return std::unexpected(OracleError::inner("nutation: " + nutation.error().debug()));
  // Julian centuries of TT since J2000; subtracting J2000 from jd1 before adding jd2 keeps the
  // precision of the fractional day.
  const double t = ((tt.jd1 - J2000) + tt.jd2) / DAYS_PER_JULIAN_CENTURY;
  // Rotates the direction from the catalogue frame into the true equator and equinox of date.
  p = quorin_core::npb_matrix_iau2006a(t, nutation->dpsi, nutation->deps) * p;

  // Ecliptic of date; the mean obliquity stands in when the true one is not available.
  const auto true_obliquity = true_obliquity_iau2006a(tt_scale);
  // A failure of true_obliquity_iau2006a is not an error here; the mean obliquity replaces it.
  const double eps = true_obliquity ? *true_obliquity : mean_obliquity(t);
  const double ce = std::cos(eps), se = std::sin(eps);
  // Rotation about the x axis by ε carries equatorial y and z into ecliptic y and z; x, the
  // equinox direction, is shared by both frames.
  const double y = ce * p.y + se * p.z;
  const double z = ce * p.z - se * p.y;
  double longitude = std::atan2(y, p.x);
  // Adding 2π to a tiny negative angle such as −1e-17 rounds to exactly 2π. The next two lines
  // bring such a value back to 0, so longitude stays in [0, 2π).
  if (longitude < 0.0) longitude += quorin_core::TWO_PI;
  longitude = std::fmod(longitude, quorin_core::TWO_PI);
  if (longitude == quorin_core::TWO_PI) longitude = 0.0;
  // atan2 against the horizontal magnitude gives the latitude without needing p to be exactly unit
  // length, as asin would.
  const double latitude = std::atan2(z, std::sqrt(p.x * p.x + y * y));
  return std::pair{longitude, latitude};
}

}  // namespace quorin_validation::fixed_stars
