#pragma once
// JPL SPK kernels: the segments of a DAF file and states computed from them.
// References: NAIF (JPL), "SPK Required Reading" and "DAF Required Reading".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/spk_chebyshev.hpp"
#include "quorin_ephemeris/spk_daf.hpp"
#include "quorin_ephemeris/spk_error.hpp"

namespace quorin_ephemeris {

struct SpkSegment {
  double start_et = 0.0;  // coverage, TDB seconds past J2000, both ends inclusive
  double end_et = 0.0;
  std::int64_t start_address = 0;  // 1-based word addresses of the data, inclusive
  std::int64_t end_address = 0;
  std::int32_t target = 0;
  std::int32_t center = 0;
  std::int32_t frame = 0;
  std::int32_t data_type = 0;

  static std::expected<SpkSegment, SpkError> from_summary(const DafSummary& summary);
};

// An opened kernel: the mapped file and its type 2 and type 21 segments in file order.
// Move-only and immutable; any number of threads may compute states from it at once.
class SpkFile {
 public:
  static std::expected<SpkFile, SpkError> open(const std::filesystem::path& path);
  static std::expected<std::vector<SpkSegment>, SpkError> load_segments(const DafFile& daf);

  // The first segment in file order for the pair covering the TDB Julian date, or nullptr.
  const SpkSegment* find_segment(std::int32_t target, std::int32_t center, double jd_tdb) const;
  std::expected<SpkState, SpkError> compute_state(std::int32_t target, std::int32_t center, double jd_tdb) const;
  std::expected<quorin_core::Vector3, SpkError> compute_position(std::int32_t target, std::int32_t center,
                                                                 double jd_tdb) const;

  const DafFile& daf() const { return daf_; }
  const std::vector<SpkSegment>& segments() const { return segments_; }

 private:
  SpkFile(DafFile daf, std::vector<SpkSegment> segments) : daf_(std::move(daf)), segments_(std::move(segments)) {}
  std::expected<SpkState, SpkError> type2_state(const SpkSegment& seg, double et) const;
  std::expected<SpkState, SpkError> type21_state(const SpkSegment& seg, double et) const;

  DafFile daf_;
  std::vector<SpkSegment> segments_;
};

}  // namespace quorin_ephemeris
