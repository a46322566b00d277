#pragma once
#include <expected>

#include "quorin_core/errors.hpp"
#include "quorin_core/vector3.hpp"

namespace quorin_ephemeris {

// Position and velocity of a body, in the units and on the axes of the operation that made it.
struct StateVector {
  quorin_core::Vector3 position;
  quorin_core::Vector3 velocity;

  friend bool operator==(const StateVector&, const StateVector&) = default;
};

template <class T>
using EphemerisResult = std::expected<T, quorin_core::AstroError>;

}  // namespace quorin_ephemeris
