/*
 * Computes lots as Asc + B − C, swapping B and C for a night chart, where a point may be the
 * ascendant, a body or another lot. resolve_lot, resolve_point and resolve_formula recurse through
 * lot references, and a LotMemo caches each lot's longitude within one computation. position turns
 * the final longitude into sign, degree within the sign, and house. Sect comes from the Sun's
 * house, so a chart without the Sun yields an error for every lot.
 */
#include "quorin_astrology/lots.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

using quorin_core::DEG_TO_RAD;

namespace quorin_astrology::lots {

namespace {

using error::AstrologyError;
using quorin_core::TWO_PI;

constexpr double SIGN_WIDTH = 30.0 * DEG_TO_RAD;

double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

constexpr std::array<std::string_view, 8> kNames{"Fortune", "Spirit",  "Eros",    "Necessity",
                                                 "Courage", "Victory", "Nemesis", "Lot"};

// Splits a longitude into 30° signs. For example, 100° gives k = 3, sign 3 and degree_in_sign 10°
// (in radians). The house lookup adds the ayanamsha, the same conversion eclipses_on_natal applies
// before comparing a zodiacal point with tropical values.
LotPosition position(const chart::NatalChart& chart, double longitude, std::uint8_t lot, Sect sect) {
  LotPosition p;
  p.longitude = longitude;
  const double k = std::floor(longitude / SIGN_WIDTH);
  p.degree_in_sign = longitude - SIGN_WIDTH * k;
  const auto n = base::saturating_cast<std::int64_t>(k);
  // The double modulo keeps the sign in 0–11 even when k is negative.
  p.sign = static_cast<std::uint8_t>(((n % 12) + 12) % 12);
  p.house = chart.houses.house_containing(reduce(longitude + chart.ayanamsha));
  p.lot = lot;
  p.sect = sect;
  return p;
}

}  // namespace

std::expected<Sect, error::AstrologyError> Sect::of(const chart::NatalChart& chart) {
  const chart::Placement* sun = chart.placement(Body::Sun);
  if (sun == nullptr) return std::unexpected(AstrologyError::body_unavailable("Sun not in chart — sect undefined"));
  // A Sun in houses 7–12 counts as a day chart; any other house counts as night.
  return sun->house >= 7 && sun->house <= 12 ? Sect::Day : Sect::Night;
}

std::string_view display_name(Lot lot) { return kNames[static_cast<std::size_t>(lot)]; }

// Any index of 7 or above, including a custom lot's index, maps to the final "Lot" name.
std::string_view display_name_of_index(std::uint8_t index) { return kNames[index < 7 ? index : 7]; }

LotFormula formula(Lot lot, Sect sect) {
  const LotPoint asc = LotPoint::ascendant();
  LotPoint b = asc, c = asc;
  // The cases give the day-order B and C. Eros and Victory refer to Spirit, and Necessity, Courage
  // and Nemesis refer to Fortune; Fortune and Spirit use only bodies, so the built-in references
  // never form a cycle.
  switch (lot) {
    case Lot::Fortune: b = LotPoint::body(Body::Moon), c = LotPoint::body(Body::Sun); break;
    case Lot::Spirit: b = LotPoint::body(Body::Sun), c = LotPoint::body(Body::Moon); break;
    case Lot::Eros: b = LotPoint::body(Body::Venus), c = LotPoint::lot(Lot::Spirit); break;
    case Lot::Necessity: b = LotPoint::lot(Lot::Fortune), c = LotPoint::body(Body::Mercury); break;
    case Lot::Courage: b = LotPoint::body(Body::Mars), c = LotPoint::lot(Lot::Fortune); break;
    case Lot::Victory: b = LotPoint::body(Body::Jupiter), c = LotPoint::lot(Lot::Spirit); break;
    case Lot::Nemesis: b = LotPoint::lot(Lot::Fortune), c = LotPoint::body(Body::Saturn); break;
  }
  // A night swap makes Fortune equal to Asc + Sun − Moon, which is Spirit's day formula.
  if (!sect.is_day()) std::swap(b, c);
  return LotFormula{asc, b, c};
}

std::expected<double, error::AstrologyError> resolve_lot(const chart::NatalChart& chart, Sect sect, Lot lot,
                                                         LotMemo& memo) {
  // A lot already resolved in this computation is returned from the memo without recomputing.
  if (const auto it = memo.find(lot); it != memo.end()) return it->second;
  auto lon = resolve_formula(chart, sect, formula(lot, sect), memo);
  // A failure is returned before the memo is written, so errors are never cached.
  if (!lon) return lon;
  memo[lot] = *lon;
  return lon;
}

std::expected<double, error::AstrologyError> resolve_point(const chart::NatalChart& chart, Sect sect,
                                                           const LotPoint& point, LotMemo& memo) {
  if (point.is_ascendant()) return chart.ascendant.longitude;
  if (const auto b = point.as_body()) {
    const chart::Placement* p = chart.placement(*b);
    if (p == nullptr)
      return std::unexpected(
          AstrologyError::body_unavailable(std::string(chart::display_name(*b)) + " required by Lot is not in chart"));
    return p->longitude;
  }
  // Neither the ascendant nor a body, so the point names a lot and resolution recurses.
  return resolve_lot(chart, sect, *point.as_lot(), memo);
}

std::expected<double, error::AstrologyError> resolve_formula(const chart::NatalChart& chart, Sect sect,
                                                             const LotFormula& f, LotMemo& memo) {
  const double a = BASE_TRY(resolve_point(chart, sect, f.a, memo));
  const double b = BASE_TRY(resolve_point(chart, sect, f.b, memo));
  const double c = BASE_TRY(resolve_point(chart, sect, f.c, memo));
  // For example, a = 10°, b = 350° and c = 20° sum to 340°, which is already in range.
  return reduce(a + b - c);
}

// Each call starts with an empty memo, so all_lots resolves Fortune and Spirit again for every lot
// that needs them.
std::expected<LotPosition, error::AstrologyError> compute_lot(const chart::NatalChart& chart, Lot lot) {
  const Sect sect = BASE_TRY(Sect::of(chart));
  LotMemo memo;
  const double lon = BASE_TRY(resolve_lot(chart, sect, lot, memo));
  return position(chart, lon, static_cast<std::uint8_t>(lot), sect);
}

std::expected<std::vector<LotPosition>, error::AstrologyError> all_lots(const chart::NatalChart& chart) {
  std::vector<LotPosition> out;
  out.reserve(7);
  for (const Lot lot : {Lot::Fortune, Lot::Spirit, Lot::Eros, Lot::Necessity, Lot::Courage, Lot::Victory, Lot::Nemesis})
    out.push_back(BASE_TRY(compute_lot(chart, lot)));
  return out;
}

std::expected<LotPosition, error::AstrologyError> custom_lot(const chart::NatalChart& chart,
                                                             const LotFormula& day_formula,
                                                             const LotFormula& night_formula) {
  const Sect sect = BASE_TRY(Sect::of(chart));
  LotMemo memo;
  // The caller supplies both orders, so the chosen formula is used as given with no B/C swap.
  const double lon = BASE_TRY(resolve_formula(chart, sect, sect.is_day() ? day_formula : night_formula, memo));
  return position(chart, lon, CUSTOM_LOT_INDEX, sect);
}

}  // namespace quorin_astrology::lots
