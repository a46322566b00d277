#pragma once
// Degree helpers shared by the wheel code (f32, as everywhere in drawing).
#include <cmath>
#include <utility>

namespace quorin_render::detail {

// The floating remainder modulo 360, raised by 360 when negative.
inline float reduce360(float v) {
  // Most angles are in range or one turn out; fmod is exact, so these give its very result.
  if (v >= 0.0f && v < 360.0f) return v;
  if (v >= 360.0f && v < 720.0f) return v - 360.0f;
  if (v < 0.0f && v > -360.0f) return v + 360.0f;
  float r = std::fmod(v, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

// Shortest angular distance of two longitudes, in [0, 180].
inline float angular_distance(float a, float b) {
  const float t = reduce360(a - b);
  const float u = 360.0f - t;
  return u < t ? u : t;
}

// Rust-style clamp: NaN passes through unchanged.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// NaN sorts after every number, so a stable sort with it is well defined.
inline bool total_less(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// A stable sort for the few dozen elements the wheel sorts, without the heap buffer of
// std::stable_sort; the same order as any stable sort.
template <class It, class Less>
void stable_insertion_sort(It first, It last, Less less) {
  if (first == last) return;
  for (It i = first + 1; i != last; ++i) {
    auto v = std::move(*i);
    It at = i;
    for (; at != first && less(v, *(at - 1)); --at) *at = std::move(*(at - 1));
    *at = std::move(v);
  }
}

}  // namespace quorin_render::detail
