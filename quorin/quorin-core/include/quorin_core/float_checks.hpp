#pragma once
#include <cstdint>
#include <string_view>

namespace quorin_core {

// Distance in representable doubles between a and b (-0 and +0 are one apart).
std::uint64_t ulp_distance(double a, double b);

// Stop the program when a and b are more than max_ulps apart; both zero always passes.
void assert_ulp_le(double a, double b, std::uint64_t max_ulps, std::string_view context);
void assert_float_eq(double a, double b, std::uint64_t max_ulps);

}  // namespace quorin_core
