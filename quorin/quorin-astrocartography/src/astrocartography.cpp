#include "quorin_astrocartography/astrocartography.hpp"

#include <cmath>
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrocartography {

namespace {
using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;
// Cosine and sine of the fixed obliquity 23.4393°.
constexpr double kCosEps = 0.9174820003578724;
constexpr double kSinEps = 0.3977772982704228;

// Rust-style clamp for f32: NaN stays NaN.
float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

std::pair<double, double> ecliptic_to_equatorial(double longitude) {
  const double l = longitude * DEG_TO_RAD;
  double ra = std::fmod(std::atan2(kCosEps * std::sin(l), std::cos(l)) * RAD_TO_DEG, 360.0);
  if (ra < 0.0) ra += 360.0;
  // A tiny negative angle raised by 360 rounds to 360 itself; keep the promised [0, 360).
  if (ra >= 360.0) ra = 0.0;
  const double dec = std::asin(kSinEps * std::sin(l)) * RAD_TO_DEG;
  return {ra, dec};
}

std::pair<float, float> project_lon_lat(double longitude, double latitude) {
  const float u = static_cast<float>((longitude + 180.0) / 360.0);
  const float v = static_cast<float>((90.0 - latitude) / 180.0);
  return {clamp(u * 320.0f, 0.0f, 320.0f), clamp(v * 160.0f, 0.0f, 160.0f)};
}

}  // namespace quorin_astrocartography
