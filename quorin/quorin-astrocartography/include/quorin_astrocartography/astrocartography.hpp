#pragma once
// Helpers of the astrocartography world map: ecliptic points to equatorial coordinates with a
// fixed obliquity, and geographic positions onto the map's 320 × 160 equirectangular grid.
#include <utility>

namespace quorin_astrocartography {

// A point on the ecliptic (latitude 0) at `longitude` degrees → (right ascension in [0, 360),
// declination), degrees, for the obliquity 23.4393°.
std::pair<double, double> ecliptic_to_equatorial(double longitude);

// Geographic longitude and latitude (degrees) → map coordinates: (0, 0) is the north-west corner
// (−180°, +90°), x grows eastwards to 320 and y southwards to 160; both are clamped to the grid.
std::pair<float, float> project_lon_lat(double longitude, double latitude);

}  // namespace quorin_astrocartography
