#pragma once
// The analytic Moon: ELP/MPP02 (Chapront & Francou) from built-in truncated tables; geocentric
// position and velocity in the inertial mean ecliptic and equinox of J2000, or rotated to the
// J2000 mean equator.
// References: J. Chapront & G. Francou, "The lunar theory ELP revisited. Introduction of new
//   planetary perturbations", A&A 404, 735, 2003.
#include <array>
#include <cstdint>

#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/state.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {

// Which set of fitted constants the arguments use.
enum class ElpFit : std::uint8_t { Llr = 0, De405 = 1 };

// The fundamental arguments of one fit as polynomials c0 + c1·t + … + c4·t⁴ (radians, t in
// Julian centuries): W1, and the thirteen arguments D, F, l, l′, Me, V, T, Ma, J, S, U, N, ζ
// of the series.
struct ElpArgumentSet {
  std::array<double, 5> w1;
  std::array<std::array<double, 5>, 13> args;
};

const ElpArgumentSet& elp_arguments(ElpFit fit);

struct ElpMpp02Moon {
  ElpFit fit = ElpFit::Llr;

  // J2000 mean ecliptic and equinox; km and km/day.
  EphemerisResult<StateVector> geocentric_state(const quorin_time::JulianDate& tdb) const;
  EphemerisResult<quorin_core::Vector3> geocentric_position(const quorin_time::JulianDate& tdb) const;
  // The same rotated about x by ε0 = 84381.406″ to the J2000 mean equator.
  EphemerisResult<StateVector> geocentric_state_icrs(const quorin_time::JulianDate& tdb) const;
  EphemerisResult<quorin_core::Vector3> geocentric_position_icrs(const quorin_time::JulianDate& tdb) const;

  // x, y, z (km) and ẋ, ẏ, ż (km/day) in the J2000 ecliptic frame, `days` TDB days from J2000.
  static std::array<double, 6> evaluate(ElpFit fit, double days);
  // The position part of `evaluate`, bit for bit, without forming the rates.
  static quorin_core::Vector3 evaluate_position(ElpFit fit, double days);
};

// Obliquity that turns the Moon's ecliptic vector to the equator: 84381.406″.
inline constexpr double ELP_OBLIQUITY_J2000 = 0.4090926006005829;

// (x, y·cos ε0 − z·sin ε0, y·sin ε0 + z·cos ε0)
quorin_core::Vector3 elp_ecliptic_to_equator(const quorin_core::Vector3& v);

}  // namespace quorin_ephemeris
