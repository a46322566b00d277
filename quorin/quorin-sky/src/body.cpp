/*
 * Maps each Body to a display name and an optional NAIF code through one constant table indexed by
 * the enum's underlying value, so the table rows have to follow the enum's order.
 */
#include "quorin_sky/body.hpp"

namespace quorin_sky {

namespace {

struct BodyRow {
  std::string_view name;
  std::int32_t naif;  // 0: no code
};

constexpr std::array<BodyRow, BODY_COUNT> kRows{{
    {"Sun", 10},         {"Moon", 301},      {"Mercury", 1},     {"Venus", 2},        {"Mars", 4},
    {"Jupiter", 5},      {"Saturn", 6},      {"Uranus", 7},      {"Neptune", 8},      {"Pluto", 9},
    {"MeanNode", 0},     {"TrueNode", 0},    {"MeanLilith", 0},  {"TrueLilith", 0},   {"Ceres", 2000001},
    {"Pallas", 2000002}, {"Juno", 2000003},  {"Vesta", 2000004}, {"Chiron", 2002060}, {"Pholus", 2005145},
    {"Eris", 2136199},   {"Sedna", 2090377},
}};

}  // namespace

std::optional<std::int32_t> naif_code(Body b) {
  const auto& row = kRows[static_cast<std::size_t>(b)];
  // The four lunar points carry 0, so they get nullopt and body_geometric rejects them.
  if (row.naif == 0) return std::nullopt;
  return row.naif;
}

std::string_view to_string(Body b) { return kRows[static_cast<std::size_t>(b)].name; }

}  // namespace quorin_sky
