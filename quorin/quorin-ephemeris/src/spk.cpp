/*
 * Reads SPK segments from a DAF file and answers state queries for a target relative to a center
 * at a TDB Julian date. Opening maps the DAF and keeps each summary of type 2 or 21 as an
 * SpkSegment. A query converts the date to seconds past J2000, takes the first matching segment in
 * file order, checks its word range and dispatches by type. Type 2 locates one fixed-length
 * Chebyshev record by arithmetic. Type 21 checks its layout and locates a record by epoch, then
 * reports an unsupported-type error.
 */
#include "quorin_ephemeris/spk.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_ephemeris {
namespace {

using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;
// Upper bound on MAXDIM accepted from a type 21 trailer; with it a record is at most 4·25 + 11 =
// 111 words.
constexpr std::uint64_t TYPE21_MAX_MAXDIM = 25;

std::unexpected<SpkError> invalid(std::string text) { return std::unexpected(SpkError::invalid_data(std::move(text))); }

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

// a·b + c ≤ limit without overflowing.
bool fits(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t limit) {
  std::uint64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  // The subtraction runs only once product ≤ limit holds, so it cannot wrap; e.g. a=10, b=41, c=4,
  // limit=414 gives 410, and 4 ≤ 4 is true.
  return product <= limit && c <= limit - product;
}

// One record of a type 21 segment (modified difference arrays), split into its parts.
struct Type21Record {
  double reference_epoch;
  std::span<const double> step_sizes;        // MAXDIM
  std::span<const double> reference_state;   // position and velocity, 6 words
  std::span<const double> difference_table;  // 3 columns of MAXDIM
  double kqmax1;
  std::span<const double> kq;  // 3

  // Record layout: epoch, MAXDIM steps, 6 state words, 3·MAXDIM differences, KQMAX1 and 3 KQ
  // values, 4·MAXDIM + 11 words in all.
  Type21Record(std::span<const double> r, std::size_t maxdim)
      : reference_epoch(r[0]),
        step_sizes(r.subspan(1, maxdim)),
        reference_state(r.subspan(1 + maxdim, 6)),
        difference_table(r.subspan(7 + maxdim, 3 * maxdim)),
        kqmax1(r[7 + 4 * maxdim]),
        kq(r.subspan(8 + 4 * maxdim, 3)) {}
};

}  // namespace

std::expected<SpkSegment, SpkError> SpkSegment::from_summary(const DafSummary& summary) {
  // The last two integers are 1-based word addresses, as DafFile::read_f64_array takes them.
  if (summary.doubles.size() < 2 || summary.integers.size() < 6) return invalid("Incomplete SPK summary");
  SpkSegment s;
  s.start_et = summary.doubles[0];
  s.end_et = summary.doubles[1];
  s.target = summary.integers[0];
  s.center = summary.integers[1];
  s.frame = summary.integers[2];
  s.data_type = summary.integers[3];
  s.start_address = summary.integers[4];
  s.end_address = summary.integers[5];
  return s;
}

std::expected<SpkFile, SpkError> SpkFile::open(const std::filesystem::path& path) {
  DafFile daf = BASE_TRY(DafFile::open(path));
  std::vector<SpkSegment> segments = BASE_TRY(load_segments(daf));
  return SpkFile(std::move(daf), std::move(segments));
}

std::expected<std::vector<SpkSegment>, SpkError> SpkFile::load_segments(const DafFile& daf) {
  std::vector<SpkSegment> segments;
  SummaryIterator it(daf);
  while (auto summary = it.next()) {
    if (!summary->has_value()) return std::unexpected(std::move(*summary).error());
    const SpkSegment seg = BASE_TRY(SpkSegment::from_summary(**summary));
    // Other types are skipped without error, but a malformed summary aborts the whole load.
    if (seg.data_type == 2 || seg.data_type == 21) segments.push_back(seg);
  }
  return segments;
}

const SpkSegment* SpkFile::find_segment(std::int32_t target, std::int32_t center, double jd_tdb) const {
  // Bounds are inclusive, and the first match in file order wins.
  const double et = (jd_tdb - J2000) * SECONDS_PER_DAY;
  for (const auto& s : segments_)
    if (s.target == target && s.center == center && s.start_et <= et && et <= s.end_et) return &s;
  return nullptr;
}

std::expected<SpkState, SpkError> SpkFile::compute_state(std::int32_t target, std::int32_t center,
                                                         double jd_tdb) const {
  const double et = (jd_tdb - J2000) * SECONDS_PER_DAY;
  const SpkSegment* seg = find_segment(target, center, jd_tdb);
  if (seg == nullptr) return std::unexpected(SpkError::segment_not_found(target, center, jd_tdb));

  // Every later read stays inside the segment's own words, so they must lie in the file.
  const auto file_words = static_cast<std::int64_t>(daf_.size() / 8);
  // The type readers index forward from start_address and back from end_address, relying on this
  // range lying inside the file.
  if (seg->start_address < 1 || seg->end_address < seg->start_address || seg->end_address > file_words)
    return invalid(fmt::format("Invalid segment address range {}..={}", seg->start_address, seg->end_address));

  if (seg->data_type == 2) return type2_state(*seg, et);
  return type21_state(*seg, et);
}

std::expected<quorin_core::Vector3, SpkError> SpkFile::compute_position(std::int32_t target, std::int32_t center,
                                                                        double jd_tdb) const {
  const SpkState s = BASE_TRY(compute_state(target, center, jd_tdb));
  return s.position;
}

std::expected<SpkState, SpkError> SpkFile::type2_state(const SpkSegment& seg, double et) const {
  const auto segment_words = static_cast<std::uint64_t>(seg.end_address - seg.start_address + 1);
  // The last four words of the segment are INIT, INTLEN, RSIZE and N.
  const std::vector<double> trailer = BASE_TRY(daf_.read_f64_array(seg.end_address - 3, 4));
  const double init = trailer[0];
  const double intlen = trailer[1];
  const auto rsize = base::saturating_cast<std::uint64_t>(trailer[2]);
  const auto n_records = base::saturating_cast<std::uint64_t>(trailer[3]);

  if (rsize < 2) return invalid(fmt::format("Type 2 RSIZE = {} is below 2", rsize));
  if (n_records == 0) return invalid("Type 2 N = 0 — segment has no records");
  if (!positive_finite(intlen))
    return invalid(fmt::format("Type 2 INTLEN = {} is not positive and finite", base::display_f64(intlen)));
  if (!std::isfinite(init)) return invalid(fmt::format("Type 2 INIT = {} is not finite", base::display_f64(init)));
  // The records plus the 4-word trailer must fit the segment: N=10 and RSIZE=41 need 414 words.
  if (!fits(n_records, rsize, 4, segment_words)) return invalid("Type 2 records exceed the segment");

  // Each record holds MID, RADIUS and equal X, Y and Z coefficient blocks: RSIZE=41 gives 13
  // coefficients per coordinate.
  const std::uint64_t n = (rsize - 2) / 3;
  // An et past the last interval is clamped to the last record; INIT=0, INTLEN=691200 and
  // et=1000000 give 1.45, which floors to record 1.
  const std::uint64_t index =
      std::min(base::saturating_cast<std::uint64_t>(std::floor((et - init) / intlen)), n_records - 1);
  const std::vector<double> record =
      BASE_TRY(daf_.read_f64_array(seg.start_address + static_cast<std::int64_t>(index * rsize), rsize));
  const double mid = record[0];
  const double radius = record[1];
  if (!positive_finite(radius))
    return invalid(fmt::format("Type 2 RADIUS = {} is not positive and finite", base::display_f64(radius)));

  // The derivative is later divided by radius to give a rate per second of et.
  const double x = (et - mid) / radius;
  const std::span<const double> coefficients(record.data() + 2, record.size() - 2);
  return chebyshev::evaluate_position_velocity(coefficients.subspan(0, n), coefficients.subspan(n, n),
                                               coefficients.subspan(2 * n, n), n, x, radius);
}

std::expected<SpkState, SpkError> SpkFile::type21_state(const SpkSegment& seg, double et) const {
  const auto segment_words = static_cast<std::uint64_t>(seg.end_address - seg.start_address + 1);
  const std::vector<double> trailer = BASE_TRY(daf_.read_f64_array(seg.end_address - 1, 2));
  const auto maxdim = base::saturating_cast<std::uint64_t>(trailer[0]);
  const auto n_records = base::saturating_cast<std::uint64_t>(trailer[1]);

  if (maxdim < 1 || maxdim > TYPE21_MAX_MAXDIM)
    return invalid(fmt::format("Type 21 MAXDIM = {} out of valid range 1..=25", maxdim));
  if (n_records == 0) return invalid("Type 21 NUMREC = 0 — segment has no records");

  // Layout: N records of DLSIZE words, N epochs, a directory of every 100th epoch, MAXDIM, N.
  const std::uint64_t dlsize = 4 * maxdim + 11;
  // N records plus N epochs, one directory entry per 100 epochs and the 2 trailer words: N=250
  // with MAXDIM=25 needs 250·112 + 2 + 2 = 28004 words.
  if (!fits(n_records, dlsize + 1, n_records / 100 + 2, segment_words))
    return invalid("Type 21 records exceed the segment");

  const std::vector<double> epochs =
      BASE_TRY(daf_.read_f64_array(seg.start_address + static_cast<std::int64_t>(n_records * dlsize), n_records));
  // Count of epochs earlier than et; written out so that a table spoiled by NaN cannot misstep.
  std::size_t lo = 0;
  std::size_t hi = epochs.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (epochs[mid] < et)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo is the index of the first epoch not below et: epochs 10, 20, 30 with et=15 give record 1,
  // and et=35 gives 3, clamped to 2.
  const std::uint64_t index = std::min<std::uint64_t>(lo, n_records - 1);
  const std::vector<double> words =
      BASE_TRY(daf_.read_f64_array(seg.start_address + static_cast<std::int64_t>(index * dlsize), dlsize));
  [[maybe_unused]] const Type21Record record(words, static_cast<std::size_t>(maxdim));

  // Evaluating the difference arrays is not provided.
  return std::unexpected(SpkError::unsupported_type(21));
}

}  // namespace quorin_ephemeris
