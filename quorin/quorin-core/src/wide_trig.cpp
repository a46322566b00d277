/*
 * Dispatches batch sine and sine-cosine to a scalar, four-lane or eight-lane implementation,
 * chosen once per process from the processor's features. It also reduces angles by 2π in place.
 * Either vector path needs AVX2 and FMA together, so AVX-512F alone never selects the eight-lane
 * path.
 */
#include "quorin_core/wide_trig.hpp"

#include <cmath>

namespace quorin_core::wide {

namespace {

using Lanes = double __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC then builds an AVX2 copy and a default copy of reduce_block and picks one at load time.
#define QUORIN_WIDE_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define QUORIN_WIDE_CLONES
#endif

// q·C1 and q·C2 are exact for |q| < 2^23 (C1 and C2 have 30 significant bits), so only the last
// two subtractions round. The vector and the scalar loop do the same operations, unfused.
QUORIN_WIDE_CLONES void reduce_block(double* x, std::size_t n) {
  constexpr double INV_TWO_PI = 0x1.45f306dc9c883p-3;
  constexpr double SHIFTER = 0x1.8p52;  // adding and removing it rounds to an integer
  constexpr double C1 = 0x1.921fb548p+2, C2 = -0x1.de973dc8p-29, C3 = -0x1.9d9cceba3f91fp-60;
  constexpr double LIMIT_SQUARED = 1e14;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes v;
    __builtin_memcpy(&v, x + i, sizeof v);
    // Adding SHIFTER pushes the fraction bits out, so in the default rounding mode q is v/2π
    // rounded to the nearest integer. For example, v = 7 gives q = 1 and r ≈ 0.7168.
    const Lanes q = (v * INV_TWO_PI + SHIFTER) - SHIFTER;
    const Lanes r = ((v - q * C1) - q * C2) - q * C3;
    // Only |v| < 1e7 is reduced, which keeps |q| near 1.6e6, below 2^23. Larger values, infinities
    // and NaN compare false and pass through unchanged.
    const Lanes out = v * v < LIMIT_SQUARED ? r : v;
    __builtin_memcpy(x + i, &out, sizeof out);
  }
  for (; i < n; ++i) {
    const double v = x[i];
    const double q = (v * INV_TWO_PI + SHIFTER) - SHIFTER;
    const double r = ((v - q * C1) - q * C2) - q * C3;
    x[i] = v * v < LIMIT_SQUARED ? r : v;
  }
}

enum class Path { Scalar, Avx2, Avx512 };

Path best_path() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return Path::Scalar;
  return __builtin_cpu_supports("avx512f") ? Path::Avx512 : Path::Avx2;
#else
  return Path::Scalar;
#endif
}

Path path() {
  // A function-local static, so the feature test runs only once, on the first call.
  static const Path chosen = best_path();
  return chosen;
}

}  // namespace

void sincos_scalar(const double* x, double* s, double* c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = std::sin(x[i]);
    c[i] = std::cos(x[i]);
  }
}

void sin_scalar(const double* x, double* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) s[i] = std::sin(x[i]);
}

void sincos(const double* x, double* s, double* c, std::size_t n) {
  switch (path()) {
    case Path::Avx512: return sincos_avx512(x, s, c, n);
    case Path::Avx2: return sincos_avx2(x, s, c, n);
    case Path::Scalar: return sincos_scalar(x, s, c, n);
  }
}

void sin(const double* x, double* s, std::size_t n) {
  switch (path()) {
    case Path::Avx512: return sin_avx512(x, s, n);
    case Path::Avx2: return sin_avx2(x, s, n);
    case Path::Scalar: return sin_scalar(x, s, n);
  }
}

void reduce_two_pi(double* x, std::size_t n) { reduce_block(x, n); }

bool vector_functions() { return path() != Path::Scalar; }

bool eight_lane_functions() { return path() == Path::Avx512; }

}  // namespace quorin_core::wide

#undef QUORIN_WIDE_CLONES
