// The GL layer on EGL surfaceless (llvmpipe): orientation, uploads, blending, error scopes, loss
// and the scripted headless surface.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "gpu/gpu.hpp"
#include "gpu/testing.hpp"

namespace {

using namespace gpu;

// Fields after the first failed step stay null: with no adapter there is no device or queue.
struct Stack {
  std::shared_ptr<Instance> instance;
  std::shared_ptr<Adapter> adapter;
  std::shared_ptr<Device> device;
  std::shared_ptr<Queue> queue;
};

// Requests a GL-only instance with no compatible surface. On a failed adapter or device request it
// returns the partly filled Stack instead of failing, and the fixture checks device.
Stack make_stack() {
  Stack s;
  s.instance = Instance::create(Backends::gl(), std::nullopt);
  s.adapter = s.instance->request_adapter(PowerPreference::HighPerformance, false, nullptr);
  if (!s.adapter) return s;
  auto dq = s.adapter->request_device({"test-device", Limits{}, MemoryHints::Performance, false});
  if (dq) {
    s.device = dq->device;
    s.queue = dq->queue;
  }
  return s;
}

// A single-mip, single-sample 2D texture whose usages cover rendering, sampling, upload and
// read-back, so any test can draw into it and read it.
Texture target(Device& d, std::uint32_t w, std::uint32_t h, TextureFormat f = TextureFormat::Rgba8Unorm) {
  return d.create_texture({"target",
                           {w, h, 1},
                           1,
                           1,
                           TextureDimension::D2,
                           f,
                           usage::kRenderAttachment | usage::kTextureBinding | usage::kCopyDst | usage::kCopySrc});
}

// Indexes tightly packed row-major RGBA8 data with no bounds check. In an 8-wide image, pixel (3,
// 0) starts at (0*8 + 3)*4 = 12 and pixel (3, 7) at (7*8 + 3)*4 = 236.
std::array<int, 4> px(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// A rectangle given in clip space by a uniform (x0, y0, x1, y1) and a colour.
constexpr const char* kRectShader = R"(
layout(std140, binding = 0) uniform U { vec4 rect; vec4 color; } u;
#ifdef VERTEX
void vs() {
  vec2 c[6] = vec2[](vec2(0,0), vec2(1,0), vec2(0,1), vec2(1,0), vec2(1,1), vec2(0,1));
  vec2 t = c[gl_VertexID];
  gl_Position = vec4(mix(u.rect.xy, u.rect.zw, t), 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o;
void fs() { o = u.color; }
#endif
)";

// Keeps the objects of one rectangle draw together, because draw_rect needs the pipeline, the bind
// group and the buffer behind it.
struct RectPipeline {
  RenderPipeline pipeline;
  BindGroupLayout layout;
  Buffer uniforms;
  BindGroup group;
};

// A nullopt blend replaces the target's colour outright. The 32-byte buffer holds the shader's two
// std140 vec4s: rect, then colour.
RectPipeline rect_pipeline(Device& d, std::optional<BlendState> blend) {
  RectPipeline r;
  auto module = d.create_shader_module("rect", kRectShader);
  r.layout = d.create_bind_group_layout("rect", {{0, BindGroupLayoutEntry::Kind::UniformBuffer, std::nullopt}});
  RenderPipelineDescriptor desc;
  desc.label = "rect";
  desc.bind_group_layouts = {r.layout};
  desc.vertex_module = module;
  desc.fragment_module = module;
  desc.targets = {{TextureFormat::Rgba8Unorm, blend}};
  r.pipeline = d.create_render_pipeline(desc);
  r.uniforms = d.create_buffer({"rect-u", 32, usage::kUniform | usage::kCopyDst});
  r.group = d.create_bind_group({"rect", r.layout, {{0, BufferBinding{r.uniforms, 0, std::nullopt}}}});
  return r;
}

// The eight floats are x0, y0, x1, y1 in clip space, then r, g, b, a. Queue writes land before a
// submit replays its draws, so two draws sharing this buffer in one encoder would both see the
// last write. Submitting once per call keeps each draw's uniforms apart.
void draw_rect(Stack& s, RectPipeline& r, const Texture& t, std::array<float, 8> u, LoadOp load, Color clear = {}) {
  s.queue->write_buffer(r.uniforms, 0, std::as_bytes(std::span(u)));
  auto enc = s.device->create_command_encoder("draw");
  auto pass = enc.begin_render_pass({"p", {{t.create_view(), load, clear}}});
  pass.set_pipeline(r.pipeline);
  pass.set_bind_group(0, r.group);
  // Six vertices are the two triangles the shader builds from gl_VertexID.
  pass.draw(6);
  pass.end();
  s.queue->submit(enc.finish());
}

class Gpu : public ::testing::Test {
 protected:
  void SetUp() override {
    s = make_stack();
    // ASSERT in SetUp ends the test before its body runs, so bodies can dereference s.device and
    // s.queue freely.
    ASSERT_TRUE(s.device) << "no GL 4.5 device on EGL surfaceless";
  }
  Stack s;
};

TEST_F(Gpu, AdapterIsSoftwareGlWithItsOwnLimits) {
  const auto info = s.adapter->get_info();
  EXPECT_EQ(info.backend, Backend::Gl);
  // The software rasteriser is expected to report itself as a CPU device; its name is printed if
  // it does not.
  EXPECT_EQ(info.device_type, DeviceType::Cpu) << info.name;
  EXPECT_GE(s.adapter->limits().max_texture_dimension_2d, 8192u);
}

// Sets without GL yield a null adapter, while the all() set finds the GL one.
TEST(GpuInstance, BackEndSetsWithoutGlFindNoAdapter) {
  for (Backends b : {Backends::vulkan(), Backends::primary()})
    EXPECT_EQ(Instance::create(b, std::nullopt)->request_adapter(PowerPreference::LowPower, false, nullptr), nullptr);
  EXPECT_NE(Instance::create(Backends::all(), std::nullopt)->request_adapter(PowerPreference::LowPower, false, nullptr),
            nullptr);
}

TEST_F(Gpu, DeviceRequestBeyondTheAdapterIsRefused) {
  Limits l;
  // Doubling the adapter's own 2D limit must be refused, and the message must name the limit that
  // failed.
  l.max_texture_dimension_2d = s.adapter->limits().max_texture_dimension_2d * 2;
  auto r = s.instance->request_adapter(PowerPreference::HighPerformance, false, nullptr)
               ->request_device({"big", l, MemoryHints::Performance, false});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("max_texture_dimension_2d"), std::string::npos);
  // Compute limits are never checked.
  Limits c;
  // 1 << 20 = 1048576 invocations, far above any real limit, and the request still succeeds.
  c.max_compute_invocations_per_workgroup = 1u << 20;
  EXPECT_TRUE(s.instance->request_adapter(PowerPreference::HighPerformance, false, nullptr)
                  ->request_device({"compute", c, MemoryHints::Performance, false})
                  .has_value());
}

// Row 0 is the top everywhere: a rectangle over clip y in [0, 1] lands in the top half.
TEST_F(Gpu, ClipSpaceUpIsTextureRowZero) {
  auto t = target(*s.device, 8, 8);
  auto r = rect_pipeline(*s.device, std::nullopt);
  // The rectangle is x from -1 to 1 and y from 0 to 1, drawn in red over a blue clear. With row 0
  // at the top, rows 0 to 3 are red and rows 4 to 7 stay blue.
  draw_rect(s, r, t, {-1, 0, 1, 1, 1, 0, 0, 1}, LoadOp::Clear, {0, 0, 1, 1});
  const auto rgba = s.queue->read_texture_rgba8(t);
  EXPECT_EQ(px(rgba, 8, 3, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(rgba, 8, 3, 7), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(Gpu, ScissorAndViewportUseTopLeftOrigin) {
  auto t = target(*s.device, 8, 8);
  auto r = rect_pipeline(*s.device, std::nullopt);
  std::array<float, 8> u{-1, -1, 1, 1, 0, 1, 0, 1};
  s.queue->write_buffer(r.uniforms, 0, std::as_bytes(std::span(u)));
  auto enc = s.device->create_command_encoder("scissor");
  auto pass = enc.begin_render_pass({"p", {{t.create_view(), LoadOp::Clear, {0, 0, 0, 1}}}});
  pass.set_pipeline(r.pipeline);
  pass.set_bind_group(0, r.group);
  // Scissor x 0, y 0, width 2, height 3 with a top-left origin covers columns 0 and 1 of rows 0 to
  // 2. So (1, 2) is green, (1, 3) is just below and (2, 0) is just to the right.
  pass.set_scissor_rect(0, 0, 2, 3);
  pass.draw(6);
  pass.end();
  s.queue->submit(enc.finish());
  const auto rgba = s.queue->read_texture_rgba8(t);
  EXPECT_EQ(px(rgba, 8, 1, 2)[1], 255);
  EXPECT_EQ(px(rgba, 8, 1, 3)[1], 0);
  EXPECT_EQ(px(rgba, 8, 2, 0)[1], 0);
}

TEST_F(Gpu, BlendStates) {
  struct Case {
    const char* name;
    std::optional<BlendState> blend;
    std::array<float, 4> src;
    std::array<int, 4> want;  // over opaque blue
  };
  // Worked against the opaque blue clear: straight over gives red 1*0.5 and blue 1*(1-0.5), so 128
  // and 128. Premultiplied over gives red 0.5 + 0 and the same blue. Additive adds 0.25 red, which
  // is 64, and keeps blue at 255. Replace writes alpha 0.5 as 128.
  const Case cases[] = {
      {"replace", std::nullopt, {1, 0, 0, 0.5f}, {255, 0, 0, 128}},
      {"straight over", BlendState::alpha_blending(), {1, 0, 0, 0.5f}, {128, 0, 128, 255}},
      {"premultiplied over", BlendState::premultiplied_alpha_blending(), {0.5f, 0, 0, 0.5f}, {128, 0, 128, 255}},
      {"additive", BlendState::additive(), {0.25f, 0, 0, 0}, {64, 0, 255, 255}},
  };
  for (const auto& c : cases) {
    // A fresh target and pipeline per case, so no case sees another's pixels or blend state.
    auto t = target(*s.device, 4, 4);
    auto r = rect_pipeline(*s.device, c.blend);
    draw_rect(s, r, t, {-1, -1, 1, 1, c.src[0], c.src[1], c.src[2], c.src[3]}, LoadOp::Clear, {0, 0, 1, 1});
    const auto got = px(s.queue->read_texture_rgba8(t), 4, 1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1) << c.name << " channel " << i;
  }
}

// Vertex and index buffers belong to the pass: bound before the pipeline, they still feed it, and
// they stay bound when the pipeline changes.
TEST_F(Gpu, BuffersSetBeforeOrAcrossPipelinesStillFeedTheDraws) {
  constexpr const char* kShader = R"(
layout(location = 0) in vec2 pos;
#ifdef VERTEX
void vs() { gl_Position = vec4(pos, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o;
void fs() { o = vec4(RED, 1.0 - RED, 0.0, 1.0); }
#endif
)";
  auto& d = *s.device;
  auto pipeline = [&](const char* red) {
    auto module = d.create_shader_module("pos", std::string("#define RED ") + red + "\n" + kShader);
    RenderPipelineDescriptor desc;
    desc.vertex_module = desc.fragment_module = module;
    // A stride of 8 bytes is one vec2 of two floats per vertex, read as location 0 at offset 0.
    desc.vertex_buffers = {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}};
    desc.targets = {{TextureFormat::Rgba8Unorm, std::nullopt}};
    return d.create_render_pipeline(desc);
  };
  auto red = pipeline("1.0"), green = pipeline("0.0");
  // The left half of clip space as two triangles over four corners.
  const float corners[] = {-1, -1, 0, -1, -1, 1, 0, 1};
  // The indices (0, 1, 2) and (1, 3, 2) split the corner quad into two triangles.
  const std::uint16_t indices[] = {0, 1, 2, 1, 3, 2};
  auto vb = d.create_buffer({"corners", sizeof corners, usage::kVertex | usage::kCopyDst});
  auto ib = d.create_buffer({"indices", sizeof indices, usage::kIndex | usage::kCopyDst});
  s.queue->write_buffer(vb, 0, std::as_bytes(std::span(corners)));
  s.queue->write_buffer(ib, 0, std::as_bytes(std::span(indices)));
  // First pass binds the buffers before the only pipeline. Second pass switches red to green after
  // the binds, so green output proves the bindings outlived the change.
  for (const bool change_pipeline : {false, true}) {
    auto t = target(d, 8, 8);
    auto enc = d.create_command_encoder("buffers");
    auto pass = enc.begin_render_pass({"p", {{t.create_view(), LoadOp::Clear, {0, 0, 1, 1}}}});
    pass.set_vertex_buffer(0, vb);
    pass.set_index_buffer(ib, IndexFormat::Uint16);
    pass.set_pipeline(red);
    if (change_pipeline) pass.set_pipeline(green);
    pass.draw_indexed(6);
    pass.end();
    s.queue->submit(enc.finish());
    const auto rgba = s.queue->read_texture_rgba8(t);
    const std::array<int, 4> want =
        change_pipeline ? std::array<int, 4>{0, 255, 0, 255} : std::array<int, 4>{255, 0, 0, 255};
    EXPECT_EQ(px(rgba, 8, 1, 4), want) << change_pipeline;
    // Pixel (6, 4) lies right of clip x 0, outside the drawn half, so it must keep the blue clear.
    EXPECT_EQ(px(rgba, 8, 6, 4), (std::array<int, 4>{0, 0, 255, 255})) << change_pipeline;
  }
}

TEST_F(Gpu, NewTexturesStartZeroed) {
  auto t = s.device->create_texture({"fresh",
                                     {16, 16, 1},
                                     1,
                                     1,
                                     TextureDimension::D2,
                                     TextureFormat::R8Unorm,
                                     usage::kTextureBinding | usage::kCopyDst});
  auto rgba = s.queue->read_texture_rgba8(t);
  // An R8Unorm texture comes back as RGBA8, so only the red byte of each texel is checked.
  for (std::size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 0) << i;
}

// Four samples per pixel: an edge through the middle of a pixel resolves to about half its colour;
// a pipeline of another sample count is refused by the pass and draws nothing.
TEST_F(Gpu, MultisampledPassResolvesPartialCoverage) {
  auto ms = s.device->create_texture(
      {"ms", {8, 8, 1}, 1, 4, TextureDimension::D2, TextureFormat::Rgba8Unorm, usage::kRenderAttachment});
  auto one = target(*s.device, 8, 8);
  auto module = s.device->create_shader_module("rect", kRectShader);
  auto layout = s.device->create_bind_group_layout("rect", {{0, BindGroupLayoutEntry::Kind::UniformBuffer, {}}});
  RenderPipelineDescriptor desc;
  desc.label = "rect4";
  desc.bind_group_layouts = {layout};
  desc.vertex_module = desc.fragment_module = module;
  desc.targets = {{TextureFormat::Rgba8Unorm, std::nullopt}};
  desc.sample_count = 4;
  auto p4 = s.device->create_render_pipeline(desc);
  auto ub = s.device->create_buffer({"u", 32, usage::kUniform | usage::kCopyDst});
  auto group = s.device->create_bind_group({"g", layout, {{0, BufferBinding{ub, 0, std::nullopt}}}});
  // Clip x −1 .. −0.875 is the left half of pixel column 0.
  std::array<float, 8> u{-1, -1, -0.875f, 1, 1, 1, 1, 1};
  s.queue->write_buffer(ub, 0, std::as_bytes(std::span(u)));
  s.device->push_error_scope(ErrorFilter::Validation);
  auto enc = s.device->create_command_encoder("msaa");
  // The fourth field of the colour attachment is the resolve target, so the 4-sample image is
  // resolved into the single-sample texture one.
  auto pass = enc.begin_render_pass({"p", {{ms.create_view(), LoadOp::Clear, {0, 0, 0, 0}, one.create_view()}}});
  pass.set_pipeline(p4);
  pass.set_bind_group(0, group);
  pass.draw(6);
  pass.end();
  s.queue->submit(enc.finish());
  EXPECT_FALSE(s.device->pop_error_scope().has_value());
  auto rgba = s.queue->read_texture_rgba8(one);
  // Covering half of column 0 lights about 2 of its 4 samples, so the resolve averages white with
  // the transparent black clear to about 128 in red and alpha. Column 1 is untouched.
  EXPECT_NEAR(px(rgba, 8, 0, 4)[0], 128, 2);
  EXPECT_NEAR(px(rgba, 8, 0, 4)[3], 128, 2);
  EXPECT_EQ(px(rgba, 8, 1, 4)[3], 0);

  auto single = rect_pipeline(*s.device, std::nullopt);
  s.device->push_error_scope(ErrorFilter::Validation);
  auto enc2 = s.device->create_command_encoder("mismatch");
  auto pass2 = enc2.begin_render_pass({"p", {{ms.create_view(), LoadOp::Clear, {0, 0, 0, 0}, one.create_view()}}});
  // A one-sample pipeline in a four-sample pass must raise an error. The later check finds alpha 0
  // where the first pass left about 128, so the cleared image is still resolved while the draw is
  // skipped.
  pass2.set_pipeline(single.pipeline);
  pass2.set_bind_group(0, group);
  pass2.draw(6);
  pass2.end();
  s.queue->submit(enc2.finish());
  EXPECT_TRUE(s.device->pop_error_scope().has_value());
  EXPECT_EQ(px(s.queue->read_texture_rgba8(one), 8, 0, 4)[3], 0);
}

TEST_F(Gpu, WriteTextureHonoursRowPitchAndByteOrder) {
  auto t = target(*s.device, 2, 2);
  // Two rows of two BGRA pixels with four bytes of padding per row.
  const std::uint8_t bgra[] = {0,   0, 255, 255, 0,  255, 0,  255, 9, 9, 9, 9,  //
                               255, 0, 0,   255, 10, 20,  30, 40,  9, 9, 9, 9};
  // The layout is offset 0, 12 bytes per row (two 4-byte pixels plus 4 bytes of padding), 2 rows,
  // and BGRA source order. The 9s are skipped, and BGRA (10, 20, 30, 40) comes back as RGBA (30,
  // 20, 10, 40).
  s.queue->write_texture({t}, std::as_bytes(std::span(bgra)), {0, 12, 2, TextureFormat::Bgra8Unorm}, {2, 2, 1});
  const auto rgba = s.queue->read_texture_rgba8(t);
  EXPECT_EQ(px(rgba, 2, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(rgba, 2, 1, 0), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(px(rgba, 2, 0, 1), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(px(rgba, 2, 1, 1), (std::array<int, 4>{30, 20, 10, 40}));
}

// Vertex ids 0, 1, 2 give p = (0,0), (2,0), (0,2), a triangle covering the target. uv 0 maps to
// clip y 1, so source row 0 lands in destination row 0. With equal 2x2 sizes, every pixel centre
// samples a texel centre, so the copy must match byte for byte.
TEST_F(Gpu, SampledTextureThroughABindGroup) {
  constexpr const char* kCopy = R"(
layout(binding = 1) uniform sampler2D src;
#ifdef VERTEX
layout(location = 0) out vec2 uv;
void vs() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  uv = p;
  gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o;
void fs() { o = texture(src, uv); }
#endif
)";
  auto src = target(*s.device, 2, 2);
  const std::uint8_t rgba_in[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  s.queue->write_texture({src}, std::as_bytes(std::span(rgba_in)), {}, {2, 2, 1});
  auto m = s.device->create_shader_module("copy", kCopy);
  auto layout = s.device->create_bind_group_layout(
      "copy", {{0, BindGroupLayoutEntry::Kind::Sampler, std::nullopt}, {1, BindGroupLayoutEntry::Kind::Texture, 0u}});
  auto sampler = s.device->create_sampler({});
  auto group = s.device->create_bind_group({"copy", layout, {{0, sampler}, {1, src.create_view()}}});
  RenderPipelineDescriptor d;
  d.vertex_module = d.fragment_module = m;
  d.targets = {{TextureFormat::Rgba8Unorm, std::nullopt}};
  auto p = s.device->create_render_pipeline(d);
  auto dst = target(*s.device, 2, 2);
  auto enc = s.device->create_command_encoder("copy");
  auto pass = enc.begin_render_pass({"p", {{dst.create_view(), LoadOp::Clear, {}}}});
  pass.set_pipeline(p);
  pass.set_bind_group(0, group);
  pass.draw(3);
  pass.end();
  s.queue->submit(enc.finish());
  EXPECT_EQ(s.queue->read_texture_rgba8(dst), std::vector<std::uint8_t>(std::begin(rgba_in), std::end(rgba_in)));
}

TEST_F(Gpu, BlitCopiesOrConvertsAndRefusesOtherSizes) {
  const std::uint8_t rgba_in[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
  auto src = target(*s.device, 2, 2);
  s.queue->write_texture({src}, std::as_bytes(std::span(rgba_in)), {}, {2, 2, 1});
  // Each format is written by the blit and read back as RGBA8 within 1. That tolerance covers the
  // rounding of 10-bit and half-float channels; the 2-bit alpha only ever holds 255.
  for (auto f : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm, TextureFormat::Rgb10a2Unorm,
                 TextureFormat::Rgba16Float}) {
    auto dst = target(*s.device, 2, 2, f);
    auto enc = s.device->create_command_encoder("blit");
    enc.blit_texture(src.create_view(), dst.create_view());
    s.queue->submit(enc.finish());
    const auto out = s.queue->read_texture_rgba8(dst);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], rgba_in[i], 1) << debug_name(f) << " byte " << i;
  }
  auto other = target(*s.device, 4, 2);
  s.device->push_error_scope(ErrorFilter::Validation);
  auto enc = s.device->create_command_encoder("blit");
  // The size mismatch is reported while the blit is encoded, so nothing is submitted for it.
  enc.blit_texture(src.create_view(), other.create_view());
  EXPECT_TRUE(s.device->pop_error_scope().has_value());
}

// Rectangles at a depth from the uniform; a pipeline per depth state over one depth buffer.
TEST_F(Gpu, DepthAttachmentTestsAndWritesPerPipeline) {
  constexpr const char* kDepthRect = R"(
layout(std140, binding = 0) uniform U { vec4 rect; vec4 color; vec4 depth; } u;
#ifdef VERTEX
void vs() {
  vec2 c[6] = vec2[](vec2(0,0), vec2(1,0), vec2(0,1), vec2(1,0), vec2(1,1), vec2(0,1));
  gl_Position = vec4(mix(u.rect.xy, u.rect.zw, c[gl_VertexID]), u.depth.x, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o;
void fs() { o = u.color; }
#endif
)";
  auto& d = *s.device;
  auto module = d.create_shader_module("depth-rect", kDepthRect);
  auto layout =
      d.create_bind_group_layout("depth-rect", {{0, BindGroupLayoutEntry::Kind::UniformBuffer, std::nullopt}});
  auto pipeline = [&](bool write, CompareFunction cmp) {
    RenderPipelineDescriptor desc;
    desc.label = "depth-rect";
    desc.bind_group_layouts = {layout};
    desc.vertex_module = desc.fragment_module = module;
    desc.targets = {{TextureFormat::Rgba8Unorm, std::nullopt}};
    desc.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, write, cmp};
    return d.create_render_pipeline(desc);
  };
  // Walked through: near red at depth 0.3 takes the left half. Far blue at 0.6 fails there and
  // takes the right half. The no-write green at 0.6 passes LessEqual only on the right, where
  // depth is exactly 0.6. White at 0.7 fails everywhere under Less.
  const auto less = pipeline(true, CompareFunction::Less), no_write = pipeline(false, CompareFunction::LessEqual);
  auto colour = target(d, 8, 8);
  auto depth = d.create_texture(
      {"depth", {8, 8, 1}, 1, 1, TextureDimension::D2, TextureFormat::Depth32Float, usage::kRenderAttachment});
  // Each rectangle has its own uniform buffer: writes land before the submit replays the draws.
  std::vector<Buffer> keep;
  auto enc = d.create_command_encoder("depth");
  auto pass = enc.begin_render_pass({"p",
                                     {{colour.create_view(), LoadOp::Clear, {0, 0, 0, 1}}},
                                     RenderPassDepthStencilAttachment{depth.create_view()}});
  // Each rectangle gets its own buffer and bind group, and keep holds the buffers until the
  // submit.
  auto rect = [&](const RenderPipeline& p, std::array<float, 12> u) {
    auto b = d.create_buffer({"u", 48, usage::kUniform | usage::kCopyDst});
    s.queue->write_buffer(b, 0, std::as_bytes(std::span(u)));
    keep.push_back(b);
    pass.set_pipeline(p);
    pass.set_bind_group(0, d.create_bind_group({"g", layout, {{0, BufferBinding{b, 0, std::nullopt}}}}));
    pass.draw(6);
  };
  rect(less, {-1, -1, 0, 1, 1, 0, 0, 1, 0.3f, 0, 0, 0});     // near red on the left half
  rect(less, {-1, -1, 1, 1, 0, 0, 1, 1, 0.6f, 0, 0, 0});     // far blue everywhere: only the right half
  rect(no_write, {-1, -1, 1, 1, 0, 1, 0, 1, 0.6f, 0, 0, 0});  // equal depth passes LessEqual: green on the right
  rect(less, {-1, -1, 1, 1, 1, 1, 1, 1, 0.7f, 0, 0, 0});     // behind everything: nothing
  pass.end();
  s.queue->submit(enc.finish());
  const auto out = s.queue->read_texture_rgba8(colour);
  EXPECT_EQ(px(out, 8, 1, 4), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(out, 8, 6, 4), (std::array<int, 4>{0, 255, 0, 255}));

  // A depth buffer of another size is refused.
  auto small = d.create_texture(
      {"small", {4, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Depth32Float, usage::kRenderAttachment});
  d.push_error_scope(ErrorFilter::Validation);
  auto e2 = d.create_command_encoder("bad");
  e2.begin_render_pass(
        {"p", {{colour.create_view(), LoadOp::Load, {}}}, RenderPassDepthStencilAttachment{small.create_view()}})
      .end();
  const auto err = d.pop_error_scope();
  ASSERT_TRUE(err.has_value());
  // The check matches part of the message, so the wording of the size error can change only around
  // the words "differs in size".
  EXPECT_NE(err->message.find("differs in size"), std::string::npos) << err->message;
}

TEST_F(Gpu, VolumeTexelLoadsCopiesAndFragmentDepth) {
  // Pixel 0 reads the float volume, 1 the 32-bit one (byte by byte), 2 the two-byte one; every
  // fragment writes the depth the uniform gives instead of the triangle's.
  constexpr const char* kVolumes = R"(
layout(binding = 0) uniform sampler3D colours;
layout(binding = 1) uniform usampler3D words;
layout(binding = 4) uniform usampler3D pairs;
layout(std140, binding = 2) uniform U { vec4 depth_flat; vec4 flat_colour; } u;
#ifdef VERTEX
void vs() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(p * 2.0 - 1.0, 0.9, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o;
void fs() {
  int x = int(gl_FragCoord.x);
  gl_FragDepth = u.depth_flat.x;
  if (u.depth_flat.y > 0.5) { o = u.flat_colour; return; }
  if (x == 0) { o = texelFetch(colours, ivec3(3, 2, 3), 0); return; }
  if (x == 1) {
    uint w = texelFetch(words, ivec3(1, 0, 1), 0).r;
    o = vec4(float(w & 255u), float((w >> 8) & 255u), float(w >> 16), 255.0) / 255.0;
    return;
  }
  uvec2 c = texelFetch(pairs, ivec3(0, 1, 1), 0).rg;
  o = vec4(float(c.x), float(c.y), 0.0, 255.0) / 255.0;
}
#endif
)";
  auto& d = *s.device;
  auto volume = [&](const char* label, Extent3d size, TextureFormat f) {
    return d.create_texture(
        {label, size, 1, 1, TextureDimension::D3, f, usage::kCopySrc | usage::kCopyDst | usage::kTextureBinding});
  };
  // A 2³ colour block copied into the far corner of a 4³ volume, as a growing atlas keeps its bricks.
  auto small = volume("small", {2, 2, 2}, TextureFormat::Rgba8Unorm);
  std::vector<std::uint8_t> block(2 * 2 * 2 * 4, 0);
  const std::uint8_t probe[] = {10, 20, 30, 140};
  // Index x + 2*(y + 2*z) for texel (1, 0, 1) is 1 + 2*(0 + 2*1) = 5, so bytes 20 to 23. After the
  // copy at origin (2, 2, 2), that texel sits at (3, 2, 3) of big, where the shader reads it.
  std::memcpy(&block[(1 + 2 * (0 + 2 * 1)) * 4], probe, 4);  // texel (1, 0, 1)
  s.queue->write_texture({small}, std::as_bytes(std::span(block)), {0, 8, 2, std::nullopt}, {2, 2, 2});
  auto big = volume("big", {4, 4, 4}, TextureFormat::Rgba8Unorm);
  auto copy = d.create_command_encoder("grow");
  copy.copy_texture_to_texture({small}, {big, 0, 2, 2, 2}, {2, 2, 2});
  s.queue->submit(copy.finish());
  auto words = volume("words", {2, 1, 2}, TextureFormat::R32Uint);
  const std::uint32_t w[] = {0, 0, 0, 0x0c0b0a};
  // The volume is 2 wide, 1 high and 2 deep, with 8 bytes per row and 1 row per image. Texel (1,
  // 0, 1) is word 1 + 2*(0 + 1*1) = 3, that is 0x0c0b0a, which the shader splits low byte first
  // into 0x0a, 0x0b and 0x0c.
  s.queue->write_texture({words}, std::as_bytes(std::span(w)), {0, 8, 1, std::nullopt}, {2, 1, 2});
  auto pairs = volume("pairs", {1, 2, 2}, TextureFormat::Rg8Uint);
  const std::uint8_t pr[] = {0, 0, 0, 0, 0, 0, 255, 1};
  // With 2 bytes per row and 2 rows per image, texel (0, 1, 1) is pair 0 + 1*(1 + 2*1) = 3, bytes
  // 6 and 7, which gives (255, 1).
  s.queue->write_texture({pairs}, std::as_bytes(std::span(pr)), {0, 2, 2, std::nullopt}, {1, 2, 2});

  auto module = d.create_shader_module("volumes", kVolumes);
  // Bindings 0, 1, 2 and 4 match the shader's declarations; binding 3 is not used.
  auto layout = d.create_bind_group_layout("volumes", {{0, BindGroupLayoutEntry::Kind::Texture, std::nullopt},
                                                       {1, BindGroupLayoutEntry::Kind::Texture, std::nullopt},
                                                       {2, BindGroupLayoutEntry::Kind::UniformBuffer, std::nullopt},
                                                       {4, BindGroupLayoutEntry::Kind::Texture, std::nullopt}});
  RenderPipelineDescriptor desc;
  desc.bind_group_layouts = {layout};
  desc.vertex_module = desc.fragment_module = module;
  desc.targets = {{TextureFormat::Rgba8Unorm, std::nullopt}};
  desc.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, true, CompareFunction::Less};
  auto pipeline = d.create_render_pipeline(desc);
  auto colour = target(d, 3, 1);
  auto depth = d.create_texture(
      {"depth", {3, 1, 1}, 1, 1, TextureDimension::D2, TextureFormat::Depth32Float, usage::kRenderAttachment});
  std::vector<Buffer> keep;
  auto enc = d.create_command_encoder("volumes");
  auto pass = enc.begin_render_pass({"p",
                                     {{colour.create_view(), LoadOp::Clear, {0, 0, 0, 1}}},
                                     RenderPassDepthStencilAttachment{depth.create_view()}});
  pass.set_pipeline(pipeline);
  auto draw = [&](std::array<float, 8> u) {
    auto b = d.create_buffer({"u", 32, usage::kUniform | usage::kCopyDst});
    s.queue->write_buffer(b, 0, std::as_bytes(std::span(u)));
    keep.push_back(b);
    pass.set_bind_group(0, d.create_bind_group({"g",
                                                layout,
                                                {{0, big.create_view()},
                                                 {1, words.create_view()},
                                                 {2, BufferBinding{b, 0, std::nullopt}},
                                                 {4, pairs.create_view()}}}));
    pass.draw(3);
  };
  draw({0.25f, 0, 0, 0, 0, 0, 0, 0});
  // Its gl_FragDepth of 0.5 fails Less against the 0.25 the first draw wrote, so all three pixels
  // keep the first draw's colours.
  draw({0.5f, 1, 0, 0, 1, 0, 0, 1});  // behind the written depth 0.25 (the triangle's own is 0.9)
  pass.end();
  s.queue->submit(enc.finish());
  const auto out = s.queue->read_texture_rgba8(colour);
  EXPECT_EQ(px(out, 3, 0, 0), (std::array<int, 4>{10, 20, 30, 140}));
  EXPECT_EQ(px(out, 3, 1, 0), (std::array<int, 4>{0x0a, 0x0b, 0x0c, 255}));
  EXPECT_EQ(px(out, 3, 2, 0), (std::array<int, 4>{255, 1, 0, 255}));
}

TEST_F(Gpu, ErrorScopesCatchWhatTheyFilterTheRestIsUncaptured) {
  std::vector<std::string> uncaptured;
  s.device->on_uncaptured_error([&](const Error& e) { uncaptured.push_back(e.display()); });

  s.device->push_error_scope(ErrorFilter::Validation);
  // Both textures fail validation, but the scope keeps only the first, the zero-width one.
  // Captured errors never reach the uncaptured callback.
  s.device->create_texture({"empty", {0, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, 0});
  s.device->create_texture({"huge", {1u << 20, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, 0});
  auto caught = s.device->pop_error_scope();
  ASSERT_TRUE(caught.has_value());
  EXPECT_NE(caught->message.find("'empty'"), std::string::npos) << "the first error of the scope is kept";
  EXPECT_TRUE(uncaptured.empty());

  // An out-of-memory scope does not catch validation errors.
  s.device->push_error_scope(ErrorFilter::OutOfMemory);
  auto bad = s.device->create_shader_module("bad", "#ifdef VERTEX\nvoid vs() { nonsense; }\n#endif\n");
  RenderPipelineDescriptor d;
  d.vertex_module = d.fragment_module = bad;
  s.device->create_render_pipeline(d);
  // The compile failure is a validation error, so the out-of-memory scope lets it through to the
  // callback.
  EXPECT_FALSE(s.device->pop_error_scope().has_value());
  ASSERT_EQ(uncaptured.size(), 1u) << ::testing::PrintToString(uncaptured);
  EXPECT_NE(uncaptured[0].find("does not compile"), std::string::npos);

  // Popping with no scope open returns nothing and itself sends one more error to the uncaptured
  // callback.
  EXPECT_FALSE(s.device->pop_error_scope().has_value());
  EXPECT_EQ(uncaptured.size(), 2u);
}

TEST_F(Gpu, LossReachesTheCallbackOnce) {
  std::vector<std::pair<LostReason, std::string>> seen;
  s.device->set_device_lost_callback([&](LostReason r, std::string m) { seen.emplace_back(r, std::move(m)); });
  // Destroying a device that is already lost must not call the callback again, so one entry with
  // the loss's reason and message remains.
  gpu::testing::lose_device(*s.device, "driver reset");
  s.device->destroy();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, LostReason::Unknown);
  EXPECT_EQ(seen[0].second, "driver reset");
  EXPECT_TRUE(s.device->is_lost());

  auto other = make_stack();
  other.device->set_device_lost_callback([&](LostReason r, std::string m) { seen.emplace_back(r, std::move(m)); });
  other.device->destroy();
  // A plain destroy of a live device reports Destroyed.
  EXPECT_EQ(seen.back().first, LostReason::Destroyed);
}

TEST_F(Gpu, TwoDevicesOnOneThreadKeepTheirOwnObjects) {
  auto other = make_stack();
  auto a = target(*s.device, 2, 2);
  auto b = target(*other.device, 2, 2);
  auto ra = rect_pipeline(*s.device, std::nullopt);
  auto rb = rect_pipeline(*other.device, std::nullopt);
  // Both devices draw on one thread, and each must see only its own colour.
  draw_rect(s, ra, a, {-1, -1, 1, 1, 1, 0, 0, 1}, LoadOp::Clear);
  draw_rect(other, rb, b, {-1, -1, 1, 1, 0, 1, 0, 1}, LoadOp::Clear);
  EXPECT_EQ(px(s.queue->read_texture_rgba8(a), 2, 0, 0)[0], 255);
  EXPECT_EQ(px(other.queue->read_texture_rgba8(b), 2, 0, 0)[1], 255);
  EXPECT_NE(s.device->id(), other.device->id());
}

TEST_F(Gpu, HeadlessSurfaceFollowsItsScript) {
  gpu::testing::HeadlessWindow w;
  w.script->formats = {TextureFormat::Rgba8Unorm};
  // Two scripted failures come first, then the empty queue yields Success. One configure is
  // refused before the real one goes through.
  w.script->acquisitions = {AcquireStatus::Outdated, AcquireStatus::Timeout};
  w.script->failing_configures = 1;
  auto surface = s.instance->create_surface(w.native());
  ASSERT_TRUE(surface.has_value());
  auto& sf = **surface;
  EXPECT_EQ(sf.capabilities(*s.adapter).formats, std::vector{TextureFormat::Rgba8Unorm});

  SurfaceConfiguration cfg;
  cfg.format = TextureFormat::Rgba8Unorm;
  cfg.width = 4;
  cfg.height = 2;
  s.device->push_error_scope(ErrorFilter::Validation);
  sf.configure(*s.device, cfg);
  EXPECT_TRUE(s.device->pop_error_scope().has_value()) << "scripted refusal";
  s.device->push_error_scope(ErrorFilter::Validation);
  sf.configure(*s.device, cfg);
  EXPECT_FALSE(s.device->pop_error_scope().has_value());
  // Only the accepted configure is recorded.
  EXPECT_EQ(w.script->configurations, std::vector{cfg});

  EXPECT_EQ(sf.get_current_texture().status, AcquireStatus::Outdated);
  EXPECT_EQ(sf.get_current_texture().status, AcquireStatus::Timeout);
  {
    // This acquisition is dropped without a present, and the script counts it as discarded.
    auto dropped = sf.get_current_texture();
    ASSERT_TRUE(dropped.texture.has_value());
  }
  EXPECT_EQ(w.script->discarded, 1);

  auto acq = sf.get_current_texture();
  ASSERT_EQ(acq.status, AcquireStatus::Success);
  auto r = rect_pipeline(*s.device, std::nullopt);
  // Yellow fills clip y 0 to 1, which is the top row of the 4x2 frame, over a black clear. The
  // checks below read one pixel from the top row and one from the bottom row.
  draw_rect(s, r, acq.texture->texture, {-1, 0, 1, 1, 1, 1, 0, 1}, LoadOp::Clear, {0, 0, 0, 1});
  sf.present(std::move(*acq.texture));
  ASSERT_TRUE(w.script->last_presented.has_value());
  EXPECT_EQ(w.script->presents, 1);
  EXPECT_EQ(w.script->last_presented->at(0, 0, 0), 255);
  EXPECT_EQ(w.script->last_presented->at(0, 1, 0), 0);
  // Presenting does not add to the discard count, which stays at 1 from the dropped frame.
  EXPECT_EQ(w.script->discarded, 1);
}

TEST_F(Gpu, HeadlessSurfaceRefusesFormatsItDoesNotOffer) {
  gpu::testing::HeadlessWindow w;
  w.script->formats = {TextureFormat::Bgra8UnormSrgb};
  auto surface = s.instance->create_surface(w.native());
  SurfaceConfiguration cfg;
  cfg.format = TextureFormat::Rgba8Unorm;
  s.device->push_error_scope(ErrorFilter::Validation);
  (*surface)->configure(*s.device, cfg);
  auto e = s.device->pop_error_scope();
  ASSERT_TRUE(e.has_value());
  // Size is validated before format, so getting the format message depends on the default
  // configuration size not being empty.
  EXPECT_EQ(e->message, "surface format Rgba8Unorm is not among [Bgra8UnormSrgb]");
}

// Texture rows land in the buffer 256-byte aligned, row 0 first.
TEST_F(Gpu, TextureToBufferCopyKeepsRowPitchAndReadsBack) {
  // 65 pixels of 4 bytes make 260 bytes per row. 512 is the smallest multiple of 256 that holds a
  // row, so the buffer is 512*3 = 1536 bytes.
  constexpr std::uint32_t w = 65, h = 3, pitch = 512;
  auto t = target(*s.device, w, h);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
  s.queue->write_texture({t}, std::as_bytes(std::span(pixels)), {0, w * 4, h, std::nullopt}, {w, h, 1});
  auto buf = s.device->create_buffer({"readback", pitch * h, usage::kMapRead | usage::kCopyDst});
  auto enc = s.device->create_command_encoder("copy");
  enc.copy_texture_to_buffer({t}, buf, {0, pitch, h, std::nullopt}, {w, h, 1});
  s.queue->submit(enc.finish());
  const auto got = s.queue->read_buffer(buf);
  ASSERT_TRUE(got.has_value()) << got.error();
  ASSERT_EQ(got->size(), pitch * h);
  for (std::uint32_t r = 0; r < h; ++r) {
    // Only the first 260 bytes of each 512-byte row are compared; the padding after them is not
    // checked.
    EXPECT_TRUE(std::equal(pixels.begin() + r * w * 4, pixels.begin() + (r + 1) * w * 4, got->begin() + r * pitch))
        << "row " << r;
  }

  // An unaligned pitch is refused; a buffer without MAP_READ cannot be read.
  s.device->push_error_scope(ErrorFilter::Validation);
  auto bad = s.device->create_command_encoder("bad");
  // A 260-byte pitch is not 256-aligned, so the copy is refused while it is encoded and records no
  // command.
  bad.copy_texture_to_buffer({t}, buf, {0, w * 4, h, std::nullopt}, {w, h, 1});
  EXPECT_EQ(bad.command_count(), 0u);
  EXPECT_TRUE(s.device->pop_error_scope().has_value());
  auto plain = s.device->create_buffer({"plain", 256, usage::kCopyDst});
  EXPECT_EQ(s.queue->read_buffer(plain).error(), "buffer 'plain' was not created for MAP_READ");
}

}  // namespace
