#pragma once
// Cone searches: every star within an angle of a sky position, nearest first.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "quorin_catalog/catalog.hpp"

namespace quorin_catalog::query::cone {

using catalog::Catalog;
using catalog::StarRecord;

// Julian date of J2016.0, the epoch the stored positions are taken to be at.
inline constexpr double J2016_JD = 2457389.0;

struct ConeQuery {
  double ra_deg = 0;
  double dec_deg = 0;
  double radius_deg = 0;
  std::optional<double> mag_limit;
  std::optional<std::size_t> max_results;
  std::optional<std::pair<double, double>> epoch;  // two parts of a Julian date
};

struct ConeHit {
  StarRecord star;
  double ra_deg = 0;   // position used for the test (moved when an epoch was given)
  double dec_deg = 0;
  double separation_deg = 0;
};

// Great-circle angle in degrees (Vincenty's formula).
double separation_deg(double ra1_deg, double dec1_deg, double ra2_deg, double dec2_deg);

// Never fails: pixels whose index entry or records lie outside the file are left out. Hits of
// equal separation keep the order in which they were found (ascending pixel, then file order).
std::vector<ConeHit> cone_search(const Catalog& catalog, const ConeQuery& query);

// No magnitude limit and no maximum count.
std::vector<ConeHit> cone_search_at_epoch(const Catalog& catalog, double ra_deg, double dec_deg, double radius_deg,
                                          double epoch1, double epoch2);

}  // namespace quorin_catalog::query::cone
