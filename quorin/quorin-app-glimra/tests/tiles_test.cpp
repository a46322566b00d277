// The tool-panel tiles: the shared rules, the aspect grid and the chart data card, on small fixtures,
// and a picture of the Principal dock with both open.
#include <gtest/gtest.h>

#include <cmath>

#include "chrome_probe.hpp"
#include "glimra_lottie/lottie.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/tool_dock.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_corpus/corpus.hpp"
#include "quorin_engine/entry.hpp"
#include "scene2d/raster.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra {
// Declared here so the empty-state test can parse the same animation text that the aspect tile may
// show through LottieAsset::from_str.
std::string_view empty_state_animation();
}

namespace tiles_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::view;
using chrome_probe::Laid;
using quorin_render::AspectSummary;

// Built once on first call and kept as a function-local static, so every tile in this file is laid
// out against one shared theme object and the returned reference stays valid.
const glimra_theme::Theme& theme() {
  static const glimra_theme::Theme th = glimra_theme::Theme::default_theme();
  return th;
}

// Restores the default locale whatever a test switched to.
struct LocaleGuard {
  // The result of set_locale is discarded on purpose: the guard runs on every exit from the test,
  // including an early return from a failed ASSERT, so later tests still start in es-PE.
  ~LocaleGuard() { (void)vocet_localize::set_locale("es-PE"); }
};

TEST(TileRules, SignAndDegreeOfALongitude) {
  struct Case {
    double lon;
    std::string_view sign;
    std::string degree;
  };
  // Longitudes wrap before the sign is chosen: −15 becomes 345, which is pisces at 15°00'. 360
  // becomes 0, which is aries. Minutes round after the sign is fixed, so 29.9999 stays in aries
  // but reads 30°00', and 359.999 reads pisces 30°00'. For 95.5, cancer starts at 90, leaving
  // 5.5°, which is " 5°30'". Single-digit degrees are padded with a leading space.
  const Case cases[] = {{-15, "pisces", "15°00'"},         {360, "aries", " 0°00'"},      {29.9999, "aries", "30°00'"},
                        {5 + 7 / 60.0, "aries", " 5°07'"}, {359.999, "pisces", "30°00'"}, {0, "aries", " 0°00'"},
                        {95.5, "cancer", " 5°30'"}};
  for (const auto& c : cases) {
    EXPECT_EQ(sign_key(c.lon), c.sign) << c.lon;
    EXPECT_EQ(degree_text(c.lon), c.degree) << c.lon;
  }
  // Each sign colour channel lands on a whole multiple of 1/255, as an 8-bit colour converted to
  // float would.
  const Color c = sign_color(10);
  EXPECT_FLOAT_EQ(c.r * 255, std::round(c.r * 255));
}

TEST(TileRules, RecortarCountsCharacters) {
  // Limits count characters, not UTF-8 bytes. "añbc" has four characters (ñ takes two bytes), so
  // it is cut to "añb…". "año" is exactly three characters and is kept whole. A zero limit on a
  // non-empty string leaves the bare ellipsis, while an empty string stays empty.
  EXPECT_EQ(recortar("abc", 3), "abc");
  EXPECT_EQ(recortar("abcd", 3), "abc…");
  EXPECT_EQ(recortar("añbc", 3), "añb…");
  EXPECT_EQ(recortar("año", 3), "año");
  EXPECT_EQ(recortar("x", 0), "…");
  EXPECT_EQ(recortar("", 0), "");
}

TEST(TileRules, SortedPairAndBodyLongitudes) {
  using P = std::pair<std::string, std::string>;
  // Keys are ordered by plain string comparison, so a prefix sorts first ("sun" before "sun2"),
  // and equal keys are returned unchanged.
  EXPECT_EQ(sorted_pair("sun", "moon"), P("moon", "sun"));
  EXPECT_EQ(sorted_pair("mars", "mars"), P("mars", "mars"));
  EXPECT_EQ(sorted_pair("sun2", "sun"), P("sun", "sun2"));

  quorin_render::RenderModel r;
  r.asc = 12;
  r.mc = 280;
  // With no layers, only the two angles appear, each as a float copy of the model field.
  auto lons = body_lons(r);
  EXPECT_EQ(lons.size(), 2u);
  EXPECT_EQ(lons["asc"], 12.0f);
  EXPECT_EQ(lons["mc"], 280.0f);

  // Only "natal" body layers count; a later glyph of the same key wins; a natal "asc" is kept.
  const auto layer = [](std::string name, quorin_render::LayerKind kind,
                        std::vector<std::pair<std::string, float>> glyphs) {
    quorin_render::Layer l;
    l.name = std::move(name);
    l.kind = kind;
    for (auto& [k, lon] : glyphs) {
      quorin_render::Glyph g;
      g.key = k;
      g.lon = lon;
      l.glyphs.push_back(g);
    }
    return l;
  };
  using quorin_render::LayerKind;
  const auto natal = layer("natal", LayerKind::Bodies, {{"sun", 1}, {"asc", 5}});
  const auto again = layer("natal", LayerKind::Bodies, {{"sun", 2}});
  const auto transit = layer("transit", LayerKind::Bodies, {{"moon", 3}});
  const auto lots = layer("natal", LayerKind::Lots, {{"fortune", 4}});
  // The second natal Bodies layer is placed last so that its sun (2) overwrites the first layer's
  // sun (1). The natal "asc" glyph (5) replaces the model's own ascendant (12). The transit layer
  // and the natal Lots layer are skipped.
  r.layers = {natal, transit, lots, again};
  lons = body_lons(r);
  EXPECT_EQ(lons["sun"], 2.0f);
  EXPECT_EQ(lons["asc"], 5.0f);
  EXPECT_FALSE(lons.contains("moon"));
  EXPECT_FALSE(lons.contains("fortune"));
}

TEST(TileFrame, BodySignWithoutLongitudeIsTheGlyphAlone) {
  // Both frames measure 34 × 20. The frame without a longitude has fewer nodes because it holds
  // the glyph with no degree text.
  Laid with(body_sign("sun", 100.0f, theme())), without(body_sign("dsc", std::nullopt, theme()));
  const auto& root_with = with.rect(with.mounted.nodes[0]);
  const auto& root_without = without.rect(without.mounted.nodes[0]);
  EXPECT_EQ(root_with.width, 34);
  EXPECT_EQ(root_with.height, 20);
  EXPECT_EQ(root_without.width, 34);
  EXPECT_EQ(root_without.height, 20);
  EXPECT_LT(without.mounted.nodes.size(), with.mounted.nodes.size());
}

// Fields follow the AspectSummary order: layer, the two bodies, aspect, orb, applying. Applying
// defaults to unknown.
AspectSummary asp(std::string layer, std::string a, std::string b, std::string aspect, double orb,
                  std::optional<bool> applying = std::nullopt) {
  return {std::move(layer), std::move(a), std::move(b), std::move(aspect), orb, applying};
}

TEST(AspectGrid, MergesNatalAndTopocentricRowsPerPairAndAspect) {
  // Natal and topocentric rows of the same unordered pair and aspect merge into one AspRow holding
  // both orbs, with the pair stored sorted (moon, sun). Transit and synastry rows are dropped. The
  // merged rows sort by the natal orb, or by the topocentric orb when there is no natal one: 1.0,
  // then 2.0 for the topocentric-only sextile, then 4.0.
  const auto rows = asp_rows_sorted({
      asp("natal", "sun", "moon", "trine", 1.0, true),
      asp("topocentric", "moon", "sun", "trine", 1.0 + 5 / 60.0),
      asp("natal", "sun", "moon", "square", 4.0, false),
      asp("transit", "sun", "venus", "conjunction", 0.1),
      asp("topocentric", "mars", "venus", "sextile", 2.0, true),
      asp("synastry", "mars", "venus", "sextile", 0.0),
  });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (AspRow{1.0, 1.0 + 5 / 60.0, "moon", "sun", "trine", 1}));
  EXPECT_EQ(rows[1], (AspRow{std::nullopt, 2.0, "mars", "venus", "sextile", 2}));
  EXPECT_EQ(rows[2], (AspRow{4.0, std::nullopt, "moon", "sun", "square", 0}));
  EXPECT_EQ(rows[1].sort_key(), 2.0);

  // Equal orbs fall back to byte order of (a, b, aspect).
  const auto tied = asp_rows_sorted({asp("natal", "venus", "sun", "trine", 2), asp("natal", "moon", "mars", "trine", 2),
                                     asp("natal", "moon", "mars", "square", 2)});
  ASSERT_EQ(tied.size(), 3u);
  EXPECT_EQ(tied[0].aspect, "square");
  EXPECT_EQ(tied[1].a, "mars");
  EXPECT_EQ(tied[2].a, "sun");
}

TEST(AspectGrid, StrengthAndOrbTexts) {
  struct Case {
    double orb, w;
    bool strong;
  };
  // The expected weights fit 1 − orb/8 with a floor of 0.15. An orb of 2 gives 0.75, 3.6 gives
  // 0.55, and both 6.8 and 20 are held at 0.15. "Strong" separates 0.75 from 0.55.
  for (const Case& c : {Case{0, 1.0, true}, Case{3.6, 0.55, false}, Case{2, 0.75, true}, Case{6.8, 0.15, false},
                        Case{20, 0.15, false}}) {
    AspRow r;
    r.natal_orb = c.orb;
    EXPECT_NEAR(r.strength(), c.w, 1e-12) << c.orb;
    EXPECT_EQ(r.strong(), c.strong) << c.orb;
  }
  // A row with neither orb sorts with key 99, after any real orb.
  EXPECT_EQ(AspRow{}.sort_key(), 99.0);
  // The difference is topocentric minus natal, in arcminutes, and always carries a sign, including
  // "+0'".
  EXPECT_EQ(orb_diff_text(1.0, 1.0 + 5 / 60.0), "+5'");
  EXPECT_EQ(orb_diff_text(1.0 + 5 / 60.0, 1.0), "-5'");
  EXPECT_EQ(orb_diff_text(2.0, 2.0), "+0'");
  EXPECT_EQ(orb_text(1.0 + 5 / 60.0), " 1°05'");
  // The orb text shows the absolute value, so −12.5 reads 12°30'.
  EXPECT_EQ(orb_text(-12.5), "12°30'");
}

TEST(AspectGrid, TileShowsTopocentricOnlyRowsWithDashesAndCapsAtSixty) {
  model::Model m;
  m.render.aspect_summary.push_back(asp("topocentric", "sun", "moon", "trine", 0.5));
  Laid one(tile_aspectos(m, theme()));
  EXPECT_EQ(one.texts("—"), 2u);  // natal orb and difference
  EXPECT_NE(one.text(" 0°30'"), nullptr);
  EXPECT_NE(one.text("geo"), nullptr);
  EXPECT_EQ(one.texts(""), 5u);  // four empty header cells and the empty applying cell

  // Orbs step by one arcminute from 1°00' to 2°00', so each row's orb text is unique and the
  // cut-off can be seen from which texts exist.
  for (int i = 0; i < 61; ++i)
    m.render.aspect_summary.push_back(asp("natal", "b" + std::to_string(i), "sun", "square", 1.0 + i / 60.0));
  // A transit row at orb 0 would sort first if it were counted; it must not take one of the sixty
  // places.
  m.render.aspect_summary.push_back(asp("transit", "x", "y", "square", 0.0));
  Laid many(tile_aspectos(m, theme()));
  EXPECT_NE(many.text(" 1°58'"), nullptr);   // 59th natal row, 60th overall
  EXPECT_EQ(many.text(" 1°59'"), nullptr);   // the 61st and 62nd are not shown
  EXPECT_EQ(many.text(" 2°00'"), nullptr);
}

TEST(AspectGrid, EmptyStateWithAndWithoutAnimation) {
  model::Model m;
  // A summary holding only a transit row counts as empty: the tile shows the empty text and no
  // "geo" column.
  m.render.aspect_summary.push_back(asp("transit", "sun", "moon", "trine", 0.5));
  m.empty_anim.reset();
  Laid plain(tile_aspectos(m, theme()));
  EXPECT_NE(plain.text("(vacío)"), nullptr);
  EXPECT_EQ(plain.text("geo"), nullptr);
  const std::size_t plain_nodes = plain.mounted.nodes.size();

  // Reassigning a fresh Model clears the transit row and the earlier empty_anim reset before the
  // parsed animation is placed in it.
  m = model::Model{};
  auto anim = glimra_lottie::LottieAsset::from_str(empty_state_animation());
  ASSERT_TRUE(anim);
  m.empty_anim.emplace(std::move(*anim));
  Laid animated(tile_aspectos(m, theme()));
  EXPECT_NE(animated.text("(vacío)"), nullptr);
  EXPECT_EQ(animated.mounted.nodes.size(), plain_nodes + 2);  // the 92 × 92 box and the animation
}

TEST(ChartData, DateOffsetAndCoordinateTexts) {
  quorin_model::StoredBirthData b;
  b.year = 800;
  b.month = 6;
  b.day = 1;
  b.hour = 7;
  b.minute = 5;
  struct Case {
    std::int32_t year, offset;
    std::string text;
  };
  // The year is zero-padded to four characters, with a minus sign taking one of them (−44 →
  // "-044"). The offset in minutes is shown in hours with only the decimals needed: −210 → −3.5,
  // 345 → +5.75, 0 → +0.
  for (const Case& c : {Case{800, -210, "0800-06-01 07:05 UTC-3.5"}, Case{-44, 345, "-044-06-01 07:05 UTC+5.75"},
                        Case{1990, -300, "1990-06-01 07:05 UTC-5"}, Case{2024, 0, "2024-06-01 07:05 UTC+0"},
                        Case{2024, 330, "2024-06-01 07:05 UTC+5.5"}}) {
    b.year = c.year;
    b.tz_offset_minutes = c.offset;
    EXPECT_EQ(carta_fecha(b), c.text);
  }
  // Coordinates print as absolute values with four decimals, and the hemisphere letter comes from
  // the sign. Zero counts as north and east.
  EXPECT_EQ(carta_coords(-12.0464, -77.0428), "12.0464°S · 77.0428°W");
  EXPECT_EQ(carta_coords(0, 0), "0.0000°N · 0.0000°E");
}

TEST(ChartData, NoPlaceTextFollowsTheLocale) {
  LocaleGuard guard;
  model::Model m;
  m.chart.label = "Ana";
  // 359.999 sits just below the aries boundary, so the angle text still reads pisces 30°00' rather
  // than wrapping to 0°00'.
  m.render.asc = 359.999f;
  for (const auto& [loc, text] :
       {std::pair{"es-PE", "(sin lugar)"}, {"qu-PE", "(mana cheqaq)"}, {"en-US", "(no place)"}}) {
    ASSERT_TRUE(vocet_localize::set_locale(loc));
    Laid l(tile_carta(m, theme()));
    EXPECT_NE(l.text(text), nullptr) << loc;
  }
  ASSERT_TRUE(vocet_localize::set_locale("es-PE"));
  m.chart.birth_data.birthplace_label = "Lima";
  Laid l(tile_carta(m, theme()));
  EXPECT_NE(l.text("Lima"), nullptr);
  EXPECT_NE(l.text("Ana"), nullptr);
  EXPECT_NE(l.text("Ángulos"), nullptr);
  EXPECT_NE(l.text("Asc"), nullptr);
  EXPECT_NE(l.text("30°00'"), nullptr);  // the ascendant, still in pisces
}

// Builds a model whose only layer is a natal Bodies layer; each glyph sets just its key and
// longitude, and every other field keeps its default.
quorin_render::RenderModel natal_of(const std::vector<std::pair<std::string, float>>& bodies) {
  quorin_render::RenderModel r;
  quorin_render::Layer l;
  l.name = "natal";
  l.kind = quorin_render::LayerKind::Bodies;
  for (const auto& [k, lon] : bodies) {
    quorin_render::Glyph g;
    g.key = k;
    g.lon = lon;
    l.glyphs.push_back(g);
  }
  r.layers.push_back(std::move(l));
  return r;
}

TEST(Qualities, ClassifiesBySignOfTheLongitude) {
  // The sun at 0 is aries (fire, cardinal, yang). The moon at 45 is taurus (earth, fixed, yin).
  // Mars at 359 is pisces (water, mutable, yin). Venus at 130 is leo (fire, fixed, yang). Within
  // each group, bodies keep their input order.
  const auto q = clasificar(natal_of({{"sun", 0}, {"moon", 45}, {"mars", 359}, {"venus", 130}}));
  using V = std::vector<std::string>;
  EXPECT_EQ(q.elementos[0], (V{"sun", "venus"}));  // Fuego
  EXPECT_EQ(q.elementos[1], V{"moon"});            // Tierra
  EXPECT_TRUE(q.elementos[2].empty());             // Aire
  EXPECT_EQ(q.elementos[3], V{"mars"});            // Agua
  EXPECT_EQ(q.modalidades[0], V{"sun"});           // Cardinal
  EXPECT_EQ(q.modalidades[1], (V{"moon", "venus"}));
  EXPECT_EQ(q.modalidades[2], V{"mars"});          // Mutable
  EXPECT_EQ(q.polaridad[0], (V{"sun", "venus"}));  // Yang
  EXPECT_EQ(q.polaridad[1], (V{"moon", "mars"}));  // Yin

  // Without natal bodies every count is 0.
  Laid empty(tile_cualidades(quorin_render::RenderModel{}, theme()));
  // Four elements, three modalities and two polarities give nine counts, all zero.
  EXPECT_EQ(empty.texts("0"), 9u);
  EXPECT_NE(empty.text("Polaridad"), nullptr);
}

TEST(Qualities, BarFillsAtTenAndGlyphsStopAtEight) {
  struct Case {
    std::size_t count;
    float fill;
    std::size_t glyphs;
  };
  // The bar is 64 wide and fills a tenth per body up to ten, so 3 → 19.2 and 12 → 64. Glyph cells
  // stop at eight while the count text still shows the full number.
  for (const Case& c :
       {Case{0, 0, 0}, Case{3, 0.3f * 64, 3}, Case{9, 0.9f * 64, 8}, Case{10, 64, 8}, Case{12, 64, 8}}) {
    std::vector<std::string> bodies(c.count, "pluto");  // a vector symbol: one cell each
    Laid l(fila_cualidad("Fuego", bodies, c.count, theme()));
    EXPECT_NE(l.text(std::to_string(c.count)), nullptr);
    // The fill is the only accent-coloured box; glyph cells are the nodes with a painter.
    const Color accent = slot(theme(), 15);
    const auto* fill = l.find([&](const glimra_compositor::MountedNode& n) {
      return n.background && n.background->r == accent.r && n.background->g == accent.g && n.background->b == accent.b;
    });
    ASSERT_NE(fill, nullptr);
    // layout snaps to whole pixels
    EXPECT_NEAR(l.rect(*fill).width, c.fill, 0.5) << c.count;
    EXPECT_EQ(l.count([](const glimra_compositor::MountedNode& n) { return static_cast<bool>(n.paint); }), c.glyphs)
        << c.count;
  }
}

TEST(Bodies, RowsShowHouseRetrogradeAndDignity) {
  auto r = natal_of({{"sun", 95.5f}, {"mars", 10}});
  auto& g = r.layers[0].glyphs;
  g[0].house = 10;
  g[0].dignity = "+";
  g[1].retrograde = true;
  Laid l(tile_cuerpos(r, theme()));
  EXPECT_NE(l.text(" 5°30'"), nullptr);
  EXPECT_NE(l.text("h10"), nullptr);
  EXPECT_NE(l.text("+"), nullptr);
  const auto* rmark = l.text("R");
  ASSERT_NE(rmark, nullptr);
  const Color danger = slot(theme(), 12);
  EXPECT_EQ(rmark->text->color.r, danger.r);
  // The three empty texts are the sun's absent retrograde mark and mars's missing house and
  // dignity.
  EXPECT_EQ(l.texts(""), 3u);  // sun not retrograde; mars without house and dignity

  Laid none(tile_cuerpos(quorin_render::RenderModel{}, theme()));
  // With no natal layer, the tile is just its frame with no rows at all.
  EXPECT_EQ(none.mounted.nodes.size(), 1u);  // the bare frame
}

TEST(UranianGroups, HintPositionAndFortyRows) {
  Laid none(tile_uraniano({}, theme()));
  EXPECT_NE(none.text(vocet_localize::t("quorin-enable-uranian")), nullptr);
  std::vector<quorin_render::UranianGroup> groups;
  // The orbs run from 7.0° to 47.0° in whole steps. Only forty rows are drawn, so 46.0° is the
  // last one shown.
  for (int i = 0; i < 41; ++i) groups.push_back({{"sun", "moon"}, 7.0 + i});
  Laid l(tile_uraniano(groups, theme()));
  EXPECT_NE(l.text("7.0°"), nullptr);
  EXPECT_NE(l.text("46.0°"), nullptr);  // the 40th
  EXPECT_EQ(l.text("47.0°"), nullptr);  // the 41st is not shown
}

TEST(Aspectarian, LowerTriangleOfNatalAspects) {
  Laid one(tile_box_graph(natal_of({{"sun", 0}}), theme()));
  EXPECT_NE(one.text("(vacío)"), nullptr);

  auto r = natal_of({{"sun", 0}, {"moon", 90}, {"mars", 120}});
  r.aspect_summary = {asp("natal", "sun", "moon", "trine", 1), asp("natal", "moon", "sun", "square", 1),
                      asp("topocentric", "sun", "mars", "trine", 1), asp("transit", "moon", "mars", "trine", 1)};
  // Only natal rows enter, keyed by the unordered pair. The sun–moon square comes after the trine
  // and replaces it, and the topocentric and transit rows are ignored.
  const auto pairs = natal_pair_aspects(r);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs.begin()->second, "square");  // the later natal row of the pair wins

  Laid l(tile_box_graph(r, theme()));
  // Rows of 1, 2 and 3 cells of 24 × 24; only the sun–moon cell has a background.
  std::vector<std::size_t> cells_per_row;
  for (const auto& n : l.mounted.nodes) {
    const auto rc = l.rect(n);
    // Single-cell rows are 24 wide and fail the width test, so only the two- and three-cell rows
    // of the lower triangle are recorded.
    if (rc.height == 24 && rc.width > 24) cells_per_row.push_back(static_cast<std::size_t>(rc.width / 24));
    if (rc.height == 24 && rc.width == 24 && n.background) {
      EXPECT_EQ(n.radius, 2);
    }
  }
  EXPECT_EQ(cells_per_row, (std::vector<std::size_t>{2, 3}));
  const Color raised = slot(theme(), 2);
  EXPECT_EQ(
      l.count([&](const glimra_compositor::MountedNode& n) { return n.background && n.background->r == raised.r; }),
      1u);
}

TEST(LayerGlyphs, NamesKindsHintAndFortyRows) {
  quorin_render::RenderModel r;
  quorin_render::Layer stars;
  stars.name = "fixed_stars";
  stars.kind = quorin_render::LayerKind::FixedStars;
  quorin_render::Glyph ald;
  ald.key = "✦Ald";
  ald.label = "Aldebaran";
  ald.lon = 69.8f;
  ald.house = 3;
  stars.glyphs.push_back(ald);
  quorin_render::Glyph fortune;
  fortune.key = "lot:fortune";
  fortune.lon = 10;
  stars.glyphs.push_back(fortune);
  // The copy keeps the name but switches to the Lots kind, so a tile must match both name and
  // kind; its "Wrong" label is never shown.
  auto wrong_kind = stars;
  wrong_kind.kind = quorin_render::LayerKind::Lots;
  wrong_kind.glyphs[0].label = "Wrong";
  r.layers = {wrong_kind, stars};
  Laid l(tile_layer_glyphs(r, quorin_render::LayerKind::FixedStars, "fixed_stars", "hint", theme()));
  EXPECT_NE(l.text("Aldebaran"), nullptr);
  EXPECT_NE(l.text("lot:fortune"), nullptr);
  EXPECT_NE(l.text("h3"), nullptr);
  EXPECT_EQ(l.text("Wrong"), nullptr);
  // The hint appears only when no glyph matches, as the midpoints tile below shows. A glyph with a
  // label shows the label, and one without shows its key.
  EXPECT_EQ(l.text("hint"), nullptr);
  EXPECT_TRUE(key_as_text("✦Ald"));
  EXPECT_FALSE(key_as_text("sun/moon"));

  Laid none(tile_layer_glyphs(r, quorin_render::LayerKind::Midpoints, "midpoints", "hint", theme()));
  EXPECT_NE(none.text("hint"), nullptr);

  stars.glyphs.clear();
  // Forty-one glyphs with no longitude; the tile stops after forty, so lot:39 is the last one
  // drawn.
  for (int i = 0; i < 41; ++i) {
    quorin_render::Glyph g;
    g.key = "lot:" + std::to_string(i);
    stars.glyphs.push_back(g);
  }
  r.layers = {stars};
  Laid many(tile_layer_glyphs(r, quorin_render::LayerKind::FixedStars, "fixed_stars", "hint", theme()));
  EXPECT_NE(many.text("lot:39"), nullptr);
  EXPECT_EQ(many.text("lot:40"), nullptr);
}

TEST(Diagnosis, ReasonsAndFills) {
  // An empty list gives an empty string. From four reasons only the first three are joined, with "
  // · " between them.
  EXPECT_EQ(razones_text({}), "");
  EXPECT_EQ(razones_text({{"a", 0.5f, 0.2f, 0.6f}}), "por qué: a (conf 0.50 −0.60)");
  EXPECT_EQ(razones_text({{"a", 0.5f, 0.4f, 0.4f}}), "por qué: a (conf 0.50 +0.40)");
  EXPECT_EQ(razones_text({{"a", 1, 1, 0}, {"b", 1, 1, 0}, {"c", 1, 1, 0}, {"d", 1, 1, 0}}),
            "por qué: a (conf 1.00 +1.00) · b (conf 1.00 +1.00) · c (conf 1.00 +1.00)");
  // Both fills are clamped to [0, 1], and the second is cut to what the first leaves. For (0.8,
  // 0.3) the second becomes 0.2; for (1, 0.3) it becomes 0; for (−1, 2) the result is (0, 1).
  const auto [b, u] = creencia_fills(0.8f, 0.3f);
  EXPECT_FLOAT_EQ(b, 0.8f);
  EXPECT_NEAR(u, 0.2f, 1e-6);
  EXPECT_EQ(creencia_fills(1.0f, 0.3f), (std::pair<float, float>{1.0f, 0.0f}));
  EXPECT_EQ(creencia_fills(-1.0f, 2.0f), (std::pair<float, float>{0.0f, 1.0f}));
}

TEST(Corpus, HeaderCountsAllAndSixteenPassagesShow) {
  auto r = natal_of({{"sun", 5},
                     {"moon", 40},
                     {"mars", 100},
                     {"venus", 130},
                     {"jupiter", 200},
                     {"saturn", 250},
                     {"mercury", 300},
                     {"uranus", 330},
                     {"neptune", 350}});
  // Every body is given house 1, so the corpus inputs carry a house for each placement.
  for (auto& g : r.layers[0].glyphs) g.house = 1;
  // One passage for every planet-in-sign key of the chart: nine bodies give eighteen keys.
  const std::string long_text(201, 'x');
  const auto in = quorin_engine::corpus_inputs(r);
  const auto keys = quorin_corpus::combinaciones_de_carta(in.colocaciones, in.aspectos);
  ASSERT_GE(keys.size(), 17u);
  quorin_corpus::Corpus corpus;
  for (std::size_t i = 0; i < 17; ++i) {
    quorin_corpus::Pasaje p;
    p.combinacion = keys[i];
    // Only the first passage is over 200 characters; it is shown cut to 200 with an ellipsis, and
    // the other sixteen are exactly 200 'y' and are shown whole.
    p.texto = i == 0 ? long_text : std::string(200, 'y');
    p.fuente = "libro";
    corpus.pasajes.push_back(p);
  }
  Laid l(tile_corpus(r, corpus, theme()));
  // The number of gaps is every key of the chart minus the seventeen keys that have a passage.
  EXPECT_NE(l.text(fmt::format("17 pasajes · {} huecos · {} combinaciones", keys.size() - 17, keys.size())), nullptr);
  EXPECT_NE(l.text(std::string(200, 'x') + "…"), nullptr);
  EXPECT_EQ(l.texts(std::string(200, 'y')), 15u);  // sixteen shown, the first cut

  Laid empty(tile_corpus(r, quorin_corpus::Corpus{}, theme()));
  EXPECT_NE(empty.text(vocet_localize::t("quorin-corpus-vacio")), nullptr);
  Laid diag(tile_diagnostico(r, quorin_corpus::Corpus{}, theme()));
  // With an empty corpus the diagnosis reports no readings and counts every key as a gap.
  EXPECT_NE(diag.text(fmt::format("creencia derivada — consenso/procedencia, no verdad · 0 lectura(s) · {} hueco(s)",
                                  keys.size())),
            nullptr);
  Laid diag_full(tile_diagnostico(r, corpus, theme()));
  EXPECT_GE(diag_full.count([](const glimra_compositor::MountedNode& n) {
    return n.text && n.text->text.find("fuente(s) corroboran") != std::string::npos;
  }),
            1u);
}

TEST(TilesPicture, PrincipalDockWithChartDataAndAspects) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  // A topocentric copy of a few rows, a little off, so that both orb columns and Δ show.
  for (std::size_t i = 0; i < m.render.aspect_summary.size() && i < 5; ++i) {
    auto row = m.render.aspect_summary[i];
    if (row.layer != "natal") continue;
    row.layer = "topocentric";
    row.orb += 0.07;
    m.render.aspect_summary.push_back(row);
  }
  m.overlays = {model::OverlayKind::Uranian, model::OverlayKind::Lots, model::OverlayKind::FixedStars,
                model::OverlayKind::Topocentric};
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.expanded_panels = {model::ToolPanel::Carta,       model::ToolPanel::Aspectos,       model::ToolPanel::Cuerpos,
                       model::ToolPanel::Cualidades,  model::ToolPanel::Uraniano,       model::ToolPanel::BoxGraph,
                       model::ToolPanel::Lotes,       model::ToolPanel::EstrellasFijas, model::ToolPanel::Corpus,
                       model::ToolPanel::Diagnostico, model::ToolPanel::Configuracion};
  if (auto corpus = quorin_corpus::Corpus::desde_texto(quorin_corpus::corpus_ejemplo())) m.corpus = std::move(*corpus);
  // The tall 360 × 3200 window gives the eleven expanded panels room to lay out in full.
  m.window = {360, 3200};
  // Two themes times three tool categories write six PNGs to the test temporary folder, named by
  // theme and by the numeric value of the category.
  for (const auto& [name, th] : {std::pair{"dark", glimra_theme::Theme::default_theme()},
                                 std::pair{"light", *glimra_theme::Theme::by_name("Light")}}) {
    for (const auto cat : {model::ToolCat::Principal, model::ToolCat::Analisis, model::ToolCat::Sistema}) {
      Laid l(tools::dock_tool_content(cat, m, th), 360, 3200);
      const auto t = l.raster(360, 3200);
      ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + std::string("quorin-tiles-") + name + "-" +
                                            std::to_string(static_cast<int>(cat)) + ".png"));
    }
  }
}

}  // namespace tiles_test
