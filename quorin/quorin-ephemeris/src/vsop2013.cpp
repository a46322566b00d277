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
using quorin_core::J2000;
using quorin_core::DAYS_PER_JULIAN_MILLENNIUM;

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

struct PhaseValues {
  double sin[VSOP2013_MAX_PHASES];
  double cos[VSOP2013_MAX_PHASES];
};

// Σ mᵢ·xᵢ for the phases [base, base + n) of the table.
QUORIN_BLOCK_CLONES void form_block(const Vsop2013PhaseTable& table, const double* x, std::size_t base, std::size_t n, double* out) {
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

void evaluate_phases(const Vsop2013PhaseTable& table, const double (&arg)[17], PhaseValues& out) {
  alignas(32) double phase[BLOCK];
  const std::size_t count = table.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    form_block(table, arg, base, n, phase);
    wide::sincos(phase, out.sin + base, out.cos + base, n);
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

// What the sums of a velocity read of one phase: its sine and its cosine at the date (AT), their
// halved sums (MEAN) and differences (CHANGE) between the dates dt after and dt before, one lane
// each (the fourth lane is zero). Side by side, one term's three sums read one cache line and add
// all lanes at once.
enum : std::size_t { AT = 0, MEAN = 1, CHANGE = 2 };
using Lanes = double __attribute__((vector_size(32)));
struct alignas(64) PhaseLanes {
  Lanes sin;
  Lanes cos;
};

// For δ = rate·dt: sin φ·cos δ, cos φ·cos δ, 2·cos φ·sin δ and −2·sin φ·sin δ. Formed from sin φ
// and cos φ directly, the difference keeps its own precision instead of being the small remainder
// of two nearly equal values. δ = dt·Σ mᵢ·νᵢ stays below 1e-3 rad for the steps used here, so
// sin δ and cos δ are their Taylor series to well beyond double precision.
QUORIN_BLOCK_CLONES void change_phases(const double* __restrict s0, const double* __restrict c0,
                                       const double* __restrict rate, double dt, std::size_t n,
                                       PhaseLanes* __restrict out) {
  for (std::size_t i = 0; i < n; ++i) {
    const double d = rate[i] * dt;
    const double d2 = d * d;
    const double sin_d = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
    const double cos_d = 1.0 - 0.5 * d2 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
    out[i].sin = Lanes{s0[i], s0[i] * cos_d, 2.0 * c0[i] * sin_d, 0.0};
    out[i].cos = Lanes{c0[i], c0[i] * cos_d, -2.0 * s0[i] * sin_d, 0.0};
  }
}

void evaluate_phases_change(const Vsop2013PhaseTable& table, const double* rates, const double (&arg)[17], double dt,
                            PhaseValues& at, PhaseLanes* lanes) {
  alignas(32) double phase[BLOCK];
  const std::size_t count = table.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    form_block(table, arg, base, n, phase);
    wide::sincos(phase, at.sin + base, at.cos + base, n);
    change_phases(at.sin + base, at.cos + base, rates + base, dt, n, lanes + base);
  }
}

// Σ S·sin φ + C·cos φ over the series in stored order.
double sum_series(const Vsop2013Series& series, const PhaseValues& values) {
  double sum = 0.0;
  for (std::size_t i = 0; i < series.count; ++i) {
    const std::size_t k = series.phase[i];
    sum += series.s[i] * values.sin[k] + series.c[i] * values.cos[k];
  }
  return sum;
}

double evaluate_variable(const Vsop2013Variable& variable, double t, const PhaseValues& values) {
  double value = 0.0;
  if (variable.powers != nullptr) {
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      const Vsop2013PowerSeries& entry = variable.powers[i];
      value += std::pow(t, static_cast<double>(entry.power)) * sum_series(*entry.series, values);
    }
    return value;
  }
  double t_power = 1.0;
  for (std::size_t i = 0; i < variable.n_series; ++i) {
    value += t_power * sum_series(variable.series[i], values);
    t_power *= t;
  }
  return value;
}

// Σ S·x + C·y over the series for the three lanes, in one pass over the terms and each lane in
// stored order with the same roundings (products are never fused), so the AT sum has the bits of
// `sum_series`.
QUORIN_BLOCK_CLONES void sum_series_3(const Vsop2013Series& series, const PhaseLanes* lanes, double (&out)[3]) {
  Lanes sum = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < series.count; ++i) {
    const PhaseLanes& p = lanes[series.phase[i]];
    sum += series.s[i] * p.sin + series.c[i] * p.cos;
  }
  out[0] = sum[0];
  out[1] = sum[1];
  out[2] = sum[2];
}

// (t + dt)ᵏ + (t − dt)ᵏ and (t + dt)ᵏ − (t − dt)ᵏ by the binomial theorem: the even and the odd
// powers of dt, each doubled. The difference is then exact to rounding rather than the remainder
// of two rounded powers.
void power_sum_and_change(unsigned k, double t, double dt, double& sum, double& change) {
  k = std::min(k, 31u);
  double t_power[32];  // the tables run to t⁸
  t_power[0] = 1.0;
  for (unsigned j = 1; j <= k; ++j) t_power[j] = t_power[j - 1] * t;
  double even = 0.0, odd = 0.0, binomial = 1.0, dt_power = 1.0;
  for (unsigned j = 0; j <= k; ++j) {
    const double term = binomial * t_power[k - j] * dt_power;
    (j % 2 == 0 ? even : odd) += term;
    binomial = binomial * static_cast<double>(k - j) / static_cast<double>(j + 1);
    dt_power *= dt;
  }
  sum = 2.0 * even;
  change = 2.0 * odd;
}

// The variable at t (the bits of `evaluate_variable`) and its change from t − dt to t + dt:
// Σ over the powers k of tᵏ⁺·S⁺ − tᵏ⁻·S⁻ = (tᵏ⁺ − tᵏ⁻)·(S⁺ + S⁻)/2 + (tᵏ⁺ + tᵏ⁻)/2·(S⁺ − S⁻).
void evaluate_variable_change(const Vsop2013Variable& variable, double t, double dt, const PhaseLanes* lanes,
                              double& at, double& change) {
  double value = 0.0, delta = 0.0;
  double sums[3];
  auto add_change = [&](unsigned power) {
    double power_sum, power_change;
    power_sum_and_change(power, t, dt, power_sum, power_change);
    delta += power_change * sums[MEAN] + 0.5 * power_sum * sums[CHANGE];
  };
  if (variable.powers != nullptr) {
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      const Vsop2013PowerSeries& entry = variable.powers[i];
      sum_series_3(*entry.series, lanes, sums);
      value += std::pow(t, static_cast<double>(entry.power)) * sums[AT];
      add_change(entry.power);
    }
  } else {
    double t_power = 1.0;
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      sum_series_3(variable.series[i], lanes, sums);
      value += t_power * sums[AT];
      t_power *= t;
      add_change(static_cast<unsigned>(i));
    }
  }
  at = value;
  change = delta;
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
  t.s = s[i];
  t.c = c[i];
  const std::size_t k = phase[i];
  const std::int8_t* column = phases->m;
  for (std::size_t col = 0; col < phases->n_columns; ++col) {
    const std::size_t index = phases->columns[col];
    if (index == MU) {
      t.m[index] = phases->mu[k];
    } else {
      t.m[index] = column[k];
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

// The six variables at t, the mean longitude unreduced.
void raw_elements(const Vsop2013BodyTables& tables, double t, double (&v)[6]) {
  double arg[17];
  arguments(t, arg);
  PhaseValues values;
  evaluate_phases(*tables.phases, arg, values);
  for (std::size_t i = 0; i < 6; ++i) v[i] = evaluate_variable(tables.variables[i], t, values);
}

Vsop2013Elements sum_elements(const Vsop2013BodyTables& tables, double t, const PhaseValues& values) {
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = evaluate_variable(tables.variables[i], t, values);
  return Vsop2013Elements{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]};
}

// Beyond about half a minute the Taylor series of δ would need more terms; such steps are
// evaluated date by date.
constexpr double MAX_AROUND_STEP_MILLENNIA = 1e-9;

}  // namespace

Vsop2013Elements vsop2013_elements(Vsop2013Body body, const quorin_time::JulianDate& tdb) {
  const double t = millennia(tdb);
  double arg[17];
  arguments(t, arg);
  const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
  PhaseValues values;
  evaluate_phases(*tables.phases, arg, values);
  return sum_elements(tables, t, values);
}

Vsop2013ElementsChange vsop2013_elements_change(Vsop2013Body body, const quorin_time::JulianDate& tdb,
                                                double step_days) {
  const double t = millennia(tdb);
  // The step in the series' own time argument: formed from the date it would lose the step's
  // low bits to the rounding of a Julian date near 2.4 million.
  const double dt = step_days / DAYS_PER_JULIAN_MILLENNIUM;
  const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
  double arg[17];
  if (!(std::fabs(dt) <= MAX_AROUND_STEP_MILLENNIA)) {
    double before[6], after[6];
    raw_elements(tables, t - dt, before);
    raw_elements(tables, t + dt, after);
    return {vsop2013_elements(body, tdb),
            {after[0] - before[0], after[1] - before[1], after[2] - before[2], after[3] - before[3],
             after[4] - before[4], after[5] - before[5]}};
  }
  arguments(t, arg);
  PhaseValues at;
  PhaseLanes lanes[VSOP2013_MAX_PHASES];
  evaluate_phases_change(*tables.phases, phase_rates(body), arg, dt, at, lanes);
  double v[6], change[6];
  for (std::size_t i = 0; i < 6; ++i) evaluate_variable_change(tables.variables[i], t, dt, lanes, v[i], change[i]);
  return {{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]},
          {change[0], change[1], change[2], change[3], change[4], change[5]}};
}

}  // namespace quorin_ephemeris
