#pragma once
// Primary directions: a promissor carried by the diurnal rotation after birth until it reaches a
// significator (an angle, another body, or an aspect point of either). The arc of rotation,
// divided by the key's rate, is the age in years at which the direction falls. Four methods and
// two keys; pure functions of the natal chart (radians throughout).
// References: M. Gansten, "Primary Directions: Astrology's Old Master Technique", The Wessex
//   Astrologer, 2009.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "quorin_astrology/aspect.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/error.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_astrology::primary_direction {

using aspect::AspectKind;
using quorin_sky::Body;

// One byte: 0..21 a body (its enumeration value), 22 Ascendant, 23 Midheaven, 24 Descendant,
// 25 Imum Coeli.
class Significator {
 public:
  static const Significator Ascendant;
  static const Significator Midheaven;
  static const Significator Descendant;
  static const Significator ImumCoeli;

  static constexpr Significator body(Body b) { return Significator(static_cast<std::uint8_t>(b)); }
  // None outside 0..25.
  static constexpr std::optional<Significator> from_value(std::uint8_t v) {
    if (v > 25) return std::nullopt;
    return Significator(v);
  }

  constexpr std::uint8_t value() const { return value_; }
  constexpr bool is_body() const { return value_ < 22; }
  // The body of a body significator; none for an angle.
  constexpr std::optional<Body> as_body() const {
    if (!is_body()) return std::nullopt;
    return static_cast<Body>(value_);
  }

  // A body: the longitude of its first placement (none when absent). An angle: the chart's
  // zodiacal angle.
  std::optional<double> longitude_rad(const chart::NatalChart& chart) const;
  std::optional<double> longitude_deg(const chart::NatalChart& chart) const;
  // "Ascendant", "Midheaven", "Descendant", "Imum Coeli", or the body's display name.
  std::string_view label() const;

  friend constexpr bool operator==(Significator, Significator) = default;

 private:
  explicit constexpr Significator(std::uint8_t v) : value_(v) {}
  std::uint8_t value_;
};

inline constexpr Significator Significator::Ascendant{22};
inline constexpr Significator Significator::Midheaven{23};
inline constexpr Significator Significator::Descendant{24};
inline constexpr Significator Significator::ImumCoeli{25};

enum class DirectionMethod : std::uint8_t {
  Placidus,     // mundane directions in proportional semi-arcs
  Equatorial,   // every semi-arc 90°: the arc is a difference of right ascensions
  Campanus,     // mundane, on circles of position through the north and south points
  Topocentric,  // zodiacal, under the significator's topocentric pole
};

enum class DirectionKey : bool {
  Ptolemy = false,  // 1° of arc per year
  Naibod = true,    // 0.9856473° of arc per year
};

// Degrees of arc per year.
constexpr double rate(DirectionKey key) { return key == DirectionKey::Naibod ? 0.9856473 : 1.0; }

struct Direction {
  double arc = 0.0;  // radians, [0, 2π); NaN when the geometry has no solution
  double age = 0.0;  // years: arc in degrees over the key's rate
  Significator significator = Significator::Ascendant;
  Body promissor = Body::Sun;
  AspectKind aspect = AspectKind::Conjunction;
  DirectionMethod method = DirectionMethod::Placidus;
  DirectionKey key = DirectionKey::Ptolemy;
  friend bool operator==(const Direction&, const Direction&) = default;
};

using DirectionResult = std::expected<std::vector<Direction>, error::AstrologyError>;

// One direction per aspect point: one for a conjunction or opposition, otherwise two (+angle
// first). Fails for a circumpolar promissor under Placidus and for a significator body that has
// no placement; other impossible geometry gives NaN arcs instead.
DirectionResult direct_to_aspect_with_placement(const chart::NatalChart& chart, const chart::Placement& promissor,
                                                Significator significator, AspectKind aspect, DirectionMethod method,
                                                DirectionKey key);
// The same for the first placement of the promissor body ("{name} not in chart" without one).
DirectionResult direct_to_aspect(const chart::NatalChart& chart, Body promissor, Significator significator,
                                 AspectKind aspect, DirectionMethod method, DirectionKey key);
// The conjunction direction.
std::expected<Direction, error::AstrologyError> direct(const chart::NatalChart& chart, Body promissor,
                                                       Significator significator, DirectionMethod method,
                                                       DirectionKey key);
// Ascendant, Midheaven, Descendant, Imum Coeli; the first error in that order.
DirectionResult directions_to_angles(const chart::NatalChart& chart, Body promissor, DirectionMethod method,
                                     DirectionKey key);

// Every placement directed to the four angles and to every other body, under each aspect; only
// ages in [0, max_age] are kept, sorted stably by age. What cannot be computed is left out.
std::vector<Direction> all_directions_with_aspects(const chart::NatalChart& chart, DirectionMethod method,
                                                   DirectionKey key, const std::vector<AspectKind>& aspects,
                                                   double max_age);
// Conjunctions only.
std::vector<Direction> all_directions(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                                      double max_age);
// The ages of that list in no particular order, for a search that scores ages alone.
std::vector<double> all_direction_ages(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                                       double max_age);

// The ecliptic longitude, [0, 2π), of the point whose right ascension is moved by `years` of the
// key (backwards when converse) with its declination kept.
double directed_longitude(double right_ascension, double declination, double years, bool converse, DirectionKey key,
                          double obliquity);

// Oblique ascension under a pole: east of the meridian RA − AD, else RA + AD. Not normalised.
double oblique_ascension_under_pole(double ramc, double right_ascension, double declination, double pole);

}  // namespace quorin_astrology::primary_direction
