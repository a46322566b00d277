// The message format: parsing (whole grammar, junk recovery) and resolving (references,
// terms, selects with plural categories, placeholders for unresolved parts, limits).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "vocet_localize/fluent.hpp"

namespace vl = vocet_localize;

namespace {

// The formatted string plus the display text of each resolver error, in the order the resolver
// reported them.
struct Formatted {
  std::string text;
  std::vector<std::string> errors;
};

// Builds a bundle for `lang` from one source text, with isolation off unless `isolate` is set. Any
// syntax error fails the calling test. The duplicate list returned by `add_resource` is discarded.
vl::FluentBundle make_bundle(const std::string& src, const std::string& lang = "en-US", bool isolate = false) {
  vl::FluentBundle b(*vl::parse_language_identifier(lang));
  b.set_use_isolating(isolate);
  vl::Resource r = vl::parse_resource(src);
  // The streamed message, including `front()`, is evaluated only when the error list is non-empty,
  // because gtest builds it only on failure.
  EXPECT_TRUE(r.errors.empty()) << src << "\n" << r.errors.front().display();
  b.add_resource(r);
  return b;
}

// Formats either the message value or, when `attr` is given, the attribute with that name. A
// missing message, value or attribute returns a marker text with no errors, so a test comparing
// the text fails visibly.
Formatted format(const vl::FluentBundle& b, const std::string& id, const vl::FluentArgs* args = nullptr,
                 const std::string& attr = "") {
  const vl::Message* m = b.get_message(id);
  if (!m) return {"<no message " + id + ">", {}};
  const vl::Pattern* p = nullptr;
  if (attr.empty()) {
    if (!m->value) return {"<no value>", {}};
    p = &*m->value;
  } else {
    // There is no break, so if a message had two attributes with the same id, the last one would
    // be used.
    for (const auto& a : m->attributes)
      if (a.id == attr) p = &a.value;
    if (!p) return {"<no attribute>", {}};
  }
  std::vector<vl::ResolverError> errors;
  Formatted f;
  f.text = b.format_pattern(*p, args, errors);
  for (const auto& e : errors) f.errors.push_back(e.display());
  return f;
}

// Builds a throwaway bundle per call. This suits the table tests, where each case has its own
// source.
Formatted format_src(const std::string& src, const std::string& id, const vl::FluentArgs* args = nullptr,
                     const std::string& lang = "en-US") {
  auto b = make_bundle(src, lang);
  return format(b, id, args);
}

// Every argument is passed as a string value. Numbers therefore arrive as text, and plural
// selection happens only through NUMBER.
vl::FluentArgs args(std::initializer_list<std::pair<const char*, const char*>> kv) {
  vl::FluentArgs a;
  for (auto [k, v] : kv) a.set(k, vl::FluentValue::string(v));
  return a;
}

}  // namespace

// Valid syntax, each case resolving message "m" without arguments unless noted.
TEST(FluentSyntax, ValidResourcesResolve) {
  // A case name used only in failure output, a resource source, and the expected text of message
  // "m".
  struct Case {
    const char* name;
    std::string src;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"simple", "m = Hello", "Hello"},
      {"blanks before value dropped", "m =    Hello  ", "Hello"},
      {"no blank around =", "m=Hello", "Hello"},
      {"multiline block value", "m =\n    one\n    two", "one\ntwo"},
      {"multiline keeps extra indent", "m =\n    one\n      two", "one\n  two"},
      {"inline start then continuation", "m = one\n  two\n    three", "one\ntwo\n  three"},
      {"blank lines inside value kept", "m = one\n\n  two", "one\n\ntwo"},
      {"trailing blank lines dropped", "m = one\n  two\n\n\nn = x", "one\ntwo"},
      {"CRLF line ends", "m = one\r\n  two\r\nn = x\r\n", "one\ntwo"},
      {"lone CR is text", "m = a\rb", "a\rb"},
      {"string literal", "m = { \"a\\\"b\\\\c\" }", "a\"b\\c"},
      {"unicode escapes", "m = { \"\\u00E9\\U01F600\" }", "é😀"},
      {"surrogate escape becomes U+FFFD", "m = { \"\\uD800\" }", "\uFFFD"},
      {"literal braces", "m = { \"{\" }x{ \"}\" }", "{x}"},
      {"number literal", "m = { -1.50 }", "-1.50"},
      {"nested placeable", "m = { { \"x\" } }", "x"},
      {"placeable spanning lines", "m = {\n  \"x\"\n  }", "x"},
      {"block placeable at column 0", "m =\n{ \"x\" }", "x"},
      {"message reference", "a = A\nm = <{ a }>", "<A>"},
      {"attribute reference", "a = A\n    .title = T\nm = { a.title }", "T"},
      {"term reference", "-brand = Quorin\nm = { -brand }!", "Quorin!"},
      {"term with arguments", "-t = { $case -> \n  [gen] G\n *[nom] N\n}\nm = { -t(case: \"gen\") }", "G"},
      {"term attribute as selector", "-t = T\n  .kind = vowel\nm = { -t.kind ->\n  [vowel] an\n *[other] a\n}", "an"},
      {"select default", "m = { \"zz\" ->\n  [a] A\n *[b] B\n}", "B"},
      {"select string match", "m = { \"a\" ->\n  [a] A\n *[b] B\n}", "A"},
      {"select number key", "m = { 3 ->\n  [3] three\n *[other] many\n}", "three"},
      {"default not last", "m = { 1 ->\n *[other] O\n  [one] one\n}", "one"},
      {"variant value on next line", "m = { 1 ->\n  *[other]\n      O\n}", "O"},
      {"comments of three levels", "### res\n## group\n# msg\nm = x", "x"},
      {"comment with empty line", "#\nm = x", "x"},
      {"attributes at column 0", "m = x\n.a = y", "x"},
      {"value of dots", "m = ...", "..."},
      {"special chars inside a line", "m = a [b] *c .d", "a [b] *c .d"},
      {"function call", "m = { NUMBER(2, minimumFractionDigits: 2) }", "2.00"},
  };
  // Every case must give exactly the expected text and report no resolver error.
  for (const auto& c : cases) {
    auto f = format_src(c.src, "m");
    EXPECT_EQ(f.text, c.expected) << c.name;
    EXPECT_TRUE(f.errors.empty()) << c.name;
  }
}

// A message with no text after "=" but indented attributes parses without error. It has no value,
// yet its attributes can still be formatted.
TEST(FluentSyntax, MessagesWithOnlyAttributesHaveNoValue) {
  auto b = make_bundle("m =\n    .title = T\n    .aria = A");
  const vl::Message* m = b.get_message("m");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->value.has_value());
  EXPECT_EQ(format(b, "m", nullptr, "aria").text, "A");
}

// Adjacent comment lines of the same level merge into one entry, with their contents joined by
// "\n". The four entries are the merged group comment, the "# c" comment, the message and the
// resource comment. So a level-1 comment right above a message still counts as its own entry here.
TEST(FluentSyntax, CommentsAreEntries) {
  auto r = vl::parse_resource("## g1\n## g2\n\n# c\nm = x\n### r");
  ASSERT_TRUE(r.errors.empty());
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.entries[0].kind, vl::Entry::Kind::Comment);
  EXPECT_EQ(r.entries[0].comment.level, 2);
  EXPECT_EQ(r.entries[0].comment.content, "g1\ng2");
  EXPECT_EQ(r.entries[3].comment.level, 3);
}

// Every malformed entry becomes junk with one error; the entries around it survive.
TEST(FluentSyntax, SyntaxErrorsBecomeJunk) {
  // Each source is one malformed entry. The loop wraps it between two valid messages to check that
  // recovery leaves the surrounding entries intact.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"unterminated placeable", "m = a { $x"},
      {"unterminated placeable before next line", "m = a { $x\n  more"},
      {"stray closing brace", "m = a } b"},
      {"empty placeable", "m = {}"},
      {"no value", "m ="},
      {"value not indented", "m =\nvalue"},
      {"no equals", "m x"},
      {"comment without space", "#x"},
      {"four hashes", "#### x"},
      {"unterminated string", "m = { \"abc }"},
      {"unknown escape", "m = { \"\\n\" }"},
      {"short unicode escape", "m = { \"\\u12\" }"},
      {"select without default", "m = { $x ->\n  [a] A\n}"},
      {"select without variants", "m = { $x ->\n}"},
      {"two defaults", "m = { $x ->\n *[a] A\n *[b] B\n}"},
      {"variants on one line", "m = { $x -> *[a] A }"},
      {"variant without value", "m = { $x ->\n *[a]\n}"},
      {"message as selector", "m = { a ->\n *[a] A\n}"},
      {"term as selector", "m = { -t ->\n *[a] A\n}"},
      {"term attribute as placeable", "m = { -t.attr }"},
      {"lower-case callee", "m = { number(1) }"},
      {"positional after named", "m = { F(a: 1, 2) }"},
      {"duplicate named argument", "m = { F(a: 1, a: 2) }"},
      {"named argument not literal", "m = { F(a: $x) }"},
      {"term without value", "-t =\n    .a = b"},
      {"attribute without value", "m = x\n    .a ="},
      {"bad identifier", "1m = x"},
      {"lone minus", "m = { - }"},
      {"nesting too deep", "m = " + std::string(500, '{') + "\"x\"" + std::string(500, '}')},
      {"calls nested too deep", "m = { " +
                                    [] {
                                      std::string s;
                                      for (int i = 0; i < 500; ++i) s += "F(";
                                      return s + std::string(500, ')') + " }";
                                    }()},
  };
  for (const auto& [name, src] : bad) {
    auto r = vl::parse_resource("before = ok\n" + src + "\nafter = ok\n");
    ASSERT_FALSE(r.errors.empty()) << name;
    EXPECT_GE(r.errors[0].line, 2u) << name;
    std::size_t messages = 0, junk = 0;
    for (const auto& e : r.entries) {
      messages += e.kind == vl::Entry::Kind::Message;
      junk += e.kind == vl::Entry::Kind::Junk;
    }
    // Each error produces exactly one junk entry, even when a single source yields several errors.
    EXPECT_EQ(junk, r.errors.size()) << name;
    // The messages "before" and "after" must both survive, so recovery neither swallows the
    // following entry nor discards the preceding one.
    EXPECT_EQ(messages, 2u) << name << ": the entries around the junk parse";
  }
}

TEST(FluentSyntax, JunkEndsAtTheNextEntryStart) {
  // "m = {" breaks at the "=" of the next line; recovery restarts at that line.
  auto r = vl::parse_resource("m = {\nn = ok\n  more\n    junk?\n");
  // Only one error is reported: the broken placeable ends when the next line begins with an
  // identifier followed by "=".
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 2u);
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].kind, vl::Entry::Kind::Junk);
  // The junk holds only the first line, with its newline. Everything from "n = ok" on is parsed as
  // a new entry.
  EXPECT_EQ(r.entries[0].junk.content, "m = {\n");
  ASSERT_EQ(r.entries[1].kind, vl::Entry::Kind::Message);
  // A fresh bundle built from just the trailing lines shows that the indented "more" and "junk?"
  // are continuation lines of n's value, not further junk.
  auto b = make_bundle("n = ok\n  more\n    junk?\n");
  EXPECT_EQ(format(b, "n").text, "ok\nmore\n  junk?");
}

// Every line a broken entry: each error's line number must not be counted from the start of
// the text again. Long lines make the counting dominate, so the bound is far above the linear
// time (tens of milliseconds) and far below the quadratic one (many seconds).
TEST(FluentSyntax, ManyBrokenEntriesTakeLinearTime) {
  // Each line is "m}" plus 398 x's plus a newline, 401 bytes in all. 8,000 lines × 401 bytes =
  // 3,208,000 bytes.
  constexpr std::size_t kBroken = 8'000;  // 3.2 MB
  std::string src;
  // The stray "}" turns every line into a junk entry with its own error, so the parser reports
  // 8,000 errors on 8,000 different lines.
  for (std::size_t i = 0; i < kBroken; ++i) src.append("m}").append(398, 'x').append("\n");
  src += "ok = fine\n";
  const auto start = std::chrono::steady_clock::now();
  const auto r = vl::parse_resource(src);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  ASSERT_EQ(r.errors.size(), kBroken);
  // Samples every 797th error, from index 0 to 7970. Error i must be on line i + 1, because line
  // numbers start at 1.
  for (std::size_t i = 0; i < kBroken; i += 797) EXPECT_EQ(r.errors[i].line, i + 1) << i;
  EXPECT_EQ(r.errors.back().line, kBroken);
  // The valid message after all the junk still parses and ends up as the last entry.
  EXPECT_EQ(r.entries.back().kind, vl::Entry::Kind::Message);
}

TEST(FluentSyntax, InvalidUtf8IsOneError) {
  // Each byte string is one of the ill-formed UTF-8 kinds rejected by invalid_utf8_at. Each is
  // appended after a valid first message.
  for (std::string bytes : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80"}) {
    auto r = vl::parse_resource("m = ok\nn = " + bytes);
    // Bad encoding rejects the whole resource: one error on the line holding the bytes, and no
    // entries at all, not even the valid "m" that comes before it.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 2u);
    EXPECT_TRUE(r.entries.empty());
  }
}

// Every reference that cannot be resolved is written back in braces, without the inner spaces.
// Each one adds one error, in the order it appears. Once the arguments are supplied, the same
// message formats cleanly.
TEST(FluentResolve, MissingPartsBecomePlaceholdersWithErrors) {
  auto b = make_bundle(
      "vars = a { $x } b { $y }\n"
      "msg = { missing } { missing.attr }\n"
      "term = { -missing }\n"
      "fn = { NOPE(1) }\n"
      "novalue =\n  .a = A\n"
      "ref-novalue = { novalue }\n"
      "badattr = { vars.nope }\n");
  struct Case {
    const char* id;
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"vars", "a {$x} b {$y}", {"Unknown variable: $x", "Unknown variable: $y"}},
      {"msg", "{missing} {missing.attr}", {"Unknown message: missing", "Unknown attribute: missing.attr"}},
      {"term", "{-missing}", {"Unknown term: -missing"}},
      {"fn", "{NOPE()}", {"Unknown function: NOPE()"}},
      {"ref-novalue", "{novalue}", {"No value: novalue"}},
      {"badattr", "{vars.nope}", {"Unknown attribute: vars.nope"}},
  };
  // The errors are compared as whole vectors, so both their order and their count are checked.
  for (const auto& c : cases) {
    auto f = format(b, c.id);
    EXPECT_EQ(f.text, c.text) << c.id;
    EXPECT_EQ(f.errors, c.errors) << c.id;
  }
  auto a = args({{"x", "1"}, {"y", "2"}});
  auto f = format(b, "vars", &a);
  EXPECT_EQ(f.text, "a 1 b 2");
  EXPECT_TRUE(f.errors.empty());
}

// A term does not see the message's arguments. "{ -t }" leaves $x unresolved, "{ -t(x: "in") }"
// uses its own argument, and the bare "{ $x }" in the message takes the caller's "out".
TEST(FluentResolve, TermsSeeOnlyTheirOwnArguments) {
  auto b = make_bundle("-t = [{ $x }]\nm = { -t } { -t(x: \"in\") } { $x }");
  auto a = args({{"x", "out"}});
  auto f = format(b, "m", &a);
  // Inside a term an argument it was not given shows as a placeholder, without an error.
  EXPECT_EQ(f.text, "[{$x}] [in] out");
  EXPECT_TRUE(f.errors.empty());
}

// With isolation on, a placeable that sits among text is wrapped in U+2068 and U+2069, so the
// argument's text direction cannot affect the surrounding text.
TEST(FluentResolve, IsolationMarksOnlyWhenAsked) {
  const std::string src = "m = n: { $n }\nsolo = { $n }";
  auto a = args({{"n", "12"}});
  auto plain = make_bundle(src, "en-US", false);
  EXPECT_EQ(format(plain, "m", &a).text, "n: 12");
  auto iso = make_bundle(src, "en-US", true);
  EXPECT_EQ(format(iso, "m", &a).text, "n: \u206812\u2069");
  EXPECT_EQ(format(iso, "solo", &a).text, "12");  // a lone placeable is never wrapped
}

// One source is formatted in several languages. An exact numeric key such as [0] is chosen before
// any plural category. Otherwise NUMBER($n) is mapped to the language's plural category, and any
// category the language lacks falls to *[other].
TEST(FluentResolve, PluralCategoriesFollowTheLanguage) {
  const std::string src =
      "m = { NUMBER($n) ->\n"
      "    [0] zero-exact\n"
      "    [zero] zero\n"
      "    [one] one\n"
      "    [two] two\n"
      "    [few] few\n"
      "    [many] many\n"
      "   *[other] other\n"
      "}\n"
      "raw = { $n ->\n  [one] one\n *[other] other\n}";
  struct Case {
    const char* lang;
    const char* n;
    const char* expected;
  } cases[] = {
      {"en-US", "1", "one"}, {"en-US", "1.0", "other"},    {"en-US", "2", "other"}, {"en-US", "0", "zero-exact"},
      {"es-PE", "1", "one"}, {"es-PE", "1000000", "many"}, {"es-PE", "2", "other"}, {"ar", "3", "few"},
      {"ar", "2", "two"},    {"qu-PE", "1", "other"},      {"fr", "1.5", "one"},    {"en-US", "text", "other"},
  };
  // A new bundle is built for each case, because the language, and with it the plural rules, is
  // fixed when the bundle is constructed.
  for (const auto& c : cases) {
    auto b = make_bundle(src, c.lang);
    auto a = args({{"n", c.n}});
    EXPECT_EQ(format(b, "m", &a).text, c.expected) << c.lang << " " << c.n;
  }
  // Arguments are text: without NUMBER a text value matches only an equal key.
  auto b = make_bundle(src, "en-US");
  // The text "1" does not match the category key [one] when it is used directly as a selector, so
  // "raw" falls to the default. Only the literal text "one" selects that variant.
  auto a = args({{"n", "1"}});
  EXPECT_EQ(format(b, "raw", &a).text, "other");
  auto one = args({{"n", "one"}});
  EXPECT_EQ(format(b, "raw", &one).text, "one");
}

// A selector that cannot be resolved still yields output: the default variant is used and one
// error is recorded.
TEST(FluentResolve, MissingSelectorTakesTheDefault) {
  auto f = format_src("m = { $n ->\n  [a] A\n *[b] B\n}", "m");
  EXPECT_EQ(f.text, "B");
  EXPECT_EQ(f.errors, std::vector<std::string>{"Unknown variable: $n"});
}

// Resolving a goes to b, which refers back to a. The second a becomes the placeholder "{a}", and
// only one cycle error is recorded. A message that refers to itself formats as its own
// placeholder.
TEST(FluentResolve, CyclesAreCut) {
  auto b = make_bundle("a = <{ b }>\nb = [{ a }]\nself = { self }");
  auto f = format(b, "a");
  EXPECT_EQ(f.text, "<[{a}]>");
  EXPECT_EQ(f.errors, std::vector<std::string>{"Cyclical dependency detected"});
  EXPECT_EQ(format(b, "self").text, "{self}");
}

// Without a limit, l5 would expand to 10 × 10 × 10 × 10 × 10 = 100,000 copies of "lol", or 300,000
// characters. The resolver stops once its placeable budget is used up and records a single error.
TEST(FluentResolve, ExpansionIsBounded) {
  // Each level doubles ten times: unbounded, l5 would be 10^5 copies of "lol".
  std::string src = "l0 = lol\n";
  for (int i = 1; i <= 5; ++i) {
    src += "l" + std::to_string(i) + " =";
    // Each level holds ten references to the previous level, which makes the expansion grow by a
    // factor of ten per level.
    for (int k = 0; k < 10; ++k) src += " { l" + std::to_string(i - 1) + " }";
    src += "\n";
  }
  auto f = format_src(src, "l5");
  EXPECT_LT(f.text.size(), 1000u);
  EXPECT_EQ(f.errors, std::vector<std::string>{"Too many placeables"});
}

// NUMBER parses string arguments as numbers. "1.5" with minimumFractionDigits 2 formats as "1.50".
// Text that is not a number gives the placeholder and one error. An option value outside the
// accepted range is dropped without an error.
TEST(FluentResolve, NumberFunction) {
  auto b = make_bundle(
      "m = { NUMBER($n, minimumFractionDigits: 2) }\n"
      "bad = { NUMBER($n) }\n"
      "huge = { NUMBER(1, minimumFractionDigits: 100000) }");
  auto a = args({{"n", "1.5"}});
  EXPECT_EQ(format(b, "m", &a).text, "1.50");
  auto t = args({{"n", "abc"}});
  auto f = format(b, "bad", &t);
  EXPECT_EQ(f.text, "{NUMBER()}");
  EXPECT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(format(b, "huge").text, "1");  // an out-of-range option is ignored
}

TEST(FluentBundle, FirstDefinitionStaysUnlessOverriding) {
  vl::FluentBundle b(*vl::parse_language_identifier("es-PE"));
  // Within one resource the first "a" and the first "-t" are kept. Each repeat comes back as a
  // message naming its id.
  auto dup = b.add_resource(vl::parse_resource("a = 1\na = 2\n-t = x\n-t = y"));
  EXPECT_EQ(dup, (std::vector<std::string>{"Attempt to override an existing message: \"a\"",
                                           "Attempt to override an existing term: \"-t\""}));
  EXPECT_EQ(format(b, "a").text, "1");
  // Overriding replaces an existing id and also adds new ones, which is why "b" becomes available
  // here.
  b.add_resource_overriding(vl::parse_resource("a = 3\nb = 4"));
  EXPECT_EQ(format(b, "a").text, "3");
  EXPECT_EQ(format(b, "b").text, "4");
}

// Language identifiers are parsed and written back in canonical form. "_" is accepted as a
// separator, the language is made lower case, the script title case and the region upper case, and
// digit regions and variants are kept. Empty, malformed and extension-bearing tags are rejected.
TEST(LanguageIdentifier, ParsesAndRejects) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: rejected
  } cases[] = {
      {"es-PE", "es-PE"},
      {"es_AR", "es-AR"},
      {"EN-us", "en-US"},
      {"qu", "qu"},
      {"sr-latn-rs", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"de-DE-1996", "de-DE-1996"},
      {"und", "und"},
      {"fr-FR-valencia", "fr-FR-valencia"},
      {"", nullptr},
      {"e", nullptr},
      {"abcd", nullptr},
      {"es--PE", nullptr},
      {"es-", nullptr},
      {"es-PE-x", nullptr},
      {"es.PE", nullptr},
      {"español", nullptr},
      {"es-PE-u-ca-buddhist", nullptr},
  };
  for (const auto& c : cases) {
    auto id = vl::parse_language_identifier(c.text);
    if (c.canonical) {
      ASSERT_TRUE(id.has_value()) << c.text << ": " << id.error();
      EXPECT_EQ(id->to_string(), c.canonical);
    } else {
      EXPECT_FALSE(id.has_value()) << c.text;
    }
  }
  // The error text differs by position: a bad first subtag gets a language-specific message, while
  // a bad later subtag such as the one-letter "x" gets a generic one.
  EXPECT_EQ(vl::parse_language_identifier("1x").error(), "The given language subtag is invalid");
  EXPECT_EQ(vl::parse_language_identifier("es-PE-x").error(), "Invalid subtag");
}
