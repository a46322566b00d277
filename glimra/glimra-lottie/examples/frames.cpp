// Frames of the built-in empty-state animation, to look at: each at 240 × 240 and in the
// application's 92 × 92 box, on the dark background.
//   glimra-lottie-frames out-dir [frame…]   (default frames 0 and 45)
#include <fmt/core.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glimra_lottie/lottie.hpp"
#include "scene2d/raster.hpp"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  std::vector<double> frames;
  for (int i = 2; i < argc; ++i) frames.push_back(std::stod(argv[i]));
  if (frames.empty()) frames = {0, 45};
  std::ifstream in(QUORIN_EMPTY_JSON, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto asset = glimra_lottie::LottieAsset::from_str(text.str());
  if (!asset) {
    fmt::print(stderr, "glimra-lottie-frames: {}\n", asset.error().display());
    return 1;
  }
  for (double f : frames) {
    scene2d::Scene scene;
    asset->paint(scene, {0, 0, 240, 240}, f);
    asset->paint(scene, {250, 74, 92, 92}, f);
    scene2d::RasterTarget target;
    target.resize(352, 240);
    scene2d::rasterize(scene, target, scene2d::Color::rgba8(0x16, 0x1A, 0x24));
    const std::string out = fmt::format("{}/quorin-empty-{}.png", dir, f);
    if (auto r = scene2d::write_png(target, out); !r) {
      fmt::print(stderr, "glimra-lottie-frames: {}\n", r.error());
      return 1;
    }
    fmt::print("{}\n", out);
  }
  return 0;
}
