#pragma once
// Chebyshev series of the first kind, as stored in SPK type 2 records.
#include <cstddef>
#include <expected>
#include <span>

#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/spk_error.hpp"

namespace quorin_ephemeris {

// Position in kilometres and velocity in kilometres per second, relative to the segment's
// centre, on the segment's axes.
struct SpkState {
  quorin_core::Vector3 position;
  quorin_core::Vector3 velocity;
};

namespace chebyshev {

// Σ c[k]·T_k(x) for k < n by Clenshaw's recurrence.
std::expected<double, SpkError> evaluate_chebyshev(std::span<const double> c, std::size_t n, double x);

// d/dt of the series when x = (t − mid)/radius: Σ k·c[k]·U_{k−1}(x) / radius.
std::expected<double, SpkError> evaluate_chebyshev_derivative(std::span<const double> c, std::size_t n, double x,
                                                              double radius);

// Values of x, y, z, then their derivatives, stopping at the first error.
std::expected<SpkState, SpkError> evaluate_position_velocity(std::span<const double> cx, std::span<const double> cy,
                                                             std::span<const double> cz, std::size_t n, double x,
                                                             double radius);

}  // namespace chebyshev
}  // namespace quorin_ephemeris
