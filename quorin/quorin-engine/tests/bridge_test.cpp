/*
 * Checks how the bridge turns astrological charts into render models: orb tables, natal layers
 * built from hand-made charts, dignity markers, the aspect summary, overlay keys and titles, and
 * compute::compose with its options and overlay requests. Hand-made NatalCharts from made_chart go
 * straight into find_aspects and the overlays functions so single rules can be checked in
 * isolation. The compose tests start from quorin_model::sample_chart and check the whole model end
 * to end. The helpers layer and lines find a layer by kind, so most checks do not depend on layer
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "bridge.hpp"
#include "dignity.hpp"
#include "engine_fixture.hpp"
#include "pipeline.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_render/json.hpp"
#include "quorin_render/wheel.hpp"

namespace quorin_engine::bridge {

using quorin_astrology::aspect::Aspect;
using quorin_astrology::aspect::AspectKind;
using quorin_astrology::chart::NatalChart;
using quorin_astrology::chart::Placement;
using quorin_render::Geometry;
using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_sky::Body;

namespace {

using quorin_core::DEG_TO_RAD;

// Builds a placement from a longitude in degrees and stores it in radians. The sign is the whole
// number of 30° steps mod 12 and degree_in_sign is the remainder: 345° gives sign 11 with 15°, and
// 19° gives sign 0 with 19°. A negative speed is what the render tests read as retrograde.
Placement at(Body b, double lon_deg, double speed = 1.0, std::uint8_t house = 1) {
  Placement p;
  p.body = b;
  p.longitude = lon_deg * DEG_TO_RAD;
  p.sign = static_cast<std::uint8_t>(static_cast<int>(lon_deg / 30) % 12);
  p.degree_in_sign = (lon_deg - 30.0 * p.sign) * DEG_TO_RAD;
  p.speed = speed;
  p.house = house;
  return p;
}

// A hand-made chart: the listed bodies, optionally the mirrored south node last.
NatalChart made_chart(std::vector<Placement> ps, bool south_node = false) {
  NatalChart c;
  // The configured body list is cleared and rebuilt from the placements, so the chart lists
  // exactly the hand-made bodies in the same order.
  c.config.bodies.bodies.clear();
  for (const auto& p : ps) c.config.bodies.bodies.push_back(p.body);
  c.config.bodies.include_south_node = south_node;
  // The mirror is added only when a MeanNode placement exists. It also carries Body::MeanNode, so
  // only its place at the end of the list tells it apart from the north node. A node at 10° yields
  // a mirror at fmod(190, 360) = 190°.
  if (south_node) {
    for (const auto& p : ps)
      if (p.body == Body::MeanNode) {
        Placement s = at(Body::MeanNode, std::fmod(p.longitude / DEG_TO_RAD + 180.0, 360.0), p.speed);
        ps.push_back(s);
        break;
      }
  }
  c.placements = std::move(ps);
  // Cusps sit every 30° starting at 5°, so cusp 1 is at 5° and cusp 12 at 335°. Tests may
  // overwrite single cusps afterwards.
  for (int i = 0; i < 12; ++i) c.houses.cusps[static_cast<std::size_t>(i)] = (30.0 * i + 5.0) * DEG_TO_RAD;
  return c;
}

// Returns the first layer of the given kind and throws when there is none, so a missing layer
// fails the test with an exception.
const quorin_render::Layer& layer(const RenderModel& m, LayerKind kind) {
  for (const auto& l : m.layers)
    if (l.kind == kind) return l;
  throw std::runtime_error("no layer");
}

const std::vector<quorin_render::LineSeg>& lines(const RenderModel& m) {
  // Reads the aspect-line layer as Lines geometry. The returned reference points into the model,
  // so the model must outlive it.
  return layer(m, LayerKind::AspectLines).geometry.get_if<Geometry::Lines>()->lines;
}

}  // namespace

// At scale 2 every base orb doubles (conjunction to 16, septile to 3), while the Sun's body
// multiplier stays 1.25, so multipliers are not scaled.
TEST(OrbTable, ScaledAndClampedAtZero) {
  const auto t2 = overlays::build_orb_table(2.0);
  EXPECT_EQ(t2.orbs.at(AspectKind::Conjunction), 16.0);
  EXPECT_EQ(t2.orbs.at(AspectKind::Septile), 3.0);
  EXPECT_EQ(t2.body_multipliers.at(Body::Sun), 1.25);
  // Zero, negative and NaN scales all collapse every orb to 0. A zero orb matches nothing, not
  // even two bodies at the same longitude.
  for (double s : {0.0, -1.0, std::nan("")}) {
    const auto t = overlays::build_orb_table(s);
    for (AspectKind k : quorin_astrology::aspect::ALL_ASPECT_KINDS) EXPECT_EQ(t.orbs.at(k), 0.0) << s;
    // Not even an exact conjunction is found.
    const auto c = made_chart({at(Body::Sun, 10), at(Body::Moon, 10)});
    EXPECT_TRUE(quorin_astrology::aspect::find_aspects(c, t).empty()) << s;
  }
}

TEST(RenderModel, NatalLayersFromAHandMadeChart) {
  // The Sun at 10° in house 1 and retrograde Mars at 19° in house 2 are 9° apart, inside the 16°
  // conjunction orb of scale 2.
  auto c = made_chart({at(Body::Sun, 10, 1.0, 1), at(Body::Mars, 19, -0.1, 2)});
  // Cusp 12 moves to 358.5°, so its glyph, drawn 4° past the cusp, lands at 362.5°; this shows the
  // label position is not reduced mod 360.
  c.houses.cusps[11] = 358.5 * DEG_TO_RAD;
  auto chart = quorin_model::sample_chart();
  // Without a birthplace label the title falls back to the birth date and coordinates.
  chart.birth_data.birthplace_label = std::nullopt;
  // Mars 9° from the Sun: a conjunction line at orb scale 2 carries the floor weight.
  const auto aspects = quorin_astrology::aspect::find_aspects(c, overlays::build_orb_table(2.0));
  ASSERT_EQ(aspects.size(), 1u);
  const RenderModel m = overlays::build_render_model(chart, c, aspects, std::chrono::steady_clock::now());

  // The four natal layers are signs, cusps, bodies and aspect lines, all named natal. The sign
  // ring comes first, with the Pisces glyph at 345°, the middle of 330–360.
  ASSERT_EQ(m.layers.size(), 4u);
  for (const auto& l : m.layers) EXPECT_EQ(l.name, "natal");
  const auto& ring = m.layers[0];
  EXPECT_EQ(ring.kind, LayerKind::Signs);
  EXPECT_EQ(ring.glyphs.size(), 12u);
  EXPECT_EQ(ring.glyphs[11].key, "pisces");
  EXPECT_EQ(ring.glyphs[11].lon, 345.0f);

  const auto& cusps = layer(m, LayerKind::Cusps);
  EXPECT_EQ(cusps.glyphs[11].key, "h12");
  EXPECT_FLOAT_EQ(cusps.glyphs[11].lon, 362.5f);  // not wrapped
  EXPECT_EQ(cusps.glyphs[11].house, std::optional<std::uint8_t>(12));
  EXPECT_EQ(cusps.radius, 0.86f);

  const auto& bodies = layer(m, LayerKind::Bodies);
  ASSERT_EQ(bodies.glyphs.size(), 2u);
  EXPECT_EQ(bodies.glyphs[1].key, "mars");
  // The body label is the degree within the sign with one decimal, so Mars at 19° shows 19.0°. Its
  // negative speed marks the glyph retrograde.
  EXPECT_EQ(bodies.glyphs[1].label, std::optional<std::string>("19.0°"));
  EXPECT_TRUE(bodies.glyphs[1].retrograde);
  EXPECT_FALSE(bodies.glyphs[0].retrograde);
  EXPECT_EQ(bodies.geometry.get_if<Geometry::Points>()->points[0].display_name, "Sun");

  ASSERT_EQ(lines(m).size(), 1u);
  EXPECT_EQ(lines(m)[0].aspect, "conjunction");
  // The line's orb is the raw separation of 9°, not the distance to the orb limit.
  EXPECT_FLOAT_EQ(lines(m)[0].orb, 9.0f);
  EXPECT_EQ(lines(m)[0].weight, 0.25f);

  // Coordinates print with two decimals and an explicit sign, so 0 shows as +0.00.
  EXPECT_EQ(m.title, std::optional<std::string>("1990-06-21 · lat -12.05° · lon -77.04°"));
  chart.birth_data.latitude_deg = 5.0;
  chart.birth_data.longitude_deg = 0.0;
  EXPECT_EQ(overlays::build_render_model(chart, c, {}, {}).title,
            std::optional<std::string>("1990-06-21 · lat +5.00° · lon +0.00°"));
  // When a label is present it becomes the title exactly as given, whatever its text, rather than
  // falling back to the coordinates.
  chart.birth_data.birthplace_label = "";
  EXPECT_EQ(overlays::build_render_model(chart, c, {}, {}).title, std::optional<std::string>(""));
}

TEST(RenderModel, SouthNodeKeepsItsOwnIdentity) {
  // Node at 10°, its mirror at 190°, the Sun on the mirror and Mars square both.
  const auto c = made_chart({at(Body::Sun, 199), at(Body::Mars, 100), at(Body::MeanNode, 10)}, true);
  // Four placements: the three given plus the mirrored node that made_chart appends.
  ASSERT_EQ(c.placements.size(), 4u);
  // At orb scale 1 the Sun at 199° is 9° from the mirror at 190°, giving a conjunction, and 189°
  // from the node at 10°, giving an opposition. Mars at 100° is exactly 90° from both nodes.
  const auto aspects = quorin_astrology::aspect::find_aspects(c, overlays::build_orb_table(1.0));
  const RenderModel m = overlays::build_render_model(quorin_model::sample_chart(), c, aspects, {});
  const auto& glyphs = layer(m, LayerKind::Bodies).glyphs;
  // Both nodes carry Body::MeanNode, yet glyph keys and display names follow list position: index
  // 2 is the north node and index 3 the south node.
  EXPECT_EQ(glyphs[2].key, "north_node");
  EXPECT_EQ(glyphs[3].key, "south_node");
  EXPECT_EQ(layer(m, LayerKind::Bodies).geometry.get_if<Geometry::Points>()->points[3].display_name, "South Node");

  bool sun_south = false, sun_north = false;
  int mars_squares = 0;
  for (const auto& l : lines(m)) {
    const bool sun = l.body_a == "sun" || l.body_b == "sun";
    if (sun && l.aspect == "conjunction" && (l.body_a == "south_node" || l.body_b == "south_node")) {
      sun_south = true;
      // The line end for the south node uses the mirror's own longitude, 190°, not the node's 10°.
      EXPECT_FLOAT_EQ(l.body_a == "south_node" ? l.lon_a : l.lon_b, 190.0f);
    }
    if (sun && l.aspect == "opposition" && (l.body_a == "north_node" || l.body_b == "north_node")) sun_north = true;
    if (l.aspect == "square" && (l.body_a == "mars" || l.body_b == "mars")) ++mars_squares;
  }
  EXPECT_TRUE(sun_south);
  EXPECT_TRUE(sun_north);
  EXPECT_EQ(mars_squares, 2);  // one to each node, drawn to each node's own place
  // Collecting the far ends of the squares checks that the two Mars lines go to different nodes
  // rather than twice to one.
  std::set<std::string> square_ends;
  for (const auto& l : lines(m))
    if (l.aspect == "square") square_ends.insert(l.body_a == "mars" ? l.body_b : l.body_a);
  EXPECT_EQ(square_ends, (std::set<std::string>{"north_node", "south_node"}));
}

TEST(Dignity, TableAndMarkers) {
  using dignity::Dignity;
  // Signs count from 0 at Aries, so 3 is Cancer, 4 Leo, 5 Virgo and 11 Pisces.
  EXPECT_EQ(dignity::essential_dignity(Body::Sun, 4), Dignity::Domicile);
  EXPECT_EQ(dignity::essential_dignity(Body::Mars, 3), Dignity::Fall);
  EXPECT_EQ(dignity::essential_dignity(Body::Mercury, 11), Dignity::Detriment);
  EXPECT_EQ(dignity::essential_dignity(Body::Mercury, 5), Dignity::Domicile);  // never exaltation
  EXPECT_EQ(dignity::essential_dignity(Body::Venus, 11), Dignity::Exaltation);
  EXPECT_EQ(dignity::essential_dignity(Body::Saturn, 0), Dignity::Fall);
  EXPECT_EQ(dignity::essential_dignity(Body::Moon, 1 + 24), Dignity::Exaltation);  // modulo 12
  // An empty optional means no dignity. This holds both for a body outside the table, such as
  // Uranus, and for a table body in a neutral sign.
  EXPECT_FALSE(dignity::essential_dignity(Body::Uranus, 10));
  EXPECT_FALSE(dignity::essential_dignity(Body::Jupiter, 0));

  // These longitudes put the Sun in Leo (125°), Mars and Venus in Cancer (100°), Mercury in Pisces
  // (340°) and Uranus in Capricorn (280°).
  auto c = made_chart(
      {at(Body::Sun, 125), at(Body::Mars, 100), at(Body::Mercury, 340), at(Body::Uranus, 280), at(Body::Venus, 100)});
  RenderModel m = overlays::build_render_model(quorin_model::sample_chart(), c, {}, {});
  // The i-th body glyph pairs with the i-th placement. The model is built without aspects because
  // only the glyph markers are checked.
  overlays::annotate_dignities(c, m);
  const auto& g = layer(m, LayerKind::Bodies).glyphs;
  EXPECT_EQ(g[0].dignity, std::optional<std::string>("+"));
  EXPECT_EQ(g[1].dignity, std::optional<std::string>("*"));
  EXPECT_EQ(g[2].dignity, std::optional<std::string>("\xE2\x88\x92"));
  EXPECT_FALSE(g[3].dignity);
  EXPECT_FALSE(g[4].dignity);  // Venus peregrine in Cancer
}

TEST(AspectSummary, NatalRowsSortedByOrb) {
  // The summary is seeded with a transit row at orb 1.0 to show that natal rows are merged with
  // existing rows rather than placed before them.
  RenderModel m;
  m.aspect_summary.push_back({"transit", "sun", "moon", "trine", 1.0, std::nullopt});
  const auto c = made_chart({at(Body::Sun, 0), at(Body::Moon, 92), at(Body::Venus, 0.5)});
  // At scale 1 the chart yields three aspects: Sun–Venus conjunction at 0.5°, Moon–Venus square at
  // 91.5 − 90 = 1.5° and Sun–Moon square at 2°. After sorting, the transit row at 1.0 lands
  // second.
  const auto aspects = quorin_astrology::aspect::find_aspects(c, overlays::build_orb_table(1.0));
  overlays::populate_natal_aspect_summary(c, aspects, m);
  ASSERT_EQ(m.aspect_summary.size(), 4u);
  EXPECT_EQ(m.aspect_summary[0].orb, 0.5);
  EXPECT_EQ(m.aspect_summary[0].layer, "natal");
  EXPECT_EQ(m.aspect_summary[1].layer, "transit");
  // Natal rows carry an applying flag, unlike the transit row seeded above.
  EXPECT_TRUE(m.aspect_summary[0].applying.has_value());
  for (std::size_t i = 1; i < m.aspect_summary.size(); ++i)
    EXPECT_LE(m.aspect_summary[i - 1].orb, m.aspect_summary[i].orb);
}

TEST(OverlayTitles, KeysAndTitles) {
  using R = PipelineRequest;
  quorin_model::Chart other = quorin_model::sample_chart();
  other.label = "Bea";
  // Each case pairs a request and the count passed to overlay_title with the expected key and
  // title. The count is nonzero only in the Uranian, Lots and fixed-star cases.
  const struct {
    PipelineRequest r;
    std::size_t count;
    const char* key;
    const char* title;
  } cases[] = {
      {R::Transit{}, 0, "transit", "Tránsito ahora"},
      {R::Progression{35.0}, 0, "progression", "Progresión 35.0a"},
      {R::SolarArc{35.25}, 0, "solar_arc", "Solar Arc 35.2a"},
      {R::Synastry{other}, 0, "synastry", "Sinastría · Bea"},
      {R::PlanetaryReturn{"SUN", 30.0, 0}, 0, "planetary_return", "Sun return 30a"},
      {R::PlanetaryReturn{"moon", 2.5, -3}, 0, "planetary_return", "Moon return 2a -3d"},
      {R::PlanetaryReturn{"mars", 1.0, 4}, 0, "planetary_return", "Mars return 1a +4d"},
      {R::Midpoints{}, 0, "midpoints", "Midpoints ☉/☽"},
      {R::Composite{other}, 0, "composite", "Composite · Bea"},
      {R::Uranian{}, 0, "uranian", "Uraniano · sin ejes"},
      {R::Uranian{}, 3, "uranian", "Uraniano · 3 ejes"},
      {R::Lots{}, 7, "lots", "Lots · 7"},
      {R::FixedStars{}, 9, "fixed_stars", "Estrellas fijas · 9"},
      {R::Topocentric{}, 0, "topocentric", "Topocéntrico (Polich-Page)"},
      {R::PrimaryDirections{"ptolemy", 35.0}, 0, "primary_directions", "RQ Direcciones · 35.0a · Ptolomeo"},
      {R::PrimaryDirections{"Ptolemy", 35.0}, 0, "primary_directions", "RQ Direcciones · 35.0a · Naibod"},
  };
  // Ages show one decimal, so 35.25 prints as 35.2. Return years show as whole numbers with a
  // signed day offset that is left out at 0, and the return body matches in any letter case. The
  // Ptolemy title appears only for the lowercase key; "Ptolemy" gets the Naibod one.
  for (const auto& c : cases) {
    EXPECT_EQ(overlays::overlay_key(c.r), c.key);
    EXPECT_EQ(overlays::overlay_title(c.r, c.count), c.title);
  }
}

TEST(Compose, OptionsShapeTheNatalModel) {
  const auto chart = quorin_model::sample_chart();
  // With both major and minor aspects off, the four natal layers remain, but with no lines and no
  // summary rows.
  ComposeOptions none;
  none.major = false;
  none.minor = false;
  auto m = compute::compose(chart, 0, {}, none);
  ASSERT_TRUE(m) << m.error().display();
  ASSERT_EQ(m->layers.size(), 4u);
  EXPECT_TRUE(lines(*m).empty());
  EXPECT_TRUE(m->aspect_summary.empty());

  // A zero, negative or NaN orb scale empties lines and summary even with minor aspects on,
  // matching the zeroed orb table above.
  for (double s : {0.0, -2.0, std::nan("")}) {
    ComposeOptions o;
    o.minor = true;
    o.orb_scale = s;
    auto z = compute::compose(chart, 0, {}, o);
    ASSERT_TRUE(z);
    EXPECT_TRUE(lines(*z).empty());
    EXPECT_TRUE(z->aspect_summary.empty());
  }

  // Minor aspects plus dignities must add rows over the defaults, and the default rows hold only
  // the five major aspects.
  ComposeOptions all;
  all.minor = true;
  all.dignities = true;
  auto full = compute::compose(chart, 0, {}, all);
  auto plain = compute::compose(chart, 0, {}, ComposeOptions{});
  ASSERT_TRUE(full && plain);
  EXPECT_GT(full->aspect_summary.size(), plain->aspect_summary.size());
  for (const auto& row : plain->aspect_summary) {
    EXPECT_TRUE(row.aspect == "conjunction" || row.aspect == "opposition" || row.aspect == "trine" ||
                row.aspect == "square" || row.aspect == "sextile")
        << row.aspect;
  }
  // The sample chart: ten bodies, the node and its mirror; Sun in Gemini–Cancer cusp region.
  const auto& glyphs = layer(*full, LayerKind::Bodies).glyphs;
  ASSERT_EQ(glyphs.size(), 12u);
  EXPECT_EQ(glyphs[10].key, "north_node");
  EXPECT_EQ(glyphs[11].key, "south_node");
  // The node pair must be 180° apart, measured forward from the north node; adding 360 keeps the
  // fmod operand non-negative.
  EXPECT_NEAR(std::fmod(glyphs[11].lon - glyphs[10].lon + 360.0f, 360.0f), 180.0f, 1e-3);
  EXPECT_EQ(full->label, chart.label);
  // The sample chart has a birthplace label, so the title is that label.
  EXPECT_EQ(full->title, std::optional<std::string>("Lima, Perú"));
}

TEST(Compose, HarmonicActsOnTheNatalModel) {
  const auto chart = quorin_model::sample_chart();
  ComposeOptions h2;
  h2.harmonic = 2;
  // Harmonic 2 doubles each natal body longitude mod 360, so a Sun at 100° would be drawn at 200°.
  // The model also records the harmonic number.
  auto radix = compute::compose(chart, 0, {}, ComposeOptions{});
  auto second = compute::compose(chart, 0, {}, h2);
  ASSERT_TRUE(radix && second);
  EXPECT_EQ(second->harmonic, 2u);
  const float sun = layer(*radix, LayerKind::Bodies).glyphs[0].lon;
  EXPECT_NEAR(layer(*second, LayerKind::Bodies).glyphs[0].lon, std::fmod(sun * 2.0f, 360.0f), 1e-3);
}

TEST(Compose, SiderealWheelHasCuspOneOnTheAscendant) {
  auto chart = quorin_model::sample_chart();
  // A sidereal zodiac with a named ayanamsha must still put cusp 1 on the ascendant and cusp 10 on
  // the midheaven, within 1e-3°.
  chart.config.zodiac = quorin_model::Zodiac::Sidereal;
  chart.config.ayanamsha = "fagan_bradley";
  auto m = compute::compose(chart, 0, {}, ComposeOptions{});
  ASSERT_TRUE(m) << m.error().display();
  const auto& cusps = layer(*m, LayerKind::Cusps).geometry.get_if<Geometry::Angles>()->values;
  EXPECT_NEAR(cusps[0], m->asc, 1e-3);
  EXPECT_NEAR(std::fmod(cusps[9] - m->mc + 360.0f, 360.0f), 0.0f, 1e-3);
  // Every body's house number matches the drawn cusps.
  for (const auto& g : layer(*m, LayerKind::Bodies).glyphs) {
    const std::size_t h = *g.house - 1;
    const float from = cusps[h], to = cusps[(h + 1) % 12];
    // Houses are 1-based. A body belongs to house h when its forward distance from cusp h is at
    // most the span to the next cusp. For example, cusps at 350° and 20° give a span of 30, and a
    // body at 5° is 15° in.
    const float span = std::fmod(to - from + 360.0f, 360.0f);
    const float into = std::fmod(g.lon - from + 360.0f, 360.0f);
    EXPECT_LE(into, span + 1e-3f) << g.key;
  }
}

TEST(Compose, RequestsFailWholeAndUnknownReturnBody) {
  const auto chart = quorin_model::sample_chart();
  // One failing request fails the whole compose. "Sol" is not accepted as a return body name.
  auto r = compute::compose(chart, 0, {PipelineRequest::PlanetaryReturn{"Sol", 30.0, 0}}, ComposeOptions{});
  ASSERT_FALSE(r);
  // Engine errors display with the quorin-engine prefix before the backend text.
  EXPECT_EQ(r.error().display(), "quorin-engine: body desconocido para planetary return: Sol");

  auto bad = chart;
  // A month of 300 does not fit an unsigned byte, so compose returns an error instead of a model.
  bad.birth_data.month = 300;
  auto e = compute::compose(bad, 0, {}, ComposeOptions{});
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(), "quorin-engine: mes fuera de u8: 300");
}

TEST(Compose, EveryRequestAppendsItsOverlayInOrder) {
  using R = PipelineRequest;
  const auto chart = quorin_model::sample_chart();
  auto other = engine_test::chart_on_day(3);
  other.label = "Bea";
  // Thirteen requests with Lots twice. Each adds exactly one overlay in request order, and the
  // repeated request yields a second overlay with the same title.
  const std::vector<PipelineRequest> requests{R::Transit{},
                                              R::Progression{35.0},
                                              R::SolarArc{35.0},
                                              R::Synastry{other},
                                              R::PlanetaryReturn{"sun", 30.0, 2},
                                              R::Midpoints{},
                                              R::Composite{other},
                                              R::Uranian{},
                                              R::Lots{},
                                              R::Lots{},
                                              R::FixedStars{},
                                              R::Topocentric{},
                                              R::PrimaryDirections{"Ptolemy", 35.0}};
  auto m = compute::compose(chart, 0, requests, ComposeOptions{});
  ASSERT_TRUE(m) << m.error().display();
  ASSERT_EQ(m->overlays.size(), requests.size());
  // Position i in overlays matches position i in requests by overlay_key.
  for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(m->overlays[i].key, overlays::overlay_key(requests[i]));
  EXPECT_EQ(m->overlays[0].title, "Tránsito ahora");
  EXPECT_EQ(m->overlays[4].title, "Sun return 30a +2d");
  // For the sample chart the Lots overlay counts 7 and fixed stars 9. The Uranian title is checked
  // only by its prefix.
  EXPECT_EQ(m->overlays[8].title, "Lots · 7");
  EXPECT_EQ(m->overlays[9].title, "Lots · 7");
  EXPECT_EQ(m->overlays[10].title, "Estrellas fijas · 9");
  EXPECT_EQ(m->overlays[12].title, "RQ Direcciones · 35.0a · Naibod");
  EXPECT_TRUE(m->overlays[7].title.starts_with("Uraniano · "));
  // After all overlays run, the combined summary is still sorted by orb.
  for (std::size_t i = 1; i < m->aspect_summary.size(); ++i)
    EXPECT_LE(m->aspect_summary[i - 1].orb, m->aspect_summary[i].orb);
}

// The text form reads back what the engine makes: every overlay, at a harmonic, and its wheel.
TEST(Compose, ModelsAndTheirWheelReadBackFromTheirText) {
  using R = PipelineRequest;
  const auto chart = quorin_model::sample_chart();
  auto other = engine_test::chart_on_day(3);
  const std::vector<PipelineRequest> requests{R::Transit{},
                                              R::Progression{35.0},
                                              R::SolarArc{35.0},
                                              R::Synastry{other},
                                              R::PlanetaryReturn{"sun", 30.0, 2},
                                              R::Midpoints{},
                                              R::Composite{other},
                                              R::Uranian{},
                                              R::Lots{},
                                              R::FixedStars{},
                                              R::Topocentric{},
                                              R::PrimaryDirections{"Ptolemy", 35.0}};
  ComposeOptions h5;
  h5.harmonic = 5;
  // Runs once with default options and once at harmonic 5, so the text form also covers harmonic
  // models.
  for (const ComposeOptions& o : {ComposeOptions{}, h5}) {
    auto m = compute::compose(chart, 0, requests, o);
    ASSERT_TRUE(m) << m.error().display();
    // Writing to JSON and reading back must give an equal model, and the same holds for the draw
    // commands of the wheel composed with default options.
    EXPECT_EQ(quorin_render::from_json<RenderModel>(quorin_render::to_json(*m)), *m);
    const auto wheel = quorin_render::draw::compose_wheel(*m, quorin_render::draw::CompositionOpts::defaults());
    EXPECT_EQ(quorin_render::from_json<std::vector<quorin_render::draw::DrawCommand>>(quorin_render::to_json(wheel)),
              wheel);
  }
}

TEST(Compose, HarmonicLeavesOverlaysUntransformed) {
  const auto chart = quorin_model::sample_chart();
  ComposeOptions h2;
  h2.harmonic = 2;
  // The same progression request is composed at the radix and at harmonic 2, so its glyphs must
  // compare equal.
  auto radix = compute::compose(chart, 0, {PipelineRequest::Progression{10.0}}, ComposeOptions{});
  auto second = compute::compose(chart, 0, {PipelineRequest::Progression{10.0}}, h2);
  ASSERT_TRUE(radix && second) << (radix ? second.error().display() : radix.error().display());
  // Returns the glyphs of the first non-empty layer named progression, or an empty list if there
  // is none.
  const auto ring = [](const RenderModel& m) {
    for (const auto& l : m.layers)
      if (l.name == "progression" && !l.glyphs.empty()) return l.glyphs;
    return std::vector<quorin_render::Glyph>{};
  };
  ASSERT_FALSE(ring(*radix).empty());
  EXPECT_EQ(ring(*radix), ring(*second));
}

}  // namespace quorin_engine::bridge
