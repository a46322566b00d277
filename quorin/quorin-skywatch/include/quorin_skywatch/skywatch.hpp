#pragma once
// Quick, purely geometric sky coordinates for the astronomy panels: geocentric positions on ICRS
// axes straight from the built-in theories, IAU 1982 mean sidereal time, no refraction, and
// everything in degrees and AU. One Julian date serves as the theories' time argument and as
// the universal time of the sidereal formula (the panels pass UTC).
// References: S. Aoki, B. Guinot, G. H. Kaplan, H. Kinoshita, D. D. McCarthy & P. K. Seidelmann,
//   "The new definition of universal time", A&A 105, 359, 1982.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "quorin_core/constants.hpp"
#include "quorin_core/location.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_skywatch {

enum class SkyBody : std::uint8_t {
  Sun = 0,
  Moon = 1,
  Mercury = 2,
  Venus = 3,
  Mars = 4,
  Jupiter = 5,
  Saturn = 6,
  Uranus = 7,
  Neptune = 8,
  Pluto = 9,
};

inline constexpr std::array<SkyBody, 10> ALL_SKY_BODIES = {
    SkyBody::Sun,     SkyBody::Moon,   SkyBody::Mercury, SkyBody::Venus,   SkyBody::Mars,
    SkyBody::Jupiter, SkyBody::Saturn, SkyBody::Uranus,  SkyBody::Neptune, SkyBody::Pluto,
};

// "Sun", "Moon", "Mercury", …
std::string_view sky_body_name(SkyBody body);

struct SkyPosition {
  double altitude_deg = 0.0;  // geometric altitude of the centre, [−90, 90]
  double azimuth_deg = 0.0;   // from north through east, [0, 360)
  double ra_deg = 0.0;        // [0, 360)
  double dec_deg = 0.0;
  double distance_au = 0.0;   // geocentric, the Moon's too
  bool above_horizon = false; // altitude_deg > 0

  friend bool operator==(const SkyPosition&, const SkyPosition&) = default;
};

using SkyPositions = std::array<std::pair<SkyBody, SkyPosition>, 10>;

using quorin_core::KM_TO_AU;

// Only jd1 + jd2 of the date and the latitude and longitude of the location are used. There is
// no error result: non-finite input gives NaN fields, and should a theory ever fail the fields
// are NaN and the failure is written to standard error with the body's context ("Sun geo", …).
SkyPosition sky_position(SkyBody body, const quorin_time::JulianDate& date, const quorin_core::Location& location);

// Sun, Moon, Mercury … Pluto in that order, one theory evaluation each.
SkyPositions sky_positions_all(const quorin_time::JulianDate& date, const quorin_core::Location& location);

// (altitude, azimuth) in degrees from right ascension, declination, local sidereal time and
// latitude, all in degrees. The hour angle is taken in (−180, 180].
std::pair<double, double> ecuatorial_a_horizontal(double ra_deg, double dec_deg, double lst_deg, double lat_deg);

// IAU 1982 Greenwich mean sidereal time for the date taken as UT1, in hours [0, 24).
double gmst82_hours(double jd);

// Local mean sidereal time in degrees [0, 360) at the given east longitude (degrees).
double local_sidereal_deg(double jd, double longitude_deg);

}  // namespace quorin_skywatch
