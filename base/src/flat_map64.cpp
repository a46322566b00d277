/*
 * Gives one random 64-bit seed per process, drawn once on first call.
 */
#include "base/flat_map64.hpp"

#include <random>

namespace base {

std::uint64_t flat_map_seed() {
  static const std::uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }();
  return seed;
}

}  // namespace base
