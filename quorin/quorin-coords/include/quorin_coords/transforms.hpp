#pragma once
// The operation set of spherical frame positions: each converts to and from the ICRS at a date.
// Dispatch is static, through this concept.
#include <concepts>

#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

template <class F>
concept CoordinateFrame = requires(const F& position, const ICRSPosition& icrs, const quorin_time::TT& date) {
  { position.to_icrs(date) } -> std::same_as<CoordResult<ICRSPosition>>;
  { F::from_icrs(icrs, date) } -> std::same_as<CoordResult<F>>;
};

}  // namespace quorin_coords
