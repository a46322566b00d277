#pragma once
// VSOP2013 planetary series: the six heliocentric elliptic elements of nine bodies, referred to
// the dynamical ecliptic and equinox of J2000, from tables compiled into the program.
// References: J.-L. Simon, G. Francou, A. Fienga & H. Manche, "New analytical planetary theories
//   VSOP2013 and TOP2013", A&A 557, A49, 2013.
#include <array>
#include <cstddef>
#include <cstdint>

#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {

// a (AU), lambda (rad, in [0, 2π)), k = e·cos ϖ, h = e·sin ϖ, q = sin(i/2)·cos Ω, p = sin(i/2)·sin Ω.
struct Vsop2013Elements {
  double a = 0.0;
  double lambda = 0.0;
  double k = 0.0;
  double h = 0.0;
  double q = 0.0;
  double p = 0.0;

  friend bool operator==(const Vsop2013Elements&, const Vsop2013Elements&) = default;
};

// One periodic term S·sin φ + C·cos φ with φ = Σ mᵢ·λᵢ. Pluto's μ multiplier (m14) reaches
// 362,731, so the multipliers are 32-bit.
struct Vsop2013Term {
  double s = 0.0;
  double c = 0.0;
  std::array<std::int32_t, 17> m{};
};

// The distinct combinations of multipliers of one body, stored column by column so that their
// phases are formed together. Terms of different series that share a combination share its
// phase, its sine and its cosine: the same sums of the same products give the same bits. Only
// the arguments whose multiplier is non-zero in some combination have a column; the others
// contribute nothing to any phase.
struct Vsop2013PhaseTable {
  std::uint32_t count;
  std::uint8_t n_columns;
  std::uint8_t columns[17];  // argument index (0-based) of each column, ascending
  const std::int8_t* m;      // the columns other than μ, one after the other, `count` each
  const std::int32_t* mu;    // the μ column (argument index 13) when present, else nullptr
};

// Upper bound of the phases of one body (the barycentre has the most, 1,469); the generated
// tables check it.
inline constexpr std::size_t VSOP2013_MAX_PHASES = 1536;

// One series (one body, one variable, one power of t) in order of decreasing amplitude: per
// term S and C (side by side in `sc`) and the index of its multipliers in the body's phase table.
struct Vsop2013Series {
  std::uint32_t count;
  std::uint8_t power;
  const Vsop2013PhaseTable* phases;
  const std::uint16_t* phase;
  const double* sc;  // S₀, C₀, S₁, C₁, …

  double s(std::size_t i) const { return sc[2 * i]; }
  double c(std::size_t i) const { return sc[2 * i + 1]; }

  Vsop2013Term term(std::size_t i) const;
};

// An entry of a power table: the series of power `power`, summed with pow(t, power).
struct Vsop2013PowerSeries {
  const Vsop2013Series* series;
  std::uint8_t power;
};

// The series of one variable in ascending power, without gaps; `powers` is set for Pluto's a
// and lambda, which run to t⁸ and are summed through their power table.
struct Vsop2013Variable {
  const Vsop2013Series* series;
  std::uint8_t n_series;
  const Vsop2013PowerSeries* powers;
};

struct Vsop2013BodyTables {
  const Vsop2013PhaseTable* phases;
  Vsop2013Variable variables[6];  // a, lambda, k, h, q, p
};

enum class Vsop2013Body : std::uint8_t { Mercury, Venus, Emb, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto };

namespace vsop2013_tables {
extern const Vsop2013BodyTables MERCURY;
extern const Vsop2013BodyTables VENUS;
extern const Vsop2013BodyTables EMB;
extern const Vsop2013BodyTables MARS;
extern const Vsop2013BodyTables JUPITER;
extern const Vsop2013BodyTables SATURN;
extern const Vsop2013BodyTables URANUS;
extern const Vsop2013BodyTables NEPTUNE;
extern const Vsop2013BodyTables PLUTO;
}  // namespace vsop2013_tables

const Vsop2013BodyTables& vsop2013_tables_of(Vsop2013Body body);

// The phases λᵢ⁰ (rad) and frequencies νᵢ (rad per 1000 Julian years) of the seventeen arguments.
inline constexpr std::array<double, 17> VSOP2013_PHASES = {
    4.402608631669, 3.176134461576, 1.753470369433, 6.203500014141, 4.09136000305,  1.713740719173, 5.598641292287,
    2.805136360408, 2.32698973462,  0.599546107035, 0.874018510107, 5.481225395663, 5.311897933164, 0.0,
    5.19846640063,  1.62790513602,  2.35555563875};
inline constexpr std::array<double, 17> VSOP2013_FREQUENCIES = {
    26087.90314068555, 10213.28554743445,  6283.075850353215, 3340.612434145457, 1731.170452721855, 1704.450855027201,
    1428.948917844273, 1364.75651362999,   1361.923207632842, 529.690961562325,  213.299086108488,  74.781659030778,
    38.132972226125,   0.3595362285049309, 77713.7714481804,  84334.6615717837,  83286.9142477147};

// The mean longitude reduced into [0, 2π): fmod by 2π, plus 2π when negative.
double vsop2013_reduce_longitude(double lambda);

// The elements of a body at a TDB date. Never fails; any finite date is evaluated, and a date
// that is not finite gives elements that are not finite.
Vsop2013Elements vsop2013_elements(Vsop2013Body body, const quorin_time::JulianDate& tdb);

// The elements at a date and their change from `step_days` before it to `step_days` after (the
// mean longitude's change unreduced), from one evaluation of the sines and cosines: `at` is
// `vsop2013_elements(tdb)` bit for bit. For steps of up to a few seconds the change is the
// series' exact time derivative times the interval, within 1e-11 of the difference (the
// velocities' one-second step); longer steps are evaluated date by date.
struct Vsop2013ElementsChange {
  Vsop2013Elements at;
  Vsop2013Elements change;
};
Vsop2013ElementsChange vsop2013_elements_change(Vsop2013Body body, const quorin_time::JulianDate& tdb,
                                                double step_days);

}  // namespace quorin_ephemeris
