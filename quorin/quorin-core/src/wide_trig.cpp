#include "quorin_core/wide_trig.hpp"

#include <cmath>

namespace quorin_core::wide {

namespace {

bool have_avx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool use_vector() {
  static const bool chosen = have_avx2();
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
  if (use_vector())
    sincos_avx2(x, s, c, n);
  else
    sincos_scalar(x, s, c, n);
}

void sin(const double* x, double* s, std::size_t n) {
  if (use_vector())
    sin_avx2(x, s, n);
  else
    sin_scalar(x, s, n);
}

bool vector_functions() { return use_vector(); }

}  // namespace quorin_core::wide
