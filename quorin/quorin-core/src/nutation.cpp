#include "quorin_core/nutation.hpp"

#include <cmath>
#include <cstddef>

#include "arcsec_turn.hpp"
#include "base/result.hpp"
#include "fmod_two_pi.hpp"
#include "nutation_arguments.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/instant_memo.hpp"
#include "quorin_core/nutation_series.hpp"
#include "quorin_core/wide_trig.hpp"

namespace quorin_core {

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;
constexpr double SERIES_UNIT_TO_RAD = 4.84813681109536e-13;  // 0.1 microarcsecond

double centuries(double jd1, double jd2) { return (jd1 - J2000 + jd2) / DAYS_PER_JULIAN_CENTURY; }

struct Delaunay {
  double l, lp, f, d, om;
};

// The series loops are built twice on x86-64, with and without the FMA instructions, and the
// loader picks the clone the processor supports; both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORIN_SERIES_CLONES [[gnu::target_clones("fma", "default")]]
#else
#define QUORIN_SERIES_CLONES
#endif

// The terms' sines and cosines are taken a block at a time through the vector functions; the
// sums still run term by term in the published order.
constexpr std::size_t BLOCK = 128;

// The multipliers column by column with the last term first, for the four-lane argument loops:
// a block of terms end − 1 − j, j ascending, is then a run of consecutive entries.
constexpr std::size_t LUNISOLAR_TERMS = std::tuple_size_v<decltype(series::IAU2000A_LUNISOLAR_EVAL)>;
constexpr std::size_t PLANETARY_TERMS = std::tuple_size_v<decltype(series::IAU2000A_PLANETARY_EVAL)>;

struct LunisolarColumns {
  double n[5][LUNISOLAR_TERMS];
};

struct PlanetaryColumns {
  double n[series::PLANETARY_MAX_ARGUMENTS][PLANETARY_TERMS];
  std::int32_t index[series::PLANETARY_MAX_ARGUMENTS][PLANETARY_TERMS];
};

const LunisolarColumns& lunisolar_columns() {
  static const LunisolarColumns columns = [] {
    LunisolarColumns c{};
    for (std::size_t i = 0; i < LUNISOLAR_TERMS; ++i)
      for (std::size_t k = 0; k < 5; ++k) c.n[k][LUNISOLAR_TERMS - 1 - i] = series::IAU2000A_LUNISOLAR_EVAL[i].n[k];
    return c;
  }();
  return columns;
}

const PlanetaryColumns& planetary_columns() {
  static const PlanetaryColumns columns = [] {
    PlanetaryColumns c{};
    for (std::size_t i = 0; i < PLANETARY_TERMS; ++i)
      for (std::size_t k = 0; k < series::PLANETARY_MAX_ARGUMENTS; ++k) {
        c.n[k][PLANETARY_TERMS - 1 - i] = series::IAU2000A_PLANETARY_EVAL[i].n[k];
        c.index[k][PLANETARY_TERMS - 1 - i] = series::IAU2000A_PLANETARY_EVAL[i].arg[k];
      }
    return c;
  }();
  return columns;
}

// The luni-solar series over terms [0, count), summed from the last term to the first so the
// small terms accumulate before the large ones.
QUORIN_SERIES_CLONES NutationAngles lunisolar_sum(const Delaunay& a, double t, std::size_t count) {
  const auto& terms = series::IAU2000A_LUNISOLAR_EVAL;
  double arg[BLOCK], s[BLOCK], c[BLOCK];
  double dp = 0.0, de = 0.0;
  for (std::size_t end = count; end > 0;) {
    const std::size_t n = end < BLOCK ? end : BLOCK;
    // arg[j] belongs to term end − 1 − j.
    if (wide::vector_functions()) {
      const LunisolarColumns& columns = lunisolar_columns();
      const std::size_t at = LUNISOLAR_TERMS - end;
      const double* const m[5] = {columns.n[0] + at, columns.n[1] + at, columns.n[2] + at, columns.n[3] + at,
                                  columns.n[4] + at};
      const double x[5] = {a.l, a.lp, a.f, a.d, a.om};
      nutation_arguments::lunisolar_fma(m, x, n, arg);
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        const series::LunisolarEval& x = terms[end - 1 - j];
        arg[j] = fmod_two_pi(x.n[0] * a.l + x.n[1] * a.lp + x.n[2] * a.f + x.n[3] * a.d + x.n[4] * a.om);
      }
    }
    wide::sincos(arg, s, c, n);
    for (std::size_t j = 0; j < n; ++j) {
      const series::LunisolarEval& x = terms[end - 1 - j];
      dp += (x.sp + x.spt * t) * s[j] + x.cp * c[j];
      de += (x.ce + x.cet * t) * c[j] + x.se * s[j];
    }
    end -= n;
  }
  return {dp * SERIES_UNIT_TO_RAD, de * SERIES_UNIT_TO_RAD};
}

QUORIN_SERIES_CLONES NutationAngles planetary_sum(double t) {
  // Mean longitudes and arguments linear in T (radians), reduced to one turn; p_A is not.
  const double args[13] = {
      std::fmod(2.35555598 + 8328.6914269554 * t, TWO_PI),   // l
      std::fmod(1.627905234 + 8433.466158131 * t, TWO_PI),   // F
      std::fmod(5.198466741 + 7771.3771468121 * t, TWO_PI),  // D
      std::fmod(2.18243920 - 33.757045 * t, TWO_PI),         // Ω
      std::fmod(4.402608842 + 2608.7903141574 * t, TWO_PI),  // Mercury
      std::fmod(3.176146697 + 1021.3285546211 * t, TWO_PI),  // Venus
      std::fmod(1.753470314 + 628.3075849991 * t, TWO_PI),   // Earth
      std::fmod(6.203480913 + 334.06124267 * t, TWO_PI),     // Mars
      std::fmod(0.599546497 + 52.9690962641 * t, TWO_PI),    // Jupiter
      std::fmod(0.874016757 + 21.329910496 * t, TWO_PI),     // Saturn
      std::fmod(5.481293872 + 7.4781598567 * t, TWO_PI),     // Uranus
      std::fmod(5.321159 + 3.8127774 * t, TWO_PI),           // Neptune
      (0.02438175 + 0.00000538691 * t) * t,                  // general precession in longitude
  };
  const auto& terms = series::IAU2000A_PLANETARY_EVAL;
  double arg[BLOCK], s[BLOCK], c[BLOCK];
  double dp = 0.0, de = 0.0;
  for (std::size_t end = terms.size(); end > 0;) {
    const std::size_t n = end < BLOCK ? end : BLOCK;
    if (wide::vector_functions()) {
      const PlanetaryColumns& columns = planetary_columns();
      const std::size_t at = PLANETARY_TERMS - end;
      const double* m[series::PLANETARY_MAX_ARGUMENTS];
      const std::int32_t* index[series::PLANETARY_MAX_ARGUMENTS];
      for (std::size_t k = 0; k < series::PLANETARY_MAX_ARGUMENTS; ++k) {
        m[k] = columns.n[k] + at;
        index[k] = columns.index[k] + at;
      }
      nutation_arguments::planetary_fma(m, index, args, n, arg);
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        const series::PlanetaryEval& x = terms[end - 1 - j];
        double sum = x.n[0] * args[x.arg[0]];
        for (std::size_t k = 1; k < series::PLANETARY_MAX_ARGUMENTS; ++k) sum += x.n[k] * args[x.arg[k]];
        arg[j] = fmod_two_pi(sum);
      }
    }
    wide::sincos(arg, s, c, n);
    for (std::size_t j = 0; j < n; ++j) {
      const series::PlanetaryEval& x = terms[end - 1 - j];
      dp += x.sp * s[j] + x.cp * c[j];
      de += x.se * s[j] + x.ce * c[j];
    }
    end -= n;
  }
  return {dp * SERIES_UNIT_TO_RAD, de * SERIES_UNIT_TO_RAD};
}

NutationAngles iau2000a(double t) {
  const Delaunay a{
      arcsec_turn(485868.249036 + t * (1717915923.2178 + t * (31.8792 + t * (0.051635 + t * (-0.00024470))))),
      arcsec_turn(1287104.79305 + t * (129596581.0481 + t * (-0.5532 + t * (0.000136 + t * (-0.00001149))))),
      arcsec_turn(335779.526232 + t * (1739527262.8478 + t * (-12.7512 + t * (-0.001037 + t * (0.00000417))))),
      arcsec_turn(1072260.70369 + t * (1602961601.209 + t * (-6.3706 + t * (0.006593 + t * (-0.00003169))))),
      arcsec_turn(450160.398036 + t * (-6962890.5431 + t * (7.4722 + t * (0.007702 + t * (-0.00005939))))),
  };
  const NutationAngles ls = lunisolar_sum(a, t, series::IAU2000A_LUNISOLAR.size());
  const NutationAngles pl = planetary_sum(t);
  return {pl.first + ls.first, pl.second + ls.second};
}

}  // namespace

std::expected<NutationAngles, AstroError> NutationIAU2000A::compute(double jd1, double jd2) {
  return iau2000a(centuries(jd1, jd2));
}

std::expected<NutationAngles, AstroError> NutationIAU2000A::compute_lunisolar(double l, double lp, double f, double d,
                                                                              double om, double t) {
  return lunisolar_sum(Delaunay{l, lp, f, d, om}, t, series::IAU2000A_LUNISOLAR.size());
}

std::expected<NutationAngles, AstroError> NutationIAU2000A::compute_planetary(double t) { return planetary_sum(t); }

std::expected<NutationAngles, AstroError> NutationIAU2000B::compute(double jd1, double jd2) {
  constexpr std::size_t TERMS = 77;
  constexpr double DPSI_PLANETARY = -6.544984694978736e-10;  // −0.135 mas
  constexpr double DEPS_PLANETARY = 1.881077082705e-9;       // +0.388 mas
  const double t = centuries(jd1, jd2);
  const Delaunay a{
      arcsec_turn(485868.249036 + 1717915923.2178 * t), arcsec_turn(1287104.79305 + 129596581.0481 * t),
      arcsec_turn(335779.526232 + 1739527262.8478 * t), arcsec_turn(1072260.70369 + 1602961601.209 * t),
      arcsec_turn(450160.398036 - 6962890.5431 * t),
  };
  const NutationAngles ls = lunisolar_sum(a, t, TERMS);
  return NutationAngles{ls.first + DPSI_PLANETARY, ls.second + DEPS_PLANETARY};
}

// A chart needs the nutation of one instant for every body, the sidereal time and the
// obliquity; the series is summed once and the calling thread remembers the last few instants.
// The angles depend on the centuries since J2000 alone, which key the memo.
std::expected<NutationAngles, AstroError> NutationIAU2006A::compute(double jd1, double jd2) {
  const double t = centuries(jd1, jd2);
  thread_local InstantMemo<NutationAngles, 2> memo;
  const auto key = InstantMemo<NutationAngles, 2>::key(t, 0.0);
  return memo.get(key, [t] {
    const auto [dp, de] = iau2000a(t);
    const double fj2 = -2.7774e-6 * t;  // secular change of J2
    return NutationAngles{dp + dp * (0.4697e-6 + fj2), de + de * fj2};
  });
}

}  // namespace quorin_core

#undef QUORIN_SERIES_CLONES
