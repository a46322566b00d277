#pragma once
// IERS finals2000A text (fixed columns).
#include <optional>
#include <string_view>
#include <vector>

#include "quorin_coords/eop/record.hpp"

namespace quorin_coords::eop {

// Records of every usable line, ascending by date (equal dates keep their line order).
CoordResult<std::vector<EopRecord>> parse_finals(std::string_view text);

// A record, or nothing when the line is not a usable data line.
std::optional<EopRecord> parse_finals_line(std::string_view line);

}  // namespace quorin_coords::eop
