/*
 * Maps a few body names to ids and gives a small body's apparent ecliptic longitude, latitude and
 * distance of date. The Earth comes from the planet kernel through the Earth–Moon barycentre; the
 * body is its Sun-relative position from the asteroid kernel plus the Sun from the planet kernel,
 * taken at the light-time-retarded date. Its unit direction is bent by the Sun's gravity, shifted
 * by annual aberration, rotated with IAU 2006A nutation onto the true equator of date and turned
 * to the ecliptic of date.
 */
#include "quorin_validation/asteroids.hpp"

#include <array>
#include <cmath>

#include "base/result.hpp"
#include "light_time.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_validation/sidereal.hpp"
#include "short_names.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;

namespace quorin_validation {

namespace {

using quorin_core::Vector3;
using quorin_ephemeris::SpkFile;

using detail::LIGHT_TIME_TOLERANCE_DAYS;
using quorin_core::AU_KM;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
using quorin_core::SUN_SCHWARZSCHILD_RADIUS_AU;
// Upper bound on light-time passes; the loop stops earlier once the light time changes by less
// than the tolerance.
constexpr int ASTEROID_LIGHT_TIME_PASSES = 6;
using quorin_core::J2000;

struct NamedBody {
  std::string_view name;
  std::int32_t naif;
};

// Searched in order by naif_id_by_name, so a repeated name would resolve to its first entry.
constexpr std::array<NamedBody, 8> NAMES{{
    {"Ceres", 2000001},
    {"Pallas", 2000002},
    {"Juno", 2000003},
    {"Vesta", 2000004},
    {"Chiron", 2002060},
    {"Pholus", 2005145},
    {"Eris", 2136199},
    {"Sedna", 2090377},
}};

// Only A–Z are folded, so any other byte, including non-ASCII text, must match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::expected<quorin_ephemeris::SpkState, OracleError> state(const SpkFile& kernel, std::int32_t target,
                                                             std::int32_t center, double jd) {
  auto s = kernel.compute_state(target, center, jd);
  if (!s) return std::unexpected(OracleError(s.error()));
  return *s;
}

// Barycentric position of the body: relative to the Sun from the asteroid kernel, plus the Sun.
std::expected<Vector3, OracleError> body_barycentric(std::int32_t id, const SpkFile& asteroids, const SpkFile& planets,
                                                     double jd) {
  auto heliocentric = BASE_TRY(state(asteroids, id, SUN, jd));
  auto sun = BASE_TRY(state(planets, SUN, SSB, jd));
  return add(heliocentric.position, sun.position);
}

}  // namespace

// Case-insensitive linear scan: "vesta" and "VESTA" both give 2000004, and an unknown name gives
// nullopt.
std::optional<std::int32_t> naif_id_by_name(std::string_view name) {
  for (const auto& entry : NAMES)
    if (equal_ignoring_ascii_case(name, entry.name)) return entry.naif;
  return std::nullopt;
}

std::expected<AsteroidPlace, OracleError> apparent_ecliptic_of_date(std::int32_t naif_id,
                                                                    const SpkFile& asteroid_kernel,
                                                                    const SpkFile& planet_kernel,
                                                                    const quorin_time::TT& tt, double jd_tdb) {
  // Observer: the Earth relative to the barycentre of the solar system.
  auto earth_emb = BASE_TRY(state(planet_kernel, EARTH, EMB, jd_tdb));
  auto emb_ssb = BASE_TRY(state(planet_kernel, EMB, SSB, jd_tdb));
  const Vector3 earth = add(earth_emb.position, emb_ssb.position);
  const Vector3 earth_velocity = add(earth_emb.velocity, emb_ssb.velocity);

  auto geometric = BASE_TRY(body_barycentric(naif_id, asteroid_kernel, planet_kernel, jd_tdb));
  // First guess of the light time in days from the unretarded distance: km over AU_KM gives au,
  // then au over au per day.
  double tau = norm(sub(geometric, earth)) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;

  Vector3 rho;
  double delta = 0.0;
  // The Earth stays at jd_tdb while the body is taken at jd_tdb − tau; if the passes run out
  // first, rho and delta keep the last retarded values.
  for (int pass = 0; pass < ASTEROID_LIGHT_TIME_PASSES; ++pass) {
    auto retarded = BASE_TRY(body_barycentric(naif_id, asteroid_kernel, planet_kernel, jd_tdb - tau));
    rho = sub(retarded, earth);
    delta = norm(rho) / AU_KM;
    const double next = delta / SPEED_OF_LIGHT_AU_PER_DAY;
    if (std::fabs(next - tau) < LIGHT_TIME_TOLERANCE_DAYS) break;
    tau = next;
  }

  auto sun = BASE_TRY(state(planet_kernel, SUN, SSB, jd_tdb));
  const Vector3 e = sub(earth, sun.position);
  const double e_norm = norm(e);
  const double em = e_norm / AU_KM;
  const Vector3 e_hat = divide(e, e_norm);
  const Vector3 p = divide(rho, norm(rho));

  // Deflection by the Sun, the body taken as a distant source; the limiter bounds the factor
  // for a body seen almost behind the Sun.
  const double qpe = dot(p, add(p, e_hat));
  // qpe is 1 plus the cosine between the body direction and the Sun→Earth direction, so it tends
  // to 0 as the body lines up behind the Sun; at 90° elongation qpe = 1 and w is the Schwarzschild
  // radius over the Earth–Sun distance in au.
  const double w = (SUN_SCHWARZSCHILD_RADIUS_AU / em) / std::fmax(qpe, 1e-6 / std::fmax(1.0, em * em));
  const Vector3 p1 = add(p, scale(cross(p, cross(e_hat, p)), w));

  // Annual aberration (the Earth's velocity in units of c).
  const Vector3 beta = divide(divide(scale(earth_velocity, SECONDS_PER_DAY), AU_KM), SPEED_OF_LIGHT_AU_PER_DAY);
  // bm1 is the reciprocal Lorentz factor; the sum below is renormalised to a unit vector
  // afterwards.
  const double bm1 = std::sqrt(1.0 - dot(beta, beta));
  const double pdv = dot(p1, beta);
  const double w1 = 1.0 + pdv / (1.0 + bm1);
  const double w2 = SUN_SCHWARZSCHILD_RADIUS_AU / em;
  Vector3 p2 = add(add(scale(p1, bm1), scale(beta, w1)), scale(sub(beta, scale(p1, pdv)), w2));
  p2 = divide(p2, norm(p2));

  auto nut = tt.nutation_iau2006a();
  if (!nut) return std::unexpected(OracleError::inner("nutation: " + nut.error().debug()));
  // Julian centuries of TT from J2000, subtracting J2000 from the first part before adding the
  // second.
  const double t = ((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY;
  const Vector3 p3 = quorin_core::npb_matrix_iau2006a(t, nut->dpsi, nut->deps) * p2;
  const auto [lon, lat] = ecliptic_lon_lat(tet_equatorial_to_ecliptic_of_date(p3, tt));
  return AsteroidPlace{lon, lat, delta};
}

}  // namespace quorin_validation
