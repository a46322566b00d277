// The one X11 question EGL leaves to us: which visual a window has, to pick a matching config
// (and whether the window still exists at all).
// Kept apart because Xlib's macros (Success, None, Status) collide with ordinary names.
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace gpu {

std::optional<unsigned long> x11_visual_of(void* display, std::uintptr_t window) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(static_cast<Display*>(display), static_cast<::Window>(window), &attrs)) return std::nullopt;
  return attrs.visual ? XVisualIDFromVisual(attrs.visual) : 0;
}

}  // namespace gpu
