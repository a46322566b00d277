/*
 * Tests for line splitting, the plain and gap-filling span builders, Language lookup by file name
 * and by cell language name, labels and the Wat tokenizer. A final check confirms that every
 * language tiles every line of hostile input with spans. Span columns count chars, not bytes.
 */
#include <gtest/gtest.h>

#include "glimra_widget_text_editor_core/highlight.hpp"
#include "resaltado.hpp"

namespace {

using namespace glimra_widget_text_editor_core::highlight;
using prueba::resaltar;

constexpr SpanKind kPlain = SpanKind::Plain;

// Only LF splits, and a CR right before it is dropped from the line. A lone CR stays inside the
// line, as do the bytes of the last case, and a trailing LF adds an empty last line.
TEST(HighlightLines, SplitOnlyAtLineFeed) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"x\n", {"x", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a\rb"}},
      {"\n\n", {"", "", ""}},
      {"a\x0B"
       "b\xE2\x80\xA8"
       "c",
       {"a\x0B"
        "b\xE2\x80\xA8"
        "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(iterate_lines(c.text), c.lines) << prueba::marcas(c.text, {});
  // An empty line still gets one zero-length Plain span.
  EXPECT_EQ(plain_lines(""), (Lines{{Span{0, 0, kPlain}}}));
  EXPECT_EQ(plain_lines("x\n"), (Lines{{Span{0, 1, kPlain}}, {Span{0, 0, kPlain}}}));
  EXPECT_EQ(plain_lines("a\rb"), (Lines{{Span{0, 3, kPlain}}}));
  // 'ñandú' is 5 chars, so the span ends at 5.
  EXPECT_EQ(Highlighter{Language::Text}.highlight("ñandú\n"), (Lines{{Span{0, 5, kPlain}}, {Span{0, 0, kPlain}}}));
}

TEST(HighlightLines, FillGaps) {
  // With no spans the whole width becomes one Plain span, and uncovered gaps are filled with
  // Plain.
  EXPECT_EQ(fill_gaps({}, 4), (std::vector<Span>{{0, 4, kPlain}}));
  EXPECT_EQ(fill_gaps({{2, 4, SpanKind::Keyword}}, 6),
            (std::vector<Span>{{0, 2, kPlain}, {2, 4, SpanKind::Keyword}, {4, 6, kPlain}}));
  // Of two overlapping spans the earlier wins; a span swallowed whole is dropped.
  EXPECT_EQ(fill_gaps({{0, 5, SpanKind::Comment}, {3, 8, SpanKind::StringLiteral}, {4, 6, SpanKind::Type}}, 8),
            (std::vector<Span>{{0, 5, SpanKind::Comment}, {5, 8, SpanKind::StringLiteral}}));
  // Nothing is cut at the line's end.
  EXPECT_EQ(fill_gaps({{1, 9, SpanKind::Type}}, 4), (std::vector<Span>{{0, 1, kPlain}, {1, 9, SpanKind::Type}}));
}

// Known base names match even with a suffix (makefile.am, Dockerfile.dev); otherwise the last
// extension decides, in any case (foo.PY, a.b.toml). .vimrc and vimrc differ, and a trailing dot
// or an empty name gives Text.
TEST(HighlightLanguages, FromFileName) {
  const std::pair<std::string_view, Language> cases[] = {
      {"Makefile", Language::Make},
      {"makefile.am", Language::Make},
      {"GNUmakefile", Language::Make},
      {"Justfile", Language::Make},
      {"Rakefile", Language::Make},
      {"Dockerfile.dev", Language::Dockerfile},
      {"Containerfile", Language::Dockerfile},
      {"CMakeLists.txt", Language::CMake},
      {".bash_profile", Language::Shell},
      {"PKGBUILD", Language::Shell},
      {".gitmodules", Language::Ini},
      {".env", Language::Ini},
      {"foo.PY", Language::Python},
      {"main.rs", Language::Rust},
      {"README", Language::Text},
      {"x.gradle.kts", Language::Kotlin},
      {".vimrc", Language::Text},
      {"vimrc", Language::VimScript},
      {"a.b.toml", Language::Toml},
      {"name.", Language::Text},
      {"corpus.qobj", Language::Qobj},
      {"", Language::Text},
  };
  for (const auto& [name, lang] : cases) EXPECT_EQ(from_file_name(name), lang) << name;
}

TEST(HighlightLanguages, FromCellLanguageAndLabels) {
  const std::pair<std::string_view, Language> cases[] = {
      {"TypeScript", Language::Ts},  {"C", Language::C},     {"H", Language::C},
      {"S", Language::Asm},          {"R", Language::R},     {"", Language::Text},
      {"gradle.kts", Language::Xml}, {"C++", Language::Cpp}, {"nope", Language::Text},
      {"WASM", Language::Wat},
  };
  // Unknown and empty names give Text.
  for (const auto& [name, lang] : cases) EXPECT_EQ(from_cell_language(name), lang) << name;
  EXPECT_EQ(rotulo(Language::Cpp), "C++");
  // Labels are pinned by raw index here, so reordering Language changes these results.
  EXPECT_EQ(rotulo(static_cast<Language>(30)), "C#");
  EXPECT_EQ(rotulo(static_cast<Language>(42)), "VimScript");
  EXPECT_EQ(rotulo(Language::Qobj), "QOBJ");
  // Every index below kLanguageCount has a non-empty label.
  for (std::size_t i = 0; i < kLanguageCount; ++i) EXPECT_FALSE(rotulo(static_cast<Language>(i)).empty()) << i;
}

TEST(HighlightLanguages, WatTokenizer) {
  EXPECT_EQ(resaltar(Language::Wat, "(func $add (param $a i32) local.get $a) ;; c"),
            "[(]P [func]K [$add]I [(]P [param]K [$a]I [i32]T [)]P [local.get]F [$a]I [)]P [;; c]#");
  // 0X1F with a capital X is not hex: 0 is a constant and X1F an identifier. '-2' is one constant
  // but '-x' splits, and a single ';' is an operator, unlike the ';;' comment.
  EXPECT_EQ(resaltar(Language::Wat, "i32.const 0x1F 1.5e3 0X1F -2 -x \"s\\\"\" nop ; ñ"),
            "[i32.const]F [0x1F]C [1.5e3]C [0]C [X1F]I [-2]C [-]O [x]I [\"s\\\"\"]S [nop]I [;]O [ñ]O");
}

// Any input gives one span list per line, each covering its line in order without gaps.
TEST(HighlightRobustness, EveryLanguageCoversEveryLine) {
  // One line of about a megabyte with no breaks, mixing strings, comments, numbers and tags.
  std::string huge;
  for (int i = 0; huge.size() < 1'000'000; ++i) huge += i % 7 ? "fn a_1(x: \"s\", 'c') /* ñ */ + 0x1F; " : "<a b='c'> ";
  // Empty text, malformed UTF-8, unterminated constructs, mixed CR LF, CR and LF breaks, and the
  // huge line.
  const std::string inputs[] = {
      "",
      "\xFF\xFE bad \xC3 utf8 \xE2\x82 end\n\x80\x80",
      "unterminated \"string\n/* comment\n'''triple\n<!-- html\n```\n[link(",
      "a\r\nb\rc\n\n",
      "x\n" + huge + "\n\xF0\x9F\x98\x80 emoji",
  };
  for (std::size_t l = 0; l < kLanguageCount; ++l) {
    const Language lang = static_cast<Language>(l);
    for (const std::string& text : inputs) {
      const Lines lines = Highlighter{lang}.highlight(text);
      const auto split = iterate_lines(text);
      ASSERT_EQ(lines.size(), split.size()) << rotulo(lang);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line length in chars, the unit span columns use.
        const std::uint64_t n = glimra_widget_text_editor_core::chars::to_u32(split[i]).size();
        ASSERT_FALSE(lines[i].empty()) << rotulo(lang) << " line " << i;
        std::uint64_t at = 0;
        for (const Span& s : lines[i]) {
          // Each span starts where the last one ended, so there are no gaps or overlaps, and the
          // last span must end at the line's length.
          ASSERT_EQ(s.start, at) << rotulo(lang) << " line " << i;
          ASSERT_LE(s.start, s.end) << rotulo(lang) << " line " << i;
          at = s.end;
        }
        ASSERT_EQ(at, n) << rotulo(lang) << " line " << i;
      }
    }
  }
}

}  // namespace
