#pragma once
// Drawing commands: the flat, window-free output of every chart composer. The application paints
// a list in order (later commands over earlier ones); the same list can be written as one SVG
// document. Coordinates are pixels, origin top-left, y downwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorin_render::draw {

// A colour; channels are nominally 0..1 but stored unchanged; only the text forms clamp.
struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  // "rgba(R,G,B,A)": channels ×255 rounded half away from zero and clamped to 0..255, alpha
  // unclamped in its shortest decimal form.
  std::string to_css() const;

  // The same colour with its alpha replaced.
  constexpr Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class TextAnchor : std::uint8_t { Start, Middle, End };

// "start", "middle", "end".
std::string_view svg_word(TextAnchor a);

struct DrawCommand {
  struct Circle {
    float cx = 0, cy = 0, r = 0;
    float stroke_width = 0;
    std::optional<Rgba> stroke;
    std::optional<Rgba> fill;
    friend bool operator==(const Circle&, const Circle&) = default;
  };
  struct Line {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgba color;
    float width = 0;
    std::optional<std::pair<float, float>> dash;  // dash length, gap length
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Text {
    TextAnchor anchor = TextAnchor::Start;
    float x = 0, y = 0;  // y is the vertical centre of the text
    float size = 0;
    Rgba color;
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Polygon {
    float stroke_width = 0;
    std::optional<Rgba> fill;
    std::optional<Rgba> stroke;
    std::vector<std::pair<float, float>> points;
    friend bool operator==(const Polygon&, const Polygon&) = default;
  };
  struct Path {
    float stroke_width = 0;
    std::optional<Rgba> stroke;
    std::optional<Rgba> fill;
    std::string d;  // SVG path data, absolute coordinates
    friend bool operator==(const Path&, const Path&) = default;
  };
  // A filled disc whose colour runs from `inner` at the centre to `outer` at the radius.
  struct RadialGradient {
    float cx = 0, cy = 0, r = 0;
    Rgba inner;
    Rgba outer;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
  };

  using Value = std::variant<Circle, Line, Text, Polygon, Path, RadialGradient>;
  Value value;

  template <class V>
    requires std::is_constructible_v<Value, V&&>
  DrawCommand(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: implicit by design

  // The variant's tag: 0 Circle, 1 Line, 2 Text, 3 Polygon, 4 Path, 5 RadialGradient.
  std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value);
  }
  template <class V>
  bool is() const {
    return std::holds_alternative<V>(value);
  }

  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// The SVG document of the commands on a square canvas of `size` pixels (truncated to an integer),
// on one line. Free texts are escaped so the document is always well-formed XML.
std::string draw_commands_to_svg(const std::vector<DrawCommand>& commands, float size);

}  // namespace quorin_render::draw
