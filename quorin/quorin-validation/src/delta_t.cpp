/*
 * Gives TT − UT1 in seconds for a Julian date: linear interpolation in a table for 1968–2030, and
 * polynomials in the year outside it.
 */
#include "quorin_validation/delta_t.hpp"

#include <array>
#include "quorin_core/constants.hpp"

using quorin_core::J2000;

namespace quorin_validation {
namespace {

struct Row {
  double year;
  double delta_t;
};

constexpr std::array<Row, 39> TABLE = {{
    {1968, 38.6},  {1970, 40.18}, {1972, 42.23}, {1974, 44.49}, {1976, 46.46}, {1978, 48.59}, {1980, 50.54},
    {1982, 52.17}, {1984, 53.79}, {1986, 54.87}, {1988, 55.82}, {1990, 56.86}, {1992, 58.31}, {1994, 59.98},
    {1996, 61.63}, {1998, 62.97}, {2000, 63.83}, {2002, 64.3},  {2004, 64.66}, {2006, 65.0},  {2008, 65.46},
    {2010, 66.07}, {2012, 66.74}, {2014, 67.28}, {2016, 68.1},  {2017, 68.59}, {2018, 68.97}, {2019, 69.22},
    {2020, 69.36}, {2021, 69.36}, {2022, 69.29}, {2023, 69.18}, {2024, 69.1},  {2025, 68.94}, {2026, 68.82},
    {2027, 68.71}, {2028, 68.62}, {2029, 68.55}, {2030, 68.5},
}};

}  // namespace

double delta_t_seconds(double jd) {
  // Julian years of 365.25 days from J2000; a NaN date fails every comparison and reaches the last
  // formula.
  const double y = (jd - J2000) / 365.25 + 2000.0;
  if (y >= TABLE.front().year && y <= TABLE.back().year) {
    // A row's year belongs to the interval it ends; 1968 itself falls in the first one.
    std::size_t b = 1;
    while (TABLE[b].year < y) ++b;
    const Row& lo = TABLE[b - 1];
    const Row& hi = TABLE[b];
    // For y = 2021.5 the loop stops at 2022, giving 69.36 + (69.29 − 69.36) × 0.5 = 69.325.
    return lo.delta_t + (hi.delta_t - lo.delta_t) * (y - lo.year) / (hi.year - lo.year);
  }
  if (y < 1900.0) {
    double u = (y - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
  }
  // Because the table is tried first, this branch serves only 1900 up to 1968, and the next only
  // years after 2030 up to 2050.
  if (y >= 1900.0 && y < 1986.0) {
    double t = ((y - 1975.0) / 100.0) * 100.0;
    return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0 / 10.0;
  }
  if (y >= 1986.0 && y < 2050.0) {
    double t = y - 2000.0;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  // From 2050 on, and for a NaN date.
  double u = (y - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
}

}  // namespace quorin_validation
