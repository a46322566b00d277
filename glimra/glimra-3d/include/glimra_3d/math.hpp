#pragma once
// The renderer's own small vector and matrix code: right-handed, +Y up, matrices column-major
// 4 × 4 f32 (element (row r, column c) at m[c * 4 + r]), so a matrix's bytes go to the GPU as is.
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace glimra_3d {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend constexpr bool operator==(Vec3, Vec3) = default;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend constexpr bool operator==(Vec4, Vec4) = default;
};

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// a / |a|; the zero vector when 1 / |a| is zero, infinite or not a number, so degenerate bases
// collapse instead of spreading NaN.
inline Vec3 normalize_or_zero(Vec3 a) {
  const float inv = 1.0f / length(a);
  return std::isfinite(inv) && inv != 0.0f ? a * inv : Vec3{};
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float s) { return a * (1.0f - s) + b * s; }

struct Mat4 {
  std::array<float, 16> m{};  // column-major

  static constexpr Mat4 identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  static constexpr Mat4 from_cols(Vec4 c0, Vec4 c1, Vec4 c2, Vec4 c3) {
    return Mat4{{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w}};
  }
  static constexpr Mat4 scale(float s) {
    Mat4 r = identity();
    r.m[0] = r.m[5] = r.m[10] = s;
    return r;
  }
  static constexpr Mat4 translation(Vec3 t) {
    Mat4 r = identity();
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
  }
  constexpr float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  constexpr Vec4 operator*(Vec4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
  }
  constexpr Mat4 operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, c);
        r.m[static_cast<std::size_t>(c * 4 + row)] = s;
      }
    return r;
  }
  std::span<const std::byte, 64> bytes() const { return std::as_bytes(std::span<const float, 16>(m)); }
  friend constexpr bool operator==(const Mat4&, const Mat4&) = default;
};

}  // namespace glimra_3d
