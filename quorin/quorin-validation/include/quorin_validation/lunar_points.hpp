#pragma once
// Ecliptic longitudes of date of the lunar points: the mean and the true (osculating) ascending
// node, the mean and the true Lilith (lunar apogee), and the points opposite them. The mean
// points are polynomials in time; the true points come from the Moon's geocentric state in an
// SPK planet kernel (Moon 301 and Earth 399 relative to the Earth-Moon barycentre 3).
// Every longitude is in [0, 2π). Pure functions; kernels are only read.
// References: J.-L. Simon, P. Bretagnon, J. Chapront, M. Chapront-Touzé, G. Francou & J. Laskar,
//   "Numerical expressions for precession formulae and mean elements for the Moon and the planets",
//   A&A 282, 663, 1994; J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter
//   47.
#include <expected>

#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/spk.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation {

// Mean longitude of the ascending node (IERS 2003 Delaunay argument), without nutation.
double mean_lunar_node_no_nutation(const quorin_time::TT& tt);
// The same plus the nutation in longitude (left out when nutation cannot be computed).
double mean_lunar_node(const quorin_time::TT& tt);
double mean_lunar_node_descending(const quorin_time::TT& tt);
// Mean apogee projected on the ecliptic through the mean inclination, plus nutation in longitude.
double mean_lilith(const quorin_time::TT& tt);

// Geocentric lunar position (km) and velocity (km/s) in the ecliptic and equinox of date, for the
// TT date and the same instant as a TDB Julian date.
std::expected<StateVector, OracleError> moon_state_ecl_of_date(const quorin_ephemeris::SpkFile& kernel,
                                                               const quorin_time::TT& tt, double jd_tdb);
// Osculating ascending node and apogee of the geocentric lunar orbit, and the perigee.
std::expected<double, OracleError> true_lunar_node_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                              const quorin_time::TT& tt, double jd_tdb);
std::expected<double, OracleError> true_lilith_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                          const quorin_time::TT& tt, double jd_tdb);
std::expected<double, OracleError> true_lunar_perigee_geocentric(const quorin_ephemeris::SpkFile& kernel,
                                                                 const quorin_time::TT& tt, double jd_tdb);

// Ecliptic longitude of date of a vector on the true equator and equinox of date, in [0, 2π).
double ecliptic_lon_of_date(const quorin_core::Vector3& v, const quorin_time::TT& tt);

}  // namespace quorin_validation
