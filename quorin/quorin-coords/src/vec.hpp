#pragma once
#include "quorin_core/vector_ops.hpp"

namespace quorin_coords {
namespace vec = quorin_core::vec;
}  // namespace quorin_coords
