#pragma once
// House-cusp formulas. The public functions take RAMC, latitude and obliquity in radians and
// return radians; the working helpers (`asc1`, `placidus_iter`, `quadrant_cusps`) take degrees, as
// the classic formulas are stated that way. A system that has no cusps at a place answers with a
// fixed reason text instead.
// References: R. W. Holden, "The Elements of House Division", L. N. Fowler, 1977.
#include <array>
#include <expected>
#include <string_view>

namespace quorin_validation::houses {

using Cusps = std::array<double, 12>;  // radians in [0, 2π), cusp of house 1 first

inline constexpr std::string_view PLACIDUS_POLAR = "Placidus undefined inside the polar circle";
inline constexpr std::string_view PLACIDUS_NO_CONVERGENCE = "Placidus iteration did not converge";
inline constexpr std::string_view PLACIDUS_ZERO_OBLIQUITY = "Placidus undefined for an obliquity of zero";
inline constexpr std::string_view KOCH_POLAR = "Koch undefined inside the polar circle";
inline constexpr std::string_view CAMPANUS_POLE = "Campanus undefined exactly at the geographic pole";
inline constexpr std::string_view POLICH_PAGE_POLAR = "Polich-Page undefined inside the polar circle";

// The rising point of the ecliptic, always within 180° after the midheaven in the order of signs.
double ascendant(double ramc, double latitude, double obliquity);
// The culminating point of the ecliptic.
double midheaven(double ramc, double obliquity);

// Degrees: the ecliptic longitude that rises with oblique ascension `x` under a pole of height
// `pole`. Results within 1e-10 of a quarter circle are snapped onto it.
double asc1(double x, double pole, double sin_obliquity, double cos_obliquity);

// Degrees in, radians out: the twelve cusps of a quadrant system from the four angles' axis and
// the four intermediate cusps of the eastern half.
void quadrant_cusps(Cusps& cusps, double asc, double mc, double c11, double c12, double c2, double c3);

// Degrees: one intermediate Placidus cusp, iterated until two estimates agree within 1e-12°, or
// until the change, below 1e-9°, stops shrinking (rounding near the polar circle).
std::expected<double, std::string_view> placidus_iter(double rectasc, double pole0, double sin_obliquity,
                                                      double cos_obliquity, double tan_latitude, double divisor);

Cusps equal_houses(double ascendant);
Cusps porphyry_houses(double ramc, double latitude, double obliquity);
Cusps regiomontanus_houses(double ramc, double latitude, double obliquity);
std::expected<Cusps, std::string_view> placidus_houses(double ramc, double latitude, double obliquity);
std::expected<Cusps, std::string_view> koch_houses(double ramc, double latitude, double obliquity);
std::expected<Cusps, std::string_view> campanus_houses(double ramc, double latitude, double obliquity);
// Topocentric houses.
std::expected<Cusps, std::string_view> polich_page_houses(double ramc, double latitude, double obliquity);

}  // namespace quorin_validation::houses
