#include "glimra_raster/renderer.hpp"

#include <cstring>
#include <span>

#include <fmt/format.h>

#include "glimra_raster/huella.hpp"

namespace glimra_raster {

std::string RasterError::display() const {
  return fmt::format("scene2d {}: {}", kind_ == Kind::Init ? "init" : "render", text_);
}

std::string RasterError::debug() const {
  return fmt::format("{}({:?})", kind_ == Kind::Init ? "Init" : "Render", text_);
}

std::expected<Renderer, RasterError> Renderer::create(const glimra_hal::Hal& hal) {
  if (!hal.device || !hal.queue) return std::unexpected(RasterError(RasterError::Kind::Init, "no GPU device"));
  return Renderer();
}

namespace {

// cairo's ARGB32 words are B, G, R, A in memory; the target wants R, G, B, A. Four words a step
// in one vector register: the driver's own swap, per pixel, costs several times as much, and an
// upload in the target's order is a plain copy. In place: a second full-size buffer would be
// fresh memory for the first frame and kept for the life of the window.
void swap_red_blue(std::span<std::uint32_t> pixels) {
  using Words = std::uint32_t __attribute__((vector_size(16)));
  const auto swap = [](auto p) { return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16; };
  std::size_t i = 0;
  for (; i + 4 <= pixels.size(); i += 4) {
    Words w;
    std::memcpy(&w, pixels.data() + i, sizeof w);
    w = swap(w);
    std::memcpy(pixels.data() + i, &w, sizeof w);
  }
  for (; i < pixels.size(); ++i) pixels[i] = swap(pixels[i]);
}

}  // namespace

std::expected<void, RasterError> Renderer::render_to_view(const glimra_hal::Hal& hal, const scene2d::Scene& scene,
                                                          const ::gpu::TextureView& view, std::uint32_t width,
                                                          std::uint32_t height, scene2d::Color base) {
  auto fail = [](std::string text) { return std::unexpected(RasterError(RasterError::Kind::Render, std::move(text))); };
  if (!view) return fail("no target view");
  const ::gpu::Texture target = view.texture();
  if (width == 0 || height == 0 || target.width() != width || target.height() != height)
    return fail(
        fmt::format("the target is {}x{}, asked to draw {}x{}", target.width(), target.height(), width, height));

  const auto fingerprint = huella::huella_escena(scene);
  const bool same = last_.valid && fingerprint && *fingerprint == last_.fingerprint && last_.width == width &&
                    last_.height == height && last_.base == base;
  if (!same) {
    if (cpu_.width != width || cpu_.height != height) cpu_.resize(width, height);
    scene2d::rasterize(scene, cpu_, base, caches_);
    ++rasterisations_;
    last_ = {fingerprint.value_or(0), width, height, base, fingerprint.has_value()};
    swap_red_blue(cpu_.pixels);
  }
  hal.device->push_error_scope(::gpu::ErrorFilter::Validation);
  hal.queue->write_texture({target}, std::as_bytes(std::span(cpu_.pixels)),
                           {0, width * 4, height, ::gpu::TextureFormat::Rgba8Unorm}, {width, height, 1});
  if (auto e = hal.device->pop_error_scope()) {
    last_.valid = false;
    return fail(e->display());
  }
  return {};
}

std::expected<void, RasterError> Renderer::render(const glimra_hal::Hal& hal, const scene2d::Scene& scene,
                                                  const glimra_hal::Frame& frame, scene2d::Color base) {
  return render_to_view(hal, scene, frame.intermediate_view, frame.width, frame.height, base);
}

}  // namespace glimra_raster
