// Built with AVX-512F (and AVX2, FMA) enabled and entered only once the processor is known to
// have them. Nothing here may be an inline function shared with other files (see the AVX2 file).
//
// Eight lanes give the same bits as two four-lane calls: SLEEF evaluates each lane alike while
// every angle of a call is small, and only a call holding a huge or non-finite angle takes a
// path whose result depends on its neighbours. Such a group of eight goes through the four-lane
// function, so a value never depends on which of the two vector widths computed it.
#include "quorin_core/wide_trig.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#include <sleef.h>

namespace quorin_core::wide {

namespace {

// Far below where SLEEF leaves its short path; a NaN compares false and goes the four-lane way.
constexpr double SMALL = 15.0;

bool all_small(__m512d v) { return _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(SMALL), _CMP_LT_OQ) == 0xFF; }

}  // namespace

void sincos_avx512(const double* x, double* s, double* c, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m512d v = _mm512_loadu_pd(x + i);
    if (!all_small(v)) {
      sincos_avx2(x + i, s + i, c + i, 8);
      continue;
    }
    const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(v);
    _mm512_storeu_pd(s + i, r.x);
    _mm512_storeu_pd(c + i, r.y);
  }
  // The rest in groups of four from a multiple of eight, as the four-lane loop groups them.
  if (i < n) sincos_avx2(x + i, s + i, c + i, n - i);
}

void sin_avx512(const double* x, double* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m512d v = _mm512_loadu_pd(x + i);
    if (!all_small(v)) {
      sin_avx2(x + i, s + i, 8);
      continue;
    }
    _mm512_storeu_pd(s + i, Sleef_sind8_u10avx512f(v));
  }
  if (i < n) sin_avx2(x + i, s + i, n - i);
}

}  // namespace quorin_core::wide
#else
namespace quorin_core::wide {
void sincos_avx512(const double* x, double* s, double* c, std::size_t n) { sincos_scalar(x, s, c, n); }
void sin_avx512(const double* x, double* s, std::size_t n) { sin_scalar(x, s, n); }
}  // namespace quorin_core::wide
#endif
