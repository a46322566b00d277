#pragma once
// Lunar and solar eclipses from the positions of an SPK planet kernel: the next eclipse seen from
// anywhere on Earth, and the next solar eclipse seen from a place. Each search steps from syzygy
// to syzygy (the next full or new moon, then the closest approach within six hours of it) and
// moves on by 27 days when the geometry there gives no eclipse.
//
// Instants are TDB Julian dates as one number; positions are kilometres on the kernel's axes
// (ICRF), except the topocentric vectors, which are on the true equator and equinox of date.
// The kernel must hold the Sun (10) and the Earth-Moon barycentre (3) relative to the
// solar-system barycentre (0), and the Earth (399) and the Moon (301) relative to 3. Nothing is
// kept between calls; concurrent searches on one kernel are safe.
// References: J. Meeus, "Astronomical Algorithms", 2nd ed., Willmann-Bell, 1998, chapter 54; P. K.
//   Seidelmann (ed.), "Explanatory Supplement to the Astronomical Almanac", University Science
//   Books, 1992.
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "quorin_core/location.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/spk.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_validation::eclipses {

enum class LunarEclipseType : std::uint8_t { None = 0, Penumbral = 1, Partial = 2, Total = 3 };
// Total comes before Annular here.
enum class SolarEclipseType : std::uint8_t { None = 0, Partial = 1, Total = 2, Annular = 3 };

struct LunarEclipseGeometry {
  double separation_rad;         // Moon's centre from the shadow's centre, seen from the Earth's centre
  double umbra_radius_rad;
  double penumbra_radius_rad;
  double moon_semidiameter_rad;
  LunarEclipseType kind;
  friend bool operator==(const LunarEclipseGeometry&, const LunarEclipseGeometry&) = default;
};

struct SolarEclipseGeometry {
  double axis_distance_km;    // Earth's centre from the axis of the Moon's shadow
  double umbra_radius_km;     // at the Earth's distance; negative when only the antumbra arrives
  double penumbra_radius_km;
  SolarEclipseType kind;
  friend bool operator==(const SolarEclipseGeometry&, const SolarEclipseGeometry&) = default;
};

struct LocalSolarEclipse {
  double separation_rad;  // between the topocentric centres of Sun and Moon
  double sun_radius_rad;
  double moon_radius_rad;
  double magnitude;    // fraction of the Sun's diameter covered
  double obscuration;  // fraction of the Sun's disc covered
  SolarEclipseType kind;
  friend bool operator==(const LocalSolarEclipse&, const LocalSolarEclipse&) = default;
};

// The instant of closest approach and the geometry there.
struct LunarEclipseEvent {
  double time_tdb;
  double separation_rad;
  double umbra_radius_rad;
  double penumbra_radius_rad;
  double moon_semidiameter_rad;
  LunarEclipseType kind;
  friend bool operator==(const LunarEclipseEvent&, const LunarEclipseEvent&) = default;
};

struct SolarEclipseEvent {
  double time_tdb;
  double axis_distance_km;
  double umbra_radius_km;
  double penumbra_radius_km;
  SolarEclipseType kind;
  friend bool operator==(const SolarEclipseEvent&, const SolarEclipseEvent&) = default;
};

struct LocalSolarEclipseEvent {
  double time_tdb;
  double separation_rad;
  double sun_radius_rad;
  double moon_radius_rad;
  double magnitude;
  double obscuration;
  SolarEclipseType kind;
  friend bool operator==(const LocalSolarEclipseEvent&, const LocalSolarEclipseEvent&) = default;
};

using quorin_core::Vector3;
using quorin_ephemeris::SpkFile;

// Geometric geocentric Sun.
std::expected<Vector3, OracleError> geocentric_position_km(const SpkFile& spk, double jd_tdb);
// Geocentric position of a body corrected for light time only (no aberration, no deflection).
std::expected<Vector3, OracleError> astrometric_geocentric_km(const SpkFile& spk, std::int32_t target, double jd_tdb);

// The first new (full) moon after the date, as a conjunction (opposition) in right ascension on
// the kernel's axes; fails when the next 36 days hold none.
std::expected<double, OracleError> next_new_moon_tdb(const SpkFile& spk, double jd_tdb);
std::expected<double, OracleError> next_full_moon_tdb(const SpkFile& spk, double jd_tdb);

std::expected<LunarEclipseGeometry, OracleError> lunar_eclipse_at(const SpkFile& spk, double jd_tdb);
std::expected<SolarEclipseGeometry, OracleError> solar_eclipse_at(const SpkFile& spk, double jd_tdb);

// The first eclipse within `max_lunations` syzygies, or none; 0 lunations read nothing.
std::expected<std::optional<LunarEclipseEvent>, OracleError> next_lunar_eclipse(const SpkFile& spk, double jd_tdb,
                                                                                std::uint64_t max_lunations);
std::expected<std::optional<SolarEclipseEvent>, OracleError> next_solar_eclipse(const SpkFile& spk, double jd_tdb,
                                                                                std::uint64_t max_lunations);

// Astrometric Sun and Moon seen from the place, on the true equator and equinox of date (km).
// delta_t_s is TT − UT1 in seconds.
std::expected<std::pair<Vector3, Vector3>, OracleError> topocentric_sun_moon_tet(const SpkFile& spk, double jd_tdb,
                                                                                 const quorin_core::Location& location,
                                                                                 double delta_t_s);

std::expected<LocalSolarEclipse, OracleError> local_solar_eclipse_at(const SpkFile& spk, double jd_tdb,
                                                                     const quorin_core::Location& location,
                                                                     double delta_t_s);

// The first solar eclipse within `max_lunations` new moons whose greatest phase at the place
// happens with the Sun above the horizon (geometric altitude above 0), or none.
std::expected<std::optional<LocalSolarEclipseEvent>, OracleError> next_local_solar_eclipse(
    const SpkFile& spk, double jd_tdb, const quorin_core::Location& location, double delta_t_s,
    std::uint64_t max_lunations);

}  // namespace quorin_validation::eclipses
