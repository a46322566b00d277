// The rectification panel: its texts, what its buttons send (through the update where the model
// changes), the caps on its lists, and the profile curve's mapping.
#include "quorin_app_glimra/panels/rectificar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chrome_probe.hpp"
#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/ops/rectify_ops.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_engine/entry.hpp"
#include "scene2d/raster.hpp"
#include "support.hpp"

namespace rectificar_test {

using namespace quorin_app_glimra;
using chrome::rectificar::rectify_view;
using chrome_probe::Laid;
using model::Model;
using model::Msg;
namespace msg = model::msg;
namespace rc = chrome::rectificar;

const glimra_theme::Theme& theme() {
  static const glimra_theme::Theme th = glimra_theme::Theme::default_theme();
  return th;
}

TEST(RectifyPanel, Texts) {
  EXPECT_EQ(rc::nudge_label(0), "Jog de hora — offset +0 min");
  EXPECT_EQ(rc::nudge_label(-70), "Jog de hora — offset -70 min");
  EXPECT_EQ(rc::best_line(-95, 0.5f), "mejor: -95 s  (-1 min 35 s)  ·  error 0.500");
  EXPECT_EQ(rc::best_line(0, 2.0f), "mejor: +0 s  (+0 min 00 s)  ·  error 2.000");
  EXPECT_EQ(rc::best_line(-30, 1.0f), "mejor: -30 s  (+0 min 30 s)  ·  error 1.000");
  EXPECT_EQ(rc::best_line(7200, 1.0f), "mejor: +7200 s  (+120 min 00 s)  ·  error 1.000");
}

TEST(RectifyPanel, RectifyNeedsAnEventAndButtonsCarryTheirIndex) {
  Model m;
  {
    Laid l(rectify_view(m, theme()));
    ASSERT_NE(l.text("Rectificar"), nullptr);
    EXPECT_EQ(l.clickable_around(l.text("Rectificar")), nullptr);
    EXPECT_TRUE(l.click_on("+ evento").is<msg::AddRectEvent>());
    EXPECT_EQ(l.text("mejor: +0 s  (+0 min 00 s)  ·  error 0.000"), nullptr);  // no result, no line
  }
  m.rect_events = {25.0, 40.0};
  Laid l(rectify_view(m, theme()));
  EXPECT_TRUE(l.click_on("Rectificar").is<msg::RunRectify>());
  EXPECT_NE(l.text("40.0 a"), nullptr);
  const auto remove = l.click_on("quitar");  // the first row's
  ASSERT_TRUE(remove.is<msg::RemoveRectEvent>());
  EXPECT_EQ(remove.get_if<msg::RemoveRectEvent>()->index, 0u);
  std::size_t seconds = 0;
  for (const auto& n : l.mounted.nodes) {
    if (!n.text || n.text->text != "+0.1") continue;
    const Msg sent = l.clickable_around(&n)->on_click.get<Msg>();
    ASSERT_TRUE(sent.is<msg::AdjustRectEvent>());
    EXPECT_EQ(sent.get_if<msg::AdjustRectEvent>()->index, seconds++);
    EXPECT_EQ(sent.get_if<msg::AdjustRectEvent>()->delta, 0.1);
  }
  EXPECT_EQ(seconds, 2u);
  const auto ptolemy = l.click_on("Ptolomeo");
  ASSERT_TRUE(ptolemy.is<msg::SetDirectionKey>());
  EXPECT_FALSE(ptolemy.get_if<msg::SetDirectionKey>()->value);
}

class RectifyPanelUpdate : public app_test::ConfigFolderTest {
 protected:
  Model step(Model m, Msg msg) { return Quorin::update(std::move(m), std::move(msg), handle_); }
  glimra_ui::Handle<Msg> handle_ = glimra_ui::Handle<Msg>::mapped([](Msg) {});
};

TEST_F(RectifyPanelUpdate, NudgesAndClampedEvents) {
  Model m;
  // The click is read from the view before the model is handed over (argument order is unspecified).
  const auto click = [&](const char* label) { return Laid(rectify_view(m, theme())).click_on(label); };
  for (const char* label : {"-60", "-10"}) {
    Msg msg = click(label);
    m = step(std::move(m), std::move(msg));
  }
  EXPECT_NE(Laid(rectify_view(m, theme())).text("Jog de hora — offset -70 min"), nullptr);
  Msg zero = click("0");
  m = step(std::move(m), std::move(zero));
  EXPECT_EQ(m.time_offset, 0);

  m.rect_events = {0.05, 119.5};
  m = step(std::move(m), Msg(msg::AdjustRectEvent{0, -0.1}));
  m = step(std::move(m), Msg(msg::AdjustRectEvent{1, 1.0}));
  EXPECT_EQ(m.rect_events, (std::vector<double>{0.0, 120.0}));
}

TEST_F(RectifyPanelUpdate, ArcKeyRecomputesShownTriggersOnly) {
  Model m;
  m.chart = engine::sample_chart();
  // With no triggers shown, the key is only stored.
  m = step(std::move(m), Msg(msg::SetDirectionKey{false}));
  EXPECT_FALSE(m.rect_flag);
  EXPECT_TRUE(m.triggers.empty());
  EXPECT_TRUE(m.directions.empty());

  m = step(std::move(m), Msg(msg::ComputeTriggers{}));
  ASSERT_FALSE(m.triggers.empty());
  auto with = [&](const char* key) {
    return quorin_engine::compose(m.chart, 0, {quorin_engine::PipelineRequest::PrimaryDirections{key, 30.0}})
        ->rq_triggers;
  };
  ASSERT_NE(with("ptolemy"), with("naibod"));  // the keys give different triggers here
  EXPECT_EQ(m.triggers, with("ptolemy"));
  m = step(std::move(m), Msg(msg::SetDirectionKey{true}));
  EXPECT_EQ(m.triggers, with("naibod"));
}

TEST(RectifyPanel, ResultTriggersAndDirectionsAreCapped) {
  Model m;
  m.rect_result = quorin_engine::rectify::Rectificacion{{{-60, 2.0f}, {0, 1.0f}, {60, 3.0f}}, -95, 0.5f};
  for (int i = 0; i < 30; ++i)
    m.triggers.push_back({"sun", "moon", 10, 12, 1.5f, quorin_render::RqDirection::Converse, true});
  for (int i = 0; i < 55; ++i) m.directions.push_back({"mars", "asc", "conjunction", 30.0, 30.5});
  Laid l(rectify_view(m, theme()));
  EXPECT_NE(l.text("mejor: -95 s  (-1 min 35 s)  ·  error 0.500"), nullptr);
  EXPECT_TRUE(l.click_on("Aplicar al nacimiento").is<msg::ApplyRectify>());
  EXPECT_TRUE(l.click_on("ver triggers").is<msg::ComputeTriggers>());
  EXPECT_EQ(l.texts("convergencia"), 24u);
  EXPECT_EQ(l.texts("C"), 24u);
  EXPECT_EQ(l.texts("1.50°"), 24u);
  EXPECT_NE(l.text("Direcciones primarias topocéntricas (55)"), nullptr);
  EXPECT_EQ(l.texts("conjunction"), 40u);
  EXPECT_EQ(l.texts("30.5 a"), 40u);
  EXPECT_NE(l.text("Triggers RQ — edad 30.0 a"), nullptr);
  // The profile box paints on its background.
  EXPECT_TRUE(l.find([](const glimra_compositor::MountedNode& n) { return static_cast<bool>(n.paint); }));
}

TEST(RectifyPanel, ProfileMapping) {
  // Fewer than two usable points: nothing over the background.
  EXPECT_FALSE(rc::profile_strokes({}, 0, 0, 0, 100, 56));
  EXPECT_FALSE(rc::profile_strokes({{0, 1}}, 0, 0, 0, 100, 56));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(rc::profile_strokes({{0, 1}, {nan, 2}, {60, nan}}, 0, 0, 0, 100, 56));

  // Offsets -60..60 over 100 - 8 px from x + 4; errors 1..3 over 56 - 8 px, larger lower.
  const auto s = rc::profile_strokes({{-60, 2}, {nan, 9}, {0, 1}, {60, 3}}, 0, 10, 20, 100, 56);
  ASSERT_TRUE(s);
  using P = std::pair<float, float>;
  EXPECT_EQ(s->curve, (std::vector<P>{{14, 48}, {60, 24}, {106, 72}}));
  EXPECT_EQ(s->marker_top, (P{60, 20}));
  EXPECT_EQ(s->marker_bottom, (P{60, 76}));

  // Equal values: the spans are raised, nothing divides by zero.
  const auto flat = rc::profile_strokes({{5, 1}, {5, 1}}, 5, 0, 0, 4, 4);
  ASSERT_TRUE(flat);
  for (const auto& [x, y] : flat->curve) {
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
  }
}

}  // namespace rectificar_test

namespace rectificar_test {

// The panel after a real sweep and trigger search on the sample chart, rasterised as a user sees it
// in the dock's width; the picture is kept in the test folder.
TEST_F(RectifyPanelUpdate, PictureAfterASweep) {
  Model m;
  m.chart = engine::sample_chart();
  m.rect_events = {30.0, 41.5};
  rectify_ops::run_rectify(m);
  rectify_ops::compute_triggers(m);
  ASSERT_TRUE(m.rect_result);
  Laid l(rectify_view(m, theme()), 360, 1400);
  const auto t = l.raster(360, 1400);
  ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-rectify-panel.png"));
  // The curve: inside the profile box some pixels differ from the box's ground.
  const auto* box = l.find([](const glimra_compositor::MountedNode& n) { return static_cast<bool>(n.paint); });
  ASSERT_TRUE(box);
  const auto r = l.rect(*box);
  const auto ground = t.at(static_cast<std::uint32_t>(r.x + 2), static_cast<std::uint32_t>(r.y + r.height - 2));
  std::size_t drawn = 0;
  for (auto y = static_cast<std::uint32_t>(r.y + 4); y < r.y + r.height - 4; ++y)
    for (auto x = static_cast<std::uint32_t>(r.x + 4); x < r.x + r.width - 4; ++x) drawn += t.at(x, y) != ground;
  EXPECT_GT(drawn, 100u);
}

}  // namespace rectificar_test
