// The root search: scan and bisection bookkeeping, signs of zeros and NaN, the window's end,
// argument errors, and a real search through the session (the Sun's return to 0°).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/result.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/event_search.hpp"
#include "quorin_sky/session.hpp"
#include "sky_values.hpp"

using quorin_core::J2000;

namespace {

using quorin_sky::Instant;
using quorin_sky::SearchOptions;
using quorin_sky::SkyError;

using quorin_core::SECONDS_PER_DAY;
using sky_test::NaN;
const Instant T0(J2000, 0.0);

double jd(const Instant& i) { return i.jd1() + i.jd2(); }

// A function of the days since T0, recording where it was evaluated.
struct Recorder {
  explicit Recorder(std::function<double(double)> fn) : f(std::move(fn)) {}
  std::function<double(double)> f;
  std::vector<Instant> calls;
  std::expected<double, SkyError> operator()(Instant i) {
    calls.push_back(i);
    return f((i.jd1() - T0.jd1()) + (i.jd2() - T0.jd2()));
  }
};

TEST(FindRoot, BisectsTheFirstBracketToTheTolerance) {
  Recorder r{[](double d) { return d - 2.3; }};
  const auto root = quorin_sky::find_root(T0, Instant(T0.jd1(), 10.0), r, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(root && *root);
  EXPECT_NEAR(jd(**root), 2451547.3, 1.0 / SECONDS_PER_DAY);
  EXPECT_EQ((*root)->jd1(), T0.jd1());  // t0's first part is kept
  // The first call receives t0 itself; samples lie at whole steps until the bracket.
  ASSERT_GE(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0], T0);
  EXPECT_EQ(r.calls[1], Instant(T0.jd1(), 1.0));
  EXPECT_EQ(r.calls[3], Instant(T0.jd1(), 3.0));
  EXPECT_EQ(r.calls[4], Instant(T0.jd1(), 2.5));  // the first midpoint
  EXPECT_LE(r.calls.size(), 4u + 18u);            // about log2(86400) halvings
}

TEST(FindRoot, ExactZerosNaNAndTheIterationCap) {
  // Zero at t0: reported after the first sample.
  Recorder zero{[](double d) { return d; }};
  auto root = quorin_sky::find_root(T0, Instant(T0.jd1(), 5.0), zero, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(root && *root);
  EXPECT_EQ(**root, T0);
  EXPECT_EQ(zero.calls.size(), 2u);

  // No halving allowed: the middle of the first step.
  Recorder cross{[](double d) { return 0.3 - d; }};
  root = quorin_sky::find_root(T0, Instant(T0.jd1(), 5.0), cross, {SECONDS_PER_DAY, 1.0, 0});
  ASSERT_TRUE(root && *root);
  EXPECT_EQ(**root, Instant(T0.jd1(), 0.5));

  // A NaN differs in sign from both neighbours.
  Recorder nan{[](double d) { return d > 1.5 && d < 2.5 ? NaN : 1.0; }};
  root = quorin_sky::find_root(T0, Instant(T0.jd1(), 5.0), nan, {SECONDS_PER_DAY, 1.0, 0});
  ASSERT_TRUE(root && *root);
  EXPECT_EQ(**root, Instant(T0.jd1(), 1.5));

  // A zero tolerance stops once the bracket cannot be halved any more (at the resolution of a
  // Julian date) instead of spending every allowed iteration on the same point.
  Recorder tight{[](double d) { return d - 1.0 / 3.0; }};
  root = quorin_sky::find_root(T0, Instant(T0.jd1(), 1.0), tight,
                               {SECONDS_PER_DAY, 0.0, std::numeric_limits<std::uint64_t>::max()});
  ASSERT_TRUE(root && *root);
  EXPECT_NEAR((*root)->jd2(), 1.0 / 3.0, 1e-9);
  EXPECT_LT(tight.calls.size(), 100u);
}

TEST(FindRoot, WindowEndAndNoResult) {
  // t1 at least half a step after the last regular sample is sampled itself.
  Recorder late{[](double d) { return d - 3.55; }};
  auto root = quorin_sky::find_root(T0, Instant(T0.jd1(), 3.6), late, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(root && *root);
  EXPECT_NEAR((*root)->jd2(), 3.55, 1.0 / SECONDS_PER_DAY);
  EXPECT_EQ(jd(late.calls[4]), T0.jd1() + 3.6);
  // Less than half a step after it: the tail of the window is not examined.
  Recorder tail{[](double d) { return d - 3.2; }};
  root = quorin_sky::find_root(T0, Instant(T0.jd1(), 3.4), tail, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(root);
  EXPECT_FALSE(*root);
  EXPECT_EQ(tail.calls.size(), 4u);
}

TEST(FindRoot, ArgumentErrorsAndFunctionErrors) {
  Recorder f{[](double d) { return d - 1.0; }};
  auto root = quorin_sky::find_root(T0, T0, f, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error().display(),
            "invalid civil time: find_root window [t0, t1] must be ordered; got jd=2451545..2451545");
  EXPECT_TRUE(f.calls.empty());
  for (double step : {0.0, -60.0, NaN, std::numeric_limits<double>::infinity()}) {
    root = quorin_sky::find_root(T0, Instant(T0.jd1(), 2.0), f, {step, 1.0, 80});
    ASSERT_FALSE(root);
    EXPECT_NE(root.error().get_if<SkyError::InvalidCivilTime>(), nullptr);
    EXPECT_EQ(root.error().display(),
              "invalid civil time: find_root step must be positive and finite; got " + base::display_f64(step));
    auto all = quorin_sky::find_all_roots(T0, Instant(T0.jd1(), 2.0), f, {step, 1.0, 80});
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error(), root.error());
  }
  EXPECT_TRUE(f.calls.empty());

  int calls = 0;
  auto failing = [&](Instant) -> std::expected<double, SkyError> {
    if (++calls == 3) return std::unexpected(SkyError::spk_required());
    return 1.0;
  };
  root = quorin_sky::find_root(T0, Instant(T0.jd1(), 9.0), failing, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error(), SkyError::spk_required());
}

TEST(FindAllRoots, EveryCrossingAndTheZeroRule) {
  Recorder sine{[](double d) { return std::sin(d); }};
  auto roots = quorin_sky::find_all_roots(T0, Instant(T0.jd1(), 10.0), sine, {0.25 * SECONDS_PER_DAY, 0.5, 80});
  ASSERT_TRUE(roots);
  ASSERT_EQ(roots->size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR((*roots)[k].jd2(), M_PI * static_cast<double>(k + 1), 1.0 / SECONDS_PER_DAY);

  // Positive, exactly +0 at a sample, then negative: no root; negative, +0, positive: one.
  Recorder down{[](double d) { return 2.0 - d; }};
  roots = quorin_sky::find_all_roots(T0, Instant(T0.jd1(), 4.0), down, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(roots);
  EXPECT_TRUE(roots->empty());
  Recorder up{[](double d) { return d - 2.0; }};
  roots = quorin_sky::find_all_roots(T0, Instant(T0.jd1(), 4.0), up, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(roots);
  ASSERT_EQ(roots->size(), 1u);
  EXPECT_NEAR(roots->front().jd2(), 2.0, 1.0 / SECONDS_PER_DAY);

  // An empty or reversed window gives no roots and no error.
  Recorder none{[](double d) { return d - 1.0; }};
  roots = quorin_sky::find_all_roots(T0, T0, none, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(roots);
  EXPECT_TRUE(roots->empty());
  roots = quorin_sky::find_all_roots(Instant(T0.jd1(), 3.0), T0, none, {SECONDS_PER_DAY, 1.0, 80});
  ASSERT_TRUE(roots);
  EXPECT_TRUE(roots->empty());

  // An error discards the roots found before it.
  int calls = 0;
  auto failing = [&](Instant i) -> std::expected<double, SkyError> {
    if (++calls == 40) return std::unexpected(SkyError::observer_required());
    return std::sin((i.jd1() - T0.jd1()) + i.jd2());
  };
  auto failed = quorin_sky::find_all_roots(T0, Instant(T0.jd1(), 10.0), failing, {0.25 * SECONDS_PER_DAY, 60.0, 80});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), SkyError::observer_required());
}

// The engine's return search: the Sun's longitude of date minus the target, brought into [−π, π].
TEST(FindRoot, SunReturnsToTheEquinoxThroughTheSession) {
  const auto session = quorin_sky::EphemerisSession::open({});
  ASSERT_TRUE(session);
  auto event = [&](Instant t) -> std::expected<double, SkyError> {
    auto p = BASE_TRY(session->body_apparent(quorin_sky::Body::Sun, t));
    double d = p.ecliptic.lon_rad;
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    return d;
  };
  const Instant start = *Instant::from_civil_utc(2024, 3, 1, 0, 0, 0.0);
  const Instant end = *Instant::from_civil_utc(2024, 4, 1, 0, 0, 0.0);
  const auto root = quorin_sky::find_root(start, end, event, {365.25 * SECONDS_PER_DAY / 60.0, 1.0, 80});
  ASSERT_TRUE(root && *root);
  // The March equinox of 2024 fell at 03:06 UTC on 20 March. The session's places are geometric:
  // without the 20.5" of aberration the Sun reaches 0° about 8.2 minutes earlier.
  const Instant equinox = *Instant::from_civil_utc(2024, 3, 20, 3, 6, 21.0);
  EXPECT_NEAR((jd(**root) - jd(equinox)) * 1440.0, -8.2, 0.5);
}

}  // namespace
