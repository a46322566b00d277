#pragma once
// Nutation in longitude and obliquity, (Δψ, Δε) in radians, of the IAU 2000A, 2000B and 2006A
// models. Dates are two-part TT Julian dates; no model ever fails.
// References: P. M. Mathews, T. A. Herring & B. A. Buffett, "Modeling of nutation and precession:
//   New nutation series for nonrigid Earth and insights into the Earth's interior", J. Geophys.
//   Res. 107 (B4), 2068, 2002; D. D. McCarthy & B. J. Luzum, "An abridged model of the
//   precession-nutation of the celestial pole", Celest. Mech. Dyn. Astr. 85, 37, 2003; P. T.
//   Wallace & N. Capitaine, "Precession-nutation procedures consistent with IAU 2006 resolutions",
//   A&A 459, 981, 2006; G. Petit & B. Luzum (eds.), "IERS Conventions (2010)", IERS Technical Note
//   36, 2010.
#include <expected>
#include <utility>

#include "quorin_core/errors.hpp"

namespace quorin_core {

using NutationAngles = std::pair<double, double>;  // (Δψ, Δε)

struct NutationIAU2000A {
  static std::expected<NutationAngles, AstroError> compute(double jd1, double jd2);
  // The luni-solar series for Delaunay arguments l, l', F, D, Ω (radians) and T (centuries).
  static std::expected<NutationAngles, AstroError> compute_lunisolar(double l, double lp, double f, double d, double om,
                                                                     double t);
  static std::expected<NutationAngles, AstroError> compute_planetary(double t);
};

// The abridged series: 77 luni-solar terms and fixed offsets in place of the planetary terms.
struct NutationIAU2000B {
  static std::expected<NutationAngles, AstroError> compute(double jd1, double jd2);
};

// IAU 2000A adjusted to IAU 2006 precession (secular change of J2 and the new obliquity rate).
struct NutationIAU2006A {
  static std::expected<NutationAngles, AstroError> compute(double jd1, double jd2);
};

// The default model: IAU 2000A.
struct NutationModel {
  static std::expected<NutationAngles, AstroError> compute(double jd1, double jd2) {
    return NutationIAU2000A::compute(jd1, jd2);
  }
};

}  // namespace quorin_core
