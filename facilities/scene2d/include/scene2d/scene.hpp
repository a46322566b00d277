#pragma once
// The vector scene: drawing commands recorded into flat parallel streams (the encoding), cheap to
// reset, to append under a transform and to fingerprint. The CPU rasteriser and the tests read it
// back through the Decoder.
//
// Encoding, one element per item:
//   path_tags   u8 per path element (PathTag), each path ended by PathTag::End
//   path_data   u32 words, f32 bit patterns of the points (x, y), in path order
//   draw_tags   u32 per draw object (DrawTag)
//   draw_data   u32 words per draw object, laid out per tag:
//     Path       xf, style, [stroke: miter_limit, dash_offset, n, dash×n], brush
//     BeginLayer xf, mix word, compose, alpha                   (its clip is the next path)
//                the mix word: the Mix in its low byte, kLayerLuminance, kLayerClipEvenOdd
//     EndLayer   —
//     BlurredRoundedRect xf, r, g, b, a, x0, y0, x1, y1, radius, std_dev
//     GlyphRun   run, brush
//   brush       Solid: 0, r, g, b, a     Linear: 1, patch, brush_xf, x0, y0, x1, y1
//               Radial: 2, patch, brush_xf, x0, y0, r0, x1, y1, r1
//               Sweep: 4, patch, brush_xf, cx, cy, start_angle, end_angle
//               Image: 3, patch, brush_xf, alpha, x_extend, y_extend, quality
//   transforms  six f32 (a b c d e f); `xf` and `brush_xf` above index it; brush transforms are
//               stored already composed with the shape's transform
//   styles      two u32: flags (StyleFlags) and the line width's f32 bits
//   resources   patches (gradient ramps, glyph-run references, images), colour stops, glyphs,
//               glyph runs, normalised variation coordinates; images and fonts by identity
//   counters    paths, path segments, clips, open clips, flags
// Every path-drawing object (Path, BeginLayer) consumes the next path of the path streams.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "scene2d/brush.hpp"
#include "scene2d/geometry.hpp"

namespace scene2d {

enum class Fill : std::uint8_t { NonZero, EvenOdd };
enum class Join : std::uint8_t { Bevel, Miter, Round };
enum class Cap : std::uint8_t { Butt, Square, Round };

struct Stroke {
  double width = 1;
  Join join = Join::Round;
  Cap start_cap = Cap::Round;
  Cap end_cap = Cap::Round;
  double miter_limit = 4;
  std::vector<double> dash_pattern;  // empty: solid
  double dash_offset = 0;

  explicit Stroke(double w = 1) : width(w) {}
  Stroke& with_join(Join j) {
    join = j;
    return *this;
  }
  Stroke& with_caps(Cap c) {
    start_cap = end_cap = c;
    return *this;
  }
  Stroke& with_miter_limit(double m) {
    miter_limit = m;
    return *this;
  }
  Stroke& with_dashes(double offset, std::vector<double> pattern) {
    dash_offset = offset;
    dash_pattern = std::move(pattern);
    return *this;
  }
};

enum class Mix : std::uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity
};
enum class Compose : std::uint8_t {
  Clear,
  Copy,
  Dest,
  SrcOver,
  DestOver,
  SrcIn,
  DestIn,
  SrcOut,
  DestOut,
  SrcAtop,
  DestAtop,
  Xor,
  Plus
};
// A layer uses its mix when that is not Normal, else its compose operator.
struct BlendMode {
  Mix mix = Mix::Normal;
  Compose compose = Compose::SrcOver;
};

// Any of the simple shapes or a path, as the outline to fill, stroke or clip by.
class Shape {
 public:
  Shape(const BezPath& p) : ref_(&p) {}  // NOLINT: shapes convert implicitly
  Shape(const Rect& r) : own_(to_path(r)) {}
  Shape(const RoundedRect& r) : own_(to_path(r)) {}
  Shape(const Circle& c) : own_(to_path(c)) {}
  Shape(const Ellipse& e) : own_(to_path(e)) {}
  Shape(const Line& l) : own_(to_path(l)) {}
  const BezPath& path() const { return ref_ ? *ref_ : own_; }

 private:
  const BezPath* ref_ = nullptr;
  BezPath own_;
};

enum class PathTag : std::uint8_t { End = 0, Move = 1, Line = 2, Quad = 3, Cubic = 4, Close = 5 };
enum class DrawTag : std::uint32_t { Path = 1, BeginLayer = 2, EndLayer = 3, BlurredRoundedRect = 4, GlyphRun = 5 };
enum class BrushKind : std::uint32_t { Solid = 0, Linear = 1, Radial = 2, Image = 3, Sweep = 4 };

// Flags in a BeginLayer's mix word.
inline constexpr std::uint32_t kLayerLuminance = 1u << 8;
inline constexpr std::uint32_t kLayerClipEvenOdd = 1u << 9;

namespace StyleFlags {
inline constexpr std::uint32_t kStroke = 1u << 0;
inline constexpr std::uint32_t kEvenOdd = 1u << 1;
inline constexpr int kJoinShift = 2, kStartCapShift = 4, kEndCapShift = 6;
}  // namespace StyleFlags

struct Transform32 {
  float m[6] = {1, 0, 0, 1, 0, 0};
  // Inline: appending a cached fragment converts every one of its transforms.
  static Transform32 from(const Affine& a) {
    return {{static_cast<float>(a.a), static_cast<float>(a.b), static_cast<float>(a.c), static_cast<float>(a.d),
             static_cast<float>(a.e), static_cast<float>(a.f)}};
  }
  Affine to_affine() const { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }
};

struct StyleWords {
  std::uint32_t flags = 0;
  std::uint32_t width = 0;  // f32 bits
};

struct RampPatch {
  std::uint32_t draw_data_offset = 0;
  std::uint32_t stops_begin = 0, stops_end = 0;
  Extend extend = Extend::Pad;
};
struct GlyphRunPatch {
  std::uint32_t run_index = 0;
};
struct ImagePatch {
  std::uint32_t draw_data_offset = 0;
  std::uint64_t image_id = 0;
  ImageFormat format = ImageFormat::Rgba8;
  ImageAlpha alpha = ImageAlpha::Straight;
  std::uint32_t width = 0, height = 0;
  std::uint32_t image_index = 0;  // into Resources::images (not part of the content)
};
using Patch = std::variant<RampPatch, GlyphRunPatch, ImagePatch>;

struct Glyph {
  std::uint32_t id = 0;
  float x = 0, y = 0;
};

struct GlyphRun {
  std::uint32_t font_index = 0;  // into Resources::fonts (not part of the content)
  std::uint64_t font_id = 0;
  std::uint32_t face_index = 0;
  Transform32 transform;
  std::optional<Transform32> glyph_transform;
  float font_size = 16;
  bool hint = false;
  std::uint32_t glyphs_begin = 0, glyphs_end = 0;
  std::uint32_t coords_begin = 0, coords_end = 0;
  std::variant<Fill, Stroke> style = Fill::NonZero;
  std::uint32_t draw_tag_index = 0, draw_data_offset = 0;
};

struct Resources {
  std::vector<Patch> patches;
  std::vector<ColorStop> color_stops;
  std::vector<Glyph> glyphs;
  std::vector<GlyphRun> glyph_runs;
  std::vector<std::int16_t> normalized_coords;
  // The objects behind the identities above, for drawing.
  std::vector<Image> images;
  std::vector<Font> fonts;
};

struct Counters {
  std::uint32_t paths = 0, path_segments = 0, clips = 0, open_clips = 0, flags = 0;
};

struct Encoding {
  std::vector<std::uint8_t> path_tags;
  std::vector<std::uint32_t> path_data;
  std::vector<std::uint32_t> draw_tags;
  std::vector<std::uint32_t> draw_data;
  std::vector<Transform32> transforms;
  std::vector<StyleWords> styles;
  Resources resources;
  Counters counters;
  void clear();  // keeps capacity
};

class Scene;

// Records one glyph run: set the parameters, then `draw` with the glyphs.
class GlyphRunBuilder {
 public:
  GlyphRunBuilder& font_size(float s) {
    size_ = s;
    return *this;
  }
  GlyphRunBuilder& transform(const Affine& a) {
    xf_ = a;
    return *this;
  }
  GlyphRunBuilder& glyph_transform(std::optional<Affine> a) {
    glyph_xf_ = a;
    return *this;
  }
  GlyphRunBuilder& hint(bool h) {
    hint_ = h;
    return *this;
  }
  GlyphRunBuilder& normalized_coords(std::span<const std::int16_t> c) {
    coords_ = c;
    return *this;
  }
  GlyphRunBuilder& brush(Brush b) {
    brush_ = std::move(b);
    return *this;
  }
  void draw(std::variant<Fill, Stroke> style, std::span<const Glyph> glyphs);

 private:
  friend class Scene;
  GlyphRunBuilder(Scene& s, Font f) : scene_(s), font_(std::move(f)) {}
  Scene& scene_;
  Font font_;
  float size_ = 16;
  Affine xf_;
  std::optional<Affine> glyph_xf_;
  bool hint_ = false;
  std::span<const std::int16_t> coords_;
  Brush brush_ = Color{0, 0, 0, 1};
};

class Scene {
 public:
  void reset() { enc_.clear(); }

  void fill(Fill rule, const Affine& transform, const Brush& brush, std::optional<Affine> brush_transform,
            const Shape& shape);
  void stroke(const Stroke& style, const Affine& transform, const Brush& brush, std::optional<Affine> brush_transform,
              const Shape& shape);
  // Everything until the matching pop_layer is drawn into a group clipped to `clip` (under
  // `transform`, filled by `clip_rule`) and composited with `blend` at `alpha`. Layers nest.
  void push_layer(BlendMode blend, float alpha, const Affine& transform, const Shape& clip,
                  Fill clip_rule = Fill::NonZero);
  // A layer whose content masks what lies below it in the enclosing layer by its luminance
  // (times its alpha): where it is white the content stays, where black or empty it goes.
  void push_luminance_mask_layer(float alpha, const Affine& transform, const Shape& clip);
  void pop_layer();  // without an open layer: nothing
  // A Gaussian-blurred (standard deviation `std_dev`) rounded rectangle, for shadows.
  void draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, Color color, double radius, double std_dev);
  // The image over (0, 0)–(width, height) under `transform`.
  void draw_image(const ImageBrush& image, const Affine& transform);
  GlyphRunBuilder draw_glyphs(const Font& font) { return GlyphRunBuilder(*this, font); }

  // Adds `other`'s commands after this scene's, as if drawn under `transform`: streams
  // concatenated, indices and offsets rebased, transforms pre-multiplied.
  void append(const Scene& other, std::optional<Affine> transform = std::nullopt);

  const Encoding& encoding() const { return enc_; }

 private:
  friend class GlyphRunBuilder;
  std::uint32_t push_transform(const Affine& a);
  std::uint32_t push_style(std::uint32_t flags, double width);
  void encode_path(const BezPath& p);
  void encode_brush(const Brush& b, const Affine& shape_xf, const std::optional<Affine>& brush_xf);
  Encoding enc_;
};

// ---- reading the encoding back ----

// One path of the encoding, elements as f64 points.
class PathView {
 public:
  PathView() = default;
  PathView(std::span<const std::uint8_t> tags, std::span<const std::uint32_t> data) : tags_(tags), data_(data) {}
  std::span<const std::uint8_t> tags() const { return tags_; }  // without the End tag
  std::span<const std::uint32_t> data() const { return data_; }
  BezPath to_bez_path() const;
  bool all_finite() const;

 private:
  std::span<const std::uint8_t> tags_;
  std::span<const std::uint32_t> data_;
};

struct DecodedBrush {
  BrushKind kind = BrushKind::Solid;
  Color color;                       // Solid
  Affine transform;                  // gradients and images: brush space to device-independent user space
  Point p0, p1;                      // Linear: start, end; Radial: centres; Sweep: centre in p0
  double r0 = 0, r1 = 0;             // Radial; Sweep: start and end angle
  std::span<const ColorStop> stops;  // gradients
  Extend extend = Extend::Pad;       // gradients
  const Image* image = nullptr;      // Image
  float image_alpha = 1;
  Extend x_extend = Extend::Pad, y_extend = Extend::Pad;
  ImageQuality quality = ImageQuality::Medium;
};

struct DrawItem {
  DrawTag tag = DrawTag::Path;
  Affine transform;
  PathView path;  // Path, BeginLayer (the clip)
  bool is_stroke = false;
  Fill fill = Fill::NonZero;
  double line_width = 0;
  Join join = Join::Miter;
  Cap start_cap = Cap::Butt, end_cap = Cap::Butt;
  double miter_limit = 4;
  double dash_offset = 0;
  std::vector<double> dashes;
  DecodedBrush brush;            // Path, GlyphRun
  BlendMode blend;               // BeginLayer
  float alpha = 1;               // BeginLayer
  bool luminance_mask = false;   // BeginLayer
  Fill clip_fill = Fill::NonZero;  // BeginLayer
  Color color;                   // BlurredRoundedRect
  Rect rect;                     // BlurredRoundedRect
  double radius = 0, std_dev = 0;
  std::uint32_t glyph_run = 0;   // GlyphRun
};

// Walks the draw objects in order. Data that does not hold together (a truncated stream, an
// index out of range) ends the walk instead of reading outside the streams.
class Decoder {
 public:
  explicit Decoder(const Encoding& e) : e_(e) {}
  std::optional<DrawItem> next();

 private:
  bool next_path(PathView& out);
  bool brush(DecodedBrush& out);
  const Encoding& e_;
  std::size_t tag_i_ = 0, data_i_ = 0, ptag_i_ = 0, pdata_i_ = 0;
};

}  // namespace scene2d
