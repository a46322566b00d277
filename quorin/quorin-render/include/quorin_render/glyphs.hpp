#pragma once
// The chart's symbols drawn as short lists of line-art commands around a centre, so they look the
// same in every view without depending on a font. Every function takes the centre (x, y), the size
// s of the square the symbol fits in, the colour and the stroke width; the stroke width does not
// scale with the size. Unknown keys give a fallback shape, never an error.
#include <string_view>
#include <vector>

#include "quorin_render/draw.hpp"

namespace quorin_render::glyphs {

using draw::DrawCommand;
using draw::Rgba;

// "aries" … "pisces"; any other key: an outlined square of side 0.3·s.
std::vector<DrawCommand> sign_commands(std::string_view key, float x, float y, float size, Rgba color, float width);
// "sun" … "pluto", "chiron", "lilith", "north_node", "south_node"; any other key: a filled dot.
std::vector<DrawCommand> planet_commands(std::string_view key, float x, float y, float size, Rgba color, float width);
// The majors and "quincunx", "semi_square", "semi_sextile", "sesquiquadrate"; any other key: a
// filled dot.
std::vector<DrawCommand> aspect_commands(std::string_view key, float x, float y, float size, Rgba color, float width);
// The north node (arch on top, circles below) or its mirror image, the south node.
std::vector<DrawCommand> node_commands(bool north, float x, float y, float size, Rgba color, float width);
std::vector<DrawCommand> lilith_commands(float x, float y, float size, Rgba color, float width);
std::vector<DrawCommand> cancer_commands(float x, float y, float size, Rgba color, float width);
std::vector<DrawCommand> libra_commands(float x, float y, float size, Rgba color, float width);

}  // namespace quorin_render::glyphs
