#include "quorin_eclipses/eclipses.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/log.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/sun.hpp"

namespace quorin_eclipses {
namespace {

constexpr base::log::Target kLog{"quorin-eclipses", base::log::Unheard::Stderr};

using quorin_core::RAD_TO_DEG;
using quorin_core::Vector3;
using quorin_time::JulianDate;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using namespace quorin_core::vec;

// Both bodies at the date, Sun in AU and Moon in km; false (and a line on stderr) when a theory
// fails, since the readings have no error result to carry it.
bool sun_and_moon(const JulianDate& date, Vector3& sun_au, Vector3& moon_km) {
  const auto sun = quorin_ephemeris::Vsop2013Sun{}.geocentric_position(date);
  if (!sun) {
    base::log::log(kLog, base::log::Level::Error, "Sun geo: " + sun.error().display());
    return false;
  }
  const auto moon = quorin_ephemeris::ElpMpp02Moon{quorin_ephemeris::ElpFit::Llr}.geocentric_position_icrs(date);
  if (!moon) {
    base::log::log(kLog, base::log::Level::Error, "Moon geo: " + moon.error().display());
    return false;
  }
  sun_au = *sun;
  moon_km = *moon;
  return true;
}

}  // namespace

namespace detail {

LunarReading lunar_reading_from(const Vector3& sun_au, const Vector3& moon_km) {
  const double d = norm(sun_au);
  const double dd = std::fmax(d, 1e-30);
  const Vector3 u{-sun_au.x / dd, -sun_au.y / dd, -sun_au.z / dd};  // away from the Sun
  const double l = dot(u, moon_km);
  const Vector3 off{moon_km.x - l * u.x, moon_km.y - l * u.y, moon_km.z - l * u.z};
  const double m = norm(off);
  const double sun_km = d * AU_KM;

  // The radii of the shadow at the Moon's distance. Near new moon l is negative and the cone
  // formula would widen the umbra and narrow the penumbra: the distance counts, not the side.
  const double dist = std::fabs(l);
  const double umbra_term = EARTH_RADIUS_KM - SUN_MINUS_EARTH_KM * dist / sun_km;
  const double penumbra = (EARTH_RADIUS_KM + SUN_PLUS_EARTH_KM * dist / sun_km) * SHADOW_ENLARGEMENT;
  const double umbra = std::fmax(0.0, umbra_term) * SHADOW_ENLARGEMENT;

  LunarEclipseKind kind = LunarEclipseKind::None;
  if (l <= 0.0) {
    kind = LunarEclipseKind::None;  // the Moon is on the Sun's side of the Earth
  } else if (umbra > m + MOON_RADIUS_KM) {
    kind = LunarEclipseKind::Total;
  } else if (umbra > m - MOON_RADIUS_KM) {
    kind = LunarEclipseKind::Partial;
  } else if (penumbra > m - MOON_RADIUS_KM) {
    kind = LunarEclipseKind::Penumbral;
  }

  // Near new moon the cone formula would give the Moon a depth in a shadow that points away
  // from it; a magnitude is only shown with an eclipse.
  double magnitude = 0.0;
  if (kind != LunarEclipseKind::None && umbra_term > 0.0) {
    magnitude = std::fmax(0.0, (MOON_RADIUS_KM + umbra - m) / MOON_DIAMETER_KM);
  }
  return LunarReading{m, umbra, penumbra, magnitude, kind};
}

SolarEclipseKind solar_kind(double elongation, double sun_sd, double moon_sd, double moon_parallax) {
  // Written so that an undefined geometry (NaN) is no eclipse.
  if (!(elongation <= sun_sd + moon_sd + moon_parallax)) return SolarEclipseKind::None;
  if (elongation < std::fmax(0.0, moon_parallax - (sun_sd - moon_sd))) {
    return moon_sd >= sun_sd ? SolarEclipseKind::Total : SolarEclipseKind::Annular;
  }
  return SolarEclipseKind::Partial;
}

SolarReading solar_reading_from(const Vector3& sun_au, const Vector3& moon_au) {
  const double ds = norm(sun_au);
  const double dm = norm(moon_au);
  const double sun_sd = std::atan(SUN_RADIUS_KM / (ds * AU_KM)) * RAD_TO_DEG;
  const double moon_sd = std::atan(MOON_RADIUS_KM / (dm * AU_KM)) * RAD_TO_DEG;
  const double parallax = std::asin(EARTH_RADIUS_KM / (dm * AU_KM)) * RAD_TO_DEG;
  double elongation = 0.0;
  if (!(ds * dm < 1e-30)) {
    const double c = dot(sun_au, moon_au) / (ds * dm);
    elongation = std::acos(std::clamp(c, -1.0, 1.0)) * RAD_TO_DEG;  // NaN stays NaN
  }
  const double magnitude = std::fmax(0.0, (sun_sd + moon_sd - elongation) / (2.0 * sun_sd));
  return SolarReading{elongation, sun_sd,    moon_sd,
                      parallax,   magnitude, solar_kind(elongation, sun_sd, moon_sd, parallax)};
}

}  // namespace detail

LunarReading lunar_reading_at(const JulianDate& date) {
  Vector3 sun, moon;
  if (!sun_and_moon(date, sun, moon)) return LunarReading{NaN, NaN, NaN, NaN, LunarEclipseKind::None};
  return detail::lunar_reading_from(sun, moon);
}

SolarReading solar_reading_at(const JulianDate& date) {
  Vector3 sun, moon;
  if (!sun_and_moon(date, sun, moon)) return SolarReading{NaN, NaN, NaN, NaN, NaN, SolarEclipseKind::None};
  return detail::solar_reading_from(sun, Vector3{moon.x * KM_TO_AU, moon.y * KM_TO_AU, moon.z * KM_TO_AU});
}

std::vector<EclipseEvent> find_lunar_eclipses(double start_jd, double end_jd, double step_days) {
  return detail::scan<LunarEclipseKind>(
      start_jd, end_jd, step_days,
      [](double t) {
        const LunarReading r = lunar_reading_at(JulianDate{t, 0.0});
        return std::pair{r.kind, r.umbral_magnitude};
      },
      &EclipseEvent::lunar_kind);
}

std::vector<EclipseEvent> find_solar_eclipses(double start_jd, double end_jd, double step_days) {
  return detail::scan<SolarEclipseKind>(
      start_jd, end_jd, step_days,
      [](double t) {
        const SolarReading r = solar_reading_at(JulianDate{t, 0.0});
        return std::pair{r.kind, r.magnitude};
      },
      &EclipseEvent::solar_kind);
}

}  // namespace quorin_eclipses
