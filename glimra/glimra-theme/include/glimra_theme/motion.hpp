#pragma once
// Easing curves for tweens: progress in, eased progress out, both clamped to 0..1.
namespace glimra_theme::motion {

float ease_out_cubic(float t);
float linear(float t);

}  // namespace glimra_theme::motion
