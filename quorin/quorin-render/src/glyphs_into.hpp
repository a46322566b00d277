#pragma once
// The glyph writers that append to a caller's list, so the wheel adds every symbol to its own
// command list without a list per symbol.
#include <string_view>
#include <vector>

#include "quorin_render/draw.hpp"

namespace quorin_render::glyphs {

void sign_commands_into(std::vector<draw::DrawCommand>& out, std::string_view key, float x, float y, float size,
                        draw::Rgba color, float width);
void planet_commands_into(std::vector<draw::DrawCommand>& out, std::string_view key, float x, float y, float size,
                          draw::Rgba color, float width);
// `size` here is the node's own size (half the planet size the symbol is asked for).
void node_into(std::vector<draw::DrawCommand>& out, bool north, float x, float y, float size, draw::Rgba color,
               float width);

}  // namespace quorin_render::glyphs
