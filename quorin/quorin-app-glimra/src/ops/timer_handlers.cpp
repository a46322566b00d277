/*
 * Handles the timer messages. An hourly tick rebuilds the current today chart for its place. An
 * animation tick advances the clock of the empty-state animation and wraps it within the
 * animation's length.
 */
#include "quorin_app_glimra/ops/timer_handlers.hpp"

#include "glimra_lottie/lottie.hpp"
#include "quorin_app_glimra/ops/tabs.hpp"
#include "quorin_app_glimra/services/library.hpp"

namespace quorin_app_glimra::handlers {

void Timers::operator()(msg::HourTick&) {
  if (!m.hoy_key) return;
  const std::string key = *m.hoy_key;
  if (key == "h:__hoy_user__") {
    if (m.cfg.user_location) nav_ops::open_hoy_chart(m, key, *m.cfg.user_location);
  } else if (auto i = library::parse_hoy_loc_key(key); i && *i < m.cfg.hoy_locations.size()) {
    nav_ops::open_hoy_chart(m, key, m.cfg.hoy_locations[*i]);
  }
}

void Timers::operator()(msg::AnimTick&) {
  m.anim_t += 0.08f;
  if (!m.empty_anim) return;
  const auto [in, out] = m.empty_anim->frames();
  const double rate = m.empty_anim->frame_rate();
  const double len = rate > 0.0 ? (out - in) / rate : 0.0;
  // Subtracting rather than resetting keeps the overshoot: 60 frames at 30 fps give 2 s, so a
  // clock of 2.05 wraps to 0.05.
  if (len > 0.0 && m.anim_t > len) m.anim_t -= static_cast<float>(len);
}

void Timers::operator()(msg::MotionTick&) {}

}  // namespace quorin_app_glimra::handlers
