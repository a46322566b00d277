#pragma once
// The light-time iterations of the apparent places stop once a pass moves the light time by less
// than this.

namespace quorin_validation::detail {

inline constexpr double LIGHT_TIME_TOLERANCE_DAYS = 1e-15;

}  // namespace quorin_validation::detail
