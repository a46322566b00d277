#pragma once
// The one error of the sky interface: instants, the ephemeris session and the root search.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/variant_error.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_time/time_error.hpp"
#include "quorin_validation/oracle.hpp"

namespace quorin_sky {

struct SkyErrorKinds {
  struct InvalidCivilTime {
    std::string text;
    friend bool operator==(const InvalidCivilTime&, const InvalidCivilTime&) = default;
  };
  struct InvalidIso8601 {
    std::string text;
    friend bool operator==(const InvalidIso8601&, const InvalidIso8601&) = default;
  };
  struct Time {
    quorin_time::TimeError error;
    friend bool operator==(const Time&, const Time&) = default;
  };
  struct Ephemeris {
    quorin_validation::OracleError error;
    friend bool operator==(const Ephemeris&, const Ephemeris&) = default;
  };
  struct UnsupportedBody {
    Body body;
    std::string_view reason;  // always one of the session's fixed texts
    friend bool operator==(const UnsupportedBody&, const UnsupportedBody&) = default;
  };
  struct ObserverRequired {
    friend bool operator==(const ObserverRequired&, const ObserverRequired&) = default;
  };
  struct SpkRequired {
    friend bool operator==(const SpkRequired&, const SpkRequired&) = default;
  };
  using Value =
      std::variant<InvalidCivilTime, InvalidIso8601, Time, Ephemeris, UnsupportedBody, ObserverRequired, SpkRequired>;
};

class SkyError : public base::VariantError<SkyErrorKinds> {
 public:
  // The wrapped errors convert on their own, so BASE_TRY can pass them up.
  SkyError(quorin_time::TimeError e) : VariantError(Time{std::move(e)}) {}  // NOLINT: implicit by design
  SkyError(quorin_validation::OracleError e) : VariantError(Ephemeris{std::move(e)}) {}  // NOLINT: implicit by design

  static SkyError invalid_civil_time(std::string text) { return SkyError(Value(InvalidCivilTime{std::move(text)})); }
  static SkyError invalid_iso8601(std::string text) { return SkyError(Value(InvalidIso8601{std::move(text)})); }
  static SkyError time(quorin_time::TimeError e) { return SkyError(std::move(e)); }
  static SkyError ephemeris(quorin_validation::OracleError e) { return SkyError(std::move(e)); }
  static SkyError unsupported_body(Body body, std::string_view reason) {
    return SkyError(Value(UnsupportedBody{body, reason}));
  }
  static SkyError observer_required() { return SkyError(Value(ObserverRequired{})); }
  static SkyError spk_required() { return SkyError(Value(SpkRequired{})); }

  // "invalid civil time: …", "invalid ISO 8601 timestamp: …", "time conversion failed: …",
  // "ephemeris backend failed: …", "body TrueNode is not supported by the active backend: …",
  // "this operation requires an Observer but none was supplied",
  // "this operation requires an SPK planetary kernel; session was opened without one".
  std::string display() const;
  // `InvalidCivilTime("…")`, `Time(ParseError("…"))`, `Ephemeris(Inner("…"))`,
  // `UnsupportedBody { body: TrueNode, reason: "…" }`, `ObserverRequired`, `SpkRequired`.
  std::string debug() const;

 private:
  using VariantError::VariantError;
};

}  // namespace quorin_sky
