#pragma once
// Test-only writer of small DAF/SPK kernels (type 2 and type 21 segments, either byte order),
// with handles for patching single words to make malformed copies. No kernel is committed:
// fixtures are written to the test's temporary folder.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>
#include "quorin_core/constants.hpp"

#include "base_testing/temp_dir.hpp"

namespace spk_writer {

inline constexpr std::size_t RECORD = 1024;
inline constexpr std::size_t WORDS_PER_RECORD = RECORD / 8;

struct Segment {
  std::int32_t target = 0;
  std::int32_t center = 0;
  std::int32_t frame = 1;
  std::int32_t type = 2;
  double start_et = 0.0;
  double end_et = 0.0;
  std::vector<double> words;
};

// One type 2 record: MID, RADIUS and the x, y, z coefficient lists (all of one length).
struct Type2Record {
  double mid = 0.0;
  double radius = 0.0;
  std::vector<double> cx, cy, cz;
};

// Type 2 records interpolating a position (anything with x, y, z) at the Chebyshev nodes of each
// record. `position(jd)` takes a TDB Julian date; the records cover `records` spans of `intlen`
// seconds from `init_et` (seconds past J2000).
template <class PositionAt>
std::vector<Type2Record> fit_type2(const PositionAt& position, double init_et, double intlen, int records, int n) {
  using quorin_core::J2000;
  using quorin_core::SECONDS_PER_DAY;
  std::vector<Type2Record> out;
  for (int r = 0; r < records; ++r) {
    Type2Record rec;
    rec.mid = init_et + (r + 0.5) * intlen;
    rec.radius = intlen / 2;
    rec.cx.assign(n, 0.0);
    rec.cy.assign(n, 0.0);
    rec.cz.assign(n, 0.0);
    for (int j = 0; j < n; ++j) {
      const double theta = std::numbers::pi * (j + 0.5) / n;
      const auto p = position(J2000 + (rec.mid + rec.radius * std::cos(theta)) / SECONDS_PER_DAY);
      for (int k = 0; k < n; ++k) {
        const double w = (k == 0 ? 1.0 : 2.0) / n * std::cos(k * theta);
        rec.cx[k] += w * p.x;
        rec.cy[k] += w * p.y;
        rec.cz[k] += w * p.z;
      }
    }
    out.push_back(rec);
  }
  return out;
}

// Records of equal length INTLEN starting at INIT; coverage defaults to exactly the records.
inline Segment type2(std::int32_t target, std::int32_t center, double init, double intlen,
                     const std::vector<Type2Record>& records) {
  Segment s;
  s.target = target;
  s.center = center;
  s.type = 2;
  s.start_et = init;
  s.end_et = init + intlen * static_cast<double>(records.size());
  const std::size_t n = records.empty() ? 0 : records.front().cx.size();
  for (const auto& r : records) {
    s.words.push_back(r.mid);
    s.words.push_back(r.radius);
    s.words.insert(s.words.end(), r.cx.begin(), r.cx.end());
    s.words.insert(s.words.end(), r.cy.begin(), r.cy.end());
    s.words.insert(s.words.end(), r.cz.begin(), r.cz.end());
  }
  s.words.push_back(init);
  s.words.push_back(intlen);
  s.words.push_back(static_cast<double>(2 + 3 * n));
  s.words.push_back(static_cast<double>(records.size()));
  return s;
}

// A type 21 segment of records ending at the given epochs; the record contents are filler
// (this reader locates records but does not evaluate them).
inline Segment type21(std::int32_t target, std::int32_t center, std::int32_t maxdim, const std::vector<double>& epochs,
                      double start_et, double end_et) {
  Segment s;
  s.target = target;
  s.center = center;
  s.type = 21;
  s.start_et = start_et;
  s.end_et = end_et;
  const std::size_t dlsize = 4 * static_cast<std::size_t>(maxdim) + 11;
  for (std::size_t r = 0; r < epochs.size(); ++r)
    for (std::size_t w = 0; w < dlsize; ++w) s.words.push_back(w == 0 ? epochs[r] - 1.0 : static_cast<double>(w));
  s.words.insert(s.words.end(), epochs.begin(), epochs.end());
  for (std::size_t k = 100; k <= epochs.size(); k += 100) s.words.push_back(epochs[k - 1]);
  s.words.push_back(static_cast<double>(maxdim));
  s.words.push_back(static_cast<double>(epochs.size()));
  return s;
}

struct Options {
  bool big_endian = false;
  std::size_t summaries_per_record = 25;
  bool pad_to_record = true;  // real kernels end on a record boundary
};

// The bytes of a kernel and where its parts lie, for patching.
struct Kernel {
  std::vector<unsigned char> bytes;
  bool big_endian = false;
  std::vector<std::size_t> summary_record_offsets;  // byte offsets, in chain order
  std::vector<std::size_t> summary_offsets;         // byte offset of each segment's summary
  std::vector<std::int64_t> first_word;             // 1-based data address range of each segment
  std::vector<std::int64_t> last_word;

  template <class T>
  void put(std::size_t offset, T v) {
    if (big_endian) {
      auto u = std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(v);
      u = std::byteswap(u);
      std::memcpy(bytes.data() + offset, &u, sizeof u);
    } else {
      std::memcpy(bytes.data() + offset, &v, sizeof v);
    }
  }
  void put_f64(std::size_t offset, double v) { put(offset, v); }
  void put_i32(std::size_t offset, std::int32_t v) { put(offset, v); }
  void put_word(std::int64_t address, double v) { put_f64(static_cast<std::size_t>(address - 1) * 8, v); }

  // Summary layout of an SPK (ND = 2, NI = 6): start, end, then the six integers.
  std::size_t summary_int(std::size_t segment, std::size_t k) const { return summary_offsets[segment] + 16 + 4 * k; }
  // A type 2 trailer word: 0 INIT, 1 INTLEN, 2 RSIZE, 3 N. A type 21 trailer word: 2 MAXDIM, 3 N.
  std::int64_t trailer_word(std::size_t segment, std::int64_t k) const { return last_word[segment] - 3 + k; }
};

inline Kernel build(const std::vector<Segment>& segments, const Options& opt = {}) {
  Kernel k;
  k.big_endian = opt.big_endian;
  const std::size_t per = opt.summaries_per_record;
  const std::size_t groups = segments.empty() ? 1 : (segments.size() + per - 1) / per;
  // Record 1 is the file record; each group has a summary record and a name record; data follow.
  const std::size_t data_record = 2 + 2 * groups;
  std::size_t words = (data_record - 1) * WORDS_PER_RECORD;
  for (const auto& s : segments) {
    k.first_word.push_back(static_cast<std::int64_t>(words + 1));
    words += s.words.size();
    k.last_word.push_back(static_cast<std::int64_t>(words));
  }
  std::size_t size = words * 8;
  if (opt.pad_to_record) size = (size + RECORD - 1) / RECORD * RECORD;
  k.bytes.assign(size, 0);

  // File record.
  std::memcpy(k.bytes.data(), "DAF/SPK ", 8);
  k.put_i32(8, 2);
  k.put_i32(12, 6);
  std::memset(k.bytes.data() + 16, ' ', 60);
  std::memcpy(k.bytes.data() + 16, "test kernel", 11);
  k.put_i32(76, 2);
  k.put_i32(80, static_cast<std::int32_t>(2 * groups));
  k.put_i32(84, static_cast<std::int32_t>(words + 1));
  std::memcpy(k.bytes.data() + 88, opt.big_endian ? "BIG-IEEE" : "LTL-IEEE", 8);
  static constexpr unsigned char ftp[28] = {'F',  'T',  'P',  'S', 'T',  'R',  ':', '\r', ':', '\n',
                                            ':',  '\r', '\n', ':', '\r', '\0', ':', 0x81, ':', 0x10,
                                            0xCE, ':',  'E',  'N', 'D',  'F',  'T', 'P'};
  std::memcpy(k.bytes.data() + 699, ftp, sizeof ftp);

  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t rec = 2 + 2 * g;
    const std::size_t off = (rec - 1) * RECORD;
    k.summary_record_offsets.push_back(off);
    const std::size_t first = g * per;
    const std::size_t count = std::min(per, segments.size() - std::min(first, segments.size()));
    k.put_f64(off, g + 1 < groups ? static_cast<double>(rec + 2) : 0.0);  // NEXT
    k.put_f64(off + 8, g > 0 ? static_cast<double>(rec - 2) : 0.0);       // PREV
    k.put_f64(off + 16, static_cast<double>(count));                      // NSUM
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t si = first + i;
      const std::size_t so = off + 24 + i * 40;
      k.summary_offsets.push_back(so);
      const auto& s = segments[si];
      k.put_f64(so, s.start_et);
      k.put_f64(so + 8, s.end_et);
      const std::int32_t ints[6] = {s.target,
                                    s.center,
                                    s.frame,
                                    s.type,
                                    static_cast<std::int32_t>(k.first_word[si]),
                                    static_cast<std::int32_t>(k.last_word[si])};
      for (int j = 0; j < 6; ++j) k.put_i32(so + 16 + 4 * static_cast<std::size_t>(j), ints[j]);
      std::memset(k.bytes.data() + off + RECORD + i * 40, ' ', 40);  // segment name
    }
  }
  for (std::size_t si = 0; si < segments.size(); ++si)
    for (std::size_t w = 0; w < segments[si].words.size(); ++w)
      k.put_word(k.first_word[si] + static_cast<std::int64_t>(w), segments[si].words[w]);
  return k;
}

// A kernel file in a scratch folder of its own, removed again when the fixture goes.
class TempFile {
 public:
  TempFile() : dir_("quorin-spk"), path_(dir_ / "kernel.bsp") {}
  explicit TempFile(const std::vector<unsigned char>& bytes) : TempFile() { write(bytes); }

  // The first `length` bytes (at most all of them), replacing the file's contents.
  void write(const std::vector<unsigned char>& bytes, std::size_t length) const {
    dir_.write(path_.filename(),
               std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(length, bytes.size())));
  }
  void write(const std::vector<unsigned char>& bytes) const { write(bytes, bytes.size()); }
  const std::filesystem::path& path() const { return path_; }

 private:
  base_testing::TempDir dir_;
  std::filesystem::path path_;
};

}  // namespace spk_writer
