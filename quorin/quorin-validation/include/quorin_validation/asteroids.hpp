#pragma once
// Apparent geocentric ecliptic places of date of the minor bodies, from an asteroid kernel (the
// body relative to the Sun) and a planet kernel (Earth 399 and Earth-Moon barycentre 3, the Sun
// 10, relative to the solar-system barycentre 0): light time, deflection by the Sun, annual
// aberration, then precession-nutation and the turn to the ecliptic of date. Kernels are only read.
// References: P. K. Seidelmann (ed.), "Explanatory Supplement to the Astronomical Almanac",
//   University Science Books, 1992.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quorin_ephemeris/spk.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation {

// NAIF code of Ceres, Pallas, Juno, Vesta, Chiron, Pholus, Eris or Sedna; ASCII letters match
// without regard to case, nothing else is forgiven.
std::optional<std::int32_t> naif_id_by_name(std::string_view name);

struct AsteroidPlace {
  double lon_rad = 0.0;      // apparent ecliptic longitude of date, [0, 2π)
  double lat_rad = 0.0;      // apparent ecliptic latitude of date
  double distance_au = 0.0;  // light-time-corrected geometric distance
  friend bool operator==(const AsteroidPlace&, const AsteroidPlace&) = default;
};

std::expected<AsteroidPlace, OracleError> apparent_ecliptic_of_date(std::int32_t naif_id,
                                                                    const quorin_ephemeris::SpkFile& asteroid_kernel,
                                                                    const quorin_ephemeris::SpkFile& planet_kernel,
                                                                    const quorin_time::TT& tt, double jd_tdb);

}  // namespace quorin_validation
