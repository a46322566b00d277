#pragma once
// A keyframed camera path eased with smoothstep between keys.
#include <vector>

#include "glimra_3d/camera.hpp"

namespace glimra_3d::cinema {

struct CameraKey {
  float t;  // in the caller's unit
  Vec3 eye, target;
  float fovy;
};

class CameraTrack {
 public:
  // Sorted by t, stably, under the IEEE total order (−NaN first, +NaN last).
  explicit CameraTrack(std::vector<CameraKey> keys);
  Camera3d sample(float t) const;
  const std::vector<CameraKey>& keys() const { return keys_; }

 private:
  std::vector<CameraKey> keys_;
};

}  // namespace glimra_3d::cinema
