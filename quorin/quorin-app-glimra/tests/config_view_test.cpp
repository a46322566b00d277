// The settings panel: which segment each control selects and what its controls send.
#include <gtest/gtest.h>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/panels/config.hpp"

namespace config_view_test {

using namespace quorin_app_glimra;
using chrome::config::config_view;
using chrome_probe::Laid;
namespace msg = model::msg;

// One default theme is built on the first call and the same reference is handed to every
// `config_view` call in these tests.
const glimra_theme::Theme& theme() {
  static const glimra_theme::Theme th = glimra_theme::Theme::default_theme();
  return th;
}

TEST(ConfigPanel, SegmentsFollowTheModel) {
  struct Case {
    std::uint32_t harmonic;
    std::size_t segment;
  };
  // Harmonics 1, 4, 5, 7 and 9 get segments 0 to 4 in that order. Harmonics 6 and 8 have no
  // segment of their own and read as segment 0, the same as harmonic 1.
  for (const Case& c : {Case{1, 0}, Case{4, 1}, Case{5, 2}, Case{6, 0}, Case{7, 3}, Case{8, 0}, Case{9, 4}})
    EXPECT_EQ(chrome::config::harmonic_segment(c.harmonic), c.segment) << c.harmonic;
  model::QuorinConfig cfg;
  cfg.theme_dark = true;
  cfg.print_mode = true;
  // Print mode wins over the dark flag, giving segment 2 either way. Without print mode, dark
  // gives 0 and light gives 1.
  EXPECT_EQ(chrome::config::theme_segment(cfg), 2u);
  cfg.theme_dark = false;
  EXPECT_EQ(chrome::config::theme_segment(cfg), 2u);
  cfg.print_mode = false;
  EXPECT_EQ(chrome::config::theme_segment(cfg), 1u);
  cfg.theme_dark = true;
  EXPECT_EQ(chrome::config::theme_segment(cfg), 0u);
}

TEST(ConfigPanel, ControlsSendTheirMessages) {
  model::Model m;
  // The panel is built from harmonic 6 and no overlays. With that model the instant and place
  // lines below are expected to show their computing text exactly once each.
  m.harmonic = 6;
  m.overlays.clear();
  Laid l(config_view(m, theme()));
  const auto h1 = l.click_on("H1");
  ASSERT_TRUE(h1.is<msg::SetHarmonic>());
  EXPECT_EQ(h1.get_if<msg::SetHarmonic>()->harmonic, 1);
  const auto topo = l.click_on("Topo");
  ASSERT_TRUE(topo.is<msg::SetHouseSystem>());
  EXPECT_EQ(topo.get_if<msg::SetHouseSystem>()->index, 7u);
  EXPECT_EQ(l.texts("instante: calculando…"), 1u);
  EXPECT_EQ(l.texts("lugar: calculando…"), 1u);
  EXPECT_NE(l.text("Topocéntrico"), nullptr);
}

TEST(ConfigPanel, RotationDragSendsStepsNotTheRunningTotal) {
  model::Model m;
  Laid l(config_view(m, theme()));
  // The rotation track is the first mounted node that has a drag handler.
  const auto* track = l.find([](const glimra_compositor::MountedNode& n) { return static_cast<bool>(n.r().on_drag); });
  ASSERT_NE(track, nullptr);
  // +4 px then +6 px on the 120 px track over 0..360: 12 degrees, then 18 more (30 in all).
  std::vector<float> steps;
  for (float dx : {4.0f, 6.0f}) {
    const auto box = (*track->r().on_drag)(false, dx, 0);
    // An empty result pushes no step, so the vector comes out shorter and the comparison fails.
    if (box) steps.push_back(box.get<model::Msg>().get_if<msg::Rotate>()->delta);
  }
  EXPECT_EQ(steps, (std::vector<float>{12.0f, 18.0f}));
}

}  // namespace config_view_test
