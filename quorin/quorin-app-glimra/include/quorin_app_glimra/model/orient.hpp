#pragma once
// The 3D sphere view's orientation and the yaw/pitch pair the UI-state file stores it as.
namespace quorin_app_glimra::model {

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
  friend bool operator==(const Quat&, const Quat&) = default;
};

struct YawPitch {
  float yaw_deg = 0.0f;
  float pitch_deg = 0.0f;
};

// The orientation seen from yaw (about the vertical axis) and pitch, in degrees.
Quat yaw_pitch_to_orient(float yaw_deg, float pitch_deg);
// Back to degrees; (0, 0) when the orientation turns the view axis into nothing usable.
YawPitch orient_to_yaw_pitch(Quat q);

}  // namespace quorin_app_glimra::model
