/*
 * Evaluates the Chebyshev series of one SPK type 2 record: the value by the Clenshaw recurrence,
 * and the derivative through second-kind polynomials scaled by the record's radius.
 * evaluate_position_velocity applies both to the X, Y and Z blocks.
 */
#include "quorin_ephemeris/spk_chebyshev.hpp"

#include "base/result.hpp"

namespace quorin_ephemeris::chebyshev {

std::expected<double, SpkError> evaluate_chebyshev(std::span<const double> c, std::size_t n, double x) {
  if (n == 0) return std::unexpected(SpkError::invalid_data("Empty coefficient array"));
  if (c.size() < n) return std::unexpected(SpkError::invalid_data("Insufficient coefficients"));
  double b = 0.0;
  double b_prev = 0.0;
  // Runs from the top coefficient down to 1, and n=1 skips it; with n=2 it sets b=c1, so the
  // result is x·c1 + c0.
  for (std::size_t k = n - 1; k >= 1; --k) {
    const double next = 2.0 * x * b - b_prev + c[k];
    b_prev = b;
    b = next;
  }
  return x * b - b_prev + c[0];
}

std::expected<double, SpkError> evaluate_chebyshev_derivative(std::span<const double> c, std::size_t n, double x,
                                                              double radius) {
  // A single coefficient is a constant, so its derivative is zero.
  if (n <= 1) return 0.0;
  if (c.size() < n) return std::unexpected(SpkError::invalid_data("Insufficient coefficients"));
  // Second-kind polynomials: T_k' = k·U_{k−1}.
  double u_prev = 0.0;  // U_{k−2}; U_{−1} = 0 makes U_1 = 2x follow from the recurrence
  double u = 1.0;       // U_{k−1}
  double sum = 0.0;
  for (std::size_t k = 1; k < n; ++k) {
    // With n=3 the sum is c1 + 4x·c2, the derivative of c1·T1 + c2·T2.
    sum += static_cast<double>(k) * c[k] * u;
    const double u_next = 2.0 * x * u - u_prev;
    u_prev = u;
    u = u_next;
  }
  return sum / radius;
}

std::expected<SpkState, SpkError> evaluate_position_velocity(std::span<const double> cx, std::span<const double> cy,
                                                             std::span<const double> cz, std::size_t n, double x,
                                                             double radius) {
  SpkState s;
  // Positions come first, so an empty array reports an error before the derivative's n<=1 shortcut
  // can return 0.
  s.position.x = BASE_TRY(evaluate_chebyshev(cx, n, x));
  s.position.y = BASE_TRY(evaluate_chebyshev(cy, n, x));
  s.position.z = BASE_TRY(evaluate_chebyshev(cz, n, x));
  s.velocity.x = BASE_TRY(evaluate_chebyshev_derivative(cx, n, x, radius));
  s.velocity.y = BASE_TRY(evaluate_chebyshev_derivative(cy, n, x, radius));
  s.velocity.z = BASE_TRY(evaluate_chebyshev_derivative(cz, n, x, radius));
  return s;
}

}  // namespace quorin_ephemeris::chebyshev
