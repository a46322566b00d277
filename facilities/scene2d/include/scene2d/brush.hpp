#pragma once
// What fills a shape: a solid colour, a gradient or an image; and the shared, immutable images
// and fonts that scenes refer to by identity.
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "scene2d/geometry.hpp"

namespace scene2d {

// Straight (not premultiplied) alpha, components in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  static Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    constexpr float k = 1.0f / 255.0f;
    return {r * k, g * k, b * k, a * k};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

enum class Extend : std::uint8_t { Pad, Repeat, Reflect };

struct ColorStop {
  float offset = 0;
  Color color;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

struct LinearGradient {
  Point start, end;
};
// Two circles; colour 0 at the start circle, colour 1 at the end circle.
struct RadialGradient {
  Point start_center;
  double start_radius = 0;
  Point end_center;
  double end_radius = 0;
};

// Colour by angle about the centre: offset 0 at `start_angle`, 1 at `end_angle` (radians,
// clockwise in y-down space, 0 along +x).
struct SweepGradient {
  Point center;
  double start_angle = 0;
  double end_angle = 0;
};

struct Gradient {
  std::variant<LinearGradient, RadialGradient, SweepGradient> kind;
  Extend extend = Extend::Pad;
  std::vector<ColorStop> stops;

  static Gradient linear(Point start, Point end, std::vector<ColorStop> stops, Extend e = Extend::Pad) {
    return {LinearGradient{start, end}, e, std::move(stops)};
  }
  static Gradient radial(Point c0, double r0, Point c1, double r1, std::vector<ColorStop> stops,
                         Extend e = Extend::Pad) {
    return {RadialGradient{c0, r0, c1, r1}, e, std::move(stops)};
  }
  static Gradient sweep(Point center, double start_angle, double end_angle, std::vector<ColorStop> stops,
                        Extend e = Extend::Pad) {
    return {SweepGradient{center, start_angle, end_angle}, e, std::move(stops)};
  }
};

enum class ImageFormat : std::uint8_t { Rgba8 };
enum class ImageAlpha : std::uint8_t { Straight, Premultiplied };
enum class ImageQuality : std::uint8_t { Low, Medium, High };

// Pixels that never change once made: new pixels mean a new Image with a new identity, so
// anything cached by identity can never show stale pixels. Copies share the pixels.
class Image {
 public:
  // Row-major RGBA8, width × height × 4 bytes. A size that does not match the pixel count gives
  // an image of size 0 × 0 (which draws nothing).
  static Image from_rgba8(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                          ImageAlpha alpha = ImageAlpha::Straight);
  // Tests only: pixels behind a chosen identity, to show that caches key on identity alone.
  static Image with_identity_for_tests(std::uint64_t id, std::uint32_t width, std::uint32_t height,
                                       std::vector<std::uint8_t> pixels);

  std::uint64_t id() const { return d_->id; }
  std::uint32_t width() const { return d_->width; }
  std::uint32_t height() const { return d_->height; }
  ImageFormat format() const { return ImageFormat::Rgba8; }
  ImageAlpha alpha_kind() const { return d_->alpha; }
  std::span<const std::uint8_t> pixels() const { return d_->pixels; }

 private:
  struct Data {
    std::uint64_t id;
    std::uint32_t width, height;
    ImageAlpha alpha;
    std::vector<std::uint8_t> pixels;
  };
  explicit Image(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
  std::shared_ptr<const Data> d_;
};

// How an image is painted: extend per axis, sampling quality and an extra opacity.
struct ImageBrush {
  Image image;
  Extend x_extend = Extend::Pad;
  Extend y_extend = Extend::Pad;
  ImageQuality quality = ImageQuality::Medium;
  float alpha = 1.0f;
  ImageBrush(Image img) : image(std::move(img)) {}  // NOLINT: an image is a brush
  ImageBrush& with_extend(Extend x, Extend y) {
    x_extend = x;
    y_extend = y;
    return *this;
  }
  ImageBrush& with_quality(ImageQuality q) {
    quality = q;
    return *this;
  }
  ImageBrush& with_alpha(float a) {
    alpha = a;
    return *this;
  }
};

// Font file bytes (shared, never copied) and a face index within them. The identity is given
// when the Font is made and shared by its copies: make one Font per face and copy it.
class Font {
 public:
  static Font from_data(std::shared_ptr<const std::vector<std::uint8_t>> data, std::uint32_t face_index = 0);
  std::uint64_t data_id() const { return data_id_; }
  std::uint32_t face_index() const { return face_; }
  std::span<const std::uint8_t> data() const { return *data_; }
  std::shared_ptr<const std::vector<std::uint8_t>> shared_data() const { return data_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> data_;
  std::uint64_t data_id_ = 0;
  std::uint32_t face_ = 0;
};

using Brush = std::variant<Color, Gradient, ImageBrush>;

// A fresh identity from the process-wide counter shared by images and font data; never 0.
std::uint64_t next_resource_id();

}  // namespace scene2d
