/*
 * Validates raw Earth-orientation values and stores them in an EopRecord as scaled 32-bit integer
 * counts, with optional pole rates and CIP offsets added by copy-and-return helpers that also set
 * the matching flag. It also supplies to_count, the rounding used for every stored value, and
 * tio_locator, the s′ term attached to interpolated parameters.
 */
#include "quorin_coords/eop/record.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::DAYS_PER_JULIAN_CENTURY;
using quorin_core::J2000;

namespace quorin_coords::eop {
namespace {

// Within ±limit; NaN and infinities fail, so a non-number is never stored as a plausible 0.
bool within(double v, double limit) { return std::fabs(v) <= limit; }

CoordError out_of_range(const char* what, double v, const char* unit) {
  return CoordError::invalid_coordinate(std::string(what) + " out of range: " + base::display_f64(v) + " " + unit);
}

}  // namespace

std::int32_t to_count(double value, double scale) {
  // Values beyond the int32 range saturate instead of wrapping.
  return base::saturating_cast<std::int32_t>(std::round(value * (1.0 / scale)));
}

double tio_locator(double mjd) {
  // Linear in Julian centuries since J2000: MJD 51544.5 is JD 2451545.0, so s′ is 0 there.
  return ((2400000.5 + mjd - J2000) / DAYS_PER_JULIAN_CENTURY) * (-4.7e-5) * quorin_core::ARCSEC_TO_RAD;
}

// Only the physical values are range-checked; the date is stored as given.
CoordResult<EopRecord> EopRecord::create(double mjd, double xp, double yp, double ut1_utc, double lod) {
  if (!within(xp, 6.0)) return std::unexpected(out_of_range("X polar motion", xp, "arcsec"));
  if (!within(yp, 6.0)) return std::unexpected(out_of_range("Y polar motion", yp, "arcsec"));
  if (!within(ut1_utc, 1.0)) return std::unexpected(out_of_range("UT1-UTC", ut1_utc, "sec"));
  // LOD is in seconds here; the finals parser has already scaled its milliseconds by 0.001.
  if (!within(lod, 0.01)) return std::unexpected(out_of_range("LOD", lod, "sec"));
  EopRecord r;
  r.mjd = mjd;
  r.xp = to_count(xp, POLE_SCALE);
  r.yp = to_count(yp, POLE_SCALE);
  r.ut1_utc = to_count(ut1_utc, UT1_SCALE);
  r.lod = to_count(lod, LOD_SCALE);
  return r;
}

CoordResult<EopRecord> EopRecord::with_pole_rates(EopRecord record, double xrt, double yrt) {
  if (!within(xrt, 1.0)) return std::unexpected(out_of_range("Pole rate xrt", xrt, "arcsec/day"));
  if (!within(yrt, 1.0)) return std::unexpected(out_of_range("Pole rate yrt", yrt, "arcsec/day"));
  record.xrt = to_count(xrt, POLE_RATE_SCALE);
  record.yrt = to_count(yrt, POLE_RATE_SCALE);
  // The record is taken by value, so the caller's copy is untouched on failure or success.
  record.flags.has_pole_rates = 1;
  return record;
}

CoordResult<EopRecord> EopRecord::with_cip_offsets(EopRecord record, double dx, double dy) {
  if (!within(dx, 1000.0)) return std::unexpected(out_of_range("CIP dX", dx, "mas"));
  if (!within(dy, 1000.0)) return std::unexpected(out_of_range("CIP dY", dy, "mas"));
  record.dx = to_count(dx, CIP_SCALE);
  record.dy = to_count(dy, CIP_SCALE);
  record.flags.has_cip_offsets = 1;
  return record;
}

std::string EopParameters::display() const {
  return "EOP(MJD=" + base::fixed_f64(mjd, 1) + ", xp=" + base::fixed_f64(xp, 6) + "\", yp=" + base::fixed_f64(yp, 6) +
         "\", UT1-UTC=" + base::fixed_f64(ut1_utc, 7) + "s)";
}

}  // namespace quorin_coords::eop
