#pragma once
// `Tween` turns the time since its start into an eased fraction 0..1; `animate` keeps frames
// coming during an animation by dispatching a tick message every 16 ms, from a background thread,
// for the duration plus 32 ms. Each tick makes the runtime update and draw a frame in which the
// view reads the tween's progress.
#include <chrono>
#include <functional>
#include <utility>

#include "glimra_ui/handle.hpp"

namespace glimra_motion {

using Clock = std::chrono::steady_clock;

// The animated value type T is the caller's; progress does not use it.
template <class T>
struct Tween {
  Clock::time_point start;
  Clock::duration duration{};
  float (*easing)(float) = [](float t) { return t; };

  float progress() const { return progress_at(Clock::now()); }
  // The eased fraction at `now`; 1 for a zero duration, without calling the easing.
  float progress_at(Clock::time_point now) const {
    using Secs = std::chrono::duration<float>;
    if (duration == Clock::duration::zero()) return 1.0f;
    const auto elapsed = now > start ? now - start : Clock::duration::zero();
    const float t =
        std::chrono::duration_cast<Secs>(elapsed).count() / std::chrono::duration_cast<Secs>(duration).count();
    return easing(t < 1.0f ? t : 1.0f);
  }
};

namespace detail {
// The tick loop: send, sleep 16 ms, until more than `total` has passed since the first reading of
// `now` (exactly `total` still sends). The clock and the sleep are arguments so the schedule can
// be checked without waiting.
void tick_loop(Clock::duration total, const std::function<void()>& send, const std::function<Clock::time_point()>& now,
               const std::function<void(Clock::duration)>& sleep);
// Starts a detached thread running tick_loop on the real clock.
void start_ticks(Clock::duration total, std::function<void()> send);
}  // namespace detail

inline constexpr auto kTick = std::chrono::milliseconds(16);
inline constexpr auto kMargin = std::chrono::milliseconds(32);

// Returns at once. `tick` is called on the background thread once per tick; its message goes
// through a clone of `handle` (an inert handle drops it; a failed post is ignored).
template <class Msg, class Rep, class Period, class F>
  requires std::convertible_to<std::invoke_result_t<F&>, Msg>
void animate(const glimra_ui::Handle<Msg>& handle, std::chrono::duration<Rep, Period> duration, F tick) {
  const auto total = std::chrono::duration_cast<Clock::duration>(duration) + kMargin;
  detail::start_ticks(total, [h = handle, f = std::move(tick)]() mutable { h.dispatch(f()); });
}

}  // namespace glimra_motion
