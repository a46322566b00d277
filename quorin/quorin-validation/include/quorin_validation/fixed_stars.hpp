#pragma once
// Twenty-six bright stars with catalogue places and motions, and a star's apparent ecliptic
// longitude and latitude of date (proper motion, parallax, deflection by the Sun, annual
// aberration, precession and nutation) from the Earth and Sun of an SPK kernel.
// References: ESA, "The Hipparcos and Tycho Catalogues", ESA SP-1200, 1997; P. K. Seidelmann (ed.),
//   "Explanatory Supplement to the Astronomical Almanac", University Science Books, 1992.
#include <array>
#include <expected>
#include <string_view>
#include <utility>

#include "quorin_ephemeris/spk.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation::fixed_stars {

struct FixedStar {
  std::string_view name;
  std::string_view bayer;      // Greek letter in two letters, then the constellation: "alCMa"
  double ra_deg;               // ICRS, epoch J2000.0
  double dec_deg;
  double pm_ra_mas_yr;         // proper motion in right ascension times cos δ
  double pm_dec_mas_yr;
  double parallax_mas;
  double radial_velocity_km_s;  // not used in the apparent place
  double magnitude;             // visual
};

// Brightest first.
extern const std::array<FixedStar, 26> FIXED_STARS;

// The star whose name equals `name` apart from the case of the ASCII letters, or nullptr.
const FixedStar* by_name(std::string_view name);

// (longitude in [0, 2π), latitude) in radians on the ecliptic and equinox of date. `tt` is the
// date for nutation, precession and obliquity, `jd_tdb` the same instant for the kernel and
// the proper motion. A star with parallax 0 or less is taken as infinitely far.
std::expected<std::pair<double, double>, OracleError> apparent_ecliptic_of_date(const FixedStar& star,
                                                                                const quorin_ephemeris::SpkFile& spk,
                                                                                const quorin_time::JulianDate& tt,
                                                                                double jd_tdb);

}  // namespace quorin_validation::fixed_stars
