/*
 * Answers state queries for validation fixtures from either a loaded SPK planet kernel or, when
 * none is loaded, the VSOP2013 and ELP/MPP02 theories, and turns every failure into an
 * OracleError. Geometric queries go through state, which picks the backend, while corrected_state
 * works only from the kernel: it builds barycentric states with ssb_state, iterates the light
 * time, then hands the observer-relative vector to spk_apparent_vector_state (aberration in ICRF)
 * or spk_apparent_observer_state (deflection, aberration and rotation to the true equator of
 * date). Positions are in km and velocities in km/s throughout, so theory output is rescaled
 * before it is returned.
 */
#include "quorin_validation/oracle.hpp"

#include <fmt/format.h>

#include <cmath>
#include <type_traits>

#include "base/result.hpp"
#include "base/text.hpp"
#include "light_time.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_core/vector_ops.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_ephemeris/sun.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/nutation.hpp"
#include "quorin_time/scales.hpp"
#include "short_names.hpp"

namespace quorin_validation {

namespace {

using quorin_core::Vector3;
using quorin_ephemeris::SpkError;

using quorin_core::AU_KM;
using quorin_core::AU_PER_DAY_TO_KM_S;
using quorin_core::SECONDS_PER_DAY;
using quorin_core::SPEED_OF_LIGHT_AU_PER_DAY;
using quorin_core::SUN_RADIUS_KM;
using quorin_core::SUN_SCHWARZSCHILD_RADIUS_AU;
// Lower bound on the deflection denominator, shrunk by the squared observer–Sun distance in AU
// once that exceeds 1, so a body almost exactly behind the Sun gets a large but finite bend.
constexpr double DEFLECTION_LIMITER = 1e-6;
using detail::LIGHT_TIME_TOLERANCE_DAYS;
// Upper bound on light-time passes; the loop may also stop early on the tolerance.
constexpr int LIGHT_TIME_PASSES = 8;
using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

// Positions are in km, so dividing by AU_KM gives AU and then by c in AU/day gives days; for a
// target 1 AU away this is about 0.00578 days (about 499 s).
double light_time_days(const Vector3& from, const Vector3& to) {
  return norm(sub(to, from)) / AU_KM / SPEED_OF_LIGHT_AU_PER_DAY;
}

// AU and AU/day of the planetary theory to km and km/s.
StateVector from_au(const StateVector& s) { return {scale(s.position, AU_KM), scale(s.velocity, AU_PER_DAY_TO_KM_S)}; }

// Converts a theory result into an OracleError::inner whose text starts with the label `what`, so
// callers can BASE_TRY on it.
template <class T>
std::expected<T, OracleError> theory(const quorin_ephemeris::EphemerisResult<T>& r, const char* what) {
  if (!r) return std::unexpected(OracleError::inner(fmt::format("{} error: {}", what, r.error().debug())));
  return *r;
}

// SOFA's stellar aberration (iauAb) for a direction n that need not be of unit length:
// bm1·n + w1·β + w2·(β − (n·β)·n), returned as a unit vector.
Vector3 aberrate(const Vector3& n, const Vector3& beta, double w2) {
  const double pdv = dot(n, beta);
  // bm1 is the reciprocal Lorentz factor sqrt(1 − β²); β of about 1e-4 for the Earth's orbital
  // motion makes it differ from 1 by about 5e-9.
  const double bm1 = std::sqrt(1.0 - dot(beta, beta));
  const double w1 = 1.0 + pdv / (1.0 + bm1);
  const Vector3 p = add(add(scale(n, bm1), scale(beta, w1)), scale(sub(beta, scale(n, pdv)), w2));
  return divide(p, norm(p));
}

// Observer's velocity in units of c.
Vector3 beta_of(const Vector3& velocity_km_s) {
  // km/s times seconds per day gives km/day, over AU_KM gives AU/day, over c in AU/day gives a
  // dimensionless fraction; 29.8 km/s comes out near 9.9e-5.
  return divide(divide(scale(velocity_km_s, SECONDS_PER_DAY), AU_KM), SPEED_OF_LIGHT_AU_PER_DAY);
}

// The kernel's error is kept as the SpkError alternative of OracleError rather than flattened to
// text.
std::expected<StateVector, OracleError> spk_pair(const quorin_ephemeris::SpkFile& kernel, std::int32_t target,
                                                 std::int32_t center, double jd_tdb) {
  auto s = kernel.compute_state(target, center, jd_tdb);
  if (!s) return std::unexpected(OracleError(s.error()));
  return StateVector{s->position, s->velocity};
}

// Reported by ssb_state when the oracle was created without a kernel path.
constexpr const char* NO_KERNEL = "barycentric states need an SPK planet kernel; the oracle has none";

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string OracleError::display() const {
  // Human-readable text, one branch per alternative of the error variant; any alternative not
  // matched above falls through to its text.
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, SpkError>) {
          return "SPK error: " + v.display();
        } else if constexpr (std::is_same_v<V, UnsupportedFrame>) {
          return fmt::format("Backend produces frame {}, fixture requests {}; frame conversion not yet implemented",
                             to_string(v.backend_frame), to_string(v.requested));
        } else if constexpr (std::is_same_v<V, UnsupportedRoute>) {
          return fmt::format("VSOP backend has no route for (body={}, center={})", v.body, v.center);
        } else if constexpr (std::is_same_v<V, KernelLoad>) {
          return "Failed to load kernel: " + v.text;
        } else {
          return v.text;
        }
      },
      value());
}

// Structured form of the same variant, naming the alternative and quoting text fields with
// base::debug_str.
std::string OracleError::debug() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, SpkError>) {
          return "Spk(" + v.debug() + ")";
        } else if constexpr (std::is_same_v<V, UnsupportedFrame>) {
          return fmt::format("UnsupportedFrame {{ backend_frame: {}, requested: {} }}", to_string(v.backend_frame),
                             to_string(v.requested));
        } else if constexpr (std::is_same_v<V, UnsupportedRoute>) {
          return fmt::format("UnsupportedRoute {{ body: {}, center: {} }}", v.body, v.center);
        } else if constexpr (std::is_same_v<V, KernelLoad>) {
          return "KernelLoad(" + base::debug_str(v.text) + ")";
        } else {
          return "Inner(" + base::debug_str(v.text) + ")";
        }
      },
      value());
}

// ---------------------------------------------------------------------------------------------

std::expected<Oracle, OracleError> Oracle::create(std::optional<std::filesystem::path> kernel_path) {
  // With no path the oracle is returned without a kernel and later answers come from the analytic
  // theories; the path is stored only once the kernel has opened.
  Oracle oracle;
  if (kernel_path) {
    auto kernel = quorin_ephemeris::SpkFile::open(*kernel_path);
    if (!kernel)
      return std::unexpected(
          OracleError::kernel_load(fmt::format("{}: {}", kernel_path->string(), kernel.error().display())));
    oracle.planet_kernel_.emplace(std::move(*kernel));
    oracle.kernel_path_ = std::move(kernel_path);
  }
  return oracle;
}

std::expected<StateVector, OracleError> Oracle::state(std::int32_t target, std::int32_t center, double jd_tdb,
                                                      Frame frame) const {
  // Only ICRF is produced here; any other frame fails before a backend is consulted.
  if (frame != Frame::Icrf) return std::unexpected(OracleError::unsupported_frame(Frame::Icrf, frame));
  if (planet_kernel_) return spk_pair(*planet_kernel_, target, center, jd_tdb);
  return analytic_state(target, center, jd_tdb);
}

std::expected<StateVector, OracleError> Oracle::analytic_state(std::int32_t target, std::int32_t center,
                                                               double jd_tdb) const {
  using namespace quorin_ephemeris;
  // The TDB date is passed as a two-part Julian date with the whole value in the first part.
  const quorin_time::JulianDate t{jd_tdb, 0.0};
  // Codes 1 to 9 map to theory bodies 0 to 8; for any other code the body is a dummy 0 and is used
  // only behind a `planet` check.
  const bool planet = target >= 1 && target <= 9;
  const auto body = static_cast<Vsop2013Body>(planet ? target - 1 : 0);  // codes 1…9 in theory order

  // The lunar theory's velocity is per day, so it is divided by seconds per day to get km/s, while
  // its position is used as is.
  if (center == EARTH && target == MOON) {
    const StateVector s = BASE_TRY(theory(ElpMpp02Moon{ElpFit::Llr}.geocentric_state_icrs(t), "ELP/MPP02"));
    return StateVector{s.position, divide(s.velocity, SECONDS_PER_DAY)};
  }
  if (center == SUN) {
    if (planet) return from_au(BASE_TRY(theory(vsop2013_heliocentric_state(body, t), "VSOP heliocentric")));
    if (target == EARTH) return from_au(BASE_TRY(theory(Vsop2013Earth{}.heliocentric_state(t), "VSOP heliocentric")));
    // The Sun relative to itself is the zero state.
    if (target == SUN) return StateVector{};
  }
  if (center == EARTH) {
    // The EMB code is excluded here, so it never reaches the geocentric planet theory and ends as
    // an unsupported route.
    if (planet && target != EMB)
      return from_au(BASE_TRY(theory(vsop2013_geocentric_state(body, t), "VSOP geocentric")));
    if (target == SUN) return from_au(BASE_TRY(theory(Vsop2013Sun{}.geocentric_state(t), "VSOP geocentric")));
  }
  // Any pair not matched above, such as the Moon about the Sun, is reported with both codes.
  return std::unexpected(OracleError::unsupported_route(target, center));
}

// Works only from the kernel. A direct segment to the SSB is tried first and its error is dropped;
// otherwise the body→EMB and EMB→SSB states are summed, and an error from that chain is what gets
// reported.
std::expected<StateVector, OracleError> ssb_state(const Oracle& oracle, std::int32_t body, double jd_tdb) {
  const quorin_ephemeris::SpkFile* kernel = oracle.planet_kernel();
  if (kernel == nullptr) return std::unexpected(OracleError::inner(NO_KERNEL));
  if (auto direct = spk_pair(*kernel, body, SSB, jd_tdb)) return direct;
  const StateVector to_emb = BASE_TRY(spk_pair(*kernel, body, EMB, jd_tdb));
  const StateVector emb = BASE_TRY(spk_pair(*kernel, EMB, SSB, jd_tdb));
  return StateVector{add(to_emb.position, emb.position), add(to_emb.velocity, emb.velocity)};
}

std::expected<StateVector, OracleError> Oracle::corrected_state(std::int32_t target, std::int32_t center, double jd_tdb,
                                                                Frame frame, const Corrections& corrections) const {
  // Without light time, aberration alone is rejected, and a deflection request alone is ignored so
  // the geometric ICRF state comes back.
  if (!corrections.light_time) {
    if (corrections.stellar_aberration)
      return std::unexpected(
          OracleError::inner("stellar aberration without light-time correction is not a supported combination"));
    return state(target, center, jd_tdb, frame);  // a deflection request alone is not applied
  }
  // EclipticJ2000 is never produced here, and the true equator of date only on the full apparent
  // path; the `apparent` flag repeats the two-correction test made again at the dispatch below.
  const bool apparent = corrections.stellar_aberration && corrections.gravitational_deflection;
  if (frame == Frame::EclipticJ2000 || (frame == Frame::TrueEquatorEquinoxOfDate && !apparent))
    return std::unexpected(OracleError::unsupported_frame(Frame::Icrf, frame));
  // The analytic backend cannot give barycentric states, so every light-time request needs a
  // kernel.
  if (!planet_kernel_)
    return std::unexpected(OracleError::inner("VSOP2013 backend does not yet support light-time correction"));

  // The observer stays at jd_tdb while the target is re-evaluated at jd_tdb − τ; τ starts from the
  // geometric distance and each pass recomputes it from the retarded position until it changes by
  // less than the tolerance or the passes run out.
  const StateVector observer = BASE_TRY(ssb_state(*this, center, jd_tdb));
  const StateVector geometric = BASE_TRY(ssb_state(*this, target, jd_tdb));
  double tau = light_time_days(observer.position, geometric.position);
  StateVector retarded;
  for (int pass = 0; pass < LIGHT_TIME_PASSES; ++pass) {
    retarded = BASE_TRY(ssb_state(*this, target, jd_tdb - tau));
    const double next = light_time_days(observer.position, retarded.position);
    if (std::fabs(next - tau) < LIGHT_TIME_TOLERANCE_DAYS) break;
    tau = next;
  }
  // The velocity is the retarded target's velocity minus the observer's velocity at jd_tdb.
  const StateVector relative{sub(retarded.position, observer.position), sub(retarded.velocity, observer.velocity)};

  // Three combinations are served: full apparent in the true equator of date, aberration only in
  // ICRF, and light time only in ICRF; every other mix ends in the error below.
  if (corrections.stellar_aberration && corrections.gravitational_deflection &&
      frame == Frame::TrueEquatorEquinoxOfDate)
    return spk_apparent_observer_state(center, jd_tdb, relative);
  if (corrections.stellar_aberration && !corrections.gravitational_deflection && frame == Frame::Icrf)
    return spk_apparent_vector_state(center, jd_tdb, relative);
  if (!corrections.stellar_aberration && !corrections.gravitational_deflection && frame == Frame::Icrf) return relative;
  return std::unexpected(OracleError::inner(
      fmt::format("unsupported corrections+frame combination: {} in {}", corrections.debug(), to_string(frame))));
}

// Aberrates the direction only: the distance r is put back afterwards and the velocity is returned
// unchanged, and a zero-length vector is returned as is because it has no direction.
std::expected<StateVector, OracleError> Oracle::spk_apparent_vector_state(std::int32_t observer, double jd_tdb,
                                                                          const StateVector& relative) const {
  const StateVector obs = BASE_TRY(ssb_state(*this, observer, jd_tdb));
  const StateVector sun = BASE_TRY(ssb_state(*this, SUN, jd_tdb));
  const Vector3& p = relative.position;
  const double r = norm(p);
  if (r == 0.0) return relative;
  const double sun_distance_au = norm(sub(obs.position, sun.position)) / AU_KM;
  const Vector3 n = divide(p, r);
  // The w2 term is the Sun's Schwarzschild radius over the observer–Sun distance in AU, as
  // aberrate's third argument expects.
  const Vector3 apparent = aberrate(n, beta_of(obs.velocity), SUN_SCHWARZSCHILD_RADIUS_AU / sun_distance_au);
  return StateVector{scale(apparent, r), relative.velocity};
}

// Steps run in the order deflection, then aberration, then the NPB rotation, on a unit direction,
// with the distance r reapplied at the end; a zero-length vector is returned unchanged.
std::expected<StateVector, OracleError> Oracle::spk_apparent_observer_state(std::int32_t observer, double jd_tdb,
                                                                            const StateVector& relative) const {
  const StateVector obs = BASE_TRY(ssb_state(*this, observer, jd_tdb));
  const StateVector sun = BASE_TRY(ssb_state(*this, SUN, jd_tdb));
  const Vector3& p = relative.position;
  const double r = norm(p);
  if (r == 0.0) return relative;

  // e is the observer's position from the Sun in km; em is that distance in AU, which both the
  // deflection scale and the limiter use.
  const Vector3 e = sub(obs.position, sun.position);
  const double e_norm = norm(e);
  const double em = e_norm / AU_KM;
  const Vector3 e_hat = divide(e, e_norm);
  const Vector3 q = divide(p, r);

  // Deflection by the Sun of light from a body at a finite distance (the form of SOFA's iauLd):
  // p is the body's direction from the observer, h its direction from the Sun (at the time the
  // light left it). Taking the body for a star (h = p) bends the light of the Moon or of a
  // planet behind the Sun by far too much. The Sun's own light is not deflected by the Sun.
  Vector3 q1 = q;
  // The body's heliocentric position is observer plus relative vector minus Sun; when it lies
  // within one solar radius of the Sun's centre, as for the Sun itself, the deflection is skipped.
  const Vector3 helio = sub(add(obs.position, p), sun.position);
  const double helio_norm = norm(helio);
  if (helio_norm > SUN_RADIUS_KM) {
    const Vector3 h = divide(helio, helio_norm);
    const double dlim = DEFLECTION_LIMITER / std::fmax(1.0, em * em);
    // hdhpe is 1 + h·e_hat, which goes to zero when the body is on the far side of the Sun from
    // the observer; the limiter then caps w.
    const double hdhpe = dot(h, add(h, e_hat));
    const double w = (SUN_SCHWARZSCHILD_RADIUS_AU / em) / std::fmax(hdhpe, dlim);
    q1 = add(q, scale(cross(q, cross(e_hat, h)), w));
  }

  // Aberration is applied to the deflected direction, with the observer's barycentric velocity as
  // β.
  const Vector3 d = aberrate(q1, beta_of(obs.velocity), SUN_SCHWARZSCHILD_RADIUS_AU / em);

  const auto tt = quorin_time::TDB(jd_tdb, 0.0).to_tt_greenwich();
  if (!tt) return std::unexpected(OracleError::inner(fmt::format("TDB→TT conversion failed: {}", tt.error().debug())));
  const auto nutation = tt->nutation_iau2006a();
  if (!nutation)
    return std::unexpected(OracleError::inner(fmt::format("nutation failed: {}", nutation.error().debug())));
  // TT Julian centuries from J2000, formed from the two parts of the TT date so the large part is
  // reduced first.
  const double t = ((tt->jd1() - J2000) + tt->jd2()) / DAYS_PER_JULIAN_CENTURY;
  const quorin_core::RotationMatrix3 npb = quorin_core::npb_matrix_iau2006a(t, nutation->dpsi, nutation->deps);

  // The velocity is rotated by the same matrix, but the matrix's own rate of change is not added.
  return StateVector{scale(npb * d, r), npb * relative.velocity};
}

}  // namespace quorin_validation
