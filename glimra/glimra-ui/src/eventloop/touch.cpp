#include "glimra_ui/eventloop/toque.hpp"

namespace glimra_ui::eventloop {

std::vector<winlayer::WindowEvent> traducir_toque(std::optional<std::uint64_t>& activo, const winlayer::Touch& t) {
  using winlayer::TouchPhase;
  const winlayer::CursorMoved move{t.device, t.x, t.y};
  const auto left = [&](bool pressed) { return winlayer::MouseInput{t.device, winlayer::MouseButton::Left, pressed}; };
  if (!activo) {
    if (t.phase != TouchPhase::Started) return {};
    activo = t.finger;
    return {move, left(true)};
  }
  if (*activo != t.finger) return {};
  switch (t.phase) {
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: activo.reset(); return {move, left(false)};
    case TouchPhase::Moved: return {move};
    case TouchPhase::Started: return {move, left(true)};
  }
  return {};
}

}  // namespace glimra_ui::eventloop
