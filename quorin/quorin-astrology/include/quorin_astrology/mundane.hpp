#pragma once
// Semi-arcs and the place of a point in its diurnal circle (radians). NaN stands for a point that
// never rises or never sets at the latitude.
namespace quorin_astrology::mundane {

double ascensional_difference_rad(double declination, double latitude);
double diurnal_semi_arc_rad(double declination, double latitude);
double nocturnal_semi_arc_rad(double declination, double latitude);

// In quadrants, [0, 4): 0 rising on the eastern horizon, 1 culminating, 2 setting, 3 at the lower
// meridian.
double natal_mundane_position(double ramc, double right_ascension, double declination, double latitude);

}  // namespace quorin_astrology::mundane
