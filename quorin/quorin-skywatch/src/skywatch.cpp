/*
 * Turns a body and a moment into where it stands in the sky. geocentric_au picks the theory for
 * the body and yields an ICRS vector in AU. sky_position reduces that vector to right ascension,
 * declination and distance, then local_sidereal_deg (built on gmst82_hours) and
 * ecuatorial_a_horizontal turn those into altitude and azimuth for the site. wrap keeps every
 * angle in its half-open range. No state is kept between calls, so sky_positions_all is just ten
 * independent sky_position calls.
 */
#include "quorin_skywatch/skywatch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/log.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace quorin_skywatch {
namespace {

constexpr base::log::Target kLog{"quorin-skywatch", base::log::Unheard::Stderr};

using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;
using quorin_core::Vector3;
using quorin_ephemeris::EphemerisResult;
using quorin_time::JulianDate;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x mod m into [0, m): fmod, then m added to a negative remainder. A remainder so small that
// adding m rounds to m itself is 0 (an azimuth just west of north is 0, not 360).
double wrap(double x, double m) {
  // Example: wrap(-1e-20, 360.0) has remainder -1e-20, and adding 360 rounds to exactly 360, which
  // the check below turns into 0. A NaN x stays NaN, because the comparison with 0 is false.
  double r = std::fmod(x, m);
  if (r < 0.0) {
    r += m;
    if (r == m) r = 0.0;
  }
  return r;
}

// Every theory but the Moon's already yields AU. The Moon's ICRS vector is in kilometres, so it is
// scaled axis by axis by KM_TO_AU, and its error is passed on unchanged. An enum value outside the
// ten named bodies falls past the switch to a NaN vector rather than an error.
EphemerisResult<Vector3> geocentric_au(SkyBody body, const JulianDate& date) {
  using namespace quorin_ephemeris;
  switch (body) {
    case SkyBody::Sun: return Vsop2013Sun{}.geocentric_position(date);
    case SkyBody::Moon: {
      auto km = ElpMpp02Moon{ElpFit::Llr}.geocentric_position_icrs(date);
      if (!km) return km;
      return Vector3{km->x * KM_TO_AU, km->y * KM_TO_AU, km->z * KM_TO_AU};
    }
    case SkyBody::Mercury: return Vsop2013Mercury{}.geocentric_position(date);
    case SkyBody::Venus: return Vsop2013Venus{}.geocentric_position(date);
    case SkyBody::Mars: return Vsop2013Mars{}.geocentric_position(date);
    case SkyBody::Jupiter: return Vsop2013Jupiter{}.geocentric_position(date);
    case SkyBody::Saturn: return Vsop2013Saturn{}.geocentric_position(date);
    case SkyBody::Uranus: return Vsop2013Uranus{}.geocentric_position(date);
    case SkyBody::Neptune: return Vsop2013Neptune{}.geocentric_position(date);
    case SkyBody::Pluto: return Vsop2013Pluto{}.geocentric_position(date);
  }
  return Vector3{NaN, NaN, NaN};
}

}  // namespace

std::string_view sky_body_name(SkyBody body) {
  switch (body) {
    case SkyBody::Sun: return "Sun";
    case SkyBody::Moon: return "Moon";
    case SkyBody::Mercury: return "Mercury";
    case SkyBody::Venus: return "Venus";
    case SkyBody::Mars: return "Mars";
    case SkyBody::Jupiter: return "Jupiter";
    case SkyBody::Saturn: return "Saturn";
    case SkyBody::Uranus: return "Uranus";
    case SkyBody::Neptune: return "Neptune";
    case SkyBody::Pluto: return "Pluto";
  }
  return "?";
}

double gmst82_hours(double jd) {
  // t counts Julian centuries from J2000. Example: jd = J2000 gives t = 0 and 67310.54841 s, which
  // is 18.6974 h. The linear coefficient is 876600 h × 3600 s per century plus 8640184.812866 s.
  const double t = (jd - J2000) / DAYS_PER_JULIAN_CENTURY;
  const double seconds = 67310.54841 + 3164400184.812866 * t + 0.093104 * (t * t) - 6.2e-6 * (t * t * t);
  // Reduced to hours before the degrees are formed, so far dates still land in range.
  return wrap(seconds / 3600.0, 24.0);
}

double local_sidereal_deg(double jd, double longitude_deg) {
  // Hours below 24 times 15 stay below 360, so this wrap only guards against rounding. The east
  // longitude (west negative) is then added and the sum wrapped again, so 350° + 20° gives 10°.
  const double greenwich = wrap(gmst82_hours(jd) * 15.0, 360.0);
  return wrap(greenwich + longitude_deg, 360.0);
}

std::pair<double, double> ecuatorial_a_horizontal(double ra_deg, double dec_deg, double lst_deg, double lat_deg) {
  // Shifting by 180 before wrapping and back again maps the hour angle into [−180, 180). For
  // example, LST 280 and RA 100 give wrap(360) − 180 = −180, which the next line turns into +180.
  double h = wrap(lst_deg - ra_deg + 180.0, 360.0) - 180.0;
  if (h == -180.0) h = 180.0;  // the meridian below the pole belongs to the west side
  const double ha = h * DEG_TO_RAD;
  const double dec = dec_deg * DEG_TO_RAD;
  const double lat = lat_deg * DEG_TO_RAD;
  // std::clamp lets NaN through, so an undefined input never reads as the zenith.
  const double sin_alt =
      std::clamp(std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(ha), -1.0, 1.0);
  const double altitude = std::asin(sin_alt) * RAD_TO_DEG;
  // A negative hour angle (east of the meridian) makes the numerator positive, so atan2 measures
  // azimuth from north through east. For example, H = −90° and δ = 0 give atan2(1, ~0) = 90°.
  const double az = std::atan2(-std::sin(ha) * std::cos(dec),
                               std::cos(lat) * std::sin(dec) - std::sin(lat) * std::cos(dec) * std::cos(ha));
  return {altitude, wrap(az * RAD_TO_DEG, 360.0)};
}

SkyPosition sky_position(SkyBody body, const JulianDate& date, const quorin_core::Location& location) {
  const auto geo = geocentric_au(body, date);
  if (!geo) {
    // No error result to carry it: the panel shows NaN, the log says why.
    base::log::log(kLog, base::log::Level::Error, std::string(sky_body_name(body)) + " geo: " + geo.error().display());
    return SkyPosition{NaN, NaN, NaN, NaN, NaN, false};
  }
  const Vector3& v = *geo;
  // The length of the ICRS vector is the geocentric distance. The 1e-30 floor keeps a zero vector
  // from dividing by zero and gives it declination 0.
  const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const double ra = wrap(std::atan2(v.y, v.x) * RAD_TO_DEG, 360.0);
  const double dec = std::asin(v.z / std::fmax(r, 1e-30)) * RAD_TO_DEG;

  // The location stores radians, hence RAD_TO_DEG. The two date parts are summed into one Julian
  // date, which serves as the universal time of the sidereal formula.
  const double lst = local_sidereal_deg(date.jd1 + date.jd2, location.longitude() * RAD_TO_DEG);
  const auto [altitude, azimuth] = ecuatorial_a_horizontal(ra, dec, lst, location.latitude() * RAD_TO_DEG);
  // A NaN altitude compares false, so above_horizon stays false for undefined input.
  return SkyPosition{altitude, azimuth, ra, dec, r, altitude > 0.0};
}

SkyPositions sky_positions_all(const JulianDate& date, const quorin_core::Location& location) {
  SkyPositions out{};
  // Entries follow ALL_SKY_BODIES, so index i holds the body whose enum value is i.
  for (std::size_t i = 0; i < ALL_SKY_BODIES.size(); ++i) {
    out[i] = {ALL_SKY_BODIES[i], sky_position(ALL_SKY_BODIES[i], date, location)};
  }
  return out;
}

}  // namespace quorin_skywatch
