#pragma once
// EOP at any date from daily records: exact lookup, or linear / five-point Lagrange
// interpolation between records no more than `max_gap` days apart.
#include <optional>
#include <utility>
#include <vector>

#include "quorin_coords/eop/record.hpp"

namespace quorin_coords::eop {

class EopInterpolator {
 public:
  // Sorts the records by date (stable); an empty list is accepted.
  static EopInterpolator create(std::vector<EopRecord> records);

  // Adds records; of several with the same date the earliest held one is kept.
  void extend(std::vector<EopRecord> records);

  std::optional<std::pair<double, double>> time_span() const;
  CoordResult<EopParameters> get(double mjd) const;

  const std::vector<EopRecord>& records() const { return records_; }

  double max_gap = 5.0;   // days
  bool lagrange = false;  // false: linear

 private:
  std::vector<EopRecord> records_;
};

}  // namespace quorin_coords::eop
