#pragma once
// Heliographic frames on the solar sphere: Stonyhurst (longitude from the central meridian seen
// from the Earth) and Carrington (rotating with the Sun); Carrington = Stonyhurst + L0.
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

class HeliographicCarrington;

// Heliographic frame to ICRS axes at a date: Rz(−α☉)·Ry(δ☉ − π/2)·Rz(P)·Ry(−B0).
CoordResult<quorin_core::RotationMatrix3> heliographic_to_icrs_matrix(const quorin_time::TT& date);

class HeliographicStonyhurst {
 public:
  // The centre of the disk seen from the Earth: latitude B0, longitude 0, no radius.
  static HeliographicStonyhurst disk_center(const quorin_time::TT& date);

  CoordResult<HeliographicCarrington> to_carrington(const quorin_time::TT& date) const;

  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;
  static CoordResult<HeliographicStonyhurst> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& date);

  double lat() const { return lat_; }
  double lon() const { return lon_; }
  const std::optional<Distance>& radius() const { return radius_; }

  // "HeliographicStonyhurst(lat={:.6}°, lon={:.6}°[, r={radius}])"
  std::string display() const;

  friend bool operator==(const HeliographicStonyhurst&, const HeliographicStonyhurst&) = default;

 private:
  friend class HeliographicCarrington;
  static CoordResult<HeliographicStonyhurst> checked(double lat, double lon, std::optional<Distance> radius);
  HeliographicStonyhurst(double lat, double lon, std::optional<Distance> r) : lat_(lat), lon_(lon), radius_(r) {}
  double lat_;
  double lon_;
  std::optional<Distance> radius_;
};

class HeliographicCarrington {
 public:
  // lat within ±π/2; lon reduced into [0, 2π).
  static CoordResult<HeliographicCarrington> create(double lat, double lon);
  static CoordResult<HeliographicCarrington> from_degrees(double lat_deg, double lon_deg);
  static CoordResult<HeliographicCarrington> with_radius(double lat, double lon, Distance radius);

  CoordResult<HeliographicStonyhurst> to_stonyhurst(const quorin_time::TT& date) const;

  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;
  static CoordResult<HeliographicCarrington> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& date);

  double lat() const { return lat_; }
  double lon() const { return lon_; }
  const std::optional<Distance>& radius() const { return radius_; }

  // "HeliographicCarrington(lat={:.6}°, lon={:.6}°[, r={radius}])"
  std::string display() const;

  friend bool operator==(const HeliographicCarrington&, const HeliographicCarrington&) = default;

 private:
  friend class HeliographicStonyhurst;
  HeliographicCarrington(double lat, double lon, std::optional<Distance> r) : lat_(lat), lon_(lon), radius_(r) {}
  static CoordResult<HeliographicCarrington> checked(double lat, double lon, std::optional<Distance> radius);
  double lat_;
  double lon_;
  std::optional<Distance> radius_;
};

}  // namespace quorin_coords
