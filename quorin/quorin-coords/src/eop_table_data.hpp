#pragma once
// The compressed built-in series as the table generator emits them: zstd frames of seven
// column-major blocks of little-endian 32-bit deltas (MJD in 0.01 d, pole in µas, UT1−UTC and
// LOD in 0.1 µs, dX/dY in µas).
#include <cstddef>

namespace quorin_coords::eop::detail {

struct PackedEopSeries {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t count;
};

extern const PackedEopSeries C04_SERIES;
extern const PackedEopSeries FINALS_SERIES;

}  // namespace quorin_coords::eop::detail
