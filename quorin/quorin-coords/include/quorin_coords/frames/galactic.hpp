#pragma once
// Galactic longitude and latitude by the fixed ICRS-to-galactic rotation of the Hipparcos
// catalogue. The frame has no epoch.
#include <optional>
#include <string>

#include "quorin_coords/distance.hpp"
#include "quorin_coords/errors.hpp"
#include "quorin_coords/frames/icrs.hpp"
#include "quorin_core/rotation_matrix.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_coords {

// Rows: towards the galactic centre, l = 90°, the north galactic pole. galactic = G·ICRS.
inline constexpr quorin_core::RotationMatrix3 ICRS_TO_GALACTIC = quorin_core::RotationMatrix3::from_rows({{
    {-0.05487556041621537, -0.873437090234885, -0.4838350155487132},
    {0.49410942787558365, -0.4448296299600112, 0.7469822444972188},
    {-0.8676661490190047, -0.19807637343120152, 0.4559837761750669},
}});

class GalacticPosition {
 public:
  // l is reduced into [0, 2π); b must lie within ±π/2.
  static CoordResult<GalacticPosition> create(double l, double b);
  static CoordResult<GalacticPosition> with_distance(double l, double b, Distance distance);
  static CoordResult<GalacticPosition> from_degrees(double l_deg, double b_deg);

  double l() const { return l_; }
  double b() const { return b_; }
  const std::optional<Distance>& distance() const { return distance_; }

  // Radians in [0, π]; distances play no part.
  double angular_separation(const GalacticPosition& other) const;
  // Separation from the galactic centre (l = 0, b = 0).
  double angular_distance_from_gc() const;

  // The date is not used: the rotation is fixed.
  CoordResult<ICRSPosition> to_icrs(const quorin_time::TT& date) const;
  static CoordResult<GalacticPosition> from_icrs(const ICRSPosition& icrs, const quorin_time::TT& date);

  // "Galactic(l={:.6}°, b={:.6}°[, d={distance}])"
  std::string display() const;

  friend bool operator==(const GalacticPosition&, const GalacticPosition&) = default;

 private:
  GalacticPosition(double l, double b, std::optional<Distance> d) : l_(l), b_(b), distance_(d) {}
  static CoordResult<GalacticPosition> checked(double l, double b, std::optional<Distance> d);
  double l_;
  double b_;
  std::optional<Distance> distance_;
};

}  // namespace quorin_coords
