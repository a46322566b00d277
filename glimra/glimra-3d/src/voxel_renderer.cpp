/*
 * Uploads a brick map of a voxel grid to GPU textures and draws it with one render pipeline.
 * create builds the brick map from the grid, allocates the colour and detail pools sized from the
 * atlas, the indirection texture sized from cdim(), three uniform buffers, the bind group and the
 * pipeline, then applies the map's initial update. sync and scroll_to ask the brick map for a
 * BrickUpdate and pass it to apply, which grows the pools if needed, writes each changed brick and
 * then the indirection box. Each frame, upload fills the uniform buffers from the public fields
 * and draw issues the draw call; render does both inside its own pass. The bind group holds views
 * of pool_, dpool_ and indir_, so it has to be rebuilt whenever those textures are replaced.
 */
#include "glimra_3d/voxel_renderer.hpp"

#include <span>

#include "glimra_3d_shaders.hpp"

namespace glimra_3d::voxel_renderer {

namespace {

// Pools are copy sources as well as destinations so that apply can copy an old pool into a larger
// new one.
constexpr std::uint32_t kPoolUsage = gpu::usage::kCopySrc | gpu::usage::kCopyDst | gpu::usage::kTextureBinding;

gpu::Texture volume(gpu::Device& device, const char* label, UVec3 size, gpu::TextureFormat format,
                    std::uint32_t usage) {
  gpu::TextureDescriptor d;
  d.label = label;
  d.size = {size.x, size.y, size.z};
  d.dimension = gpu::TextureDimension::D3;
  d.format = format;
  d.usage = usage;
  return device.create_texture(d);
}

// Pool size in texels is the atlas brick count times BRICK on each axis; with BRICK 8, an atlas of
// (4, 4, 2) gives (32, 32, 16).
UVec3 pool_size(UVec3 atlas) { return {atlas.x * BRICK, atlas.y * BRICK, atlas.z * BRICK}; }

// The span aliases v's storage, so v has to stay alive until the write that consumes the bytes has
// returned.
std::span<const std::byte> float_bytes(const std::vector<float>& v) { return std::as_bytes(std::span(v)); }

}  // namespace

// The GLSL from ser::glsl_ser() is appended after the voxel shader text, so both end up in a
// single module.
std::string voxel_shader_source() { return std::string(shaders::voxel) + ser::glsl_ser(); }

// Order matters here: textures and buffers must exist before make_bind_group takes views of them,
// and apply runs last so the initial bricks and indirection go into the textures just created.
VoxelRenderer VoxelRenderer::create(gpu::Device& device, gpu::Queue& queue, gpu::TextureFormat format,
                                    const voxel::VoxelGrid& grid) {
  auto [map, initial] = BrickMap::create(grid);
  VoxelRenderer r(device, std::move(map));
  // make_pools reads bricks_.atlas(), so it can only run once the map has been moved into r.
  r.make_pools();
  r.indir_ = volume(device, "glimra-3d-voxel-indir", r.bricks_.cdim(), gpu::TextureFormat::R32Uint,
                    gpu::usage::kCopyDst | gpu::usage::kTextureBinding);
  const auto uniform = gpu::usage::kUniform | gpu::usage::kCopyDst;
  r.ubuf_ = device.create_buffer({"glimra-3d-voxel-ubuf", MAIN_BLOCK_BYTES, uniform});
  r.ubuf_ent_ = device.create_buffer({"glimra-3d-voxel-ubuf-ent", ENTITY_BLOCK_BYTES, uniform});
  r.ubuf_ser_ = device.create_buffer({"glimra-3d-voxel-ubuf-ser", ser::SER_BLOCK_BYTES, uniform});
  using Kind = gpu::BindGroupLayoutEntry::Kind;
  // Binding numbers match make_bind_group: 0 colour pool, 1 indirection, 2 main block, 3 entities,
  // 4 detail pool, 5 ser block.
  r.layout_ = device.create_bind_group_layout("glimra-3d-voxel-bgl", {{0, Kind::Texture, std::nullopt},
                                                                      {1, Kind::Texture, std::nullopt},
                                                                      {2, Kind::UniformBuffer, std::nullopt},
                                                                      {3, Kind::UniformBuffer, std::nullopt},
                                                                      {4, Kind::Texture, std::nullopt},
                                                                      {5, Kind::UniformBuffer, std::nullopt}});
  r.make_bind_group();
  auto shader = device.create_shader_module("glimra-3d-voxel-shader", voxel_shader_source());
  gpu::RenderPipelineDescriptor d;
  d.label = "glimra-3d-voxel-pipeline";
  d.bind_group_layouts = {r.layout_};
  d.vertex_module = d.fragment_module = shader;
  d.targets = {{format, std::nullopt}};
  d.topology = gpu::PrimitiveTopology::TriangleList;
  // The fragment stage writes its own depth.
  d.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::LessEqual};
  r.pipeline_ = device.create_render_pipeline(d);
  r.apply(queue, initial, grid);
  return r;
}

// Replaces both pools with empty textures sized from the current atlas, dropping the old contents;
// the current bind group still refers to the old views.
void VoxelRenderer::make_pools() {
  const UVec3 size = pool_size(bricks_.atlas());
  pool_ = volume(device_, "glimra-3d-voxel-pool", size, gpu::TextureFormat::Rgba8Unorm, kPoolUsage);
  dpool_ = volume(device_, "glimra-3d-voxel-dpool", size, gpu::TextureFormat::Rg8Uint, kPoolUsage);
}

void VoxelRenderer::make_bind_group() {
  bind_group_ = device_.create_bind_group({"glimra-3d-voxel-bg",
                                           layout_,
                                           {{0, pool_.create_view()},
                                            {1, indir_.create_view()},
                                            {2, gpu::BufferBinding{ubuf_, 0, std::nullopt}},
                                            {3, gpu::BufferBinding{ubuf_ent_, 0, std::nullopt}},
                                            {4, dpool_.create_view()},
                                            {5, gpu::BufferBinding{ubuf_ser_, 0, std::nullopt}}}});
}

// Steps run in order: growth first, so bricks whose slots lie in the new slices are written into
// the grown textures, then brick contents, then the indirection entries.
void VoxelRenderer::apply(gpu::Queue& queue, const BrickUpdate& update, const voxel::VoxelGrid& grid) {
  if (update.grown_from) {
    // Same atlas width and height, more slices: every slot keeps its texel origin.
    const gpu::Texture old_pool = pool_, old_dpool = dpool_;
    make_pools();
    // The copy extent comes from the atlas size before growth, and the copy starts at texel origin
    // zero in both textures.
    const UVec3 old = pool_size(*update.grown_from);
    auto enc = device_.create_command_encoder("glimra-3d-voxel-pool-grow");
    enc.copy_texture_to_texture({old_pool}, {pool_}, {old.x, old.y, old.z});
    enc.copy_texture_to_texture({old_dpool}, {dpool_}, {old.x, old.y, old.z});
    queue.submit(enc.finish());
    // pool_ and dpool_ are new textures, so the bind group is rebuilt to point at them.
    make_bind_group();
  }
  for (const BrickWrite& w : update.bricks) {
    const UVec3 cell = bricks_.slot_cell(w.slot);
    // The slot's atlas cell times BRICK gives its texel origin; with BRICK 8, cell (2, 0, 1)
    // starts at (16, 0, 8).
    const gpu::TexelCopyTexture at{pool_, 0, cell.x * BRICK, cell.y * BRICK, cell.z * BRICK};
    const auto colours = grid.extract_brick(BRICK, w.brick.x, w.brick.y, w.brick.z);
    // Rgba8Unorm takes 4 bytes per texel, so a row is BRICK * 4 bytes and a slice is BRICK rows,
    // covering one BRICK³ block.
    queue.write_texture(at, std::as_bytes(std::span(colours)), {0, BRICK * 4, BRICK, std::nullopt},
                        {BRICK, BRICK, BRICK});
    const auto detail = grid.extract_brick_detail(BRICK, w.brick.x, w.brick.y, w.brick.z);
    gpu::TexelCopyTexture dat = at;
    dat.texture = dpool_;
    // The detail block goes to the same origin in dpool_, which is Rg8Uint at 2 bytes per texel,
    // so rows are BRICK * 2 bytes.
    queue.write_texture(dat, std::as_bytes(std::span(detail)), {0, BRICK * 2, BRICK, std::nullopt},
                        {BRICK, BRICK, BRICK});
  }
  if (!update.indirection) return;
  const IndirectionWrite& box = *update.indirection;
  const UVec3 cd = bricks_.cdim();
  // A box that starts at zero and spans all of cdim takes the full path, which uploads entries()
  // directly without gathering.
  if (box.origin == UVec3{} && box.size == cd) {
    upload_indirection_full(queue);
    return;
  }
  const auto entries = bricks_.entries();
  std::vector<std::uint32_t> part;
  part.reserve(std::size_t{box.size.x} * box.size.y * box.size.z);
  // entries is x-fastest with cd.x per row and cd.x * cd.y per slice; with cd (4, 4, 4), origin
  // (1, 2, 3) and x = y = z = 0, the index is 1 + 4 * (2 + 4 * 3) = 57.
  for (std::uint32_t z = 0; z < box.size.z; ++z)
    for (std::uint32_t y = 0; y < box.size.y; ++y)
      for (std::uint32_t x = 0; x < box.size.x; ++x)
        part.push_back(entries[box.origin.x + x +
                               std::size_t{cd.x} * (box.origin.y + y + std::size_t{cd.y} * (box.origin.z + z))]);
  // part is packed tightly, so rows are 4 * box.size.x bytes (R32Uint) and slices are box.size.y
  // rows.
  queue.write_texture({indir_, 0, box.origin.x, box.origin.y, box.origin.z}, std::as_bytes(std::span(part)),
                      {0, 4 * box.size.x, box.size.y, std::nullopt}, {box.size.x, box.size.y, box.size.z});
}

void VoxelRenderer::upload_indirection_full(gpu::Queue& queue) {
  const UVec3 cd = bricks_.cdim();
  // With any side of zero there is nothing to write, and the upload is skipped.
  if (cd.x == 0 || cd.y == 0 || cd.z == 0) return;
  queue.write_texture({indir_}, std::as_bytes(bricks_.entries()), {0, 4 * cd.x, cd.y, std::nullopt},
                      {cd.x, cd.y, cd.z});
}

std::uint64_t VoxelRenderer::sync(gpu::Queue& queue, voxel::VoxelGrid& grid) {
  const BrickUpdate up = bricks_.sync(grid);
  apply(queue, up, grid);
  return up.bytes;
}

std::uint64_t VoxelRenderer::scroll_to(gpu::Device& device, gpu::Queue& queue, IVec3 origin,
                                       const voxel::VoxelGrid& grid) {
  // make_pools and make_bind_group create objects through device_, so it is set before apply can
  // grow the pools.
  device_ = device;
  const BrickUpdate up = bricks_.scroll_to(origin, grid);
  apply(queue, up, grid);
  return up.bytes;
}

// All three blocks are rebuilt from settings, lights, entities and sers on every call; aspect only
// feeds camera.view_proj.
void VoxelRenderer::upload(gpu::Queue& queue, float aspect, const Camera3d& camera) {
  queue.write_buffer(ubuf_, 0, float_bytes(main_block(settings, bricks_, lights, camera, aspect)));
  queue.write_buffer(ubuf_ent_, 0, float_bytes(entity_block(entities)));
  queue.write_buffer(ubuf_ser_, 0, float_bytes(ser::pack_sers(sers)));
}

// Three vertices and one instance are drawn with no vertex buffer bound.
void VoxelRenderer::draw(gpu::RenderPass& pass) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  pass.draw(3, 1, 0, 0);
}

void VoxelRenderer::render(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                           const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                           const Camera3d& camera) {
  // Returning on a zero side skips both the upload and the pass, which also keeps the aspect ratio
  // from dividing by zero.
  if (width == 0 || height == 0) return;
  upload(queue, static_cast<float>(width) / static_cast<float>(height), camera);
  auto pass = scene::begin_standalone_pass("glimra-3d-voxel-pass", device, encoder, target, depth_, width, height);
  draw(pass);
  pass.end();
}

}  // namespace glimra_3d::voxel_renderer
