#pragma once
// The vector renderer of a GPU stack: a scene is rasterised on the CPU (scene2d over cairo) and
// uploaded into the target texture. The raster is kept and reused while the scene's fingerprint,
// the size and the base colour stay those of the previous call, so an unchanged frame costs only
// the upload.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "glimra_hal/hal.hpp"
#include "glimra_hal/surface.hpp"
#include "scene2d/raster.hpp"
#include "scene2d/scene.hpp"

namespace glimra_raster {

class RasterError {
 public:
  enum class Kind : std::uint8_t { Init, Render };
  RasterError(Kind k, std::string text) : kind_(k), text_(std::move(text)) {}
  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // "scene2d init: …", "scene2d render: …"
  std::string display() const;
  // Init("…"), Render("…")
  std::string debug() const;
  friend bool operator==(const RasterError&, const RasterError&) = default;

 private:
  Kind kind_;
  std::string text_;
};

class Renderer {
 public:
  // Named `create` because `new` is a keyword. Images are immutable and cached by identity, so no
  // image needs to be announced to the rasteriser before it is drawn.
  static std::expected<Renderer, RasterError> create(const glimra_hal::Hal& hal);

  // Clears the target to `base` (straight RGBA in 0..1) and draws the scene over it. The view's
  // texture must be an intermediate-like texture (RGBA 8-bit with COPY_DST) of width × height.
  std::expected<void, RasterError> render_to_view(const glimra_hal::Hal& hal, const scene2d::Scene& scene,
                                                  const ::gpu::TextureView& view, std::uint32_t width,
                                                  std::uint32_t height, scene2d::Color base);
  // Into the frame's intermediate view at the frame's size.
  std::expected<void, RasterError> render(const glimra_hal::Hal& hal, const scene2d::Scene& scene,
                                          const glimra_hal::Frame& frame, scene2d::Color base);

  // How many times the scene was rasterised (calls that reused the last raster do not count).
  std::uint64_t rasterisations() const { return rasterisations_; }

 private:
  Renderer() = default;
  scene2d::RasterCaches caches_;
  // The last raster, in the target's byte order (R, G, B, A) once drawn: a plain copy to upload.
  scene2d::RasterTarget cpu_;
  struct Last {
    std::uint64_t fingerprint = 0;
    std::uint32_t width = 0, height = 0;
    scene2d::Color base;
    bool valid = false;
  } last_;
  std::uint64_t rasterisations_ = 0;
};

}  // namespace glimra_raster
