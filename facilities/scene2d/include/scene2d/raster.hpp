#pragma once
// The CPU rasteriser: a Scene into premultiplied ARGB32 pixels (cairo's image layout).
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "base/large_buffer.hpp"
#include "scene2d/scene.hpp"

namespace scene2d {

struct RasterTarget {
  std::uint32_t width = 0, height = 0;
  // Row-major, stride = width; each pixel 0xAARRGGBB with colour premultiplied by alpha. A window's
  // raster is megabytes: huge pages where the kernel gives them.
  base::LargeVector<std::uint32_t> pixels;

  void resize(std::uint32_t w, std::uint32_t h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
  }
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What survives between frames: font faces (by font identity and variation position), images
// converted to the raster format (by identity) and blur masks (by width, height, radius and
// deviation). Entries unused for a while are dropped.
class RasterCaches {
 public:
  RasterCaches();
  ~RasterCaches();
  RasterCaches(RasterCaches&&) noexcept;
  RasterCaches& operator=(RasterCaches&&) noexcept;
  std::size_t font_count() const;
  std::size_t image_count() const;
  std::size_t blur_mask_count() const;
  void clear();

  struct Impl;

 private:
  friend void rasterize(const Scene&, RasterTarget&, Color, RasterCaches&);
  std::unique_ptr<Impl> impl_;
};

// Clears `target` to `base` and draws the scene over it. Objects that cannot be drawn (a
// non-finite coordinate, a singular transform, an all-zero dash pattern, an empty image, a blur
// too large to make, a font FreeType cannot read) are skipped one by one; the rest of the frame
// is drawn. Glyph runs are drawn with cairo's FreeType faces, colour (emoji) glyphs in colour.
void rasterize(const Scene& scene, RasterTarget& target, Color base, RasterCaches& caches);
void rasterize(const Scene& scene, RasterTarget& target, Color base);

// The pixels as a PNG file (straight alpha, as PNG requires).
std::expected<void, std::string> write_png(const RasterTarget& target, const std::string& path);

}  // namespace scene2d
