#pragma once
// Earth-orientation parameters: the front callers use.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_coords/eop/interpolate.hpp"
#include "quorin_coords/eop/record.hpp"

namespace quorin_coords::eop {

class EopProvider {
 public:
  // Over the built-in C04 + finals series.
  static CoordResult<EopProvider> bundled();
  static CoordResult<EopProvider> bundled_c04();
  // Fails on an empty list.
  static CoordResult<EopProvider> from_records(std::vector<EopRecord> records);
  static CoordResult<EopProvider> from_finals_str(std::string_view text);

  CoordResult<EopParameters> get(double mjd) const { return interpolator_.get(mjd); }
  std::optional<std::pair<double, double>> time_span() const { return interpolator_.time_span(); }

  const EopInterpolator& interpolator() const { return interpolator_; }

 private:
  explicit EopProvider(EopInterpolator i) : interpolator_(std::move(i)) {}
  EopInterpolator interpolator_;
};

}  // namespace quorin_coords::eop
