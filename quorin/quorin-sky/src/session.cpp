/*
 * Computes the session's places. open creates the Oracle from the optional planet kernel and maps
 * the optional asteroid kernel, and body_apparent sends each body to the planet, asteroid or
 * lunar-point path by its kind. Each path derives TT and a single TDB Julian date and gets a
 * vector or direction on the true equator and equinox of date. It turns that to the ecliptic with
 * the obliquity and adds altitude and azimuth only when an observer is passed. Errors from the
 * time, obliquity and oracle layers become SkyError at the first failure.
 */
#include "quorin_sky/session.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/sidereal.hpp"
#include "quorin_validation/asteroids.hpp"
#include "quorin_validation/lunar_points.hpp"
#include "quorin_validation/sidereal.hpp"
#include "quorin_validation/topocentric.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace quorin_sky {

namespace {

using quorin_core::Location;
using quorin_core::Vector3;
using quorin_validation::OracleError;

using quorin_core::AU_KM;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::TWO_PI;
using quorin_core::naif::EARTH;

constexpr std::string_view NO_ASTEROID_KERNEL =
    "no asteroid SPK kernel was attached — use SessionConfig::with_asteroid_kernel(path)";
constexpr std::string_view NO_PLANET_KERNEL_FOR_ASTEROIDS =
    "asteroid computation requires the planet kernel (Earth + Sun positions); switch to an SPK backend";
constexpr std::string_view TRUE_POINTS_NEED_SPK = "true (osculating) lunar points require an SPK backend";
constexpr std::string_view NO_STATE_FOR_TARGET =
    "this body has no SPK representation; only analytical ecliptic longitude is defined";
constexpr std::string_view NO_STATE_FOR_CENTER = "center body must have an SPK representation";

// All three corrections are enabled, so corrected_state returns apparent rather than geometric
// states.
const quorin_validation::Corrections APPARENT{true, true, true};

// std::fmod keeps the sign of its argument, so a negative remainder is lifted by 2π: −0.5 becomes
// about 5.783.
double reduce_two_pi(double angle) {
  double a = std::fmod(angle, TWO_PI);
  if (a < 0.0) a += TWO_PI;
  return a;
}

using quorin_core::vec::norm;

// Right ascension in [0, 2π) of a vector on the true equator of date.
double right_ascension(const Vector3& v) { return reduce_two_pi(std::atan2(v.y, v.x)); }

// True equator of date → ecliptic of date for the obliquity ε (the turn of the obliquity module).
Vector3 equator_to_ecliptic(const Vector3& v, double eps) {
  // A rotation by +ε about the x axis, leaving x unchanged. The pole (0, 0, 1) goes to (0, sin ε,
  // cos ε), latitude 90° − ε; tet_from_ecliptic applies the reverse turn.
  const double c = std::cos(eps), s = std::sin(eps);
  return {v.x, v.y * c + v.z * s, v.z * c - v.y * s};
}

std::expected<double, SkyError> true_obliquity(const quorin_time::TT& tt) {
  auto eps = quorin_validation::true_obliquity_iau2006a(tt);
  if (!eps) return std::unexpected(SkyError::ephemeris(OracleError::inner("obliquity: " + eps.error())));
  return *eps;
}

// TT keeps its two parts for the series that take it; TDB is summed to one Julian date because the
// oracle and the minor-body routines take a single double.
struct Scales {
  quorin_time::TT tt;
  double jd_tdb;
};

// Before the start of UTC, Instant::tt applies ΔT, and afterwards it goes through the leap-second
// table; TDB is then formed from that TT at Greenwich.
std::expected<Scales, SkyError> scales_of(const Instant& instant) {
  auto tt = BASE_TRY(instant.tt());
  auto tdb = tt.to_tdb_greenwich();
  if (!tdb) return std::unexpected(SkyError::time(tdb.error()));
  return Scales{tt, tdb->jd1() + tdb->jd2()};
}

// Altitude and azimuth of a vector already seen from the observer (steps after the observer's
// position has been removed, or a pure direction).
std::expected<HorizonCoordinates, SkyError> horizon_of(const Location& observer, const quorin_time::UT1& ut1,
                                                       const quorin_time::TT& tt, const Vector3& topocentric) {
  // The observer is passed through Location::from_degrees again, so a location that constructor
  // rejects fails here as an ephemeris error before any sidereal time is formed.
  auto rebuilt = Location::from_degrees(observer.latitude() * quorin_core::RAD_TO_DEG,
                                        observer.longitude() * quorin_core::RAD_TO_DEG, observer.height());
  if (!rebuilt) return std::unexpected(SkyError::ephemeris(OracleError::inner("Location: " + rebuilt.error().debug())));
  auto gast = quorin_time::GAST::from_ut1_and_tt(ut1, tt);
  if (!gast) return std::unexpected(SkyError::ephemeris(OracleError::inner("GAST: " + gast.error().debug())));
  // Local apparent sidereal time comes in hours and is turned to radians at π/12 per hour: 6 h
  // gives π/2.
  const double last = gast->to_last(*rebuilt).angle.hours * (quorin_core::PI / 12.0);
  const auto [altitude, azimuth] = quorin_validation::alt_az_from_topocentric(topocentric, observer.latitude(), last);
  return HorizonCoordinates{altitude, azimuth};
}

struct ObserverDates {
  quorin_time::TT tt;
  quorin_time::UT1 ut1;
};

std::expected<ObserverDates, SkyError> observer_dates(const Instant& instant) {
  auto tt = BASE_TRY(instant.tt());
  auto ut1 = BASE_TRY(instant.ut1());
  return ObserverDates{tt, ut1};
}

}  // namespace

// Both vectors are in km on the true equator and equinox of date, so the observer's geocentric
// position is subtracted component by component before the horizon turn.
std::expected<HorizonCoordinates, SkyError> topocentric_horizon(const Location& observer, const Instant& instant,
                                                                const Vector3& geocentric_km) {
  const ObserverDates dates = BASE_TRY(observer_dates(instant));
  auto o = quorin_validation::observer_position_tet_km(observer, dates.ut1, dates.tt);
  if (!o) return std::unexpected(SkyError::ephemeris(o.error()));
  const Vector3 t{geocentric_km.x - o->x, geocentric_km.y - o->y, geocentric_km.z - o->z};
  return horizon_of(observer, dates.ut1, dates.tt, t);
}

std::expected<Vector3, SkyError> tet_from_ecliptic(double lon_rad, double lat_rad, double distance,
                                                   const quorin_time::TT& tt) {
  // Spherical to Cartesian on the ecliptic of date, then a turn by −ε about the x axis: lon 90°,
  // lat 0, distance 1 gives (0, cos ε, sin ε).
  const double x = distance * std::cos(lat_rad) * std::cos(lon_rad);
  const double y = distance * std::cos(lat_rad) * std::sin(lon_rad);
  const double z = distance * std::sin(lat_rad);
  const double eps = BASE_TRY(true_obliquity(tt));
  const double c = std::cos(eps), s = std::sin(eps);
  return Vector3{x, y * c - z * s, y * s + z * c};
}

// ---------------------------------------------------------------------------------------------

std::expected<EphemerisSession, SkyError> EphemerisSession::open(SessionConfig config) {
  // The planet oracle is created first, so its failure is reported even when the asteroid kernel
  // is also unusable.
  auto oracle = quorin_validation::Oracle::create(config.planet_kernel);
  if (!oracle) return std::unexpected(SkyError::ephemeris(oracle.error()));
  std::optional<quorin_ephemeris::SpkFile> asteroids;
  if (config.asteroid_kernel) {
    auto kernel = quorin_ephemeris::SpkFile::open(*config.asteroid_kernel);
    if (!kernel)
      return std::unexpected(SkyError::ephemeris(
          OracleError::kernel_load(fmt::format("{}: {}", config.asteroid_kernel->string(), kernel.error().display()))));
    asteroids.emplace(std::move(*kernel));
  }
  return EphemerisSession(std::move(*oracle), std::move(asteroids), std::move(config));
}

std::expected<ApparentPosition, SkyError> EphemerisSession::body_apparent(
    Body body, Instant instant, const std::optional<Location>& observer) const {
  // Values 0–9 are planets and 14 and above are asteroids; the remaining 10–13, the lunar points,
  // fall through to the last line.
  if (is_planet(body)) return planet_apparent(body, instant, observer);
  if (is_asteroid(body)) return asteroid_apparent(body, instant, observer);
  return lunar_point_apparent(body, instant, observer);
}

std::expected<ApparentPosition, SkyError> EphemerisSession::planet_apparent(
    Body body, const Instant& instant, const std::optional<Location>& observer) const {
  const Scales scales = BASE_TRY(scales_of(instant));
  const quorin_time::TT& tt = scales.tt;
  // Every planet row in the body table has a nonzero code, so this optional holds a value here.
  const std::int32_t code = *naif_code(body);

  Vector3 p, v;
  double eps = 0.0;
  // Without a planet kernel, the geometric ICRF state relative to the Earth is turned to the true
  // equator of date by the npb matrix built from this TT's nutation.
  if (oracle_.planet_kernel() == nullptr) {
    auto state = oracle_.state(code, EARTH, scales.jd_tdb, quorin_validation::Frame::Icrf);
    if (!state) return std::unexpected(SkyError::ephemeris(state.error()));
    auto nut = tt.nutation_iau2006a();
    if (!nut)
      return std::unexpected(SkyError::ephemeris(OracleError::inner("nutation failed: " + nut.error().debug())));
    // Julian centuries of TT since J2000, taking J2000 off the large part first to keep precision:
    // TT 2460000.5 gives 8455.5 / 36525 ≈ 0.2315.
    const double t = ((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY;
    const quorin_core::RotationMatrix3 npb = quorin_core::npb_matrix_iau2006a(t, nut->dpsi, nut->deps);
    p = npb * state->position;
    v = npb * state->velocity;
    // The true obliquity is this nutation's Δε on the mean obliquity; formed here so the series
    // runs once per call.
    eps = quorin_validation::mean_obliquity_iau2006(tt) + nut->deps;
  } else {
    // With a kernel the oracle already returns the corrected state on the true equator and equinox
    // of date, so no rotation is applied here.
    auto state = oracle_.corrected_state(code, EARTH, scales.jd_tdb, quorin_validation::Frame::TrueEquatorEquinoxOfDate,
                                         APPARENT);
    if (!state) return std::unexpected(SkyError::ephemeris(state.error()));
    p = state->position;
    v = state->velocity;
    auto true_eps = quorin_validation::true_obliquity_iau2006a(tt);
    // A failed true obliquity does not fail the call; the mean obliquity is used in its place.
    eps = true_eps ? *true_eps : quorin_validation::mean_obliquity_iau2006(tt);
  }

  ApparentPosition out;
  const double r = norm(p);
  // A zero vector leaves right ascension, declination and distance at zero instead of dividing by
  // zero.
  if (r != 0.0) out.equatorial = {right_ascension(p), std::asin(p.z / r), r};

  const Vector3 e = equator_to_ecliptic(p, eps);
  const Vector3 w = equator_to_ecliptic(v, eps);
  const double rho2 = e.x * e.x + e.y * e.y;
  const double rho = std::sqrt(rho2);
  const double big_r = std::sqrt(rho2 + e.z * e.z);
  out.ecliptic = {reduce_two_pi(std::atan2(e.y, e.x)), std::atan2(e.z, rho), r};
  // Rates stay zero on the ecliptic's polar axis or at the origin. E.g. at e = (1e8, 0, 0) km
  // moving 1 km/s along y, the longitude rate is 1e8·1/1e16 = 1e-8 rad/s, or 8.64e-4 rad/day.
  if (rho2 != 0.0 && big_r != 0.0) {
    // Analytic derivatives of the state (velocity in km/s, hence the day's seconds).
    out.rates.lon_rad_per_day = (e.x * w.y - e.y * w.x) / rho2 * SECONDS_PER_DAY;
    out.rates.lat_rad_per_day = (rho * w.z - e.z * (e.x * w.x + e.y * w.y) / rho) / (big_r * big_r) * SECONDS_PER_DAY;
    out.rates.distance_km_per_day = (e.x * w.x + e.y * w.y + e.z * w.z) / big_r * SECONDS_PER_DAY;
  }
  if (observer) out.horizon = BASE_TRY(topocentric_horizon(*observer, instant, p));
  return out;
}

std::expected<ApparentPosition, SkyError> EphemerisSession::asteroid_apparent(
    Body body, const Instant& instant, const std::optional<Location>& observer) const {
  // The asteroid kernel is checked before the planet kernel, so a session with neither reports the
  // missing asteroid kernel.
  if (!asteroid_kernel_) return std::unexpected(SkyError::unsupported_body(body, NO_ASTEROID_KERNEL));
  const quorin_ephemeris::SpkFile* planets = oracle_.planet_kernel();
  if (planets == nullptr) return std::unexpected(SkyError::unsupported_body(body, NO_PLANET_KERNEL_FOR_ASTEROIDS));
  const Scales scales = BASE_TRY(scales_of(instant));

  auto place = quorin_validation::apparent_ecliptic_of_date(*naif_code(body), *asteroid_kernel_, *planets, scales.tt,
                                                            scales.jd_tdb);
  if (!place) return std::unexpected(SkyError::ephemeris(place.error()));
  const double d = place->distance_au * AU_KM;
  // q gives only the direction for right ascension and declination. Its length is held to at least
  // 1 km, so the norm below is not zero even when d is 0 or NaN, because fmax returns the other
  // operand.
  const Vector3 q = BASE_TRY(tet_from_ecliptic(place->lon_rad, place->lat_rad, std::fmax(d, 1.0), scales.tt));

  ApparentPosition out;
  if (observer) {
    // The horizon takes the unclamped distance, so the observer's position is subtracted at the
    // body's computed range.
    const Vector3 g = BASE_TRY(tet_from_ecliptic(place->lon_rad, place->lat_rad, d, scales.tt));
    out.horizon = BASE_TRY(topocentric_horizon(*observer, instant, g));
  }
  out.ecliptic = {place->lon_rad, place->lat_rad, d};
  out.equatorial = {right_ascension(q), std::asin(q.z / norm(q)), d};
  return out;
}

std::expected<ApparentPosition, SkyError> EphemerisSession::lunar_point_apparent(
    Body body, const Instant& instant, const std::optional<Location>& observer) const {
  const Scales scales = BASE_TRY(scales_of(instant));
  const quorin_time::TT& tt = scales.tt;

  double lon = 0.0;
  // The mean points come from series in TT and need no kernel. Any other point reaching here is
  // read from the planet kernel: the node for TrueNode, Lilith otherwise.
  if (body == Body::MeanNode) {
    lon = quorin_validation::mean_lunar_node(tt);
  } else if (body == Body::MeanLilith) {
    lon = quorin_validation::mean_lilith(tt);
  } else {
    const quorin_ephemeris::SpkFile* planets = oracle_.planet_kernel();
    if (planets == nullptr) return std::unexpected(SkyError::unsupported_body(body, TRUE_POINTS_NEED_SPK));
    auto point = body == Body::TrueNode ? quorin_validation::true_lunar_node_geocentric(*planets, tt, scales.jd_tdb)
                                        : quorin_validation::true_lilith_geocentric(*planets, tt, scales.jd_tdb);
    if (!point) return std::unexpected(SkyError::ephemeris(point.error()));
    lon = *point;
  }

  // A unit vector at latitude 0, used only for the right ascension and declination of the ecliptic
  // point.
  const Vector3 u = BASE_TRY(tet_from_ecliptic(lon, 0.0, 1.0, tt));
  ApparentPosition out;
  if (observer) {
    const double eps = BASE_TRY(true_obliquity(tt));
    // A direction: the observer's place is not taken off it.
    const Vector3 direction{std::cos(lon), std::sin(lon) * std::cos(eps), std::sin(lon) * std::sin(eps)};
    const ObserverDates dates = BASE_TRY(observer_dates(instant));
    out.horizon = BASE_TRY(horizon_of(*observer, dates.ut1, dates.tt, direction));
  }
  // Latitude and distance are zero, and the rates stay at their defaults for every lunar point.
  out.ecliptic = {lon, 0.0, 0.0};
  out.equatorial = {right_ascension(u), std::asin(u.z / norm(u)), 0.0};
  return out;
}

// Both bodies must have a NAIF code, target checked first, so a lunar point on either side fails
// before any time conversion.
std::expected<StateVector, SkyError> EphemerisSession::body_geometric(Body target, Body center, Instant instant) const {
  const auto target_code = naif_code(target);
  if (!target_code) return std::unexpected(SkyError::unsupported_body(target, NO_STATE_FOR_TARGET));
  const auto center_code = naif_code(center);
  if (!center_code) return std::unexpected(SkyError::unsupported_body(center, NO_STATE_FOR_CENTER));
  const double jd_tdb = BASE_TRY(instant.jd_tdb());
  auto state = oracle_.state(*target_code, *center_code, jd_tdb, quorin_validation::Frame::Icrf);
  if (!state) return std::unexpected(SkyError::ephemeris(state.error()));
  return *state;
}

// The reference points into the session's own oracle and must not be used after the session is
// destroyed.
std::expected<std::reference_wrapper<const quorin_ephemeris::SpkFile>, SkyError> EphemerisSession::require_spk() const {
  const quorin_ephemeris::SpkFile* kernel = oracle_.planet_kernel();
  if (kernel == nullptr) return std::unexpected(SkyError::spk_required());
  return std::cref(*kernel);
}

}  // namespace quorin_sky
