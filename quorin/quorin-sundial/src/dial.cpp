/*
 * Builds the hour lines of a sundial plate. hour_line_angle_deg turns a hour angle into the angle
 * of its line from the noon line for the dial kind, and dial_layout samples it every 15° from −90°
 * to +90° and adds the style's angle for the latitude.
 */
#include "quorin_sundial/dial.hpp"

#include <cmath>

#include "quorin_core/angle.hpp"

namespace quorin_sundial {

using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;

// Horizontal at latitude 30°, H = 45°: atan2(0.5·0.7071, 0.7071) = atan(0.5) ≈ 26.57°. The
// vertical form uses cos φ, so a vertical dial at φ matches a horizontal one at 90° − φ.
double hour_line_angle_deg(DialKind kind, double latitude_deg, double hour_angle_deg) {
  const double lat = latitude_deg * DEG_TO_RAD;
  const double h = hour_angle_deg * DEG_TO_RAD;
  // atan2 of sin H and cos H keeps the ±90° lines finite and on the right side.
  switch (kind) {
    case DialKind::Horizontal: return std::atan2(std::sin(lat) * std::sin(h), std::cos(h)) * RAD_TO_DEG;
    case DialKind::Vertical: return std::atan2(std::cos(lat) * std::sin(h), std::cos(h)) * RAD_TO_DEG;
    case DialKind::Equatorial: return hour_angle_deg;
  }
  // Reached only for a value outside the three enumerators; it is treated as equatorial.
  return hour_angle_deg;
}

DialLayout dial_layout(DialKind kind, double latitude_deg) {
  DialLayout layout;
  layout.hour_lines.reserve(13);
  // k = 0 to 12 gives hour angles −90 to +90 and clock hours 6 to 18; k = 6 is noon, angle 0.
  for (int k = 0; k <= 12; ++k) {
    const double h = -90.0 + 15.0 * k;
    layout.hour_lines.push_back({h, 6.0 + k, hour_line_angle_deg(kind, latitude_deg, h)});
  }
  layout.latitude_deg = latitude_deg;
  switch (kind) {
    // fabs gives the south the same style angle: −35° yields 35° horizontal and 55° vertical.
    case DialKind::Horizontal: layout.gnomon_angle_deg = std::fabs(latitude_deg); break;
    case DialKind::Vertical: layout.gnomon_angle_deg = 90.0 - std::fabs(latitude_deg); break;
    case DialKind::Equatorial: layout.gnomon_angle_deg = 90.0; break;
  }
  layout.kind = kind;
  return layout;
}

}  // namespace quorin_sundial
