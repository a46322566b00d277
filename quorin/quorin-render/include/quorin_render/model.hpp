#pragma once
// The window-free description of one computed chart, already reduced to keys, degrees and ring
// fractions: what the chart views, the tool panels and the interpretation corpus read. The engine
// fills it; the composers only read it. Every record is a plain value (copying copies every text
// and list). Angles are ecliptic longitudes in degrees unless said otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"

namespace quorin_render {

// One aspect line between two bodies.
struct LineSeg {
  std::string aspect;  // aspect key
  std::string body_a;  // body keys
  std::string body_b;
  float lon_a = 0.0f;  // the two longitudes, in the order of the bodies
  float lon_b = 0.0f;
  float weight = 0.0f;  // line strength 0..1
  float orb = 0.0f;     // absolute orb, degrees
  friend bool operator==(const LineSeg&, const LineSeg&) = default;
};

// An exact position marked on a ring.
struct PointMark {
  std::string display_name;  // "Sun", "Mean Node", …
  std::string key;           // body key
  float lon = 0.0f;
  friend bool operator==(const PointMark&, const PointMark&) = default;
};

// What a layer draws besides its glyphs. Tags in order: 0 Ring, 1 Angles, 2 Lines, 3 Points.
struct Geometry {
  struct Ring {
    friend bool operator==(const Ring&, const Ring&) = default;
  };
  // Sign boundaries or house cusps, degrees.
  struct Angles {
    std::vector<float> values;
    friend bool operator==(const Angles&, const Angles&) = default;
  };
  struct Lines {
    std::vector<LineSeg> lines;
    friend bool operator==(const Lines&, const Lines&) = default;
  };
  struct Points {
    std::vector<PointMark> points;
    friend bool operator==(const Points&, const Points&) = default;
  };

  using Value = std::variant<Ring, Angles, Lines, Points>;
  Value value;

  Geometry() = default;
  template <class V>
    requires std::is_constructible_v<Value, V&&>
  Geometry(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit by design

  std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <class V>
  V* get_if() {
    return std::get_if<V>(&value);
  }

  friend bool operator==(const Geometry&, const Geometry&) = default;
};

enum class LayerKind : std::uint8_t {
  Signs,
  Cusps,
  Bodies,  // natal and inner-ring bodies
  AspectLines,
  Lots,
  FixedStars,
  Midpoints,
  OuterBodies,  // bodies of another time or chart drawn outside the natal ring
};

// One symbol on a ring.
struct Glyph {
  std::string key;  // sign, body, house ("h1" … "h12"), lot, star or midpoint key
  std::optional<std::string> label;
  std::optional<std::string> dignity;  // one-character essential-dignity marker
  float lon = 0.0f;  // not wrapped: a house symbol may stand beyond 360
  std::optional<std::uint8_t> house;
  bool retrograde = false;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct Layer {
  Geometry geometry;
  std::string name;  // the chart or overlay the layer belongs to: "natal", "transit", …
  std::vector<Glyph> glyphs;
  float radius = 0.0f;  // fraction of the outer radius; 0 where the wheel picks the ring by name
  std::uint32_t order = 0;  // drawing order number; not unique across overlays
  LayerKind kind = LayerKind::Signs;
  friend bool operator==(const Layer&, const Layer&) = default;
};

struct OverlayMeta {
  std::string key;
  std::string title;
  friend bool operator==(const OverlayMeta&, const OverlayMeta&) = default;
};

// One row of the aspect table.
struct AspectSummary {
  std::string layer;  // "natal" or the overlay's name
  std::string body_a;
  std::string body_b;
  std::string aspect;
  double orb = 0.0;
  std::optional<bool> applying;  // absent when undetermined
  friend bool operator==(const AspectSummary&, const AspectSummary&) = default;
};

struct UranianGroup {
  std::vector<std::string> members;  // body keys, two or more
  double mean = 0.0;                 // mean position on the 90° dial, degrees
  friend bool operator==(const UranianGroup&, const UranianGroup&) = default;
};

enum class RqDirection : std::uint8_t { Direct, Converse };

// One primary-direction trigger.
struct RqTrigger {
  std::string directed;
  std::string target;
  float target_lon = 0.0f;    // [0, 360)
  float directed_lon = 0.0f;  // [0, 360)
  float separation = 0.0f;    // [0, 180]
  RqDirection direction = RqDirection::Direct;
  bool converging = false;
  friend bool operator==(const RqTrigger&, const RqTrigger&) = default;
};

struct RenderModel {
  quorin_model::ChartId chart_id;
  std::string label;
  std::optional<std::string> title;
  std::vector<Layer> layers;
  std::vector<OverlayMeta> overlays;
  std::vector<AspectSummary> aspect_summary;  // ordered by orb, stable
  std::vector<UranianGroup> uranian_groups;
  std::vector<RqTrigger> rq_triggers;
  std::vector<float> harmonic_spectrum;  // harmonics 1 to 32, or empty
  std::uint64_t compute_ms = 0;
  float asc = 0.0f;
  float mc = 0.0f;
  float dsc = 0.0f;
  float ic = 0.0f;
  float latitude = 0.0f;
  float longitude = 0.0f;
  std::uint32_t harmonic = 1;
  quorin_model::ChartKind chart_kind = quorin_model::ChartKind::Natal;

  // A deep copy that shares nothing with this model.
  RenderModel clone() const { return *this; }

  friend bool operator==(const RenderModel&, const RenderModel&) = default;
};

}  // namespace quorin_render
