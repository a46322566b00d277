#pragma once
// Values the sky tests feed in.
#include <limits>

namespace sky_test {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace sky_test
