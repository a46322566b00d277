#include "glimra_motion/motion.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using glimra_motion::Clock;
using glimra_motion::Tween;

TEST(Tween, ZeroDurationIsDoneAtOnceAndAFinishedTweenReportsEasingOfOne) {
  const Clock::time_point t0{};
  Tween<int> zero{t0, Clock::duration::zero(), [](float) -> float {
                    ADD_FAILURE() << "easing called";
                    return 0;
                  }};
  EXPECT_EQ(zero.progress_at(t0), 1.0f);
  Tween<float> sq{t0, 100ms, [](float t) { return t * t; }};
  EXPECT_EQ(sq.progress_at(t0), 0.0f);
  EXPECT_FLOAT_EQ(sq.progress_at(t0 + 50ms), 0.25f);
  EXPECT_EQ(sq.progress_at(t0 + 5s), 1.0f);
  Tween<float> late{t0 + 1s, 100ms, [](float t) { return t; }};
  EXPECT_EQ(late.progress_at(t0), 0.0f);  // before its start
}

// The schedule of ticks under a scripted clock in which each sleep takes `sleep_takes`.
int ticks_for(Clock::duration duration, Clock::duration sleep_takes) {
  Clock::time_point now{};
  int sent = 0;
  glimra_motion::detail::tick_loop(
      duration + glimra_motion::kMargin, [&] { ++sent; }, [&] { return now; },
      [&](Clock::duration d) {
        EXPECT_EQ(d, 16ms);
        now += sleep_takes;
      });
  return sent;
}

TEST(Animate, TicksUntilDurationPlusThirtyTwoMilliseconds) {
  EXPECT_EQ(ticks_for(0ms, 17ms), 2);   // at once and after the first sleep
  EXPECT_EQ(ticks_for(0ms, 16ms), 3);   // the second sleep ends exactly 32 ms after the start
  EXPECT_EQ(ticks_for(80ms, 16ms), 8);  // 0, 16, …, 112 ms
}

TEST(Animate, RealThreadDeliversThroughTheHandleAndStops) {
  auto count = std::make_shared<std::atomic<int>>(0);
  auto handle = glimra_ui::Handle<int>::mapped([count](int v) { count->fetch_add(v); });
  glimra_motion::animate(handle, 0ms, [] { return 1; });
  std::this_thread::sleep_for(300ms);
  const int after = count->load();
  EXPECT_GE(after, 1);
  EXPECT_LE(after, 3);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(count->load(), after);  // the thread has ended
  // An inert handle: the thread runs, nothing is delivered anywhere.
  glimra_motion::animate(glimra_ui::Handle<int>::inert(), 0ms, [] { return 1; });
}

}  // namespace
