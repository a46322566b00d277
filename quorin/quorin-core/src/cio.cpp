/*
 * Derives the CIP coordinates X and Y from a bias-precession-nutation matrix, the CIO locator s
 * from its series, and the equation of the origins, and builds the GCRS-to-CIRS matrix from X, Y
 * and s. CioSolution::calculate chains these steps. The matrix's bottom row gives X and Y, which
 * the locator needs for its −XY/2 term. The matrix and s together then give the equation of the
 * origins. Failures from the range checks pass through BASE_TRY unchanged.
 */
#include "quorin_core/cio.hpp"

#include <cmath>
#include <cstddef>

#include "arcsec_turn.hpp"
#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/cio_series.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_core {

namespace {

// Σ (sine·sin a + cosine·cos a) from the last term to the first, onto `w`.
template <std::size_t N>
double add_terms(double w, const std::array<series::CioTerm, N>& terms, const double (&fa)[8]) {
  // i counts down from N, so the terms are visited from N−1 to 0 and the loop stops after index 0
  // without wrapping. An empty table returns w as given.
  for (std::size_t i = N; i-- > 0;) {
    double a = 0.0;
    for (std::size_t j = 0; j < 8; ++j) a += static_cast<double>(terms[i].n[j]) * fa[j];
    w += terms[i].s * std::sin(a) + terms[i].c * std::cos(a);
  }
  return w;
}

}  // namespace

std::expected<CipCoordinates, AstroError> CipCoordinates::from_npb_matrix(const RotationMatrix3& npb) {
  const double x = npb.m[2][0], y = npb.m[2][1];
  // The bottom row holds the CIP direction, so its first two elements are X and Y. Magnitudes
  // above 0.2 are refused.
  if (std::fabs(x) > 0.2 || std::fabs(y) > 0.2)
    return std::unexpected(AstroError::math_error(
        "CIP coordinate extraction", MathErrorKind::InvalidInput,
        "CIP coordinates out of reasonable range: X=" + base::fixed_f64(x, 6) + ", Y=" + base::fixed_f64(y, 6)));
  return CipCoordinates{x, y};
}

std::string CipCoordinates::display() const {
  using quorin_core::RAD_TO_ARCSEC;
  return "CIP(X=" + base::fixed_f64(x * RAD_TO_ARCSEC, 3) + "\", Y=" + base::fixed_f64(y * RAD_TO_ARCSEC, 3) + "\")";
}

std::expected<double, AstroError> CioLocator::calculate(double t, double x, double y) {
  // T must lie within ±20 Julian centuries of J2000.0.
  if (std::fabs(t) > 20.0)
    return std::unexpected(
        AstroError::math_error("CIO locator calculation", MathErrorKind::InvalidInput,
                               "Time too far from J2000.0 for CIO locator: " + base::fixed_f64(t, 1) + " centuries"));
  // Fundamental arguments of the IERS Conventions 2003.
  const double fa[8] = {
      arcsec_turn(485868.249036 + t * (1717915923.2178 + t * (31.8792 + t * (0.051635 + t * (-0.00024470))))),
      arcsec_turn(1287104.793048 + t * (129596581.0481 + t * (-0.5532 + t * (0.000136 + t * (-0.00001149))))),
      arcsec_turn(335779.526232 + t * (1739527262.8478 + t * (-12.7512 + t * (-0.001037 + t * (0.00000417))))),
      arcsec_turn(1072260.703692 + t * (1602961601.209 + t * (-6.3706 + t * (0.006593 + t * (-0.00003169))))),
      arcsec_turn(450160.398036 + t * (-6962890.5431 + t * (7.4722 + t * (0.007702 + t * (-0.00005939))))),
      std::fmod(3.176146697 + 1021.3285546211 * t, TWO_PI),
      std::fmod(1.753470314 + 628.3075849991 * t, TWO_PI),
      (0.02438175 + 0.00000538691 * t) * t,
  };
  const auto& poly = series::S06_POLYNOMIAL;
  const double w0 = add_terms(poly[0], series::S06_T0, fa);
  const double w1 = add_terms(poly[1], series::S06_T1, fa);
  const double w2 = add_terms(poly[2], series::S06_T2, fa);
  const double w3 = add_terms(poly[3], series::S06_T3, fa);
  const double w4 = add_terms(poly[4], series::S06_T4, fa);
  // The T⁵ part has only its polynomial coefficient and no periodic terms.
  const double w5 = poly[5];
  // The six parts are combined by Horner's rule in T and converted from arcseconds. The series
  // gives s + XY/2, so XY/2 is subtracted.
  return (w0 + (w1 + (w2 + (w3 + (w4 + w5 * t) * t) * t) * t) * t) * ARCSEC_TO_RAD - x * y / 2.0;
}

double EquationOfOrigins::from_npb_and_locator(const RotationMatrix3& m, double s) {
  // The CIO direction, then its right ascension on the equator of date.
  const double x = m.m[2][0];
  // With Z = m[2][2], a = X/(1+Z) builds the vector (1 − aX, −aY, −X). The first two matrix rows
  // then give its coordinates p and q on the equator of date.
  const double a = x / (1.0 + m.m[2][2]);
  const double xs = 1.0 - a * x, ys = -a * m.m[2][1], zs = -x;
  const double p = m.m[0][0] * xs + m.m[0][1] * ys + m.m[0][2] * zs;
  const double q = m.m[1][0] * xs + m.m[1][1] * ys + m.m[1][2] * zs;
  // The result is s minus the right ascension atan2(q, p). When both coordinates are zero, s alone
  // is returned.
  return (p != 0.0 || q != 0.0) ? s - std::atan2(q, p) : s;
}

std::expected<CioSolution, AstroError> CioSolution::calculate(const RotationMatrix3& npb, double t) {
  auto cip = BASE_TRY(CipCoordinates::from_npb_matrix(npb));
  auto s = BASE_TRY(CioLocator::calculate(t, cip.x, cip.y));
  return CioSolution{cip.x, cip.y, s, EquationOfOrigins::from_npb_and_locator(npb, s)};
}

RotationMatrix3 gcrs_to_cirs_matrix(double x, double y, double s) {
  const double r2 = x * x + y * y;
  // E is the azimuth of the CIP. At X = Y = 0 it is set to zero instead of being taken from atan2.
  const double e = r2 > 0.0 ? std::atan2(y, x) : 0.0;
  // d is the CIP's angle from the GCRS pole, where sin²d = X² + Y², so tan d = √(r²/(1 − r²)).
  const double d = std::atan(std::sqrt(r2 / (1.0 - r2)));
  RotationMatrix3 m;
  // Each rotation pre-multiplies, so the three calls give Rz(−(E+s))·Ry(d)·Rz(E).
  m.rotate_z(e);
  m.rotate_y(d);
  m.rotate_z(-(e + s));
  return m;
}

}  // namespace quorin_core
