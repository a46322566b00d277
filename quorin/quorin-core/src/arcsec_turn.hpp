#pragma once
#include <cmath>

#include "quorin_core/constants.hpp"

namespace quorin_core {

// A polynomial in arcseconds reduced to one turn, in radians.
inline double arcsec_turn(double arcsec) { return std::fmod(arcsec, TURN_ARCSEC) * ARCSEC_TO_RAD; }

}  // namespace quorin_core
