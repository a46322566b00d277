/*
 * Creates image and font resources and stamps each with a process-wide id from one atomic counter.
 * The rasterizer's caches key images and fonts by these ids, so every new id means a new cache
 * entry.
 */
#include <atomic>

#include "scene2d/brush.hpp"

namespace scene2d {

// Ids start at 1 and only grow. Relaxed ordering is enough because only the uniqueness of the
// returned value matters.
std::uint64_t next_resource_id() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Image Image::from_rgba8(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels, ImageAlpha alpha) {
  // The product is taken in 64 bits so sizes such as 65536 × 65536 × 4 cannot wrap. A buffer that
  // does not match width × height × 4 yields a 0×0 image rather than a partly filled one.
  if (static_cast<std::uint64_t>(width) * height * 4 != pixels.size()) {
    width = height = 0;
    pixels.clear();
  }
  return Image(std::make_shared<const Data>(Data{next_resource_id(), width, height, alpha, std::move(pixels)}));
}

// Applies the same size check as from_rgba8, but the id comes from the caller and the alpha is
// always straight. Two such images with one id therefore share a rasterizer cache entry.
Image Image::with_identity_for_tests(std::uint64_t id, std::uint32_t width, std::uint32_t height,
                                     std::vector<std::uint8_t> pixels) {
  if (static_cast<std::uint64_t>(width) * height * 4 != pixels.size()) {
    width = height = 0;
    pixels.clear();
  }
  return Image(std::make_shared<const Data>(Data{id, width, height, ImageAlpha::Straight, std::move(pixels)}));
}

Font Font::from_data(std::shared_ptr<const std::vector<std::uint8_t>> data, std::uint32_t face_index) {
  Font f;
  // A null byte buffer becomes an empty one. Each call takes a fresh id, so the same bytes loaded
  // twice are cached as two fonts.
  f.data_ = data ? std::move(data) : std::make_shared<const std::vector<std::uint8_t>>();
  f.data_id_ = next_resource_id();
  f.face_ = face_index;
  return f;
}

}  // namespace scene2d
