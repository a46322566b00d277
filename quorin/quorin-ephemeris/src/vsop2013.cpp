#include "quorin_ephemeris/vsop2013.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/wide_trig.hpp"

namespace quorin_ephemeris {

namespace wide = quorin_core::wide;

namespace {

constexpr std::size_t MU = 13;
using quorin_core::DAYS_PER_JULIAN_MILLENNIUM;
using quorin_core::J2000;

// The sines and cosines of all the body's distinct phases. Each phase is the sum of mᵢ·λᵢ in
// ascending i from 0.0, formed for a block of phases at a time column by column (a loop the
// compiler vectorises); the columns left out hold only zero multipliers, and adding a zero
// product never changes a finite sum.
constexpr std::size_t BLOCK = 256;

// The loops over whole blocks of phases are built twice on x86-64, for AVX2 and for the
// baseline, and the loader picks the one the processor runs. Products and sums are never
// fused (-ffp-contract=off), so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORIN_BLOCK_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define QUORIN_BLOCK_CLONES
#endif

// Σ mᵢ·xᵢ for the phases [base, base + n) of the table.
QUORIN_BLOCK_CLONES void form_block(const Vsop2013PhaseTable& table, const double* x, std::size_t base, std::size_t n,
                                    double* out) {
  const std::size_t count = table.count;
  for (std::size_t i = 0; i < n; ++i) out[i] = 0.0;
  const std::int8_t* column = table.m;
  for (std::size_t col = 0; col < table.n_columns; ++col) {
    const std::size_t index = table.columns[col];
    const double l = x[index];
    if (index == MU) {
      const std::int32_t* m = table.mu + base;
      for (std::size_t i = 0; i < n; ++i) out[i] += static_cast<double>(m[i]) * l;
    } else {
      const std::int8_t* m = column + base;
      for (std::size_t i = 0; i < n; ++i) out[i] += static_cast<double>(m[i]) * l;
      column += count;
    }
  }
}

// Σ mᵢ·νᵢ of every phase of a body: its rate in radians per millennium, fixed by the tables and
// formed once per run.
const double* phase_rates(Vsop2013Body body) {
  using Rates = std::array<double, VSOP2013_MAX_PHASES>;
  static const std::array<Rates, 9> all = [] {
    std::array<Rates, 9> r{};
    for (std::size_t b = 0; b < 9; ++b) {
      const Vsop2013PhaseTable& table = *vsop2013_tables_of(static_cast<Vsop2013Body>(b)).phases;
      for (std::size_t base = 0; base < table.count; base += BLOCK)
        form_block(table, VSOP2013_FREQUENCIES.data(), base, std::min(BLOCK, table.count - base), r[b].data() + base);
    }
    return r;
  }();
  return all[static_cast<std::size_t>(body)].data();
}

// What the sums read of one phase φ with rate ν: sin φ, cos φ, ν·cos φ and −ν·sin φ. A term's
// coefficients (S, C, S, C) times these give its value in the first two lanes and its time
// derivative in the last two, so one product serves both and one load reads the phase.
using Lanes = double __attribute__((vector_size(32)));

QUORIN_BLOCK_CLONES void phase_lanes(const double* __restrict s, const double* __restrict c,
                                     const double* __restrict rate, std::size_t n, Lanes* __restrict out) {
  if (rate == nullptr) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Lanes{s[i], c[i], 0.0, 0.0};
    return;
  }
  // Four phases a turn, transposed by whole-register shuffles.
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes vs, vc, vr;
    __builtin_memcpy(&vs, s + i, sizeof vs);
    __builtin_memcpy(&vc, c + i, sizeof vc);
    __builtin_memcpy(&vr, rate + i, sizeof vr);
    const Lanes rc = vr * vc;
    const Lanes nrs = -(vr * vs);
    const Lanes even = __builtin_shufflevector(vs, vc, 0, 4, 2, 6);  // s0 c0 s2 c2
    const Lanes odd = __builtin_shufflevector(vs, vc, 1, 5, 3, 7);   // s1 c1 s3 c3
    const Lanes even_rate = __builtin_shufflevector(rc, nrs, 0, 4, 2, 6);
    const Lanes odd_rate = __builtin_shufflevector(rc, nrs, 1, 5, 3, 7);
    out[i] = __builtin_shufflevector(even, even_rate, 0, 1, 4, 5);
    out[i + 1] = __builtin_shufflevector(odd, odd_rate, 0, 1, 4, 5);
    out[i + 2] = __builtin_shufflevector(even, even_rate, 2, 3, 6, 7);
    out[i + 3] = __builtin_shufflevector(odd, odd_rate, 2, 3, 6, 7);
  }
  for (; i < n; ++i) out[i] = Lanes{s[i], c[i], rate[i] * c[i], -(rate[i] * s[i])};
}

// The lanes of every phase of the body at the arguments `arg`; without rates the derivative
// lanes are zero.
void evaluate_phases(const Vsop2013PhaseTable& table, const double* rates, const double (&arg)[17], Lanes* lanes) {
  alignas(32) double phase[BLOCK], s[BLOCK], c[BLOCK];
  const std::size_t count = table.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    form_block(table, arg, base, n, phase);
    wide::reduce_two_pi(phase, n);
    wide::sincos(phase, s, c, n);
    phase_lanes(s, c, rates == nullptr ? nullptr : rates + base, n, lanes + base);
  }
}

// Σ S·sin φ + C·cos φ over the series (the value) and Σ ν·(S·cos φ − C·sin φ) (its rate per
// millennium), in one pass in stored order. Each term's S·sin φ + C·cos φ is added to the
// value as one number, in the order and with the roundings of a term-by-term sum (products are
// never fused, so every processor gives the same bits).
QUORIN_BLOCK_CLONES void sum_series(const Vsop2013Series& series, const Lanes* lanes, double& value, double& rate) {
  Lanes sum = {0.0, 0.0, 0.0, 0.0};
  const double* sc = series.sc;
  const std::uint16_t* phase = series.phase;
  // Unrolled: the loop's own bookkeeping was a third of each term's instructions.
#pragma GCC unroll 4
  for (std::size_t i = 0; i < series.count; ++i) {
    const Lanes k = {sc[2 * i], sc[2 * i + 1], sc[2 * i], sc[2 * i + 1]};
    const Lanes p = k * lanes[phase[i]];
    sum += p + __builtin_shufflevector(p, p, 1, 0, 3, 2);
  }
  value = sum[0];
  rate = sum[2];
}

// The variable Σ tᵏ·Sₖ at t and its rate Σ k·tᵏ⁻¹·Sₖ + tᵏ·Sₖ′ (per millennium).
void evaluate_variable(const Vsop2013Variable& variable, double t, const Lanes* lanes, double& at, double& rate) {
  double value = 0.0, change = 0.0;
  double sum, sum_rate;
  if (variable.powers != nullptr) {
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      const Vsop2013PowerSeries& entry = variable.powers[i];
      sum_series(*entry.series, lanes, sum, sum_rate);
      const double k = static_cast<double>(entry.power);
      const double t_power = std::pow(t, k);
      value += t_power * sum;
      change += t_power * sum_rate;
      if (entry.power > 0) change += k * std::pow(t, k - 1.0) * sum;
    }
  } else {
    double t_power = 1.0, t_lower = 0.0;  // tᵏ and k·tᵏ⁻¹
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      sum_series(variable.series[i], lanes, sum, sum_rate);
      value += t_power * sum;
      change += t_power * sum_rate + t_lower * sum;
      t_lower = static_cast<double>(i + 1) * t_power;
      t_power *= t;
    }
  }
  at = value;
  rate = change;
}

}  // namespace

// λ reduced into [0, 2π). A remainder just below zero would round up to 2π itself when 2π is
// added; that value is the same angle as 0 and is returned as 0.
double vsop2013_reduce_longitude(double lambda) {
  const double r = std::fmod(lambda, quorin_core::TWO_PI);
  if (!(r < 0.0)) return r;  // also a NaN, which passes through
  const double shifted = r + quorin_core::TWO_PI;
  return shifted < quorin_core::TWO_PI ? shifted : 0.0;
}

Vsop2013Term Vsop2013Series::term(std::size_t i) const {
  Vsop2013Term t;
  t.s = s(i);
  t.c = c(i);
  const std::size_t k = phase[i];
  const std::int8_t* column = phases->m;
  for (std::size_t col = 0; col < phases->n_columns; ++col) {
    const std::size_t index = phases->columns[col];
    if (index == MU) {
      t.m[index] = phases->mu[k];
    } else {
      t.m[index] = column[k];  // NOLINT(bugprone-signed-char-misuse): a signed multiplier, not a character
      column += phases->count;
    }
  }
  return t;
}

const Vsop2013BodyTables& vsop2013_tables_of(Vsop2013Body body) {
  using namespace vsop2013_tables;
  switch (body) {
    case Vsop2013Body::Mercury: return MERCURY;
    case Vsop2013Body::Venus: return VENUS;
    case Vsop2013Body::Emb: return EMB;
    case Vsop2013Body::Mars: return MARS;
    case Vsop2013Body::Jupiter: return JUPITER;
    case Vsop2013Body::Saturn: return SATURN;
    case Vsop2013Body::Uranus: return URANUS;
    case Vsop2013Body::Neptune: return NEPTUNE;
    case Vsop2013Body::Pluto: return PLUTO;
  }
  return PLUTO;  // not reached: every enumerator is listed
}

namespace {

double millennia(const quorin_time::JulianDate& tdb) {
  return ((tdb.jd1 + tdb.jd2) - J2000) / DAYS_PER_JULIAN_MILLENNIUM;
}

void arguments(double t, double (&arg)[17]) {
  for (std::size_t i = 0; i < 17; ++i) arg[i] = VSOP2013_PHASES[i] + VSOP2013_FREQUENCIES[i] * t;
}

// The six variables at t (the mean longitude unreduced) and, with the rates, their derivatives
// per millennium.
void raw_elements(Vsop2013Body body, double t, bool with_rates, double (&v)[6], double (&rate)[6]) {
  const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
  double arg[17];
  arguments(t, arg);
  alignas(32) Lanes lanes[VSOP2013_MAX_PHASES];
  evaluate_phases(*tables.phases, with_rates ? phase_rates(body) : nullptr, arg, lanes);
  for (std::size_t i = 0; i < 6; ++i) evaluate_variable(tables.variables[i], t, lanes, v[i], rate[i]);
}

// Up to a few seconds either side the change is the derivative times the interval: within 1e-11
// of the difference for the fastest phases. Longer steps are evaluated date by date.
constexpr double MAX_DERIVATIVE_STEP_MILLENNIA = 1e-10;

}  // namespace

Vsop2013Elements vsop2013_elements(Vsop2013Body body, const quorin_time::JulianDate& tdb) {
  double v[6], rate[6];
  raw_elements(body, millennia(tdb), false, v, rate);
  return Vsop2013Elements{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]};
}

Vsop2013ElementsChange vsop2013_elements_change(Vsop2013Body body, const quorin_time::JulianDate& tdb,
                                                double step_days) {
  const double t = millennia(tdb);
  // The step in the series' own time argument: formed from the date it would lose the step's
  // low bits to the rounding of a Julian date near 2.4 million.
  const double dt = step_days / DAYS_PER_JULIAN_MILLENNIUM;
  double v[6], rate[6];
  if (!(std::fabs(dt) <= MAX_DERIVATIVE_STEP_MILLENNIA)) {
    double before[6], after[6];
    raw_elements(body, t - dt, false, before, rate);
    raw_elements(body, t + dt, false, after, rate);
    return {vsop2013_elements(body, tdb),
            {after[0] - before[0], after[1] - before[1], after[2] - before[2], after[3] - before[3],
             after[4] - before[4], after[5] - before[5]}};
  }
  raw_elements(body, t, true, v, rate);
  const double span = 2.0 * dt;
  return {{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]},
          {rate[0] * span, rate[1] * span, rate[2] * span, rate[3] * span, rate[4] * span, rate[5] * span}};
}

}  // namespace quorin_ephemeris

#undef QUORIN_BLOCK_CLONES
