#include "glimra_raster/renderer.hpp"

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
  }
  // cairo's ARGB32 is B, G, R, A in memory; the upload swizzles it into the RGBA target.
  hal.device->push_error_scope(::gpu::ErrorFilter::Validation);
  hal.queue->write_texture({target}, std::as_bytes(std::span(cpu_.pixels)),
                           {0, width * 4, height, ::gpu::TextureFormat::Bgra8Unorm}, {width, height, 1});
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
