#pragma once
// Precession entry points on TT, tagged with their model; also members of TT
// (precession_iau2000, precession_iau2006).
#include <cstdint>

#include "quorin_core/precession.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_time {

// `model` is 1 IAU 2000, 2 IAU 2006.
struct PrecessionResult {
  quorin_core::PrecessionMatrices matrices;
  std::uint8_t model;

  friend bool operator==(const PrecessionResult&, const PrecessionResult&) = default;
};

namespace precession {
namespace iau2000 {
TimeResult<PrecessionResult> calculate(const TT& tt);
}
namespace iau2006 {
TimeResult<PrecessionResult> calculate(const TT& tt);
}
}  // namespace precession

}  // namespace quorin_time
