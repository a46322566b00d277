#pragma once
// The observer on the true equator and equinox of date, topocentric apparent states and horizon
// coordinates. No state of its own; safe to call from any thread as far as the oracle is.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <utility>

#include "quorin_core/location.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation {

// Geocentric position of the observer (km) on the true equator and equinox of date: the WGS84
// place turned by Greenwich apparent sidereal time; polar motion is not applied.
std::expected<quorin_core::Vector3, OracleError> observer_position_tet_km(const quorin_core::Location& location,
                                                                          const quorin_time::UT1& ut1,
                                                                          const quorin_time::TT& tt);

// (altitude, azimuth) in radians of a topocentric vector on the true equator of date; azimuth
// from north through east in [0, 2π). Altitude is not clamped; a zero vector gives NaN.
std::pair<double, double> alt_az_from_topocentric(const quorin_core::Vector3& v, double latitude_rad, double last_rad);

// Apparent state of `target` seen from the observer: position from the observer (km, true
// equator and equinox of date), the geocentric apparent velocity unchanged. Needs an oracle with
// a kernel. delta_t_s is TT − UT1 in seconds.
std::expected<StateVector, OracleError> apparent_topocentric_state(const Oracle& oracle, std::int32_t target,
                                                                   double jd_tdb, const quorin_core::Location& location,
                                                                   double delta_t_s);
// The same with an oracle opened for the call.
std::expected<StateVector, OracleError> apparent_topocentric_with_kernel(
    const std::optional<std::filesystem::path>& kernel_path, std::int32_t target, double jd_tdb,
    const quorin_core::Location& location, double delta_t_s);
// (altitude, azimuth) in radians of the apparent topocentric place.
std::expected<std::pair<double, double>, OracleError> apparent_alt_az(const Oracle& oracle, std::int32_t target,
                                                                      double jd_tdb,
                                                                      const quorin_core::Location& location,
                                                                      double delta_t_s);

}  // namespace quorin_validation
