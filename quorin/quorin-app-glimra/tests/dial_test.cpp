// The 90° dial: where its scale and bodies sit under the pointer, which bodies the pointer lights,
// the arc marks' path data, and how a drag turns the dial.
#include "quorin_app_glimra/chrome/dial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/float32_text.hpp"
#include "chrome_probe.hpp"
#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_render/glyphs.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace dial_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::chrome::graficas;
using chrome_probe::Laid;
using model::Model;
using model::Msg;
using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
namespace msg = model::msg;

// Each (key, longitude) pair becomes one glyph in a `Bodies` layer. The glyph's optional fields
// are left unset and its flag is false.
quorin_render::Layer bodies(std::string name, std::vector<std::pair<std::string, float>> list) {
  quorin_render::Layer l;
  l.name = std::move(name);
  l.kind = quorin_render::LayerKind::Bodies;
  for (auto& [k, lon] : list) l.glyphs.push_back({k, std::nullopt, std::nullopt, lon, std::nullopt, false});
  return l;
}

// Theme colours go through the same `rgba_of` conversion the dial uses, so the expected commands
// compare equal with `==`.
Rgba theme_color(const Model& m, std::size_t k) {
  const auto& c = m.theme.colors[k];
  return rgba_of({c.r, c.g, c.b, c.a});
}

// Builds the `Line` command the dial emits for a tick or pointer ray, so that whole command
// vectors can be compared.
DrawCommand segment(std::pair<float, float> a, std::pair<float, float> b, Rgba color, float width) {
  DrawCommand::Line l;
  l.x1 = a.first;
  l.y1 = a.second;
  l.x2 = b.first;
  l.y2 = b.second;
  l.color = color;
  l.width = width;
  return l;
}

// Keeps only the commands of one alternative, in emission order. Indices such as `texts[0]`
// therefore follow the order in which the dial drew them.
template <class T>
std::vector<T> all(const std::vector<DrawCommand>& cmds) {
  std::vector<T> out;
  for (const auto& c : cmds)
    if (const auto* v = c.get_if<T>()) out.push_back(*v);
  return out;
}

TEST(Dial, PointsFoldTheZodiacUnderThePointer) {
  constexpr float c = 360, rho = 100;
  const std::pair<float, float> top{c, c - rho}, right{c + rho, c}, bottom{c, c + rho};
  // One dial degree is four screen degrees around the centre. Dial 0 is the top, 22.5 is the right
  // (90°) and 45 is the bottom. Dial 90 comes back to the top, and −67.5 lands where 22.5 does.
  for (const auto& [v, p] : {std::pair{0.0f, top}, {22.5f, right}, {45.0f, bottom}, {90.0f, top}, {-67.5f, right}}) {
    const auto q = dial::dial_point(c, v, rho);
    EXPECT_NEAR(q.first, p.first, 1e-3) << v;
    EXPECT_NEAR(q.second, p.second, 1e-3) << v;
  }
  // 0°, 90°, 180°, 270° all stand under the pointer; dial degree 45 is opposite it.
  for (float lon : {0.0f, 90.0f, 180.0f, 270.0f}) EXPECT_EQ(dial::pointer_distance(lon, 0), 0) << lon;
  // The distance is folded to the nearest multiple of 90 after taking off the rotation. For
  // example, 88.5 is 1.5 from 90, and 12 with rotation 10.5 is 1.5 from 0.
  EXPECT_EQ(dial::pointer_distance(45, 0), 45);
  EXPECT_EQ(dial::pointer_distance(88.5f, 0), 1.5f);
  EXPECT_EQ(dial::pointer_distance(12, 10.5f), 1.5f);
}

TEST(Dial, PointerLightsBodiesWithinOneAndAHalfDegrees) {
  Model m;
  const Rgba t10 = theme_color(m, 10), t12 = theme_color(m, 12);
  const auto pal = graphics_palette(m);
  // This is the command count with no bodies. Body commands are appended after these fixed parts,
  // so the tail from this index holds only one body's commands.
  const std::size_t fixed = dial::dial_commands(m, {}, 720, m.theme).size();
  struct Case {
    const char* key;
    float lon, rotation;
    bool lit;
  };
  // The 1.5° edge is inclusive: 1.5 lights and 1.6 does not. 358.5 folds to 88.5, which is 1.5
  // short of 90. A body at 100 with rotation 10 sits at 0. 33 with rotation 31.5 is 1.5 away.
  const Case cases[] = {{"sun", 0, 0, true},           {"moon", 90, 0, true},      {"mars", 180, 0, true},
                        {"venus", 270, 0, true},       {"jupiter", 45, 0, false},  {"saturn", 1.5f, 0, true},
                        {"saturn", 1.6f, 0, false},    {"pluto", 358.5f, 0, true}, {"sun", 100, 10, true},
                        {"mean_node", 33, 31.5f, true}};
  for (const Case& c : cases) {
    m.dial_rotation = c.rotation;
    quorin_render::RenderModel r;
    r.layers.push_back(bodies("natal", {{c.key, c.lon}}));
    const auto cmds = dial::dial_commands(m, r, 720, m.theme);
    std::vector<DrawCommand> tail(cmds.begin() + static_cast<std::ptrdiff_t>(fixed), cmds.end());
    // The body's dial position is its longitude mod 90 less the rotation. Its tick runs from the
    // rim at 288 (0.4 of 720) out to 1.1 × 288, and its glyph sits at 1.17 × 288.
    const float v = std::fmod(c.lon, 90.0f) - c.rotation;
    const auto rim = dial::dial_point(360, v, 288), out = dial::dial_point(360, v, 1.1f * 288),
               at = dial::dial_point(360, v, 1.17f * 288);
    std::vector<DrawCommand> want;
    want.reserve(32);
    // A lit body first gets a ray from the centre to the rim in theme colour 12 at alpha 0.8.
    // After that come its tick and its glyph.
    if (c.lit) want.push_back(segment({360, 360}, rim, t12.with_alpha(0.8f), 1.4f));
    want.push_back(segment(rim, out, t10, 0.8f));
    const std::string key = canon_glyph(c.key);
    // The glyph is 0.042 × 720 ≈ 30.2 units tall. It takes theme colour 12 when lit and the
    // palette's planet colour otherwise.
    for (auto& g : quorin_render::glyphs::planet_commands(key, at.first, at.second, 0.042f * 720,
                                                          c.lit ? t12 : pal.planet(key), 1.7f))
      want.push_back(std::move(g));
    EXPECT_EQ(tail, want) << c.key << " " << c.lon << " at " << c.rotation;
  }
}

TEST(Dial, ScaleAndArcMarks) {
  Model m;
  const auto cmds = dial::dial_commands(m, {}, 720, m.theme);
  // No body layers: no body marks and no rings; the fixed parts only.
  std::vector<DrawCommand::Circle> circles;  // the centred ones: disc, inner ring, centre mark
  for (const auto& o : all<DrawCommand::Circle>(cmds))
    if (o.cx == 360 && o.cy == 360) circles.push_back(o);
  ASSERT_EQ(circles.size(), 3u);
  // The disc comes first at 0.4 × 720 = 288. The inner ring comes next at 0.9 of that, 259.2.
  EXPECT_EQ(circles[0].r, 288);
  EXPECT_EQ(circles[1].r, 0.9f * 288);

  // Labels every 15 dial degrees; at rotation 0 "0" stands under the pointer.
  const auto texts = all<DrawCommand::Text>(cmds);
  // Six labels cover 0, 15, …, 75 over the 90 dial degrees. They sit at 0.78 of the radius.
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].text, "0");
  EXPECT_NEAR(texts[0].x, 360, 1e-3);
  EXPECT_NEAR(texts[0].y, 360 - 0.78f * 288, 1e-3);
  EXPECT_EQ(texts[5].text, "75");
  EXPECT_EQ(texts[5].size, 9);

  // The aries sector starts at the top and ends two thirds of the way round to the right.
  const auto polys = all<DrawCommand::Polygon>(cmds);
  ASSERT_EQ(polys.size(), 5u);  // three sectors, two pointer triangles
  ASSERT_EQ(polys[0].points.size(), 14u);
  EXPECT_NEAR(polys[0].points[1].first, 360, 1e-3);
  EXPECT_NEAR(polys[0].points[1].second, 360 - 0.9f * 288, 1e-3);
  // Point 13 lies 120 screen degrees round from the top. At four screen degrees per dial degree,
  // that makes the aries sector span dial degrees 0 to 30.
  EXPECT_NEAR(polys[0].points[13].first, 360 + 0.9f * 288 * std::cos(0.5235988f), 1e-2);  // 30° below the right
  EXPECT_NEAR(polys[0].points[13].second, 360 + 0.9f * 288 * std::sin(0.5235988f), 1e-2);

  // Arc marks: "M x₁ y₁ A ρ ρ 0 0 1 x₂ y₂", numbers in their shortest f32 form, ±1 dial degree.
  const auto paths = all<DrawCommand::Path>(cmds);
  std::size_t marks = 0;
  for (const auto& p : paths) {
    // Dial arc marks are stroked at 0.095 × 288 = 27.36. Paths with any other width are skipped
    // here.
    if (p.stroke_width != 0.095f * 288) continue;  // a modality glyph's own arcs
    float x1, y1, r1, r2, x2, y2;
    int rot, large, sweep;
    char tail;
    // NOLINTNEXTLINE(cert-err34-c): the program's own text, of a known form
    if (std::sscanf(p.d.c_str(), "M %f %f A %f %f %d %d %d %f %f%c", &x1, &y1, &r1, &r2, &rot, &large, &sweep, &x2, &y2,
                    &tail) != 9)
      continue;
    const auto i = static_cast<float>(marks++);
    // The arc radius is 0.95 × 288 = 273.6, drawn as a small clockwise arc.
    EXPECT_EQ(std::tuple(r1, r2, rot, large, sweep), std::tuple(273.6f, 273.6f, 0, 0, 1)) << p.d;
    // Marks are centred every 90 / 8 = 11.25 dial degrees. Each runs from one degree before its
    // centre to one degree after it.
    const auto a = dial::dial_point(360, 11.25f * i - 1, 273.6f), b = dial::dial_point(360, 11.25f * i + 1, 273.6f);
    EXPECT_NEAR(x1, a.first, 1e-3);
    EXPECT_NEAR(y1, a.second, 1e-3);
    EXPECT_NEAR(x2, b.first, 1e-3);
    EXPECT_NEAR(y2, b.second, 1e-3);
    // Every coordinate must appear in the path text in the shortest float form `display_f32`
    // gives, preceded by a space.
    for (float v : {x1, y1, x2, y2}) EXPECT_NE(p.d.find(" " + base::display_f32(v)), std::string::npos) << p.d;
    EXPECT_EQ(p.stroke, theme_color(m, 9));
    EXPECT_FALSE(p.fill);
  }
  EXPECT_EQ(marks, 8u);

  // Half the canvas halves the lengths, not the text size or the widths.
  const auto small = dial::dial_commands(m, {}, 360, m.theme);
  // At a 360 canvas the disc radius is 144, while its 1.5 stroke and the label size 9 stay fixed.
  EXPECT_EQ(all<DrawCommand::Circle>(small)[0].r, 144);  // the disc comes first
  EXPECT_EQ(all<DrawCommand::Circle>(small)[0].stroke_width, 1.5f);
  EXPECT_EQ(all<DrawCommand::Text>(small)[0].size, 9);
}

TEST(Dial, TopocentricBodiesGetRings) {
  Model m;
  quorin_render::RenderModel r;
  r.layers.push_back(bodies("topocentric", {{"sun", 0}, {"moon", 100}}));
  const auto all_cmds = dial::dial_commands(m, r, 720, m.theme);
  const auto circles =
      all<DrawCommand::Circle>(std::vector<DrawCommand>(all_cmds.end() - 2, all_cmds.end()));  // the last two commands
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[0].cx, 360, 1e-3);
  EXPECT_NEAR(circles[0].cy, 360 - 0.96f * 288, 1e-3);
  EXPECT_EQ(circles[0].r, 0.012f * 720);
  EXPECT_EQ(circles[0].stroke_width, 1.4f);
  EXPECT_EQ(circles[1].stroke, graphics_palette(m).planet("moon"));
  // Exactly two commands are added, so a topocentric layer gets rings only, with no tick, ray or
  // glyph.
  EXPECT_EQ(all_cmds.size(), dial::dial_commands(m, {}, 720, m.theme).size() + 2);
}

class DialUpdate : public app_test::ConfigFolderTest {
 protected:
  // Runs one update through a handle whose callback drops every message, so only the returned
  // model matters.
  Model step(Model m, Msg msg) { return Quorin::update(std::move(m), std::move(msg), handle_); }
  glimra_ui::Handle<Msg> handle_ = glimra_ui::Handle<Msg>::mapped([](Msg) {});
};

TEST_F(DialUpdate, DragTurnsTheDialAndResetReturnsIt) {
  Model m;
  m.chart_view = model::ChartView::Uraniano;
  Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 800);
  // The dial is the first painted node that carries a drag handler. It must also carry a click
  // handler.
  const auto* c = l.find([](const glimra_compositor::MountedNode& n) { return n.paint && n.r().on_drag_at; });
  ASSERT_TRUE(c && c->r().on_click_at);
  EXPECT_FALSE((*c->r().on_click_at)(100, 100));
  // After the click at (100, 100), a drag to (150, 100) gives a delta of 50. A further drag to
  // (150, 140) gives 0, so the delta counts only horizontal movement since the last point. Ending
  // the drag sends nothing.
  const Msg right = (*c->r().on_drag_at)(false, 150, 100).get<Msg>();
  ASSERT_TRUE(right.is<msg::DialRotate>());
  EXPECT_EQ(right.get_if<msg::DialRotate>()->delta, 50);
  const Msg down = (*c->r().on_drag_at)(false, 150, 140).get<Msg>();
  EXPECT_EQ(down.get_if<msg::DialRotate>()->delta, 0);  // vertical movement turns nothing
  EXPECT_FALSE((*c->r().on_drag_at)(true, 150, 140));

  m.dial_rotation = 80;
  // Delta 50 turns the dial by 10: 80 + 10 = 90, which wraps to 0. Delta −5 turns it by −1: 0 − 1
  // wraps to 89. That is one degree per five units of delta.
  m = step(std::move(m), right);
  EXPECT_EQ(m.dial_rotation, 0);  // 90 wraps to 0
  m = step(std::move(m), Msg(msg::DialRotate{-5}));
  EXPECT_EQ(m.dial_rotation, 89);
  m.zoom = 2;
  // `ResetView` puts the rotation back to 0 and the zoom back to 1 together.
  m = step(std::move(m), Msg(msg::ResetView{}));
  EXPECT_EQ(std::tuple(m.dial_rotation, m.zoom), std::tuple(0.0f, 1.0f));
}

// The sample chart's dial before and after a drag, as a user sees it; kept in the test folder.
TEST(DialPicture, SampleChartBeforeAndAfterADrag) {
  Model m;
  m.chart = engine::sample_chart();
  m.overlays = {model::OverlayKind::Topocentric};
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.chart_view = model::ChartView::Uraniano;
  for (const float rot : {0.0f, 37.5f}) {
    m.dial_rotation = rot;
    Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 760);
    const auto t = l.raster(720, 760);
    // The file names carry the rotation cut to an integer, giving `quorin-dial-0.png` and
    // `quorin-dial-37.png`.
    ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-dial-" + std::to_string(int(rot)) + ".png"));
    std::size_t drawn = 0;
    // Counts the pixels on row 400 that differ from the one at (2, 758). More than 300 of the 720
    // must differ for the dial to count as drawn.
    for (std::uint32_t x = 0; x < 720; ++x) drawn += t.at(x, 400) != t.at(2, 758);
    EXPECT_GT(drawn, 300u);
  }
}

}  // namespace dial_test
