/*
 * Checks `delta_t_seconds` at exact table dates, at fractional years within each piece, and just
 * either side of the joins at 1900, 1968 and 2030, where the value jumps (0.48 to 2.547, 37.84 to
 * 38.6, 68.5 to 77.615); a NaN date gives NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_core/constants.hpp"
#include "quorin_validation/delta_t.hpp"

using quorin_core::J2000;

namespace {

// Converts a year to a JD with Julian years of 365.25 days, so 2000.0 gives J2000 and 2016.5 gives
// J2000 + 6026.625.
double jd_of_year(double y) { return (y - 2000.0) * 365.25 + J2000; }

TEST(DeltaT, TableAndPieces) {
  EXPECT_DOUBLE_EQ(quorin_validation::delta_t_seconds(2458850.0), 69.36);
  EXPECT_DOUBLE_EQ(quorin_validation::delta_t_seconds(J2000), 63.83);
  // Compared bit for bit, not within a tolerance.
  EXPECT_EQ(quorin_validation::delta_t_seconds(2433282.5), 18.547337690164994);
  struct Case {
    double year, want, tol;
  } cases[] = {
      {2016.5, 68.345, 1e-9},     {1850.0, -17.12, 1e-9}, {2040.0, 84.7492, 1e-9},     {2100.0, 202.74, 1e-9},
      {1968.0, 38.6, 1e-12},      {2030.0, 68.5, 1e-12},  {1967.9999999, 37.84, 0.01}, {2030.0000001, 77.615, 0.01},
      {1899.9999999, 0.48, 0.01}, {1900.0, 2.547, 0.001}, {2017.0, 68.59, 1e-9},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(quorin_validation::delta_t_seconds(jd_of_year(c.year)), c.want, c.tol) << c.year;
  EXPECT_TRUE(std::isnan(quorin_validation::delta_t_seconds(NAN)));
}

}  // namespace
