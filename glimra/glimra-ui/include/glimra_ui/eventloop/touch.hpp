#pragma once
// Touch on the main window as pointer input: the first finger down acts as the left mouse button,
// and while it is down every other finger is ignored.
#include <cstdint>
#include <optional>
#include <vector>

#include "winlayer/winlayer.hpp"

namespace glimra_ui::eventloop {

// The pointer events one touch event stands for (none, a move, or a move and a left-button press
// or release), updating the active finger.
std::vector<winlayer::WindowEvent> translate_touch(std::optional<std::uint64_t>& active, const winlayer::Touch& t);

}  // namespace glimra_ui::eventloop
