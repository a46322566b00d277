// Meshes, camera and camera path: pure CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "glimra_3d/cinema.hpp"
#include "glimra_3d/mesh.hpp"

namespace {

using namespace glimra_3d;

// Each axis is checked separately with an absolute tolerance, so a failure names the axis that is
// off.
void expect_near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Both 0×0 and 2×3 give 12 positions and 36 indices, so smaller requests are raised to a minimum.
// 28×56 gives 29 rows × 57 columns = 1653 positions and 28 · 56 · 6 = 9408 indices.
TEST(Mesh, SphereCountsAndMinimums) {
  struct Case {
    std::uint32_t stacks, slices;
    std::size_t positions, indices;
  } cases[] = {{0, 0, 12, 36}, {2, 3, 12, 36}, {28, 56, 1653, 9408}};
  for (const auto& c : cases) {
    const auto s = mesh::uv_sphere(c.stacks, c.slices);
    EXPECT_EQ(s.positions.size(), c.positions) << c.stacks << "x" << c.slices;
    EXPECT_EQ(s.indices.size(), c.indices) << c.stacks << "x" << c.slices;
  }
  const auto a = mesh::uv_sphere(0, 0), b = mesh::uv_sphere(2, 3);
  // Identical index lists show that 0×0 and 2×3 produce the same mesh.
  EXPECT_EQ(a.indices, b.indices);
  // Poles are full rows on ±Y; every position lies on the unit sphere; indices stay in range.
  const auto s = mesh::uv_sphere(28, 56);
  expect_near(s.positions.front(), {0, 1, 0});
  expect_near(s.positions.back(), {0, -1, 0});
  for (const Vec3 p : s.positions) EXPECT_NEAR(length(p), 1.0f, 1e-5f);
  for (const auto i : s.indices) EXPECT_LT(i, s.positions.size());
  // First quad: (a, b, a + 1) and (a + 1, b, b + 1) with b = a + slices + 1.
  EXPECT_EQ(std::vector<std::uint16_t>(s.indices.begin(), s.indices.begin() + 6),
            (std::vector<std::uint16_t>{0, 57, 1, 1, 57, 58}));
}

// After scale 2 and a translation of 10 along x, the unit cube's ±0.5 corners land at x 9–11 and
// y, z ±1.
TEST(Mesh, CubeAndPushCube) {
  const auto c = mesh::cube();
  ASSERT_EQ(c.vertices.size(), 8u);
  ASSERT_EQ(c.indices.size(), 36u);
  EXPECT_EQ((std::vector<std::uint16_t>(c.indices.begin(), c.indices.begin() + 3)),
            (std::vector<std::uint16_t>{0, 2, 1}));
  expect_near(c.vertices[0].colour, {0, 0, 0});
  expect_near(c.vertices[6].position, {0.5f, 0.5f, 0.5f});
  expect_near(c.vertices[6].colour, {1, 1, 1});

  std::vector<Vertex3d> v(c.vertices);
  std::vector<std::uint16_t> idx;
  const Mat4 t = Mat4::translation({10, 0, 0}) * Mat4::scale(2);
  // push_cube appends 8 vertices and 36 indices offset by the 8 already present, so the indices
  // run from 8 to 15 and the first triangle starts 8, 10.
  mesh::push_cube(v, idx, t, {0.2f, 0.3f, 0.4f});
  ASSERT_EQ(v.size(), 16u);
  ASSERT_EQ(idx.size(), 36u);
  EXPECT_EQ(*std::min_element(idx.begin(), idx.end()), 8);
  EXPECT_EQ(*std::max_element(idx.begin(), idx.end()), 15);
  EXPECT_EQ(idx[0], 8);
  EXPECT_EQ(idx[1], 10);
  expect_near(v[8].position, {9, -1, -1});
  expect_near(v[14].position, {11, 1, 1});
  expect_near(v[14].colour, {0.2f, 0.3f, 0.4f});
}

// The leading byte 7 checks that write_to appends rather than overwrites: 1 + 6 floats × 4 bytes =
// 25.
TEST(Mesh, VertexWritesSixFloats) {
  std::vector<std::byte> out{std::byte{7}};
  Vertex3d{{1, 2, 3}, {0.25f, 0.5f, 1}}.write_to(out);
  ASSERT_EQ(out.size(), 25u);
  float f[6];
  std::memcpy(f, out.data() + 1, sizeof f);
  EXPECT_EQ((std::vector<float>(f, f + 6)), (std::vector<float>{1, 2, 3, 0.25f, 0.5f, 1}));
}

// Yaw 0 and pitch 0 put the eye at target + (0, 0, distance): (1, 2, 3) + (0, 0, 5). Pitches
// beyond ±1.5607964 give the same eye as that limit.
TEST(Camera, OrbitPlacesTheEyeAndClampsPitch) {
  const Vec3 target{1, 2, 3};
  const auto c = Camera3d::orbit(target, 0, 0, 5);
  expect_near(c.eye, {1, 2, 8});
  EXPECT_EQ(c.target, target);
  EXPECT_EQ(c.up, (Vec3{0, 1, 0}));
  EXPECT_FLOAT_EQ(c.fovy, 1.0471976f);
  EXPECT_FLOAT_EQ(c.near, 0.1f);
  EXPECT_FLOAT_EQ(c.far, 5000.0f);
  for (const float pitch : {2.0f, 1.5607964f})
    EXPECT_EQ(Camera3d::orbit(target, 0.3f, pitch, 5).eye, Camera3d::orbit(target, 0.3f, 1.5607964f, 5).eye);
  EXPECT_EQ(Camera3d::orbit(target, 0.3f, -9, 5).eye, Camera3d::orbit(target, 0.3f, -1.5607964f, 5).eye);
  // Yaw π/2 swings the eye to +X.
  expect_near(Camera3d::orbit({}, std::numbers::pi_v<float> / 2, 0, 2).eye, {2, 0, 0});
  // A pitch of 5 is clamped for fly as well, so the forward direction is (0, sin, cos) of the
  // limit.
  const auto f = Camera3d::fly({1, 1, 1}, 0, 5);
  expect_near(f.target - f.eye, {0, std::sin(1.5607964f), std::cos(1.5607964f)});
}

// Divides by w for normalised device coordinates and keeps the clip w in the fourth slot.
Vec4 project(const Mat4& m, Vec3 p) {
  const Vec4 c = m * Vec4{p.x, p.y, p.z, 1};
  return {c.x / c.w, c.y / c.w, c.z / c.w, c.w};
}

// The near plane maps to depth 0 and the far plane to depth 1, a zero-to-one depth range.
TEST(Camera, ViewProjDepthRangeAndAxes) {
  const auto c = Camera3d::orbit({0, 0, 0}, 0, 0, 10);  // eye (0, 0, 10) looking down −Z
  const Mat4 m = c.view_proj(1.5f);
  EXPECT_NEAR(project(m, {0, 0, 10 - c.near}).z, 0.0f, 1e-5f);
  EXPECT_NEAR(project(m, {0, 0, 10 - c.far}).z, 1.0f, 1e-5f);
  const Vec4 centre = project(m, {0, 0, 0});
  EXPECT_NEAR(centre.x, 0, 1e-6f);
  EXPECT_NEAR(centre.y, 0, 1e-6f);
  EXPECT_GT(project(m, {1, 0, 0}).x, 0);  // +X right
  EXPECT_GT(project(m, {0, 1, 0}).y, 0);  // +Y up
  // Aspect 0 (and anything below, NaN included) is 0.0001.
  const Mat4 tiny = c.view_proj(0.0001f);
  EXPECT_EQ(c.view_proj(0), tiny);
  EXPECT_EQ(c.view_proj(-3), tiny);
  EXPECT_EQ(c.view_proj(std::numeric_limits<float>::quiet_NaN()), tiny);
  const float f = 1.0f / std::tan(c.fovy / 2);
  EXPECT_FLOAT_EQ(tiny.at(0, 0), f / 0.0001f);
}

// The eye moves along x and the target along y by the same number, so one expected value checks
// both.
cinema::CameraKey key(float t, float x, float fovy = 1.0f) { return {t, {x, 0, 0}, {0, x, 0}, fovy}; }

// A track with no keys returns a fixed default camera and does not fail.
TEST(Cinema, SampleBetweenAndAroundKeys) {
  const auto none = cinema::CameraTrack({}).sample(3);
  EXPECT_EQ(none.eye, (Vec3{2.5f, 2, 3.5f}));
  EXPECT_EQ(none.target, (Vec3{}));
  EXPECT_FLOAT_EQ(none.fovy, std::numbers::pi_v<float> / 3);

  // Keys given out of order are sorted by time to 0, 2, 4; times before the first or after the
  // last key hold the end keys.
  const cinema::CameraTrack track({key(2, 10, 1.0f), key(0, 0, 0.5f), key(4, 20, 2.0f)});
  struct Case {
    float t, eye_x, fovy;
  } cases[] = {{-5, 0, 0.5f}, {0, 0, 0.5f}, {1, 5, 0.75f}, {2, 10, 1.0f}, {3, 15, 1.5f}, {4, 20, 2}, {9, 20, 2}};
  // Midpoints come out exactly halfway because smoothstep(0.5) = 0.5; a quarter gives 3 · 0.0625 −
  // 2 · 0.015625 = 0.15625.
  for (const auto& c : cases) {
    const auto cam = track.sample(c.t);
    EXPECT_NEAR(cam.eye.x, c.eye_x, 1e-5f) << c.t;
    EXPECT_NEAR(cam.target.y, c.eye_x, 1e-5f) << c.t;
    EXPECT_NEAR(cam.fovy, c.fovy, 1e-6f) << c.t;
    EXPECT_EQ(cam.up, (Vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(cam.near, 0.1f);
    EXPECT_FLOAT_EQ(cam.far, 5000.0f);
  }
  // Smoothstep, not linear: a quarter of the way is 0.15625 of the distance.
  EXPECT_NEAR(track.sample(0.5f).eye.x, 10 * 0.15625f, 1e-5f);
}

// Keys sort by IEEE total order, with signed zeros and NaNs included; the two keys at time 1 keep
// their given order.
TEST(Cinema, KeysSortStablyUnderTotalOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const cinema::CameraTrack track(
      {key(nan, 1), key(1, 2), key(0.0f, 3), key(-0.0f, 4), key(-inf, 5), key(1, 6), key(-nan, 7), key(inf, 8)});
  std::vector<float> order;
  for (const auto& k : track.keys()) order.push_back(k.eye.x);
  // −NaN, −∞, −0, +0, 1 (given order kept), +∞, +NaN.
  EXPECT_EQ(order, (std::vector<float>{7, 5, 4, 3, 2, 6, 8, 1}));
}

// With two keys at time 1, sampling 1.5 uses the segment (1, 10)→(2, 20), and smoothstep(0.5)
// gives 15.
TEST(Cinema, EqualTimesDoNotDivideByZero) {
  const cinema::CameraTrack track({key(1, 0), key(1, 10), key(2, 20)});
  const auto cam = track.sample(1.5f);
  EXPECT_TRUE(std::isfinite(cam.eye.x));
  EXPECT_NEAR(cam.eye.x, 15, 1e-4f);  // segment from the last key at or before t
}

}  // namespace
