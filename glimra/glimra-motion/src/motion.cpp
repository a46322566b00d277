/*
 * Keeps animation frames coming: a send-and-sleep loop bounded by a time budget, and its launch on
 * a detached thread that owns the send callback.
 */
#include <thread>

#include "glimra_compositor/msg_box.hpp"
#include "glimra_motion/motion.hpp"

namespace glimra_motion::detail {

void tick_loop(Clock::duration total, const std::function<void()>& send, const std::function<Clock::time_point()>& now,
               const std::function<void(Clock::duration)>& sleep) {
  const Clock::time_point start = now();
  // The comparison is <=, so a reading exactly `total` after the start still sends: with a 32 ms
  // budget and 16 ms sleeps, sends fall at 0, 16 and 32 ms.
  while (now() - start <= total) {
    send();
    sleep(kTick);
  }
}

void start_ticks(Clock::duration total, std::function<void()> send) {
  try {
    std::thread([total, send = std::move(send)] {
      tick_loop(total, send, [] { return Clock::now(); }, [](Clock::duration d) { std::this_thread::sleep_for(d); });
    }).detach();
  } catch (const std::system_error&) {
    glimra_compositor::halt("failed to spawn thread");
  }
}

}  // namespace glimra_motion::detail
