// Built with AVX2 and FMA enabled and entered only once the processor is known to have them.
// Nothing here may be an inline function shared with other files (see the AVX2 sine file).
#include "nutation_arguments.hpp"

#include "fmod_two_pi.hpp"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cmath>

namespace quorin_core::nutation_arguments {

namespace {

constexpr double Y = 6.283185307179586;  // 2π as the series' double
constexpr double INV_Y = 1.0 / Y;

// The same for four sums, the corrections chosen lane by lane.
void reduce_four(__m256d x, double* out) {
  const __m256d y = _mm256_set1_pd(Y);
  const __m256d q0 = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(INV_Y)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), q0);
  if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p40), _CMP_LT_OQ)) != 0xF) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, x);
    for (int i = 0; i < 4; ++i) out[i] = fmod_two_pi(lanes[i]);
    return;
  }
  const __m256d zero = _mm256_setzero_pd();
  const __m256d r0 = _mm256_fnmadd_pd(q0, y, x);
  const __m256d positive = _mm256_cmp_pd(x, zero, _CMP_GE_OQ);
  // A quotient one too large leaves a remainder of the wrong sign, one too small a whole turn.
  const __m256d over =
      _mm256_blendv_pd(_mm256_cmp_pd(r0, zero, _CMP_GT_OQ), _mm256_cmp_pd(r0, zero, _CMP_LT_OQ), positive);
  const __m256d under = _mm256_blendv_pd(_mm256_cmp_pd(r0, _mm256_sub_pd(zero, y), _CMP_LE_OQ),
                                         _mm256_cmp_pd(r0, y, _CMP_GE_OQ), positive);
  const __m256d step = _mm256_blendv_pd(_mm256_set1_pd(-1.0), _mm256_set1_pd(1.0), positive);
  __m256d q = _mm256_blendv_pd(q0, _mm256_sub_pd(q0, step), over);
  q = _mm256_blendv_pd(q, _mm256_add_pd(q0, step), under);
  const __m256d r = _mm256_fnmadd_pd(q, y, x);
  const __m256d signed_zero = _mm256_and_pd(x, _mm256_set1_pd(-0.0));
  _mm256_storeu_pd(out, _mm256_blendv_pd(r, signed_zero, _mm256_cmp_pd(r, zero, _CMP_EQ_OQ)));
}

}  // namespace

void lunisolar_fma(const double* const (&n)[5], const double (&a)[5], std::size_t count, double* arg) {
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    __m256d sum = _mm256_mul_pd(_mm256_loadu_pd(n[0] + j), _mm256_set1_pd(a[0]));
    for (std::size_t k = 1; k < 5; ++k)
      sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(n[k] + j), _mm256_set1_pd(a[k])));
    reduce_four(sum, arg + j);
  }
  for (; j < count; ++j) {
    double sum = n[0][j] * a[0];
    for (std::size_t k = 1; k < 5; ++k) sum += n[k][j] * a[k];
    arg[j] = fmod_two_pi(sum);
  }
}

void planetary_fma(const double* const (&n)[6], const std::int32_t* const (&index)[6], const double* args,
                   std::size_t count, double* arg) {
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const auto value = [&](std::size_t k) {
      const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index[k] + j));
      const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
      return _mm256_mul_pd(_mm256_loadu_pd(n[k] + j), _mm256_mask_i32gather_pd(_mm256_setzero_pd(), args, at, all, 8));
    };
    __m256d sum = value(0);
    for (std::size_t k = 1; k < 6; ++k) sum = _mm256_add_pd(sum, value(k));
    reduce_four(sum, arg + j);
  }
  for (; j < count; ++j) {
    double sum = n[0][j] * args[index[0][j]];
    for (std::size_t k = 1; k < 6; ++k) sum += n[k][j] * args[index[k][j]];
    arg[j] = fmod_two_pi(sum);
  }
}

}  // namespace quorin_core::nutation_arguments
#else
namespace quorin_core::nutation_arguments {
void lunisolar_fma(const double* const (&)[5], const double (&)[5], std::size_t, double*) {}
void planetary_fma(const double* const (&)[6], const std::int32_t* const (&)[6], const double*, std::size_t, double*) {}
}  // namespace quorin_core::nutation_arguments
#endif
