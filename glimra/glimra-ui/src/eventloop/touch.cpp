/*
 * Turns touch input into the mouse pointer events the window already handles, following a single
 * finger at a time: its start becomes a move plus a left press, its movement a move, and its end
 * or cancel a move plus a release, while other fingers yield nothing.
 */
#include "glimra_ui/eventloop/touch.hpp"

namespace glimra_ui::eventloop {

std::vector<winlayer::WindowEvent> translate_touch(std::optional<std::uint64_t>& active, const winlayer::Touch& t) {
  using winlayer::TouchPhase;
  const winlayer::CursorMoved move{t.device, t.x, t.y};
  const auto left = [&](bool pressed) { return winlayer::MouseInput{t.device, winlayer::MouseButton::Left, pressed}; };
  if (!active) {
    if (t.phase != TouchPhase::Started) return {};
    active = t.finger;
    return {move, left(true)};
  }
  if (*active != t.finger) return {};
  switch (t.phase) {
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: active.reset(); return {move, left(false)};
    case TouchPhase::Moved: return {move};
    case TouchPhase::Started: return {move, left(true)};
  }
  return {};
}

}  // namespace glimra_ui::eventloop
