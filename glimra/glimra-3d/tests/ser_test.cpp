// Beings: bounding spheres, the packed uniform block and the WGSL text. Pure CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "glimra_3d/ser.hpp"

namespace {

using namespace glimra_3d;
using glimra_3d::ser::pack_sers;
using glimra_3d::ser::SdfPrim;
using glimra_3d::ser::SdfPrimKind;
using glimra_3d::ser::SdfSer;
using glimra_3d::ser::wgsl_ser;

// The block starts with 16 bytes of count and padding, then 40 headers of 48 bytes. The first
// primitive therefore starts at float 1936 / 4 = 484. Then come 640 primitives of 16 floats, 42
// 896 bytes in all.
constexpr std::size_t kPrim0 = (16 + 48 * 40) / 4;  // first primitive, in floats

SdfSer being_with(std::size_t prims) {
  SdfSer s;
  // Each primitive is a unit sphere at the origin, so its float 3, the first radius, is 1.
  s.prims.assign(prims, SdfPrim{{0, 0, 0}, 1.0f, {}, 0.0f, {1, 0, 0}, 0.0f, SdfPrimKind::Sphere});
  return s;
}

TEST(Ser, Bound) {
  EXPECT_EQ(SdfSer{}.bound(), (Vec4{0, 0, 0, 0}));

  SdfSer s;
  // Capsule from (0,0,0) to (4,0,0), radii 1 and 2: box [-2, 6] × [-2, 2] × [-2, 2].
  s.prims.push_back({{0, 0, 0}, 1.0f, {4, 0, 0}, 2.0f, {}, 0.5f, SdfPrimKind::Capsule});
  auto b = s.bound();
  // The capsule's box is [−2, 6] × [−2, 2] × [−2, 2]. That gives centre (2, 0, 0) and
  // half-diagonal √(4² + 2² + 2²) = √24, to which the blend 0.5 and a further 1 are added.
  EXPECT_FLOAT_EQ(b.x, 2.0f);
  EXPECT_FLOAT_EQ(b.y, 0.0f);
  EXPECT_FLOAT_EQ(b.w, std::sqrt(16.0f + 4.0f + 4.0f) + 0.5f + 1.0f);

  // An ellipsoid adds centre ± semi-axes; a NaN primitive and a negative blend change nothing.
  s.prims.push_back({{0, 10, 0}, 0.0f, {1, 2, 1}, 0.0f, {}, -3.0f, SdfPrimKind::Ellipsoid});
  s.prims.push_back({{NAN, NAN, NAN}, NAN, {NAN, NAN, NAN}, NAN, {}, NAN, SdfPrimKind::SphereDecal});
  b = s.bound();
  // The ellipsoid adds y 8…12, so the half extents become (4, 7, 2). The largest blend stays 0.5.
  EXPECT_FLOAT_EQ(b.y, 5.0f);  // box y [-2, 12]
  EXPECT_FLOAT_EQ(b.w, std::sqrt(16.0f + 49.0f + 4.0f) + 0.5f + 1.0f);
}

TEST(Ser, PackLimits) {
  // 41 one-primitive beings keep only 40. With {600, 100}, 700 > 640, so the second being is
  // dropped. {700, 5} cuts the first to 640 and drops the second. {600, 40, 1} fills exactly 640
  // and drops the third.
  struct Case {
    std::vector<std::size_t> prims;
    float beings, first_count;
    std::size_t last_prim;  // index of the last non-zero primitive + 1
  } cases[] = {
      {std::vector<std::size_t>(41, 1), 40, 1, 40},
      {{600, 100}, 1, 600, 600},
      {{700, 5}, 1, 640, 640},
      {{600, 40, 1}, 2, 600, 640},
      {{}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<SdfSer> sers;
    for (auto n : c.prims) sers.push_back(being_with(n));
    const auto block = pack_sers(sers);
    ASSERT_EQ(block.size() * 4, 42896u);
    EXPECT_EQ(block[0], c.beings);
    EXPECT_EQ(block[1] + block[2] + block[3], 0.0f);
    // Header float 4 is a being's first primitive index and float 5 its count, so block[9] is the
    // first being's count.
    EXPECT_EQ(block[4 + 5], c.beings > 0 ? c.first_count : 0.0f);
    std::size_t last = 0;
    for (std::size_t k = 0; k < 640; ++k) {
      // Float 3 of a primitive is its first radius, which is non-zero in every filled slot here.
      if (block[kPrim0 + 16 * k + 3] != 0.0f) last = k + 1;
    }
    EXPECT_EQ(last, c.last_prim);
    // Headers past the count are zero.
    for (std::size_t i = 4 + 12 * static_cast<std::size_t>(c.beings); i < kPrim0; ++i) ASSERT_EQ(block[i], 0.0f);
  }
}

TEST(Ser, PackLayout) {
  SdfSer a = being_with(2);
  a.prims[1] = {{1, 2, 3}, 4.0f, {5, 6, 7}, 8.0f, {0.1f, 0.2f, 0.3f}, -1.0f, SdfPrimKind::CapsuleDecal};
  SdfSer b;
  b.prims.push_back({{2, 0, 0}, 1.0f, {2, 0, 0}, 0.0f, {}, 0.25f, SdfPrimKind::Sphere});
  b.position = {10, 20, 30};
  b.yaw = std::numbers::pi_v<float> / 2;
  const std::vector<SdfSer> sers{a, b};
  const auto block = pack_sers(sers);
  EXPECT_EQ(block[0], 2.0f);

  // Second header: local centre (2, 0, 0), radius √3 + 0.25 + 1, turned a quarter about +Y to
  // (0, 0, -2) and moved to the position.
  const float* h = &block[4 + 12];
  // Turning (2, 0, 0) a quarter about +Y gives (0, 0, −2); adding (10, 20, 30) gives (10, 20, 28).
  EXPECT_NEAR(h[0], 10.0f, 1e-5f);
  EXPECT_NEAR(h[1], 20.0f, 1e-5f);
  EXPECT_NEAR(h[2], 28.0f, 1e-5f);
  EXPECT_FLOAT_EQ(h[3], std::sqrt(3.0f) + 1.25f);
  // Floats 4…11 hold first primitive 2 (after a's two), count 1, yaw, 0, the position, and 0.
  EXPECT_EQ((std::vector<float>(h + 4, h + 12)), (std::vector<float>{2, 1, b.yaw, 0, 10, 20, 30, 0}));

  const float* p = &block[kPrim0 + 16];
  EXPECT_EQ((std::vector<float>(p, p + 16)),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 0.1f, 0.2f, 0.3f, 4, 0.001f, 0, 0, 0}));
  // b's only primitive has global index 2, and its blend 0.25 lands in float 12.
  EXPECT_EQ(block[kPrim0 + 32 + 12], 0.25f);
  EXPECT_EQ(block[kPrim0 + 48 + 12], 0.0f);  // past the total
}

TEST(Ser, WgslTemplateIsFilledIn) {
  const auto w = wgsl_ser();
  EXPECT_EQ(w.find("{MAX_SERS}"), std::string::npos);
  EXPECT_EQ(w.find("{MAX_PRIMS}"), std::string::npos);
  // 40 and 640 are the header and primitive counts that the packed block holds.
  EXPECT_NE(w.find("array<SerHdr, 40>"), std::string::npos);
  EXPECT_NE(w.find("array<SerPrim, 640>"), std::string::npos);
  for (const char* fn : {"fn ser_local(", "fn ser_smin(", "fn ser_prim_d(", "fn ser_map(", "fn ser_color(",
                         "fn ser_normal(", "fn trace_sers(", "fn ser_shadow("}) {
    EXPECT_NE(w.find(fn), std::string::npos) << fn;
  }
}

}  // namespace
