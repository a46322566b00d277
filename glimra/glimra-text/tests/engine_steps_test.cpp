// Layout steps on hand-made work structures: no fonts, exact widths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_steps.hpp"

namespace glimra_text::engine_steps_test {

using engine::Cluster;
using engine::Segment;
using engine::Work;

// One cluster per character, 10 wide: ' ' white space with a soft break after it, '-' ink with a
// soft break after it, '\n' a newline (hard break), anything else ink.
std::vector<std::string> broken_lines(const std::string& text, std::optional<float> wrap, bool anywhere,
                                      float* first_width = nullptr) {
  Style base;
  base.break_anywhere = anywhere;
  Work w;
  w.styles.resize(1);
  w.styles[0].style = &base;
  w.wrap = wrap.has_value();
  w.max_width = wrap.value_or(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cluster c;
    c.start = static_cast<std::uint32_t>(i);
    c.end = c.start + 1;
    c.newline = text[i] == '\n';
    c.ws = text[i] == ' ' || c.newline;
    c.adv = c.newline ? 0 : 10;
    c.brk = c.newline ? 2 : text[i] == ' ' || text[i] == '-' ? 1 : 0;
    w.clusters.push_back(c);
  }
  engine::break_lines(w);
  if (first_width) *first_width = w.lines.front().width;
  std::vector<std::string> out;
  for (const engine::LineInfo& li : w.lines) out.push_back(text.substr(li.c_begin, li.c_end - li.c_begin));
  return out;
}

TEST(LayoutSteps, LinesBreakGreedilyAtTheLastOpportunity) {
  struct Case {
    std::string text;
    std::optional<float> wrap;
    bool anywhere;
    std::vector<std::string> lines;
  } cases[] = {
      // Trailing white space hangs past the width; the last opportunity that fits wins.
      {"ab cd ef", 55, false, {"ab cd ", "ef"}},
      {"ab-cd-ef", 55, false, {"ab-", "cd-ef"}},  // ink at the opportunity does not hang
      // A word wider than the line overflows, unless breaking anywhere is allowed; an
      // opportunity still comes first, and a line never starts empty.
      {"abcdef gh", 30, false, {"abcdef ", "gh"}},
      {"abcdef gh", 30, true, {"abc", "def ", "gh"}},
      {"ab cdef", 40, true, {"ab ", "cdef"}},
      {"abc", 5, true, {"a", "b", "c"}},
      // Without a wrap width only newlines break; a final newline leaves an empty last line.
      {"abc def", std::nullopt, false, {"abc def"}},
      {"ab\ncd\n", std::nullopt, false, {"ab\n", "cd\n", ""}},
      {"ab\n\ncd", 100, false, {"ab\n", "\n", "cd"}},
      {"", std::nullopt, false, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(broken_lines(c.text, c.wrap, c.anywhere), c.lines) << c.text;

  float width = 0;
  broken_lines("ab cd ef", 55, false, &width);
  EXPECT_EQ(width, 50.0f);  // without the trailing space
}

TEST(LayoutSteps, SegmentsReverseFromTheHighestLevelDown) {
  struct Case {
    std::vector<std::uint8_t> levels;
    std::vector<std::size_t> order;  // logical indices in visual order
  } cases[] = {
      {{0, 0, 0}, {0, 1, 2}},       {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}}, {{1, 2, 2, 1}, {3, 1, 2, 0}},  // numbers inside right-to-left text keep their order
      {{0, 2, 2, 0}, {0, 1, 2, 3}},  // even levels alone never reverse
  };
  for (const Case& c : cases) {
    std::vector<Segment> segs;
    for (std::size_t i = 0; i < c.levels.size(); ++i) segs.push_back({i, i + 1, c.levels[i]});
    engine::reorder_by_level(segs);
    std::vector<std::size_t> order;
    for (const Segment& s : segs) order.push_back(s.b);
    EXPECT_EQ(order, c.order) << ::testing::PrintToString(c.levels);
  }
}

TEST(LayoutSteps, CommonAndInheritedTakeTheScriptAroundThem) {
  const UScriptCode latn = USCRIPT_LATIN, arab = USCRIPT_ARABIC, zyyy = USCRIPT_COMMON, zinh = USCRIPT_INHERITED;
  struct Case {
    std::vector<UScriptCode> own, shaping;
  } cases[] = {
      {{latn, zyyy, arab}, {latn, latn, arab}},
      {{zyyy, zinh, arab, zyyy}, {arab, arab, arab, arab}},
      {{zyyy, zyyy}, {zyyy, zyyy}},
  };
  for (const Case& c : cases) {
    Work w;
    for (UScriptCode s : c.own) w.clusters.push_back(Cluster{.script = s});
    engine::resolve_shaping_scripts(w);
    std::vector<UScriptCode> got;
    for (const Cluster& cl : w.clusters) got.push_back(cl.shaping_script);
    EXPECT_EQ(got, c.shaping) << ::testing::PrintToString(c.own);
  }
}

}  // namespace glimra_text::engine_steps_test
