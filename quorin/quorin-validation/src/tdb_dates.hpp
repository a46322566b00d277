#pragma once
// The TT and UT1 of a TDB instant, as the topocentric and eclipse code need them.
#include <cmath>
#include <expected>

#include "quorin_core/constants.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation::detail {

struct TdbDates {
  quorin_time::TT tt;
  quorin_time::UT1 ut1;
};

// TT of a TDB date at Greenwich, and UT1 = TT − ΔT taken off the part of smaller magnitude.
inline std::expected<TdbDates, OracleError> dates_from_tdb(double jd_tdb, double delta_t_s) {
  auto tt = quorin_time::TDB(jd_tdb, 0.0).to_tt_greenwich();
  if (!tt) return std::unexpected(OracleError::inner("TDB→TT: " + tt.error().debug()));
  const double delta = delta_t_s / quorin_core::SECONDS_PER_DAY;
  const quorin_time::UT1 ut1 = std::fabs(tt->jd1()) > std::fabs(tt->jd2())
                                   ? quorin_time::UT1(tt->jd1(), tt->jd2() - delta)
                                   : quorin_time::UT1(tt->jd1() - delta, tt->jd2());
  return TdbDates{*tt, ut1};
}

}  // namespace quorin_validation::detail
