#include "quorin_ephemeris/moon.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/instant_memo.hpp"
#include "quorin_core/wide_trig.hpp"
#include "quorin_ephemeris/elpmpp02.hpp"

namespace quorin_ephemeris {

namespace wide = quorin_core::wide;

namespace {

using quorin_core::Vector3;
using Poly = std::array<double, 5>;

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::PI;
using quorin_core::RAD_TO_ARCSEC;
constexpr double RA0 = 0.9999999498265191;        // scale of the distances to DE405
using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

constexpr double dms(double d, double m, double s) { return d * 3600.0 + m * 60.0 + s; }

// Fit corrections, arcseconds: ΔW1⁰, ΔW1¹, ΔW1², ΔW2⁰, ΔW3⁰, ΔT⁰, ΔT¹, Δϖ′, then the secular
// corrections δW1³, δW1⁴, δW2², δW2³, δW3², δW3³ (DE405 only).
struct FitCorrections {
  double w1_0, w1_1, w1_2, w2_0, w3_0, t_0, t_1, varpi;
  double w1_3, w1_4, w2_2, w2_3, w3_2, w3_3;
};

constexpr FitCorrections LLR_FIT{-0.10525, -0.32311, -0.03794, 0.16826, -0.10760, -0.04012, 0.01442,
                                 -0.04854, 0.0,      0.0,      0.0,     0.0,      0.0,      0.0};
constexpr FitCorrections DE405_FIT{-0.07008,    -0.35106,    -0.03743,    0.20794,     -0.07215,
                                   -0.00033,    0.00732,     -0.00749,    -0.00018865, -0.00001024,
                                   +0.00470602, -0.00025213, -0.00261070, -0.00010712};

constexpr Poly radians(Poly arcsec) {
  for (double& c : arcsec) c *= ARCSEC_TO_RAD;
  return arcsec;
}

constexpr Poly minus(const Poly& a, const Poly& b) {
  Poly r{};
  for (std::size_t k = 0; k < 5; ++k) r[k] = a[k] - b[k];
  return r;
}

constexpr ElpArgumentSet make_arguments(const FitCorrections& f) {
  const Poly w1 = radians({dms(218, 18, 59.95571) + f.w1_0, 1732559343.73604 + f.w1_1, -6.8084 + f.w1_2,
                           0.0066040 + f.w1_3, -0.00003169 + f.w1_4});
  const Poly w2 = radians(
      {dms(83, 21, 11.67475) + f.w2_0, 14643420.3171 + 0.08017, -38.2631 + f.w2_2, -0.045047 + f.w2_3, 0.00021301});
  const Poly w3 = radians(
      {dms(125, 2, 40.39816) + f.w3_0, -6967919.5383 - 0.04317, 6.3590 + f.w3_2, 0.0076250 + f.w3_3, -0.00003586});
  const Poly t = radians({dms(100, 27, 59.13885) + f.t_0, 129597742.29300 + f.t_1, -0.0202, 0.0000090, 0.00000015});
  const Poly varpi = radians({dms(102, 56, 14.45766) + f.varpi, 1161.24342, 0.529265, -0.00011814, 0.000011379});

  ElpArgumentSet set{};
  set.w1 = w1;
  Poly d = minus(w1, t);
  d[0] += PI;
  set.args[0] = d;
  set.args[1] = minus(w1, w3);
  set.args[2] = minus(w1, w2);
  set.args[3] = minus(t, varpi);
  set.args[4] = radians({dms(252, 15, 3.216919), 538101628.66888, 0, 0, 0});
  set.args[5] = radians({dms(181, 58, 44.758419), 210664136.45777, 0, 0, 0});
  set.args[6] = radians({dms(100, 27, 59.138850), 129597742.29300, 0, 0, 0});
  set.args[7] = radians({dms(355, 26, 3.642778), 68905077.65936, 0, 0, 0});
  set.args[8] = radians({dms(34, 21, 5.379392), 10925660.57335, 0, 0, 0});
  set.args[9] = radians({dms(50, 4, 38.902495), 4399609.33632, 0, 0, 0});
  set.args[10] = radians({dms(314, 3, 4.354234), 1542482.57845, 0, 0, 0});
  set.args[11] = radians({dms(304, 20, 56.808371), 786547.89700, 0, 0, 0});
  // ζ: W1 with the precession in longitude added to its mean motion.
  set.args[12] = radians({dms(218, 18, 59.95571) + f.w1_0, 1732559343.73604 + f.w1_1 + 5028.79695, -6.8084 + f.w1_2,
                          0.0066040 + f.w1_3, -0.00003169 + f.w1_4});
  return set;
}

constexpr ElpArgumentSet LLR_ARGUMENTS = make_arguments(LLR_FIT);
constexpr ElpArgumentSet DE405_ARGUMENTS = make_arguments(DE405_FIT);

// Powers 1, t, t², t³, t⁴ of the time in centuries.
struct Powers {
  double p[5];
};

double poly_value(const Poly& c, const Powers& tp) {
  return c[0] * tp.p[0] + c[1] * tp.p[1] + c[2] * tp.p[2] + c[3] * tp.p[3] + c[4] * tp.p[4];
}

double poly_rate(const Poly& c, const Powers& tp) {
  return c[1] * tp.p[0] + 2.0 * c[2] * tp.p[1] + 3.0 * c[3] * tp.p[2] + 4.0 * c[4] * tp.p[3];
}

struct SumAndRate {
  double sum = 0.0;
  double rate = 0.0;
};

// Terms go in blocks: the arguments (and their rates) of a whole block first, a loop over
// terms that the compiler vectorises, then their sines and cosines all at once, then the sums
// in stored order. The position alone takes the cosines too, so that it is the position part of
// the state bit for bit.
constexpr std::size_t BLOCK = 128;
constexpr std::size_t TILE = 4;

struct Block {
  alignas(16) double m[13][BLOCK];  // multipliers as doubles, converted once per block
  alignas(16) double c[5][BLOCK];
  alignas(32) double arg[BLOCK];
  alignas(32) double rate[BLOCK];
  alignas(32) double sin[BLOCK];
  alignas(32) double cos[BLOCK];
};

// Per term: the value Σk ck·t^k of its argument polynomial and the rate Σk k·ck·t^(k−1). The
// caller then adds π/2 (distance series) or the term's phase φ (perturbations).
// Built for AVX2 as well, picked at load time; products and sums are never fused, so both give
// the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORIN_MOON_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define QUORIN_MOON_CLONES
#endif

QUORIN_MOON_CLONES void finish_arguments(Block& b, const double* const (&c)[5], std::size_t n, const Powers& tp,
                                         bool rates) {
  for (std::size_t i = 0; i < n; ++i)
    b.arg[i] = c[0][i] * tp.p[0] + c[1][i] * tp.p[1] + c[2][i] * tp.p[2] + c[3][i] * tp.p[3] + c[4][i] * tp.p[4];
  if (rates)
    for (std::size_t i = 0; i < n; ++i)
      b.rate[i] = c[1][i] * tp.p[0] + 2.0 * c[2][i] * tp.p[1] + 3.0 * c[3][i] * tp.p[2] + 4.0 * c[4][i] * tp.p[3];
}

// The argument polynomials of the main terms [base, base + n) into b.c.
void form_main_block(const ElpMainSeries& series, const ElpArgumentSet& args, std::size_t base, std::size_t n,
                     Block& b) {
  const std::size_t count = series.count;
  for (std::size_t j = 0; j < 4; ++j) {
    const std::int8_t* m = series.i + j * count + base;
    for (std::size_t i = 0; i < n; ++i) b.m[j][i] = static_cast<double>(m[i]);
  }
  for (std::size_t k = 0; k < 5; ++k) {
    const double d = args.args[0][k], f = args.args[1][k], l = args.args[2][k], lp = args.args[3][k];
    for (std::size_t i = 0; i < n; ++i) b.c[k][i] = b.m[0][i] * d + b.m[1][i] * f + b.m[2][i] * l + b.m[3][i] * lp;
  }
}

// The same for the perturbation terms [base, base + n) of a group.
void form_pert_block(const ElpPertGroup& group, const ElpArgumentSet& args, std::size_t base, std::size_t n, Block& b) {
  const std::size_t count = group.count;
  // Multipliers as doubles, the last tile padded with zeros.
  const std::size_t padded = (n + TILE - 1) / TILE * TILE;
  for (std::size_t col = 0; col < group.n_columns; ++col) {
    const std::int8_t* m = group.i + col * count + base;
    for (std::size_t i = 0; i < n; ++i) b.m[col][i] = static_cast<double>(m[i]);
    for (std::size_t i = n; i < padded; ++i) b.m[col][i] = 0.0;
  }
  // The polynomial of each term's argument, Σj ij·argj coefficient by coefficient, summed in
  // ascending j from 0.0, a tile of terms at a time in registers. The planetary arguments
  // (Me … N) are linear: their higher coefficients are zero and would add only zero products.
  for (std::size_t i0 = 0; i0 < padded; i0 += TILE) {
    double acc[5][TILE] = {};
    for (std::size_t col = 0; col < group.n_columns; ++col) {
      const std::size_t j = group.columns[col];
      const double* m = b.m[col] + i0;
      const std::array<double, 5>& coef = args.args[j];
      if (j >= 4 && j <= 11) {
#pragma GCC unroll 2
        for (std::size_t p = 0; p < 2; ++p)
#pragma GCC unroll 4
          for (std::size_t t = 0; t < TILE; ++t) acc[p][t] += m[t] * coef[p];
      } else {
#pragma GCC unroll 5
        for (std::size_t p = 0; p < 5; ++p)
#pragma GCC unroll 4
          for (std::size_t t = 0; t < TILE; ++t) acc[p][t] += m[t] * coef[p];
      }
    }
#pragma GCC unroll 5
    for (std::size_t p = 0; p < 5; ++p)
#pragma GCC unroll 4
      for (std::size_t t = 0; t < TILE; ++t) b.c[p][i0 + t] = acc[p][t];
  }
}

// Every term's argument polynomial depends on the fit alone. It is formed once per run, by the
// same loops and so to the same bits, and read back at every evaluation. Should the tables ever
// outgrow the room here, the polynomials are formed at each evaluation as before.
constexpr std::size_t MAX_TERMS = 4096;

struct TermPolynomials {
  bool complete = false;
  std::size_t main_offset[3] = {};
  std::size_t pert_offset[3][4] = {};
  double c[5][MAX_TERMS] = {};
};

void fill_polynomials(TermPolynomials& t, ElpFit fit) {
  const ElpArgumentSet& args = elp_arguments(fit);
  Block b;
  std::size_t offset = 0;
  const auto keep = [&](std::size_t at, std::size_t n) {
    for (std::size_t k = 0; k < 5; ++k)
      for (std::size_t i = 0; i < n; ++i) t.c[k][at + i] = b.c[k][i];
  };
  for (std::size_t s = 0; s < 3; ++s) {
    const ElpMainSeries& series = elpmpp02_tables::MAIN[s];
    if (series.count > MAX_TERMS - offset) return;
    t.main_offset[s] = offset;
    for (std::size_t base = 0; base < series.count; base += BLOCK) {
      const std::size_t n = std::min(BLOCK, series.count - base);
      form_main_block(series, args, base, n, b);
      keep(offset + base, n);
    }
    offset += series.count;
    for (std::size_t g = 0; g < 4; ++g) {
      const ElpPertGroup& group = elpmpp02_tables::PERT[s].groups[g];
      if (group.count > MAX_TERMS - offset) return;
      t.pert_offset[s][g] = offset;
      for (std::size_t base = 0; base < group.count; base += BLOCK) {
        const std::size_t n = std::min(BLOCK, group.count - base);
        form_pert_block(group, args, base, n, b);
        keep(offset + base, n);
      }
      offset += group.count;
    }
  }
  t.complete = true;
}

const TermPolynomials& term_polynomials(ElpFit fit) {
  static TermPolynomials tables[2];
  static const bool filled = [] {
    fill_polynomials(tables[0], ElpFit::Llr);
    fill_polynomials(tables[1], ElpFit::De405);
    return true;
  }();
  (void)filled;
  return tables[fit == ElpFit::De405 ? 1 : 0];
}

// The coefficient rows of terms [base, base + n): from the table when it holds them, else
// formed into the block.
struct Rows {
  const double* c[5];
};

Rows table_rows(const TermPolynomials& t, std::size_t at) {
  return {{t.c[0] + at, t.c[1] + at, t.c[2] + at, t.c[3] + at, t.c[4] + at}};
}

Rows block_rows(const Block& b) { return {{b.c[0], b.c[1], b.c[2], b.c[3], b.c[4]}}; }

template <bool Rates>
SumAndRate evaluate_main(const ElpMainSeries& series, const ElpArgumentSet& args, const TermPolynomials& polys,
                         std::size_t s, const Powers& tp, bool cosine) {
  SumAndRate out;
  Block b;
  const std::size_t count = series.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    Rows rows;
    if (polys.complete) {
      rows = table_rows(polys, polys.main_offset[s] + base);
    } else {
      form_main_block(series, args, base, n, b);
      rows = block_rows(b);
    }
    finish_arguments(b, rows.c, n, tp, Rates);
    if (cosine)
      for (std::size_t i = 0; i < n; ++i) b.arg[i] += quorin_core::HALF_PI;
    wide::reduce_two_pi(b.arg, n);
    wide::sincos(b.arg, b.sin, b.cos, n);
    const double* a = series.a + base;
    for (std::size_t i = 0; i < n; ++i) {
      out.sum += a[i] * b.sin[i];
      if constexpr (Rates) out.rate += a[i] * b.cos[i] * b.rate[i];
    }
  }
  return out;
}

template <bool Rates>
SumAndRate evaluate_pert(const ElpPertSeries& series, const ElpArgumentSet& args, const TermPolynomials& polys,
                         std::size_t s, const Powers& tp) {
  SumAndRate out;
  Block b;
  for (std::size_t g = 0; g < 4; ++g) {
    const ElpPertGroup& group = series.groups[g];
    const std::size_t count = group.count;
    const std::size_t k = group.power;
    const double tk = tp.p[k];
    const double tk1 = k >= 1 ? tp.p[k - 1] : 0.0;
    const double kd = static_cast<double>(k);
    for (std::size_t base = 0; base < count; base += BLOCK) {
      const std::size_t n = std::min(BLOCK, count - base);
      Rows rows;
      if (polys.complete) {
        rows = table_rows(polys, polys.pert_offset[s][g] + base);
      } else {
        form_pert_block(group, args, base, n, b);
        rows = block_rows(b);
      }
      finish_arguments(b, rows.c, n, tp, Rates);
      const double* phase = group.phase + base;
      for (std::size_t i = 0; i < n; ++i) b.arg[i] += phase[i];
      wide::reduce_two_pi(b.arg, n);
      wide::sincos(b.arg, b.sin, b.cos, n);
      const double* a = group.a + base;
      for (std::size_t i = 0; i < n; ++i) {
        const double s = b.sin[i];
        out.sum += a[i] * tk * s;
        if constexpr (Rates) {
          out.rate += a[i] * tk * b.cos[i] * b.rate[i];
          if (k >= 1) out.rate += kd * a[i] * tk1 * s;
        }
      }
    }
  }
  return out;
}

// Laskar's precession of the ecliptic, P and Q, and their derivatives per century.
struct EclipticPrecession {
  double p, q, dp, dq;
};

EclipticPrecession ecliptic_precession(double t) {
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
  return {1.0180391e-5 * t + 4.7020439e-7 * t2 - 5.417367e-10 * t3 - 2.507948e-12 * t4 + 4.63486e-15 * t5,
          -1.13469002e-4 * t + 1.2372674e-7 * t2 + 1.265417e-9 * t3 - 1.371808e-12 * t4 - 3.20334e-15 * t5,
          1.0180391e-5 + 9.4040878e-7 * t - 1.6252101e-9 * t2 - 1.0031792e-11 * t3 + 2.31743e-14 * t4,
          -1.13469002e-4 + 2.4745348e-7 * t + 3.796251e-9 * t2 - 5.487232e-12 * t3 - 1.60167e-14 * t4};
}

template <bool Rates>
std::array<double, 6> evaluate_impl(ElpFit fit, double days) {
  const ElpArgumentSet& args = elp_arguments(fit);
  const TermPolynomials& polys = term_polynomials(fit);
  const double t = days / DAYS_PER_JULIAN_CENTURY;
  Powers tp;
  tp.p[0] = 1.0;
  for (std::size_t k = 1; k < 5; ++k) tp.p[k] = tp.p[k - 1] * t;

  SumAndRate sums[3];
  for (std::size_t c = 0; c < 3; ++c) {
    const SumAndRate main = evaluate_main<Rates>(elpmpp02_tables::MAIN[c], args, polys, c, tp, c == 2);
    const SumAndRate pert = evaluate_pert<Rates>(elpmpp02_tables::PERT[c], args, polys, c, tp);
    sums[c] = {main.sum + pert.sum, main.rate + pert.rate};
  }
  const double lambda = poly_value(args.w1, tp) + sums[0].sum / RAD_TO_ARCSEC;
  const double beta = sums[1].sum / RAD_TO_ARCSEC;
  const double r = RA0 * sums[2].sum;

  const double cos_l = std::cos(lambda), sin_l = std::sin(lambda);
  const double cos_b = std::cos(beta), sin_b = std::sin(beta);
  const double rho_c = r * cos_b;
  const double X = rho_c * cos_l, Y = rho_c * sin_l, Z = r * sin_b;

  const EclipticPrecession pq = ecliptic_precession(t);
  const double P = pq.p, Q = pq.q;
  const double s = 2.0 * std::sqrt(1.0 - P * P - Q * Q);
  const double xx = 1.0 - 2.0 * P * P, xy = 2.0 * P * Q, xz = P * s;
  const double yy = 1.0 - 2.0 * Q * Q, yz = Q * s;
  const double zz = 1.0 - 2.0 * P * P - 2.0 * Q * Q;
  std::array<double, 6> out{};
  out[0] = xx * X + xy * Y + xz * Z;
  out[1] = xy * X + yy * Y - yz * Z;
  out[2] = -xz * X + yz * Y + zz * Z;
  if constexpr (Rates) {
    const double dlambda = poly_rate(args.w1, tp) + sums[0].rate / RAD_TO_ARCSEC;
    const double dbeta = sums[1].rate / RAD_TO_ARCSEC;
    const double dr = RA0 * sums[2].rate;
    const double drho_c = dr * cos_b - r * dbeta * sin_b;
    const double dX = drho_c * cos_l - dlambda * Y;
    const double dY = drho_c * sin_l + dlambda * X;
    const double dZ = dr * sin_b + r * dbeta * cos_b;
    const double dP = pq.dp, dQ = pq.dq;
    const double ds = -4.0 * (P * dP + Q * dQ) / s;
    const double dxx = -4.0 * P * dP, dxy = 2.0 * (dP * Q + P * dQ), dxz = dP * s + P * ds;
    const double dyy = -4.0 * Q * dQ, dyz = dQ * s + Q * ds;
    const double dzz = -4.0 * P * dP - 4.0 * Q * dQ;
    out[3] = (dxx * X + xx * dX + dxy * Y + xy * dY + dxz * Z + xz * dZ) / DAYS_PER_JULIAN_CENTURY;
    out[4] = (dxy * X + xy * dX + dyy * Y + yy * dY - dyz * Z - yz * dZ) / DAYS_PER_JULIAN_CENTURY;
    out[5] = (-dxz * X - xz * dX + dyz * Y + yz * dY + dzz * Z + zz * dZ) / DAYS_PER_JULIAN_CENTURY;
  }
  return out;
}

double day_count(const quorin_time::JulianDate& tdb) { return (tdb.jd1 - J2000) + tdb.jd2; }

}  // namespace

const ElpArgumentSet& elp_arguments(ElpFit fit) { return fit == ElpFit::De405 ? DE405_ARGUMENTS : LLR_ARGUMENTS; }

Vector3 elp_ecliptic_to_equator(const Vector3& v) {
  const double c = std::cos(ELP_OBLIQUITY_J2000), s = std::sin(ELP_OBLIQUITY_J2000);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// The Moon of one instant serves the Earth at that instant and the Moon itself; the calling
// thread remembers the last two by the exact day count.
std::array<double, 6> ElpMpp02Moon::evaluate(ElpFit fit, double days) {
  using Memo = quorin_core::InstantMemo<std::array<double, 6>, 2>;
  thread_local Memo memo;
  return memo.get(Memo::key(days, 0.0, static_cast<std::uint64_t>(fit)),
                  [&] { return evaluate_impl<true>(fit, days); });
}

Vector3 ElpMpp02Moon::evaluate_position(ElpFit fit, double days) {
  const std::array<double, 6> e = evaluate_impl<false>(fit, days);
  return {e[0], e[1], e[2]};
}

EphemerisResult<StateVector> ElpMpp02Moon::geocentric_state(const quorin_time::JulianDate& tdb) const {
  const std::array<double, 6> e = evaluate(fit, day_count(tdb));
  return StateVector{{e[0], e[1], e[2]}, {e[3], e[4], e[5]}};
}

EphemerisResult<Vector3> ElpMpp02Moon::geocentric_position(const quorin_time::JulianDate& tdb) const {
  return evaluate_position(fit, day_count(tdb));
}

EphemerisResult<StateVector> ElpMpp02Moon::geocentric_state_icrs(const quorin_time::JulianDate& tdb) const {
  const std::array<double, 6> e = evaluate(fit, day_count(tdb));
  return StateVector{elp_ecliptic_to_equator({e[0], e[1], e[2]}), elp_ecliptic_to_equator({e[3], e[4], e[5]})};
}

EphemerisResult<Vector3> ElpMpp02Moon::geocentric_position_icrs(const quorin_time::JulianDate& tdb) const {
  return elp_ecliptic_to_equator(evaluate_position(fit, day_count(tdb)));
}

}  // namespace quorin_ephemeris

#undef QUORIN_MOON_CLONES
