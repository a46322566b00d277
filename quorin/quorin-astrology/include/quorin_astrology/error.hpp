#pragma once
// The astrology engine's error: a failure of the sky layer, a house system that has no cusps at
// the place, or a body the ephemeris session could not compute.
#include <string>
#include <string_view>
#include <variant>

#include "base/variant_error.hpp"
#include "quorin_sky/error.hpp"

namespace quorin_astrology::error {

struct AstrologyErrorKinds {
  struct Sky {
    quorin_sky::SkyError error;
    friend bool operator==(const Sky&, const Sky&) = default;
  };
  struct HouseSystemUnavailable {
    std::string_view reason;  // one of the fixed reason texts of the house formulas
    friend bool operator==(const HouseSystemUnavailable&, const HouseSystemUnavailable&) = default;
  };
  struct BodyUnavailable {
    std::string message;
    friend bool operator==(const BodyUnavailable&, const BodyUnavailable&) = default;
  };
  using Value = std::variant<Sky, HouseSystemUnavailable, BodyUnavailable>;
};

class AstrologyError : public base::VariantError<AstrologyErrorKinds> {
 public:
  AstrologyError(quorin_sky::SkyError e) : VariantError(Sky{std::move(e)}) {}  // NOLINT: implicit by design

  static AstrologyError sky(quorin_sky::SkyError e) { return AstrologyError(std::move(e)); }
  static AstrologyError house_system_unavailable(std::string_view reason) {
    return AstrologyError(Value(HouseSystemUnavailable{reason}));
  }
  static AstrologyError body_unavailable(std::string message) {
    return AstrologyError(Value(BodyUnavailable{std::move(message)}));
  }

  // "sky-layer error: …", "house system unavailable here: …", "body could not be computed: …".
  std::string display() const;
  // `Sky(…)`, `HouseSystemUnavailable("…")`, `BodyUnavailable("…")`.
  std::string debug() const;

 private:
  using VariantError::VariantError;
};

}  // namespace quorin_astrology::error
