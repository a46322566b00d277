/*
 * Computes the sine and cosine of each element of an array through a routine picked on first use:
 * AVX2 when an x86-64 GCC-compatible build runs on a CPU that reports AVX2 and FMA, otherwise a
 * loop over std::sin and std::cos.
 */
#include "wide_trig.hpp"

#include <cmath>

namespace quorin_ephemeris::wide {

namespace {

using Path = void (*)(const double*, double*, double*, std::size_t);

Path choose() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return sincos_avx2;
#endif
  return sincos_scalar;
}

Path path() {
  // This local static is initialised once, on the first call, so the CPU is probed only then.
  static const Path chosen = choose();
  return chosen;
}

}  // namespace

void sincos_scalar(const double* x, double* s, double* c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = std::sin(x[i]);
    c[i] = std::cos(x[i]);
  }
}

void sincos(const double* x, double* s, double* c, std::size_t n) { path()(x, s, c, n); }

bool vector_functions() { return path() != sincos_scalar; }

}  // namespace quorin_ephemeris::wide
