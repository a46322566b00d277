#pragma once
// Steps shared by the terrestrial frames.
#include <cmath>
#include <string>

#include "base/float_text.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/scales.hpp"
#include "spherical.hpp"

namespace quorin_coords::terrestrial {

// Subtracts `days` from the part of smaller magnitude (jd1 on a tie), keeping the other exact.
inline quorin_time::JulianDate subtract_days(const quorin_time::JulianDate& d, double days) {
  if (std::fabs(d.jd1) > std::fabs(d.jd2)) return {d.jd1, d.jd2 - days};
  return {d.jd1 - days, d.jd2};
}

// UT1 = TT − ΔT, ΔT in seconds.
inline quorin_time::UT1 ut1_from_tt(const quorin_time::TT& tt, double delta_t_seconds) {
  return quorin_time::UT1(subtract_days(tt.jd, delta_t_seconds / quorin_core::SECONDS_PER_DAY));
}

// "{name}(X={:.3}m, Y={:.3}m, Z={:.3}m, epoch=J{:.1})"
inline std::string cartesian_text(const char* name, const quorin_core::Vector3& v, const quorin_time::TT& epoch) {
  return std::string(name) + "(X=" + base::fixed_f64(v.x, 3) + "m, Y=" + base::fixed_f64(v.y, 3) +
         "m, Z=" + base::fixed_f64(v.z, 3) + "m, epoch=" + spherical::julian_epoch_text(epoch) + ")";
}

}  // namespace quorin_coords::terrestrial
