#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorin_render/sphere.hpp"
#include "quorin_render/sphere_layers.hpp"

namespace quorin_render::sphere3d {

using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;

namespace {
constexpr float kObliquityRad = 23.4393f * 3.14159265f / 180.0f;

void expect_vec(Vec3 v, Vec3 w, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, w.x, tol);
  EXPECT_NEAR(v.y, w.y, tol);
  EXPECT_NEAR(v.z, w.z, tol);
}
}  // namespace

TEST(SphereFrame, ProjectionFromTheNorthEclipticPole) {
  const Camera cam = Camera::create(0, 0, 600);
  EXPECT_FLOAT_EQ(cam.radius, 216.0f);
  EXPECT_FLOAT_EQ(cam.center_x, 300.0f);
  const Projected lon0 = cam.project({1, 0, 0});
  EXPECT_FLOAT_EQ(lon0.x, 516.0f);  // longitude 0° right of centre
  EXPECT_FLOAT_EQ(lon0.y, 300.0f);
  EXPECT_FLOAT_EQ(lon0.depth, 0.0f);
  const Projected lon90 = cam.project({0, 1, 0});
  EXPECT_NEAR(lon90.x, 300.0f, 1e-4f);  // longitude 90° above it
  EXPECT_FLOAT_EQ(lon90.y, 84.0f);
  EXPECT_FLOAT_EQ(cam.project({0, 0, 1}).depth, 1.0f);
  EXPECT_FLOAT_EQ(cam.project({0, 0, -1}).depth, -1.0f);

  // Yaw turns about the ecliptic axis; pitch 90° puts longitude 90° in front.
  const Camera side = Camera::create(90, 90, 600);
  const Projected p = side.project({1, 0, 0});
  EXPECT_NEAR(p.depth, 1.0f, 1e-6f);
  EXPECT_NEAR(p.x, 300.0f, 1e-3f);
  // Points off the sphere project with the same formulas.
  EXPECT_FLOAT_EQ(cam.project({1.3f, 0, 0}).x, 300.0f + 1.3f * 216.0f);
}

TEST(SphereFrame, DepthAlphaAndDim) {
  EXPECT_FLOAT_EQ(depth_alpha(-1), 0.3f);
  EXPECT_FLOAT_EQ(depth_alpha(1), 1.0f);
  EXPECT_FLOAT_EQ(depth_alpha(0), 0.65f);
  EXPECT_FLOAT_EQ(depth_alpha(-4), 0.3f);  // backdrop keys clamp
  EXPECT_FLOAT_EQ(depth_alpha(3), 1.0f);
  const Rgba c = dim({0.1f, 0.2f, 0.3f, 0.5f}, -1);
  EXPECT_EQ(c, (Rgba{0.1f, 0.2f, 0.3f, 0.5f * 0.3f}));
}

TEST(SphereFrame, EquatorialRotationAndCirclePoints) {
  // The celestial north pole lies at ecliptic longitude 90°, tilted by the obliquity.
  expect_vec(from_equatorial({0, 0, 1}, kObliquityRad), {0, std::sin(kObliquityRad), std::cos(kObliquityRad)});
  expect_vec(from_equatorial({1, 0, 0}, kObliquityRad), {1, 0, 0});

  const auto ring = ring_points(96);
  ASSERT_EQ(ring.size(), 96u);
  expect_vec(ring[0], {1, 0, 0});
  expect_vec(ring[24], {0, 1, 0});
  const auto mer = meridian_points(90, 64);
  ASSERT_EQ(mer.size(), 64u);
  expect_vec(mer[0], {0, 1, 0});
  expect_vec(mer[16], {0, 0, 1});
  expect_vec(mer[32], {0, -1, 0});  // the opposite longitude on the same circle
  const auto par = parallel_points(30, 64);
  for (const Vec3& p : par) EXPECT_NEAR(p.z, 0.5f, 1e-6f);
  expect_vec(par[0], {std::sqrt(3.0f) / 2, 0, 0.5f});
  EXPECT_TRUE(ring_points(0).empty());
}

TEST(SphereFrame, GreatCirclePerpendicularToAnyAxis) {
  for (const Vec3 axis : {Vec3{0, 0, 1}, Vec3{0, 0, -3}, Vec3{1, 2, 0.5f}, Vec3{0.1f, 0, 0.99f}, Vec3{2, 0, 0}}) {
    const auto pts = layers::great_circle_perp(axis, 16);
    ASSERT_EQ(pts.size(), 16u);
    for (const Vec3& p : pts) {
      EXPECT_NEAR(p.dot(axis), 0.0f, 1e-5f);
      EXPECT_NEAR(p.length(), 1.0f, 1e-5f);
    }
  }
  // A degenerate axis is not divided by zero: the circle collapses to the centre.
  for (const Vec3& p : layers::great_circle_perp({0, 0, 0}, 4)) expect_vec(p, {0, 0, 0});
}

TEST(SphereFrame, ZenithFromLatitudeAndMidheaven) {
  // At the pole the zenith is the celestial pole, whatever the midheaven.
  expect_vec(layers::zenith_ecliptic(90, 123, kObliquityRad), {0, std::sin(kObliquityRad), std::cos(kObliquityRad)});
  // On the equator with the midheaven at 0° the zenith is the equinox.
  expect_vec(layers::zenith_ecliptic(0, 0, kObliquityRad), {1, 0, 0});
  // The zenith lies on the meridian of the midheaven: same right ascension as mc at latitude 0.
  const Vec3 z = layers::zenith_ecliptic(0, 90, kObliquityRad);
  expect_vec(z, {0, std::cos(kObliquityRad), -std::sin(kObliquityRad)});
}

TEST(SphereFrame, LoopSegmentsCloseAndCarryTheirMeanDepth) {
  const Camera cam = Camera::create(0, 0, 600);
  const Rgba c{1, 0, 0, 0.5f};
  KeyedCommands out;
  const Vec3 pts[3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
  layers::add_loop(out, cam, pts, c, 2);
  ASSERT_EQ(out.size(), 3u);
  const float keys[3] = {0.5f, -0.5f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(out[i].first, keys[i]);
    const auto* l = out[i].second.get_if<DrawCommand::Line>();
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->color.a, 0.5f * depth_alpha(keys[i]));
    EXPECT_FLOAT_EQ(l->width, 2);
    EXPECT_FALSE(l->dash.has_value());
  }
  // The last segment closes back to the first point.
  const auto* last = out[2].second.get_if<DrawCommand::Line>();
  EXPECT_FLOAT_EQ(last->x2, 300);
  EXPECT_FLOAT_EQ(last->y2, 300);

  out.clear();
  layers::add_loop(out, cam, std::span<const Vec3>(pts, 1), c, 1);
  ASSERT_EQ(out.size(), 1u);  // one zero-length segment
  const auto* z = out[0].second.get_if<DrawCommand::Line>();
  EXPECT_EQ(z->x1, z->x2);
  out.clear();
  layers::add_loop(out, cam, {}, c, 1);
  EXPECT_TRUE(out.empty());
}

TEST(SphereFrame, PointMarkerRingsAndLabel) {
  const Camera cam = Camera::create(0, 0, 1000);
  const Rgba c{0.2f, 0.4f, 0.6f, 0.8f};
  KeyedCommands out;
  layers::add_point_marker(out, cam, {0, 0, 1}, c, 1000, "Cénit", true);
  ASSERT_EQ(out.size(), 3u);
  const auto* ring = out[0].second.get_if<DrawCommand::Circle>();
  ASSERT_NE(ring, nullptr);
  EXPECT_FLOAT_EQ(out[0].first, 1.001f);
  EXPECT_FLOAT_EQ(ring->r, 13.0f);
  EXPECT_FLOAT_EQ(ring->stroke_width, 1.4f);
  EXPECT_FLOAT_EQ(ring->stroke->a, 0.8f);
  EXPECT_FLOAT_EQ(ring->fill->a, 0.4f * 0.8f);
  const auto* outer = out[1].second.get_if<DrawCommand::Circle>();
  EXPECT_FLOAT_EQ(outer->r, 1.95f * 13.0f);
  EXPECT_FLOAT_EQ(outer->stroke->a, 0.55f * 0.8f);
  EXPECT_FALSE(outer->fill.has_value());
  const auto* text = out[2].second.get_if<DrawCommand::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Cénit");
  EXPECT_FLOAT_EQ(out[2].first, 1.13f + 0.002f);  // the label's own depth
  EXPECT_FLOAT_EQ(text->size, 19.0f);
  EXPECT_FLOAT_EQ(text->color.a, 0.8f);  // clamped at the front

  out.clear();
  layers::add_point_marker(out, cam, {0, 0, -1}, c, 1000, "Nadir", false);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].second.get_if<DrawCommand::Circle>()->r, 8.0f);
  EXPECT_FLOAT_EQ(out[0].second.get_if<DrawCommand::Circle>()->stroke->a, 0.8f * 0.3f);
}

TEST(SphereFrame, ViewReadsFromJson) {
  auto read = [](std::string_view text) { return base::json::read_text(text, SphereView::read_json); };
  auto v = read(R"({"pitch": -12.5, "yaw": 30, "extra": true})");
  ASSERT_TRUE(v.has_value()) << v.error().display();
  EXPECT_EQ(*v, (SphereView{30, -12.5f}));
  EXPECT_EQ(read(R"({"yaw": 1})").error().display(), "missing field `pitch` at line 1 column 10");
  EXPECT_EQ(read("5").error().message(), "invalid type: integer `5`, expected struct SphereView");
  EXPECT_EQ(read(R"({"yaw": 1, "yaw": 2, "pitch": 0})").error().message(), "duplicate field `yaw`");
  EXPECT_FALSE(read(R"({"yaw": "1", "pitch": 0})").has_value());
}

}  // namespace quorin_render::sphere3d
