#pragma once
// Obliquity of date, the turn from the true equator to the ecliptic of date, and sidereal
// longitudes with a precessing ayanamsha.
// References: J. L. Hilton et al., "Report of the International Astronomical Union Division I
//   Working Group on Precession and the Ecliptic", Celest. Mech. Dyn. Astr. 94, 351, 2006.
#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_validation {

inline constexpr std::size_t AYANAMSHA_COUNT = 8;

// IAU 2006 mean obliquity of date (radians).
double mean_obliquity_iau2006(const quorin_time::TT& tt);

// Mean obliquity plus the IAU 2006A nutation in obliquity; fails only when nutation does.
std::expected<double, std::string> true_obliquity_iau2006a(const quorin_time::TT& tt);

// True equator and equinox of date → ecliptic and equinox of date. Uses the mean obliquity
// when the true one is not available.
quorin_core::Vector3 tet_equatorial_to_ecliptic_of_date(const quorin_core::Vector3& v, const quorin_time::TT& tt);

// (longitude in [0, 2π), latitude).
std::pair<double, double> ecliptic_lon_lat(const quorin_core::Vector3& v);

double lahiri_ayanamsha(const quorin_time::TT& tt);

// Sidereal longitude in [0, 2π) with ayanamsha `index` (0 to 7); NaN for an index past the table.
double sidereal_longitude(std::uint8_t index, const quorin_core::Vector3& v, const quorin_time::TT& tt);
double lahiri_sidereal_longitude(const quorin_core::Vector3& v, const quorin_time::TT& tt);

}  // namespace quorin_validation
