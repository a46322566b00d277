#pragma once
// The chart wheel composer: a render model becomes the drawing commands of the wheel on a square
// canvas, plus click targets for the natal bodies. A pure function: no state, no files, no errors.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_render::draw {

struct CompositionOpts {
  std::optional<std::string> focus;  // selected body key: everything unrelated is dimmed
  palette::Palette palette = palette::Palette::dark();
  float size = 600.0f;   // side S of the square canvas
  float rotation = 0.0f;  // degrees; positive turns the wheel counter-clockwise
  float zoom = 1.0f;      // below 0.1 (or NaN) counts as 0.1
  bool show_bodies = true;
  bool show_angles = true;
  bool show_coords = true;
  bool show_minor_aspects = false;
  bool show_rim = true;
  // Labels that overlap a symbol or another label move to the nearest free place; an overlay
  // body's degree to a free place beside its own symbol, tied to it by a thin line.
  bool spread_labels = true;

  static CompositionOpts defaults() { return {}; }
};

// A circular click target around a natal body's symbol.
struct WheelHit {
  std::string key;
  float x = 0;
  float y = 0;
  float r = 0;
  friend bool operator==(const WheelHit&, const WheelHit&) = default;
};

struct WheelHits {
  std::vector<WheelHit> hits;  // one per natal body, in drawing order
};

// One thing on the wheel that must stay readable, in canvas units, with the commands that draw
// it: [first, first + count) of the command list.
struct WheelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t first = 0;
  std::size_t count = 0;
  friend bool operator==(const WheelBox&, const WheelBox&) = default;
};

// Where the labels (coordinates, degrees, house numbers, the angles' names) and the symbols
// (signs and bodies) ended up. A label that overlapped a symbol or another label was moved to
// a free place (`spread_labels`); `unplaced` counts those for which none was found.
struct WheelLayout {
  std::vector<WheelBox> labels;
  std::vector<WheelBox> symbols;
  std::size_t unplaced = 0;
};

std::pair<std::vector<DrawCommand>, WheelHits> compose_wheel_with_hits(const RenderModel& model,
                                                                       const CompositionOpts& opts);
// The same commands with the boxes of what they place.
std::pair<std::vector<DrawCommand>, WheelLayout> compose_wheel_layout(const RenderModel& model,
                                                                      const CompositionOpts& opts);
std::vector<DrawCommand> compose_wheel(const RenderModel& model, const CompositionOpts& opts);

// Short text symbols for places without vector glyphs: "ARI" … "PIS" or "?".
std::string_view sign_unicode(std::string_view key);
// "Su", "Mo", … "Li", or "·" for any other key.
std::string_view planet_unicode(std::string_view key);
// The body's symbol with "R" appended when retrograde ("SaR").
std::string planet_unicode_with_retro(std::string_view key, bool retrograde);

}  // namespace quorin_render::draw
