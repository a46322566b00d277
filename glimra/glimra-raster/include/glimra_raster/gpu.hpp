#pragma once
// Large numbers of simple shapes drawn straight on the GPU: coloured triangles, rectangles, lines
// of any width, anti-aliased discs and rings, and glyph quads tinted from a coverage atlas. A batch
// is filled in target pixels (y down) and flushed as one 4× multisampled instanced pass into a
// scratch texture covering only the drawn region, which is then composited (premultiplied) onto
// the caller's target; or, with a direct set of pipelines, in one single-sample pass straight onto
// the target. Nothing is submitted: the caller submits the encoder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "gpu/gpu.hpp"

namespace glimra_raster::gpu {

// How a set of pipelines brings shapes onto the target.
enum class Sampling : std::uint8_t {
  // 4× multisampled scratch over the drawn region, resolved and composited: every edge smoothed.
  Multisampled,
  // One single-sample pass straight onto the target, limited to the region. Rectangles keep
  // smooth edges from their exact pixel coverage, small ones drawn as one point sprite each; discs
  // and rings keep their smoothed edge; triangles and lines get hard edges. Made for tens of
  // thousands of small dots, where a software rasteriser pays more for the scratch's fill and
  // resolve and for six instanced vertices per shape than for the dots themselves.
  Direct,
};

// Rectangles of a direct set whose larger side is at most this many pixels are point sprites.
inline constexpr float kDotMaxSide = 32.0f;

// The render pipelines, layouts and samplers of the shape batch for one device and one target
// format. Read-only once made; shared by every batch.
struct GpuPipelines {
  ::gpu::RenderPipeline lines;       // "glimra-raster-gpu-lines"
  ::gpu::RenderPipeline tris;        // "glimra-raster-gpu-tris"
  ::gpu::RenderPipeline rects;       // "glimra-raster-gpu-rects"
  ::gpu::RenderPipeline discs;       // "glimra-raster-gpu-discs" (discs and rings)
  ::gpu::RenderPipeline quads;       // "glimra-raster-gpu-quads"
  ::gpu::BindGroupLayout uniform_layout;  // "glimra-raster-gpu-bgl"
  ::gpu::BindGroupLayout atlas_layout;    // "glimra-raster-gpu-atlas-bgl"
  ::gpu::Sampler atlas_sampler;           // "glimra-raster-gpu-atlas-sampler"
  ::gpu::RenderPipeline composite;        // "glimra-raster-gpu-composite"
  ::gpu::BindGroupLayout composite_layout;  // "glimra-raster-gpu-composite-bgl"
  ::gpu::Sampler composite_sampler;         // "glimra-raster-gpu-composite-sampler"
  ::gpu::RenderPipeline dots;               // "glimra-raster-gpu-dots": direct sets only
  ::gpu::TextureFormat target_format = ::gpu::TextureFormat::Rgba8Unorm;
  Sampling sampling = Sampling::Multisampled;
  std::uint64_t device_id = 0;

  // Named `create` because `new` is a keyword.
  static std::shared_ptr<const GpuPipelines> create(::gpu::Device& device, ::gpu::TextureFormat target_format,
                                                    Sampling sampling = Sampling::Multisampled);

  // The program's pipelines for the frame's intermediate format (Rgba8Unorm), built once per
  // device and sampling: a new device (after a loss) gets new pipelines instead of those of the
  // dead one.
  static std::shared_ptr<const GpuPipelines> shared(::gpu::Device& device, Sampling sampling = Sampling::Multisampled);
};

// The built-in shader text (GLSL 4.50; entries vs_tris, vs_rects, vs_rects_aa, vs_dots, vs_lines,
// vs_discs, vs_quads, vs_composite, fs, fs_rect_aa, fs_dot, fs_disc, fs_quad, fs_composite).
std::string_view shader_source();

struct ScissorRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};

// The scratch region of a flush in target pixels: its origin on even coordinates.
struct Region {
  std::uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::uint32_t target_width = 1, target_height = 1;
  friend bool operator==(const Region&, const Region&) = default;
};
// None when the scissor leaves nothing of the target. A width or height that rounds to 0, is
// negative or not a number counts as 1 pixel.
std::optional<Region> flush_region(float target_width, float target_height, std::optional<ScissorRect> scissor);

// What the target's pass does with its existing content: keep it, or clear it to a colour.
struct TargetLoad {
  ::gpu::LoadOp op = ::gpu::LoadOp::Load;
  ::gpu::Color clear_value{};
  static TargetLoad keep() { return {}; }
  static TargetLoad clear(::gpu::Color c) { return {::gpu::LoadOp::Clear, c}; }
};

// Straight RGBA in 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr std::uint32_t kLineBytes = 36, kTriVertexBytes = 24, kRectBytes = 32, kDiscBytes = 32,
                               kGlyphBytes = 48;

class GpuBatch {
 public:
  explicit GpuBatch(std::shared_ptr<const GpuPipelines> pipelines) : pipelines_(std::move(pipelines)) {}

  // Set directly by the caller before adding or flushing.
  std::optional<std::uint64_t> maximum_buffer_bytes;  // none: the device's largest buffer
  std::optional<::gpu::BindGroup> atlas;              // glyph quads are drawn only with one
  std::optional<ScissorRect> scissor;                 // the dirty rectangle drawing is limited to
  float line_width = 1.0f;                            // written into each line added next

  // Packed little-endian f32 records.
  std::vector<std::byte> line_instances, triangle_vertices, rect_instances, disc_instances, glyph_instances;
  std::uint32_t line_count = 0, triangle_vertex_count = 0, rect_count = 0, disc_count = 0, glyph_count = 0;

  // Sets the maximum buffer bytes, raised to 1 when 0.
  void max_buffer_bytes(std::uint64_t bytes) { maximum_buffer_bytes = bytes == 0 ? 1 : bytes; }

  void add_tri(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c0, Rgba c1, Rgba c2);
  // One vertex per point (x, y pairs), all of colour `c`; every three consecutive points form a triangle.
  void add_tri_list(std::span<const std::pair<float, float>> points, Rgba c);
  void push_tri_vert(float x, float y, Rgba c);
  void add_rect(float x, float y, float width, float height, Rgba c);
  void add_line(float x0, float y0, float x1, float y1, Rgba c);
  // n − 1 lines through n points; nothing for fewer than two.
  void add_polyline(std::span<const std::pair<float, float>> points, Rgba c);
  void add_disc(float cx, float cy, float radius, Rgba c);
  // A stroke of 0, below 0 or not a number makes a filled disc.
  void add_ring(float cx, float cy, float radius, float stroke, Rgba c);
  void push_disc(float cx, float cy, float radius, float stroke, Rgba c);
  // Atlas corners as normalised (u0, v0) top-left and (u1, v1) bottom-right.
  void add_glyph(float x, float y, float width, float height, float u0, float v0, float u1, float v1, Rgba c);

  // Records the shape pass and the composite onto `target` (width × height pixels) into
  // `encoder`, or with direct pipelines the one pass onto `target`. An empty batch records
  // nothing, except the clear that `load` asks for.
  void flush(::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
             const ::gpu::TextureView& target, float width, float height, TargetLoad load) &&;

  const GpuPipelines& pipelines() const { return *pipelines_; }

 private:
  using Chunks = std::vector<std::pair<::gpu::Buffer, std::uint32_t>>;
  // Every kind's records in vertex buffers (glyph quads only with an atlas).
  struct Uploads {
    Chunks lines, tris, rects, discs, quads;
  };
  Uploads upload(::gpu::Device& device, ::gpu::Queue& queue) const;
  void draw_above_rects(::gpu::RenderPass& pass, const GpuPipelines& p, const Chunks& discs, const Chunks& tris,
                        const Chunks& lines, const Chunks& quads) const;
  void flush_direct(::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
                    const ::gpu::TextureView& target, const Region& region, TargetLoad load) &&;

  std::shared_ptr<const GpuPipelines> pipelines_;
};

// Lays `source` (premultiplied, width × height pixels) onto `target` (target_width ×
// target_height) with its top-left corner at (x, y) in target pixels, through the pipelines'
// composite pass; with a scissor, only that rectangle of the target is touched.
void composite_onto(const GpuPipelines& p, ::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
                    const ::gpu::TextureView& source, const ::gpu::TextureView& target, std::array<float, 4> placed,
                    float target_width, float target_height, TargetLoad load, std::optional<ScissorRect> scissor);

// Records per vertex buffer: whole multiples of `multiple`, at least one multiple; a record size
// or multiple of 0 counts as 1.
std::uint32_t units_per_chunk(std::uint64_t record_size, std::uint64_t max_bytes, std::uint32_t multiple);

// `bytes` split into vertex buffers of at most `max_bytes` (whole multiples of the record size and
// of `multiple` records), each written with the queue; with each buffer its record count.
std::vector<std::pair<::gpu::Buffer, std::uint32_t>> chunked_buffers(::gpu::Device& device, ::gpu::Queue& queue,
                                                                     std::string_view label,
                                                                     std::span<const std::byte> bytes,
                                                                     std::uint64_t record_size, std::uint32_t multiple,
                                                                     std::uint64_t max_bytes);

}  // namespace glimra_raster::gpu
