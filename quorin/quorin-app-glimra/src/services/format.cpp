/*
 * Text helpers for chart display: a short label for each body or chart-point key, and an angle
 * shown as whole degrees and minutes.
 */
#include "quorin_app_glimra/services/format.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include <fmt/core.h>

#include "base/numeric.hpp"

namespace quorin_app_glimra::format {

namespace {

// Several node keys share a label, "NoN" or "NoS". The lookup is a linear scan, and an unknown key
// gives "·".
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kSymbols{{
    {"sun", "Sol"},        {"moon", "Lun"},
    {"mercury", "Mer"},    {"venus", "Ven"},
    {"earth", "Tie"},      {"mars", "Mar"},
    {"jupiter", "Jup"},    {"saturn", "Sat"},
    {"uranus", "Ura"},     {"neptune", "Nep"},
    {"pluto", "Plu"},      {"mean_node", "NoN"},
    {"north_node", "NoN"}, {"ascending_node", "NoN"},
    {"south_node", "NoS"}, {"descending_node", "NoS"},
    {"lilith", "Lil"},     {"chiron", "Qui"},
    {"asc", "Asc"},        {"desc", "Dsc"},
    {"mc", "MC"},          {"ic", "IC"},
}};

}  // namespace

std::string_view simbolo_cuerpo(std::string_view key) {
  for (const auto& [k, symbol] : kSymbols)
    if (k == key) return symbol;
  return "·";
}

std::string fmt_dms(double degrees) {
  // The sign is dropped and the angle rounded to the nearest minute before splitting. Example:
  // 12.9999° → 780 minutes → "13°00'". 5.5° → 330 → " 5°30'". saturating_cast keeps very large
  // values from overflowing.
  const std::int64_t minutes = base::saturating_cast<std::int64_t>(std::round(std::fabs(degrees) * 60.0));
  return fmt::format("{:>2}°{:02}'", minutes / 60, minutes % 60);
}

}  // namespace quorin_app_glimra::format
