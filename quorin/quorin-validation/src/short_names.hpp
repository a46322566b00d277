#pragma once
// The NAIF codes of the bodies and the vector operations, by their short names, for the files
// that work with states.
#include "quorin_core/constants.hpp"
#include "quorin_core/vector_ops.hpp"

namespace quorin_validation {

using quorin_core::naif::EARTH;
using quorin_core::naif::EMB;
using quorin_core::naif::MOON;
using quorin_core::naif::SSB;
using quorin_core::naif::SUN;

using quorin_core::vec::add;
using quorin_core::vec::cross;
using quorin_core::vec::divide;
using quorin_core::vec::dot;
using quorin_core::vec::norm;
using quorin_core::vec::scale;
using quorin_core::vec::sub;

}  // namespace quorin_validation
