#pragma once
// Earth-orientation records (compact scaled integers) and the parameters they give at a date.
#include <cstdint>
#include <optional>
#include <string>

#include "quorin_coords/errors.hpp"

namespace quorin_coords::eop {

enum class EopSource : std::uint8_t { C04 = 0, Finals = 1, Manual = 3 };

// Where a record came from; copied unchanged into the parameters.
struct EopFlags {
  std::uint8_t has_polar_motion = 1;
  std::uint8_t has_ut1 = 1;
  std::uint8_t has_cip_offsets = 0;
  std::uint8_t has_pole_rates = 0;
  std::uint8_t direct_entry = 1;
  EopSource source = EopSource::Manual;

  friend bool operator==(const EopFlags&, const EopFlags&) = default;
};

// Size of one stored count in physical units.
inline constexpr double POLE_SCALE = 1e-7;      // arcsec
inline constexpr double UT1_SCALE = 1e-7;       // s
inline constexpr double LOD_SCALE = 1e-7;       // s
inline constexpr double CIP_SCALE = 1e-4;       // mas
inline constexpr double POLE_RATE_SCALE = 1e-7;  // arcsec/day

// One tabulated day. Values are round(v / scale) in 32-bit integers; dX/dY use 32 bits too, so
// every offset the limits accept is held without clipping.
struct EopRecord {
  double mjd = 0.0;
  std::int32_t xp = 0;
  std::int32_t yp = 0;
  std::int32_t ut1_utc = 0;
  std::int32_t lod = 0;
  std::optional<std::int32_t> dx;
  std::optional<std::int32_t> dy;
  std::optional<std::int32_t> xrt;
  std::optional<std::int32_t> yrt;
  EopFlags flags;

  // Checks |xp|, |yp| ≤ 6″, |UT1−UTC| ≤ 1 s, |LOD| ≤ 0.01 s; a value that is not finite fails too.
  static CoordResult<EopRecord> create(double mjd, double xp, double yp, double ut1_utc, double lod);
  // Rates within 1″/day.
  static CoordResult<EopRecord> with_pole_rates(EopRecord record, double xrt, double yrt);
  // Offsets within 1000 mas.
  static CoordResult<EopRecord> with_cip_offsets(EopRecord record, double dx, double dy);

  friend bool operator==(const EopRecord&, const EopRecord&) = default;
};

// Stored count of a physical value: rounded half away from zero, saturated to 32 bits.
std::int32_t to_count(double value, double scale);

// TIO locator s′ (radians) at a Modified Julian Date: −47 µas per century from J2000.0.
double tio_locator(double mjd);

// The EOP at one date in physical units.
struct EopParameters {
  double mjd = 0.0;      // days
  double xp = 0.0;       // arcsec
  double yp = 0.0;       // arcsec
  double ut1_utc = 0.0;  // s
  double lod = 0.0;      // s
  std::optional<double> dx;   // mas
  std::optional<double> dy;   // mas
  std::optional<double> xrt;  // arcsec/day
  std::optional<double> yrt;  // arcsec/day
  double s_prime = 0.0;  // rad
  EopFlags flags;

  // Earth rotation angle (radians) at this date's UT1.
  CoordResult<double> compute_era() const;

  // EOP(MJD={:.1}, xp={:.6}", yp={:.6}", UT1-UTC={:.7}s)
  std::string display() const;

  friend bool operator==(const EopParameters&, const EopParameters&) = default;
};

}  // namespace quorin_coords::eop
