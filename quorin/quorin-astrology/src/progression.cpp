/*
 * Moves a natal chart's moment forward by a scaled amount of time, recomputes the whole chart
 * there, and returns the natal and progressed charts together. progress shifts the birth instant
 * by years scaled with divisor_days, reruns NatalChart::compute with the natal configuration and
 * session, and can then put back the natal house frame. The three named entry points fix the kind
 * and pass false, so their houses are always recomputed at the progressed moment.
 */
#include "quorin_astrology/progression.hpp"

#include <cmath>

#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology::progression {

// The numerator in progress is the Secondary value, so Secondary advances one day per year (10
// years gives 10 days). Tertiary and Minor divide by a smaller figure, so they advance more days
// per year.
double divisor_days(ProgressionKind kind) {
  switch (kind) {
    case ProgressionKind::Secondary: return 365.24219;
    case ProgressionKind::Tertiary: return 29.53058885;
    case ProgressionKind::Minor: return 27.321661;
  }
  // Reached only for a value outside the listed kinds; it falls back to the Secondary divisor.
  return 365.24219;
}

std::expected<ProgressedChart, error::AstrologyError> progress(const chart::NatalChart& natal,
                                                               const quorin_sky::EphemerisSession& session,
                                                               double years, ProgressionKind kind, bool natal_houses) {
  // The offset is added to jd2 only and jd1 is left as it is; a negative years value moves the
  // moment before birth.
  const quorin_sky::Instant moment(natal.birth.instant.jd1(),
                                   natal.birth.instant.jd2() + 365.24219 * years / divisor_days(kind));
  birth_data::BirthData birth = natal.birth;
  birth.instant = moment;
  // A failed chart computation is returned as the error of the whole progression.
  auto computed = BASE_TRY(chart::NatalChart::compute(birth, natal.config, session));
  chart::NatalChart progressed = std::move(computed);

  // The progressed chart keeps the natal angles, cusps, obliquity and RAMC. Only the house numbers
  // of the moved placements are looked up again.
  if (natal_houses) {
    progressed.houses = natal.houses;
    progressed.ascendant = natal.ascendant;
    progressed.midheaven = natal.midheaven;
    progressed.descendant = natal.descendant;
    progressed.imum_coeli = natal.imum_coeli;
    progressed.obliquity = natal.obliquity;
    progressed.ramc = natal.ramc;
    for (chart::Placement& p : progressed.placements) {
      // Placement longitudes are zodiacal. Adding the progressed chart's ayanamsha and reducing
      // into [0, 2π) gives the longitude that house_containing receives.
      double tropical = std::fmod(p.longitude + progressed.ayanamsha, quorin_core::TWO_PI);
      if (tropical < 0.0) tropical += quorin_core::TWO_PI;
      p.house = natal.houses.house_containing(tropical);
    }
  }

  return ProgressedChart{natal, std::move(progressed), years, moment, natal_houses, kind};
}

std::expected<ProgressedChart, error::AstrologyError> secondary_progression(const chart::NatalChart& natal,
                                                                            const quorin_sky::EphemerisSession& session,
                                                                            double years) {
  return progress(natal, session, years, ProgressionKind::Secondary, false);
}

std::expected<ProgressedChart, error::AstrologyError> tertiary_progression(const chart::NatalChart& natal,
                                                                           const quorin_sky::EphemerisSession& session,
                                                                           double years) {
  return progress(natal, session, years, ProgressionKind::Tertiary, false);
}

std::expected<ProgressedChart, error::AstrologyError> minor_progression(const chart::NatalChart& natal,
                                                                        const quorin_sky::EphemerisSession& session,
                                                                        double years) {
  return progress(natal, session, years, ProgressionKind::Minor, false);
}

}  // namespace quorin_astrology::progression
