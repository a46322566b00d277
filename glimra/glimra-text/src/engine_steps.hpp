#pragma once
// The steps of `build_layout`, in the order it runs them, over one work structure that each step
// reads and fills.
#include <hb.h>
#include <unicode/uscript.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "collection.hpp"
#include "glimra_text/builder.hpp"
#include "glimra_text/layout.hpp"

namespace glimra_text::engine {

// A style run's family list, OpenType features and variation settings, resolved once.
struct StyleInfo {
  const Style* style = nullptr;
  std::vector<const Family*> families;
  std::vector<hb_feature_t> features;
  std::vector<hb_variation_t> variations;
};

// One grapheme cluster: the unit of font choice, measuring and line breaking.
struct Cluster {
  std::uint32_t start = 0, end = 0;  // bytes
  std::uint32_t style = 0;
  UScriptCode script = USCRIPT_COMMON;          // of its first character
  UScriptCode shaping_script = USCRIPT_COMMON;  // Common and Inherited resolved from the neighbours
  std::uint8_t level = 0;                       // bidi embedding level
  std::uint32_t item = 0;
  std::uint32_t g_begin = 0, g_end = 0;
  float adv = 0;    // glyph advances plus `extra`
  float extra = 0;  // letter and word spacing
  bool ws = false, newline = false;
  std::uint8_t brk = 0;  // after this cluster: 0 none, 1 soft, 2 hard
};

// A run of clusters shaped together: one face, style, level and script, never past a newline.
struct Item {
  std::uint32_t start = 0, end = 0;  // bytes
  std::uint32_t style = 0;
  const LoadedFace* face = nullptr;
  std::uint8_t level = 0;
  UScriptCode script = USCRIPT_COMMON;
  float scale = 0;  // pixels per font unit
  std::vector<std::int16_t> coords;
};

struct ShapedGlyph {
  std::uint32_t id = 0;
  float adv = 0, x_off = 0, y_off = 0;
};

// A line as clusters [c_begin, c_end).
struct LineInfo {
  std::size_t c_begin = 0, c_end = 0;
  bool hard_end = false;
  float width = 0, full_width = 0;
};

// The clusters [b, e) of one item on one line, at the item's bidi level.
struct Segment {
  std::size_t b, e;
  std::uint8_t level;
};

struct Work {
  // Input.
  const FontContext::Impl* fonts = nullptr;
  std::string_view text;
  const std::vector<std::pair<std::size_t, Style>>* style_runs = nullptr;
  bool wrap = false;    // a wrap width was given
  float max_width = 0;  // the wrap width, never negative
  std::uint8_t alignment = 0;
  // Filled by the steps, in this order.
  std::vector<StyleInfo> styles;
  std::vector<const Family*> sans;  // the generic sans-serif families
  std::vector<Cluster> clusters;
  bool any_rtl = false;
  std::vector<Item> items;
  std::vector<std::uint32_t> byte_to_cluster;
  std::vector<ShapedGlyph> glyphs;  // in logical order
  std::vector<LineInfo> lines;
  Layout::Data* out = nullptr;

  const Style& base() const { return *styles.front().style; }
  // A style's size, the base size where the style's own is not a positive number.
  float size_of(std::uint32_t s) const;
};

// Family lists, features and variations per style run.
void resolve_styles(Work& w);
// Grapheme clusters with their style, script, white space and newline; notes right-to-left text.
void split_clusters(Work& w);
// Bidi levels per cluster (left at 0 for text without right-to-left characters).
void resolve_bidi_levels(Work& w);
// Scripts for shaping: Common and Inherited take the script around them.
void resolve_shaping_scripts(Work& w);
// A face per cluster and the items; false when no face exists at all.
bool choose_fonts(Work& w);
// Glyphs per item, each cluster given its glyph range.
void shape_items(Work& w);
// Cluster advances with letter and word spacing.
void measure_advances(Work& w);
// Soft and hard break opportunities after clusters.
void mark_break_opportunities(Work& w);
// Greedy line breaking; the last line is empty after a final hard break.
void break_lines(Work& w);
// Line metrics, visual order, alignment and glyph positions, into `out`.
void position_lines(Work& w);

// Reverses runs of segments from the highest level down to the lowest odd one (visual order).
void reorder_by_level(std::vector<Segment>& segs);

}  // namespace glimra_text::engine
