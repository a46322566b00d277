// Eclipse searches through a planet kernel fitted to the built-in theories over 2024-03-25 to
// 2024-05-09, which holds the total solar eclipse of 2024-04-08.
#include <gtest/gtest.h>

#include <cmath>

#include "../../quorin-sky/tests/fitted_kernels.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/eclipses.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"

namespace quorin_astrology {

using primary_direction::Significator;
using quorin_sky::Body;
using quorin_sky::Instant;
using quorin_validation::eclipses::SolarEclipseType;

namespace {

using quorin_core::DEG_TO_RAD;

TEST(EclipsesKernel, SolarEclipseOfApril2024AndItsNatalHits) {
  const spk_writer::TempFile file(fitted_kernels::planet_kernel({2460390.5, 45.0}));
  quorin_sky::SessionConfig config;
  config.planet_kernel = file.path();
  auto session = quorin_sky::EphemerisSession::open(config);
  ASSERT_TRUE(session) << session.error().display();

  const Instant start = *Instant::from_civil_utc(2024, 3, 27, 0, 0, 0.0);
  auto solar = eclipses::next_solar_eclipse(*session, start, 1);
  ASSERT_TRUE(solar) << solar.error().display();
  ASSERT_TRUE(*solar);
  const eclipses::Eclipse& e = **solar;
  EXPECT_FALSE(e.lunar);
  EXPECT_EQ(e.kind, eclipses::EclipseKind(SolarEclipseType::Total));
  const Instant greatest = *Instant::from_civil_utc(2024, 4, 8, 18, 17, 0.0);
  EXPECT_NEAR((e.instant.jd1() + e.instant.jd2()) - (greatest.jd1() + greatest.jd2()), 0.0, 0.02);
  EXPECT_NEAR(e.longitude / DEG_TO_RAD, 19.40, 0.05);  // 19°24′ Aries

  std::vector<eclipses::Eclipse> out;
  ASSERT_TRUE(eclipses::sweep_eclipses(*session, start, 1, false, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], e);

  // A chart born at the eclipse has its Sun on it; the lunar search finds no eclipse at the one
  // full moon it may look at.
  birth_data::BirthData b;
  b.instant = greatest;
  b.location = *quorin_core::Location::from_degrees(30.0, -100.0, 0.0);
  auto natal = chart::NatalChart::compute(b, chart_config::ChartConfig::defaults(), *session);
  ASSERT_TRUE(natal) << natal.error().display();
  auto hits = eclipses::eclipses_on_natal(
      *natal, *session, start, 1, 1.0,
      std::vector{Significator::body(Body::Sun), Significator::body(Body::Moon), Significator::Ascendant});
  ASSERT_TRUE(hits) << hits.error().display();
  ASSERT_EQ(hits->size(), 2u);
  for (const auto& h : *hits) {
    EXPECT_LE(h.separation, 1.0);
    EXPECT_EQ(h.eclipse, e);
  }
  EXPECT_LE((*hits)[0].separation, (*hits)[1].separation);
  EXPECT_EQ((*hits)[0].target, Significator::body(Body::Sun));
  EXPECT_EQ((*hits)[0].natal_longitude, natal->placement(Body::Sun)->longitude);
}

}  // namespace

}  // namespace quorin_astrology
