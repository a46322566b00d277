// The harmonic wheel: petal shape and strength, which aspect lines become petals, the topocentric
// bodies put into the harmonic, and the label.
#include "quorin_app_glimra/chrome/armonica.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "scene2d/raster.hpp"

namespace armonica_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::chrome::graficas;
using chrome_probe::Laid;
using model::Model;
using quorin_render::draw::DrawCommand;
namespace ar = armonico;

// Every line joins the sun and moon, so a test controls only the aspect name, the two longitudes,
// the orb and the weight.
quorin_render::LineSeg seg(std::string aspect, float a, float b, float orb, float weight) {
  quorin_render::LineSeg l;
  l.aspect = std::move(aspect);
  l.body_a = "sun";
  l.body_b = "moon";
  l.lon_a = a;
  l.lon_b = b;
  l.weight = weight;
  l.orb = orb;
  return l;
}

// Wraps the lines in one layer named natal, of kind AspectLines.
quorin_render::Layer aspect_layer(std::vector<quorin_render::LineSeg> lines) {
  quorin_render::Layer l;
  l.name = "natal";
  l.kind = quorin_render::LayerKind::AspectLines;
  l.geometry = quorin_render::Geometry::Lines{std::move(lines)};
  return l;
}

quorin_render::Layer body_layer(std::string name, std::vector<std::pair<std::string, float>> list) {
  quorin_render::Layer l;
  l.name = std::move(name);
  l.kind = quorin_render::LayerKind::Bodies;
  // Each glyph gets only its key and longitude, with the optional fields empty and the final flag
  // false.
  for (auto& [k, lon] : list) l.glyphs.push_back({k, std::nullopt, std::nullopt, lon, std::nullopt, false});
  return l;
}

// The petals drawn with the given stroke width (0.7 natal, 1.3 harmonic).
std::vector<DrawCommand::Path> petals(const std::vector<DrawCommand>& cmds, float width) {
  // Picks out natal and harmonic petals by exact float equality of stroke width, which holds
  // because both widths are fixed constants.
  std::vector<DrawCommand::Path> out;
  for (const auto& c : cmds)
    if (const auto* p = c.get_if<DrawCommand::Path>(); p && p->stroke_width == width) out.push_back(*p);
  return out;
}

// The numbers of one petal path: start, first control point, tip, second control point, end.
struct Petal {
  float cx, cy, c1x, c1y, tx, ty, c2x, c2y, ex, ey;
};
// Expects the form "M cx cy Q c1x c1y tx ty Q c2x c2y ex ey Z". All 11 conversions, including the
// closing Z, must succeed, otherwise the test fails and prints the text.
Petal parse(const std::string& d) {
  Petal p{};
  char z = 0;
  // NOLINTNEXTLINE(cert-err34-c): the program's own text, of a known form
  EXPECT_EQ(std::sscanf(d.c_str(), "M %f %f Q %f %f %f %f Q %f %f %f %f %c", &p.cx, &p.cy, &p.c1x, &p.c1y, &p.tx, &p.ty,
                        &p.c2x, &p.c2y, &p.ex, &p.ey, &z),
            11)
      << d;
  EXPECT_EQ(z, 'Z');
  return p;
}

TEST(Harmonic, PetalShapeAndStrength) {
  // Toward 0° (the top) with s = 1: tip at R′ above the centre, bulge 0.22 R′ either side of 0.66 R′.
  const float c = 360, rp = 100;
  // With c = 360, R′ = 100 and s = 1, the tip lands at (360, 260) and the controls at x = 360 ±
  // 22, y = 294.
  const Petal p = parse(ar::petal_path(c, rp, 0, 1));
  EXPECT_EQ(std::tuple(p.cx, p.cy, p.ex, p.ey), std::tuple(c, c, c, c));
  EXPECT_NEAR(p.tx, c, 1e-3);
  EXPECT_NEAR(p.ty, c - rp, 1e-3);
  EXPECT_NEAR(p.c1x - c, 22, 1e-3);
  EXPECT_NEAR(c - p.c2x, 22, 1e-3);
  EXPECT_NEAR(p.c1y, c - 66, 1e-3);
  // Toward 90° (the right), s = 0.15: the bulge is (0.13·0.15 + 0.09)·R′ up and down.
  const Petal q = parse(ar::petal_path(c, rp, 90, 0.15f));
  EXPECT_NEAR(q.tx, c + rp, 1e-3);
  // (0.13·0.15 + 0.09)·100 = 10.95.
  EXPECT_NEAR(q.c1y - c, 10.95, 1e-3);
  EXPECT_NEAR(c - q.c2y, 10.95, 1e-3);

  // Orb 0 gives full strength, a negative orb of −4 gives 0.5, and orbs 8 and 20 both give 0.15,
  // so strength does not drop below that floor.
  for (const auto& [orb, s] : {std::pair{0.0f, 1.0f}, {-4.0f, 0.5f}, {8.0f, 0.15f}, {20.0f, 0.15f}})
    EXPECT_FLOAT_EQ(ar::orb_strength(orb), s) << orb;
}

TEST(Harmonic, NatalPetalsFollowTheMinorSwitch) {
  Model m;
  quorin_render::RenderModel r;
  r.layers.push_back(
      aspect_layer({seg("trine", 10, 130, 0, 1), seg("quincunx", 10, 160, 1, 1), seg("square", 0, 90, 8, 0.5f)}));
  // R′ is 0.64 of the wheel radius, which is 0.42 of the size: 0.64·0.42·720 ≈ 193.5.
  const float s = 720, c = 360, rp = 0.64f * 0.42f * 720;
  auto natal = petals(ar::harmonic_commands(m, r, s, m.theme), 0.7f);
  // Each drawn line yields a petal toward each of its two longitudes, in the order of the lines.
  ASSERT_EQ(natal.size(), 4u);  // trine and square, two each; the quincunx is a minor aspect
  const auto pal = graphics_palette(m);
  EXPECT_EQ(natal[0].d, ar::petal_path(c, rp, 10, 1));
  EXPECT_EQ(natal[1].d, ar::petal_path(c, rp, 130, 1));
  EXPECT_FLOAT_EQ(natal[0].stroke->a, 0.66f);
  EXPECT_FLOAT_EQ(natal[0].fill->a, 0.46f);
  EXPECT_EQ(natal[0].stroke->with_alpha(1), pal.aspect("trine").with_alpha(1));
  // Orb 8 and weight 0.5: s = 0.075.
  EXPECT_EQ(natal[2].d, ar::petal_path(c, rp, 0, 0.075f));
  EXPECT_FLOAT_EQ(natal[2].fill->a, 0.3f * 0.075f + 0.16f);

  // With minor aspects on, the quincunx petals (orb 1 gives s = 0.875) appear between the trine
  // and square ones, keeping input order.
  m.cfg.minor_aspects = true;
  natal = petals(ar::harmonic_commands(m, r, s, m.theme), 0.7f);
  ASSERT_EQ(natal.size(), 6u);
  EXPECT_EQ(natal[2].d, ar::petal_path(c, rp, 10, 0.875f));
  EXPECT_EQ(natal[3].d, ar::petal_path(c, rp, 160, 0.875f));
}

TEST(Harmonic, TopocentricBodiesAreMultipliedHere) {
  Model m;
  quorin_render::RenderModel r;
  r.layers.push_back(body_layer("topocentric", {{"sun", 10}, {"moon", 100}}));
  const float c = 360, rp = 0.64f * 0.42f * 720;
  struct Case {
    std::uint32_t n;
    const char* aspect;
    const char* label;
  };
  // 90° apart at N = 0 and 1, 180° at N = 2 (an opposition pointing both ways), 0° at N = 4.
  for (const Case& k :
       {Case{0, "square", "H0"}, Case{1, "square", "H1"}, Case{2, "opposition", "H2"}, Case{4, "conjunction", "H4"}}) {
    // The harmonic multiplies the longitudes 10 and 100. At N = 2 they become 20 and 200, an
    // opposition. At N = 4 they become 40 and 400 ≡ 40, a conjunction. N = 0 behaves like N = 1.
    m.harmonic = k.n;
    const auto cmds = ar::harmonic_commands(m, r, 720, m.theme);
    const auto h = petals(cmds, 1.3f);
    ASSERT_EQ(h.size(), 2u) << k.n;
    EXPECT_EQ(h[0].stroke->with_alpha(1), graphics_palette(m).aspect(k.aspect).with_alpha(1)) << k.n;
    // The H-label is the last command, at 0.07·size in both axes, with font size 15.
    const auto* label = cmds.back().get_if<DrawCommand::Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, k.label);
    EXPECT_EQ(std::tuple(label->x, label->y, label->size), std::tuple(0.07f * 720, 0.07f * 720, 15.0f));
    if (k.n == 2) {
      const Petal a = parse(h[0].d), b = parse(h[1].d);
      // The two opposition petals point in opposite directions, so their tips mirror each other
      // through the centre.
      EXPECT_NEAR(a.tx - c, c - b.tx, 1e-2);
      EXPECT_NEAR(a.ty - c, c - b.ty, 1e-2);
      EXPECT_FALSE(h[0].fill);
    }
    if (k.n <= 1) {
      EXPECT_EQ(h[0].d, ar::petal_path(c, rp, 10, 1));
    }
  }

  // Without the overlay there are no harmonic petals, but the centre disc is there.
  const auto plain = ar::harmonic_commands(m, {}, 720, m.theme);
  EXPECT_TRUE(petals(plain, 1.3f).empty());
  std::size_t discs = 0;
  // The centre disc has a radius of 0.07 R′ and is white at 0.9 alpha. Exactly one must be drawn.
  for (const auto& cmd : plain)
    if (const auto* o = cmd.get_if<DrawCommand::Circle>();
        o && o->r == 0.07f * rp && o->fill == quorin_render::draw::Rgba{1, 1, 1, 0.9f})
      ++discs;
  EXPECT_EQ(discs, 1u);
}

TEST(Harmonic, NatalBodiesAndHalfSize) {
  Model m;
  quorin_render::RenderModel r;
  r.layers.push_back(body_layer("natal", {{"sun", -90}}));
  const auto big = ar::harmonic_commands(m, r, 720, m.theme), small = ar::harmonic_commands(m, r, 360, m.theme);
  // The dot at 0.8 R for -90° (= 270°, the left), 2 px whatever the size.
  const auto dot = [](const std::vector<DrawCommand>& cmds) {
    for (const auto& c : cmds)
      if (const auto* o = c.get_if<DrawCommand::Circle>(); o && o->r == 2) return *o;
    return DrawCommand::Circle{};
  };
  // −90° is drawn at the left, at 0.8 of the wheel radius: x = 360 − 0.8·0.42·720 ≈ 118.1, with y
  // at the centre.
  EXPECT_NEAR(dot(big).cx, 360 - 0.8f * 0.42f * 720, 1e-3);
  EXPECT_NEAR(dot(big).cy, 360, 1e-3);
  EXPECT_NEAR(dot(small).cx, 180 - 0.8f * 0.42f * 360, 1e-3);
  // The first command is the wheel disc. Halving the size halves its radius but leaves the stroke
  // width and the label size unchanged.
  const auto* disc = big.front().get_if<DrawCommand::Circle>();
  const auto* half = small.front().get_if<DrawCommand::Circle>();
  EXPECT_EQ(std::tuple(disc->r / 2, disc->stroke_width), std::tuple(half->r, half->stroke_width));
  EXPECT_EQ(big.back().get_if<DrawCommand::Text>()->size, small.back().get_if<DrawCommand::Text>()->size);
}

// The sample chart at H1 and H5 with the topocentric overlay, as a user sees it.
TEST(HarmonicPicture, SampleChartAtH1AndH5) {
  for (const std::uint32_t n : {1u, 5u}) {
    Model m;
    m.chart = engine::sample_chart();
    m.overlays = {model::OverlayKind::Topocentric};
    m.harmonic = n;
    // The harmonic number is passed to the engine as well as stored on the model.
    m.render = engine::compute(m.chart, m.overlays, n, false, 0, false).model;
    m.chart_view = model::ChartView::Armonica;
    Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 760);
    const auto t = l.raster(720, 760);
    // The PNG goes to the test temp directory so the picture can be looked at.
    ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-harmonic-H" + std::to_string(n) + ".png"));
    std::size_t drawn = 0;
    // Counts pixels on row 400 that differ from the background sampled near the bottom-left
    // corner. More than 300 of 720 must differ for the wheel to count as drawn.
    for (std::uint32_t x = 0; x < 720; ++x) drawn += t.at(x, 400) != t.at(2, 758);
    EXPECT_GT(drawn, 300u);
  }
}

}  // namespace armonica_test
