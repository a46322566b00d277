// Lunar phases, stations, transits and eclipse searches on the built-in theories.
#include <gtest/gtest.h>

#include <cmath>

#include "angles.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/eclipses.hpp"
#include "quorin_astrology/lunar_phase.hpp"
#include "quorin_astrology/stations.hpp"
#include "quorin_astrology/transits.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/session.hpp"
#include "session_suite.hpp"

namespace quorin_astrology {

using quorin_core::J2000;
using quorin_core::RAD_TO_DEG;

using aspect::AspectKind;
using chart::Body;
using chart::NatalChart;
using lunar_phase::LunarPhase;
using primary_direction::Significator;
using quorin_sky::EphemerisSession;
using quorin_sky::Instant;

namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;

using astrology_test::wrap_pi;

// Adds the two parts of the Instant's Julian date so that times can be compared and subtracted as
// plain days.
double jd(const Instant& t) { return t.jd1() + t.jd2(); }

class EventSearchTest : public astrology_test::SessionSuite {
 protected:
  // Computes one fixed chart from local civil time and a location. If that fails, it records a
  // non-fatal failure and returns an empty NatalChart so the test keeps running.
  static NatalChart natal(const chart_config::ChartConfig& config = chart_config::ChartConfig::defaults()) {
    birth_data::BirthData b;
    b.instant = *Instant::from_civil_local(1990, 6, 21, 12, 0, 0.0, -300);
    b.location = *quorin_core::Location::from_degrees(-12.0464, -77.0428, 0.0);
    auto c = NatalChart::compute(b, config, *session_);
    EXPECT_TRUE(c) << c.error().display();
    return c ? *c : NatalChart{};
  }

  // Returns the body's apparent ecliptic longitude in radians. On failure it returns 0 after
  // recording the failure.
  static double lon(Body b, const Instant& t) {
    auto p = session_->body_apparent(b, t);
    EXPECT_TRUE(p);
    return p ? p->ecliptic.lon_rad : 0.0;
  }
};

TEST_F(EventSearchTest, LunarPhasesAndTheQuarterThatComesNext) {
  const Instant start(J2000, 0.0);
  auto deg = lunar_phase::phase_angle_at_deg(*session_, start);
  auto rad = lunar_phase::phase_angle_at(*session_, start);
  ASSERT_TRUE(deg && rad);
  // The degree result must equal the radian result scaled exactly, not just nearly.
  EXPECT_EQ(*deg, *rad * RAD_TO_DEG);
  EXPECT_GE(*rad, 0.0);
  EXPECT_LT(*rad, 2 * PI);

  // Each principal phase must fall strictly after the start and less than 29.6 days on, about one
  // synodic month. The phase angle there must lie within 1e-4 rad of the phase's target angle once
  // wrapped.
  for (LunarPhase phase : {LunarPhase::New, LunarPhase::FirstQuarter, LunarPhase::Full, LunarPhase::LastQuarter}) {
    auto at = lunar_phase::next_lunar_phase(*session_, phase, start, 40.0);
    ASSERT_TRUE(at) << at.error().display();
    ASSERT_TRUE(*at);
    EXPECT_GT(jd(**at), jd(start));
    EXPECT_LT(jd(**at) - jd(start), 29.6);
    auto angle = lunar_phase::phase_angle_at(*session_, **at);
    ASSERT_TRUE(angle);
    EXPECT_NEAR(wrap_pi(*angle - lunar_phase::target_angle(phase)), 0.0, 1e-4);
  }

  // Just after a new moon the next one is a month away.
  auto fresh = lunar_phase::next_lunar_phase(*session_, LunarPhase::New, start, 40.0);
  ASSERT_TRUE(fresh && *fresh);
  // This instant is 0.05 day past the found new moon; the offset goes into jd2 and jd1 is kept. A
  // 20-day or zero-length window then yields an empty optional, not an error.
  const Instant after(start.jd1(), (*fresh)->jd2() + 0.05);
  auto none = lunar_phase::next_lunar_phase(*session_, LunarPhase::New, after, 20.0);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto zero = lunar_phase::next_lunar_phase(*session_, LunarPhase::New, after, 0.0);
  ASSERT_TRUE(zero);
  EXPECT_FALSE(*zero);
  auto month = lunar_phase::next_lunar_phase(*session_, LunarPhase::New, after, 29.6);
  ASSERT_TRUE(month && *month);
  EXPECT_NEAR(jd(**month) - jd(**fresh), 29.5, 0.5);

  // At a phase angle of about 100° the next principal phase is the full moon.
  auto quarter = lunar_phase::next_lunar_phase(*session_, LunarPhase::FirstQuarter, start, 40.0);
  ASSERT_TRUE(quarter && *quarter);
  // At roughly 12.19° a day of Moon–Sun elongation, 10/12.19 days after first quarter puts the
  // angle near 90 + 10 = 100°.
  const Instant past_quarter(start.jd1(), (*quarter)->jd2() + 10.0 / 12.19);
  auto at100 = lunar_phase::phase_angle_at_deg(*session_, past_quarter);
  ASSERT_TRUE(at100);
  EXPECT_NEAR(*at100, 100.0, 2.0);
  auto next = lunar_phase::next_canonical_phase(*session_, past_quarter, 40.0);
  ASSERT_TRUE(next && *next);
  EXPECT_EQ((*next)->second, LunarPhase::Full);
  // next_canonical_phase returns an (instant, phase) pair, and its instant must equal
  // next_lunar_phase's result for Full.
  EXPECT_EQ((*next)->first, **lunar_phase::next_lunar_phase(*session_, LunarPhase::Full, past_quarter, 40.0));
}

TEST_F(EventSearchTest, Stations) {
  const Instant start(J2000, 0.0);
  // The Moon never turns retrograde, so a 60-day search finds no station.
  auto moon = stations::all_stations(*session_, Body::Moon, start, 60.0);
  ASSERT_TRUE(moon) << moon.error().display();
  EXPECT_TRUE(moon->empty());

  // Over the year from J2000, Mercury must show six stations, in time order and alternating
  // direction. At each one the longitude rate must be below 1e-4 rad/day.
  auto mercury = stations::all_stations(*session_, Body::Mercury, start, 365.0);
  ASSERT_TRUE(mercury) << mercury.error().display();
  ASSERT_EQ(mercury->size(), 6u);
  for (std::size_t i = 0; i < mercury->size(); ++i) {
    const auto& s = (*mercury)[i];
    EXPECT_EQ(s.body, Body::Mercury);
    if (i > 0) {
      EXPECT_GT(jd(s.instant), jd((*mercury)[i - 1].instant));
      EXPECT_NE(s.turns_direct, (*mercury)[i - 1].turns_direct);
    }
    auto at = session_->body_apparent(Body::Mercury, s.instant);
    ASSERT_TRUE(at);
    EXPECT_LT(std::fabs(at->rates.lon_rad_per_day), 1e-4);
  }
  // next_station must return the same station as the first row of all_stations.
  auto first = stations::next_station(*session_, Body::Mercury, start, 365.0);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, mercury->front());
  auto nothing = stations::next_station(*session_, Body::Sun, start, 365.0);
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  // Ceres is refused with a Sky error, not an empty list.
  auto unsupported = stations::all_stations(*session_, Body::Ceres, start, 10.0);
  ASSERT_FALSE(unsupported);
  EXPECT_NE(unsupported.error().get_if<error::AstrologyError::Sky>(), nullptr);
}

TEST_F(EventSearchTest, DefaultTargetsListEachBodyOnceThenTheAngles) {
  const NatalChart n = natal();
  ASSERT_EQ(n.placements.size(), 12u);  // the mirrored south node last
  // There are 15 targets: 11 body targets, with MeanNode at index 10, then the four angles. So the
  // twelfth placement, the mirrored south node, gets no target of its own.
  const auto targets = transits::default_natal_targets(n);
  ASSERT_EQ(targets.size(), 15u);
  EXPECT_EQ(targets[0], Significator::body(Body::Sun));
  EXPECT_EQ(targets[10], Significator::body(Body::MeanNode));
  EXPECT_EQ(targets[11], Significator::Ascendant);
  EXPECT_EQ(targets[12], Significator::Midheaven);
  EXPECT_EQ(targets[13], Significator::Descendant);
  EXPECT_EQ(targets[14], Significator::ImumCoeli);
}

TEST_F(EventSearchTest, TransitsOfTheBirthMomentAreExactConjunctions) {
  chart_config::ChartConfig sidereal;
  sidereal.zodiac = chart_config::Sidereal{chart_config::Ayanamsha::FaganBradley};
  // The birth-instant checks run for both the tropical defaults and a Fagan-Bradley sidereal
  // zodiac.
  for (const auto& config : {chart_config::ChartConfig::defaults(), sidereal}) {
    const NatalChart n = natal(config);
    const std::vector<Body> bodies{Body::Sun, Body::Moon, Body::Mars};
    // At the birth instant each transiting body sits on its own natal place, which gives an exact
    // conjunction. Rows are sorted by absolute delta, and each row is within its orb.
    auto rows = transits::find_current_transits(n, *session_, n.birth.instant, bodies,
                                                transits::default_natal_targets(n), aspect::OrbTable::modern_western(),
                                                {AspectKind::Conjunction, AspectKind::Opposition, AspectKind::Square});
    ASSERT_TRUE(rows) << rows.error().display();
    ASSERT_GE(rows->size(), 3u);
    for (std::size_t i = 1; i < rows->size(); ++i)
      EXPECT_LE(std::fabs((*rows)[i - 1].delta), std::fabs((*rows)[i].delta));
    int self = 0;
    for (const auto& r : *rows) {
      EXPECT_EQ(r.instant, n.birth.instant);
      EXPECT_LE(std::fabs(r.delta), r.orb);
      if (r.target == Significator::body(r.body)) {
        ++self;
        EXPECT_EQ(r.aspect, AspectKind::Conjunction);
        EXPECT_NEAR(r.delta, 0.0, 1e-9);
        // A row is checked for not applying only when its delta is exactly zero.
        if (r.delta == 0.0) {
          EXPECT_FALSE(r.applying);
        }
        // Self-conjunction orbs are 10 for the Sun and Moon and 8 for Mars.
        EXPECT_EQ(r.orb, r.body == Body::Mars ? 8.0 : 10.0);
      }
      // An angle target takes the transiting body's own multiplier.
      if (!r.target.is_body()) {
        EXPECT_EQ(r.orb, aspect::OrbTable::modern_western().orb_for(r.body, r.body, r.aspect));
      }
    }
    EXPECT_EQ(self, 3);
  }
  const NatalChart n = natal();
  // A target missing from the natal chart, here Ceres, is skipped, and the result is empty rather
  // than an error.
  auto missing =
      transits::find_current_transits(n, *session_, n.birth.instant, {Body::Sun}, {Significator::body(Body::Ceres)},
                                      aspect::OrbTable::modern_western(), {AspectKind::Conjunction});
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  // A transiting TrueNode fails the whole call with a Sky error.
  auto failing = transits::find_current_transits(n, *session_, n.birth.instant, {Body::Sun, Body::TrueNode},
                                                 transits::default_natal_targets(n), aspect::OrbTable::modern_western(),
                                                 {AspectKind::Conjunction});
  ASSERT_FALSE(failing);
  EXPECT_NE(failing.error().get_if<error::AstrologyError::Sky>(), nullptr);
}

TEST_F(EventSearchTest, ExactTransitsReportOnlyTruePassages) {
  const NatalChart n = natal();
  const double sun = n.placement(Body::Sun)->longitude;
  const Instant day_after(n.birth.instant.jd1(), n.birth.instant.jd2() + 1.0);

  // Over half a year the Sun passes the point opposite its natal place, where the distance
  // function jumps from +π to −π: that is no conjunction.
  auto across = transits::find_next_exact_transit(*session_, Body::Sun, sun, AspectKind::Conjunction, day_after, 250.0);
  ASSERT_TRUE(across) << across.error().display();
  EXPECT_FALSE(*across);
  auto yearly = transits::find_next_exact_transit(*session_, Body::Sun, sun, AspectKind::Conjunction, day_after, 400.0);
  ASSERT_TRUE(yearly && *yearly);
  // The yearly return falls 364.24 days after day_after, which is itself one day past birth. That
  // is about one tropical year minus that day.
  EXPECT_NEAR(jd(**yearly) - jd(day_after), 364.24, 0.02);

  // The first square falls a quarter of a year on, at +90°.
  auto square = transits::find_next_exact_transit(*session_, Body::Sun, sun, AspectKind::Square, day_after, 400.0);
  ASSERT_TRUE(square && *square);
  // The wrapped difference is +π/2, so the first square found is the one 90° ahead of the natal
  // Sun.
  EXPECT_NEAR(wrap_pi(lon(Body::Sun, **square) - sun), PI / 2, 1e-6);

  // The Moon passing conjunction switches a semi-sextile's nearer point from −30° to +30°: a jump
  // of only 60°, still no transit.
  const double moon = n.placement(Body::Moon)->longitude;
  auto conj = transits::find_next_exact_transit(*session_, Body::Moon, moon, AspectKind::Conjunction, day_after, 30.0);
  ASSERT_TRUE(conj && *conj);
  // This instant is one day before the Moon's next conjunction. In a two-day window the
  // nearer-point switch at conjunction must not count as a root for any of the three kinds.
  const Instant around(day_after.jd1(), (*conj)->jd2() - 1.0);
  for (AspectKind k : {AspectKind::SemiSextile, AspectKind::Square, AspectKind::Septile}) {
    auto none = transits::find_next_exact_transit(*session_, Body::Moon, moon, k, around, 2.0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none) << aspect::to_string(k);
  }
  // At about 13° a day the Moon reaches +30° a little over three days after this start: inside 5
  // days, but beyond 2.
  auto semi = transits::find_next_exact_transit(*session_, Body::Moon, moon, AspectKind::SemiSextile, around, 5.0);
  ASSERT_TRUE(semi && *semi);
  EXPECT_NEAR(wrap_pi(lon(Body::Moon, **semi) - moon), PI / 6, 1e-5);

  // A negative window length is refused with a Sky error.
  auto unordered = transits::find_next_exact_transit(*session_, Body::Sun, sun, AspectKind::Trine, day_after, -1.0);
  ASSERT_FALSE(unordered);
  EXPECT_NE(unordered.error().get_if<error::AstrologyError::Sky>(), nullptr);
}

TEST_F(EventSearchTest, EclipsesNeedAPlanetKernel) {
  const NatalChart n = natal();
  // In a session without a planet kernel, every eclipse search reports spk_required.
  auto hits = eclipses::eclipses_on_natal(n, *session_, n.birth.instant, 4, 10.0, std::nullopt);
  ASSERT_FALSE(hits);
  EXPECT_EQ(hits.error().display(),
            "sky-layer error: this operation requires an SPK planetary kernel; session was opened without one");
  auto solar = eclipses::next_solar_eclipse(*session_, n.birth.instant, 12);
  ASSERT_FALSE(solar);
  EXPECT_EQ(solar.error(), error::AstrologyError(quorin_sky::SkyError::spk_required()));
  std::vector<eclipses::Eclipse> out;
  // sweep_eclipses reports the same failure by returning false, and leaves out empty.
  EXPECT_FALSE(eclipses::sweep_eclipses(*session_, n.birth.instant, 3, true, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace

}  // namespace quorin_astrology
