#pragma once
// The epv00 Earth/Sun series, generated at build time from the published tables.
#include <array>
#include <cstddef>

namespace quorin_coords::aberration::detail {

// One row: amplitude A (au), phase B (rad), frequency C (rad per Julian year).
struct Epv00Term {
  double a, b, c;
};

struct Epv00Slice {
  std::size_t start, count;
};

extern const std::array<Epv00Term, 1951> EPV00_TERMS;
// In evaluation order: Earth x t⁰ t¹ t², Earth y …, Earth z …, then Sun x, y, z likewise.
extern const std::array<Epv00Slice, 18> EPV00_TABLES;

}  // namespace quorin_coords::aberration::detail
