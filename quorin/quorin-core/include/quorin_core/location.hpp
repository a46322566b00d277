#pragma once
#include <expected>
#include <utility>

#include "quorin_core/constants.hpp"
#include "quorin_core/errors.hpp"

namespace quorin_core {

// Geodetic place on the WGS84 ellipsoid: latitude and longitude (east positive) in radians,
// height in metres.
class Location {
 public:
  static constexpr double WGS84_A_M = 6378137.0;
  static constexpr double WGS84_A_KM = EARTH_RADIUS_KM;
  static constexpr double WGS84_E2 = 0.0066943799901413165;
  static constexpr double WGS84_ONE_MINUS_E2 = 0.9933056200098587;

  static std::expected<Location, AstroError> create(double latitude, double longitude, double height);
  static std::expected<Location, AstroError> from_degrees(double latitude_deg, double longitude_deg, double height_m);
  static constexpr Location greenwich() { return Location(0.0, 0.0, 0.0); }

  constexpr double latitude() const { return latitude_; }
  constexpr double longitude() const { return longitude_; }
  constexpr double height() const { return height_; }

  // (u, z): distance from the spin axis and north of the equator.
  std::expected<std::pair<double, double>, AstroError> to_geocentric_km() const;
  std::expected<std::pair<double, double>, AstroError> to_geocentric_meters() const;

  friend bool operator==(const Location&, const Location&) = default;

 private:
  constexpr Location(double lat, double lon, double h) : latitude_(lat), longitude_(lon), height_(h) {}
  double latitude_;
  double longitude_;
  double height_;
};

}  // namespace quorin_core
