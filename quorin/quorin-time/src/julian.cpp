/*
 * Formats a Julian date as its summed parts, nine decimals.
 */
#include "quorin_time/julian.hpp"

#include "base/float_text.hpp"

namespace quorin_time {

std::string JulianDate::display() const { return "JD " + base::fixed_f64(jd1 + jd2, 9); }

}  // namespace quorin_time
