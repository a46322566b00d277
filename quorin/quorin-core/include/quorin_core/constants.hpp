#pragma once
// The astronomy constants of the whole stack, in one place so every module uses the very same
// doubles (a factor computed two ways can differ in its last bit, and results must not).
#include <cstdint>

namespace quorin_core {

// Epochs and the Julian calendar.
inline constexpr double J2000 = 2451545.0;     // TT Julian date of 2000-01-01 12:00
inline constexpr double MJD_ZERO = 2400000.5;  // Julian date of MJD 0
inline constexpr double DAYS_PER_JULIAN_YEAR = 365.25;
inline constexpr double DAYS_PER_JULIAN_CENTURY = 36525.0;
inline constexpr double DAYS_PER_JULIAN_MILLENNIUM = 365250.0;
inline constexpr double SECONDS_PER_DAY = 86400.0;
inline constexpr double DAYS_PER_SECOND = 1.1574074074074073e-5;  // 1 / 86400, rounded once

// Angles.
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;
inline constexpr double ARCSEC_TO_RAD = 4.84813681109536e-6;
inline constexpr double RAD_TO_ARCSEC = 206264.80624709636;
inline constexpr double MAS_TO_RAD = 4.8481368110953594e-9;  // milliarcseconds
inline constexpr double TURN_ARCSEC = 1296000.0;              // arcseconds in a full turn

// Distances, light and the Sun's gravity.
inline constexpr double AU_KM = 149597870.7;  // astronomical unit (IAU 2012)
inline constexpr double KM_TO_AU = 6.6845871222684464e-9;
inline constexpr double AU_PER_DAY_TO_KM_S = 1731.4568368055554;  // AU_KM / SECONDS_PER_DAY
inline constexpr double SPEED_OF_LIGHT_AU_PER_DAY = 173.1446326846693;
inline constexpr double AU_PER_PARSEC = 206264.806247096;       // the parsec as the tables round it
inline constexpr double SUN_SCHWARZSCHILD_RADIUS_AU = 1.97412574336e-8;  // 2GM/c²

// Body radii (km): the Sun's nominal radius, the Earth's WGS84 equatorial radius, the Moon's mean.
inline constexpr double SUN_RADIUS_KM = 695700.0;
inline constexpr double EARTH_RADIUS_KM = 6378.137;
inline constexpr double MOON_RADIUS_KM = 1737.4;

// NAIF integer codes of the bodies the kernels and theories are asked about.
namespace naif {
inline constexpr std::int32_t SSB = 0;  // solar-system barycentre
inline constexpr std::int32_t EMB = 3;  // Earth-Moon barycentre
inline constexpr std::int32_t SUN = 10;
inline constexpr std::int32_t MOON = 301;
inline constexpr std::int32_t EARTH = 399;
}  // namespace naif

}  // namespace quorin_core
