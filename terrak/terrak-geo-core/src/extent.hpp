#pragma once
// Small helpers the readers and the camera share.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "terrak_geo_core/tipos.hpp"

namespace terrak_geo_core::detail {

// The smallest box holding the positions added; fmin/fmax drop a NaN operand, so a NaN
// coordinate never widens or poisons the box.
struct Extent {
  double w = std::numeric_limits<double>::infinity();
  double s = std::numeric_limits<double>::infinity();
  double e = -std::numeric_limits<double>::infinity();
  double n = -std::numeric_limits<double>::infinity();

  void add(const Position& p) {
    w = std::fmin(w, p[0]);
    e = std::fmax(e, p[0]);
    s = std::fmin(s, p[1]);
    n = std::fmax(n, p[1]);
  }
  std::optional<BBox> box() const {
    if (!(w <= e) || !(s <= n)) return std::nullopt;
    return BBox{w, s, e, n};
  }
};

// The position at index ⌊n/2⌋, where line labels go.
inline std::optional<Position> middle(const std::vector<Position>& line) {
  if (line.empty()) return std::nullopt;
  return line[line.size() / 2];
}

}  // namespace terrak_geo_core::detail
