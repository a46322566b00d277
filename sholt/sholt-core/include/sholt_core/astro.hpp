#pragma once
#include <utility>

namespace sholt_core::astro {

// The Sun's ecliptic longitude in degrees [0, 360) and the fraction of the lunation since new
// moon [0, 1) at a Julian date, by a short low-precision formula (enough for a badge).
std::pair<float, float> astro_from_jd(double jd);

}  // namespace sholt_core::astro
