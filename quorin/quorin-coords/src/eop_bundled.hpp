#pragma once
// The built-in IERS series (EOP C04 and finals), unpacked once per process on first use.
#include <span>
#include <utility>
#include <vector>

#include "quorin_coords/eop/record.hpp"

namespace quorin_coords::eop {

// One daily entry of a built-in series. dX and dY both 0 mean no offsets.
struct EopTableEntry {
  double mjd;      // days
  double xp;       // arcsec
  double yp;       // arcsec
  double ut1_utc;  // s
  double lod;      // s
  double dx;       // mas
  double dy;       // mas

  friend bool operator==(const EopTableEntry&, const EopTableEntry&) = default;
};

// The package of tables: each series ascending by date, valid for the life of the process.
CoordResult<std::span<const EopTableEntry>> c04_series();
CoordResult<std::span<const EopTableEntry>> finals_series();

CoordResult<EopRecord> convert_entry(const EopTableEntry& entry, EopSource source);
// Every entry with source C04; the first failure ends the conversion.
CoordResult<std::vector<EopRecord>> convert_entries(std::span<const EopTableEntry> entries);

CoordResult<std::vector<EopRecord>> load_bundled_c04();
// C04, then the finals entries dated after the last C04 entry.
CoordResult<std::vector<EopRecord>> load_bundled_combined();
// First and last MJD of the combined series; (0, 0) when it is empty.
std::pair<double, double> bundled_time_span();

}  // namespace quorin_coords::eop
