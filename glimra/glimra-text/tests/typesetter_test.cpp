/*
 * Tests Typesetter end to end against the embedded fonts. It covers family listing and lookup, the
 * monospace stack built from Nerd Font faces, per-cluster and per-script font fallback, width
 * measures, line breaking and alignment, clamping with an ellipsis, the two-generation shape
 * cache, span and run styling, and bad input. kIsolated points fontconfig at an empty
 * configuration when the file's statics initialise, so no machine fonts are seen except files a
 * test names directly. Tests needing installed font files skip when those files are missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "glimra_text/typesetter.hpp"
#include "test_fonts.hpp"

namespace glimra_text {
namespace {

using testing::shared_typesetter;

// Set during static initialisation, before any test here runs. The first Families test asserts it,
// and the fontconfig test relies on FONTCONFIG_FILE being set so that getenv returns non-null.
const bool kIsolated = testing::isolate_fontconfig();

Layout plain(Typesetter& ts, std::string_view text, float size = 16, std::optional<float> wrap = std::nullopt,
             std::uint8_t align = 0) {
  // Defaults: line height 1.2, upright, the default family, weight 400, no decorations, and no
  // letter or word spacing.
  return ts.layout(text, size, wrap, align, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
}

// Line ranges are byte offsets into the layout's own text, which can differ from the input, as the
// bad-UTF-8 and clamping tests show.
std::string line_text(const Layout& l, std::size_t i) {
  const Line& line = l.lines()[i];
  return l.text().substr(line.text_start, line.text_end - line.text_start);
}

TEST(Families, EmbeddedFontsAreListedSortedWithoutDuplicates) {
  ASSERT_TRUE(kIsolated);
  Typesetter& ts = shared_typesetter();
  const auto fams = ts.familias_disponibles();
  EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end()));
  // On a sorted list, adjacent_find finding nothing means there are no duplicates.
  EXPECT_EQ(std::adjacent_find(fams.begin(), fams.end()), fams.end());
  for (const char* f : {"Inter", "DejaVu Sans", "Liberation Mono"})
    EXPECT_NE(std::find(fams.begin(), fams.end(), f), fams.end()) << f;
  // hay_familia matches whole names regardless of case; a prefix such as "dejavu" does not match.
  EXPECT_TRUE(ts.hay_familia("dejavu sans"));
  EXPECT_TRUE(ts.hay_familia("LIBERATION MONO"));
  EXPECT_FALSE(ts.hay_familia("dejavu"));
}

// Faces with empty paths are families that exist in name only, with no font data. The emoji list
// says which of those names count as emoji families.
std::unique_ptr<FontSource> scripted(std::vector<std::string> families, std::vector<std::string> emoji = {}) {
  std::vector<SystemFace> faces;
  for (auto& f : families) faces.push_back(SystemFace{f, "", 0, false, 400});
  return std::make_unique<ScriptedFontSource>(std::move(faces), std::vector<std::string>{}, std::vector<std::string>{},
                                              std::move(emoji));
}

TEST(Families, MonospaceStackTakesTheFirstNerdFont) {
  struct Case {
    std::vector<std::string> system;
    std::string stack;
  } cases[] = {
      {{"Y Nerd Font", "X Nerd Font Mono", "Arial"}, "Liberation Mono, X Nerd Font Mono"},
      {{"B Nerd Font", "A Nerd Font Propo"}, "Liberation Mono, B Nerd Font"},
      {{"B Nerd Font Propo", "A Nerd Font Propo"}, "Liberation Mono, A Nerd Font Propo"},
      {{"Arial"}, "Liberation Mono"},
      {{}, "Liberation Mono"},
  };
  // After Liberation Mono comes one Nerd Font family. A Mono variant beats a plain one, and a
  // plain one beats Propo even though A sorts before B. Between two Propo faces the alphabetically
  // first wins, even when B is listed first. With none, the stack is Liberation Mono alone.
  for (const Case& c : cases) {
    Typesetter ts(scripted(c.system));
    EXPECT_EQ(ts.monospace_stack(), c.stack);
  }
}

TEST(Families, OnlyTheExactMonospaceNameIsSubstituted) {
  Typesetter ts(scripted({"X Nerd Font Mono", "Y Nerd Font"}));
  auto family_of = [&](std::string_view fam) {
    Layout l = ts.layout("abc", 14, std::nullopt, 0, 1.2f, false, fam, 400, false, false, 0, 0);
    // Returns the first run's family string, or "?" when the layout made no runs.
    return l.runs().empty() ? std::string("?") : l.runs()[0].family;
  };
  EXPECT_EQ(family_of("Liberation Mono"), "Liberation Mono, X Nerd Font Mono");
  // Substitution needs the exact spelling: a lowercase name, or a list that starts with the name,
  // passes through untouched.
  EXPECT_EQ(family_of("liberation mono"), "liberation mono");
  EXPECT_EQ(family_of("Liberation Mono, serif"), "Liberation Mono, serif");

  TextSpan span;
  span.start = 0;
  span.end = 3;
  span.family = "Liberation Mono";
  Layout l =
      ts.layout_spans("abc", 14, {0, 0, 0, 1}, 400, 1.2f, false, std::nullopt, false, false, {span}, std::nullopt, 0);
  ASSERT_FALSE(l.runs().empty());
  // A span naming the family is not substituted, unlike the layout's own family above.
  EXPECT_EQ(l.runs()[0].family, "Liberation Mono");
  // A scripted family without data never sets text: the glyphs still come from a real face.
  for (const auto& g : l.runs()[0].glyphs) EXPECT_NE(g.id, 0u);
}

TEST(Families, EmojiFamilyComesFromTheSource) {
  // hay_fuente_de_emoji is true only when a family on the emoji list is also among the source's
  // faces.
  EXPECT_FALSE(Typesetter(scripted({})).hay_fuente_de_emoji());
  EXPECT_TRUE(Typesetter(scripted({"Some Emoji"}, {"Some Emoji"})).hay_fuente_de_emoji());
  // A generic member the collection does not hold does not count.
  EXPECT_FALSE(Typesetter(scripted({}, {"Missing Emoji"})).hay_fuente_de_emoji());
}

TEST(Shaping, FontsCoverTheirCharactersAndFallBackPerCluster) {
  Typesetter& ts = shared_typesetter();
  // Spanish in Inter, astrological symbols and arrows from the Common-script fallback, Hebrew
  // right to left; nothing is set with the missing glyph.
  for (std::string_view text : {"Año, acción; pingüino ¿qué?", "☉", "☽", "♄", "♃", "⇒", "↔", "☌", "☍", "℞", "⚷", "♈",
                                "♓", "שלום עולם", "mixto ♄ texto"}) {
    Layout l = plain(ts, text);
    ASSERT_FALSE(l.runs().empty()) << text;
    for (const GlyphRun& r : l.runs())
      for (const auto& g : r.glyphs) EXPECT_NE(g.id, 0u) << text;
    EXPECT_GT(l.width(), 0) << text;
  }
  Layout mixed = plain(ts, "mixto ♄ texto");
  // The Latin words on both sides share one face, while the ♄ between them comes from a different,
  // fallback face.
  ASSERT_GE(mixed.runs().size(), 3u);
  EXPECT_NE(mixed.runs()[0].font.data_id(), mixed.runs()[1].font.data_id());
  EXPECT_EQ(mixed.runs()[0].font.data_id(), mixed.runs()[2].font.data_id());
  EXPECT_TRUE(plain(ts, "שלום").runs()[0].rtl);
}

TEST(Shaping, AScriptsOwnFallbacksComeBeforeTheCommonOnes) {
  constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "fonts-liberation2 is not installed";
  auto source = std::make_unique<ScriptedFontSource>(std::vector<SystemFace>{{"Hebrew Face", kLiberationSans}},
                                                     std::vector<std::string>{}, std::vector<std::string>{},
                                                     std::vector<std::string>{});
  // The Hebrew list names a family absent from the source first, which must be dropped.
  source->scripts["Hebr"] = {"Not Installed", "Hebrew Face"};
  ScriptedFontSource* seen = source.get();
  Typesetter ts(std::move(source));
  // Building the typesetter asks only for the Common (Zyyy) list; Hebr is asked for later, on
  // demand.
  EXPECT_EQ(seen->asked_scripts, std::vector<std::string>{"Zyyy"});  // the Common list is formed at once
  // Only installed names survive. Calling font_context_mut also empties the shape cache, as the
  // Cache test shows.
  EXPECT_EQ(ts.font_context_mut().fallbacks("Hebr"), std::vector<std::string>{"Hebrew Face"});

  const auto face_of = [](Typesetter& t, std::string_view text) {
    Layout l = plain(t, text);
    return l.runs().empty() ? 0 : l.runs()[0].font.data_id();
  };
  Typesetter& plain_ts = shared_typesetter();  // Hebrew from DejaVu Sans, the Common fallback
  // The scripted Hebrew face replaces the one the shared typesetter reaches through Common, and it
  // differs from the face used for Latin.
  EXPECT_NE(face_of(ts, "שלום"), face_of(plain_ts, "שלום"));
  EXPECT_NE(face_of(ts, "שלום"), face_of(ts, "hola"));
  // The style's own families win over a script's list; Common characters still reach DejaVu.
  EXPECT_EQ(face_of(ts, "hola"), face_of(plain_ts, "hola"));
  EXPECT_EQ(face_of(ts, "♄"), face_of(plain_ts, "♄"));
  for (const GlyphRun& r : plain(ts, "שלום ♄").runs())
    for (const auto& g : r.glyphs) EXPECT_NE(g.id, 0u);
  // Each script's list is asked for once.
  plain(ts, "עולם");
  // The fallbacks call and all the Hebrew layouts after it together asked for Hebr once, so the
  // list is kept after its first use.
  EXPECT_EQ(std::count(seen->asked_scripts.begin(), seen->asked_scripts.end(), "Hebr"), 1);
}

TEST(Families, AFamilyGivesTheNearestFaceThatLoads) {
  const std::string dir = "/usr/share/fonts/truetype/liberation2/";
  const std::string regular = dir + "LiberationSans-Regular.ttf", bold = dir + "LiberationSans-Bold.ttf",
                    italic = dir + "LiberationSans-Italic.ttf";
  if (!std::filesystem::exists(regular)) GTEST_SKIP() << "fonts-liberation2 is not installed";
  // The nearest upright face at 400 is missing: the next nearest takes its place.
  std::vector<SystemFace> faces{{"Pick", dir + "missing.ttf", 0, false, 400},
                                {"Pick", bold, 0, false, 700},
                                {"Pick", italic, 0, true, 400},
                                {"Pick", regular, 0, false, 300}};
  // The reference families Regular, Bold and Italic each hold one face, so their data ids show
  // which file a Pick lookup chose.
  for (const auto& [name, path] : {std::pair{"Regular", regular}, {"Bold", bold}, {"Italic", italic}})
    faces.push_back({name, path, 0, false, 400});
  Typesetter ts(std::make_unique<ScriptedFontSource>(faces, std::vector<std::string>{}, std::vector<std::string>{},
                                                     std::vector<std::string>{}));
  const auto face_of = [&](std::string_view family, bool slanted, float weight) {
    const Layout l = ts.layout("hola", 16, std::nullopt, 0, 1.2f, slanted, family, weight, false, false, 0, 0);
    return l.runs().empty() ? 0 : l.runs()[0].font.data_id();
  };
  // Guards the cases below: if no face loaded, every face_of would return 0 and every comparison
  // would pass.
  ASSERT_NE(face_of("Regular", false, 400), 0u);
  const struct {
    bool italic;
    float weight;
    const char* expected;
  } cases[] = {{false, 400, "Regular"},
               {false, 650, "Bold"},
               {false, 200, "Regular"},
               {true, 400, "Italic"},
               {true, 900, "Italic"}};
  // For upright 400, the 400 file is missing and 300 (Regular) is taken over 700. At 650, 700 is
  // nearer, giving Bold; at 200, 300 is nearest. Slanted requests at any weight get the one italic
  // face.
  for (const auto& c : cases)
    EXPECT_EQ(face_of("Pick", c.italic, c.weight), face_of(c.expected, false, 400))
        << c.italic << " " << c.weight << " " << c.expected;
}

TEST(Shaping, FontconfigFormsAScriptsListFromFacesCoveringItsSampleCharacter) {
  const std::filesystem::path dir = "/usr/share/fonts/truetype/dejavu";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const auto conf = std::filesystem::temp_directory_path() / "glimra-text-tests-dejavu.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.string() << "</dir></fontconfig>\n";
  // Swaps in a configuration listing only the DejaVu folder while fontconfig_source is built, then
  // restores the empty one so later tests stay isolated.
  const std::string isolated = std::getenv("FONTCONFIG_FILE");
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  auto source = fontconfig_source();
  setenv("FONTCONFIG_FILE", isolated.c_str(), 1);
  // Only faces covering the script's sample character: the math face has '@' but no Hebrew.
  const auto has = [](const std::vector<std::string>& list, const char* family) {
    return std::find(list.begin(), list.end(), family) != list.end();
  };
  // Lists are asked for by ISO 15924 script code: Hebr is Hebrew, Zyyy is Common and Hani is Han.
  const auto hebrew = source->script_families("Hebr"), common = source->script_families("Zyyy");
  EXPECT_TRUE(has(hebrew, "DejaVu Sans"));
  EXPECT_FALSE(has(hebrew, "DejaVu Math TeX Gyre"));
  EXPECT_TRUE(has(common, "DejaVu Math TeX Gyre"));
  // No face covers Han here, and an unknown code is no script: nothing.
  for (const char* script : {"Hani", "Nope"}) EXPECT_TRUE(source->script_families(script).empty()) << script;
}

TEST(Shaping, WidthIgnoresTrailingWhiteSpaceFullWidthKeepsIt) {
  Typesetter& ts = shared_typesetter();
  const Layout bare = plain(ts, "abc");
  const Layout spaced = plain(ts, "abc   ");
  EXPECT_FLOAT_EQ(spaced.width(), bare.width());
  EXPECT_GT(spaced.full_width(), bare.full_width());
  EXPECT_FLOAT_EQ(text_width_with(ts, "abc   ", 16), bare.width());
  // Letter spacing adds to every cluster; word spacing only to spaces.
  const Layout ls = ts.layout("abc", 16, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 2, 0);
  // Letter spacing of 2 on three clusters adds 3 × 2 = 6.
  EXPECT_NEAR(ls.full_width(), bare.full_width() + 6, 1e-3);
  const Layout ws = ts.layout("a b", 16, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 5);
  // Word spacing of 5 on the one space adds 5.
  EXPECT_NEAR(ws.width(), plain(ts, "a b").width() + 5, 1e-3);
}

TEST(Shaping, TextWidth) {
  EXPECT_EQ(text_width("", 16), 0.0f);
  Typesetter ts(scripted({}));
  EXPECT_EQ(text_width_with(ts, "", 16), 0.0f);
  // Empty text returns 0 without shaping, so nothing enters the cache.
  EXPECT_EQ(ts.shape_cache().current_size(), 0u);  // no layout was made
  // text_width without a typesetter argument agrees with a typesetter built on a source with no
  // system faces.
  EXPECT_FLOAT_EQ(text_width("Hola", 16), text_width_with(ts, "Hola", 16));
  EXPECT_GT(text_width("Hola mundo", 16), text_width("Hola", 16));
}

TEST(Lines, BreakAtTheWrapWidthAndAtHardBreaks) {
  Typesetter& ts = shared_typesetter();
  const float two = text_width_with(ts, "uno dos", 16);
  Layout l = plain(ts, "uno dos tres", 16, two + 1);
  ASSERT_EQ(l.line_count(), 2u);
  EXPECT_EQ(line_text(l, 0), "uno dos ");
  EXPECT_EQ(line_text(l, 1), "tres");
  // The line's width leaves out the hanging space, so it equals the measured "uno dos".
  EXPECT_FLOAT_EQ(l.lines()[0].width, two);
  // Two lines at size 16 and line height 1.2 give 2 × 16 × 1.2 = 38.4.
  EXPECT_NEAR(l.height(), 2 * 16 * 1.2f, 0.01);

  Layout hard = plain(ts, "a\nb\n");
  // The final newline leaves an empty third line.
  ASSERT_EQ(hard.line_count(), 3u);
  EXPECT_EQ(line_text(hard, 0), "a\n");
  EXPECT_EQ(line_text(hard, 2), "");
  EXPECT_EQ(plain(ts, "uno dos tres").line_count(), 1u);

  // A word longer than the width overflows unless breaking anywhere is allowed.
  EXPECT_EQ(plain(ts, "abcdefghij", 16, 20).line_count(), 1u);
  TextStyle anywhere;
  anywhere.size = 16;
  anywhere.wrap_width = 20;
  anywhere.break_anywhere = true;
  Layout broken = ts.layout_cached("abcdefghij", anywhere);
  EXPECT_GT(broken.line_count(), 2u);
  // Each forced break keeps its line within the 20 wrap width.
  for (const Line& line : broken.lines()) EXPECT_LE(line.width, 20.0f + 1e-3f);
}

TEST(Lines, Alignment) {
  Typesetter& ts = shared_typesetter();
  const float w = text_width_with(ts, "centro", 16);
  struct Case {
    std::uint8_t align;
    float offset;
  } cases[] = {{0, 0}, {1, (200 - w) / 2}, {2, 200 - w}, {3, 0}};
  for (const Case& c : cases) {
    Layout l = plain(ts, "centro", 16, 200, c.align);
    EXPECT_NEAR(l.lines()[0].offset, c.offset, 1e-3) << int(c.align);
    // The first glyph's x carries the line offset, so alignment shows up in the glyph positions
    // themselves.
    EXPECT_NEAR(l.runs()[0].glyphs[0].x, c.offset, 1e-3) << int(c.align);
  }
  // A line wider than the wrap width keeps start alignment.
  EXPECT_EQ(plain(ts, "anchísimapalabra", 16, 30, 1).lines()[0].offset, 0.0f);
  // Without a wrap width, lines align within the widest one.
  Layout two = plain(ts, "largo largo\ncorto", 16, std::nullopt, 2);
  // The shorter line's right edge lands on the layout's width, which is the widest line.
  EXPECT_NEAR(two.lines()[1].offset + two.lines()[1].width, two.width(), 1e-3);
  // Justified: every line but the paragraph's last reaches the wrap width.
  Layout just = plain(ts, "uno dos tres cuatro cinco seis siete ocho", 16, 120, 3);
  ASSERT_GT(just.line_count(), 2u);
  const Line& first = just.lines()[0];
  const GlyphRun& last_run = just.runs(first).back();
  // The line's trailing space starts where the justified words end: at the wrap width.
  EXPECT_NEAR(last_run.glyphs.back().x, 120, 1e-3);
  // The paragraph's last line is not stretched and starts at 0.
  EXPECT_NEAR(just.runs(just.lines().back()).front().glyphs.front().x, 0, 1e-3);
}

TEST(Clamping, CutsToMaxLinesWithOrWithoutEllipsis) {
  Typesetter& ts = shared_typesetter();
  TextStyle st;
  st.size = 16;
  st.wrap_width = text_width_with(ts, "uno dos", 16) + 1;
  Layout cut = ts.layout_clamped("uno dos tres", st, 1, false);
  // The kept line loses its trailing space: the result is "uno dos", not "uno dos ".
  EXPECT_EQ(cut.text(), "uno dos");
  EXPECT_EQ(cut.line_count(), 1u);
  // "uno dos…" no longer fits on one line: characters are given up until the "…" fits.
  Layout ell = ts.layout_clamped("uno dos tres", st, 1, true);
  EXPECT_EQ(ell.line_count(), 1u);
  EXPECT_TRUE(ell.text().ends_with("\u2026"));
  EXPECT_TRUE(ell.text().starts_with("uno d"));
  EXPECT_LT(ell.text().size(), std::string("uno dos\u2026").size());
  // No limit, zero, or few enough lines: the layout as it is.
  for (std::optional<std::uint32_t> m :
       {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0}, std::optional<std::uint32_t>{2}})
    EXPECT_EQ(ts.layout_clamped("uno dos tres", st, m, true).text(), "uno dos tres");
  // A first line of white space leaves nothing before the "…": the "…" layout comes back.
  EXPECT_EQ(ts.layout_clamped("  \nuno\ndos", st, 1, true).text(), "\u2026");
  EXPECT_EQ(ts.layout_clamped("  \nuno\ndos", st, 1, false).text(), "");
}

TEST(Cache, TwoGenerationsPromoteOnUse) {
  Typesetter ts(scripted({}));
  TextStyle st;
  // 512 distinct keys fill the current generation exactly.
  for (int i = 0; i < 512; ++i) ts.layout_cached("t" + std::to_string(i), st);
  EXPECT_EQ(ts.shape_cache().current_size(), 512u);
  EXPECT_EQ(ts.shape_cache().previous_size(), 0u);
  // The 513th key moves the full generation to previous and starts a new current generation
  // holding only t512.
  ts.layout_cached("t512", st);
  EXPECT_EQ(ts.shape_cache().current_size(), 1u);
  EXPECT_EQ(ts.shape_cache().previous_size(), 512u);
  // t7 is found in previous and promoted into current, leaving previous.
  const Layout again = ts.layout_cached("t7", st);
  EXPECT_TRUE(ts.shape_cache().in_current(ShapeKey{"t7", st}));
  EXPECT_FALSE(ts.shape_cache().in_previous(ShapeKey{"t7", st}));
  // A second lookup returns the very layout that was cached, not a new one.
  EXPECT_TRUE(ts.layout_cached("t7", st).same_as(again));

  // Floats are compared by bits.
  TextStyle neg = st;
  neg.letter_spacing = -0.0f;
  const auto before = ts.shape_cache().current_size();
  ts.layout_cached("t7", neg);
  EXPECT_EQ(ts.shape_cache().current_size(), before + 1);

  // Asking for the mutable font context clears both generations.
  ts.font_context_mut();
  EXPECT_EQ(ts.shape_cache().current_size(), 0u);
  EXPECT_EQ(ts.shape_cache().previous_size(), 0u);
}

TEST(Style, FontWidthOnlyAwayFromNormal) {
  struct Case {
    float width;
    std::optional<float> set;
  } cases[] = {{100.0f, {}},       {100.004f, {}}, {99.996f, {}},
               {100.02f, 1.0002f}, {75.0f, 0.75f}, {std::numeric_limits<float>::quiet_NaN(), {}}};
  // Widths within about 0.005 of 100, and NaN, give no setting. Other widths become width / 100,
  // for example 75 → 0.75 and 100.02 → 1.0002.
  for (const Case& c : cases) {
    const auto got = font_width_for(c.width);
    ASSERT_EQ(got.has_value(), c.set.has_value()) << c.width;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.set);
    }
  }
}

TEST(Spans, BadRangesAreIgnoredAndLaterSpansWin) {
  Typesetter& ts = shared_typesetter();
  const Rgba black{0, 0, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  auto span = [](std::size_t s, std::size_t e, Rgba c) {
    TextSpan t;
    t.start = s;
    t.end = e;
    t.color = c;
    return t;
  };
  auto lay = [&](std::vector<TextSpan> spans) {
    // In "añoXYZ" the ñ takes two bytes, so the text is 7 bytes: a at 0, ñ at 1–2, o at 3, then X,
    // Y and Z at 4–6.
    return ts.layout_spans("añoXYZ", 16, black, 400, 1.2f, false, std::nullopt, false, false, spans, std::nullopt, 0);
  };
  // An empty range, a reversed one and one ending past the text are each dropped, leaving a single
  // black run.
  for (auto bad : {span(2, 2, red), span(4, 1, red), span(0, 99, red)}) {
    Layout l = lay({bad});
    ASSERT_EQ(l.runs().size(), 1u);
    EXPECT_EQ(l.runs()[0].brush, (RunBrush{0, 0, 0, 1}));
  }
  // Red covers 0–7 and then blue covers 4–7; the later span wins where they overlap, so the runs
  // split at byte 4.
  Layout over = lay({span(0, 7, red), span(4, 7, blue)});
  ASSERT_EQ(over.runs().size(), 2u);
  EXPECT_EQ(over.runs()[0].brush, (RunBrush{1, 0, 0, 1}));
  EXPECT_EQ(over.runs()[1].brush, (RunBrush{0, 0, 1, 1}));
  EXPECT_EQ(over.runs()[1].text_start, 4u);
  // An end inside "ñ" (bytes 1–2) moves back to the character's start.
  Layout inside = lay({span(0, 2, red)});
  ASSERT_EQ(inside.runs().size(), 2u);
  EXPECT_EQ(inside.runs()[0].text_end, 1u);

  TextRun run{1, 3, RunBrush{0, 1, 0, 1}};
  // The reversed TextRun (5, 3) is dropped, and the green run over ñ splits the text into a, ñ and
  // oXYZ.
  Layout runs = ts.layout_runs("añoXYZ", 16, black, {run, TextRun{5, 3, RunBrush{1, 0, 0, 1}}}, 0, 1.2f, 400, false,
                               false, std::nullopt);
  ASSERT_EQ(runs.runs().size(), 3u);
  EXPECT_EQ(runs.runs()[1].brush, (RunBrush{0, 1, 0, 1}));
}

TEST(BadInput, NeverCrashes) {
  Typesetter& ts = shared_typesetter();
  Layout bad = plain(ts, std::string_view("ab\xff\xfe"
                                          "c",
                                          5));
  // Each invalid byte becomes its own U+FFFD.
  EXPECT_EQ(bad.text(),
            "ab\uFFFD\uFFFD"
            "c");
  EXPECT_EQ(bad.line_count(), 1u);
  // Sizes that are zero, negative or not finite give an empty layout with no lines and zero width.
  for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Layout l = plain(ts, "texto", size);
    EXPECT_EQ(l.line_count(), 0u) << size;
    EXPECT_EQ(l.width(), 0.0f);
  }
  TextStyle st;
  st.features = "\"liga\" 0, ???, kern=, \"smcp\"";
  st.variations = "wght 700, ===, \"wdth\" nan";
  // Malformed entries in the feature and variation lists are tolerated, and the text still shapes.
  EXPECT_GT(ts.layout_cached("fin de línea", st).width(), 0);
  st.wrap_width = std::numeric_limits<float>::quiet_NaN();
  // A NaN wrap width acts as no wrap width, giving one line.
  EXPECT_EQ(ts.layout_cached("uno dos", st).line_count(), 1u);
  st.wrap_width = -5;
  // A negative wrap width breaks at every opportunity, giving "uno " and "dos".
  EXPECT_EQ(ts.layout_cached("uno dos", st).line_count(), 2u);
}

TEST(BadInput, LongTextWithoutBreakOpportunities) {
  Typesetter ts(scripted({}));
  const std::string text(100000, 'x');
  TextStyle st;
  st.size = 12;
  st.wrap_width = 300;
  // 100000 x's offer no break opportunity, so the text stays one overflowing line.
  EXPECT_EQ(ts.layout_cached(text, st).line_count(), 1u);
  st.break_anywhere = true;
  Layout l = ts.layout_cached(text, st);
  EXPECT_GT(l.line_count(), 100u);
  // The last line ends at the text's end, so no bytes are lost across the forced breaks.
  EXPECT_EQ(l.lines().back().text_end, text.size());
}

}  // namespace
}  // namespace glimra_text
