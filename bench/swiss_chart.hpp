#pragma once
// The Swiss Ephemeris chart the benchmarks compare with: Sun to Pluto and the mean node with
// their speeds from its analytic ephemeris (geometric, true equinox of date), the south node
// as the mirror of the mean node, and the Placidus cusps, at a civil UTC moment in Lima.
#include <benchmark/benchmark.h>
#include <swephexp.h>

namespace bench_peer {

inline constexpr double LIMA_LAT_DEG = -12.0464;
inline constexpr double LIMA_LON_DEG = -77.0428;

inline void swiss_chart(int year, int month, int day, int hour, int minute, double second) {
  constexpr int flags = SEFLG_MOSEPH | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  constexpr int bodies[] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS, SE_MARS,     SE_JUPITER,
                            SE_SATURN, SE_URANUS, SE_NEPTUNE, SE_PLUTO, SE_MEAN_NODE};
  double points[12][6];
  double cusps[13], ascmc[10];
  char serr[256];
  double jd[2];  // TT and UT1
  swe_utc_to_jd(year, month, day, hour, minute, second, SE_GREG_CAL, jd, serr);
  for (int k = 0; k < 11; ++k) swe_calc(jd[0], bodies[k], flags, points[k], serr);
  points[11][0] = points[10][0] + 180.0;  // the south node
  swe_houses_ex(jd[1], 0, LIMA_LAT_DEG, LIMA_LON_DEG, 'P', cusps, ascmc);
  benchmark::DoNotOptimize(points);
  benchmark::DoNotOptimize(cusps);
  benchmark::DoNotOptimize(ascmc);
}

}  // namespace bench_peer
