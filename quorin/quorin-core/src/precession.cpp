/*
 * Builds the precession and frame-bias rotation matrices of the IAU 2006 and IAU 2000 models. For
 * IAU 2006, fw_angles evaluates four angle polynomials in Julian centuries, and fw_matrix turns
 * them into one rotation. That rotation serves as the bias-precession matrix, or, with nutation
 * added to two angles, as the full nutation-precession-bias matrix. IAU 2000 instead composes its
 * bias and its precession from single-axis rotate_* calls. Both compute functions return bias,
 * precession and their product in that order.
 */
#include "quorin_core/precession.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_core {

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

struct FwAngles {
  double gamma_bar, phi_bar, psi_bar, eps_a;
};

// Fukushima-Williams angles of IAU 2006 (the polynomials are in arcseconds).
FwAngles fw_angles(double t) {
  // Horner form. At t = 0 each angle is just its constant term, and frame_bias_iau2006 holds those
  // terms as literals in radians, so the two must change together.
  return {
      (-0.052928 + (10.556378 + (0.4932044 + (-0.00031238 + (-0.000002788 + (0.0000000260) * t) * t) * t) * t) * t) *
          ARCSEC_TO_RAD,
      (84381.412819 +
       (-46.811016 + (0.0511268 + (0.00053289 + (-0.000000440 + (-0.0000000176) * t) * t) * t) * t) * t) *
          ARCSEC_TO_RAD,
      (-0.041775 + (5038.481484 + (1.5584175 + (-0.00018522 + (-0.000026452 + (-0.0000000148) * t) * t) * t) * t) * t) *
          ARCSEC_TO_RAD,
      (84381.406 + (-46.836769 + (-0.0001831 + (0.00200340 + (-0.000000576 + (-0.0000000434) * t) * t) * t) * t) * t) *
          ARCSEC_TO_RAD,
  };
}

// Rx(−ε)·Rz(−ψ)·Rx(φ)·Rz(γ) written out. Each element is formed with the same operations, in the
// same order, as applying the four rotations to the identity one after the other; only the
// products with the identity's zeros are left out.
RotationMatrix3 fw_matrix(double gamma, double phi, double psi, double eps) {
  const double sg = std::sin(gamma), cg = std::cos(gamma);
  const double sf = std::sin(phi), cf = std::cos(phi);
  const double sp = std::sin(-psi), cp = std::cos(-psi);
  const double se = std::sin(-eps), ce = std::cos(-eps);

  // Rx(φ)·Rz(γ)
  const double a10 = cf * -sg, a11 = cf * cg, a12 = sf;
  // Row 0 of this product stays Rz(γ)'s (cg, sg, 0), because Rx leaves it untouched, which is why
  // the next rows read cg and sg directly.
  const double a20 = -sf * -sg, a21 = -sf * cg, a22 = cf;
  // Rz(−ψ)·…
  const double b00 = cp * cg + sp * a10, b01 = cp * sg + sp * a11, b02 = sp * a12;
  const double b10 = -sp * cg + cp * a10, b11 = -sp * sg + cp * a11, b12 = cp * a12;
  // Rx(−ε)·…
  RotationMatrix3 r;
  r.m = {{{b00, b01, b02},
          {ce * b10 + se * a20, ce * b11 + se * a21, ce * b12 + se * a22},
          {-se * b10 + ce * a20, -se * b11 + ce * a21, -se * b12 + ce * a22}}};
  return r;
}

RotationMatrix3 transpose(const RotationMatrix3& a) {
  RotationMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The IAU 2006 frame bias: the Fukushima-Williams matrix of the angles at T = 0.
const RotationMatrix3& frame_bias_iau2006() {
  static const RotationMatrix3 b =
      fw_matrix(-2.5660218513765524e-7, 0.4090926336600278, -2.0253091528350866e-7, 0.4090926006005829);
  return b;
}

}  // namespace

RotationMatrix3 PrecessionIAU2006::fw_angles_to_matrix(double gamma_bar, double phi_bar, double psi, double eps) {
  return fw_matrix(gamma_bar, phi_bar, psi, eps);
}

std::expected<PrecessionMatrices, AstroError> PrecessionIAU2006::compute(double jd1, double jd2) {
  // Subtracting J2000 from jd1 before adding jd2 lets a large whole date cancel first, so a small
  // fraction in jd2 keeps its precision.
  const double t = (jd1 - J2000 + jd2) / DAYS_PER_JULIAN_CENTURY;
  const FwAngles a = fw_angles(t);
  const RotationMatrix3 pb = fw_matrix(a.gamma_bar, a.phi_bar, a.psi_bar, a.eps_a);
  const RotationMatrix3& b = frame_bias_iau2006();
  // Precession alone is PB·Bᵀ, since the transpose of the bias rotation is its inverse.
  return PrecessionMatrices{b, pb * transpose(b), pb};
}

// Takes t in centuries rather than a split date. Adding the nutation in longitude and obliquity to
// ψ̄ and ε_A yields the whole matrix from one fw_matrix call.
RotationMatrix3 PrecessionIAU2006::npb_matrix_iau2006a(double t, double dpsi, double deps) {
  const FwAngles a = fw_angles(t);
  return fw_matrix(a.gamma_bar, a.phi_bar, a.psi_bar + dpsi, a.eps_a + deps);
}

std::expected<PrecessionMatrices, AstroError> PrecessionIAU2000::compute(double t) {
  constexpr double EPS0 = 0.40909280422232897;          // 84381.448″
  constexpr double DPSI_BIAS = -0.041775 * ARCSEC_TO_RAD;
  constexpr double DEPS_BIAS = -0.0068192 * ARCSEC_TO_RAD;
  constexpr double DRA0 = -0.0146 * ARCSEC_TO_RAD;
  constexpr double DPSI_RATE = -0.29965 * ARCSEC_TO_RAD;  // per century
  constexpr double DEPS_RATE = -0.02524 * ARCSEC_TO_RAD;

  // Each rotate_* call premultiplies, so the last call is the leftmost factor: b =
  // Rx(−DEPS_BIAS)·Ry(…)·Rz(DRA0), and p below is Rz(χ)·Rx(−ω)·Rz(−ψ)·Rx(EPS0).
  RotationMatrix3 b;
  b.rotate_z(DRA0);
  b.rotate_y(DPSI_BIAS * std::sin(EPS0));
  b.rotate_x(-DEPS_BIAS);

  // At t = 0, ψ_A and χ_A are 0 and ω_A is EPS0. The rate terms are linear per-century corrections
  // added after the polynomials.
  const double psi_a = (5038.7784 + (-1.07259 + (-0.001147) * t) * t) * t * ARCSEC_TO_RAD + DPSI_RATE * t;
  const double omega_a = EPS0 + ((0.05127 + (-0.007726) * t) * t) * t * ARCSEC_TO_RAD + DEPS_RATE * t;
  const double chi_a = (10.5526 + (-2.38064 + (-0.001125) * t) * t) * t * ARCSEC_TO_RAD;

  RotationMatrix3 p;
  p.rotate_x(EPS0);
  p.rotate_z(-psi_a);
  p.rotate_x(-omega_a);
  p.rotate_z(chi_a);

  return PrecessionMatrices{b, p, p * b};
}

}  // namespace quorin_core
