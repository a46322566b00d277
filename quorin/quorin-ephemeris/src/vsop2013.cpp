#include "quorin_ephemeris/vsop2013.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "wide_trig.hpp"

namespace quorin_ephemeris {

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

// sin(φ + δ) and cos(φ + δ) from sin φ and cos φ, with δ = rate·dt.
QUORIN_BLOCK_CLONES void shift_phases(const double* __restrict s0, const double* __restrict c0, const double* __restrict rate, double dt,
                  std::size_t n, double* __restrict s, double* __restrict c) {
  for (std::size_t i = 0; i < n; ++i) {
    const double d = rate[i] * dt;
    const double d2 = d * d;
    const double sin_d = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
    const double cos_d_minus_1 = -0.5 * d2 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
    s[i] = s0[i] + (s0[i] * cos_d_minus_1 + c0[i] * sin_d);
    c[i] = c0[i] + (c0[i] * cos_d_minus_1 - s0[i] * sin_d);
  }
}

// The same at the middle date and at two dates dt⁻ and dt⁺ millennia from it. A phase there is
// φ + δ with δ = dt·Σ mᵢ·νᵢ, below 1e-3 rad for the steps used here, so sin δ and cos δ − 1 are
// their Taylor series to well beyond double precision and the two further dates cost a few
// products instead of further sines and cosines.
void evaluate_phases_around(const Vsop2013PhaseTable& table, const double* rates, const double (&arg)[17],
                            double dt_minus, double dt_plus, PhaseValues (&out)[3]) {
  alignas(32) double phase[BLOCK];
  const std::size_t count = table.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    form_block(table, arg, base, n, phase);
    const double* s0 = out[1].sin + base;
    const double* c0 = out[1].cos + base;
    wide::sincos(phase, out[1].sin + base, out[1].cos + base, n);
    shift_phases(s0, c0, rates + base, dt_minus, n, out[0].sin + base, out[0].cos + base);
    shift_phases(s0, c0, rates + base, dt_plus, n, out[2].sin + base, out[2].cos + base);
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

// The same at three dates in one pass over the terms; each date's sums are formed in the same
// order as alone, so each gives the same bits as `evaluate_variable`.
void sum_series_3(const Vsop2013Series& series, const PhaseValues (&values)[3], double (&out)[3]) {
  double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0;
  for (std::size_t i = 0; i < series.count; ++i) {
    const std::size_t k = series.phase[i];
    const double s = series.s[i], c = series.c[i];
    sum0 += s * values[0].sin[k] + c * values[0].cos[k];
    sum1 += s * values[1].sin[k] + c * values[1].cos[k];
    sum2 += s * values[2].sin[k] + c * values[2].cos[k];
  }
  out[0] = sum0;
  out[1] = sum1;
  out[2] = sum2;
}

void evaluate_variable_3(const Vsop2013Variable& variable, const double (&t)[3], const PhaseValues (&values)[3],
                         double (&out)[3]) {
  double value[3] = {0.0, 0.0, 0.0};
  double sums[3];
  if (variable.powers != nullptr) {
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      const Vsop2013PowerSeries& entry = variable.powers[i];
      sum_series_3(*entry.series, values, sums);
      for (std::size_t d = 0; d < 3; ++d) value[d] += std::pow(t[d], static_cast<double>(entry.power)) * sums[d];
    }
  } else {
    double t_power[3] = {1.0, 1.0, 1.0};
    for (std::size_t i = 0; i < variable.n_series; ++i) {
      sum_series_3(variable.series[i], values, sums);
      for (std::size_t d = 0; d < 3; ++d) {
        value[d] += t_power[d] * sums[d];
        t_power[d] *= t[d];
      }
    }
  }
  for (std::size_t d = 0; d < 3; ++d) out[d] = value[d];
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

Vsop2013Elements sum_elements(const Vsop2013BodyTables& tables, double t, const PhaseValues& values) {
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = evaluate_variable(tables.variables[i], t, values);
  return Vsop2013Elements{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]};
}

// Beyond about half a minute the Taylor series of δ would need more terms; such steps (dates so
// large that a second is lost in their rounding) are evaluated date by date.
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

std::array<Vsop2013Elements, 3> vsop2013_elements_around(Vsop2013Body body, const quorin_time::JulianDate& tdb,
                                                         double step_days) {
  const double t[3] = {millennia({tdb.jd1, tdb.jd2 - step_days}), millennia(tdb),
                       millennia({tdb.jd1, tdb.jd2 + step_days})};
  const double dt_minus = t[0] - t[1], dt_plus = t[2] - t[1];
  if (!(std::fabs(dt_minus) <= MAX_AROUND_STEP_MILLENNIA && std::fabs(dt_plus) <= MAX_AROUND_STEP_MILLENNIA))
    return {vsop2013_elements(body, {tdb.jd1, tdb.jd2 - step_days}), vsop2013_elements(body, tdb),
            vsop2013_elements(body, {tdb.jd1, tdb.jd2 + step_days})};
  double arg[17];
  arguments(t[1], arg);
  const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
  PhaseValues values[3];
  evaluate_phases_around(*tables.phases, phase_rates(body), arg, dt_minus, dt_plus, values);
  double v[6][3];
  for (std::size_t i = 0; i < 6; ++i) evaluate_variable_3(tables.variables[i], t, values, v[i]);
  std::array<Vsop2013Elements, 3> out;
  for (std::size_t d = 0; d < 3; ++d)
    out[d] = {v[0][d], vsop2013_reduce_longitude(v[1][d]), v[2][d], v[3][d], v[4][d], v[5][d]};
  return out;
}

}  // namespace quorin_ephemeris
