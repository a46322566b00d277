/*
 * Unpacks the compressed built-in C04 and finals Earth-orientation tables into daily entries,
 * caches each on first use, and turns them into EopRecord lists. Each series is unpacked at most
 * once per process through a function-local static, and a failed unpack is cached too, so every
 * later call returns the same error. The combined list is C04 followed by finals entries dated
 * after the last C04 date; bundled_time_span applies the same cut-off without converting records.
 */
#include "eop_bundled.hpp"

#include <zstd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "eop_table_data.hpp"

namespace quorin_coords::eop {
namespace {

using Series = CoordResult<std::vector<EopTableEntry>>;

// Unpacks one built-in series. The counts are exact integers of the published decimals, so
// dividing by the power of ten gives the same doubles a decimal reader would.
Series unpack(const detail::PackedEopSeries& packed, const char* name) {
  // Every integrity failure becomes a data-parse error naming the series.
  auto damaged = [&](const std::string& why) {
    return std::unexpected(CoordError::data_parse(std::string("Built-in ") + name + " EOP table is damaged: " + why));
  };
  constexpr std::size_t columns = 7;
  const std::size_t n = packed.count;
  // The payload is seven columns of four-byte values per entry; the declared frame size must match
  // exactly before anything is allocated.
  const std::size_t want = n * columns * 4;
  unsigned long long declared = ZSTD_getFrameContentSize(packed.bytes, packed.size);
  if (declared != want) return damaged("unexpected size");
  std::string raw(want, '\0');
  std::size_t got = ZSTD_decompress(raw.data(), raw.size(), packed.bytes, packed.size);
  if (ZSTD_isError(got)) return damaged(ZSTD_getErrorName(got));
  if (got != want) return damaged("unexpected size");

  // Per-column scale: column 0 (MJD) is held in hundredths, the others as the listed powers of
  // ten.
  static constexpr double divisor[columns] = {1e2, 1e6, 1e6, 1e7, 1e7, 1e3, 1e3};
  std::vector<EopTableEntry> out(n);
  for (std::size_t c = 0; c < columns; ++c) {
    // Values are stored as little-endian 32-bit signed differences, column by column, and the
    // running sum restores each count: deltas 5, 1, -2 give counts 5, 6, 4.
    std::int64_t acc = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto* b = reinterpret_cast<const unsigned char*>(raw.data()) + (c * n + i) * 4;
      std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
      acc += static_cast<std::int32_t>(u);
      double v = static_cast<double>(acc) / divisor[c];
      EopTableEntry& e = out[i];
      double* fields[columns] = {&e.mjd, &e.xp, &e.yp, &e.ut1_utc, &e.lod, &e.dx, &e.dy};
      *fields[c] = v;
    }
  }
  return out;
}

const Series& c04() {
  static const Series s = unpack(detail::C04_SERIES, "C04");
  return s;
}

const Series& finals() {
  static const Series s = unpack(detail::FINALS_SERIES, "finals");
  return s;
}

CoordResult<std::span<const EopTableEntry>> view(const Series& s) {
  if (!s) return std::unexpected(s.error());
  return std::span<const EopTableEntry>(*s);
}

}  // namespace

CoordResult<std::span<const EopTableEntry>> c04_series() { return view(c04()); }
CoordResult<std::span<const EopTableEntry>> finals_series() { return view(finals()); }

CoordResult<EopRecord> convert_entry(const EopTableEntry& entry, EopSource source) {
  EopRecord r = BASE_TRY(EopRecord::create(entry.mjd, entry.xp, entry.yp, entry.ut1_utc, entry.lod));
  // dX and dY both zero mean the entry carries no CIP offsets, so none are stored.
  const bool offsets = entry.dx != 0.0 || entry.dy != 0.0;
  if (offsets) r = BASE_TRY(EopRecord::with_cip_offsets(r, entry.dx, entry.dy));
  r.flags = EopFlags{1, 1, static_cast<std::uint8_t>(offsets), 0, 0, source};
  return r;
}

CoordResult<std::vector<EopRecord>> convert_entries(std::span<const EopTableEntry> entries) {
  std::vector<EopRecord> out;
  out.reserve(entries.size());
  for (const EopTableEntry& e : entries) out.push_back(BASE_TRY(convert_entry(e, EopSource::C04)));
  return out;
}

CoordResult<std::vector<EopRecord>> load_bundled_c04() { return convert_entries(BASE_TRY(c04_series())); }

CoordResult<std::vector<EopRecord>> load_bundled_combined() {
  auto c04 = BASE_TRY(c04_series());
  auto fin = BASE_TRY(finals_series());
  // With no C04 entries the cut-off is 0, so every finals entry with a positive MJD is taken.
  const double cutoff = c04.empty() ? 0.0 : c04.back().mjd;
  std::vector<EopRecord> out = BASE_TRY(convert_entries(c04));
  for (const EopTableEntry& e : fin) {
    if (!(e.mjd > cutoff)) continue;  // on or before the cut-off, or not a number
    out.push_back(BASE_TRY(convert_entry(e, EopSource::Finals)));
  }
  return out;
}

std::pair<double, double> bundled_time_span() {
  auto c04 = c04_series();
  auto fin = finals_series();
  // Either series failing to unpack yields (0, 0), the same as an empty span.
  if (!c04 || !fin) return {0.0, 0.0};
  const double cutoff = c04->empty() ? 0.0 : c04->back().mjd;
  double first = 0.0, last = 0.0;
  bool any = false;
  auto take = [&](double mjd) {
    if (!any) first = mjd;
    last = mjd;
    any = true;
  };
  for (const auto& e : *c04) take(e.mjd);
  for (const auto& e : *fin)
    if (e.mjd > cutoff) take(e.mjd);
  return {first, last};
}

}  // namespace quorin_coords::eop
