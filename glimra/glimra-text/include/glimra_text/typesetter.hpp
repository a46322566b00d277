#pragma once
// The typesetter: one font collection with the embedded fonts, the layout engine and a cache of
// shaped layouts, plus the free functions that measure and draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glimra_text/builder.hpp"
#include "glimra_text/emoji.hpp"
#include "glimra_text/font_context.hpp"
#include "glimra_text/layout.hpp"
#include "scene2d/scene.hpp"

namespace glimra_text {

using Rgba = std::array<float, 4>;

// One styled byte range of a text; absent fields inherit the block's values.
struct TextSpan {
  std::size_t start = 0, end = 0;
  std::optional<std::string> family;
  std::optional<float> size;
  std::optional<float> weight;
  std::optional<Rgba> color;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
};

// A range of a run-coloured layout and its colour.
struct TextRun {
  std::size_t start = 0, end = 0;
  RunBrush brush;
};

// One block of text to lay out, measure or draw; laid out with weight 400, width 100, no
// decorations, spacing, features or variations.
struct TextBlock {
  std::string_view text;
  double x = 0, y = 0;  // top-left corner when drawn
  Rgba color{0, 0, 0, 1};
  float size = 14;
  std::optional<float> wrap_width;
  float line_height = 1.2f;
  bool italic = false;
  std::uint8_t alignment = 0;  // 0 start, 1 centre, 2 end, 3 justified
  std::optional<std::string> family;
};

// Everything of a cached layout but the text.
struct TextStyle {
  float size = 14;
  std::optional<float> wrap_width;
  std::uint8_t alignment = 0;
  float line_height = 1.2f;
  bool italic = false;
  std::optional<std::string> family;
  float weight = 400;
  bool underline = false, strikethrough = false;
  float letter_spacing = 0, word_spacing = 0;
  bool break_anywhere = false;
  std::string features, variations;
  float width = 100;
};

// Floats compare by their bit patterns, so 0.0 and -0.0 are different keys.
struct ShapeKey {
  std::string text;
  TextStyle style;
  bool operator==(const ShapeKey& o) const;
};

struct ShapeKeyHash {
  std::uint64_t seed = 0;
  std::size_t operator()(const ShapeKey& k) const;
};

// Two generations of shaped layouts; a miss that finds the current one full retires it.
class ShapeCache {
 public:
  static constexpr std::size_t kCapacity = 512;
  ShapeCache();
  std::optional<Layout> get(const ShapeKey& key);  // promotes a hit of the previous generation
  void insert(ShapeKey key, Layout layout);        // after a miss
  void clear();
  std::size_t current_size() const { return current_.size(); }
  std::size_t previous_size() const { return previous_.size(); }
  bool in_current(const ShapeKey& k) const { return current_.contains(k); }
  bool in_previous(const ShapeKey& k) const { return previous_.contains(k); }

 private:
  using Map = std::unordered_map<ShapeKey, Layout, ShapeKeyHash>;
  Map current_, previous_;
  std::uint64_t generation_ = 0;
};

class Typesetter {
 public:
  Typesetter();  // the system's fonts through fontconfig
  explicit Typesetter(std::unique_ptr<FontSource> source);
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  Layout layout(std::string_view text, float size, std::optional<float> wrap_width, std::uint8_t alignment,
                float line_height, bool italic, std::optional<std::string_view> family, float weight, bool underline,
                bool strikethrough, float letter_spacing, float word_spacing);
  // The cached layout with at most `max_lines` lines (none or 0: no limit), the cut ending in "…"
  // when `ellipsis` is set.
  Layout layout_clamped(std::string_view text, const TextStyle& style, std::optional<std::uint32_t> max_lines,
                        bool ellipsis);
  // The cached layout of one text and style.
  Layout layout_cached(std::string_view text, const TextStyle& style);
  // Styled spans over a base style; not cached.
  Layout layout_spans(std::string_view text, float size, Rgba color, float weight, float line_height, bool italic,
                      std::optional<std::string_view> family, bool underline, bool strikethrough,
                      const std::vector<TextSpan>& spans, std::optional<float> wrap_width, std::uint8_t alignment);
  // Coloured ranges without wrapping; not cached.
  Layout layout_runs(std::string_view text, float size, Rgba color, const std::vector<TextRun>& runs,
                     std::uint8_t alignment, float line_height, float weight, bool underline, bool strikethrough,
                     std::optional<std::string_view> family);

  // Empties the shape cache first: changes to the collection would make cached layouts stale.
  FontContext& font_context_mut();
  bool hay_familia(std::string_view family) const;
  bool hay_fuente_de_emoji() const;
  std::vector<std::string> familias_disponibles() const;

  const std::string& monospace_stack() const { return monospace_stack_; }
  const ShapeCache& shape_cache() const { return cache_; }

 private:
  std::optional<std::string> substitute(std::optional<std::string_view> family) const;
  Layout build(RangedBuilder& b, std::optional<float> wrap_width, std::uint8_t alignment);

  FontContext fonts_;
  std::string monospace_stack_;
  ShapeCache cache_;
};

Layout layout_block(Typesetter& ts, const TextBlock& block);
std::pair<float, float> measure(Typesetter& ts, const TextBlock& block);
void draw_block(scene2d::Scene& scene, Typesetter& ts, const TextBlock& block);
// Measured with the calling thread's own typesetter, made on its first call.
float text_width(std::string_view text, float size);
float text_width_with(Typesetter& ts, std::string_view text, float size);

void draw_layout(scene2d::Scene& scene, const Layout& layout, Rgba color, double x, double y);
void draw_layout_xf(scene2d::Scene& scene, const Layout& layout, Rgba color, const scene2d::Affine& transform);
void draw_layout_brush_xf(scene2d::Scene& scene, const Layout& layout, const scene2d::Brush& brush,
                          const scene2d::Affine& transform);
void draw_layout_runs(scene2d::Scene& scene, const Layout& layout, double x, double y);
void draw_layout_runs_xf(scene2d::Scene& scene, const Layout& layout, const scene2d::Affine& transform);

// Gives every range of `rangos_emoji` the generic emoji family.
void empujar_familia_emoji(RangedBuilder& builder, std::string_view text);

}  // namespace glimra_text
