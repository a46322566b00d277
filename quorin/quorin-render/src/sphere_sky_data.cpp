#include <algorithm>
#include <cmath>
#include <numbers>

#include "quorin_core/constants.hpp"
#include "quorin_render/sphere_sky_data.hpp"

namespace quorin_render::sky_data {

namespace {

struct V3 {
  double x, y, z;
};
// The galactic centre, the galactic equator's ascending crossing of the celestial equator (right
// ascension 102.86°) and the direction 90° further along it (pole × A); equatorial, J2000.
constexpr V3 kCentre{-0.054875591445727, -0.8734385532148536, -0.483832370993741};
constexpr V3 kA{-0.2225524243427878, 0.9749207241715336, 0.0};
constexpr V3 kB{-0.44454425128798536, -0.10147943150543128, -0.8899900750166482};

}  // namespace

std::vector<GalacticPoint> galactic_equator(std::size_t n) {
  using quorin_core::RAD_TO_DEG;
  std::vector<GalacticPoint> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double c = std::cos(t), s = std::sin(t);
    const V3 p{c * kA.x + s * kB.x, c * kA.y + s * kB.y, c * kA.z + s * kB.z};
    double ra = std::fmod(std::atan2(p.y, p.x) * RAD_TO_DEG, 360.0);
    if (ra < 0.0) ra += 360.0;
    const double dec = std::asin(std::clamp(p.z, -1.0, 1.0)) * RAD_TO_DEG;
    const double w = std::clamp(0.5 * (p.x * kCentre.x + p.y * kCentre.y + p.z * kCentre.z) + 0.5, 0.0, 1.0);
    out.push_back({static_cast<float>(ra), static_cast<float>(dec), static_cast<float>(w)});
  }
  return out;
}

}  // namespace quorin_render::sky_data
