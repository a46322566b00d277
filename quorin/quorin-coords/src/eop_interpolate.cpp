/*
 * Holds EOP records sorted by date and answers a request for any MJD inside their span, either
 * returning a record exactly on that date or interpolating between neighbours. Records keep
 * integer counts; physical scales them back to arcsec, seconds and mas before any arithmetic. get
 * finds the bracketing pair, refuses requests outside the data or across a gap wider than max_gap,
 * then runs linear or five-point Lagrange interpolation depending on the lagrange member. UT1−UTC
 * is interpolated as UT1−TAI so a leap second between records does not smear into the result.
 */
#include "quorin_coords/eop/interpolate.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/conversions.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/leap_seconds.hpp"

namespace quorin_coords::eop {
namespace {

// total_less gives NaN dates a fixed place at the end, which get relies on when it cuts them off.
bool by_date(const EopRecord& a, const EopRecord& b) { return base::total_less(a.mjd, b.mjd); }

// Dividing by the same reciprocal that to_count multiplies by keeps a stored count and its value
// consistent.
double value(std::int32_t count, double scale) { return static_cast<double>(count) / (1.0 / scale); }

std::optional<double> value(const std::optional<std::int32_t>& count, double scale) {
  if (!count) return std::nullopt;
  return value(*count, scale);
}

EopParameters physical(const EopRecord& r) {
  EopParameters p;
  p.mjd = r.mjd;
  p.xp = value(r.xp, POLE_SCALE);
  p.yp = value(r.yp, POLE_SCALE);
  p.ut1_utc = value(r.ut1_utc, UT1_SCALE);
  p.lod = value(r.lod, LOD_SCALE);
  p.dx = value(r.dx, CIP_SCALE);
  p.dy = value(r.dy, CIP_SCALE);
  p.xrt = value(r.xrt, POLE_RATE_SCALE);
  p.yrt = value(r.yrt, POLE_RATE_SCALE);
  // s′ is recomputed from the record's own date rather than stored.
  p.s_prime = tio_locator(r.mjd);
  p.flags = r.flags;
  return p;
}

// TAI−UTC (s) at a Modified Julian Date, or nothing where the calendar is not defined.
std::optional<double> tai_minus_utc(double mjd) {
  auto c = quorin_time::julian_to_calendar(quorin_core::MJD_ZERO, mjd);
  if (!c) return std::nullopt;
  return quorin_time::get_tai_utc_offset(c->year, c->month, c->day, c->fraction);
}

// TAI−UTC at each source date and at the request. UT1−UTC jumps by a second at a leap second
// while UT1−TAI is smooth, so interpolation runs on UT1−TAI and the request's own TAI−UTC is
// added back. Where a date has no calendar the offsets stay 0 (plain interpolation).
template <std::size_t N>
struct LeapOffsets {
  std::array<double, N> source{};
  double request = 0.0;
};

template <std::size_t N>
LeapOffsets<N> leap_offsets(const std::array<const EopParameters*, N>& src, double request) {
  LeapOffsets<N> out;
  auto req = tai_minus_utc(request);
  // If the request or any source date has no calendar, every offset stays 0 together, so UT1−TAI
  // and UT1−UTC are never mixed in one interpolation.
  if (!req) return out;
  for (std::size_t i = 0; i < N; ++i) {
    auto o = tai_minus_utc(src[i]->mjd);
    if (!o) return LeapOffsets<N>{};
    out.source[i] = *o;
  }
  out.request = *req;
  return out;
}

std::optional<double> both(const std::optional<double>& lo, const std::optional<double>& hi, double f) {
  if (!lo || !hi) return std::nullopt;
  // An optional column is interpolated only when both ends have it.
  return (*hi - *lo) * f + *lo;
}

// Straight between the two records around the request; UT1−UTC through UT1−TAI.
EopParameters linear(const EopRecord& lo, const EopRecord& hi, double mjd) {
  EopParameters out;
  const EopParameters a = physical(lo), b = physical(hi);
  // f runs from 0 at lo to 1 at hi.
  const double f = (mjd - a.mjd) / (hi.mjd - lo.mjd);
  const auto leap = leap_offsets<2>({&a, &b}, mjd);
  out.xp = (b.xp - a.xp) * f + a.xp;
  out.yp = (b.yp - a.yp) * f + a.yp;
  const double u_lo = a.ut1_utc - leap.source[0], u_hi = b.ut1_utc - leap.source[1];
  // Across a leap second, UT1−UTC of −0.4 s (TAI−UTC 36 s) and +0.6 s (37 s) are both −36.4 s as
  // UT1−TAI; at f = 0.5 with the request still at 36 s this gives −0.4 s instead of a false +0.1
  // s.
  out.ut1_utc = (u_hi - u_lo) * f + u_lo + leap.request;
  out.lod = (b.lod - a.lod) * f + a.lod;
  out.dx = both(a.dx, b.dx, f);
  out.dy = both(a.dy, b.dy, f);
  out.xrt = both(a.xrt, b.xrt, f);
  out.yrt = both(a.yrt, b.yrt, f);
  // Flags come from the earlier record.
  out.flags = a.flags;
  return out;
}

// Five-point Lagrange on the five records nearest the request, clamped to the list's ends.
// The first `n` records take part; `i` is the first one after the request (0 < i < n).
CoordResult<EopParameters> lagrange5(const std::vector<EopRecord>& records, std::size_t n, std::size_t i, double mjd) {
  EopParameters out;
  constexpr std::size_t points = 5;
  if (n < points)
    return std::unexpected(CoordError::invalid_coordinate("Not enough records for 5-point Lagrange interpolation"));
  // The nearer bracketing record is the centre; a tie picks the earlier one.
  const std::size_t centre = (mjd - records[i - 1].mjd) <= (records[i].mjd - mjd) ? i - 1 : i;
  // The window starts two before the centre, clamped at both ends: with n = 10 and centre 9 it
  // spans 5..9, with centre 0 it spans 0..4.
  const std::size_t stop = std::min((centre >= 2 ? centre - 2 : 0) + points, n);
  const std::size_t start = stop - points;
  std::array<EopParameters, points> w;
  std::array<const EopParameters*, points> ptr;
  for (std::size_t k = 0; k < points; ++k) {
    w[k] = physical(records[start + k]);
    ptr[k] = &w[k];
  }
  // Equal dates would divide by zero in the basis polynomials.
  for (std::size_t k = 1; k < points; ++k)
    if (w[k].mjd == w[k - 1].mjd)
      return std::unexpected(CoordError::invalid_coordinate("Duplicate MJD " + base::fixed_f64(w[k].mjd, 1) +
                                                            " in 5-point Lagrange interpolation window"));
  std::array<double, points> basis;
  // Lagrange basis weights, each 1 at its own date and 0 at the other four.
  for (std::size_t k = 0; k < points; ++k) {
    double l = 1.0;
    for (std::size_t j = 0; j < points; ++j)
      if (j != k) l *= (mjd - w[j].mjd) / (w[k].mjd - w[j].mjd);
    basis[k] = l;
  }
  auto sum = [&](auto field) {
    double s = 0.0;
    for (std::size_t k = 0; k < points; ++k) s += field(w[k]) * basis[k];
    return s;
  };
  auto optional_sum = [&](auto member) -> std::optional<double> {
    // Any window record lacking the column leaves the result empty.
    for (const auto& p : w)
      if (!(p.*member)) return std::nullopt;
    return sum([&](const EopParameters& p) { return *(p.*member); });
  };
  const auto leap = leap_offsets<points>(ptr, mjd);
  out.xp = sum([](const EopParameters& p) { return p.xp; });
  out.yp = sum([](const EopParameters& p) { return p.yp; });
  double u = 0.0;
  for (std::size_t k = 0; k < points; ++k) u += (w[k].ut1_utc - leap.source[k]) * basis[k];
  out.ut1_utc = u + leap.request;
  out.lod = sum([](const EopParameters& p) { return p.lod; });
  out.dx = optional_sum(&EopParameters::dx);
  out.dy = optional_sum(&EopParameters::dy);
  out.xrt = optional_sum(&EopParameters::xrt);
  out.yrt = optional_sum(&EopParameters::yrt);
  // Flags come from the first record of the window.
  out.flags = w[0].flags;
  return out;
}

}  // namespace

EopInterpolator EopInterpolator::create(std::vector<EopRecord> records) {
  EopInterpolator i;
  // Stable sort keeps input order among equal dates; duplicates are kept here, unlike in extend.
  std::stable_sort(records.begin(), records.end(), by_date);
  i.records_ = std::move(records);
  return i;
}

void EopInterpolator::extend(std::vector<EopRecord> records) {
  records_.insert(records_.end(), records.begin(), records.end());
  std::stable_sort(records_.begin(), records_.end(), by_date);
  // The sort is stable, so of equal dates the record held before comes first and stays.
  records_.erase(std::unique(records_.begin(), records_.end(),
                             [](const EopRecord& a, const EopRecord& b) { return a.mjd == b.mjd; }),
                 records_.end());
}

std::optional<std::pair<double, double>> EopInterpolator::time_span() const {
  if (records_.empty()) return std::nullopt;
  return std::pair{records_.front().mjd, records_.back().mjd};
}

CoordResult<EopParameters> EopInterpolator::get(double mjd) const {
  // Records whose date is not a number sort last and take no part in a lookup.
  const auto end =
      std::partition_point(records_.begin(), records_.end(), [](const EopRecord& r) { return !std::isnan(r.mjd); });
  const auto n = static_cast<std::size_t>(end - records_.begin());
  if (n == 0) return std::unexpected(CoordError::data_not_available("No EOP records available for interpolation"));
  // A NaN request would fail every comparison below, so it is refused up front.
  if (std::isnan(mjd)) return std::unexpected(CoordError::data_not_available("Requested MJD is not a number"));

  auto it = std::lower_bound(records_.begin(), end, mjd, [](const EopRecord& r, double t) { return r.mjd < t; });
  // An exact hit returns the record unchanged, with its own date and s′.
  if (it != end && it->mjd == mjd) return physical(*it);

  const EopRecord& first = records_.front();
  const EopRecord& last = records_[n - 1];
  if (mjd < first.mjd)
    return std::unexpected(CoordError::data_not_available("MJD " + base::fixed_f64(mjd, 1) +
                                                          " is before first available record (MJD " +
                                                          base::fixed_f64(first.mjd, 1) + ")"));
  if (mjd > last.mjd)
    return std::unexpected(CoordError::data_not_available("MJD " + base::fixed_f64(mjd, 1) +
                                                          " is after last available record (MJD " +
                                                          base::fixed_f64(last.mjd, 1) + ")"));

  // Bisection keeps records_[lo].mjd ≤ mjd < records_[hi].mjd; the range checks above guarantee
  // both ends exist.
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (mjd >= records_[mid].mjd)
      lo = mid;
    else
      hi = mid;
  }
  // max_gap is in days; a request between records further apart than that is refused rather than
  // interpolated.
  const double gap = records_[hi].mjd - records_[lo].mjd;
  if (gap > max_gap)
    return std::unexpected(CoordError::data_not_available("Gap of " + base::fixed_f64(gap, 1) +
                                                          " days exceeds maximum interpolation gap of " +
                                                          base::fixed_f64(max_gap, 1) + " days"));

  const std::size_t after = static_cast<std::size_t>(it - records_.begin());  // 0 < after < n here
  CoordResult<EopParameters> out =
      lagrange ? lagrange5(records_, n, after, mjd) : linear(records_[lo], records_[hi], mjd);
  if (out) {
    // The interpolators leave mjd and s′ unset, so both are filled here for the requested date.
    out->mjd = mjd;
    out->s_prime = tio_locator(mjd);
  }
  return out;
}

}  // namespace quorin_coords::eop
