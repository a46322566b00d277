#pragma once
// The frame of the VSOP2013 theory: the inertial ecliptic and equinox of J2000, tied to ICRS by
// the obliquity ε = 84381.41136″ and the equinox offset φ = −0.05188″.
#include <concepts>

#include "quorin_core/vector3.hpp"

namespace quorin_coords {

// A Cartesian frame fixed to ICRS by a rotation without a date; dispatch is static.
template <class F>
concept CartesianFrame = requires(const quorin_core::Vector3& v) {
  { F::to_icrs(v) } -> std::same_as<quorin_core::Vector3>;
  { F::from_icrs(v) } -> std::same_as<quorin_core::Vector3>;
};

struct EclipticCartesian {
  static constexpr double OBLIQUITY = 0.4090926265865962;           // ε, 84381.41136″
  static constexpr double EQUINOX_OFFSET = -2.5152133775962724e-7;  // φ, −0.05188″

  // About x by ε, then about z by φ.
  static quorin_core::Vector3 to_icrs(const quorin_core::Vector3& v);
  // The two rotations undone in reverse order.
  static quorin_core::Vector3 from_icrs(const quorin_core::Vector3& v);
};

static_assert(CartesianFrame<EclipticCartesian>);

}  // namespace quorin_coords
