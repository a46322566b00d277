#pragma once
// Units shared by the whole astronomy stack.

namespace quorin_core {

inline constexpr double AU_KM = 149597870.7;                        // astronomical unit
inline constexpr double SPEED_OF_LIGHT_AU_PER_DAY = 173.1446326846693;

}  // namespace quorin_core
