#pragma once
// UT to TT and back the way the Swiss Ephemeris does it, with its own ΔT.
#include <swephexp.h>

namespace validation_test {

inline double tt_of_ut(double jd_ut) {
  char serr[AS_MAXCH] = {};
  return jd_ut + swe_deltat_ex(jd_ut, SEFLG_MOSEPH, serr);
}

inline double ut_of_tt(double jd_tt) {
  char serr[AS_MAXCH] = {};
  return jd_tt - swe_deltat_ex(jd_tt, SEFLG_MOSEPH, serr);
}

}  // namespace validation_test
