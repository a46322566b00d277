// The whole window laid out and painted headless, then driven the way the runtime drives it: the
// chart views stay inside their rectangles at any zoom and pan, the wheel reaches the chart only
// over it, the tool dock and the print sheet scroll over all they hold, and every segment of the
// settings and the chart area can be clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "chrome_probe.hpp"
#include "glimra_compositor/capas.hpp"
#include "glimra_compositor/hit.hpp"
#include "glimra_text/typesetter.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/services/astro.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "quorin_corpus/corpus.hpp"

namespace chart_input_test {

using namespace quorin_app_glimra;
using chrome_probe::Laid;
using chrome_probe::typesetter;
using glimra_compositor::MountedNode;
using glimra_layout::LayoutRect;
using model::Msg;
namespace hit = glimra_compositor::hit;
namespace msg = model::msg;

model::Model sample_model(std::vector<model::OverlayKind> overlays = model::default_overlays()) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.overlays = std::move(overlays);
  m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  return m;
}

model::Model step(model::Model m, Msg message) {
  auto handle = glimra_ui::Handle<Msg>::inert();
  return Quorin::update(std::move(m), std::move(message), handle);
}

// The window as the runtime lays it out, painted once: the painters leave in the model's cells
// what they would leave in the running program's.
struct Window : Laid {
  Window(const model::Model& m, float w, float h) : Laid(Quorin::view(m), w, h) {
    scene2d::Scene scene;
    glimra_compositor::paint_range(scene, mounted.nodes, layout, &typesetter(), {}, {}, 0, mounted.nodes.size(), {});
  }
  const MountedNode* chart_body() const {
    return find([&](const MountedNode& n) { return n.clip && n.paint && rect(n).x > 250 && rect(n).y > 80; });
  }
  // What one wheel turn produces: the scroll chain under the point, then the application.
  std::vector<Msg> wheel(const model::Model& m, float x, float y, float dx, float dy) const {
    std::vector<Msg> out;
    const auto chain = hit::hit_test_scroll_chain(mounted.nodes, layout, x, y);
    for (auto& b : hit::consume_scroll_chain(mounted.nodes, chain, dx, dy)) out.push_back(b.get<Msg>());
    if (out.empty()) {
      if (auto r = Quorin::on_wheel(m, dx, dy, x, y, {})) out.push_back(std::move(*r));
    }
    return out;
  }
  bool inside(const LayoutRect& outer, const LayoutRect& r) const {
    return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.x + r.width <= outer.x + outer.width + 0.5f &&
           r.y + r.height <= outer.y + outer.height + 0.5f;
  }
};

scene2d::RasterTarget picture(const model::Model& m) { return Window(m, 1200, 860).raster(1200, 860); }

bool contains(const LayoutRect& r, float x, float y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The canvas of the view shown: the painted node that takes drags.
LayoutRect canvas_rect(const Laid& l) {
  const MountedNode* c = l.find([](const MountedNode& n) { return n.paint && n.r().on_drag_at; });
  EXPECT_NE(c, nullptr);
  return c ? l.rect(*c) : LayoutRect{};
}

TEST(ChartInput, EveryViewDrawsInsideItsCanvasAtAnyZoomAndPan) {
  model::Model m = sample_model();
  auto astro = astroview::compute_astro(m.chart, false);
  ASSERT_TRUE(astro) << astro.error();
  m.astro = std::make_shared<const astroview::AstroState>(std::move(*astro));
  using V = model::ChartView;
  for (const V view : {V::Estandar, V::Uraniano, V::Armonica, V::Carto, V::Esfera25D, V::Cielo}) {
    m.chart_view = view;
    m.zoom = 1.0f;
    m.pan = {0.0f, 0.0f};
    const Window plain(m, 1200, 860);  // the first frame measures what the next ones read
    const LayoutRect canvas = canvas_rect(plain);
    // The zoom label's 46 × 24 box between − and +.
    LayoutRect label{};
    if (const MountedNode* t = plain.text("100%")) {
      const LayoutRect r = plain.rect(*t);
      label = {r.x + r.width / 2 - 23, r.y + r.height / 2 - 12, 46, 24};
    }
    const auto before = picture(m);
    m.zoom = 8.0f;
    m.pan = {260.0f, -180.0f};
    const auto after = picture(m);
    std::size_t outside = 0, changed = 0;
    for (std::uint32_t y = 0; y < 860; ++y)
      for (std::uint32_t x = 0; x < 1200; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const bool differs = before.at(x, y) != after.at(x, y);
        if (contains(canvas, px, py)) {
          changed += differs;
        } else if (differs && !contains(label, px, py)) {
          ++outside;
        }
      }
    EXPECT_EQ(outside, 0u) << "view " << static_cast<int>(view);
    EXPECT_GT(changed, 1000u) << "view " << static_cast<int>(view);
  }
}

TEST(ChartInput, SphereLabelsInTheOverLayerStayOnTheCanvas) {
  model::Model m = sample_model();
  m.chart_view = model::ChartView::Esfera3d;
  // From zoom 1.3 on, labels near the sphere's rim project past the canvas's edges.
  for (const float zoom : {1.0f, 1.3f, 1.5f, 8.0f}) {
    m.zoom = zoom;
    const Laid l(Quorin::view(m), 1200, 860);
    const MountedNode* sphere = l.find([](const MountedNode& n) { return n.r().gpu_painter && n.r().over_painter; });
    ASSERT_NE(sphere, nullptr);
    const LayoutRect r = l.rect(*sphere);
    scene2d::Scene over;
    ASSERT_TRUE(glimra_compositor::paint_over_at(over, l.mounted.nodes, l.layout, typesetter(), 0, 0));
    scene2d::RasterTarget t;
    t.resize(1200, 860);
    scene2d::rasterize(over, t, scene2d::Color{0, 0, 0, 0});
    std::size_t in = 0, out = 0;
    for (std::uint32_t y = 0; y < 860; ++y)
      for (std::uint32_t x = 0; x < 1200; ++x)
        if (t.at(x, y) != 0) (contains(r, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? in : out) += 1;
    EXPECT_EQ(out, 0u) << "zoom " << zoom;
    if (zoom <= 1.5f) {
      EXPECT_GT(in, 100u) << "zoom " << zoom;
    }
  }
}

TEST(ChartInput, TheWheelZoomsOnlyOverTheChartAndEndsAtAScrollersEnd) {
  model::Model m = sample_model();
  Window w(m, 1200, 860);
  const MountedNode* body = w.chart_body();
  ASSERT_NE(body, nullptr);
  const LayoutRect b = w.rect(*body);
  EXPECT_TRUE(chrome::graficas::over_chart_body(m, b.x + b.width / 2, b.y + b.height / 2));

  // Over the chart: a zoom, with ctrl a pan.
  auto zoom = w.wheel(m, b.x + b.width / 2, b.y + b.height / 2, 0, -1);
  ASSERT_EQ(zoom.size(), 1u);
  EXPECT_TRUE(zoom[0].is<msg::Zoom>());
  EXPECT_TRUE(Quorin::on_wheel(m, 0, 1, b.x + 10, b.y + 10, {false, true, false, false})->is<msg::Pan>());

  // Forty notches down and up over the tool dock, the tree and the bars: the dock scrolls, the
  // rest goes nowhere, vertical or horizontal.
  for (const auto& [x, y] : {std::pair{1000.0f, 500.0f}, std::pair{100.0f, 500.0f}, std::pair{500.0f, 849.0f},
                             std::pair{500.0f, 15.0f}, std::pair{500.0f, 72.0f}})
    for (const auto& [dx, dy] : {std::pair{0.0f, 40.0f}, std::pair{0.0f, -40.0f}, std::pair{1.0f, 0.0f}})
      for (const Msg& out : w.wheel(m, x, y, dx, dy))
        EXPECT_FALSE(out.is<msg::Zoom>() || out.is<msg::ZoomAt>() || out.is<msg::Pan>())
            << "at " << x << "," << y << ": " << out.number();

  // Over the print sheet, nothing zooms: at its end a notch goes nowhere.
  m.chart_view = model::ChartView::Impresion;
  Window sheet(m, 1200, 860);
  for (const float dy : {-1.0f, 40.0f, -40.0f})
    for (const Msg& out : sheet.wheel(m, b.x + b.width / 2, b.y + b.height / 2, 0, dy))
      EXPECT_TRUE(out.is<msg::PrintScroll>()) << out.number();
}

// The last text of the dock's stack, once scrolled to the end, is inside the scroll's viewport,
// and the viewport ends above the status bar.
TEST(ChartInput, EveryLongPanelScrollsToItsEnd) {
  using P = model::ToolPanel;
  model::Model m = sample_model({model::OverlayKind::Lots, model::OverlayKind::FixedStars,
                                 model::OverlayKind::Midpoints, model::OverlayKind::Topocentric});
  if (auto corpus = quorin_corpus::Corpus::desde_texto(quorin_corpus::corpus_ejemplo())) m.corpus = std::move(*corpus);
  m.dock_right_active = model::DockItem::Analisis;
  for (const P panel : {P::BoxGraph, P::Lotes, P::EstrellasFijas, P::PuntosMedios, P::Corpus, P::Diagnostico}) {
    m.expanded_panels = {panel};
    m.tools_scroll = 0;
    {
      Window first(m, 1200, 860);  // measures the stack and the viewport
    }
    m = step(std::move(m), msg::ToolsScroll{1e6f});
    Window w(m, 1200, 860);
    const MountedNode* outer = w.find([&](const MountedNode& n) { return n.r().on_scroll_take && w.rect(n).x >= 800; });
    ASSERT_NE(outer, nullptr);
    const LayoutRect viewport = w.rect(*outer);
    EXPECT_LE(viewport.y + viewport.height, 860.0f - 22.0f + 0.5f);
    const auto i = static_cast<std::size_t>(outer - w.mounted.nodes.data());
    const MountedNode* last = nullptr;
    for (std::size_t j = i; j < outer->subtree_end; ++j)
      if (w.mounted.nodes[j].text) last = &w.mounted.nodes[j];
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(w.inside(viewport, w.rect(*last)))
        << "panel " << static_cast<int>(panel) << ": the last text at y " << w.rect(*last).y << ", viewport ends at "
        << viewport.y + viewport.height;
  }
}

// A click at the middle of every segment lands on that segment, at the default dock width, in
// windows 1200 and 1400 wide: the settings' three controls and the chart area's view selector.
TEST(ChartInput, EverySegmentCanBeClicked) {
  model::Model m = sample_model();
  m.dock_right_active = model::DockItem::Sistema;
  for (const float width : {1200.0f, 1400.0f})
    for (const auto& panels :
         {std::vector{model::ToolPanel::Configuracion}, std::vector{model::ToolPanel::Rectificador}}) {
      m.expanded_panels = panels;
      const Window w(m, width, 860);
      std::size_t segments = 0;
      for (std::size_t i = 0; i < w.mounted.nodes.size(); ++i) {
        const MountedNode& n = w.mounted.nodes[i];
        if (!n.on_click) continue;
        const Msg& mine = n.on_click.get<Msg>();
        if (!(mine.is<msg::SetHouseSystem>() || mine.is<msg::SetTheme>() || mine.is<msg::SetHarmonic>() ||
              mine.is<msg::SetChartView>() || mine.is<msg::SetDirectionKey>()))
          continue;
        ++segments;
        const LayoutRect r = w.rect(n);
        const auto at =
            hit::hit_test_pred(w.mounted.nodes, w.layout, r.x + r.width / 2, r.y + r.height / 2, hit::Pred::Click);
        EXPECT_EQ(at, i) << "segment " << segments << " of a window " << width << " wide, at x " << r.x;
        EXPECT_LE(r.x + r.width, width) << "segment " << segments;
      }
      EXPECT_EQ(segments, panels[0] == model::ToolPanel::Configuracion ? 8u + 3 + 5 + 8 : 8u + 2);
    }
}

TEST(ChartInput, ThePrintSheetScrollsToEachEdge) {
  model::Model m = sample_model();
  m.chart_view = model::ChartView::Impresion;
  {
    Window first(m, 1200, 860);
  }
  const auto page = [](const Laid& l) {
    return l.find([](const MountedNode& n) {
      return n.background && *n.background == glimra_compositor::Color{1, 1, 1, 1} && !n.text;
    });
  };
  const auto sheet = [](const Window& w) {
    return w.rect(*w.find([&](const MountedNode& n) { return n.r().on_scroll_take && n.paint; }));
  };
  // The chart area between both docks is narrower than the page: its left edge shows first.
  Window left(m, 1200, 860);
  const LayoutRect v = sheet(left);
  ASSERT_LT(v.width, chrome::impresion::kPageWidth);
  EXPECT_GE(left.rect(*page(left)).x, v.x);

  // A horizontal notch scrolls it sideways; the far right shows its right edge, the bottom its end.
  const auto sideways = left.wheel(m, v.x + v.width / 2, v.y + v.height / 2, 1, 0);
  ASSERT_EQ(sideways.size(), 1u);
  ASSERT_TRUE(sideways[0].is<msg::PrintScroll>());
  EXPECT_EQ(sideways[0].get_if<msg::PrintScroll>()->dx, 48.0f);
  m = step(std::move(m), msg::PrintScroll{1e6f, 1e6f});
  Window right(m, 1200, 860);
  const LayoutRect p = right.rect(*page(right));
  EXPECT_LE(p.x + p.width, v.x + v.width);
  EXPECT_LE(p.y + p.height, v.y + v.height - 10);  // above the sideways bar
  EXPECT_GE(p.y + p.height, v.y + v.height - 30);

  // Wide enough, nothing scrolls sideways and the page is centred as before.
  m.nav_open = false;
  m.tools_open = false;
  m = step(std::move(m), msg::PrintScroll{0, 1e6f});
  {
    Window wide(m, 1200, 860);
  }
  Window wide(m, 1200, 860);
  const LayoutRect pw = wide.rect(*page(wide)), vw = sheet(wide);
  EXPECT_NEAR(pw.x + pw.width / 2, vw.x + vw.width / 2, 1.0f);
  EXPECT_TRUE(wide.wheel(m, vw.x + 100, vw.y + 100, 1, 0).empty());
}

// Every aspect of the sample chart is on the printed page: each row of the grid carries the
// natal and the topocentric orb of one pair.
TEST(ChartInput, ThePrintedPageHoldsEveryAspect) {
  const model::Model m = sample_model();
  std::size_t summaries = 0;
  for (const auto& s : m.render.aspect_summary) summaries += s.layer == "natal" || s.layer == "topocentric";
  EXPECT_EQ(summaries, 33u);
  const Laid page(chrome::impresion::print_page_content(m), 616, 100000);
  const std::size_t orbs = page.count([](const MountedNode& n) {
    return n.text && n.text->text.ends_with("'") && n.text->text.find("°") != std::string::npos &&
           n.text->size == 10.0f;
  });
  EXPECT_EQ(orbs, summaries);
  const LayoutRect root = page.rect(page.mounted.nodes.front());
  for (const auto& n : page.mounted.nodes) {
    if (!n.text) continue;
    EXPECT_LE(page.rect(n).y + page.rect(n).height, root.y + root.height) << n.text->text;
  }
}

}  // namespace chart_input_test
