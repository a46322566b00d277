#pragma once
// Sines and cosines of many angles at once, for the series. Where the processor has AVX2 and
// FMA they come from SLEEF's vector functions with a 1-ULP error bound, four at a time (eight
// at a time where it also has AVX-512F, with the same bits); elsewhere from the C library one
// at a time. The choice is made once, at the first call, and
// holds for the whole run, so a value never depends on which path computed a neighbour.
#include <cstddef>

namespace quorin_core::wide {

// s[i] = sin x[i], c[i] = cos x[i] for i < n. The arrays may not overlap.
void sincos(const double* x, double* s, double* c, std::size_t n);

// s[i] = sin x[i] for i < n. The arrays may not overlap.
void sin(const double* x, double* s, std::size_t n);

// x[i] brought into about [−π, π] by whole turns, within a few 1e-16 rad of the exact
// remainder (2π is taken in three parts); |x[i]| ≥ 1e7 and non-finite values stay as they are.
// The vector functions take their short path only when all four angles are small.
void reduce_two_pi(double* x, std::size_t n);

// Whether the vector functions are in use, and whether eight lanes at a time.
bool vector_functions();
bool eight_lane_functions();

// The two paths, for comparing them; `sincos` calls one of them.
void sincos_scalar(const double* x, double* s, double* c, std::size_t n);
void sincos_avx2(const double* x, double* s, double* c, std::size_t n);  // only where AVX2 and FMA run
void sin_scalar(const double* x, double* s, std::size_t n);
void sin_avx2(const double* x, double* s, std::size_t n);  // only where AVX2 and FMA run
void sincos_avx512(const double* x, double* s, double* c, std::size_t n);  // only where AVX-512F runs too
void sin_avx512(const double* x, double* s, std::size_t n);                // only where AVX-512F runs too

}  // namespace quorin_core::wide
