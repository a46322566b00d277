/*
 * Tests LottieAsset against the built-in animation and against small generated ones. They cover
 * header values, time-to-frame looping, the contain fit, the drawn shapes, frame rounding and
 * clamping, opacity, cross-fades, bad input, huge sizes and the view wrapper. Paint output is
 * captured with PaintProbe and compared item by item or through the scene's encoded path and draw
 * data. The built-in asset is loaded once and shared by all tests.
 */
#include "glimra_lottie/lottie.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glimra_compositor/paint_probe.hpp"

namespace {

using glimra_compositor::PaintProbe;
using glimra_lottie::LottieAsset;
using scene2d::DrawTag;

std::string quorin_empty_text() {
  std::ifstream in(QUORIN_EMPTY_JSON, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loaded on first use and kept for the whole run; the dereference assumes the file parses.
const LottieAsset& quorin_empty() {
  static const LottieAsset asset = *LottieAsset::from_str(quorin_empty_text());
  return asset;
}

// A one-layer animation (a filled 10 × 10 square) with the given header values.
LottieAsset square(const std::string& ip, const std::string& op, const std::string& fr, const std::string& w = "100",
                   const std::string& h = "50") {
  // The layer's in-point and out-point copy the header's, so the square exists for the whole
  // animation. w and h are passed as text so tests can insert zero or huge values.
  const std::string text =
      R"({"v":"5.7.0","fr":)" + fr + R"(,"ip":)" + ip + R"(,"op":)" + op + R"(,"w":)" + w + R"(,"h":)" + h +
      R"(,"layers":[{"ty":4,"ind":1,"ip":)" + ip + R"(,"op":)" + op +
      R"(,"st":0,"sr":1,"ks":{},"shapes":[{"ty":"rc","s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,5]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}}]}]})";
  auto a = LottieAsset::from_str(text);
  EXPECT_TRUE(a) << (a ? "" : a.error().display());
  return *a;
}

// The cases below expect one entry per clip drawn: the outer opacity layer that each drawing
// paint_alpha call pushes.
std::vector<float> layer_alphas(const PaintProbe& p) {
  std::vector<float> out;
  for (const auto& it : p.items)
    if (it.tag == DrawTag::BeginLayer) out.push_back(it.alpha);
  return out;
}

TEST(Lottie, BuiltInAnimationHeader) {
  const auto& a = quorin_empty();
  EXPECT_EQ(a.frames(), std::make_pair(0.0, 90.0));
  EXPECT_EQ(a.frame_rate(), 30.0);
  EXPECT_EQ(a.width(), 240u);
  EXPECT_EQ(a.height(), 240u);
}

TEST(Lottie, TimeToFrameLoopsFromTheInPoint) {
  struct Case {
    double t, frame;
  };
  // The built-in animation runs 90 frames at 30 fps. So 1.5 s is frame 45, 3 s wraps to 0, and 3.1
  // s is 93 mod 90 = 3; negative, NaN and infinite times all give the in-point.
  for (const Case c : {Case{0, 0}, {1.5, 45}, {3, 0}, {3.1, 3}, {-1, 0}, {NAN, 0}, {INFINITY, 0}}) {
    EXPECT_NEAR(quorin_empty().frame_at_time(c.t), c.frame, 1e-9) << c.t;
  }
  // Counted from an in-point that is not 0.
  EXPECT_DOUBLE_EQ(square("10", "40", "30").frame_at_time(1.5), 25);
  // Without length or frame rate: always the in-point.
  for (const auto& a : {square("10", "10", "30"), square("10", "40", "0")})
    for (double t : {0.0, 0.7, 5.0, -2.0}) EXPECT_EQ(a.frame_at_time(t), 10) << t;
}

TEST(Lottie, ContainFitCentresWithoutDistortion) {
  const auto& a = quorin_empty();
  // A 92 × 92 box has the same proportions as 240 × 240, so the fit is a pure scale of 92/240 with
  // no offset.
  EXPECT_EQ(a.fit({0, 0, 92, 92}), scene2d::Affine::scale(92.0 / 240));
  const auto wide = a.fit({0, 0, 200, 100});
  EXPECT_DOUBLE_EQ(wide.a, 100.0 / 240);
  EXPECT_DOUBLE_EQ(wide.d, 100.0 / 240);
  EXPECT_DOUBLE_EQ(wide.e, 50);
  EXPECT_DOUBLE_EQ(wide.f, 0);
  // The painting uses the fit for every object.
  const PaintProbe p([&](scene2d::Scene& s) { a.paint(s, {10, 20, 200, 100}, 0); });
  ASSERT_FALSE(p.items.empty());
  const auto xf = a.fit({10, 20, 200, 100});
  // End-layer items are skipped; every other item must carry the fit for the rectangle 10, 20,
  // 200, 100.
  for (const auto& it : p.items) {
    if (it.tag == DrawTag::EndLayer) continue;
    EXPECT_NEAR(it.transform.a, xf.a, 1e-6);
    EXPECT_NEAR(it.transform.d, xf.d, 1e-6);
    EXPECT_NEAR(it.transform.e, xf.e, 1e-4);
    EXPECT_NEAR(it.transform.f, xf.f, 1e-4);
  }
}

TEST(Lottie, BuiltInFramesShowTheRingAndTheOrbitingDot) {
  // The items' paths view into the probe's scene, so the probe lives as long as they are read.
  struct Shapes {
    std::unique_ptr<PaintProbe> probe;
    std::vector<scene2d::DrawItem> items;
    const scene2d::DrawItem& operator[](std::size_t i) const { return items[i]; }
    std::size_t size() const { return items.size(); }
  };
  // The probe is held by unique_ptr so it keeps one address while Shapes is returned and moved,
  // which keeps the items' views valid.
  auto shapes = [](double frame) {
    Shapes out{
        std::make_unique<PaintProbe>([&](scene2d::Scene& s) { quorin_empty().paint(s, {0, 0, 240, 240}, frame); }), {}};
    for (const auto& it : out.probe->items)
      if (it.tag == DrawTag::Path) out.items.push_back(it);
    return out;
  };
  for (double frame : {0.0, 45.0}) {
    const auto s = shapes(frame);
    ASSERT_EQ(s.size(), 2u);
    // The ring first (below), stroked 5 wide; then the dot, filled.
    EXPECT_TRUE(s[0].is_stroke);
    EXPECT_NEAR(s[0].line_width, 5, 1e-3);
    EXPECT_NEAR(s[0].brush.color.r, 0.42, 0.01);
    EXPECT_FALSE(s[1].is_stroke);
    EXPECT_NEAR(s[1].brush.color.b, 0.95, 0.01);
    const auto dot_path = s[1].path.to_bez_path();
    const auto dot = dot_path.elements();
    ASSERT_FALSE(dot.empty());
    // The dot's top point: 11 above its centre, which circles at radius 74 (top at frame 0,
    // bottom at frame 45).
    const double expected_y = frame == 0 ? 120 - 74 - 11 : 120 + 74 + 11;
    // The box centre is at 120, so the dot's top is at 120 − 74 − 11 = 35 for frame 0 and 120 + 74
    // + 11 = 205 for frame 45.
    EXPECT_NEAR(dot[0].p[0].y, expected_y, 0.5) << frame;
  }
  // The ring pulses: opacity 85 at frame 0, 30 at frame 45.
  EXPECT_NEAR(shapes(0)[0].brush.color.a, 0.85, 0.01);
  EXPECT_NEAR(shapes(45)[0].brush.color.a, 0.30, 0.01);
}

TEST(Lottie, FramesRoundToWholeFramesAndClampIntoTheRange) {
  // Paints are compared by encoded path data only, so equal data means the same frame was
  // rendered.
  auto print = [](double frame) {
    PaintProbe p([&](scene2d::Scene& s) { quorin_empty().paint(s, {0, 0, 92, 92}, frame); });
    return p.scene.encoding().path_data;
  };
  // 44.6 rounds up to 45 and 44.4 down to 44; −30 clamps to the in-point 0 and 500 to the
  // out-point 90.
  EXPECT_EQ(print(44.6), print(45));
  EXPECT_NE(print(44.4), print(45));
  EXPECT_EQ(print(-30), print(0));
  EXPECT_EQ(print(500), print(90));
}

TEST(Lottie, OpacityAndEmptyRectangles) {
  const auto& a = quorin_empty();
  auto probe = [&](glimra_layout::LayoutRect r, double opacity) {
    return std::make_unique<PaintProbe>([&](scene2d::Scene& s) { a.paint_alpha(s, r, 0, opacity); });
  };
  // Opacity 2 is capped to 1, so its single layer alpha is 1 and its draw data equals that of
  // opacity 1.
  const auto once = probe({0, 0, 92, 92}, 1), twice = probe({0, 0, 92, 92}, 2);
  EXPECT_EQ(layer_alphas(*twice), std::vector<float>{1.0f});
  EXPECT_EQ(once->scene.encoding().draw_data, twice->scene.encoding().draw_data);
  EXPECT_EQ(layer_alphas(*probe({0, 0, 92, 92}, 0.4)), std::vector<float>{0.4f});
  // Zero, negative and NaN opacities, a zero width and a negative height each draw nothing, not
  // even the outer layer.
  for (const auto& [r, opacity] : std::vector<std::pair<glimra_layout::LayoutRect, double>>{
           {{0, 0, 92, 92}, 0}, {{0, 0, 92, 92}, -1}, {{0, 0, 92, 92}, NAN}, {{0, 0, 0, 92}, 1}, {{0, 0, 92, -4}, 1}})
    EXPECT_TRUE(probe(r, opacity)->items.empty()) << r.width << "×" << r.height << " at " << opacity;
  // A composition without area draws nothing either.
  const auto flat = square("0", "10", "30", "0", "50");
  const PaintProbe p([&](scene2d::Scene& s) { flat.paint(s, {0, 0, 92, 92}, 0); });
  EXPECT_TRUE(p.items.empty());
}

TEST(Lottie, CrossFadePaintsCurrentThenNext) {
  const std::vector<LottieAsset> list{quorin_empty(), square("0", "30", "30")};
  using glimra_lottie::RenderFrame;
  using glimra_lottie::Transition;
  struct Case {
    RenderFrame frame;
    std::vector<float> alphas;
  };
  // In the second case, next index 2 equals the list length, so only the current clip draws; in
  // the fourth, current index 5 draws nothing. With progress 0 or 1, the clip at opacity 0 is
  // skipped, leaving one layer at 1.
  const Case cases[] = {
      {{0, 0.0, Transition{1, 0.0, 0.25f}}, {0.75f, 0.25f}},
      {{0, 0.0, Transition{2, 0.0, 0.25f}}, {0.75f}},  // next index = list length
      {{0, 0.0, std::nullopt}, {1.0f}},
      {{5, 0.0, std::nullopt}, {}},
      {{0, 0.0, Transition{1, 0.0, 0.0f}}, {1.0f}},
      {{0, 0.0, Transition{1, 0.0, 1.0f}}, {1.0f}},
  };
  for (const auto& c : cases) {
    const PaintProbe p([&](scene2d::Scene& s) { glimra_lottie::paint_render_frame(s, {0, 0, 92, 92}, c.frame, list); });
    EXPECT_EQ(layer_alphas(p), c.alphas);
  }
  // Each clip at the frame for its own time.
  const PaintProbe fade([&](scene2d::Scene& s) {
    // Both clips are asset 0: the current one at 1.5 s is frame 45 and the next at 0 s is frame 0.
    // So the fade's path data is frame 45's followed by frame 0's.
    glimra_lottie::paint_render_frame(s, {0, 0, 92, 92}, {0, 1.5, Transition{0, 0.0, 0.5f}}, list);
  });
  const PaintProbe at45([&](scene2d::Scene& s) { quorin_empty().paint(s, {0, 0, 92, 92}, 45); });
  const PaintProbe at0([&](scene2d::Scene& s) { quorin_empty().paint(s, {0, 0, 92, 92}, 0); });
  EXPECT_EQ(fade.scene.encoding().path_data.size(), 2 * at0.scene.encoding().path_data.size());
  auto path_data = fade.scene.encoding().path_data;
  std::vector<std::uint32_t> expected = at45.scene.encoding().path_data;
  expected.insert(expected.end(), at0.scene.encoding().path_data.begin(), at0.scene.encoding().path_data.end());
  EXPECT_EQ(path_data, expected);
}

TEST(Lottie, BadInputGivesAnErrorNeverACrash) {
  // The inputs are deep nesting, a missing h, a negative or too-large width, a stray 0xFF byte
  // inside a string and a layers field of the wrong kind. Each must fail with the lottie: prefix
  // rather than crash.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string header = R"({"v":"5.7.0","fr":30,"ip":0,"op":10,"w":10,"h":10,)";
  for (const std::string& text :
       {std::string(""), std::string("no soy json"), std::string("[1, 2]"), deep,
        std::string(R"({"ip":0,"op":90,"fr":30,"w":240})"), std::string(R"({"ip":0,"op":90,"fr":30,"w":-240,"h":240})"),
        std::string(R"({"ip":0,"op":90,"fr":30,"w":99999999999,"h":240})"), std::string("{\"nm\":\"\xff\"}"),
        header + R"("layers":5})"}) {
    auto a = LottieAsset::from_str(text);
    ASSERT_FALSE(a) << text.substr(0, 60);
    EXPECT_TRUE(a.error().display().starts_with("lottie: ")) << a.error().display();
  }
  EXPECT_EQ(LottieAsset::from_str("").error().display().substr(0, 8), "lottie: ");
  // The header alone is valid here, so this failure comes from the player returning no
  // composition.
  EXPECT_EQ(LottieAsset::from_str(header + R"("layers":5})").error().display(),
            "lottie: rlottie no pudo convertir el documento en una composición");
}

TEST(Lottie, HugeCompositionsLoadFittedOrNotAtAll) {
  // A 1e8 × 1e8 composition still loads and paints, scaled by 92/1e8 into the box.
  const auto big = square("0", "10", "30", "100000000", "100000000");
  const PaintProbe p([&](scene2d::Scene& s) { big.paint(s, {0, 0, 92, 92}, 3); });
  ASSERT_FALSE(p.items.empty());
  EXPECT_NEAR(p.items[0].transform.a, 92.0 / 1e8, 1e-12);
  // Past what the player counts in: refused.
  const std::string text = R"({"fr":30,"ip":0,"op":10,"w":4000000000,"h":4000000000,"layers":[]})";
  EXPECT_FALSE(LottieAsset::from_str(text));
}

TEST(Lottie, ViewCoversItsParentAndPaintsTheFrameForItsTime) {
  // At 30 fps, 1.5 s is frame 45, so the view's paint callback must match a direct paint of frame
  // 45 in the same rectangle. The view has no semantics and no click handler.
  auto v = quorin_empty().view_at_time<int>(1.5);
  const auto& n = v.node();
  EXPECT_EQ(n.style.position, glimra_layout::Position::Absolute);
  EXPECT_EQ(n.style.inset.left.value, 0);
  EXPECT_EQ(n.style.inset.bottom.value, 0);
  EXPECT_EQ(n.style.size.width.kind, glimra_layout::Dimension::Kind::Percent);
  EXPECT_EQ(n.style.size.height.value, 100);
  EXPECT_FALSE(n.semantics);
  EXPECT_FALSE(n.on_click);
  ASSERT_TRUE(n.paint);
  const PaintProbe view(n.paint, {4, 4, 92, 92});
  const PaintProbe direct([&](scene2d::Scene& s) { quorin_empty().paint(s, {4, 4, 92, 92}, 45); });
  EXPECT_EQ(view.scene.encoding().path_data, direct.scene.encoding().path_data);
  EXPECT_EQ(view.scene.encoding().draw_data, direct.scene.encoding().draw_data);
}

}  // namespace
