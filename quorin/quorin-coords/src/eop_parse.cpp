#include "eop_parse.hpp"

#include <algorithm>
#include <cmath>

#include "base/float_text.hpp"
#include "base/numeric.hpp"
#include "base/text.hpp"

namespace quorin_coords::eop {
namespace {

enum class Field { Missing, Number, Unreadable };

struct Read {
  Field state;
  double value;
};

bool char_boundary(std::string_view s, std::size_t i) {
  return i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u;
}

// The field in 1-based inclusive columns [from, to]. Missing when the line does not reach `to`;
// Unreadable when blank, not a number, not finite or not cut on whole characters.
Read column(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < to) return {Field::Missing, 0.0};
  if (!char_boundary(line, from - 1) || !char_boundary(line, to)) return {Field::Unreadable, 0.0};
  std::string_view text = base::trim(line.substr(from - 1, to - from + 1));
  if (text.empty()) return {Field::Unreadable, 0.0};
  auto v = base::parse_f64(text);
  if (!v) return {Field::Unreadable, 0.0};
  return {Field::Number, *v};
}

}  // namespace

std::optional<EopRecord> parse_finals_line(std::string_view line) {
  if (line.size() < 79) return std::nullopt;
  const Read mjd = column(line, 8, 15), x = column(line, 19, 27), y = column(line, 38, 46), ut1 = column(line, 59, 68);
  for (const Read& r : {mjd, x, y, ut1})
    if (r.state != Field::Number || !std::isfinite(r.value)) return std::nullopt;
  // Optional columns count as 0 when absent or unreadable; a number that is not finite is
  // corrupt data, and the line is dropped rather than stored as a plausible value.
  auto optional = [](const Read& r, bool& bad) {
    if (r.state != Field::Number) return 0.0;
    if (!std::isfinite(r.value)) bad = true;
    return r.value;
  };
  bool bad = false;
  const double lod = optional(column(line, 80, 86), bad) * 0.001;
  const double dx = optional(column(line, 98, 106), bad);
  const double dy = optional(column(line, 117, 125), bad);
  if (bad) return std::nullopt;

  auto record = EopRecord::create(mjd.value, x.value, y.value, ut1.value, lod);
  if (!record) return std::nullopt;
  if (dx != 0.0 || dy != 0.0) {
    record = EopRecord::with_cip_offsets(*record, dx, dy);
    if (!record) return std::nullopt;
  }
  record->flags = EopFlags{1, 1, static_cast<std::uint8_t>(dx != 0.0 || dy != 0.0), 0, 0, EopSource::Finals};
  return *record;
}

CoordResult<std::vector<EopRecord>> parse_finals(std::string_view text) {
  std::vector<EopRecord> records;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto r = parse_finals_line(line)) records.push_back(*r);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  if (records.empty()) return std::unexpected(CoordError::data_parse("No valid records found in finals2000A data"));
  std::stable_sort(records.begin(), records.end(),
                   [](const EopRecord& a, const EopRecord& b) { return base::total_less(a.mjd, b.mjd); });
  return records;
}

}  // namespace quorin_coords::eop
