/*
 * Table-driven checks of parse_links: trimming and dropping of empty targets, duplicates, an inner
 * opening that drops the outer one, unclosed openings, and multibyte text before a link.
 */
#include <gtest/gtest.h>

#include "tressk_core/links.hpp"

using tressk_core::links::parse_links;
using V = std::vector<std::string>;

TEST(Links, Targets) {
  struct Case {
    const char* text;
    V want;
  };
  const Case cases[] = {
      {"see [[Alpha]] and [[ Beta ]] and [[Alpha]]", {"Alpha", "Beta"}},
      {"[[]] [[   ]] [[\u3000]]", {}},
      {"[[x]]", {"x"}},
      {"[[outer [[inner]] ]]", {"inner"}},
      {"[[open only", {}},
      {"[[closed by one]", {}},
      {"[[a ] b [ c\nd]]", {"a ] b [ c\nd"}},
      {"ñ[[é]]", {"é"}},
      {"[[a]]]]", {"a"}},
      {"[[", {}},
      {"", {}},
      {"[[[a]]", {"[a"}},
  };
  // The failing input text is streamed after each check so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(parse_links(c.text), c.want) << c.text;
}
