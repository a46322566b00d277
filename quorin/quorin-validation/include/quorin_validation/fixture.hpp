#pragma once
// Reference states from outside sources, one fixture per state, read from and written as JSON.
// A fixture names the request (target, centre, TDB date, frame, corrections), the expected
// state in km and km/s, the pass limits and where the reference came from.
//
// JSON form (every field required, unknown fields refused):
//   {"name": "...", "fixtures": [
//     {"name": "...", "target": 301, "center": 399, "jd_tdb": 2460409.5,
//      "frame": "Icrf", "corrections": {"light_time": true, "stellar_aberration": false,
//                                        "gravitational_deflection": false},
//      "expected_position_km": [x, y, z], "expected_velocity_km_s": [vx, vy, vz],
//      "tolerance": {"position_km": 1.0, "velocity_km_s": 1e-5},
//      "source": {"SwissEphemeris": {"version": "2.10.03", "flags": 258}}}]}
// Reading errors carry the type descriptions "struct FixtureSet", "struct Fixture",
// "struct Tolerance", "struct Corrections", "enum Frame", "enum BackendKind" and
// "struct variant Source::Horizons" (and its siblings), with the line and column.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_validation/fixture_selectors.hpp"

namespace quorin_validation {

// The backend that produced a reference state of the program's own.
enum class BackendKind : std::uint8_t {
  Analytic = 0,  // the built-in theories
  Spk = 1,       // a JPL SPK kernel
};

// "Analytic" or "Spk".
std::string_view to_string(BackendKind kind);

// Pass limits of one fixture.
struct Tolerance {
  double position_km = 0.0;
  double velocity_km_s = 0.0;

  friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

// Where a reference state came from. (The variants carry no default member initialisers so
// that they are complete for the variant; a value-initialised one is all zero.)
struct Source {
  // The program's own earlier output.
  struct SelfBaseline {
    BackendKind backend;
    std::string version;  // the program version that wrote it
    friend bool operator==(const SelfBaseline&, const SelfBaseline&) = default;
  };
  // The JPL Horizons service.
  struct Horizons {
    std::string retrieved;  // when the answer was fetched (free text, e.g. an ISO date)
    friend bool operator==(const Horizons&, const Horizons&) = default;
  };
  // The Swiss Ephemeris library.
  struct SwissEphemeris {
    std::string version;
    std::int32_t flags;  // the calculation flags used
    friend bool operator==(const SwissEphemeris&, const SwissEphemeris&) = default;
  };

  std::variant<SelfBaseline, Horizons, SwissEphemeris> value;

  friend bool operator==(const Source&, const Source&) = default;
};

struct Fixture {
  std::string name;  // label in the report
  std::int32_t target = 0;
  std::int32_t center = 0;
  double jd_tdb = 0.0;
  Frame frame = Frame::Icrf;
  Corrections corrections;
  quorin_core::Vector3 expected_position_km;
  quorin_core::Vector3 expected_velocity_km_s;
  Tolerance tolerance;
  Source source;

  friend bool operator==(const Fixture&, const Fixture&) = default;
};

struct FixtureSet {
  std::string name;
  std::vector<Fixture> fixtures;

  // Reads a whole JSON text; errors name the spot ("missing field `tolerance` at line 3
  // column 5").
  static std::expected<FixtureSet, base::json::Error> from_json(std::string_view text);
  // Pretty-printed JSON (two-space indent) that `from_json` reads back unchanged.
  std::string to_json() const;

  friend bool operator==(const FixtureSet&, const FixtureSet&) = default;
};

}  // namespace quorin_validation
