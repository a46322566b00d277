/*
 * Checks CombinacionId's text form: reading with from_str, writing with display and fmt, equality,
 * copying and the JSON form. The read and error_of helpers record a failed expectation but still
 * return a value, so the case loops keep going. The cases fix Unicode white-space trimming,
 * separator precedence, byte-order sorting of aspect ends and the exact error messages.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "quorin_corpus/combinacion.hpp"

using quorin_corpus::CombinacionId;
using PS = CombinacionId::PlanetaSigno;
using PC = CombinacionId::PlanetaCasa;
using AS = CombinacionId::Aspecto;

namespace {

CombinacionId read(std::string_view s) {
  auto k = CombinacionId::from_str(s);
  EXPECT_TRUE(k.has_value()) << s << ": " << k.error();
  // On failure a default PlanetaSigno comes back, so the comparisons that follow fail instead of
  // reading an empty result.
  return k ? *k : CombinacionId(PS{});
}

std::string error_of(std::string_view s) {
  auto k = CombinacionId::from_str(s);
  EXPECT_FALSE(k.has_value()) << s << " read as " << k->display();
  // An empty string comes back when the text was accepted, and that never equals an expected
  // message.
  return k ? std::string() : k.error();
}

}  // namespace

TEST(CombinacionId, ReadsAndWritesEachVariant) {
  struct Case {
    const char* text;
    CombinacionId key;
    const char* written;
  };
  // Each case gives the input, the key it must read as and its canonical text. That text always
  // uses "·", and for houses "@c" with leading zeros and "+" dropped.
  const Case cases[] = {
      {"mars·virgo", PS{"mars", "virgo"}, "mars·virgo"},
      {" mars/virgo ", PS{"mars", "virgo"}, "mars·virgo"},
      {"\t mars · virgo\u3000", PS{"mars", "virgo"}, "mars·virgo"},  // Unicode white space trimmed
      {"mars /  virgo", PS{"mars", "virgo"}, "mars·virgo"},
      {"mars@c6", PC{"mars", 6}, "mars@c6"},
      {"mars@c06", PC{"mars", 6}, "mars@c6"},
      {"mars@c+6", PC{"mars", 6}, "mars@c6"},
      {" mars @c 6 ", PC{"mars", 6}, "mars@c6"},
      {"mars@c0", PC{"mars", 0}, "mars@c0"},
      {"mars@c255", PC{"mars", 255}, "mars@c255"},
      {"mars@c000255", PC{"mars", 255}, "mars@c255"},
      {"saturn square mars", AS{"mars", "square", "saturn"}, "mars square saturn"},
      {"mars square saturn", AS{"mars", "square", "saturn"}, "mars square saturn"},
      {"saturn  \t square\u00A0\u00A0mars", AS{"mars", "square", "saturn"}, "mars square saturn"},
      // The shorter of two ids with a common beginning sorts first.
      {"sunset trine sun", AS{"sun", "trine", "sunset"}, "sun trine sunset"},
      // Byte order: upper case before lower case, non-ASCII after ASCII.
      {"émile conjunction zed", AS{"zed", "conjunction", "émile"}, "zed conjunction émile"},
      {"b opposition B", AS{"B", "opposition", "b"}, "B opposition b"},
      // Precedence of the separators: the middle dot wins over the slash, the slash over "@c".
      {"a/b·c", PS{"a/b", "c"}, "a/b·c"},
      {"mars@c6/virgo", PS{"mars@c6", "virgo"}, "mars@c6·virgo"},
      {"·virgo", PS{"", "virgo"}, "·virgo"},
      {"mars·", PS{"mars", ""}, "mars·"},
      {"north node·virgo", PS{"north node", "virgo"}, "north node·virgo"},
      {"a·b·c", PS{"a", "b·c"}, "a·b·c"},
  };
  for (const Case& c : cases) {
    const CombinacionId k = read(c.text);
    EXPECT_EQ(k, c.key) << c.text;
    EXPECT_EQ(k.display(), c.written) << c.text;
    // fmt formatting must give the same canonical text as display.
    EXPECT_EQ(fmt::format("{}", k), c.written);
  }
}

TEST(CombinacionId, RefusesBadHousesAndOtherWordCounts) {
  // A house outside 0 to 255, a missing or extra character, or an overlong digit string must each
  // give the house error rather than a wrapped number.
  for (const char* t : {"mars@c256", "mars@c-1", "mars@cx", "mars@c", "mars@c+", "mars@c 6a", "mars@c1 2",
                        "mars@c99999999999999999999"}) {
    EXPECT_EQ(error_of(t), fmt::format("casa inválida en '{}'", t));
  }
  // The message quotes the trimmed text.
  EXPECT_EQ(error_of("  mars@c256\n"), "casa inválida en 'mars@c256'");
  EXPECT_EQ(error_of("mars square"), "combinación no reconocida: 'mars square'");
  EXPECT_EQ(error_of(" a b c d "), "combinación no reconocida: 'a b c d'");
  EXPECT_EQ(error_of("mars"), "combinación no reconocida: 'mars'");
  EXPECT_EQ(error_of(""), "combinación no reconocida: ''");
  // Text made only of white space trims to empty and is quoted as ''.
  EXPECT_EQ(error_of(" \t\u2003 "), "combinación no reconocida: ''");
}

TEST(CombinacionId, EqualityAndBuilder) {
  EXPECT_EQ(CombinacionId::planeta_signo("mars", "virgo"), read("mars/virgo"));
  EXPECT_NE(CombinacionId(PS{"mars", "virgo"}), CombinacionId(PS{"mars", "libra"}));
  EXPECT_NE(CombinacionId(PC{"mars", 6}), CombinacionId(PC{"mars", 7}));
  // Same texts, different variants.
  EXPECT_NE(CombinacionId(PS{"a", "b"}), CombinacionId(AS{"a", "", "b"}));
  const CombinacionId a = read("mars@c6");
  CombinacionId b = a;  // copies own their texts
  EXPECT_EQ(a, b);
  // Assigning to the copy leaves the original's planet as "mars".
  b = PC{"venus", 6};
  EXPECT_EQ(a.get_if<PC>()->planeta, "mars");
}

// The JSON form is the display text as one JSON string. Reading goes through from_str, so the
// canonical order and the house error carry over, and a JSON number gives a type error.
TEST(CombinacionId, JsonIsOneStringOfTheTextForm) {
  base::json::Writer w;
  read("mars@c6").write_json(w);
  EXPECT_EQ(w.text(), R"("mars@c6")");

  auto back = base::json::read_text(R"( "saturn square mars" )", CombinacionId::read_json);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->display(), "mars square saturn");

  auto bad = base::json::read_text(R"("mars@c256")", CombinacionId::read_json);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "casa inválida en 'mars@c256'");

  auto not_string = base::json::read_text("6", CombinacionId::read_json);
  ASSERT_FALSE(not_string.has_value());
  EXPECT_EQ(not_string.error().message(), "invalid type: integer `6`, expected a string");
}
