/*
 * Compares computed states with fixture reference states and prints a fixed-width pass/fail table.
 * ErrorReport::compute derives position, velocity and angular errors, ReportTable::push judges
 * each row against the fixture tolerances and keeps it, and render and all_pass read the stored
 * rows; rows hold a pointer to their fixture, so fixtures must outlive the table.
 */
#include "quorin_validation/report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/float_text.hpp"
#include "quorin_core/vector_ops.hpp"
#include "short_names.hpp"

namespace quorin_validation {

namespace {

using quorin_core::Vector3;

constexpr double MAS_PER_RADIAN = 206264806.247;
constexpr std::size_t NAME_WIDTH = 40;
constexpr std::size_t NAME_MAX_BYTES = 40;
constexpr std::size_t RULE_WIDTH = 94;

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The first `max_bytes` bytes of a name, moved back to the start of a character when the cut
// would split one.
std::string_view cut_name(std::string_view name, std::size_t max_bytes) {
  // The loop starts at index max_bytes, which exists because the name is longer; if a two-byte
  // character spans bytes 39 and 40, byte 40 is a continuation and the cut moves back to 39.
  if (name.size() <= max_bytes) return name;
  std::size_t end = max_bytes;
  while (end > 0 && is_continuation(static_cast<unsigned char>(name[end]))) --end;
  return name.substr(0, end);
}

// Left-aligned in `width` characters (padding counts characters, not bytes).
std::string pad_right(std::string_view s, std::size_t width) {
  // Counting only bytes that are not continuations counts characters, so multibyte names still
  // line up; names already at or over the width are left unpadded.
  const std::size_t chars = static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return !is_continuation(static_cast<unsigned char>(c)); }));
  std::string out(s);
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

std::string sci(double v) { return base::exp_f64(v, 3); }

}  // namespace

ErrorReport ErrorReport::compute(const Fixture& fixture, const quorin_ephemeris::StateVector& computed) {
  const Vector3& p_ref = fixture.expected_position_km;
  const Vector3& v_ref = fixture.expected_velocity_km_s;
  const Vector3& p = computed.position;
  ErrorReport r;
  r.ref_distance_km = norm(p_ref);
  // atan2 of the cross and dot products keeps tiny separations accurate; when either vector has
  // zero length the angle is not set here.
  if (norm(p) * r.ref_distance_km > 0.0)
    r.ang_sep_mas = std::atan2(norm(cross(p, p_ref)), dot(p, p_ref)) * MAS_PER_RADIAN;
  r.pos_err_km = norm(sub(p, p_ref));
  r.vel_err_km_s = norm(sub(computed.velocity, v_ref));
  return r;
}

bool ReportTable::push(const Fixture& fixture, const ErrorReport& report) {
  // A row passes only if both the position and the velocity error are within tolerance; the
  // angular separation does not count.
  const bool pass =
      report.pos_err_km <= fixture.tolerance.position_km && report.vel_err_km_s <= fixture.tolerance.velocity_km_s;
  rows_.push_back(Row{&fixture, report, pass});
  return pass;
}

std::string ReportTable::render() const {
  // The 40 in the header format matches NAME_WIDTH for the name column below it.
  std::string out = fmt::format("{:<40}  {:>14}  {:>14}  {:>14}  {:>6}\n", "fixture", "pos_err_km", "vel_err_km/s",
                                "ang_sep_mas", "pass");
  out.append(RULE_WIDTH, '-');
  out += '\n';
  for (const Row& row : rows_) {
    out += pad_right(cut_name(row.fixture->name, NAME_MAX_BYTES), NAME_WIDTH);
    out += fmt::format("  {:>14}  {:>14}  {:>14}  {:>6}\n", sci(row.report.pos_err_km), sci(row.report.vel_err_km_s),
                       sci(row.report.ang_sep_mas), row.pass ? "OK" : "FAIL");
  }
  return out;
}

bool ReportTable::all_pass() const {
  // An empty table counts as all passing.
  return std::all_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.pass; });
}

}  // namespace quorin_validation
