#pragma once
// The arguments of the nutation terms four at a time, for processors with AVX2 and FMA (the
// caller checks). Each is Σ multiplier·argument in the terms' own order, products and sums
// rounded one by one, then reduced by std::fmod(x, 2π) exactly: the same bits as the scalar loop.
#include <cstddef>
#include <cstdint>

namespace quorin_core::nutation_arguments {

// arg[j] = fmod(Σk n[k][j]·a[k], 2π) for j < count.
void lunisolar_fma(const double* const (&n)[5], const double (&a)[5], std::size_t count, double* arg);

// arg[j] = fmod(Σk n[k][j]·args[index[k][j]], 2π) for j < count.
void planetary_fma(const double* const (&n)[6], const std::int32_t* const (&index)[6], const double* args,
                   std::size_t count, double* arg);

}  // namespace quorin_core::nutation_arguments
