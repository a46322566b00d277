#pragma once
// Parallax: an ecliptic position of date seen from the birth place instead of the Earth's centre.
// A spherical Earth at its equatorial radius, with the place's latitude as the observer's
// geocentric latitude. All angles radians.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter 40.
#include <utility>

namespace quorin_astrology::topocentric {

// (longitude in [0, 2π), latitude). A distance (AU) that is not in (0, 50] means no correction:
// the longitude is only reduced. `longitude` and `latitude` are tropical coordinates of date.
std::pair<double, double> topocentric_ecliptic(double longitude, double latitude, double distance_au,
                                               double place_latitude, double ramc, double obliquity);

}  // namespace quorin_astrology::topocentric
