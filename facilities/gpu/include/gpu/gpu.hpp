#pragma once
// A small WebGPU-model API over OpenGL 4.5 core through EGL: instance, adapter, device and queue,
// textures, buffers, samplers, bind groups, pipelines from GLSL 4.50, command encoders that record
// and replay at submit, render passes, writes, read-back, error scopes, loss and uncaptured-error
// callbacks, and presentable surfaces.
//
// Conventions kept from the model: texture row 0 is the top row (uploads, rendering, sampling and
// read-back agree), clip-space depth runs 0..1, recording never submits. Only the copy onto a
// window's default framebuffer flips y, inside this layer.
//
// Every object is a cheap handle (shared ownership); objects keep their device alive. All calls
// on one device must come from one thread at a time (GL contexts are per thread).
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gpu {

// --- back ends, adapters --------------------------------------------------------------------

enum class Backend : std::uint8_t { Vulkan, Metal, Dx12, Gl, BrowserWebGpu };

// A bit set of back ends.
struct Backends {
  std::uint8_t bits = 0;
  static constexpr Backends of(Backend b) { return {static_cast<std::uint8_t>(1u << static_cast<unsigned>(b))}; }
  static constexpr Backends vulkan() { return of(Backend::Vulkan); }
  static constexpr Backends gl() { return of(Backend::Gl); }
  // Vulkan, Metal, Direct3D 12 and browser WebGPU.
  static constexpr Backends primary() {
    return {static_cast<std::uint8_t>(of(Backend::Vulkan).bits | of(Backend::Metal).bits | of(Backend::Dx12).bits |
                                      of(Backend::BrowserWebGpu).bits)};
  }
  static constexpr Backends all() { return {0x1F}; }
  constexpr bool contains(Backend b) const { return (bits & of(b).bits) != 0; }
  friend constexpr bool operator==(Backends, Backends) = default;
};

enum class PowerPreference : std::uint8_t { LowPower, HighPerformance };
enum class MemoryHints : std::uint8_t { Performance, MemoryUsage };
enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

std::string_view debug_name(Backend b);
std::string_view debug_name(DeviceType t);
std::string_view debug_name(PowerPreference p);
std::string_view debug_name(MemoryHints h);

struct AdapterInfo {
  std::string name;    // GL_RENDERER
  std::string driver;  // GL_VERSION
  Backend backend = Backend::Gl;
  DeviceType device_type = DeviceType::Other;
};

// The WebGPU limits by their model names, with WebGPU's own default values.
struct Limits {
  std::uint32_t max_texture_dimension_1d = 8192;
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_dimension_3d = 2048;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 1000;
  std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 8;
  std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 4;
  std::uint32_t max_sampled_textures_per_shader_stage = 16;
  std::uint32_t max_samplers_per_shader_stage = 16;
  std::uint32_t max_storage_buffers_per_shader_stage = 8;
  std::uint32_t max_storage_textures_per_shader_stage = 4;
  std::uint32_t max_uniform_buffers_per_shader_stage = 12;
  std::uint32_t max_uniform_buffer_binding_size = 65536;
  std::uint32_t max_storage_buffer_binding_size = 134217728;
  std::uint32_t max_vertex_buffers = 8;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_inter_stage_shader_variables = 16;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_color_attachments = 8;
  std::uint32_t max_color_attachment_bytes_per_sample = 32;
  std::uint32_t max_compute_workgroup_storage_size = 16384;
  std::uint32_t max_compute_invocations_per_workgroup = 256;
  std::uint32_t max_compute_workgroup_size_x = 256;
  std::uint32_t max_compute_workgroup_size_y = 256;
  std::uint32_t max_compute_workgroup_size_z = 64;
  std::uint32_t max_compute_workgroups_per_dimension = 65535;
  std::uint32_t max_non_sampler_bindings = 1000000;
  // Binding arrays, immediate data, mesh and task shaders, acceleration structures, multiview.
  std::uint32_t max_binding_array_elements_per_shader_stage = 0;
  std::uint32_t max_immediate_size = 0;
  std::uint32_t max_task_workgroups_per_dimension = 0;
  std::uint32_t max_blas_geometries = 0;
  std::uint32_t max_multiview_view_count = 0;
  friend bool operator==(const Limits&, const Limits&) = default;
};

// --- errors ---------------------------------------------------------------------------------

enum class ErrorFilter : std::uint8_t { Validation, OutOfMemory, Internal };

struct Error {
  ErrorFilter kind = ErrorFilter::Validation;
  std::string message;
  // "Validation Error: <message>" and the like.
  std::string display() const;
};

enum class LostReason : std::uint8_t { Unknown, Destroyed };
std::string_view debug_name(LostReason r);

// --- formats and descriptors ----------------------------------------------------------------

enum class TextureFormat : std::uint8_t {
  Rgba8Unorm,
  Bgra8Unorm,
  Rgba8UnormSrgb,
  Bgra8UnormSrgb,
  Rgb10a2Unorm,
  Rgba16Float,
  R8Unorm,
  Depth32Float,
  Rg8Uint,
  R32Uint,
};
std::string_view debug_name(TextureFormat f);
std::uint32_t bytes_per_texel(TextureFormat f);
// "[Bgra8Unorm, Rgba8Unorm]"
std::string debug_list(std::span<const TextureFormat> formats);

namespace usage {
inline constexpr std::uint32_t kCopySrc = 1, kCopyDst = 2, kTextureBinding = 4, kStorageBinding = 8,
                               kRenderAttachment = 16;
// Buffers.
inline constexpr std::uint32_t kMapRead = 1u << 8, kVertex = 1u << 9, kIndex = 1u << 10, kUniform = 1u << 11;
}  // namespace usage

enum class TextureDimension : std::uint8_t { D2, D3 };

struct Extent3d {
  std::uint32_t width = 1, height = 1, depth_or_array_layers = 1;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1;
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0;
};

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  std::uint32_t usage = 0;
};

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge, address_mode_v = AddressMode::ClampToEdge,
              address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest, min_filter = FilterMode::Nearest, mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0, lod_max_clamp = 32;
};

namespace detail {
struct DeviceCore;
struct TextureCore;
struct BufferCore;
struct SamplerCore;
struct ShaderCore;
struct BindGroupLayoutCore;
struct BindGroupCore;
struct PipelineCore;
struct SurfaceTextureCore;
}  // namespace detail

class TextureView;

class Texture {
 public:
  Texture() = default;
  explicit Texture(std::shared_ptr<detail::TextureCore> c) : core_(std::move(c)) {}
  TextureView create_view() const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  TextureFormat format() const;
  std::uint32_t usage() const;
  explicit operator bool() const { return core_ != nullptr; }
  const std::shared_ptr<detail::TextureCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::TextureCore> core_;
};

// The default view of a texture (one mip level, all of it).
class TextureView {
 public:
  TextureView() = default;
  explicit TextureView(std::shared_ptr<detail::TextureCore> c) : core_(std::move(c)) {}
  Texture texture() const { return Texture(core_); }
  explicit operator bool() const { return core_ != nullptr; }
  const std::shared_ptr<detail::TextureCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::TextureCore> core_;
};

struct Buffer {
  std::shared_ptr<detail::BufferCore> core;
  std::uint64_t size() const;
  explicit operator bool() const { return core != nullptr; }
};
struct Sampler {
  std::shared_ptr<detail::SamplerCore> core;
};
struct ShaderModule {
  std::shared_ptr<detail::ShaderCore> core;
};

// Bind groups. Binding b of group g is GL binding point 8·g + b: shaders declare
// `layout(binding = N)` with those numbers. A texture binding names the sampler binding of the
// same group it is sampled with.
struct BindGroupLayoutEntry {
  enum class Kind : std::uint8_t { UniformBuffer, Texture, Sampler };
  std::uint32_t binding = 0;
  Kind kind = Kind::UniformBuffer;
  std::optional<std::uint32_t> sampler_binding;  // textures only
};
struct BindGroupLayout {
  std::shared_ptr<detail::BindGroupLayoutCore> core;
};
struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // none: to the end
};
struct BindGroupEntry {
  std::uint32_t binding = 0;
  std::variant<BufferBinding, TextureView, Sampler> resource;
};
struct BindGroupDescriptor {
  std::string label;
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};
struct BindGroup {
  std::shared_ptr<detail::BindGroupCore> core;
};

enum class VertexFormat : std::uint8_t { Float32, Float32x2, Float32x3, Float32x4 };
enum class VertexStepMode : std::uint8_t { Vertex, Instance };
struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x2;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};
struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha };
enum class BlendOperation : std::uint8_t { Add };
struct BlendComponent {
  BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
  BlendOperation op = BlendOperation::Add;
};
struct BlendState {
  BlendComponent color, alpha;
  static constexpr BlendState replace() { return {}; }
  static constexpr BlendState alpha_blending() {
    return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}, {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  }
  static constexpr BlendState premultiplied_alpha_blending() {
    return {{BlendFactor::One, BlendFactor::OneMinusSrcAlpha}, {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  }
  static constexpr BlendState additive() {
    return {{BlendFactor::One, BlendFactor::One}, {BlendFactor::One, BlendFactor::One}};
  }
};
struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // none: replace
};
// PointList: one square point per vertex, as wide as the vertex stage's gl_PointSize (beyond the
// model's one-pixel points; GL has them, and one vertex per small dot is far cheaper than a quad).
enum class PrimitiveTopology : std::uint8_t { TriangleList, TriangleStrip, LineList, PointList };

enum class CompareFunction : std::uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
// Depth testing of a pipeline (no stencil): the pass must then carry a depth attachment.
struct DepthStencilState {
  TextureFormat format = TextureFormat::Depth32Float;
  bool depth_write_enabled = true;
  CompareFunction depth_compare = CompareFunction::Less;
};

// The shader source is GLSL 4.50 without the #version line; the vertex stage is compiled with
// VERTEX defined, the fragment stage with FRAGMENT defined, and the entry point's function is
// renamed to `main` (a macro), so one source can hold several entry points.
struct RenderPipelineDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;
  ShaderModule vertex_module;
  std::string vertex_entry = "vs";
  std::vector<VertexBufferLayout> vertex_buffers;
  ShaderModule fragment_module;
  std::string fragment_entry = "fs";
  std::vector<ColorTargetState> targets;
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  std::optional<DepthStencilState> depth_stencil = std::nullopt;  // none: no depth test and no depth writes
  // Samples per pixel of the attachments it draws into (1 or 4); a pass refuses a pipeline
  // whose count differs from its attachments'.
  std::uint32_t sample_count = 1;
};
struct RenderPipeline {
  std::shared_ptr<detail::PipelineCore> core;
};

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};
enum class LoadOp : std::uint8_t { Clear, Load };
struct RenderPassColorAttachment {
  TextureView view;
  LoadOp load = LoadOp::Clear;
  Color clear_value;
  // A single-sample texture of the same size and format that the multisampled `view` is
  // resolved into when the pass ends.
  TextureView resolve_target{};
};
// Always stored; Depth32Float of the colour attachments' size.
struct RenderPassDepthStencilAttachment {
  TextureView view;
  LoadOp depth_load = LoadOp::Clear;
  float depth_clear_value = 1.0f;
};
struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;
  std::optional<RenderPassDepthStencilAttachment> depth_stencil_attachment = std::nullopt;
};

struct TexelCopyTexture {
  Texture texture;
  std::uint32_t mip_level = 0;
  std::uint32_t x = 0, y = 0, z = 0;
};
struct TexelCopyBufferLayout {
  std::uint64_t offset = 0;
  std::uint32_t bytes_per_row = 0;  // 0: tightly packed
  std::uint32_t rows_per_image = 0;
  // Extension of the model: the bytes are in this 8-bit format's channel order and are
  // swizzled on upload (BGRA rasters into an RGBA texture). None: the texture's own format.
  std::optional<TextureFormat> data_order;
};

enum class IndexFormat : std::uint8_t { Uint16, Uint32 };

// --- recording --------------------------------------------------------------------------------

class CommandEncoder;

class RenderPass {
 public:
  void set_pipeline(const RenderPipeline& p);
  void set_bind_group(std::uint32_t index, const BindGroup& g);
  void set_vertex_buffer(std::uint32_t slot, const Buffer& b, std::uint64_t offset = 0);
  void set_index_buffer(const Buffer& b, IndexFormat format, std::uint64_t offset = 0);
  void set_viewport(float x, float y, float w, float h, float min_depth = 0, float max_depth = 1);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1, std::uint32_t first_index = 0,
                    std::int32_t base_vertex = 0, std::uint32_t first_instance = 0);
  void end();

 private:
  friend class CommandEncoder;
  explicit RenderPass(CommandEncoder* e) : enc_(e) {}
  CommandEncoder* enc_;
};

class CommandBuffer {
 public:
  CommandBuffer() = default;

 private:
  friend class CommandEncoder;
  friend class Queue;
  std::shared_ptr<detail::DeviceCore> device_;
  std::vector<std::function<void()>> commands_;
};

class CommandEncoder {
 public:
  RenderPass begin_render_pass(const RenderPassDescriptor& desc);
  void copy_texture_to_texture(const TexelCopyTexture& src, const TexelCopyTexture& dst, Extent3d size);
  // A region of an 8-bit four-channel texture into a buffer, rows `bytes_per_row` apart (a
  // multiple of 256, as the model requires). Needs COPY_SRC on the texture and COPY_DST on the
  // buffer.
  void copy_texture_to_buffer(const TexelCopyTexture& src, const Buffer& dst, const TexelCopyBufferLayout& layout,
                              Extent3d size);
  // The whole of `source` onto `target` of the same size (a window's swapchain texture included),
  // converting between colour formats; no blending, no scaling. Equal formats copy memory.
  void blit_texture(const TextureView& source, const TextureView& target);
  CommandBuffer finish();
  const std::string& label() const { return label_; }
  // How many commands are recorded so far (0: the encoder would do nothing).
  std::size_t command_count() const { return commands_.size(); }

 private:
  friend class Device;
  friend class RenderPass;
  std::shared_ptr<detail::DeviceCore> device_;
  std::string label_;
  std::vector<std::function<void()>> commands_;
  struct PassState;
  std::shared_ptr<PassState> pass_;
};

// --- device and queue ----------------------------------------------------------------------

struct DeviceDescriptor {
  std::string label;
  Limits required_limits;
  MemoryHints memory_hints = MemoryHints::Performance;
  bool trace = false;
};

class Device {
 public:
  explicit Device(std::shared_ptr<detail::DeviceCore> c) : core_(std::move(c)) {}
  // Distinct for every device of the process; keys caches of device objects.
  std::uint64_t id() const;
  const std::string& label() const;
  const Limits& limits() const;
  MemoryHints memory_hints() const;

  Texture create_texture(const TextureDescriptor& desc);
  Buffer create_buffer(const BufferDescriptor& desc);
  Sampler create_sampler(const SamplerDescriptor& desc);
  ShaderModule create_shader_module(std::string_view label, std::string_view glsl);
  BindGroupLayout create_bind_group_layout(std::string_view label, std::vector<BindGroupLayoutEntry> entries);
  BindGroup create_bind_group(const BindGroupDescriptor& desc);
  RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& desc);
  CommandEncoder create_command_encoder(std::string_view label);

  void push_error_scope(ErrorFilter filter);
  // The first error of the scope's kind raised since the matching push, if any. Popping with
  // no open scope is itself a validation error (reported as uncaptured) and gives none.
  std::optional<Error> pop_error_scope();

  // Called once, on the thread that sees the loss (the thread that uses the device).
  void set_device_lost_callback(std::function<void(LostReason, std::string)> cb);
  // Errors that no open error scope caught.
  void on_uncaptured_error(std::function<void(const Error&)> cb);
  // Loses the device on purpose: the lost callback runs with `Destroyed`.
  void destroy();
  bool is_lost() const;

  const std::shared_ptr<detail::DeviceCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::DeviceCore> core_;
};

class Queue {
 public:
  explicit Queue(std::shared_ptr<detail::DeviceCore> c) : core_(std::move(c)) {}
  void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data);
  void write_texture(const TexelCopyTexture& dst, std::span<const std::byte> data, const TexelCopyBufferLayout& layout,
                     Extent3d size);
  void submit(CommandBuffer&& commands);
  // Waits for every submitted command (glFinish).
  void wait_idle();
  // Synchronous read-back of a 2D colour texture (or a surface texture) as tightly packed
  // RGBA 8-bit rows, row 0 at the top. For tests, printing and screenshots.
  std::vector<std::uint8_t> read_texture_rgba8(const Texture& texture);
  // Waits for the submitted work and returns the whole content of a MAP_READ buffer; the error
  // says why it cannot be read (lost device, usage, no storage).
  std::expected<std::vector<std::uint8_t>, std::string> read_buffer(const Buffer& buffer);

 private:
  std::shared_ptr<detail::DeviceCore> core_;
};

// --- surfaces ------------------------------------------------------------------------------

enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync, Fifo, FifoRelaxed, Immediate, Mailbox };
enum class CompositeAlphaMode : std::uint8_t { Auto, Opaque, PreMultiplied, PostMultiplied, Inherit };
std::string_view debug_name(PresentMode m);
std::string_view debug_name(CompositeAlphaMode m);

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
};

struct SurfaceConfiguration {
  std::uint32_t usage = usage::kRenderAttachment;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  std::uint32_t width = 1, height = 1;
  PresentMode present_mode = PresentMode::Fifo;
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::vector<TextureFormat> view_formats;
  friend bool operator==(const SurfaceConfiguration&, const SurfaceConfiguration&) = default;
};

enum class AcquireStatus : std::uint8_t { Success, Suboptimal, Timeout, Occluded, Outdated, Lost, Validation };
std::string_view debug_name(AcquireStatus s);

// A swapchain texture: presented with Surface::present, or discarded when dropped.
struct SurfaceTexture {
  Texture texture;
  std::shared_ptr<detail::SurfaceTextureCore> core;
};
struct AcquireResult {
  AcquireStatus status = AcquireStatus::Success;
  std::optional<SurfaceTexture> texture;  // with Success and Suboptimal
};

class Adapter;

class Surface {
 public:
  virtual ~Surface() = default;
  virtual SurfaceCapabilities capabilities(const Adapter& adapter) const = 0;
  // Errors go to the device's error scopes (validation) like every other device call.
  virtual void configure(const Device& device, const SurfaceConfiguration& config) = 0;
  virtual AcquireResult get_current_texture() = 0;
  virtual void present(SurfaceTexture&& texture) = 0;
};

namespace testing {
struct HeadlessScript;
}

// Where windows live: a display connection (X11) or none (headless).
struct DisplayHandle {
  enum class Kind : std::uint8_t { Headless, X11 };
  Kind kind = Kind::Headless;
  void* native_display = nullptr;  // X11 Display*
};

struct Size2u {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(Size2u, Size2u) = default;
};

// What a window hands to the GPU layer.
struct NativeWindow {
  DisplayHandle display;
  std::uintptr_t native_window = 0;  // X11 Window
  std::function<Size2u()> inner_size;
  // Headless windows: what their surfaces offer and how acquisitions go (gpu::testing).
  std::shared_ptr<testing::HeadlessScript> headless;
};

// --- instance and adapter --------------------------------------------------------------------

struct InstanceCore;

class Adapter {
 public:
  struct Core;
  explicit Adapter(std::shared_ptr<Core> c) : core_(std::move(c)) {}
  AdapterInfo get_info() const;
  Limits limits() const;
  struct DeviceAndQueue {
    std::shared_ptr<Device> device;
    std::shared_ptr<Queue> queue;
  };
  // Refuses limits the adapter cannot meet (texture sizes, uniform blocks, bind groups, colour
  // attachments); compute limits are accepted as asked, since no pass uses compute.
  std::expected<DeviceAndQueue, Error> request_device(const DeviceDescriptor& desc);
  const std::shared_ptr<Core>& core() const { return core_; }

 private:
  std::shared_ptr<Core> core_;
};

class Instance {
 public:
  // With an X11 display handle the instance opens EGL on that display (windows can be
  // presented to); without one, or with a headless handle, EGL surfaceless (off-screen only).
  static std::shared_ptr<Instance> create(Backends backends, std::optional<DisplayHandle> display);
  ~Instance();
  Backends backends() const { return backends_; }
  // None when the back-end set has no OpenGL or EGL cannot give a GL 4.5 core context.
  std::shared_ptr<Adapter> request_adapter(PowerPreference power, bool force_fallback_adapter,
                                           const Surface* compatible_surface);
  std::expected<std::unique_ptr<Surface>, Error> create_surface(const NativeWindow& window);
  // Keeps `owner` (the window whose display the instance uses) alive as long as the instance.
  void keep_alive(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

 private:
  Instance() = default;
  Backends backends_;
  std::shared_ptr<InstanceCore> core_;
  std::vector<std::shared_ptr<const void>> owners_;
};

}  // namespace gpu
