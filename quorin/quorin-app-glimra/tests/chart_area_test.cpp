/*
 * Checks the central chart area: the canvas built by graphic_for, its context menu, clicks, drags
 * and backgrounds, the zoom label and controls, the mosaic of tabs, the view-kind selector and
 * several small conversion helpers. Each view is laid out through chrome_probe::Laid, and the
 * canvas is found as the node that both paints and takes drags. sample_model supplies the computed
 * sample chart in a single tab, and the mosaic tests add a copy of it. The last test paints the
 * whole area on the CPU for each theme and checks pixels of the result.
 */
#include "quorin_app_glimra/chrome/graficas.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chrome_probe.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_render/wheel.hpp"
#include "scene2d/raster.hpp"

namespace chart_area_test {

using namespace quorin_app_glimra;
using namespace quorin_app_glimra::chrome::graficas;
using glimra_compositor::MountedNode;
using model::Msg;

using chrome_probe::Laid;
using chrome_probe::typesetter;

// The canvas: the node with a painter and the full-size style inside the canvas box.
const MountedNode* canvas(const Laid& l) {
  // The painter together with a drag handler singles out the canvas among painted nodes.
  return l.find([](const MountedNode& n) { return n.paint && n.r().on_drag_at; });
}

// The area as the window places it: in a row between the docks (here none).
chrome::AppView in_row(chrome::AppView area) {
  chrome::AppView row;
  // Sized 100% × 100%, so the area is given the whole layout.
  row.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
  row.child(std::move(area));
  return row;
}

// Computes the render once and records it with the chart as the only tab.
model::Model sample_model() {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, {}, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  return m;
}

TEST(ChartArea, RightClickOpensTheMenuBesideTheLeftDock) {
  model::Model m = sample_model();
  m.nav_w = 240;
  // With nav_w 240, a click at (100, 50) opens the menu at x 346 when the left dock is open and at
  // x 340 when it is closed, always at y 110; context_menu_point must give the same point the
  // handler sends, numbered 43.
  for (const auto& [open, x] : {std::pair{true, 346.0f}, std::pair{false, 340.0f}}) {
    m.nav_open = open;
    Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true));
    const MountedNode* c = canvas(l);
    ASSERT_TRUE(c && c->r().on_right_click_at);
    const Msg msg = (*c->r().on_right_click_at)(100, 50).get<Msg>();
    ASSERT_TRUE(msg.is<model::msg::OpenContextMenu>());
    EXPECT_EQ(msg.number(), 43);
    EXPECT_EQ(msg.get_if<model::msg::OpenContextMenu>()->x, x);
    EXPECT_EQ(msg.get_if<model::msg::OpenContextMenu>()->y, 110.0f);
    EXPECT_EQ(context_menu_point(m, 100, 50), (std::pair{x, 110.0f}));
  }
}

TEST(ChartArea, ZoomLabelIsTheWholePercentageInsideItsBox) {
  const std::pair<float, std::string_view> cases[] = {
      {8.0f, "800%"},  {1.0f, "100%"},      {1.25f, "125%"},  {1.0f * 1.25f * 1.25f, "156%"}, {0.25f, "25%"},
      {0.892f, "89%"}, {1.404928f, "140%"}, {0.995f, "100%"}, {1.12f * 1.12f * 1.12f, "140%"}};
  // The label is the whole percentage after rounding: 1.25² = 1.5625 → 156%, 0.892 → 89%, 0.995 →
  // 100%, 1.12³ → 140%.
  for (const auto& [zoom, text] : cases) EXPECT_EQ(zoom_label(zoom), text) << zoom;
  model::Model m = sample_model();
  m.zoom = 1.0f * 1.25f * 1.25f;
  // Confirms that the float product is exactly 1.5625 before "156%" is looked for.
  EXPECT_EQ(m.zoom, 1.5625f);
  Laid l(zoom_controls(m, m.theme));
  EXPECT_TRUE(l.text("156%"));
  // Every label the zoom's range gives fits the 46-pixel box between − and +.
  for (float zoom = 0.25f; zoom <= 8.0f; zoom *= 1.12f)
    EXPECT_LE(glimra_text::text_width_with(typesetter(), zoom_label(zoom), 11), 46.0f) << zoom_label(zoom);
  EXPECT_GT(glimra_text::text_width_with(typesetter(), "89.200005%", 11), 46.0f);  // what it used to show
}

TEST(ChartArea, MosaicCellsHoldFixedCanvasesBelowTheirControls) {
  model::Model m = sample_model();
  // A second, identical tab, so the mosaic has two cells.
  m.tabs.push_back(m.tabs.front());
  m.tile_mode = true;
  Laid l(in_row(center_view(m, m.theme)));
  std::vector<glimra_layout::LayoutRect> canvases;
  for (const auto& n : l.mounted.nodes)
    if (n.paint && n.r().on_drag_at) canvases.push_back(l.rect(n));
  ASSERT_EQ(canvases.size(), 2u);
  for (const auto& r : canvases) {
    // Each mosaic cell holds a fixed 360 × 360 canvas.
    EXPECT_EQ(r.width, 360);
    EXPECT_EQ(r.height, 360);
  }
  const MountedNode* label = l.text("100%");  // the zoom label of the first cell
  ASSERT_TRUE(label);
  // The cell's zoom controls sit above its canvas.
  EXPECT_LT(l.rect(*label).y, canvases[0].y);
  EXPECT_TRUE(l.text("pestañas"));
  EXPECT_TRUE(l.text("Carta de muestra (Lima)"));
}

TEST(ChartArea, MosaicWithOneTabShowsTheSingleCanvas) {
  model::Model m = sample_model();
  m.tile_mode = true;
  Laid l(in_row(center_view(m, m.theme)), 1000, 860);
  const MountedNode* c = canvas(l);
  ASSERT_TRUE(c);
  const auto r = l.rect(*c);
  EXPECT_EQ(r.width, 1000);  // fills the body: no 360 cell
  EXPECT_GT(r.height, 600);
  EXPECT_TRUE(l.text("pestañas"));  // the switch names the mode it switches to
  m.tile_mode = false;
  Laid tabs(in_row(center_view(m, m.theme)));
  EXPECT_TRUE(tabs.text("mosaico"));
}

TEST(ChartArea, SelectorMarksTheCurrentKindAndEmitsItsNumber) {
  model::Model m = sample_model();
  m.chart_view = model::ChartView::Esfera25D;
  Laid l(in_row(center_view(m, m.theme)));
  // Eight view kinds; only the current one, index 4 (Esfera25D), has a background, and every
  // segment sends message number 92.
  for (std::size_t k = 0; k < 8; ++k) {
    const MountedNode* seg = l.find([&](const MountedNode& n) {
      return n.on_click && n.on_click.get<Msg>().is<model::msg::SetChartView>() &&
             n.on_click.get<Msg>().get_if<model::msg::SetChartView>()->view == static_cast<model::ChartView>(k);
    });
    ASSERT_TRUE(seg) << k;
    EXPECT_EQ(seg->background.has_value(), k == 4) << k;
    EXPECT_EQ(seg->on_click.get<Msg>().number(), 92);
  }
}

TEST(ChartArea, WheelClickPicksTheBodyAndDragPans) {
  model::Model m = sample_model();
  quorin_render::draw::CompositionOpts o;
  o.size = 720;
  o.palette = graphics_palette(m);
  // Hit points are in the 720-pixel wheel space the canvas is given.
  const auto hits = quorin_render::draw::compose_wheel_with_hits(m.render, o).second.hits;
  ASSERT_FALSE(hits.empty());
  Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true), 720, 800);
  const MountedNode* c = canvas(l);
  ASSERT_TRUE(c && c->paint && c->r().on_click_at);
  const auto r = l.rect(*c);
  scene2d::Scene scene;
  (*c->paint)(scene, typesetter(), r);
  // The wheel is scaled by s = min(w, h)/720 and centred, so a hit at (hx, hy) lies at (ox + hx·s,
  // oy + hy·s) in node coordinates.
  const float s = std::min(r.width, r.height) / 720.0f;
  const float ox = (r.width - 720 * s) / 2, oy = (r.height - 720 * s) / 2;
  const Msg pick = (*c->r().on_click_at)(ox + hits[0].x * s, oy + hits[0].y * s).get<Msg>();
  ASSERT_TRUE(pick.is<model::msg::PickBody>());
  EXPECT_EQ(pick.get_if<model::msg::PickBody>()->key, hits[0].key);
  // The press began a drag there: the next positions come back as movements, the end as nothing.
  const Msg pan = (*c->r().on_drag_at)(false, ox + hits[0].x * s + 5, oy + hits[0].y * s - 3).get<Msg>();
  ASSERT_TRUE(pan.is<model::msg::Pan>());
  EXPECT_NEAR(pan.get_if<model::msg::Pan>()->dx, 5, 1e-3);
  EXPECT_NEAR(pan.get_if<model::msg::Pan>()->dy, -3, 1e-3);
  // Ending the drag returns no message.
  EXPECT_FALSE((*c->r().on_drag_at)(true, 0, 0));
}

TEST(ChartArea, BackgroundsFollowPrintThenTheme) {
  model::Model m;
  // Print mode wins over the theme: print gives white, otherwise dark gives (14, 15, 22) and light
  // gives (245, 246, 250); the palette is chosen in the same order.
  const struct {
    bool print, dark;
    quorin_render::draw::Rgba want;
  } cases[] = {
      {true, true, {1, 1, 1, 1}},
      {false, true, {14 / 255.0f, 15 / 255.0f, 22 / 255.0f, 1}},
      {false, false, {245 / 255.0f, 246 / 255.0f, 250 / 255.0f, 1}},
  };
  for (const auto& c : cases) {
    m.cfg.print_mode = c.print;
    m.cfg.theme_dark = c.dark;
    const auto bg = canvas_background(m);
    EXPECT_NEAR(bg.r, c.want.r, 1e-6);
    EXPECT_NEAR(bg.g, c.want.g, 1e-6);
    EXPECT_NEAR(bg.b, c.want.b, 1e-6);
    EXPECT_EQ(bg.a, 1.0f);
    EXPECT_EQ(graphics_palette(m), c.print  ? quorin_render::palette::Palette::print()
                                   : c.dark ? quorin_render::palette::Palette::dark()
                                            : quorin_render::palette::Palette::light());
  }
}

TEST(ChartArea, SmallRules) {
  // sphere_distance falls as the zoom grows: 0.25 → 9, 1 → 3, 8 → 1.7.
  EXPECT_EQ(sphere_distance(0.25f), 9.0f);
  EXPECT_EQ(sphere_distance(8.0f), 1.7f);
  EXPECT_EQ(sphere_distance(1.0f), 3.0f);
  // Only the exact lowercase keys are renamed; any other spelling passes through unchanged.
  EXPECT_EQ(canon_glyph("mean_node"), "north_node");
  EXPECT_EQ(canon_glyph("descending_node"), "south_node");
  EXPECT_EQ(canon_glyph("Mean_Node"), "Mean_Node");
  // graticule(5, 2, 4) pairs 5 with ten times each index from 2 through 4; a start past the end
  // gives an empty list.
  EXPECT_EQ(graticule(5, 2, 4), (std::vector<std::pair<double, double>>{{5, 20}, {5, 30}, {5, 40}}));
  EXPECT_TRUE(graticule(5, 4, 3).empty());
  EXPECT_EQ(sphere_yaw_pitch({0, 0, 0, 0}), (std::pair{0.0f, 0.0f}));  // no usable direction
  // A round trip through yaw_pitch_to_orient recovers yaw 26 and pitch −64.
  const auto [yaw, pitch] = sphere_yaw_pitch(model::yaw_pitch_to_orient(26, -64));
  EXPECT_NEAR(yaw, 26, 1e-3);
  EXPECT_NEAR(pitch, -64, 1e-3);
  // rgba_of clamps each channel into [0, 1] and rounds it to a multiple of 1/255: 0.5·255 = 127.5
  // → 128, 1.2 → 1, −0.1 → 0, 0.999·255 ≈ 254.7 → 255.
  const auto c = rgba_of({0.5f, 1.2f, -0.1f, 0.999f});
  EXPECT_EQ(c, (quorin_render::draw::Rgba{128 / 255.0f, 1, 0, 1}));
}

TEST(ChartArea, LaterViewKindsShowOneLine) {
  model::Model m = sample_model();
  // Cielo with no astro state has no canvas, only a line that begins with its kViewLabels entry.
  for (auto v : {model::ChartView::Cielo}) {
    m.chart_view = v;
    Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true));
    EXPECT_FALSE(canvas(l));
    const MountedNode* line = l.find([](const MountedNode& n) { return n.text != nullptr; });
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text->text.starts_with(kViewLabels[static_cast<std::size_t>(v)]));
  }
}

// The map: a painted, draggable node above its legend; the 3D sphere: a GPU-painted node with its
// labels painted over it, dragged like the 2.5D sphere.
TEST(ChartArea, MapAndGpuSphereNodes) {
  model::Model m = sample_model();
  m.chart_view = model::ChartView::Carto;
  {
    Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true));
    ASSERT_TRUE(canvas(l));
    const MountedNode* legend = l.find([](const MountedNode& n) { return n.text != nullptr; });
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->text->text.starts_with("MC "));
  }
  m.chart_view = model::ChartView::Esfera3d;
  Laid l(graphic_for(m, m.chart, m.render, 720, m.theme, true));
  // The 3D sphere is found by its GPU painter; over_painter draws the labels and on_drag_at turns
  // it.
  const MountedNode* sphere = l.find([](const MountedNode& n) { return n.r().gpu_painter != nullptr; });
  ASSERT_TRUE(sphere);
  EXPECT_TRUE(sphere->r().over_painter);
  EXPECT_TRUE(sphere->r().on_drag_at);
}

}  // namespace chart_area_test

namespace chart_area_test {

// The whole area painted and rasterised on the CPU, as a user would see it, in each theme; the
// pictures are kept in the test folder for looking at.
TEST(ChartAreaPicture, WheelIsDrawnOnTheThemeBackground) {
  struct Case {
    std::string_view theme;
    bool dark, print;
    std::uint32_t ground;
  };
  // The grounds packed with alpha in the top byte: the same dark and light colours
  // canvas_background gives, and white for Print even though its theme_dark is set.
  const Case cases[] = {
      {"Dark", true, false, 0xff0e0f16u},
      {"Light", false, false, 0xfff5f6fau},
      {"Print", true, true, 0xffffffffu},
  };
  for (const Case& c : cases) {
    model::Model m = sample_model();
    m.theme = *glimra_theme::Theme::by_name(c.theme);
    m.cfg.theme_dark = c.dark;
    m.cfg.print_mode = c.print;
    Laid l(in_row(center_view(m, m.theme)), 1200, 860);
    scene2d::Scene scene;
    // Paints every mounted node into one scene, as the window would.
    glimra_compositor::paint_range(scene, l.mounted.nodes, l.layout, &typesetter(), {}, {}, 0, l.mounted.nodes.size(),
                                   {});
    scene2d::RasterTarget t;
    t.resize(1200, 860);
    scene2d::rasterize(scene, t, scene2d::Color{0, 0, 0, 1});
    ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-chart-area-" + std::string(c.theme) + ".png"));
    const auto r = l.rect(*canvas(l));
    // A pixel 5 px in from the canvas's bottom-left corner lies outside the wheel and must equal
    // the ground exactly.
    EXPECT_EQ(t.at(static_cast<std::uint32_t>(r.x + 5), static_cast<std::uint32_t>(r.y + r.height - 5)), c.ground)
        << c.theme;
    // The wheel: many pixels of the canvas's middle row differ from the ground.
    std::size_t drawn = 0;
    const auto y = static_cast<std::uint32_t>(r.y + r.height / 2);
    // Counts pixels of the canvas's middle row that differ from the ground.
    for (std::uint32_t x = static_cast<std::uint32_t>(r.x); x < r.x + r.width; ++x) drawn += t.at(x, y) != c.ground;
    EXPECT_GT(drawn, 100u) << c.theme;
  }
}

}  // namespace chart_area_test
