// SPK kernels (DAF files): whatever the bytes, opening and computing states either succeeds or
// gives an error with a text. A kernel that opens is read the same way through the DAF layer and
// the SPK layer; a state that computes came from a segment of the asked pair that covers the date,
// and its position is the one `compute_position` gives.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "check.hpp"
#include "memfile.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_ephemeris/spk.hpp"

namespace qe = quorin_ephemeris;

namespace {

bool same_bits(const quorin_core::Vector3& a, const quorin_core::Vector3& b) {
  return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
         std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = memfile_with("fuzz-spk", data, size);

  auto daf = qe::DafFile::open(path);
  auto spk = qe::SpkFile::open(path);
  if (!daf) {
    FUZZ_CHECK(!daf.error().display().empty());
    FUZZ_CHECK(!spk);
    return 0;
  }
  const auto segments = qe::SpkFile::load_segments(*daf);
  FUZZ_CHECK(segments.has_value() == spk.has_value());
  if (!spk) {
    FUZZ_CHECK(!spk.error().display().empty());
    return 0;
  }
  FUZZ_CHECK(segments->size() == spk->segments().size());

  // The summary records' control words, as any caller may ask for them.
  const std::int64_t fward = daf->fward();
  if (fward > 0 && fward < (std::int64_t{1} << 40)) {
    const auto words = daf->read_f64_array((fward - 1) * 128 + 1, 3);
    if (words) FUZZ_CHECK(words->size() == 3);
  }

  using quorin_core::J2000;
  using quorin_core::SECONDS_PER_DAY;
  const auto& list = spk->segments();
  for (std::size_t i = 0; i < std::min<std::size_t>(list.size(), 32); ++i) {
    const qe::SpkSegment& seg = list[i];
    for (double f : {0.0, 0.5, 1.0}) {
      const double et = seg.start_et + f * (seg.end_et - seg.start_et);
      const double jd = J2000 + et / SECONDS_PER_DAY;
      const auto state = spk->compute_state(seg.target, seg.center, jd);
      if (!state) {
        FUZZ_CHECK(!state.error().display().empty());
        continue;
      }
      const qe::SpkSegment* used = spk->find_segment(seg.target, seg.center, jd);
      FUZZ_CHECK(used != nullptr);
      FUZZ_CHECK(used->target == seg.target && used->center == seg.center);
      const double used_et = (jd - J2000) * SECONDS_PER_DAY;
      FUZZ_CHECK(used->start_et <= used_et && used_et <= used->end_et);
      const auto position = spk->compute_position(seg.target, seg.center, jd);
      FUZZ_CHECK(position.has_value() && same_bits(*position, state->position));
    }
  }
  return 0;
}
