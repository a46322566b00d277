/*
 * Holds a distance as a parsec count that can be set only through the static factories, which turn
 * other units, parallax and distance modulus into parsecs. The arithmetic operators send each
 * result back through from_parsecs, so sums, differences and scaled values face the same check as
 * a new value.
 */
#pragma once
// A distance in parsecs; always finite and greater than zero.
#include <string>

#include "quorin_coords/errors.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_coords {

using quorin_core::AU_PER_PARSEC;
// Because 1 AU seen from one parsec spans 1″, the AU-to-parsec factor is one arcsecond in radians,
// about 4.848e-6.
inline constexpr double PARSECS_PER_AU = quorin_core::ARCSEC_TO_RAD;  // an AU subtends 1″ at a parsec
inline constexpr double PARSECS_PER_KM = 3.24077929e-14;
// 1 ly is about 0.3066 pc, so 1 pc is about 3.2616 ly.
inline constexpr double PARSECS_PER_LIGHT_YEAR = 0.3066013937;

class Distance {
 public:
  static CoordResult<Distance> from_parsecs(double parsecs);
  static CoordResult<Distance> from_kilometers(double km);
  static CoordResult<Distance> from_light_years(double ly);
  static CoordResult<Distance> from_au(double au);
  static CoordResult<Distance> from_parallax_arcsec(double arcsec);
  static CoordResult<Distance> from_parallax_milliarcsec(double mas);
  static CoordResult<Distance> from_parallax_angle(double radians);
  static CoordResult<Distance> from_distance_modulus(double modulus);

  double parsecs() const { return parsecs_; }
  // 5·log10(pc) − 5
  double distance_modulus() const;

  // "{:.3} AU" below 0.001 pc, then "{:.3} pc", "{:.3} kpc", "{:.3} Mpc".
  std::string display() const;

  // The result comes back as a CoordResult, so a value that from_parsecs rejects comes back as its
  // error instead of as a Distance.
  friend CoordResult<Distance> operator+(Distance a, Distance b) { return from_parsecs(a.parsecs_ + b.parsecs_); }
  friend CoordResult<Distance> operator-(Distance a, Distance b) { return from_parsecs(a.parsecs_ - b.parsecs_); }
  friend CoordResult<Distance> operator*(Distance a, double k) { return from_parsecs(a.parsecs_ * k); }
  friend CoordResult<Distance> operator/(Distance a, double k) { return from_parsecs(a.parsecs_ / k); }

  // Compares the stored parsec doubles exactly.
  friend bool operator==(const Distance&, const Distance&) = default;

 private:
  // Private, so parsecs_ can only come from a factory.
  explicit Distance(double pc) : parsecs_(pc) {}
  double parsecs_;
};

}  // namespace quorin_coords
