#pragma once
// Styles over byte ranges of one text, the input of the layout engine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/function_ref.hpp"
#include "glimra_text/layout.hpp"

namespace glimra_text {

struct Style {
  float size = 16;
  float line_height = 1.2f;  // multiple of the size
  float weight = 400;
  bool italic = false;
  std::optional<std::string> family;  // CSS family list; absent: the generic sans-serif family
  bool underline = false, strikethrough = false;
  float letter_spacing = 0, word_spacing = 0;
  bool break_anywhere = false;
  std::string features, variations;  // CSS syntax, empty for none
  std::optional<float> font_width;   // stretch as a fraction of normal
  RunBrush brush;
};

// A text with its default style and per-range overrides. Invalid UTF-8 is replaced by U+FFFD;
// ranges keep addressing the caller's bytes.
class RangedBuilder {
 public:
  explicit RangedBuilder(std::string_view text);
  const std::string& text() const { return text_; }
  Style& defaults() { return runs_.front().second; }
  // Applies `set` to the style of the bytes [start, end) of the caller's text. Ranges that are
  // empty, reversed or end past the text are ignored; ends inside a character move back to its
  // first byte.
  void apply(std::size_t start, std::size_t end, base::FunctionRef<void(Style&)> set);
  // Style runs: (first byte in text(), style), sorted, the first at 0.
  const std::vector<std::pair<std::size_t, Style>>& runs() const { return runs_; }

 private:
  std::size_t map(std::size_t caller_offset) const;
  std::string text_;
  std::size_t caller_size_ = 0;
  std::vector<std::size_t> offsets_;  // caller byte → text_ byte, only when the text was repaired
  std::vector<std::pair<std::size_t, Style>> runs_;
};

// The stretch a width in percent sets: none within 0.01 of 100, else width / 100.
std::optional<float> font_width_for(float width_percent);

}  // namespace glimra_text
