#pragma once
// The in-memory map model every reader fills, its error type, and the camera state of a map canvas.
// Positions are [longitude, latitude] in degrees.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace terrak_geo_core {

using Position = std::array<double, 2>;  // [longitude, latitude]
using Line = std::vector<Position>;
using Ring = std::vector<Position>;
using Polygon = std::vector<Ring>;   // outer ring first, then holes
using BBox = std::array<double, 4>;  // [west, south, east, north]

}  // namespace terrak_geo_core

namespace terrak_geo_core::tipos {

struct Label {
  std::string text;
  Position pos{};
  friend bool operator==(const Label&, const Label&) = default;
};

struct FeatureProps {
  // String, boolean and number properties as text, in the order read.
  std::vector<std::pair<std::string, std::string>> props;
  // The number properties only.
  std::vector<std::pair<std::string, double>> numbers;
  std::optional<std::string> name;

  // The first number property with exactly that key.
  std::optional<double> number(std::string_view key) const;
  friend bool operator==(const FeatureProps&, const FeatureProps&) = default;
};

struct MapData {
  std::optional<BBox> bounds;
  std::vector<Position> points;
  std::vector<Line> lines;
  std::vector<Polygon> polygons;
  std::vector<Label> labels;
  std::vector<FeatureProps> features;
  // Owner (index into `features`) of each point, line and polygon.
  std::vector<std::uint64_t> point_feature;
  std::vector<std::uint64_t> line_feature;
  std::vector<std::uint64_t> polygon_feature;

  // `bounds` when set, else the extent of every position (NaN ignored); absent without positions.
  std::optional<BBox> bbox() const;
  // Points plus the lengths of all lines and rings.
  std::uint64_t vertex_count() const;
  // Adds other's content after this map's, shifting its owner indices; other's bounds are dropped.
  void append(MapData other);
  bool has_geometry() const { return !points.empty() || !lines.empty() || !polygons.empty(); }
};

// The error of the map readers.
class LoadError {
 public:
  enum class Kind : std::uint8_t { Empty, TooLarge, Failed };

  static LoadError empty() { return LoadError(Kind::Empty, 0, {}); }
  static LoadError too_large(std::uint64_t size) { return LoadError(Kind::TooLarge, size, {}); }
  static LoadError failed(std::string message) { return LoadError(Kind::Failed, 0, std::move(message)); }

  Kind kind() const { return kind_; }
  std::uint64_t size() const { return size_; }             // TooLarge: the file's size in bytes
  const std::string& message() const { return message_; }  // Failed: the reason
  friend bool operator==(const LoadError&, const LoadError&) = default;

 private:
  LoadError(Kind k, std::uint64_t size, std::string message) : kind_(k), size_(size), message_(std::move(message)) {}
  Kind kind_;
  std::uint64_t size_;
  std::string message_;
};

// A map and whether its reader ran out of vertex budget.
struct Loaded {
  MapData map;
  bool truncated = false;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where the map was last painted; shared with the paint code, which records into it while the
// view itself is owned elsewhere.
struct CanvasCell {
  std::mutex mutex;
  std::optional<Rect> rect;
};

struct MapView {
  std::optional<std::uint64_t> selected;
  // Held for the viewer that embeds this view; this library never reads or writes them.
  std::string viewer_text;
  std::vector<std::uint64_t> viewer_list_a;
  std::vector<std::uint64_t> viewer_list_b;
  std::optional<std::uint64_t> viewer_value;
  std::shared_ptr<CanvasCell> canvas = std::make_shared<CanvasCell>();
  double zoom = 1.0;  // about the canvas centre, within [0.2, 64]
  std::array<double, 2> pan{0.0, 0.0};
  std::uint64_t viewer_counter = 0;
  std::array<bool, 3> viewer_flags{true, false, false};

  void record_rect(Rect r);
  std::optional<Rect> rect() const;
  // Inside the recorded rectangle, edges included.
  bool contains(float x, float y) const;
  // False (and nothing changed) for a factor that is not positive and finite.
  bool zoom_by(double factor);
  // Zooms keeping the screen point under the cursor in place.
  void zoom_at(double factor, float x, float y);
};

}  // namespace terrak_geo_core::tipos

namespace terrak_geo_core {
using tipos::FeatureProps;
using tipos::Label;
using tipos::Loaded;
using tipos::LoadError;
using tipos::MapData;
using tipos::MapView;
using tipos::Rect;
}  // namespace terrak_geo_core
