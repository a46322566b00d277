#pragma once
// The options of one render-model computation and the overlays a caller can request with it.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "quorin_model/chart.hpp"

namespace quorin_engine {

struct ComposeOptions {
  // Factor on every natal aspect orb; below 0 or NaN counts as 0.
  double orb_scale = 1.0;
  // Applied to the natal model after its aspects are summarised; 1 keeps the chart radix.
  std::uint32_t harmonic = 1;
  bool major = true;   // keep natal aspects of the five major kinds
  bool minor = false;  // keep the seven other kinds; the topocentric overlay draws minors only then
  bool dignities = false;

  static ComposeOptions defaults() { return {}; }

  friend bool operator==(const ComposeOptions&, const ComposeOptions&) = default;
};

// One requested overlay. Tags 0 to 11 in the order of the variants.
struct PipelineRequest {
  struct Transit {  // the current moment is taken when the overlay is built
    friend bool operator==(const Transit&, const Transit&) = default;
  };
  struct Progression {
    double years = 0.0;
    friend bool operator==(const Progression&, const Progression&) = default;
  };
  struct SolarArc {
    double years = 0.0;
    friend bool operator==(const SolarArc&, const SolarArc&) = default;
  };
  struct Synastry {
    quorin_model::Chart other;
    friend bool operator==(const Synastry&, const Synastry&) = default;
  };
  struct PlanetaryReturn {
    std::string body;  // body key, looked up case-insensitively
    double years = 0.0;
    std::int64_t day_offset = 0;
    friend bool operator==(const PlanetaryReturn&, const PlanetaryReturn&) = default;
  };
  struct Midpoints {
    friend bool operator==(const Midpoints&, const Midpoints&) = default;
  };
  struct Composite {
    quorin_model::Chart other;
    friend bool operator==(const Composite&, const Composite&) = default;
  };
  struct Uranian {
    friend bool operator==(const Uranian&, const Uranian&) = default;
  };
  struct Lots {
    friend bool operator==(const Lots&, const Lots&) = default;
  };
  struct FixedStars {
    friend bool operator==(const FixedStars&, const FixedStars&) = default;
  };
  struct Topocentric {
    friend bool operator==(const Topocentric&, const Topocentric&) = default;
  };
  struct PrimaryDirections {
    std::string key;
    double age = 0.0;  // years
    // Exactly "ptolemy" selects the Ptolemy key; every other text the Naibod key.
    bool uses_ptolemy_key() const { return key == "ptolemy"; }
    friend bool operator==(const PrimaryDirections&, const PrimaryDirections&) = default;
  };

  using Value = std::variant<Transit, Progression, SolarArc, Synastry, PlanetaryReturn, Midpoints, Composite, Uranian,
                             Lots, FixedStars, Topocentric, PrimaryDirections>;
  Value value;

  template <class V>
    requires std::is_constructible_v<Value, V&&>
  PipelineRequest(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit by design

  std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value);
  }

  friend bool operator==(const PipelineRequest&, const PipelineRequest&) = default;
};

}  // namespace quorin_engine
