#pragma once
// The TDB−TT series table.
// References: L. Fairhead & P. Bretagnon, "An analytical formula for the time transformation
//   TB-TT", A&A 229, 240, 1990.
#include <array>

namespace quorin_time::constants {

// One term of the Fairhead & Bretagnon TDB−TT series.
struct FairhdRow {
  double amplitude;  // seconds
  double frequency;  // radians per Julian millennium
  double phase;      // radians
};

// Rows 0–473 multiply t⁰, 474–678 t¹, 679–763 t², 764–783 t³, 784–786 t⁴.
extern const std::array<FairhdRow, 787> FAIRHD;

inline constexpr std::size_t FAIRHD_BLOCK_START[6] = {0, 474, 679, 764, 784, 787};

}  // namespace quorin_time::constants
