#pragma once
// ELP/MPP02 coefficient tables (truncated to amplitudes of at least 0.001″ or 0.001 km, in order
// of decreasing amplitude within each series and group), compiled into the program.
// References: J. Chapront & G. Francou, "The lunar theory ELP revisited. Introduction of new
//   planetary perturbations", A&A 404, 735, 2003.
#include <cstdint>

namespace quorin_ephemeris {

// Main problem: terms A·sin(i1·D + i2·F + i3·l + i4·l′), stored column by column.
struct ElpMainSeries {
  std::uint32_t count;
  const std::int8_t* i;  // i1 of every term, then i2, i3, i4
  const double* a;       // arcseconds (longitude, latitude) or kilometres (distance)
};

// Perturbations of one power k of t: terms A·t^k·sin(Σ ij·argj + φ) over the thirteen arguments
// D, F, l, l′, Me, V, T, Ma, J, S, U, N, ζ. Only the arguments whose multiplier is non-zero in
// some term of the group have a column.
struct ElpPertGroup {
  std::uint32_t count;
  std::uint8_t power;  // k, at most 4
  std::uint8_t n_columns;
  std::uint8_t columns[13];  // argument index (0-based) of each column, ascending
  const std::int8_t* i;      // the columns one after the other, `count` each
  const double* a;           // A ≥ 0
  const double* phase;       // φ, radians
};

struct ElpPertSeries {
  ElpPertGroup groups[4];  // k = 0, 1, 2, 3
};

namespace elpmpp02_tables {
extern const ElpMainSeries MAIN[3];  // longitude, latitude, distance
extern const ElpPertSeries PERT[3];
}  // namespace elpmpp02_tables

}  // namespace quorin_ephemeris
