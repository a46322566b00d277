#include "quorin_ephemeris/vsop2013.hpp"

#include <algorithm>
#include <cmath>

#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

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

struct PhaseValues {
  double sin[VSOP2013_MAX_PHASES];
  double cos[VSOP2013_MAX_PHASES];
};

void evaluate_phases(const Vsop2013PhaseTable& table, const double (&arg)[17], PhaseValues& out) {
  alignas(16) double phase[BLOCK];
  const std::size_t count = table.count;
  for (std::size_t base = 0; base < count; base += BLOCK) {
    const std::size_t n = std::min(BLOCK, count - base);
    for (std::size_t i = 0; i < n; ++i) phase[i] = 0.0;
    const std::int8_t* column = table.m;
    for (std::size_t col = 0; col < table.n_columns; ++col) {
      const std::size_t index = table.columns[col];
      const double l = arg[index];
      if (index == MU) {
        const std::int32_t* m = table.mu + base;
        for (std::size_t i = 0; i < n; ++i) phase[i] += static_cast<double>(m[i]) * l;
      } else {
        const std::int8_t* m = column + base;
        for (std::size_t i = 0; i < n; ++i) phase[i] += static_cast<double>(m[i]) * l;
        column += count;
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      out.sin[base + i] = std::sin(phase[i]);
      out.cos[base + i] = std::cos(phase[i]);
    }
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

Vsop2013Elements vsop2013_elements(Vsop2013Body body, const quorin_time::JulianDate& tdb) {
  const double t = ((tdb.jd1 + tdb.jd2) - J2000) / DAYS_PER_JULIAN_MILLENNIUM;
  double arg[17];
  for (std::size_t i = 0; i < 17; ++i) arg[i] = VSOP2013_PHASES[i] + VSOP2013_FREQUENCIES[i] * t;
  const Vsop2013BodyTables& tables = vsop2013_tables_of(body);
  PhaseValues values;
  evaluate_phases(*tables.phases, arg, values);
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = evaluate_variable(tables.variables[i], t, values);
  return Vsop2013Elements{v[0], vsop2013_reduce_longitude(v[1]), v[2], v[3], v[4], v[5]};
}

}  // namespace quorin_ephemeris
