/*
 * Tests the harmonic transform. sample() builds a model with a signs layer, natal bodies, one
 * natal aspect line, a transit copy of the bodies, and one summary row. apply_harmonic with n > 1
 * multiplies natal longitudes by n mod 360, rebuilds the natal lines and the summary, tags the
 * label and fills a 32-entry spectrum. It leaves the signs and other layers untouched.
 * harmonic_spectrum and harmonic_aspect_lines are also checked on their own.
 */
#include <gtest/gtest.h>

#include "quorin_render/harmonic.hpp"

namespace quorin_render::harmonic {

namespace {

// A natal-style bodies layer with radius 0.72 and order 2. Its point geometry repeats each glyph's
// key and longitude.
Layer natal_bodies(std::vector<std::pair<std::string, float>> bodies) {
  Layer l;
  l.name = "natal";
  l.kind = LayerKind::Bodies;
  l.radius = 0.72f;
  l.order = 2;
  Geometry::Points marks;
  for (auto& [key, lon] : bodies) {
    l.glyphs.push_back(Glyph{key, "1.0°", std::nullopt, lon, std::uint8_t{1}, false});
    marks.points.push_back(PointMark{key, key, lon});
  }
  l.geometry = std::move(marks);
  return l;
}

RenderModel sample() {
  RenderModel m;
  m.label = "Ana";
  Layer signs;
  signs.name = "natal";
  signs.kind = LayerKind::Signs;
  signs.geometry = Geometry::Angles{{0, 30, 60}};
  signs.glyphs.push_back(Glyph{"aries", std::nullopt, std::nullopt, 15, std::nullopt, false});
  m.layers.push_back(signs);
  m.layers.push_back(natal_bodies({{"sun", 350}, {"moon", 0}, {"mars", 72}}));
  Layer lines;
  lines.name = "natal";
  lines.kind = LayerKind::AspectLines;
  // The transform is expected to replace this line entirely, so its numbers only need to differ
  // from what it computes.
  lines.geometry = Geometry::Lines{{LineSeg{"square", "sun", "moon", 1, 2, 1, 3}}};
  m.layers.push_back(lines);
  // The same body list under a name other than natal, which the transform must leave alone.
  Layer transit = natal_bodies({{"sun", 350}});
  transit.name = "transit";
  m.layers.push_back(transit);
  m.aspect_summary.push_back(AspectSummary{"natal", "sun", "moon", "square", 3.0, true});
  return m;
}

}  // namespace

TEST(Harmonic, OneAndZeroLeaveTheModelUnchanged) {
  // Harmonics 0 and 1 leave the model equal to a fresh sample, with harmonic set to 1 and no
  // spectrum.
  for (std::uint32_t n : {0u, 1u}) {
    RenderModel m = sample();
    apply_harmonic(m, n);
    EXPECT_EQ(m, sample());
    EXPECT_EQ(m.harmonic, 1u);
    EXPECT_TRUE(m.harmonic_spectrum.empty());
  }
}

TEST(Harmonic, FifthHarmonicRewritesNatalBodiesLinesAndSummary) {
  RenderModel m = sample();
  apply_harmonic(m, 5);
  EXPECT_EQ(m.label, "Ana · H5");
  EXPECT_EQ(m.harmonic, 5u);
  ASSERT_EQ(m.harmonic_spectrum.size(), 32u);

  const Layer& bodies = m.layers[1];
  EXPECT_FLOAT_EQ(bodies.glyphs[0].lon, 310.0f);  // 1750 mod 360
  EXPECT_FLOAT_EQ(bodies.glyphs[1].lon, 0.0f);
  EXPECT_FLOAT_EQ(bodies.glyphs[2].lon, 0.0f);  // 360 mod 360
  EXPECT_FLOAT_EQ(bodies.geometry.get_if<Geometry::Points>()->points[0].lon, 310.0f);

  // Sun 310, Moon 0, Mars 0: Moon and Mars in exact conjunction; the Sun 50° from both, a septile
  // with deviation 1.428574.
  const auto* lines = m.layers[2].geometry.get_if<Geometry::Lines>();
  // The lines come ordered by deviation: the conjunction with deviation 0 first, then the two
  // septiles with deviation 1.428574 each, sun–moon before sun–mars.
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->lines.size(), 3u);
  EXPECT_EQ(lines->lines[0].aspect, "conjunction");
  EXPECT_EQ(lines->lines[0].body_a, "moon");
  EXPECT_EQ(lines->lines[0].weight, 1.0f);
  EXPECT_EQ(lines->lines[1].aspect, "septile");
  EXPECT_EQ(lines->lines[1].body_a, "sun");
  EXPECT_EQ(lines->lines[1].body_b, "moon");
  EXPECT_EQ(lines->lines[2].body_b, "mars");

  ASSERT_EQ(m.aspect_summary.size(), 3u);
  // Each summary row now follows the matching line: the aspect and orb come from the line, and the
  // last field is cleared.
  EXPECT_EQ(m.aspect_summary[1],
            (AspectSummary{"natal", "sun", "moon", "septile", static_cast<double>(lines->lines[1].orb), std::nullopt}));

  // Signs and other layers stay as they were.
  EXPECT_EQ(m.layers[0], sample().layers[0]);
  // The transit layer keeps sun at 350, because only natal longitudes are multiplied.
  EXPECT_EQ(m.layers[3], sample().layers[3]);
}

TEST(Harmonic, Spectrum) {
  // With no harmonics requested the result is empty. No points, or a single point, gives zeros of
  // the requested length. Three equal points make three pairs, each scoring 1 at every harmonic.
  EXPECT_TRUE(harmonic_spectrum({1, 2}, 0).empty());
  EXPECT_EQ(harmonic_spectrum({}, 32), std::vector<float>(32, 0.0f));
  EXPECT_EQ(harmonic_spectrum({42}, 4), std::vector<float>(4, 0.0f));
  EXPECT_EQ(harmonic_spectrum({100, 100, 100}, 32), std::vector<float>(32, 3.0f));
  // Two points 5° apart: harmonic 1 gives 0.5; harmonic 2 doubles the distance to 10: nothing.
  const auto s = harmonic_spectrum({0, 5}, 3);
  // Harmonic n scales the 5° separation to n·5°. At n = 1 the pair scores 0.5, and at n = 2 the
  // 10° gap scores nothing.
  EXPECT_FLOAT_EQ(s[0], 0.5f);
  EXPECT_FLOAT_EQ(s[1], 0.0f);
  // 120° apart: the third harmonic puts them together.
  EXPECT_FLOAT_EQ(harmonic_spectrum({10, 130}, 3)[2], 1.0f);
}

TEST(Harmonic, AspectLines) {
  struct Case {
    float a, b;
    const char* aspect;  // nullptr: no line
    float orb;
    float weight;
  };
  // Weight is 1 − 0.65·deviation/limit. A conjunction 8° off sits at its limit, giving 0.35, and
  // 8.5° is out of orb. The sesquiquadrate and semisextile rows imply a limit of 2: a deviation of
  // 2 gives 0.35, and a deviation of 1 gives 1 − 0.65/2. The pair 359 and 1 wraps to a separation
  // of 2.
  const Case cases[] = {
      {0, 8, "conjunction", 8, 0.35f},
      {0, 8.5f, nullptr, 0, 0},
      {0, 137, "sesquiquadrate", 2, 0.35f},
      {359, 1, "conjunction", 2, 1 - 0.65f * 2 / 8},
      {10, 190, "opposition", 0, 1},
      {0, 45, "semisquare", 0, 1},
      {0, 31, "semisextile", 1, 1 - 0.65f / 2},
      {0, 100, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    const auto lines = harmonic_aspect_lines({{"a", c.a}, {"b", c.b}});
    if (!c.aspect) {
      EXPECT_TRUE(lines.empty()) << c.a << " " << c.b;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.a << " " << c.b;
    EXPECT_EQ(lines[0].aspect, c.aspect);
    EXPECT_NEAR(lines[0].orb, c.orb, 1e-4);
    EXPECT_NEAR(lines[0].weight, c.weight, 1e-5);
    // The stored longitudes are the inputs as given: 359 stays 359.
    EXPECT_EQ(lines[0].lon_a, c.a);
    EXPECT_EQ(lines[0].lon_b, c.b);
  }
  // Ordered by deviation: the exact trine b–c precedes the conjunction a–b of deviation 1.
  const auto lines = harmonic_aspect_lines({{"a", 0}, {"b", 1}, {"c", 121}});
  // The exact trine b–c comes first even though the pair a–b appears first in the input.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].aspect, "trine");
  EXPECT_EQ(lines[0].body_a, "b");
  EXPECT_EQ(lines[0].weight, 1.0f);
  EXPECT_EQ(lines[1].aspect, "conjunction");
}

}  // namespace quorin_render::harmonic
