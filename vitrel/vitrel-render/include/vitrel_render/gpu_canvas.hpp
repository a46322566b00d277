#pragma once
// A canvas over the GPU shape batch: one instance per rectangle or line, three vertices per
// triangle. Lines are separate quads with square ends and no joins; text and clips are ignored.
#include "glimra_raster/gpu.hpp"
#include "vitrel_render/canvas.hpp"

namespace vitrel_render {

class GpuSceneCanvas final : public Canvas {
 public:
  explicit GpuSceneCanvas(glimra_raster::gpu::GpuBatch& batch) : batch_(batch) {}
  void stroke_line(float x0, float y0, float x1, float y1, const StrokeStyle& style) override;
  void stroke_rect(const Rect& rect, const StrokeStyle& style) override;
  void stroke_polyline(std::span<const float> points, const StrokeStyle& style) override;
  // Vertices past the end of `colors` are transparent black.
  void fill_triangle_strip(std::span<const float> points, std::span<const Color> colors) override;
  void fill_rect(const Rect& rect, const Color& color) override;

 private:
  glimra_raster::gpu::GpuBatch& batch_;
};

}  // namespace vitrel_render
