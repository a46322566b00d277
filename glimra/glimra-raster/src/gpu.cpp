/*
 * Builds the shape batch's pipelines, fills its per-kind byte records and records its draws.
 * Adding a shape appends one packed record and bumps that kind's count. A flush computes the drawn
 * region, splits each kind's bytes into vertex buffers no larger than the buffer limit, then draws
 * kind by kind: rectangles first, then discs, triangles, lines and glyphs. The multisampled path
 * draws into a 4-sample scratch of the region size, resolves it and composites it onto the target
 * with premultiplied blending. The direct path draws onto the target in one scissored pass and
 * splits rectangles into runs of point sprites and instanced quads.
 */
#include "glimra_raster/gpu.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "base/numeric.hpp"

namespace glimra_raster::gpu {

namespace {

using ::gpu::BindGroupLayoutEntry;
using ::gpu::VertexAttribute;
using ::gpu::VertexFormat;
using ::gpu::VertexStepMode;

// Appends each float as 4 raw bytes at the old end of `out`; the static_assert stops the build on
// a big-endian host, where this copy would not give the little-endian layout the vertex formats
// read.
void put(std::vector<std::byte>& out, std::initializer_list<float> values) {
  static_assert(std::endian::native == std::endian::little, "records are little-endian f32");
  const std::size_t at = out.size();
  out.resize(at + values.size() * 4);
  std::memcpy(out.data() + at, values.begin(), values.size() * 4);
}

::gpu::RenderPipeline shape_pipeline(::gpu::Device& device, const ::gpu::ShaderModule& module, const char* label,
                                     const char* vs, const char* fs, ::gpu::VertexBufferLayout layout,
                                     std::vector<::gpu::BindGroupLayout> groups, ::gpu::TextureFormat format,
                                     std::uint32_t samples,
                                     ::gpu::PrimitiveTopology topology = ::gpu::PrimitiveTopology::TriangleList) {
  ::gpu::RenderPipelineDescriptor d;
  // Every shape pipeline reads one vertex buffer at slot 0 and blends straight alpha into the
  // target format; `samples` must match the attachment it draws into, 4 for the scratch and 1 for
  // the target.
  d.label = label;
  d.bind_group_layouts = std::move(groups);
  d.vertex_module = module;
  d.vertex_entry = vs;
  d.vertex_buffers = {std::move(layout)};
  d.fragment_module = module;
  d.fragment_entry = fs;
  d.targets = {{format, ::gpu::BlendState::alpha_blending()}};
  d.sample_count = samples;
  d.topology = topology;
  return device.create_render_pipeline(d);
}

// Whether a rectangle record is small enough to be a point sprite.
bool is_dot(const std::byte* record) {
  // A rectangle record is x, y, width, height, then colour, so byte 8 holds the two size floats.
  float size[2];
  std::memcpy(size, record + 8, sizeof size);
  // Compares magnitudes, so a negative size counts like its positive one; a NaN side fails both
  // tests and the record stays a quad.
  return std::fabs(size[0]) <= kDotMaxSide && std::fabs(size[1]) <= kDotMaxSide;
}

::gpu::SamplerDescriptor nearest_clamped(const char* label) {
  ::gpu::SamplerDescriptor s;
  s.label = label;
  return s;  // the defaults: clamp to edge, nearest everywhere, LOD 0..32
}

}  // namespace

// --- pipelines --------------------------------------------------------------------------------

std::shared_ptr<const GpuPipelines> GpuPipelines::create(::gpu::Device& device, ::gpu::TextureFormat target_format,
                                                         Sampling sampling) {
  auto p = std::make_shared<GpuPipelines>();
  p->target_format = target_format;
  p->sampling = sampling;
  const bool direct = sampling == Sampling::Direct;
  // Multisampled sets draw into the 4-sample scratch, direct sets straight onto the single-sample
  // target.
  const std::uint32_t n = direct ? 1 : 4;
  p->device_id = device.id();
  auto module = device.create_shader_module("glimra-raster-gpu-shader", shader_source());
  p->uniform_layout =
      device.create_bind_group_layout("glimra-raster-gpu-bgl", {{0, BindGroupLayoutEntry::Kind::UniformBuffer, {}}});
  p->atlas_layout = device.create_bind_group_layout(
      "glimra-raster-gpu-atlas-bgl",
      {{0, BindGroupLayoutEntry::Kind::Texture, 1u}, {1, BindGroupLayoutEntry::Kind::Sampler, {}}});
  p->composite_layout = device.create_bind_group_layout("glimra-raster-gpu-composite-bgl",
                                                        {{0, BindGroupLayoutEntry::Kind::Texture, 1u},
                                                         {1, BindGroupLayoutEntry::Kind::Sampler, {}},
                                                         {2, BindGroupLayoutEntry::Kind::UniformBuffer, {}}});
  p->atlas_sampler = device.create_sampler(nearest_clamped("glimra-raster-gpu-atlas-sampler"));
  p->composite_sampler = device.create_sampler(nearest_clamped("glimra-raster-gpu-composite-sampler"));

  const auto inst = VertexStepMode::Instance;
  p->tris = shape_pipeline(
      device, module, "glimra-raster-gpu-tris", "vs_tris", "fs",
      {kTriVertexBytes, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}}},
      {p->uniform_layout}, target_format, n);
  // One attribute list serves both the instanced rectangle quads and the per-vertex dots, since
  // both read the same 32-byte rectangle record (position, size, colour).
  const std::vector<VertexAttribute> rect_attrs{
      {VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}, {VertexFormat::Float32x4, 16, 2}};
  // Direct sets draw rectangles with the anti-aliasing shader pair, since without multisampling
  // their smooth edge comes from pixel coverage.
  p->rects = shape_pipeline(device, module, "glimra-raster-gpu-rects", direct ? "vs_rects_aa" : "vs_rects",
                            direct ? "fs_rect_aa" : "fs", {kRectBytes, inst, rect_attrs}, {p->uniform_layout},
                            target_format, n);
  // Each rectangle record is one vertex of a point list here, so one record becomes one point
  // sprite; a multisampled set leaves `dots` default-made.
  if (direct)
    p->dots = shape_pipeline(device, module, "glimra-raster-gpu-dots", "vs_dots", "fs_dot",
                             {kRectBytes, VertexStepMode::Vertex, rect_attrs}, {p->uniform_layout}, target_format, 1,
                             ::gpu::PrimitiveTopology::PointList);
  // A line record is two Float32x4 (the endpoints, then the colour) and the width float at byte
  // 32, 36 bytes in all, matching `add_line`.
  p->lines = shape_pipeline(
      device, module, "glimra-raster-gpu-lines", "vs_lines", "fs",
      {kLineBytes,
       inst,
       {{VertexFormat::Float32x4, 0, 0}, {VertexFormat::Float32x4, 16, 1}, {VertexFormat::Float32, 32, 2}}},
      {p->uniform_layout}, target_format, n);
  // A disc record is centre, then radius and stroke, then colour; rings and filled discs share it
  // and differ only in the stroke.
  p->discs = shape_pipeline(
      device, module, "glimra-raster-gpu-discs", "vs_discs", "fs_disc",
      {kDiscBytes,
       inst,
       {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}, {VertexFormat::Float32x4, 16, 2}}},
      {p->uniform_layout}, target_format, n);
  // Glyph quads need a second bind group, the atlas texture and sampler at group 1, beside the
  // uniform at group 0.
  p->quads = shape_pipeline(
      device, module, "glimra-raster-gpu-quads", "vs_quads", "fs_quad",
      {kGlyphBytes,
       inst,
       {{VertexFormat::Float32x4, 0, 0}, {VertexFormat::Float32x4, 16, 1}, {VertexFormat::Float32x4, 32, 2}}},
      {p->uniform_layout, p->atlas_layout}, target_format, n);

  ::gpu::RenderPipelineDescriptor c;
  // The composite pipeline sets no vertex buffer layout and is bound only to the composite layout.
  c.label = "glimra-raster-gpu-composite";
  c.bind_group_layouts = {p->composite_layout};
  c.vertex_module = module;
  c.vertex_entry = "vs_composite";
  c.fragment_module = module;
  c.fragment_entry = "fs_composite";
  // The resolved scratch holds premultiplied colour, so the composite blends premultiplied while
  // the shape pipelines blend straight alpha.
  c.targets = {{target_format, ::gpu::BlendState::premultiplied_alpha_blending()}};
  p->composite = device.create_render_pipeline(c);
  return p;
}

std::shared_ptr<const GpuPipelines> GpuPipelines::shared(::gpu::Device& device, Sampling sampling) {
  // One cell per sampling mode, guarded by one mutex so concurrent first calls build at most one
  // set per mode.
  static std::mutex lock;
  static std::array<std::shared_ptr<const GpuPipelines>, 2> cells;
  std::lock_guard guard(lock);
  auto& cell = cells[sampling == Sampling::Direct ? 1 : 0];
  // A device with a different id replaces the cell; holders of the old shared pointer keep the old
  // set alive until they drop it.
  if (!cell || cell->device_id != device.id()) cell = create(device, ::gpu::TextureFormat::Rgba8Unorm, sampling);
  return cell;
}

// --- region and chunking ----------------------------------------------------------------------

std::optional<Region> flush_region(float target_width, float target_height, std::optional<ScissorRect> scissor) {
  // Rounds a target side to whole pixels and raises it to at least 1.
  const auto side = [](float v) {
    return std::max<std::uint32_t>(base::saturating_cast<std::uint32_t>(std::round(v)), 1);
  };
  Region r;
  r.target_width = side(target_width);
  r.target_height = side(target_height);
  const std::uint32_t W = r.target_width, H = r.target_height;
  if (!scissor) {
    r.width = W;
    r.height = H;
    return r;
  }
  // The scissor is clamped to the target: an origin beyond the edge becomes the edge, and the size
  // is cut to what remains.
  const std::uint32_t x = std::min(scissor->x, W), y = std::min(scissor->y, H);
  const std::uint32_t w = std::min(W - x, scissor->width), h = std::min(H - y, scissor->height);
  // A scissor starting at or past the right or bottom edge, or of zero size, leaves no region.
  if (w == 0 || h == 0) return std::nullopt;
  // Even origins keep the scratch's pixel grid on the target's 2 × 2 blocks.
  r.x0 = x & ~1u;
  r.y0 = y & ~1u;
  // An odd origin moves down by one and the width grows by one to cover the same pixels, then is
  // cut to the target: with W 100, x 99 and width 10, x0 is 98 and width 2.
  r.width = std::min(W - r.x0, w + (x & 1u));
  r.height = std::min(H - r.y0, h + (y & 1u));
  return r;
}

std::uint32_t units_per_chunk(std::uint64_t record_size, std::uint64_t max_bytes, std::uint32_t multiple) {
  // A record size or multiple of 0 becomes 1, so the divisions below cannot divide by zero.
  const std::uint64_t size = std::max<std::uint64_t>(record_size, 1);
  const std::uint64_t m = std::max<std::uint32_t>(multiple, 1);
  // The count is capped at the 32-bit maximum so it fits the draw's record count.
  const std::uint64_t fit = std::min<std::uint64_t>(max_bytes / size, std::numeric_limits<std::uint32_t>::max());
  // Rounds down to whole multiples but never below one: record 24, max 100, multiple 3 gives 4
  // then 3 records (72 bytes); max 50 gives 2, rounded to 0, raised to 3, so that buffer exceeds
  // the limit.
  return static_cast<std::uint32_t>(std::max(fit / m * m, m));
}

std::vector<std::pair<::gpu::Buffer, std::uint32_t>> chunked_buffers(::gpu::Device& device, ::gpu::Queue& queue,
                                                                     std::string_view label,
                                                                     std::span<const std::byte> bytes,
                                                                     std::uint64_t record_size, std::uint32_t multiple,
                                                                     std::uint64_t max_bytes) {
  std::vector<std::pair<::gpu::Buffer, std::uint32_t>> out;
  const std::uint64_t size = std::max<std::uint64_t>(record_size, 1);
  // With the triangle multiple of 3, every buffer holds whole triangles: 9 vertices of 24 bytes
  // and a 100-byte limit make three 72-byte buffers of 3 vertices each.
  const std::uint64_t per = size * units_per_chunk(size, max_bytes, multiple);
  // Empty bytes give no buffers; the last buffer may be shorter than `per`.
  for (std::uint64_t at = 0; at < bytes.size(); at += per) {
    const std::uint64_t n = std::min<std::uint64_t>(per, bytes.size() - at);
    auto buffer = device.create_buffer({std::string(label), n, ::gpu::usage::kVertex | ::gpu::usage::kCopyDst});
    queue.write_buffer(buffer, 0, bytes.subspan(at, n));
    // The count is records, not bytes, because the draws take vertex or instance counts.
    out.emplace_back(std::move(buffer), static_cast<std::uint32_t>(n / size));
  }
  return out;
}

namespace {

using Chunks = std::vector<std::pair<::gpu::Buffer, std::uint32_t>>;

// One kind's buffers with its pipeline: instanced quads, or plain triangles when `per_vertex`.
void draw_kind(::gpu::RenderPass& pass, const ::gpu::RenderPipeline& pipeline, const Chunks& buffers, bool per_vertex) {
  // An empty kind sets no pipeline, so the pass keeps whatever pipeline was bound before.
  if (buffers.empty()) return;
  pass.set_pipeline(pipeline);
  for (const auto& [buffer, count] : buffers) {
    pass.set_vertex_buffer(0, buffer);
    // Triangles draw their vertices as one instance; every other kind draws six vertices per
    // record, one instance each.
    if (per_vertex)
      pass.draw(count, 1);
    else
      pass.draw(6, count);
  }
}

}  // namespace

GpuBatch::Uploads GpuBatch::upload(::gpu::Device& device, ::gpu::Queue& queue) const {
  // The caller's cap wins over the device limit, letting tests force small buffers.
  const std::uint64_t max_bytes = maximum_buffer_bytes.value_or(device.limits().max_buffer_size);
  Uploads u;
  u.lines = chunked_buffers(device, queue, "glimra-raster-gpu-lines-buf", line_instances, kLineBytes, 1, max_bytes);
  // Triangle vertices are chunked in threes so no triangle is split between two buffers.
  u.tris =
      chunked_buffers(device, queue, "glimra-raster-gpu-tris-buf", triangle_vertices, kTriVertexBytes, 3, max_bytes);
  u.rects = chunked_buffers(device, queue, "glimra-raster-gpu-rects-buf", rect_instances, kRectBytes, 1, max_bytes);
  u.discs = chunked_buffers(device, queue, "glimra-raster-gpu-discs-buf", disc_instances, kDiscBytes, 1, max_bytes);
  // Without an atlas the glyph records are never uploaded, matching `flush`, which does not count
  // them.
  if (atlas)
    u.quads = chunked_buffers(device, queue, "glimra-raster-gpu-quads-buf", glyph_instances, kGlyphBytes, 1, max_bytes);
  return u;
}

// The kinds after the rectangles, in their order: discs, triangles, lines, glyphs (with an atlas).
void GpuBatch::draw_above_rects(::gpu::RenderPass& pass, const GpuPipelines& p, const Chunks& discs, const Chunks& tris,
                                const Chunks& lines, const Chunks& quads) const {
  draw_kind(pass, p.discs, discs, false);
  draw_kind(pass, p.tris, tris, true);
  draw_kind(pass, p.lines, lines, false);
  // Quads need the atlas at group 1; group 0 keeps the uniform bound by the caller.
  if (atlas && !quads.empty()) {
    pass.set_bind_group(1, *atlas);
    draw_kind(pass, p.quads, quads, false);
  }
}

// --- adding shapes ----------------------------------------------------------------------------

void GpuBatch::push_tri_vert(float x, float y, Rgba c) {
  put(triangle_vertices, {x, y, c.r, c.g, c.b, c.a});
  ++triangle_vertex_count;
}

void GpuBatch::add_tri(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c0, Rgba c1, Rgba c2) {
  push_tri_vert(x0, y0, c0);
  push_tri_vert(x1, y1, c1);
  push_tri_vert(x2, y2, c2);
}

void GpuBatch::add_tri_list(std::span<const std::pair<float, float>> points, Rgba c) {
  for (const auto& [x, y] : points) push_tri_vert(x, y, c);
}

void GpuBatch::add_rect(float x, float y, float width, float height, Rgba c) {
  put(rect_instances, {x, y, width, height, c.r, c.g, c.b, c.a});
  ++rect_count;
}

void GpuBatch::add_line(float x0, float y0, float x1, float y1, Rgba c) {
  // The width is read when the line is added, so changing `line_width` later affects only lines
  // added after.
  put(line_instances, {x0, y0, x1, y1, c.r, c.g, c.b, c.a, line_width});
  ++line_count;
}

void GpuBatch::add_polyline(std::span<const std::pair<float, float>> points, Rgba c) {
  // Consecutive points share an endpoint, so n points give n − 1 lines.
  for (std::size_t i = 1; i < points.size(); ++i)
    add_line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, c);
}

void GpuBatch::push_disc(float cx, float cy, float radius, float stroke, Rgba c) {
  put(disc_instances, {cx, cy, radius, stroke, c.r, c.g, c.b, c.a});
  ++disc_count;
}

void GpuBatch::add_disc(float cx, float cy, float radius, Rgba c) { push_disc(cx, cy, radius, 0.0f, c); }

void GpuBatch::add_ring(float cx, float cy, float radius, float stroke, Rgba c) {
  // Negative or NaN strokes become 0, the stroke `add_disc` writes for a filled disc.
  push_disc(cx, cy, radius, std::isnan(stroke) || stroke < 0 ? 0.0f : stroke, c);
}

void GpuBatch::add_glyph(float x, float y, float width, float height, float u0, float v0, float u1, float v1, Rgba c) {
  put(glyph_instances, {x, y, width, height, u0, v0, u1, v1, c.r, c.g, c.b, c.a});
  ++glyph_count;
}

// --- flush ------------------------------------------------------------------------------------

void GpuBatch::flush(::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
                     const ::gpu::TextureView& target, float width, float height, TargetLoad load) && {
  const GpuPipelines& p = *pipelines_;
  // Glyphs count only with an atlas, so a batch of glyphs alone without one is treated as empty.
  const std::uint64_t total =
      std::uint64_t{line_count} + triangle_vertex_count + rect_count + disc_count + (atlas ? glyph_count : 0);
  if (total == 0) {
    // Nothing to draw, but a clear the caller asked for still happens.
    if (load.op == ::gpu::LoadOp::Clear) {
      // A pass with a clear load and no draws is enough to clear the target.
      auto pass = encoder.begin_render_pass(
          {"glimra-raster-gpu-composite-pass", {{target, ::gpu::LoadOp::Clear, load.clear_value}}});
      pass.end();
    }
    return;
  }
  // A scissor outside the target leaves no region, and the flush records nothing.
  const auto region = flush_region(width, height, scissor);
  if (!region) return;
  // The direct path needs no scratch, uniform of region size or composite, so it branches before
  // any of them is made.
  if (p.sampling == Sampling::Direct) {
    std::move(*this).flush_direct(device, queue, encoder, target, *region, load);
    return;
  }

  // The uniform holds the scratch size, then its origin on the target, then four zero floats
  // filling the 32-byte buffer.
  const std::array<float, 8> shape_u{static_cast<float>(region->width),
                                     static_cast<float>(region->height),
                                     static_cast<float>(region->x0),
                                     static_cast<float>(region->y0),
                                     0,
                                     0,
                                     0,
                                     0};
  auto u = device.create_buffer({"glimra-raster-gpu-u", 32, ::gpu::usage::kUniform | ::gpu::usage::kCopyDst});
  queue.write_buffer(u, 0, std::as_bytes(std::span(shape_u)));
  auto bg = device.create_bind_group({"glimra-raster-gpu-bg", p.uniform_layout, {{0, ::gpu::BufferBinding{u, 0, {}}}}});

  // All kinds are uploaded before the pass begins, since the queue writes go outside the encoder's
  // pass.
  const auto [lines, tris, rects, discs, quads] = upload(device, queue);

  ::gpu::TextureDescriptor td;
  // The scratch covers only the region, so its size is the region's, not the target's.
  td.size = {region->width, region->height, 1};
  td.format = p.target_format;
  td.label = "glimra-raster-gpu-msaa";
  // The 4-sample texture is only a render attachment; its samples are resolved into the
  // single-sample texture below.
  td.sample_count = 4;
  td.usage = ::gpu::usage::kRenderAttachment;
  auto msaa = device.create_texture(td);
  td.label = "glimra-raster-gpu-resolve";
  td.sample_count = 1;
  // The resolve texture is also bindable, because the composite samples it.
  td.usage = ::gpu::usage::kRenderAttachment | ::gpu::usage::kTextureBinding;
  auto resolve = device.create_texture(td);
  const auto resolve_view = resolve.create_view();

  {
    // The scratch starts transparent, so pixels no shape touches add nothing when composited.
    auto pass = encoder.begin_render_pass(
        {"glimra-raster-gpu-pass", {{msaa.create_view(), ::gpu::LoadOp::Clear, {0, 0, 0, 0}, resolve_view}}});
    pass.set_bind_group(0, bg);
    // Kind by kind: later kinds always lie above earlier ones.
    draw_kind(pass, p.rects, rects, false);
    draw_above_rects(pass, p, discs, tris, lines, quads);
    pass.end();
  }

  // Places the scratch at the region's origin with its own size, in target pixels.
  const std::array<float, 4> placed{static_cast<float>(region->x0), static_cast<float>(region->y0),
                                    static_cast<float>(region->width), static_cast<float>(region->height)};
  // Without a scissor the region is the whole target, so no scissor rectangle is needed; with one,
  // the composite is cut to the region's even-aligned rectangle.
  composite_onto(
      p, device, queue, encoder, resolve_view, target, placed, static_cast<float>(region->target_width),
      static_cast<float>(region->target_height), load,
      scissor ? std::optional(ScissorRect{region->x0, region->y0, region->width, region->height}) : std::nullopt);
}

void composite_onto(const GpuPipelines& p, ::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
                    const ::gpu::TextureView& source, const ::gpu::TextureView& target, std::array<float, 4> placed,
                    float target_width, float target_height, TargetLoad load, std::optional<ScissorRect> scissor) {
  // Placement, then target size, then two zero pads, filling the 32-byte uniform.
  const std::array<float, 8> comp_u{placed[0], placed[1], placed[2], placed[3], target_width, target_height, 0, 0};
  auto cu =
      device.create_buffer({"glimra-raster-gpu-composite-u", 32, ::gpu::usage::kUniform | ::gpu::usage::kCopyDst});
  queue.write_buffer(cu, 0, std::as_bytes(std::span(comp_u)));
  // Binding 0 is the source texture, 1 the nearest clamped sampler and 2 the placement uniform,
  // matching the composite layout's three entries.
  auto cbg = device.create_bind_group({"glimra-raster-gpu-composite-bg",
                                       p.composite_layout,
                                       {{0, source}, {1, p.composite_sampler}, {2, ::gpu::BufferBinding{cu, 0, {}}}}});
  // The target's own load op applies here, so a clear requested by the caller happens before the
  // scratch is laid on top.
  auto pass = encoder.begin_render_pass({"glimra-raster-gpu-composite-pass", {{target, load.op, load.clear_value}}});
  pass.set_pipeline(p.composite);
  pass.set_bind_group(0, cbg);
  if (scissor) pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
  // One instance of six vertices covers the placed rectangle.
  pass.draw(6, 1);
  pass.end();
}

void GpuBatch::flush_direct(::gpu::Device& device, ::gpu::Queue& queue, ::gpu::CommandEncoder& encoder,
                            const ::gpu::TextureView& target, const Region& region, TargetLoad load) && {
  const GpuPipelines& p = *pipelines_;
  // No scratch: the shaders place shapes in target pixels, and the scissor keeps them in the region
  // (the dots also cut themselves to it).
  const std::array<float, 8> shape_u{static_cast<float>(region.target_width),
                                     static_cast<float>(region.target_height),
                                     0,
                                     0,
                                     static_cast<float>(region.x0),
                                     static_cast<float>(region.y0),
                                     static_cast<float>(region.x0 + region.width),
                                     static_cast<float>(region.y0 + region.height)};
  // The uniform holds the target size, two zero floats and the region's bounds (x0, y0, x1, y1),
  // which the dot shader uses to cut dots to the region.
  auto u = device.create_buffer({"glimra-raster-gpu-u", 32, ::gpu::usage::kUniform | ::gpu::usage::kCopyDst});
  queue.write_buffer(u, 0, std::as_bytes(std::span(shape_u)));
  auto bg = device.create_bind_group({"glimra-raster-gpu-bg", p.uniform_layout, {{0, ::gpu::BufferBinding{u, 0, {}}}}});

  const auto [lines, tris, rects, discs, quads] = upload(device, queue);

  // The direct pass loads or clears the target itself, because no composite follows.
  auto pass = encoder.begin_render_pass({"glimra-raster-gpu-pass", {{target, load.op, load.clear_value}}});
  // Pixels outside the region stay untouched, as the multisampled path's scissored composite
  // leaves them.
  pass.set_scissor_rect(region.x0, region.y0, region.width, region.height);
  pass.set_bind_group(0, bg);
  // Rectangles in runs of dots and of larger quads, so they still lie in the order added.
  std::size_t first = 0;
  // `first` is the index of the chunk's first record in the CPU copy, so the dot test reads the
  // same records the buffer holds.
  for (const auto& [buffer, count] : rects) {
    const std::byte* records = rect_instances.data() + first * kRectBytes;
    for (std::uint32_t at = 0; at < count;) {
      // Groups neighbouring records of one class: sizes 10, 10, 40, 10 give three draws, dots [0,
      // 2), a quad [2, 3) and dots [3, 4).
      const bool dots = is_dot(records + std::size_t{at} * kRectBytes);
      std::uint32_t end = at + 1;
      while (end < count && is_dot(records + std::size_t{end} * kRectBytes) == dots) ++end;
      // The pipeline is set per run, since dot and quad runs alternate.
      pass.set_pipeline(dots ? p.dots : p.rects);
      pass.set_vertex_buffer(0, buffer);
      // Dots start at vertex `at` with one instance; quads draw six vertices starting at instance
      // `at`, so both read the run's records in place.
      if (dots)
        pass.draw(end - at, 1, at, 0);
      else
        pass.draw(6, end - at, 0, at);
      at = end;
    }
    first += count;
  }
  // The other kinds follow the rectangles on the same pipelines as the multisampled path, here
  // drawn at one sample.
  draw_above_rects(pass, p, discs, tris, lines, quads);
  pass.end();
}

}  // namespace glimra_raster::gpu
