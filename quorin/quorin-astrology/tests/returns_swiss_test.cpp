// Returns of the Lima sample birth against the Swiss Ephemeris' crossing searches on its built-in
// analytic ephemeris. Both sides are compared on TT, so the two ΔT models play no part.
#include <gtest/gtest.h>

#include <cmath>

#include <swephexp.h>

#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/returns.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology {

using chart::Body;
using quorin_sky::Instant;

namespace {

using quorin_core::DEG_TO_RAD;
// Moshier's built-in analytic ephemeris, with true geometric positions and no aberration or light
// deflection; both crossing searches use these flags.
constexpr int kFlags = SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;

double tt_of(const Instant& t) {
  auto tt = t.tt();
  EXPECT_TRUE(tt);
  // Adds the two parts of the TT Julian date into one day number; if the conversion fails, the
  // EXPECT records a failure and 0.0 comes back, so the later comparisons fail instead of
  // dereferencing an empty value.
  return tt ? tt->jd1() + tt->jd2() : 0.0;
}

TEST(ReturnsSwiss, SolarAndLunarReturnsOfTheSampleBirth) {
  auto session = quorin_sky::EphemerisSession::open({});
  ASSERT_TRUE(session);
  swe_set_ephe_path(nullptr);
  birth_data::BirthData b;
  b.instant = *Instant::from_civil_local(1990, 6, 21, 12, 0, 0.0, -300);
  b.location = *quorin_core::Location::create(-12.0464 * DEG_TO_RAD, -77.0428 * DEG_TO_RAD, 0.0);
  auto natal = chart::NatalChart::compute(b, chart_config::ChartConfig::defaults(), *session);
  ASSERT_TRUE(natal) << natal.error().display();
  char serr[AS_MAXCH];

  const double sun = natal->placement(Body::Sun)->longitude;
  for (int year = 1; year <= 3; ++year) {
    SCOPED_TRACE(year);
    // Starts about 30 days before the year-th tropical-year anniversary (365.24219 days), so the
    // next solar return found is that birthday's, not the natal instant.
    const Instant start(b.instant.jd1(), b.instant.jd2() + year * 365.24219 - 30.0);
    auto ours = returns::next_return(*session, Body::Sun, sun, start, std::nullopt);
    ASSERT_TRUE(ours) << ours.error().display();
    // The natal longitude is in radians and Swiss Ephemeris wants degrees; it returns the first
    // crossing after the start, on TT.
    const double ref = swe_solcross(sun / DEG_TO_RAD, tt_of(start), kFlags, serr);
    ASSERT_GT(ref, tt_of(start)) << serr;
    // The gap in days times 86400 gives seconds; the two searches must agree within 3 s.
    EXPECT_NEAR((tt_of(*ours) - ref) * 86400.0, 0.0, 3.0);
  }

  const double moon = natal->placement(Body::Moon)->longitude;
  // Five days on, the Moon has moved well past its natal longitude, so the search cannot return
  // the birth instant itself.
  const Instant start(b.instant.jd1(), b.instant.jd2() + 5.0);
  auto ours = returns::next_return(*session, Body::Moon, moon, start, std::nullopt);
  ASSERT_TRUE(ours) << ours.error().display();
  const double ref = swe_mooncross(moon / DEG_TO_RAD, tt_of(start), kFlags, serr);
  ASSERT_GT(ref, tt_of(start)) << serr;
  EXPECT_NEAR((tt_of(*ours) - ref) * 86400.0, 0.0, 3.0);
}

}  // namespace

}  // namespace quorin_astrology
