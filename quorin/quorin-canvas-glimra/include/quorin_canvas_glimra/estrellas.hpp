#pragma once
// Catalogue stars of the observer's sky as small square dots, put into any 2D canvas that can
// fill a rectangle (the GPU batch's canvas in the program, a recording one in tests).
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

namespace quorin_canvas_glimra::estrellas {

// One star as the observer sees it: altitude and azimuth (from north through east) in degrees.
struct Estrella {
  double alt = 0;
  double az = 0;
  float mag = 0;
};

// The disc the sky is projected onto, in pixels; `nadir` shows the sky below the horizon.
struct Domo {
  double cx = 0;
  double cy = 0;
  double r = 0;
  bool nadir = false;
};

// How bright a star is on the scale from the limit (0) to 1.5 magnitudes brighter than −1 (1).
inline float brillo(float mag, float limit) {
  const float l = std::fmax(limit, -1.0f);
  const float t = (l - mag) / (l + 1.5f);
  return std::fmin(std::fmax(t, 0.0f), 1.0f);
}

// Dot side in pixels and opacity: faint stars small and faint, bright ones up to 4.2 px.
inline std::pair<float, float> tamano_y_alfa(float mag, float limit) {
  const float t = brillo(mag, limit);
  return {1.0f + 3.2f * t * t, 0.28f + 0.72f * t};
}

template <class Canvas>
concept RectCanvas = requires(Canvas& c, float v, std::array<float, 4> color) { c.fill_rect(v, v, v, v, color); };

// One dot per star no fainter than the limit and on the shown side of the horizon (a star at
// altitude 0 is on neither); returns how many dots were put.
template <RectCanvas Canvas>
std::size_t pintar_estrellas(Canvas& canvas, const Domo& domo, std::span<const Estrella> estrellas, float limit) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  std::size_t count = 0;
  for (const Estrella& e : estrellas) {
    if (e.mag > limit) continue;
    double r = 0;
    if (!domo.nadir) {
      if (!(e.alt > 0.0)) continue;
      r = (90.0 - e.alt) * domo.r / 90.0;
    } else {
      if (!(e.alt < 0.0)) continue;
      r = (e.alt + 90.0) * domo.r / 90.0;
    }
    // One call for both: the same values as sin and cos, at about the cost of one of them.
    double sin_az = 0, cos_az = 0;
    ::sincos(e.az * kRad, &sin_az, &cos_az);
    const double x = domo.nadir ? domo.cx - sin_az * r : domo.cx + sin_az * r;
    const double y = domo.cy - cos_az * r;
    const auto [size, alpha] = tamano_y_alfa(e.mag, limit);
    const float t = brillo(e.mag, limit);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    canvas.fill_rect(fx - size / 2.0f, fy - size / 2.0f, size, size,
                     std::array<float, 4>{0.86f + 0.14f * t, 0.89f + 0.08f * t, 1.0f - 0.06f * t, alpha});
    ++count;
  }
  return count;
}

}  // namespace quorin_canvas_glimra::estrellas
