/*
 * Tests the city table parser, the embedded table, ranked name search, accent folding and zone
 * offsets, mostly as tables of cases run in a loop. The parse test builds its own table text and
 * checks which rows survive, how each field reads, and that the returned views point into that
 * text. The search tests compare label lists for chosen queries, so they depend on the embedded
 * table's contents and on its falling-population order. The fold tests check fold_char per code
 * point, then check that the byte-wise fold gives the same result for every code point below
 * U+0800.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "detail.hpp"
#include "quorin_cities/cities.hpp"

namespace qc = quorin_cities;

namespace {

// Keeps the order of the search result, so each expected list states both the matches and their
// ranking.
std::vector<std::string> labels(const std::vector<const qc::City*>& found) {
  std::vector<std::string> out;
  for (const auto* c : found) out.push_back(c->label());
  return out;
}

// Uses the same encoder that search uses to rebuild a broken query, so the expected bytes are
// built the same way.
std::string utf8(char32_t c) {
  std::string s;
  base::append_utf8(s, c);
  return s;
}

// Worked populations: "-1" gives 0 because '-' is not a digit; 4294967296 passes UINT32_MAX on its
// last digit and gives 0; 4294967295 is exactly UINT32_MAX and is kept; "+" is empty once the sign
// is removed; "12a" stops at 'a'.
TEST(CityTable, ParsesRowsByTheTableRules) {
  // Kept rows have distinct names; dropped rows are named "drop".
  const std::string text =
      "Alpha\tAA\t1.5000\t-2.2500\t100\tEtc/UTC\n"
      "drop\tAA\t1.0\t2.0\t3\n"                         // five fields
      "Beta\tBB\t+1.0\t2e1\t+42\tEtc/UTC\textra\tmore\n"  // extra fields ignored; '+' and exponents read
      "drop\tAA\tnorth\t2.0\t3\tEtc/UTC\n"              // latitude does not parse
      "drop\tAA\t1.0\t\t3\tEtc/UTC\n"                   // empty longitude
      "\tAA\t1.0\t2.0\t3\tEtc/UTC\n"                     // empty name
      "drop\tAA\t1.0\t2.0\t3\t\n"                       // empty zone
      "Gamma\t\t0.0\t0.0\t-1\tEtc/UTC\r\n"              // empty country kept; CR stays in the zone
      "Delta\tDD\t0.0\t0.0\t4294967296\tEtc/UTC\n"
      "Eps\tEE\t0.0\t0.0\t4294967295\tEtc/UTC\n"
      "Zeta\tZZ\t0.0\t0.0\t+\tEtc/UTC\n"
      "Eta\tHH\t0.0\t0.0\t12a\tEtc/UTC\n"
      "\n"
      " Theta \tTT\t0.0\t0.0\t\tEtc/GMT+5";  // no final line feed; spaces kept
  // The City views point into `text`, so `text` must outlive `rows`.
  const auto rows = qc::detail::parse_table(text);
  std::vector<std::string_view> names;
  for (const auto& r : rows) names.push_back(r.name);
  // The names are compared first so that a failure shows which rows were kept; the size ASSERT
  // then guards the indexing into rows below.
  EXPECT_EQ(names, (std::vector<std::string_view>{"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta", " Theta "}));
  ASSERT_EQ(rows.size(), 8u);

  EXPECT_EQ(rows[0].country, "AA");
  // 1.5 and -2.25 are exact in binary, so exact double equality is sound here.
  EXPECT_EQ(rows[0].lat, 1.5);
  EXPECT_EQ(rows[0].lon, -2.25);
  EXPECT_EQ(rows[0].label(), "Alpha, AA");
  // "2e1" reads as 20.0, so base::parse_f64 takes exponents.
  EXPECT_EQ(rows[1].lon, 20.0);
  EXPECT_EQ(rows[1].tz, "Etc/UTC");
  EXPECT_EQ(rows[2].country, "");
  // Rows are split only at '\n', so the '\r' of a CRLF ending stays at the end of the last field,
  // the zone.
  EXPECT_EQ(rows[2].tz, "Etc/UTC\r");
  // The last row has no line feed; the parse loop still runs while pos <= text.size() and takes
  // the rest of the text as the row.
  EXPECT_EQ(rows[7].tz, "Etc/GMT+5");
  // In row order: Alpha 100, Beta "+42", then Gamma, Delta, Eps, Zeta, Eta and Theta as traced
  // above (Theta's field is empty).
  const std::uint32_t populations[] = {100, 42, 0, 0, 4294967295u, 0, 0, 0};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].population, populations[i]) << rows[i].name;

  // The texts point into the table; nothing is copied.
  for (const auto& r : rows)
    for (std::string_view f : {r.name, r.country, r.tz})
      if (!f.empty()) {
        // Empty fields are skipped, since an empty view has no bytes whose place could be checked.
        EXPECT_GE(f.data(), text.data());
        EXPECT_LE(f.data() + f.size(), text.data() + text.size());
      }
  // An empty text still makes one pass over an empty row, which has one field and is skipped; in
  // the second text the six-field row has an empty latitude and is dropped.
  EXPECT_TRUE(qc::detail::parse_table("").empty());
  EXPECT_TRUE(qc::detail::parse_table("\n\n\t\t\t\t\t\n").empty());
}

// all() holds a function-local static, so every call returns the same vector; the size check shows
// no embedded row was dropped while parsing.
TEST(CityTable, EmbeddedTableIsWholeAndOrdered) {
  const auto& cities = qc::all();
  ASSERT_EQ(cities.size(), qc::detail::embedded_rows());
  EXPECT_EQ(&cities, &qc::all());
  const auto& first = cities.front();
  EXPECT_EQ(first.name, "Shanghai");
  EXPECT_EQ(first.country, "CN");
  EXPECT_EQ(first.lat, 31.2222);
  EXPECT_EQ(first.lon, 121.4581);
  EXPECT_EQ(first.population, 24874500u);
  EXPECT_EQ(first.tz, "Asia/Shanghai");
  // search keeps table order within each rank, so this order is what puts larger cities first
  // among equal matches.
  for (std::size_t i = 1; i < cities.size(); ++i)
    ASSERT_LE(cities[i].population, cities[i - 1].population) << "row " << i + 1;
}

// A zone name the database cannot find makes offset_minutes_at return no value, so this fails for
// a bad tz field.
TEST(CityTable, EveryZoneResolves) {
  for (const auto& c : qc::all()) ASSERT_TRUE(c.offset_minutes_at({2020, 6, 15, 12, 0, 0})) << c.label() << " " << c.tz;
}

// Exact matches come before prefix matches, which come before matches inside the name; within each
// rank, table order is kept.
TEST(CitySearch, RanksExactThenPrefixThenInside) {
  struct Case {
    std::string query;
    std::vector<std::string> want;
  };
  // "évora" folds to "evora" (é is U+00E9, in the e range), but the stored "Évora" keeps its
  // capital É, so nothing matches; "Évora" folds to itself and matches exactly. "Straße" and
  // "strasse" both fold to "strasse".
  const Case cases[] = {
      {"",
       {"Shanghai, CN", "Beijing, CN", "Shenzhen, CN", "Guangzhou, CN", "Kinshasa, CD", "Istanbul, TR", "Lagos, NG",
        "Ho Chi Minh City, VN"}},
      {"lima",
       {"Lima, PE", "Lima, US", "Limassol, CY", "Limão, BR", "Limay, PH", "Limache, CL", "Limay, FR",
        "Lima Duarte, BR"}},
      {"LIMA",
       {"Lima, PE", "Lima, US", "Limassol, CY", "Limão, BR", "Limay, PH", "Limache, CL", "Limay, FR",
        "Lima Duarte, BR"}},
      {" ",
       {"Ho Chi Minh City, VN", "São Paulo, BR", "Mexico City, MX", "New York City, US", "Hong Kong, HK",
        "Rio de Janeiro, BR", "Dar es Salaam, TZ", "Saint Petersburg, RU"}},
      {"évora", {}},
      {"Évora", {"Évora, PT"}},
      {"Straße", {"Landstraße, AT", "Neustadt an der Weinstraße, DE", "Heppenheim an der Bergstrasse, DE"}},
      {"strasse", {"Landstraße, AT", "Neustadt an der Weinstraße, DE", "Heppenheim an der Bergstrasse, DE"}},
      {"xqzj", {}},
  };
  // A limit of 8 cuts each list; "Lima Duarte" ranks as a prefix match because "lima" is followed
  // by a space.
  for (const auto& c : cases) EXPECT_EQ(labels(qc::search(c.query, 8)), c.want) << "query '" << c.query << "'";

  // ã (U+00E3) folds to a, and ASCII capitals are lowered, so all three queries below fold to "sao
  // paulo".
  const std::vector<std::string> sao_paulo{"São Paulo, BR", "São Paulo de Olivença, BR", "São Paulo de Frades, PT",
                                           "São Paulo do Potengi, BR"};
  for (std::string_view q : {"SAO PAULO", "São Paulo", "sao paulo"}) {
    auto got = labels(qc::search(q, 8));
    // Only the first four entries are compared, since further matches may follow them.
    got.resize(std::min(got.size(), sao_paulo.size()));
    EXPECT_EQ(got, sao_paulo) << q;
  }

  // Eight prefix matches fill the limit, so no match inside a name shows up, and each entry is
  // expected to start with "São".
  const auto sao = qc::search("sao", 8);
  ASSERT_EQ(sao.size(), 8u);
  EXPECT_EQ(labels({sao[0], sao[1]}), (std::vector<std::string>{"São Paulo, BR", "São Luís, BR"}));
  for (const auto* c : sao) EXPECT_TRUE(c->name.starts_with("São")) << c->label();
  for (std::size_t i = 1; i < sao.size(); ++i) EXPECT_LE(sao[i]->population, sao[i - 1]->population);

  // A capital Ñ is not folded, so it cannot meet the ñ of a stored name.
  for (const auto* c : qc::search("ESPAÑA", 50)) EXPECT_EQ(qc::fold(c->name).find("españa"), std::string::npos);
}

// A limit of 0 returns before any folding; SIZE_MAX with an empty query is cut only by the table's
// end.
TEST(CitySearch, LimitsAndRepeatedNames) {
  EXPECT_TRUE(qc::search("", 0).empty());
  EXPECT_TRUE(qc::search("lima", 0).empty());
  EXPECT_EQ(qc::search("", 3).size(), 3u);
  EXPECT_EQ(qc::search("", SIZE_MAX).size(), qc::all().size());

  // Springfield, US appears once per row, in falling population, none dropped as duplicates.
  std::vector<const qc::City*> springfields;
  // The limit of 100 leaves room for every row named Springfield, of any country.
  for (const auto* c : qc::search("Springfield", 100))
    if (c->name == "Springfield" && c->country == "US") springfields.push_back(c);
  // Ranked lists hold pointers to rows, so identical names in separate rows each appear.
  ASSERT_EQ(springfields.size(), 8u);
  for (std::size_t i = 1; i < springfields.size(); ++i) {
    EXPECT_NE(springfields[i], springfields[i - 1]);
    EXPECT_LE(springfields[i]->population, springfields[i - 1]->population);
  }
}

// Only the lowercase letters listed in the fold table change; other code points come back as a
// one-element string.
TEST(CityFold, CharacterTable) {
  struct Case {
    char32_t c;
    std::u32string want;
  };
  // Boundaries: æ U+00E6 sits between å and ç, ð U+00F0 between ï and ñ, ÷ U+00F7 and ø U+00F8
  // between ö and ù, ý U+00FD after ü.
  const Case cases[] = {
      {U'ß', U"ss"},
      {U'à', U"a"},
      {U'å', U"a"},
      {U'ç', U"c"},
      {U'è', U"e"},
      {U'ë', U"e"},
      {U'ì', U"i"},
      {U'ï', U"i"},
      {U'ñ', U"n"},
      {U'ò', U"o"},
      {U'ö', U"o"},
      {U'ù', U"u"},
      {U'ü', U"u"},
      // unchanged: neighbours of the folded ranges, capitals with accents, other alphabets
      {U'æ', U"æ"},
      {U'ð', U"ð"},
      {U'÷', U"÷"},
      {U'ø', U"ø"},
      {U'ý', U"ý"},
      {U'ÿ', U"ÿ"},
      {U'ā', U"ā"},
      {U'ł', U"ł"},
      {U'ş', U"ş"},
      {U'É', U"É"},
      {U'Ñ', U"Ñ"},
      {U'ж', U"ж"},
      {U'a', U"a"},
      {U'\0', std::u32string(1, U'\0')},
  };
  // On failure the code point is printed as a number.
  for (const auto& c : cases) EXPECT_EQ(qc::fold_char(c.c), c.want) << static_cast<unsigned>(c.c);
}

// The byte-wise fold must give the same result as the per-character table.
TEST(CityFold, TextFoldAgreesWithTheCharacterTable) {
  // Every code point up to U+07FF (one and two UTF-8 bytes), alone and between letters.
  for (char32_t c = 0; c < 0x800; ++c) {
    // Surrogates are not valid UTF-8 code points, so they are skipped.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // fold lowers only ASCII capitals, so the expected value lowers A–Z first and then applies
    // fold_char.
    const char32_t lowered = (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
    std::string want;
    // Expands to several bytes where one code point folds to several letters, e.g. ß becomes "ss".
    for (char32_t f : qc::fold_char(lowered)) base::append_utf8(want, f);
    ASSERT_EQ(qc::fold(utf8(c)), want) << static_cast<unsigned>(c);
    // Surrounding letters check that a two-byte sequence is handled in mid-text and that the bytes
    // beside it are still lowercased.
    ASSERT_EQ(qc::fold("X" + utf8(c) + "Y"), "x" + want + "y") << static_cast<unsigned>(c);
  }
  // Ñ is U+00D1, bytes C3 91; its fold-table entry is null, so it is left as it is.
  EXPECT_EQ(qc::fold("ESPAÑA"), "espaÑa");
  EXPECT_EQ(qc::fold("Weinstraße"), "weinstrasse");
}

// Invalid queries are rebuilt with U+FFFD before folding, so a lone 0xC3 cannot match the first
// byte of every accented letter.
TEST(CitySearch, OddInputNeitherCrashesNorMatchesWildly) {
  const std::string odd[] = {
      "\xC3",                       // truncated sequence
      std::string("\xC3") + "A",  // lead byte before ASCII
      "\xFF\xFE\x80",               // never valid
      std::string("a\0b", 3),       // embedded NUL
      "e\u0301vora",                // decomposed accent
      "\U0001F600",                 // emoji
      "\u200F\u202E",               // direction marks
      std::string(10000, 'a'),
      std::string(10000, '\xC3'),
  };
  for (const auto& q : odd) {
    // base::debug_str labels the failing query in the output.
    EXPECT_TRUE(qc::search(q, 8).empty()) << base::debug_str(q);
  }
  // Malformed bytes pass through folding unchanged rather than being dropped.
  EXPECT_EQ(qc::fold("\xC3"), "\xC3");
  // 'A' (0x41) is not a continuation byte, so 0xC3 is copied as it is and 'A' is lowercased.
  EXPECT_EQ(qc::fold("\xC3"
                     "A"),
            "\xC3"
            "a");
}

// Offsets are whole minutes, and unknown names, bad fields and skipped local times give no value.
TEST(CityOffsets, ZonesAtLocalTimes) {
  struct Case {
    std::string_view tz;
    qc::LocalDateTime at;
    std::optional<std::int32_t> want;
  };
  // Lima LMT is −18492 s, and −18492/60 = −308.2, which truncates to −308; Kolkata's 21208 s gives
  // 353.47, which truncates to 353. A repeated hour takes the first offset, −240 in New York;
  // years beyond ±32767 are rejected before date::year is built.
  const Case cases[] = {
      {"America/Lima", {2020, 6, 15, 12, 0, 0}, -300},
      {"America/Lima", {1880, 1, 1, 12, 0, 0}, -308},     // LMT -5:08:12, truncated toward zero
      {"Asia/Kolkata", {1850, 1, 1, 12, 0, 0}, 353},      // LMT +5:53:28
      {"Asia/Kolkata", {2020, 1, 1, 12, 0, 0}, 330},
      {"US/Eastern", {2020, 1, 1, 12, 0, 0}, -300},       // alias names resolve too
      {"America/New_York", {2021, 3, 14, 2, 30, 0}, std::nullopt},  // skipped by the spring change
      {"America/New_York", {2021, 3, 14, 1, 59, 59}, -300},
      {"America/New_York", {2021, 3, 14, 3, 0, 0}, -240},
      {"America/New_York", {2021, 11, 7, 1, 30, 0}, -240},  // repeated hour: the earlier instant
      {"America/New_York", {2021, 11, 7, 2, 0, 0}, -300},
      {"Australia/Sydney", {2021, 4, 4, 2, 30, 0}, 660},    // southern fall-back, earlier instant
      {"Australia/Sydney", {2021, 10, 3, 2, 30, 0}, std::nullopt},
      {"Europe/London", {2021, 3, 28, 1, 30, 0}, std::nullopt},
      {"Asia/Kathmandu", {2020, 1, 1, 0, 0, 0}, 345},
      {"Etc/GMT+5", {2020, 1, 1, 0, 0, 0}, -300},
      {"Mars/Olympus_Mons", {2020, 1, 1, 0, 0, 0}, std::nullopt},
      {"", {2020, 1, 1, 0, 0, 0}, std::nullopt},
      {"america/lima", {2020, 1, 1, 0, 0, 0}, std::nullopt},
      {"../../../etc/passwd", {2020, 1, 1, 0, 0, 0}, std::nullopt},
      {"America/Lima", {2023, 2, 29, 12, 0, 0}, std::nullopt},  // no such date
      {"America/Lima", {2020, 13, 1, 12, 0, 0}, std::nullopt},
      {"America/Lima", {2020, 1, 0, 12, 0, 0}, std::nullopt},
      {"America/Lima", {2020, 1, 1, 24, 0, 0}, std::nullopt},
      {"America/Lima", {2020, 1, 1, 23, 60, 0}, std::nullopt},
      {"America/Lima", {2020, 1, 1, 23, 0, 60}, std::nullopt},
      {"America/Lima", {40000, 1, 1, 0, 0, 0}, std::nullopt},
      {"America/Lima", {-40000, 1, 1, 0, 0, 0}, std::nullopt},
  };
  // Uses the mode without gap handling, so skipped local times give no value.
  for (const auto& c : cases)
    EXPECT_EQ(qc::offset_minutes_at(c.tz, c.at), c.want)
        << c.tz << " " << c.at.year << "-" << c.at.month << "-" << c.at.day << " " << c.at.hour << ":" << c.at.minute;
  // std::string keeps the embedded NUL, so the 14-byte name matches no zone.
  EXPECT_EQ(qc::offset_minutes_at(std::string("America/Lima\0x", 14), {2020, 1, 1, 0, 0, 0}), std::nullopt);
}

// A skipped local time takes the offset in force after the change: New York 2:30 gives −240,
// London 1:30 gives 60.
TEST(CityOffsets, AfterGapGivesTheNewOffset) {
  struct Case {
    std::string_view tz;
    qc::LocalDateTime at;
    std::optional<std::int32_t> want;
  };
  const Case cases[] = {
      {"America/New_York", {2021, 3, 14, 2, 30, 0}, -240},     {"Europe/London", {2021, 3, 28, 1, 30, 0}, 60},
      {"America/New_York", {2021, 11, 7, 1, 30, 0}, -240},     {"America/Lima", {2020, 6, 15, 12, 0, 0}, -300},
      {"Nowhere/City", {2020, 6, 15, 12, 0, 0}, std::nullopt}, {"America/Lima", {2023, 2, 29, 12, 0, 0}, std::nullopt},
  };
  // Times that are not skipped give the same result as offset_minutes_at.
  for (const auto& c : cases) EXPECT_EQ(qc::offset_minutes_at_or_after_gap(c.tz, c.at), c.want) << c.tz;
}

// With a limit of 1 only the first exact match is kept, which is Lima, PE in table order.
TEST(CityOffsets, CityUsesItsOwnZone) {
  const auto lima = qc::search("lima", 1);
  ASSERT_EQ(lima.size(), 1u);
  EXPECT_EQ(lima[0]->tz, "America/Lima");
  EXPECT_EQ(lima[0]->offset_minutes_at({2020, 6, 15, 12, 0, 0}), -300);
}

}  // namespace
