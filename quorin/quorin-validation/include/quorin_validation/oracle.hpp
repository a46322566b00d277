#pragma once
// The reference-astronomy oracle: the state of one body relative to another at a TDB date, in
// kilometres and kilometres per second, from the built-in theories (geometric only) or from a
// JPL SPK planet kernel (geometric, or corrected for light time, aberration and deflection).
// Bodies are NAIF codes: Sun 10, Moon 301, planet barycentres 1 to 9 (3 the Earth-Moon
// barycentre), Earth 399, solar-system barycentre 0.
// References: P. K. Seidelmann (ed.), "Explanatory Supplement to the Astronomical Almanac",
//   University Science Books, 1992; NAIF (JPL), "SPK Required Reading".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/variant_error.hpp"
#include "quorin_ephemeris/spk.hpp"
#include "quorin_ephemeris/spk_error.hpp"
#include "quorin_ephemeris/state.hpp"
#include "quorin_validation/fixture_selectors.hpp"

namespace quorin_validation {

struct OracleErrorKinds {
  struct UnsupportedFrame {
    Frame backend_frame;
    Frame requested;
    friend bool operator==(const UnsupportedFrame&, const UnsupportedFrame&) = default;
  };
  struct UnsupportedRoute {
    std::int32_t body;
    std::int32_t center;
    friend bool operator==(const UnsupportedRoute&, const UnsupportedRoute&) = default;
  };
  struct KernelLoad {
    std::string text;
    friend bool operator==(const KernelLoad&, const KernelLoad&) = default;
  };
  struct Inner {
    std::string text;
    friend bool operator==(const Inner&, const Inner&) = default;
  };
  using Value = std::variant<quorin_ephemeris::SpkError, UnsupportedFrame, UnsupportedRoute, KernelLoad, Inner>;
};

class OracleError : public base::VariantError<OracleErrorKinds> {
 public:
  // A kernel failure is the `Spk` variant.
  OracleError(quorin_ephemeris::SpkError e) : VariantError(std::move(e)) {}  // NOLINT: implicit by design

  static OracleError spk(quorin_ephemeris::SpkError e) { return OracleError(Value(std::move(e))); }
  static OracleError unsupported_frame(Frame backend_frame, Frame requested) {
    return OracleError(Value(UnsupportedFrame{backend_frame, requested}));
  }
  static OracleError unsupported_route(std::int32_t body, std::int32_t center) {
    return OracleError(Value(UnsupportedRoute{body, center}));
  }
  static OracleError kernel_load(std::string text) { return OracleError(Value(KernelLoad{std::move(text)})); }
  static OracleError inner(std::string text) { return OracleError(Value(Inner{std::move(text)})); }

  // "SPK error: …", "Backend produces frame Icrf, fixture requests EclipticJ2000; frame
  // conversion not yet implemented", "VSOP backend has no route for (body=3, center=399)",
  // "Failed to load kernel: …", or the inner text alone.
  std::string display() const;
  // `Spk(SegmentNotFound { … })`, `UnsupportedFrame { backend_frame: Icrf, requested: … }`,
  // `UnsupportedRoute { body: 3, center: 399 }`, `KernelLoad("…")`, `Inner("…")`.
  std::string debug() const;

 private:
  using VariantError::VariantError;
};

// Position (km) then velocity (km/s).
using quorin_ephemeris::StateVector;

// Read-only once built: any number of threads may ask it for states at the same time.
// Move-only (it owns the kernel's memory map).
class Oracle {
 public:
  // Without a path the oracle works from the built-in theories; with one it opens the kernel,
  // and a failure is `KernelLoad` with "<path>: <SPK error>".
  static std::expected<Oracle, OracleError> create(std::optional<std::filesystem::path> kernel_path);

  // Geometric state of `target` relative to `center` at the TDB Julian date. Only `Icrf` is
  // produced. The built-in theories answer the pairs 399/301, 10/1…9, 10/399, 10/10,
  // 399/1,2,4…9 and 399/10 (centre/target); the kernel answers the pairs it holds.
  std::expected<StateVector, OracleError> state(std::int32_t target, std::int32_t center, double jd_tdb,
                                                Frame frame) const;

  // The state with the requested corrections. Light time needs the kernel; aberration needs
  // light time; the apparent place with deflection is given on the true equator and equinox
  // of date, the one with aberration alone and the astrometric one on ICRF axes.
  std::expected<StateVector, OracleError> corrected_state(std::int32_t target, std::int32_t center, double jd_tdb,
                                                          Frame frame, const Corrections& corrections) const;

  // Steps of `corrected_state` (kernel only). Stellar aberration for an observer of a
  // light-time-corrected relative state, on ICRF axes; the velocity is passed through.
  std::expected<StateVector, OracleError> spk_apparent_vector_state(std::int32_t observer, double jd_tdb,
                                                                    const StateVector& relative) const;
  // Deflection by the Sun (of light from the body at its distance) and aberration, then the
  // bias-precession-nutation matrix of the date: position and (geometric) velocity on the true
  // equator and equinox of date.
  std::expected<StateVector, OracleError> spk_apparent_observer_state(std::int32_t observer, double jd_tdb,
                                                                      const StateVector& relative) const;

  // The opened planet kernel, or nullptr for the built-in theories.
  const quorin_ephemeris::SpkFile* planet_kernel() const { return planet_kernel_ ? &*planet_kernel_ : nullptr; }
  // The path the kernel was opened from; present exactly when the kernel is.
  const std::optional<std::filesystem::path>& kernel_path() const { return kernel_path_; }

 private:
  Oracle() = default;
  std::expected<StateVector, OracleError> analytic_state(std::int32_t target, std::int32_t center, double jd_tdb) const;

  std::optional<quorin_ephemeris::SpkFile> planet_kernel_;
  std::optional<std::filesystem::path> kernel_path_;
};

// State relative to the solar-system barycentre (0) from the kernel: the body's own segment
// against 0, else body→3 plus 3→0. An oracle without a kernel has no barycentric states and
// answers with `Inner`.
std::expected<StateVector, OracleError> ssb_state(const Oracle& oracle, std::int32_t body, double jd_tdb);

}  // namespace quorin_validation
