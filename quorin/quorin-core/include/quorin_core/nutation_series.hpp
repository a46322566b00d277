#pragma once
// The IAU 2000A (MHB2000) nutation series, compiled in from the published tables.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quorin_core::series {

// Multipliers of (l, l', F, D, Om); coefficients in 0.1 microarcsecond: dpsi = (sp + spt·T)·sin + cp·cos,
// deps = (ce + cet·T)·cos + se·sin.
struct LunisolarTerm {
  std::int8_t n[5];
  double sp, spt, cp, ce, cet, se;
};

// Multipliers of (l, F, D, Om, Me, Ve, Ea, Ma, Ju, Sa, Ur, Ne, pA); coefficients in 0.1 microarcsecond:
// dpsi = sp·sin + cp·cos, deps = se·sin + ce·cos.
struct PlanetaryTerm {
  std::int8_t n[13];
  std::int32_t sp, cp, se, ce;
};

// In published order; the first 77 luni-solar terms are the IAU 2000B series.
extern const std::array<LunisolarTerm, 678> IAU2000A_LUNISOLAR;
extern const std::array<PlanetaryTerm, 687> IAU2000A_PLANETARY;

// The same series laid out for evaluation: multipliers and coefficients already converted to
// double, and for a planetary term only its non-zero multipliers (at most six), in their original
// order and padded with zeros at the end. Σ multiplier·argument then rounds exactly as the sum
// over all thirteen, since adding an exact zero to a non-zero partial sum changes nothing.
struct LunisolarEval {
  double n[5];
  double sp, spt, cp, ce, cet, se;
};

inline constexpr std::size_t PLANETARY_MAX_ARGUMENTS = 6;

struct PlanetaryEval {
  double n[PLANETARY_MAX_ARGUMENTS];
  std::uint8_t arg[PLANETARY_MAX_ARGUMENTS];  // index into the 13 arguments
  double sp, cp, se, ce;
};

extern const std::array<LunisolarEval, 678> IAU2000A_LUNISOLAR_EVAL;
extern const std::array<PlanetaryEval, 687> IAU2000A_PLANETARY_EVAL;

template <std::size_t N>
constexpr std::array<LunisolarEval, N> prepare_lunisolar(const std::array<LunisolarTerm, N>& terms) {
  std::array<LunisolarEval, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const LunisolarTerm& t = terms[i];
    for (std::size_t k = 0; k < 5; ++k) out[i].n[k] = t.n[k];
    out[i].sp = t.sp, out[i].spt = t.spt, out[i].cp = t.cp;
    out[i].ce = t.ce, out[i].cet = t.cet, out[i].se = t.se;
  }
  return out;
}

// Fails to compile (throw in a constant expression) when a term has more non-zero multipliers
// than the layout holds.
template <std::size_t N>
constexpr std::array<PlanetaryEval, N> prepare_planetary(const std::array<PlanetaryTerm, N>& terms) {
  std::array<PlanetaryEval, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const PlanetaryTerm& t = terms[i];
    std::size_t used = 0;
    for (std::size_t k = 0; k < 13; ++k) {
      if (t.n[k] == 0) continue;
      if (used == PLANETARY_MAX_ARGUMENTS) throw "planetary nutation term with too many arguments";
      out[i].n[used] = t.n[k];
      out[i].arg[used] = static_cast<std::uint8_t>(k);
      ++used;
    }
    out[i].sp = t.sp, out[i].cp = t.cp, out[i].se = t.se, out[i].ce = t.ce;
  }
  return out;
}

}  // namespace quorin_core::series
