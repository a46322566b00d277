#pragma once
// Hour lines of horizontal, vertical (facing the equator) and equatorial sundials.
#include <cstdint>
#include <vector>

namespace quorin_sundial {

enum class DialKind : std::uint8_t { Horizontal = 0, Vertical = 1, Equatorial = 2 };

struct HourLine {
  double hour_angle_deg = 0.0;
  double clock_hour = 0.0;      // local apparent solar time, 6 to 18
  double line_angle_deg = 0.0;  // on the plate, from the noon line

  friend bool operator==(const HourLine&, const HourLine&) = default;
};

struct DialLayout {
  std::vector<HourLine> hour_lines;  // 13 lines, hour angles −90 to +90 by 15
  double latitude_deg = 0.0;
  double gnomon_angle_deg = 0.0;  // the style's angle with the plate
  DialKind kind = DialKind::Horizontal;

  friend bool operator==(const DialLayout&, const DialLayout&) = default;
};

DialLayout dial_layout(DialKind kind, double latitude_deg);

double hour_line_angle_deg(DialKind kind, double latitude_deg, double hour_angle_deg);

}  // namespace quorin_sundial
