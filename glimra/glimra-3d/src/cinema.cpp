#include "glimra_3d/cinema.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace glimra_3d::cinema {
namespace {

// IEEE 754 totalOrder as a signed integer key: negative values get their magnitude bits flipped.
std::int32_t total_order_key(float f) {
  auto i = std::bit_cast<std::int32_t>(f);
  return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
}

Camera3d camera_of(Vec3 eye, Vec3 target, float fovy) { return {eye, target, {0, 1, 0}, fovy, 0.1f, 5000.0f}; }
Camera3d camera_of(const CameraKey& k) { return camera_of(k.eye, k.target, k.fovy); }

}  // namespace

CameraTrack::CameraTrack(std::vector<CameraKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CameraKey& a, const CameraKey& b) { return total_order_key(a.t) < total_order_key(b.t); });
}

Camera3d CameraTrack::sample(float t) const {
  if (keys_.empty()) return camera_of({2.5f, 2.0f, 3.5f}, {0, 0, 0}, std::numbers::pi_v<float> / 3.0f);
  if (keys_.size() == 1 || t <= keys_.front().t) return camera_of(keys_.front());
  if (t >= keys_.back().t) return camera_of(keys_.back());
  std::size_t i = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k)
    if (keys_[k].t <= t) i = k;
  i = std::min(i, keys_.size() - 2);
  const CameraKey& k0 = keys_[i];
  const CameraKey& k1 = keys_[i + 1];
  // fmin/fmax rather than clamp: a NaN time lands on a key instead of spreading NaN.
  const float u = std::fmax(0.0f, std::fmin((t - k0.t) / std::fmax(k1.t - k0.t, 0.000001f), 1.0f));
  const float s = u * u * (3.0f - 2.0f * u);
  return camera_of(lerp(k0.eye, k1.eye, s), lerp(k0.target, k1.target, s), k0.fovy + (k1.fovy - k0.fovy) * s);
}

}  // namespace glimra_3d::cinema
