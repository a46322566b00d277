#pragma once
// Precession of the equator: the matrices from the GCRS to the mean (and, with nutation, the
// true) equator and equinox of date.
// References: N. Capitaine, P. T. Wallace & J. Chapront, "Expressions for IAU 2000 precession
//   quantities", A&A 412, 567, 2003; J. L. Hilton et al., "Report of the International Astronomical
//   Union Division I Working Group on Precession and the Ecliptic", Celest. Mech. Dyn. Astr. 94,
//   351, 2006; G. Petit & B. Luzum (eds.), "IERS Conventions (2010)", IERS Technical Note 36, 2010.
#include <expected>

#include "quorin_core/errors.hpp"
#include "quorin_core/rotation_matrix.hpp"

namespace quorin_core {

struct PrecessionMatrices {
  RotationMatrix3 bias_matrix;             // B: GCRS to mean J2000.0
  RotationMatrix3 precession_matrix;       // P: mean J2000.0 to mean of date
  RotationMatrix3 bias_precession_matrix;  // PB = P·B: GCRS to mean of date

  friend bool operator==(const PrecessionMatrices&, const PrecessionMatrices&) = default;
};

// IAU 2006 precession with frame bias, through the Fukushima-Williams angles.
struct PrecessionIAU2006 {
  // Two-part TT Julian date. Never fails.
  static std::expected<PrecessionMatrices, AstroError> compute(double jd1, double jd2);

  // Rx(−ε)·Rz(−ψ)·Rx(φ)·Rz(γ), angles in radians.
  static RotationMatrix3 fw_angles_to_matrix(double gamma_bar, double phi_bar, double psi, double eps);

  // Bias-precession-nutation matrix (GCRS to true equator and equinox of date) for T in Julian
  // centuries of TT and the IAU 2006A nutation Δψ, Δε of the same date.
  static RotationMatrix3 npb_matrix_iau2006a(double t, double dpsi, double deps);
};

// IAU 2000 precession: Lieske angles with the IAU 2000 rate corrections and frame bias.
struct PrecessionIAU2000 {
  // T in Julian centuries of TT. Never fails.
  static std::expected<PrecessionMatrices, AstroError> compute(double t);
};

inline RotationMatrix3 npb_matrix_iau2006a(double t, double dpsi, double deps) {
  return PrecessionIAU2006::npb_matrix_iau2006a(t, dpsi, deps);
}

}  // namespace quorin_core
