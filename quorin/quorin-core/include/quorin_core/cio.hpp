#pragma once
// Quantities of the CIO-based transformation: the CIP coordinates X, Y, the CIO locator s, the
// equation of the origins and the GCRS-to-CIRS matrix.
// References: N. Capitaine & P. T. Wallace, "High precision methods for locating the celestial
//   intermediate pole and origin", A&A 450, 855, 2006; G. Petit & B. Luzum (eds.), "IERS
//   Conventions (2010)", IERS Technical Note 36, 2010.
#include <expected>
#include <string>

#include "quorin_core/errors.hpp"
#include "quorin_core/rotation_matrix.hpp"

namespace quorin_core {

// X and Y of the CIP in the GCRS, radians.
struct CipCoordinates {
  double x;
  double y;

  // The bottom row of a bias-precession-nutation matrix; fails when |X| or |Y| exceeds 0.2.
  static std::expected<CipCoordinates, AstroError> from_npb_matrix(const RotationMatrix3& npb);

  // "CIP(X=119.454\", Y=8.293\")", arcseconds.
  std::string display() const;

  friend bool operator==(const CipCoordinates&, const CipCoordinates&) = default;
};

struct CioLocator {
  // s in radians for T (Julian centuries of TT) and the CIP X, Y; fails for |T| > 20.
  static std::expected<double, AstroError> calculate(double t, double x, double y);
};

struct EquationOfOrigins {
  static double from_npb_and_locator(const RotationMatrix3& npb, double s);
};

struct CioSolution {
  double x;
  double y;
  double s;
  double equation_of_origins;

  static std::expected<CioSolution, AstroError> calculate(const RotationMatrix3& npb, double t);

  friend bool operator==(const CioSolution&, const CioSolution&) = default;
};

// Rz(−(e + s))·Ry(d)·Rz(e) for the CIP X, Y and the CIO locator s.
RotationMatrix3 gcrs_to_cirs_matrix(double x, double y, double s);

}  // namespace quorin_core
