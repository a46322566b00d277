/*
 * Records GPU passes that rewrite rectangles of an Rgba8Unorm texture in place, or blend another
 * texture over it. Blur and colour filter both work through a cached scratch texture the size of
 * the whole target: a first scissored pass reads the target into the scratch, and a second reads
 * the scratch back into the target under the region's scissor, because a pass cannot sample the
 * texture it renders to. Parameters travel in uniform buffers made fresh for each pass and filled
 * through the queue, so several calls recorded into one encoder keep their own values. The overlay
 * pass instead draws one blended quad straight onto the target.
 */
#include "glimra_hal/compositors.hpp"

#include <cmath>
#include <span>

#include "base/numeric.hpp"
#include "glimra_hal/hal.hpp"

namespace glimra_hal {

namespace {

using Kind = gpu::BindGroupLayoutEntry::Kind;

// The full-screen triangle shared by blur and colour filter; texture coordinate (0, 0) is the
// target's top-left corner.
constexpr const char* kFullScreenVertex = R"(
#ifdef VERTEX
layout(location = 0) out vec2 uv;
void vs() {
  vec2 corners[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  vec2 p = corners[gl_VertexID];
  uv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
#endif
)";

// Sums 2n + 1 taps one texel apart along `direction`, weighted exp(-i² / 2σ²) and divided by the
// weight total so brightness is kept; with σ = 2, n = 6 gives 13 taps, the outermost weighted
// exp(-4.5) ≈ 0.011. The trailing padding makes the block eight floats, matching the arrays built
// in blur.
constexpr const char* kBlurFragment = R"(
layout(binding = 0) uniform sampler2D src;
layout(std140, binding = 2) uniform BlurParams {
  vec2 direction;
  vec2 pixel_size;
  float sigma;
  float radius;
  vec2 _pad;
} u;
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o;
void fs() {
  vec2 d = u.direction * u.pixel_size;
  int n = int(u.radius);
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int i = -n; i <= n; ++i) {
    float w = exp(-float(i * i) / (2.0 * u.sigma * u.sigma));
    sum += w * texture(src, uv + d * float(i));
    total += w;
  }
  o = sum / total;
}
#endif
)";

// Each output channel is its matrix row dotted with the sampled colour plus that channel's bias,
// clamped to 0..1; the five vec4s are the layout that apply repacks the 4 × 5 matrix into.
constexpr const char* kColorFilterFragment = R"(
layout(binding = 0) uniform sampler2D src;
layout(std140, binding = 2) uniform ColorMatrix {
  vec4 r;
  vec4 g;
  vec4 b;
  vec4 a;
  vec4 bias;
} u;
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o;
void fs() {
  vec4 c = texture(src, uv);
  o = clamp(vec4(dot(u.r, c), dot(u.g, c), dot(u.b, c), dot(u.a, c)) + u.bias, 0.0, 1.0);
}
#endif
)";

// Six vertices make two triangles over the unit square; t = (0, 0) lands at (x0, y0) and takes the
// overlay's texture coordinate (0, 0), and t = (1, 1) lands at (x1, y1), so swapping the corners
// mirrors the overlay.
constexpr const char* kOverlayShader = R"(
layout(binding = 0) uniform sampler2D overlay_tex;
layout(std140, binding = 2) uniform OverlayRect {
  float x0;
  float y0;
  float x1;
  float y1;
} u;
#ifdef VERTEX
layout(location = 0) out vec2 uv;
void vs() {
  vec2 corners[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                           vec2(0.0, 1.0));
  vec2 t = corners[gl_VertexID];
  uv = t;
  gl_Position = vec4(u.x0 + (u.x1 - u.x0) * t.x, u.y0 + (u.y1 - u.y0) * t.y, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o;
void fs() { o = texture(overlay_tex, uv); }
#endif
)";

// Labels for the shader module and for the pipeline built from it.
struct Names {
  const char *shader, *pipe;
};

// Texture at binding 0 (sampled with the sampler of binding 1), uniforms at binding 2.
gpu::BindGroupLayout make_layout(gpu::Device& device, const char* label) {
  return device.create_bind_group_layout(
      label, {{0, Kind::Texture, 1u}, {1, Kind::Sampler, std::nullopt}, {2, Kind::UniformBuffer, std::nullopt}});
}

// One module supplies both stages through its VERTEX and FRAGMENT sections, entered at "vs" and
// "fs"; with no blend state the pipeline overwrites target pixels instead of mixing with them.
gpu::RenderPipeline make_pipeline(gpu::Device& device, const Names& n, const std::string& source,
                                  const gpu::BindGroupLayout& layout, std::optional<gpu::BlendState> blend) {
  const gpu::ShaderModule module = device.create_shader_module(n.shader, source);
  gpu::RenderPipelineDescriptor d;
  d.label = n.pipe;
  d.bind_group_layouts = {layout};
  d.vertex_module = d.fragment_module = module;
  d.vertex_entry = "vs";
  d.fragment_entry = "fs";
  d.targets = {{gpu::TextureFormat::Rgba8Unorm, blend}};
  return device.create_render_pipeline(d);
}

gpu::Sampler make_sampler(gpu::Device& device, const char* label, gpu::FilterMode filter) {
  gpu::SamplerDescriptor s;
  s.label = label;
  s.mag_filter = s.min_filter = filter;
  s.mipmap_filter = gpu::FilterMode::Nearest;
  return device.create_sampler(s);
}

// Sized exactly to `data`; because each call makes a new buffer, the horizontal and vertical blur
// parameters recorded into the same encoder do not overwrite each other.
gpu::Buffer uniform_buffer(gpu::Device& device, gpu::Queue& queue, const char* label, std::span<const float> data) {
  gpu::Buffer b = device.create_buffer({label, data.size_bytes(), gpu::usage::kUniform | gpu::usage::kCopyDst});
  queue.write_buffer(b, 0, std::as_bytes(data));
  return b;
}

// Kept while the target size is unchanged and replaced otherwise; it matches the full target
// rather than the region, so the full-screen triangle maps the same uv to the same pixel in both
// textures.
void ensure_scratch(std::optional<Scratch>& scratch, gpu::Device& device, const char* label, std::uint32_t w,
                    std::uint32_t h) {
  if (scratch && scratch->width == w && scratch->height == h) return;
  gpu::TextureDescriptor d;
  d.label = label;
  d.size = {w, h, 1};
  d.format = gpu::TextureFormat::Rgba8Unorm;
  d.usage = gpu::usage::kTextureBinding | gpu::usage::kRenderAttachment;
  gpu::Texture t = device.create_texture(d);
  scratch = Scratch{t, t.create_view(), w, h};
}

// One scissored draw of `pipeline` reading `source` into `into`, keeping what `into` holds.
void pass(gpu::Device& device, gpu::CommandEncoder& encoder, const char* group_label, const char* pass_label,
          const gpu::RenderPipeline& pipeline, const gpu::BindGroupLayout& layout, const gpu::Sampler& sampler,
          const gpu::TextureView& source, const gpu::Buffer& uniforms, const gpu::TextureView& into,
          const std::array<std::uint32_t, 4>& scissor) {
  const gpu::BindGroup group = device.create_bind_group(
      {group_label, layout, {{0, source}, {1, sampler}, {2, gpu::BufferBinding{uniforms, 0, std::nullopt}}}});
  // Loading instead of clearing keeps every pixel outside the scissor as it was.
  gpu::RenderPass p = encoder.begin_render_pass({pass_label, {{into, gpu::LoadOp::Load, {}}}});
  p.set_pipeline(pipeline);
  p.set_bind_group(0, group);
  p.set_scissor_rect(scissor[0], scissor[1], scissor[2], scissor[3]);
  // Three vertices form the full-screen triangle; the scissor limits which pixels it writes.
  p.draw(3);
  p.end();
}

}  // namespace

// Example: region (-10, 5, 50, 20) on a 30 × 100 target gives left 0, right min(40, 30) = 30, top
// 5 and bottom 25, so (0, 5, 30, 20). A negative width, such as x 10 with width -5, puts right at
// 5, below left, and gives none.
std::optional<std::array<std::uint32_t, 4>> clip_region(const Region& r, std::uint32_t width, std::uint32_t height) {
  const auto u32 = [](double v) { return base::saturating_cast<std::uint32_t>(v); };
  const double x = r[0], y = r[1];
  const std::uint32_t left = u32(std::fmax(x, 0.0));
  const std::uint32_t right = u32(std::fmax(std::fmin(x + r[2], double(width)), 0.0));
  const std::uint32_t top = u32(std::fmax(y, 0.0));
  const std::uint32_t bottom = u32(std::fmax(std::fmin(y + r[3], double(height)), 0.0));
  if (right <= left || bottom <= top) return std::nullopt;
  return std::array<std::uint32_t, 4>{left, top, right - left, bottom - top};
}

// σ = 2 gives 6, σ = 0.1 gives ceil(0.3) = 1, and σ = 20 is capped at 32, which bounds the shader
// loop at 65 taps.
float blur_radius(float sigma) { return std::fmin(std::ceil(3.0f * sigma), 32.0f); }

BlurCompositor::BlurCompositor(gpu::Device& device)
    : sampler_(make_sampler(device, "glimra-blur-sampler", gpu::FilterMode::Linear)),
      layout_(make_layout(device, "glimra-blur-bgl")) {
  pipeline_ = make_pipeline(device, {"glimra-blur-shader", "glimra-blur-pipe"},
                            std::string(kFullScreenVertex) + kBlurFragment, layout_, std::nullopt);
}

void BlurCompositor::blur(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                          const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                          const Region& region, float sigma) {
  // `!(sigma > 0)` also rejects NaN, and a zero sigma would divide by zero in the shader's
  // weights.
  if (width == 0 || height == 0 || !(sigma > 0)) return;
  const auto scissor = clip_region(region, width, height);
  if (!scissor) return;
  ensure_scratch(scratch_, device, "glimra-blur-scratch", width, height);
  const float radius = blur_radius(sigma);
  // One texel in texture-coordinate units; the shader multiplies it by the direction, (1, 0) for
  // the horizontal pass and (0, 1) for the vertical one.
  const float px = 1.0f / float(width), py = 1.0f / float(height);
  const std::array<float, 8> h{1, 0, px, py, sigma, radius, 0, 0}, v{0, 1, px, py, sigma, radius, 0, 0};
  const gpu::Buffer ubo_h = uniform_buffer(device, queue, "glimra-blur-ubo-h", h);
  const gpu::Buffer ubo_v = uniform_buffer(device, queue, "glimra-blur-ubo-v", v);
  // The vertical pass reads `radius` rows above and below the region from the scratch: the
  // horizontal pass fills them too, so no stale or empty rows bleed into the region's edges.
  const auto n = static_cast<std::uint32_t>(radius);
  // Example: scissor top 2 and height 10 with n = 6 on a 100-row target give top 0 (2 is not above
  // 6) and bottom min(2 + 10 + 6, 100) = 18. The sum is taken in 64 bits so it cannot wrap before
  // the clamp.
  const std::uint32_t top = (*scissor)[1] > n ? (*scissor)[1] - n : 0;
  const auto bottom =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{(*scissor)[1]} + (*scissor)[3] + n, height));
  const std::array<std::uint32_t, 4> grown{(*scissor)[0], top, (*scissor)[2], bottom - top};
  // The horizontal taps read the target's own pixels beside the region, so content outside the
  // region still feeds the blur at its left and right edges.
  pass(device, encoder, "glimra-blur-bg-h", "glimra-blur-pass-h", pipeline_, layout_, sampler_, target, ubo_h,
       scratch_->view, grown);
  // Only the original scissor is written back, so the extra rows blurred into the scratch never
  // reach the target.
  pass(device, encoder, "glimra-blur-bg-v", "glimra-blur-pass-v", pipeline_, layout_, sampler_, scratch_->view, ubo_v,
       target, *scissor);
}

// Nearest filtering suffices because scratch and target have the same size and each fragment
// samples its own texel, making each pass a one-to-one per-pixel map.
ColorFilterCompositor::ColorFilterCompositor(gpu::Device& device)
    : sampler_(make_sampler(device, "glimra-color-filter-sampler", gpu::FilterMode::Nearest)),
      layout_(make_layout(device, "glimra-color-filter-bgl")) {
  pipeline_ = make_pipeline(device, {"glimra-color-filter-shader", "glimra-color-filter-pipe"},
                            std::string(kFullScreenVertex) + kColorFilterFragment, layout_, std::nullopt);
}

void ColorFilterCompositor::apply(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                  const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                                  const Region& region, const std::array<float, 20>& m) {
  if (width == 0 || height == 0) return;
  const auto scissor = clip_region(region, width, height);
  if (!scissor) return;
  ensure_scratch(scratch_, device, "glimra-color-filter-scratch", width, height);
  // Repacks the row-major 4 × 5 matrix into the shader's layout: for each row, its four
  // coefficients go to block[row × 4 ..] and its offset to block[16 + row]. For example m[4], the
  // red offset, goes to block[16], and m[5..8] go to block[4..7].
  std::array<float, 20> block{};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) block[row * 4 + col] = m[row * 5 + col];
    block[16 + row] = m[row * 5 + 4];
  }
  // An identity matrix with zero bias; with the shader's clamp it returns the already filtered
  // 0..1 values unchanged on the copy back.
  const std::array<float, 20> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const gpu::Buffer apply = uniform_buffer(device, queue, "glimra-color-filter-ubo-apply", block);
  const gpu::Buffer copy = uniform_buffer(device, queue, "glimra-color-filter-ubo-copy", identity);
  // Filters target into scratch, then copies scratch back under the same scissor.
  pass(device, encoder, "glimra-color-filter-bg-apply", "glimra-color-filter-pass-apply", pipeline_, layout_, sampler_,
       target, apply, scratch_->view, *scissor);
  pass(device, encoder, "glimra-color-filter-bg-copy", "glimra-color-filter-pass-copy", pipeline_, layout_, sampler_,
       scratch_->view, copy, target, *scissor);
}

OverlayCompositor::OverlayCompositor(gpu::Device& device)
    : sampler_(make_sampler(device, "glimra-overlay-sampler", gpu::FilterMode::Nearest)),
      layout_(make_layout(device, "glimra-overlay-bgl")) {
  const auto v = leer_switch("GLIMRA_OVERLAY_BLEND");
  straight_ = v && *v == "straight";
  gpu::BlendState blend;
  // Straight alpha gives src × srcA + dst × (1 − srcA), premultiplied gives src + dst × (1 −
  // srcA). An overlay red of 1 at alpha 0.5 over opaque black yields 0.5 or 1 respectively; alpha
  // follows the premultiplied rule in both cases, giving 0.5 + 1 × 0.5 = 1.
  blend.color = {straight_ ? gpu::BlendFactor::SrcAlpha : gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha};
  blend.alpha = {gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha};
  pipeline_ =
      make_pipeline(device, {"glimra-overlay-composite", "glimra-overlay-pipe"}, kOverlayShader, layout_, blend);
}

// No scissor is set: the quad's corners alone decide where the overlay lands, and anything of it
// outside the target is clipped.
void OverlayCompositor::composite_ndc(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                      const gpu::TextureView& target, const gpu::TextureView& overlay,
                                      const std::array<float, 4>& destination) {
  const gpu::Buffer uniforms = uniform_buffer(device, queue, "glimra-overlay-uniforms", destination);
  const gpu::BindGroup group =
      device.create_bind_group({"glimra-overlay-bg",
                                layout_,
                                {{0, overlay}, {1, sampler_}, {2, gpu::BufferBinding{uniforms, 0, std::nullopt}}}});
  gpu::RenderPass p = encoder.begin_render_pass({"glimra-overlay-composite-pass", {{target, gpu::LoadOp::Load, {}}}});
  p.set_pipeline(pipeline_);
  p.set_bind_group(0, group);
  p.draw(6);
  p.end();
}

void OverlayCompositor::composite_rect(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                       const gpu::TextureView& target, const gpu::TextureView& overlay, const Region& r,
                                       std::uint32_t width, std::uint32_t height) {
  // A zero dimension is treated as 1 to avoid dividing by zero. Example: 200 × 100 with rect (50,
  // 25, 100, 50) gives x0 = -0.5, y0 = 0.5, x1 = 0.5, y1 = -0.5; y is flipped because pixel rows
  // grow downward while NDC y grows upward.
  const float w = width == 0 ? 1.0f : float(width), h = height == 0 ? 1.0f : float(height);
  composite_ndc(device, queue, encoder, target, overlay,
                {2 * r[0] / w - 1, 1 - 2 * r[1] / h, 2 * (r[0] + r[2]) / w - 1, 1 - 2 * (r[1] + r[3]) / h});
}

void OverlayCompositor::composite(gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                  const gpu::TextureView& target, const gpu::TextureView& overlay) {
  // Top-left (-1, 1) to bottom-right (1, -1), which stretches the overlay over the whole target.
  composite_ndc(device, queue, encoder, target, overlay, {-1, 1, 1, -1});
}

}  // namespace glimra_hal
