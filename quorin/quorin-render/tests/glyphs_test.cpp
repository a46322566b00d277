/*
 * Tests the glyph builders sign_commands, planet_commands, aspect_commands and node_commands,
 * which return draw commands centred on a point and scaled from a size. Unknown keys get stroked
 * fallback shapes. Known keys give fixed path strings at unit scale. Every glyph scales with size
 * and moves with its centre while its stroke width stays as passed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_render/glyphs.hpp"

namespace quorin_render::glyphs {

using Cmd = quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;

namespace {
// An arbitrary colour, compared by equality to show the ink reaches each command.
const Rgba kInk{0.2f, 0.4f, 0.6f, 1};

// Keeps only the path data, dropping circles, lines and polygons.
std::vector<std::string> paths(const std::vector<Cmd>& cmds) {
  std::vector<std::string> out;
  for (const Cmd& c : cmds)
    if (const auto* p = c.get_if<Cmd::Path>()) out.push_back(p->d);
  return out;
}
}  // namespace

TEST(Glyphs, FallbackShapes) {
  // size 40: h = 20
  for (const char* key : {"Aries", "", "ophiuchus"}) {
    // Keys are matched exactly, so "Aries" with a capital gets the fallback. The fallback is a
    // stroke-only square of half-side 6 = 0.3·h around (100, 50).
    const auto cmds = sign_commands(key, 100, 50, 40, kInk, 1.5f);
    ASSERT_EQ(cmds.size(), 1u) << key;
    const auto* p = cmds[0].get_if<Cmd::Polygon>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->stroke, kInk);
    EXPECT_EQ(p->fill, std::nullopt);
    EXPECT_EQ(p->stroke_width, 1.5f);
    const std::vector<std::pair<float, float>> square{{94, 44}, {106, 44}, {106, 56}, {94, 56}};
    EXPECT_EQ(p->points, square);
  }
  // An unknown body becomes a dot filled with the ink, with no stroke and radius 7 = 0.35·h.
  const auto dot = planet_commands("ceres", 0, 0, 40, kInk, 1);
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_EQ(dot[0], (Cmd{Cmd::Circle{0, 0, 7, 0, std::nullopt, kInk}}));
  // An aspect without a glyph gets a filled dot of radius 4.4 = 0.22·h.
  const auto quintile = aspect_commands("quintile", 0, 0, 40, kInk, 1);
  ASSERT_EQ(quintile.size(), 1u);
  EXPECT_EQ(quintile[0], (Cmd{Cmd::Circle{0, 0, 4.4f, 0, std::nullopt, kInk}}));
}

TEST(Glyphs, SunIsARingWithAFilledDot) {
  // Size 20 gives h = 10. The ring has radius 0.85·h = 8.5 and the stroke width passed in. The
  // centre dot has radius 1.5, is filled, and has no stroke.
  const auto cmds = planet_commands("sun", 10, 10, 20, kInk, 2);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0], (Cmd{Cmd::Circle{10, 10, 8.5f, 2, kInk, std::nullopt}}));
  EXPECT_EQ(cmds[1], (Cmd{Cmd::Circle{10, 10, 1.5f, 0, std::nullopt, kInk}}));
}

TEST(Glyphs, PathTemplates) {
  // At the origin with size 2 (h = 1) the path numbers are the template offsets themselves.
  EXPECT_EQ(
      paths(sign_commands("aries", 0, 0, 2, kInk, 1)),
      (std::vector<std::string>{"M 0 0.7 C -0.1 0.05, -0.48 -0.16, -0.5 -0.66 C -0.52 -0.92, -0.8 -0.84, -0.82 -0.52",
                                "M 0 0.7 C 0.1 0.05, 0.48 -0.16, 0.5 -0.66 C 0.52 -0.92, 0.8 -0.84, 0.82 -0.52"}));
  // Size 20 at centre (100, 100) scales the template by 10, so the offsets (−0.7, −0.85) become
  // (93, 91.5).
  EXPECT_EQ(paths(sign_commands("taurus", 100, 100, 20, kInk, 1)),
            std::vector<std::string>{"M 93 91.5 A 7 7 0 0 0 107 91.5"});
  EXPECT_EQ(paths(planet_commands("saturn", 0, 0, 2, kInk, 1)),
            std::vector<std::string>{"M 0 0.35 Q 0 0.95, 0.55 0.95"});
  EXPECT_EQ(paths(planet_commands("moon", 0, 0, 2, kInk, 1)),
            std::vector<std::string>{"M 0.25 -0.9 Q -1 0 0.25 0.9 Q -0.05 0 0.25 -0.9 Z"});
  EXPECT_EQ(paths(sign_commands("libra", 0, 0, 2, kInk, 1))[0], "M -0.28 0.05 A 0.28 0.28 0 0 1 0.28 0.05");
  EXPECT_EQ(paths(planet_commands("lilith", 0, 0, 2, kInk, 1))[0],
            "M -0.55 -0.2 A 0.55 0.55 0 0 1 0.55 -0.2 A 0.55 0.3025 0 0 0 -0.55 -0.2 Z");
}

TEST(Glyphs, NodesAreMirrorImages) {
  // planet_commands hands half its size to the node glyph: size 40 → s 20, d 10.
  const auto north = planet_commands("north_node", 0, 0, 40, kInk, 1);
  const auto south = planet_commands("south_node", 0, 0, 40, kInk, 1);
  // The south path is the north path with every y negated and the arc sweep flag turned from 1 to
  // 0.
  EXPECT_EQ(paths(north), std::vector<std::string>{"M -10 5 L -10 -5.5 A 10 10 0 0 1 10 -5.5 L 10 5"});
  EXPECT_EQ(paths(south), std::vector<std::string>{"M -10 -5 L -10 5.5 A 10 10 0 0 0 10 5.5 L 10 -5"});
  ASSERT_EQ(north.size(), 3u);
  ASSERT_EQ(south.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    const auto* n = north[i].get_if<Cmd::Circle>();
    const auto* s = south[i].get_if<Cmd::Circle>();
    ASSERT_TRUE(n && s);
    EXPECT_EQ(n->cx, s->cx);
    EXPECT_EQ(n->cy, -s->cy);
    EXPECT_FLOAT_EQ(n->r, 3.6f);
    EXPECT_EQ(n->fill, std::nullopt);
  }
  // node_commands with true gives the north node, and at size 20 it matches planet_commands at
  // size 40, because the planet builder halves the size.
  EXPECT_EQ(node_commands(true, 0, 0, 20, kInk, 1), north);
}

// Every glyph is drawn at size 10 at the origin and at size 30 at (50, −20). Each coordinate must
// be 3 times the small one plus the offset, and each radius 3 times, while stroke widths stay 1.3.
// Path numbers are not compared here, only their stroke and fill.
TEST(Glyphs, ScaleWithSizeAndMoveWithCentreButKeepStrokeWidth) {
  const char* signs[] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                         "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};
  const char* bodies[] = {"sun",    "moon",    "mercury", "venus",  "mars",   "jupiter",    "saturn",
                          "uranus", "neptune", "pluto",   "chiron", "lilith", "north_node", "south_node"};
  const char* aspects[] = {"conjunction", "opposition",  "trine",        "square",        "sextile",
                           "quincunx",    "semi_square", "semi_sextile", "sesquiquadrate"};
  std::vector<std::pair<std::vector<Cmd>, std::vector<Cmd>>> pairs;
  for (const char* k : signs)
    pairs.emplace_back(sign_commands(k, 0, 0, 10, kInk, 1.3f), sign_commands(k, 50, -20, 30, kInk, 1.3f));
  for (const char* k : bodies)
    pairs.emplace_back(planet_commands(k, 0, 0, 10, kInk, 1.3f), planet_commands(k, 50, -20, 30, kInk, 1.3f));
  for (const char* k : aspects)
    pairs.emplace_back(aspect_commands(k, 0, 0, 10, kInk, 1.3f), aspect_commands(k, 50, -20, 30, kInk, 1.3f));

  // Checks that b ≈ off + 3·a.
  const auto moved = [](float a, float b, float off) { EXPECT_NEAR(b, off + 3 * a, 1e-3); };
  for (const auto& [small, large] : pairs) {
    ASSERT_EQ(small.size(), large.size());
    ASSERT_FALSE(small.empty());
    for (std::size_t i = 0; i < small.size(); ++i) {
      ASSERT_EQ(small[i].tag(), large[i].tag());
      if (const auto* c = small[i].get_if<Cmd::Circle>()) {
        const auto* d = large[i].get_if<Cmd::Circle>();
        moved(c->cx, d->cx, 50);
        moved(c->cy, d->cy, -20);
        EXPECT_NEAR(d->r, 3 * c->r, 1e-3);
        EXPECT_EQ(c->stroke_width, d->stroke_width);
      } else if (const auto* l = small[i].get_if<Cmd::Line>()) {
        const auto* m = large[i].get_if<Cmd::Line>();
        moved(l->x1, m->x1, 50);
        moved(l->y2, m->y2, -20);
        EXPECT_EQ(m->width, 1.3f);
      } else if (const auto* p = small[i].get_if<Cmd::Path>()) {
        EXPECT_EQ(large[i].get_if<Cmd::Path>()->stroke_width, 1.3f);
        EXPECT_EQ(p->fill, std::nullopt);
        EXPECT_EQ(p->stroke, kInk);
      }
    }
  }
}

TEST(Glyphs, SextileSpokesAndMarsArrow) {
  const auto sextile = aspect_commands("sextile", 0, 0, 2, kInk, 1);
  ASSERT_EQ(sextile.size(), 3u);
  const auto* spoke = sextile[1].get_if<Cmd::Line>();
  EXPECT_NEAR(spoke->x1, 0.6928f, 1e-4);
  EXPECT_NEAR(spoke->y1, -0.4f, 1e-6);
  EXPECT_NEAR(spoke->x2, -0.6928f, 1e-4);
  const auto mars = planet_commands("mars", 0, 0, 2, kInk, 1);
  ASSERT_EQ(mars.size(), 4u);
  // The shaft starts 0.4 from (−0.15, 0.15) along the diagonal toward +x and −y, and ends at x =
  // 0.85.
  const auto* shaft = mars[1].get_if<Cmd::Line>();
  EXPECT_NEAR(shaft->x1, -0.15f + 0.4f * std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(shaft->y1, 0.15f - 0.4f * std::sqrt(0.5f), 1e-6);
  EXPECT_EQ(shaft->x2, 0.85f);
}

}  // namespace quorin_render::glyphs
