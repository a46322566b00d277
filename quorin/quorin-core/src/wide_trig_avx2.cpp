// Built with AVX2 and FMA enabled and entered only once the processor is known to have them.
// Nothing here may be an inline function shared with other files: the linker could keep this
// file's AVX2 copy for callers on any processor.
#include "quorin_core/wide_trig.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#include <sleef.h>

namespace quorin_core::wide {

// The last partial group goes through the same vector function, padded with zeros, so every
// angle gets the same function whatever its place in the array.
void sincos_avx2(const double* x, double* s, double* c, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(x + i));
    _mm256_storeu_pd(s + i, r.x);
    _mm256_storeu_pd(c + i, r.y);
  }
  if (i == n) return;
  alignas(32) double in[4] = {0.0, 0.0, 0.0, 0.0};
  alignas(32) double out_s[4], out_c[4];
  for (std::size_t k = 0; i + k < n; ++k) in[k] = x[i + k];
  const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_load_pd(in));
  _mm256_store_pd(out_s, r.x);
  _mm256_store_pd(out_c, r.y);
  for (std::size_t k = 0; i + k < n; ++k) {
    s[i + k] = out_s[k];
    c[i + k] = out_c[k];
  }
}

void sin_avx2(const double* x, double* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(s + i, Sleef_sind4_u10avx2(_mm256_loadu_pd(x + i)));
  if (i == n) return;
  alignas(32) double in[4] = {0.0, 0.0, 0.0, 0.0};
  alignas(32) double out[4];
  for (std::size_t k = 0; i + k < n; ++k) in[k] = x[i + k];
  _mm256_store_pd(out, Sleef_sind4_u10avx2(_mm256_load_pd(in)));
  for (std::size_t k = 0; i + k < n; ++k) s[i + k] = out[k];
}

}  // namespace quorin_core::wide
#else
namespace quorin_core::wide {
void sincos_avx2(const double* x, double* s, double* c, std::size_t n) { sincos_scalar(x, s, c, n); }
void sin_avx2(const double* x, double* s, std::size_t n) { sin_scalar(x, s, n); }
}  // namespace quorin_core::wide
#endif
