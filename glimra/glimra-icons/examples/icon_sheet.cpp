// A contact sheet of every icon, to look at: ten per row, each at 48, 24 and 15 px, light on
// dark, in table order (row r, column c is icon 10 r + c).
//   glimra-icons-sheet out.png
#include <cstdio>
#include <string>

#include "glimra_icons/icons.hpp"
#include "scene2d/raster.hpp"

int main(int argc, char** argv) {
  using glimra_icons::Icon;
  const std::string out = argc > 1 ? argv[1] : "icons.png";
  constexpr int kCols = 10, kCellW = 110, kCellH = 64;
  const int rows = static_cast<int>((Icon::kCount + kCols - 1) / kCols);
  scene2d::Scene scene;
  const scene2d::Color ink = scene2d::Color::rgba8(0xD6, 0xDE, 0xE8);
  for (std::size_t i = 0; i < Icon::kCount; ++i) {
    const float x = static_cast<float>(i % kCols) * kCellW + 8, y = static_cast<float>(i / kCols) * kCellH + 8;
    glimra_icons::paint_icon(scene, x, y, 48, 48, Icon::at(i), ink, 1.8f);
    glimra_icons::paint_icon(scene, x + 54, y, 24, 24, Icon::at(i), ink, 1.8f);
    glimra_icons::paint_icon(scene, x + 54, y + 30, 15, 15, Icon::at(i), ink, 1.6f);
  }
  scene2d::RasterTarget target;
  target.resize(kCols * kCellW, static_cast<std::uint32_t>(rows * kCellH));
  scene2d::rasterize(scene, target, scene2d::Color::rgba8(0x16, 0x1A, 0x24));
  if (auto r = scene2d::write_png(target, out); !r) {
    std::fprintf(stderr, "glimra-icons-sheet: %s\n", r.error().c_str());
    return 1;
  }
  return 0;
}
