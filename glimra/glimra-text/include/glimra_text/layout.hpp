#pragma once
// Laid-out text: lines of positioned glyph runs, ready to measure and to draw.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene2d/brush.hpp"
#include "scene2d/scene.hpp"

namespace glimra_text {

// The colour of a range of a run-coloured layout, straight alpha, 0..1.
struct RunBrush {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const RunBrush&, const RunBrush&) = default;
};

// Glyphs of one face, size and style, positioned in layout coordinates (y down, x from the
// layout's left edge, y of each glyph on its baseline).
struct GlyphRun {
  scene2d::Font font;
  float font_size = 0;
  std::vector<std::int16_t> normalized_coords;
  std::vector<scene2d::Glyph> glyphs;
  float offset = 0;                          // left edge of the run
  float advance = 0;                         // its width
  float baseline = 0;                        // y of its line's baseline
  std::size_t text_start = 0, text_end = 0;  // bytes of the layout's text
  bool rtl = false;
  bool underline = false, strikethrough = false;
  // In pixels, measured upwards from the baseline (a negative offset lies below it).
  float underline_offset = 0, underline_size = 0;
  float strikethrough_offset = 0, strikethrough_size = 0;
  RunBrush brush;
  std::string family;  // the family list the run was asked for, after the monospace substitution
};

struct Line {
  std::size_t text_start = 0, text_end = 0;  // end includes trailing white space and line break
  std::size_t runs_begin = 0, runs_end = 0;
  float offset = 0;      // x of the line's start after alignment
  float width = 0;       // without trailing white space
  float full_width = 0;  // with it
  float top = 0, height = 0, baseline = 0;
};

class Layout {
 public:
  struct Data {
    std::string text;
    std::vector<Line> lines;
    std::vector<GlyphRun> runs;
    float width = 0, full_width = 0, height = 0;
  };
  Layout() : d_(empty()) {}
  explicit Layout(std::shared_ptr<const Data> d) : d_(std::move(d)) {}

  // The widest line without trailing white space: what every measuring operation reports.
  float width() const { return d_->width; }
  // The widest line with its trailing white space.
  float full_width() const { return d_->full_width; }
  float height() const { return d_->height; }
  std::size_t line_count() const { return d_->lines.size(); }
  std::span<const Line> lines() const { return d_->lines; }
  std::span<const GlyphRun> runs() const { return d_->runs; }
  std::span<const GlyphRun> runs(const Line& l) const {
    return std::span<const GlyphRun>(d_->runs).subspan(l.runs_begin, l.runs_end - l.runs_begin);
  }
  // The text laid out (invalid UTF-8 replaced by U+FFFD).
  const std::string& text() const { return d_->text; }
  // Same laid-out data (copies share it).
  bool same_as(const Layout& o) const { return d_ == o.d_; }

 private:
  static const std::shared_ptr<const Data>& empty();
  std::shared_ptr<const Data> d_;
};

}  // namespace glimra_text
