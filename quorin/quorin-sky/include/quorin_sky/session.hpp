#pragma once
// The ephemeris session: the one door to the sky. Opened once from a SessionConfig, it gives the
// apparent geocentric place of any Body at any Instant: ecliptic longitude and latitude of date
// with distance and their daily rates, right ascension and declination of date, and altitude
// and azimuth when an observer is given.
//
// Without a planet kernel the positions come from the built-in theories: geometric geocentric
// states (no light time, aberration or deflection) turned to the true equator and equinox of
// date. With a planet kernel they are the fully corrected apparent places from the kernel; an
// asteroid kernel beside it adds the eight minor bodies.
//
// Threads: a session is read-only once `open` returns. Every operation is const, keeps no shared
// cache and takes no lock, so one session may be shared by reference among any number of
// threads. The Earth, the Moon, the nutation and TDB of the last few instants are remembered by
// each thread on its own, keyed by the instant's exact bits, so that the bodies of one chart
// share them; a remembered value is the one a fresh computation gives.
// It is move-only: it owns the memory maps of its kernels and releases them when destroyed.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>

#include "quorin_core/location.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/spk.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_sky/error.hpp"
#include "quorin_sky/instant.hpp"
#include "quorin_time/scales.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_sky {

struct SessionConfig {
  std::optional<std::filesystem::path> planet_kernel;    // none: the built-in theories
  std::optional<std::filesystem::path> asteroid_kernel;  // bodies 2000001 … relative to the Sun

  SessionConfig with_asteroid_kernel(std::filesystem::path path) const {
    SessionConfig c = *this;
    c.asteroid_kernel = std::move(path);
    return c;
  }

  friend bool operator==(const SessionConfig&, const SessionConfig&) = default;
};

// Azimuth from north through east, in [0, 2π).
struct HorizonCoordinates {
  double altitude_rad = 0.0;
  double azimuth_rad = 0.0;
  friend bool operator==(const HorizonCoordinates&, const HorizonCoordinates&) = default;
};

struct EclipticCoordinates {
  double lon_rad = 0.0;
  double lat_rad = 0.0;
  double distance_km = 0.0;
  friend bool operator==(const EclipticCoordinates&, const EclipticCoordinates&) = default;
};

// Right ascension in [0, 2π) on the true equator and equinox of date.
struct EquatorialCoordinates {
  double ra_rad = 0.0;
  double dec_rad = 0.0;
  double distance_km = 0.0;
  friend bool operator==(const EquatorialCoordinates&, const EquatorialCoordinates&) = default;
};

struct EclipticRates {
  double lon_rad_per_day = 0.0;
  double lat_rad_per_day = 0.0;
  double distance_km_per_day = 0.0;
  friend bool operator==(const EclipticRates&, const EclipticRates&) = default;
};

struct ApparentPosition {
  std::optional<HorizonCoordinates> horizon;  // present only when an observer was given
  EclipticCoordinates ecliptic;
  EquatorialCoordinates equatorial;
  EclipticRates rates;
  friend bool operator==(const ApparentPosition&, const ApparentPosition&) = default;
};

// Position (km) and velocity (km/s).
using quorin_validation::StateVector;

class EphemerisSession {
 public:
  // Opens the configured kernels; none gives the built-in theories.
  static std::expected<EphemerisSession, SkyError> open(SessionConfig config);

  EphemerisSession(EphemerisSession&&) = default;
  EphemerisSession& operator=(EphemerisSession&&) = default;
  EphemerisSession(const EphemerisSession&) = delete;
  EphemerisSession& operator=(const EphemerisSession&) = delete;

  // The apparent geocentric place of a body, with horizon coordinates for an observer. The lunar
  // points have latitude 0, distance 0 and no rates; asteroids have no rates.
  std::expected<ApparentPosition, SkyError> body_apparent(
      Body body, Instant instant, const std::optional<quorin_core::Location>& observer = std::nullopt) const;

  // Geometric state of `target` relative to `center` on ICRF axes (km, km/s). The lunar points
  // have no state.
  std::expected<StateVector, SkyError> body_geometric(Body target, Body center, Instant instant) const;

  // The planet kernel, for work that needs one (the eclipse search).
  std::expected<std::reference_wrapper<const quorin_ephemeris::SpkFile>, SkyError> require_spk() const;

  const SessionConfig& config() const { return config_; }

 private:
  EphemerisSession(quorin_validation::Oracle oracle, std::optional<quorin_ephemeris::SpkFile> asteroid_kernel,
                   SessionConfig config)
      : oracle_(std::move(oracle)), asteroid_kernel_(std::move(asteroid_kernel)), config_(std::move(config)) {}

  std::expected<ApparentPosition, SkyError> planet_apparent(Body body, const Instant& instant,
                                                            const std::optional<quorin_core::Location>& observer) const;
  std::expected<ApparentPosition, SkyError> asteroid_apparent(
      Body body, const Instant& instant, const std::optional<quorin_core::Location>& observer) const;
  std::expected<ApparentPosition, SkyError> lunar_point_apparent(
      Body body, const Instant& instant, const std::optional<quorin_core::Location>& observer) const;

  quorin_validation::Oracle oracle_;
  std::optional<quorin_ephemeris::SpkFile> asteroid_kernel_;
  SessionConfig config_;
};

// Altitude and azimuth of a geocentric vector (km, true equator and equinox of date) for an
// observer on the WGS84 ellipsoid, after removing the observer's own geocentric position.
std::expected<HorizonCoordinates, SkyError> topocentric_horizon(const quorin_core::Location& observer,
                                                                const Instant& instant,
                                                                const quorin_core::Vector3& geocentric_km);

// An ecliptic-of-date direction and distance as a vector on the true equator and equinox of date,
// in the distance's unit.
std::expected<quorin_core::Vector3, SkyError> tet_from_ecliptic(double lon_rad, double lat_rad, double distance,
                                                                const quorin_time::TT& tt);

}  // namespace quorin_sky
