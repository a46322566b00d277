#include "glimra_text/builder.hpp"

#include <cmath>

#include "base/text.hpp"

namespace glimra_text {

RangedBuilder::RangedBuilder(std::string_view text) : caller_size_(text.size()) {
  if (base::is_valid_utf8(text)) {
    text_.assign(text);
  } else {
    // Each byte that is not part of a well-formed character becomes U+FFFD; the offset table
    // keeps the caller's ranges pointing at the same characters.
    offsets_.resize(text.size() + 1);
    std::size_t p = 0;
    while (p < text.size()) {
      const std::size_t start = p;
      char32_t c = 0;
      if (!base::next_valid_code_point(text, p, c)) {
        c = 0xFFFD;
        p = start + 1;
      }
      for (std::size_t q = start; q < p; ++q) offsets_[q] = text_.size();
      base::append_utf8(text_, c);
    }
    offsets_[text.size()] = text_.size();
  }
  runs_.emplace_back(0, Style{});
}

std::size_t RangedBuilder::map(std::size_t o) const {
  if (!offsets_.empty()) return offsets_[o];
  // Back to the first byte of the character holding `o`.
  while (o > 0 && o < text_.size() && (static_cast<unsigned char>(text_[o]) & 0xC0) == 0x80) --o;
  return o;
}

void RangedBuilder::apply(std::size_t start, std::size_t end, base::FunctionRef<void(Style&)> set) {
  if (start >= end || end > caller_size_) return;
  start = map(start);
  end = map(end);
  if (start >= end) return;
  // Split the style runs at both ends, then restyle every run in between.
  auto split = [&](std::size_t at) {
    if (at >= text_.size()) return runs_.size();
    std::size_t i = 0;
    while (i + 1 < runs_.size() && runs_[i + 1].first <= at) ++i;
    if (runs_[i].first == at) return i;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, {at, runs_[i].second});
    return i + 1;
  };
  const std::size_t first = split(start);
  const std::size_t last = split(end);
  for (std::size_t i = first; i < last; ++i) set(runs_[i].second);
}

std::optional<float> font_width_for(float width_percent) {
  if (!(std::fabs(width_percent - 100.0f) > 0.01f)) return std::nullopt;
  return width_percent / 100.0f;
}

}  // namespace glimra_text
