// Instance, adapter, device and queue on EGL + GL 4.5 core, and the objects a device makes.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/log.hpp"
#include "core.hpp"

namespace gpu {

namespace {

// What is current on this thread, so switching devices costs nothing when it is already right.
thread_local EGLDisplay tl_display = EGL_NO_DISPLAY;
// The three values mirror the last eglMakeCurrent made through make_current_raw on this thread.
// That function is the only place in this file that calls eglMakeCurrent, so any context switch
// must go through it or the cache goes stale and later switches are wrongly skipped.
thread_local EGLContext tl_context = EGL_NO_CONTEXT;
thread_local EGLSurface tl_surface = EGL_NO_SURFACE;

// Device ids start at 1 and are handed out once each across all threads. fetch_add returns the
// value before the increment, so the first device gets 1 and the next gets 2.
std::atomic<std::uint64_t> next_device_id{1};

// Finds name only as a whole space-separated word. Example: in "EGL_X_foo EGL_X", searching
// "EGL_X" first hits at 0, but that hit is followed by '_', so the search resumes past it; the hit
// at 10 ends the string and matches. A null list means no extensions.
bool has_extension(const char* list, std::string_view name) {
  if (!list) return false;
  std::string_view all(list);
  std::size_t pos = 0;
  while ((pos = all.find(name, pos)) != std::string_view::npos) {
    const std::size_t end = pos + name.size();
    if ((pos == 0 || all[pos - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
    // Resuming at end loses no whole-word match. A match starting inside the rejected hit would
    // follow a character of the name, and the names asked for contain no spaces.
    pos = end;
  }
  return false;
}

// Asks for a GL 4.5 core-profile context. When the display allows configless contexts, no config
// is chosen and EGL_NO_CONFIG_KHR is passed. Otherwise the first config that renders OpenGL with
// 8-bit red, green and blue is used. Returns EGL_NO_CONTEXT when no config matches or creation
// fails.
EGLContext create_context(const InstanceCore& inst) {
  // The bound API is per thread and starts as OpenGL ES in EGL, so it is set on every call before
  // the context is made.
  eglBindAPI(EGL_OPENGL_API);
  const EGLint attribs[] = {
      EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!inst.no_config_context) {
    const EGLint want[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(inst.display, want, &config, 1, &n) || n < 1) return EGL_NO_CONTEXT;
  }
  return eglCreateContext(inst.display, config, EGL_NO_CONTEXT, attribs);
}

// Skips the call only when display, context and surface all equal what this thread last bound. The
// one surface serves as both draw and read surface.
void make_current_raw(EGLDisplay d, EGLContext c, EGLSurface s) {
  if (tl_display == d && tl_context == c && tl_surface == s) return;
  eglMakeCurrent(d, s, s, c);
  tl_display = d;
  tl_context = c;
  tl_surface = s;
}

// Installed per device with its DeviceCore as the user pointer. Debug output is made synchronous,
// so this runs inside the failing GL call. Each GL error becomes a Validation error sent through
// report, where an error scope open at that moment can capture it. Messages that are not errors
// are dropped.
void GLAPIENTRY on_gl_debug(GLenum source, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                            const void* user) {
  // Compiler diagnostics arrive with the pipeline's own error, which names the shader.
  if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
  // The pointer is the raw DeviceCore given in request_device. DeviceCore's destructor clears the
  // callback before its context is destroyed.
  auto* dev = static_cast<detail::DeviceCore*>(const_cast<void*>(user));
  dev->report({ErrorFilter::Validation, message ? message : "GL error"});
}

struct GlFormat {
  GLenum internal, format, type;
};
// Gives the internal format used for storage, plus the format and type used for uploads, clears
// and reads. The Bgra variants share RGBA storage with their Rgba twins and differ only in the
// order their bytes are uploaded in. A value outside the switch falls back to RGBA8.
GlFormat gl_format(TextureFormat f) {
  switch (f) {
    case TextureFormat::Rgba8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Bgra8Unorm: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba8UnormSrgb: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Bgra8UnormSrgb: return {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgb10a2Unorm: return {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
    case TextureFormat::Rgba16Float: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case TextureFormat::R8Unorm: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::Depth32Float: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    case TextureFormat::Rg8Uint: return {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE};
    case TextureFormat::R32Uint: return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// An address mode outside the switch falls back to clamp-to-edge.
GLenum gl_address(AddressMode m) {
  switch (m) {
    case AddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
    case AddressMode::Repeat: return GL_REPEAT;
    case AddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}

}  // namespace

// --- names ----------------------------------------------------------------------------------

std::string_view debug_name(Backend b) {
  // Each debug_name returns a string literal, and "?" for a value its switch does not list.
  switch (b) {
    case Backend::Vulkan: return "Vulkan";
    case Backend::Metal: return "Metal";
    case Backend::Dx12: return "Dx12";
    case Backend::Gl: return "Gl";
    case Backend::BrowserWebGpu: return "BrowserWebGpu";
  }
  return "?";
}
std::string_view debug_name(DeviceType t) {
  switch (t) {
    case DeviceType::Other: return "Other";
    case DeviceType::IntegratedGpu: return "IntegratedGpu";
    case DeviceType::DiscreteGpu: return "DiscreteGpu";
    case DeviceType::VirtualGpu: return "VirtualGpu";
    case DeviceType::Cpu: return "Cpu";
  }
  return "?";
}
std::string_view debug_name(PowerPreference p) {
  // Any value other than LowPower prints as HighPerformance. The next two functions make the same
  // two-way choice for memory hints and lost reasons.
  return p == PowerPreference::LowPower ? "LowPower" : "HighPerformance";
}
std::string_view debug_name(MemoryHints h) { return h == MemoryHints::Performance ? "Performance" : "MemoryUsage"; }
std::string_view debug_name(LostReason r) { return r == LostReason::Unknown ? "Unknown" : "Destroyed"; }
std::string_view debug_name(TextureFormat f) {
  switch (f) {
    case TextureFormat::Rgba8Unorm: return "Rgba8Unorm";
    case TextureFormat::Bgra8Unorm: return "Bgra8Unorm";
    case TextureFormat::Rgba8UnormSrgb: return "Rgba8UnormSrgb";
    case TextureFormat::Bgra8UnormSrgb: return "Bgra8UnormSrgb";
    case TextureFormat::Rgb10a2Unorm: return "Rgb10a2Unorm";
    case TextureFormat::Rgba16Float: return "Rgba16Float";
    case TextureFormat::R8Unorm: return "R8Unorm";
    case TextureFormat::Depth32Float: return "Depth32Float";
    case TextureFormat::Rg8Uint: return "Rg8Uint";
    case TextureFormat::R32Uint: return "R32Uint";
  }
  return "?";
}
// Bytes per texel as uploaded: R8Unorm 1, Rg8Uint 2, Rgba16Float 8, and 4 for every other format.
// That covers the 8-bit four-channel formats, the packed Rgb10a2Unorm, Depth32Float and R32Uint.
// write_texture derives its default row pitch from it.
std::uint32_t bytes_per_texel(TextureFormat f) {
  switch (f) {
    case TextureFormat::R8Unorm: return 1;
    case TextureFormat::Rg8Uint: return 2;
    case TextureFormat::Rgba16Float: return 8;
    default: return 4;
  }
}
// Example: {Bgra8Unorm, Rgba8Unorm} gives "[Bgra8Unorm, Rgba8Unorm]", and an empty span gives
// "[]".
std::string debug_list(std::span<const TextureFormat> formats) {
  std::string out = "[";
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i) out += ", ";
    out += debug_name(formats[i]);
  }
  return out + "]";
}
std::string_view debug_name(PresentMode m) {
  switch (m) {
    case PresentMode::AutoVsync: return "AutoVsync";
    case PresentMode::AutoNoVsync: return "AutoNoVsync";
    case PresentMode::Fifo: return "Fifo";
    case PresentMode::FifoRelaxed: return "FifoRelaxed";
    case PresentMode::Immediate: return "Immediate";
    case PresentMode::Mailbox: return "Mailbox";
  }
  return "?";
}
std::string_view debug_name(CompositeAlphaMode m) {
  switch (m) {
    case CompositeAlphaMode::Auto: return "Auto";
    case CompositeAlphaMode::Opaque: return "Opaque";
    case CompositeAlphaMode::PreMultiplied: return "PreMultiplied";
    case CompositeAlphaMode::PostMultiplied: return "PostMultiplied";
    case CompositeAlphaMode::Inherit: return "Inherit";
  }
  return "?";
}
std::string_view debug_name(AcquireStatus s) {
  switch (s) {
    case AcquireStatus::Success: return "Success";
    case AcquireStatus::Suboptimal: return "Suboptimal";
    case AcquireStatus::Timeout: return "Timeout";
    case AcquireStatus::Occluded: return "Occluded";
    case AcquireStatus::Outdated: return "Outdated";
    case AcquireStatus::Lost: return "Lost";
    case AcquireStatus::Validation: return "Validation";
  }
  return "?";
}

// Prefixes the message with its kind. A kind outside the switch returns the bare message.
std::string Error::display() const {
  switch (kind) {
    case ErrorFilter::Validation: return "Validation Error: " + message;
    case ErrorFilter::OutOfMemory: return "Out of Memory: " + message;
    case ErrorFilter::Internal: return "Internal Error: " + message;
  }
  return message;
}

// --- instance and adapter ------------------------------------------------------------------

std::shared_ptr<Instance> Instance::create(Backends backends, std::optional<DisplayHandle> display) {
  // An instance is always returned, even when EGL fails. The failure is kept in core->ok and
  // core->error; request_adapter then returns null and window surfaces are refused, while headless
  // surfaces still work.
  std::shared_ptr<Instance> inst(new Instance());
  inst->backends_ = backends;
  auto core = std::make_shared<InstanceCore>();
  inst->core_ = core;
  // EGL is opened whatever the set: surfaces can be made on any instance, while only a set with
  // OpenGL (the one back end of this layer) finds an adapter.
  const bool x11 = display && display->kind == DisplayHandle::Kind::X11 && display->native_display;
  // Only an X11 handle with a non-null display pointer gets an EGL display on X11, and it records
  // the Xlib display that make_window_surface needs. Every other case, headless included, opens a
  // surfaceless Mesa display that renders only off screen.
  if (x11) {
    core->x11_display = display->native_display;
    core->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, display->native_display, nullptr);
  } else {
    core->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  EGLint major = 0, minor = 0;
  // eglGetError reports whichever of the two steps failed, printed in hex.
  if (core->display == EGL_NO_DISPLAY || !eglInitialize(core->display, &major, &minor)) {
    core->error = fmt::format("EGL initialisation failed (0x{:x})", eglGetError());
    return inst;
  }
  // Either extension lets create_context skip eglChooseConfig. A null extension string counts as
  // having neither.
  const char* ext = eglQueryString(core->display, EGL_EXTENSIONS);
  core->no_config_context =
      has_extension(ext, "EGL_KHR_no_config_context") || has_extension(ext, "EGL_MESA_configless_context");
  // ok is set only after eglInitialize succeeds. request_adapter and window-surface creation both
  // refuse while it is false.
  core->ok = true;
  return inst;
}

// EGL displays are never terminated: every instance on the same display shares it.
Instance::~Instance() = default;

// Power preference, fallback flag and compatible surface are ignored: there is at most one
// adapter. A context is created and made current without a surface, then version, renderer and
// limits are read from it. That context is kept as spare_context for the first device. On each
// early return below, the Core's destructor destroys that context.
std::shared_ptr<Adapter> Instance::request_adapter(PowerPreference, bool, const Surface*) {
  if (!backends_.contains(Backend::Gl) || !core_->ok) return nullptr;
  auto ac = std::make_shared<Adapter::Core>();
  ac->instance = core_;
  ac->spare_context = create_context(*core_);
  if (ac->spare_context == EGL_NO_CONTEXT) return nullptr;
  make_current_raw(core_->display, ac->spare_context, EGL_NO_SURFACE);
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Versions compare as major*10+minor: 4.5 gives 45 and 4.6 gives 46, both accepted, while 3.3
  // gives 33 and returns no adapter.
  if (major * 10 + minor < 45) return nullptr;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ac->info.name = renderer ? renderer : "";
  ac->info.driver = version ? version : "";
  ac->info.backend = Backend::Gl;
  // A renderer string naming one of these software rasterizers marks the adapter as Cpu. Every
  // other renderer is reported as Other, since the GL strings read here do not tell integrated
  // from discrete GPUs.
  const bool software =
      ac->info.name.find("llvmpipe") != std::string::npos || ac->info.name.find("softpipe") != std::string::npos;
  ac->info.device_type = software ? DeviceType::Cpu : DeviceType::Other;
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  // GL's single texture-size limit also bounds 1D textures, so the 1D and 2D limits share it.
  ac->limits.max_texture_dimension_1d = ac->limits.max_texture_dimension_2d = static_cast<std::uint32_t>(v);
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &v);
  ac->limits.max_texture_dimension_3d = static_cast<std::uint32_t>(v);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &v);
  ac->limits.max_texture_array_layers = static_cast<std::uint32_t>(v);
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &v);
  ac->limits.max_uniform_buffer_binding_size = static_cast<std::uint32_t>(v);
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &v);
  // Color attachments are capped at 8 even when GL offers more.
  ac->limits.max_color_attachments = std::min<std::uint32_t>(8, static_cast<std::uint32_t>(v));
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &v);
  ac->limits.max_vertex_attributes = static_cast<std::uint32_t>(v);
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &v);
  // The uniform offset alignment is never below 256. A driver reporting 64 is given 256; one
  // reporting 512 keeps 512.
  ac->limits.min_uniform_buffer_offset_alignment = std::max<std::uint32_t>(256, static_cast<std::uint32_t>(v));
  return std::make_shared<Adapter>(ac);
}

// Headless windows need no working EGL. They use the window's script, or a fresh private one when
// the window carries none. Each call uses up one scripted failure while failing_creations is
// positive. Example: with failing_creations = 2, two calls fail with creation_error and the third
// succeeds, counting in surfaces_created. Other windows need an instance opened on an X11 display.
std::expected<std::unique_ptr<Surface>, Error> Instance::create_surface(const NativeWindow& window) {
  if (window.display.kind == DisplayHandle::Kind::Headless) {
    auto script = window.headless ? window.headless : testing::make_script();
    if (script->failing_creations > 0) {
      --script->failing_creations;
      return std::unexpected(Error{ErrorFilter::Validation, script->creation_error});
    }
    ++script->surfaces_created;
    return make_headless_surface(core_, script);
  }
  if (!core_->ok || !core_->x11_display)
    return std::unexpected(Error{ErrorFilter::Validation, "the instance was made without the window's display"});
  return make_window_surface(core_, window);
}

// Only a context still held here is destroyed, since request_device takes it by setting
// spare_context to EGL_NO_CONTEXT. If it is current on this thread it is unbound first, so the
// thread cache never names a destroyed context.
Adapter::Core::~Core() {
  if (spare_context != EGL_NO_CONTEXT) {
    if (tl_context == spare_context) make_current_raw(instance->display, EGL_NO_CONTEXT, EGL_NO_SURFACE);
    eglDestroyContext(instance->display, spare_context);
  }
}

AdapterInfo Adapter::get_info() const { return core_->info; }
Limits Adapter::limits() const { return core_->limits; }

// Five required limits are compared with the adapter's, and the first one asked above what the
// adapter has fails with a Validation error naming it. Vertex attributes, array layers and offset
// alignment are not compared. The device keeps the limits it asked for, not the adapter's, so
// make_texture bounds sizes by the requested values.
std::expected<Adapter::DeviceAndQueue, Error> Adapter::request_device(const DeviceDescriptor& desc) {
  const Limits& have = core_->limits;
  const Limits& want = desc.required_limits;
  auto refuse = [](std::string_view name, std::uint64_t asked, std::uint64_t allowed) {
    return std::unexpected(Error{ErrorFilter::Validation,
                                 fmt::format("limit '{}' value {} is better than allowed {}", name, asked, allowed)});
  };
  if (want.max_texture_dimension_1d > have.max_texture_dimension_1d)
    return refuse("max_texture_dimension_1d", want.max_texture_dimension_1d, have.max_texture_dimension_1d);
  if (want.max_texture_dimension_2d > have.max_texture_dimension_2d)
    return refuse("max_texture_dimension_2d", want.max_texture_dimension_2d, have.max_texture_dimension_2d);
  if (want.max_texture_dimension_3d > have.max_texture_dimension_3d)
    return refuse("max_texture_dimension_3d", want.max_texture_dimension_3d, have.max_texture_dimension_3d);
  if (want.max_uniform_buffer_binding_size > have.max_uniform_buffer_binding_size)
    return refuse("max_uniform_buffer_binding_size", want.max_uniform_buffer_binding_size,
                  have.max_uniform_buffer_binding_size);
  if (want.max_color_attachments > have.max_color_attachments)
    return refuse("max_color_attachments", want.max_color_attachments, have.max_color_attachments);

  auto dev = std::make_shared<detail::DeviceCore>();
  dev->id = next_device_id.fetch_add(1);
  dev->label = desc.label;
  dev->instance = core_->instance;
  dev->limits = want;
  dev->hints = desc.memory_hints;
  // The first device takes the adapter's spare context. std::exchange clears it so the adapter's
  // destructor cannot destroy a context the device now owns; later devices create their own.
  dev->context = core_->spare_context != EGL_NO_CONTEXT ? std::exchange(core_->spare_context, EGL_NO_CONTEXT)
                                                        : create_context(*core_->instance);
  if (dev->context == EGL_NO_CONTEXT)
    return std::unexpected(
        Error{ErrorFilter::Internal, fmt::format("eglCreateContext failed (0x{:x})", eglGetError())});
  // The setup below is state of this context, so the new context must be current first. Each
  // device runs it once, at creation.
  dev->make_current();
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  // GL holds dev.get() as a raw pointer. DeviceCore's destructor clears the callback before the
  // context goes away.
  glDebugMessageCallback(on_gl_debug, dev.get());
  // Row 0 at the top and depth 0..1, as the model has them.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Point-list pipelines size their points in the vertex stage.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glCreateFramebuffers(1, &dev->framebuffer);
  glCreateFramebuffers(1, &dev->read_framebuffer);
  // Rows are tightly packed for uploads and reads. With the default alignment of 4, an R8 texture
  // 3 texels wide would expect each row padded to 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Device and Queue share one DeviceCore, so errors, scopes and loss seen through either reach
  // the same state.
  return DeviceAndQueue{std::make_shared<Device>(dev), std::make_shared<Queue>(dev)};
}

// --- device core -----------------------------------------------------------------------------

namespace detail {

// If this surface is bound on this thread, the thread's context is rebound with no surface before
// the surface is destroyed. The make_current_raw cache then never names a dead surface.
WindowTarget::~WindowTarget() {
  if (surface == EGL_NO_SURFACE) return;
  if (tl_surface == surface) make_current_raw(instance->display, tl_context, EGL_NO_SURFACE);
  eglDestroySurface(instance->display, surface);
}

// Makes the context current so the framebuffers are deleted in it, and detaches the debug callback
// that points at this object. It then unbinds the context from the thread before destroying it.
// Textures, buffers, samplers and pipelines each hold a shared_ptr to this core, so all of them
// are gone before this runs.
DeviceCore::~DeviceCore() {
  make_current();
  glDebugMessageCallback(nullptr, nullptr);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteFramebuffers(1, &read_framebuffer);
  make_current_raw(instance->display, EGL_NO_CONTEXT, EGL_NO_SURFACE);
  eglDestroyContext(instance->display, context);
}

// Asking for no surface leaves an already-current context as it is, even with a window surface
// still bound. Asking for a surface, or switching to a different context, goes to
// make_current_raw, which skips only an exact repeat.
void DeviceCore::make_current(EGLSurface draw) {
  // Keep the window bound while staying on the same context: passes into textures do not care.
  if (draw == EGL_NO_SURFACE && tl_context == context && tl_display == instance->display) return;
  make_current_raw(instance->display, context, draw);
}

// Searches open scopes from the innermost outwards. The first one whose filter matches the error's
// kind takes it, keeping only its first error and dropping later ones. Example: with scopes
// [Validation, OutOfMemory], a Validation error passes the inner scope and lands in the outer one.
// With no matching scope, the uncaptured callback gets it, or it is printed through
// base::eprintln.
void DeviceCore::report(Error e) {
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    if (it->filter == e.kind) {
      if (!it->error) it->error = std::move(e);
      return;
    }
  }
  if (uncaptured_callback)
    uncaptured_callback(e);
  else
    base::eprintln(fmt::format("gpu: uncaptured error: {}", e.display()));
}

// The lost callback runs at most once per device: the first loss, whether from destroy, a context
// reset in submit, or lose_device, sets lost. Later losses return here, and a callback installed
// after the loss is never called.
void DeviceCore::lose(LostReason reason, std::string message) {
  if (lost) return;
  lost = true;
  if (lost_callback) lost_callback(reason, std::move(message));
}

GLenum gl_internal_format(TextureFormat f) { return gl_format(f).internal; }

// Always returns a core. When validation fails, it reports the error and returns a core with name
// 0. Multisampling allows only 4 samples on a 2D texture with one mip level and no
// texture-binding, storage or copy-destination usage. Sizes are bounded by the device's requested
// limits: the 3D limit for 3D textures, otherwise the 2D limit.
std::shared_ptr<TextureCore> make_texture(const std::shared_ptr<DeviceCore>& device, const TextureDescriptor& desc) {
  auto t = std::make_shared<TextureCore>();
  t->device = device;
  t->desc = desc;
  const Extent3d& s = desc.size;
  const std::uint32_t max = desc.dimension == TextureDimension::D3 ? device->limits.max_texture_dimension_3d
                                                                   : device->limits.max_texture_dimension_2d;
  if (desc.sample_count != 1 &&
      (desc.sample_count != 4 || desc.dimension != TextureDimension::D2 || desc.mip_level_count != 1 ||
       (desc.usage & (usage::kTextureBinding | usage::kStorageBinding | usage::kCopyDst)) != 0)) {
    device->report({ErrorFilter::Validation,
                    fmt::format("texture '{}': {} samples need a 2D texture of one mip level used as an attachment",
                                desc.label, desc.sample_count)});
    return t;
  }
  const bool too_deep = desc.dimension == TextureDimension::D3 && s.depth_or_array_layers > max;
  // Depth is bounded only for 3D textures. Example: with a 2D limit of 8192, 8192x1 passes and
  // 8193x1 is reported, while a 2D array's layer count is not checked here.
  if (s.width == 0 || s.height == 0 || s.depth_or_array_layers == 0 || s.width > max || s.height > max || too_deep) {
    device->report({ErrorFilter::Validation, fmt::format("texture '{}' of {}x{}x{} is empty or above the limit {}",
                                                         desc.label, s.width, s.height, s.depth_or_array_layers, max)});
    return t;  // an invalid texture: name 0, ignored by every later use
  }
  device->make_current();
  const GlFormat f = gl_format(desc.format);
  if (desc.dimension == TextureDimension::D3) {
    glCreateTextures(GL_TEXTURE_3D, 1, &t->name);
    glTextureStorage3D(t->name, static_cast<GLsizei>(desc.mip_level_count), f.internal, static_cast<GLsizei>(s.width),
                       static_cast<GLsizei>(s.height), static_cast<GLsizei>(s.depth_or_array_layers));
  } else if (desc.sample_count == 4) {
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &t->name);
    // GL_TRUE asks for fixed sample locations across the texture.
    glTextureStorage2DMultisample(t->name, 4, f.internal, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height),
                                  GL_TRUE);
  } else {
    glCreateTextures(GL_TEXTURE_2D, 1, &t->name);
    glTextureStorage2D(t->name, static_cast<GLsizei>(desc.mip_level_count), f.internal, static_cast<GLsizei>(s.width),
                       static_cast<GLsizei>(s.height));
  }
  // Integer textures are only complete with nearest filtering; they are read with exact texel
  // loads, which ignore the filter otherwise.
  if (desc.format == TextureFormat::Rg8Uint || desc.format == TextureFormat::R32Uint) {
    glTextureParameteri(t->name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(t->name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // The model promises zeroed texels before the first write (an atlas is filled piece by piece).
  if (desc.sample_count == 1)
    for (std::uint32_t level = 0; level < desc.mip_level_count; ++level)
      glClearTexImage(t->name, static_cast<GLint>(level), f.format, f.type, nullptr);
  // The label names the texture in GL debug messages and tools.
  if (!desc.label.empty())
    glObjectLabel(GL_TEXTURE, t->name, static_cast<GLsizei>(desc.label.size()), desc.label.data());
  return t;
}

// A texture with name 0 never reached GL, so there is nothing to delete. Otherwise the owning
// device's context must be current, since GL names belong to that context; the same rule holds for
// the buffers and samplers below.
TextureCore::~TextureCore() {
  if (name == 0) return;
  device->make_current();
  glDeleteTextures(1, &name);
}
BufferCore::~BufferCore() {
  if (name == 0) return;
  device->make_current();
  glDeleteBuffers(1, &name);
}
SamplerCore::~SamplerCore() {
  if (name == 0) return;
  device->make_current();
  glDeleteSamplers(1, &name);
}
// Unlike the destructors above, this one makes the context current even for a pipeline that failed
// before its program or vao existed. Zero names are skipped.
PipelineCore::~PipelineCore() {
  device->make_current();
  if (program) glDeleteProgram(program);
  if (vao) glDeleteVertexArrays(1, &vao);
}

// Reads mip 0 as 8-bit RGBA into width*height*4 bytes. Window textures are read from their EGL
// surface's back buffer, and other textures through glGetTextureImage. Invalid and multisampled
// textures come back as the zero-filled buffer.
std::vector<std::uint8_t> read_rgba8(const std::shared_ptr<DeviceCore>& device, const TextureCore& t) {
  const std::uint32_t w = t.desc.size.width, h = t.desc.size.height;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  if (t.window) {
    // The default framebuffer keeps row 0 at the bottom.
    device->make_current(t.window->surface);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // The rows are flipped in place to put row 0 at the top. Example: h = 5 swaps rows 0 and 4 and
    // rows 1 and 3 and leaves row 2; h = 1 swaps nothing.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (std::uint32_t y = 0; y < h / 2; ++y) {
      std::uint8_t* a = out.data() + y * row;
      std::uint8_t* b = out.data() + (h - 1 - y) * row;
      std::memcpy(tmp.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, tmp.data(), row);
    }
    return out;
  }
  if (t.name == 0 || t.desc.sample_count != 1) return out;  // multisampled textures are read through a resolve
  device->make_current();
  // Passing out.size() bounds how many bytes GL may write.
  glGetTextureImage(t.name, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(out.size()), out.data());
  return out;
}

}  // namespace detail

// --- device ----------------------------------------------------------------------------------

std::uint64_t Device::id() const { return core_->id; }
const std::string& Device::label() const { return core_->label; }
const Limits& Device::limits() const { return core_->limits; }
MemoryHints Device::memory_hints() const { return core_->hints; }
bool Device::is_lost() const { return core_->lost; }

Texture Device::create_texture(const TextureDescriptor& desc) { return Texture(detail::make_texture(core_, desc)); }

// A zero or over-limit size reports a Validation error and returns a buffer with name 0.
// write_buffer then skips that buffer, and read_buffer refuses it. Valid buffers get immutable
// storage that allows sub-data updates and read mapping, whatever usage was asked for.
Buffer Device::create_buffer(const BufferDescriptor& desc) {
  auto b = std::make_shared<detail::BufferCore>();
  b->device = core_;
  b->desc = desc;
  if (desc.size == 0 || desc.size > core_->limits.max_buffer_size) {
    core_->report(
        {ErrorFilter::Validation, fmt::format("buffer '{}' of {} bytes is empty or too large", desc.label, desc.size)});
    return Buffer{b};
  }
  core_->make_current();
  glCreateBuffers(1, &b->name);
  glNamedBufferStorage(b->name, static_cast<GLsizeiptr>(desc.size), nullptr, GL_DYNAMIC_STORAGE_BIT | GL_MAP_READ_BIT);
  return Buffer{b};
}

// Min and mip filters combine into one GL value. Example: linear min with nearest mip gives
// GL_LINEAR_MIPMAP_NEAREST, and nearest min with linear mip gives GL_NEAREST_MIPMAP_LINEAR. Unlike
// textures and buffers, samplers are not validated here and always get a GL name.
Sampler Device::create_sampler(const SamplerDescriptor& d) {
  auto s = std::make_shared<detail::SamplerCore>();
  s->device = core_;
  core_->make_current();
  glCreateSamplers(1, &s->name);
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl_address(d.address_mode_u)));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl_address(d.address_mode_v)));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl_address(d.address_mode_w)));
  glSamplerParameteri(s->name, GL_TEXTURE_MAG_FILTER, d.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
  const bool lin = d.min_filter == FilterMode::Linear, mip = d.mipmap_filter == FilterMode::Linear;
  glSamplerParameteri(s->name, GL_TEXTURE_MIN_FILTER,
                      lin ? (mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                          : (mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
  glSamplerParameterf(s->name, GL_TEXTURE_MIN_LOD, d.lod_min_clamp);
  glSamplerParameterf(s->name, GL_TEXTURE_MAX_LOD, d.lod_max_clamp);
  return Sampler{s};
}

// A shader module only stores label and source. Compilation happens per stage in
// create_render_pipeline, which prefixes the source.
ShaderModule Device::create_shader_module(std::string_view label, std::string_view glsl) {
  return ShaderModule{std::make_shared<detail::ShaderCore>(detail::ShaderCore{std::string(label), std::string(glsl)})};
}

// Layouts are copied into a shared core, and no GL object is made for them.
BindGroupLayout Device::create_bind_group_layout(std::string_view label, std::vector<BindGroupLayoutEntry> entries) {
  return BindGroupLayout{std::make_shared<detail::BindGroupLayoutCore>(
      detail::BindGroupLayoutCore{std::string(label), std::move(entries)})};
}

// Reports a missing layout, and each entry whose binding number the layout does not list. The
// group is returned either way, with its entries as given. Resource kinds are not compared with
// the layout here.
BindGroup Device::create_bind_group(const BindGroupDescriptor& desc) {
  auto g = std::make_shared<detail::BindGroupCore>();
  g->layout = desc.layout.core;
  g->entries = desc.entries;
  if (!g->layout) {
    core_->report({ErrorFilter::Validation, fmt::format("bind group '{}' has no layout", desc.label)});
    return BindGroup{g};
  }
  for (const auto& e : desc.entries) {
    const auto it = std::find_if(g->layout->entries.begin(), g->layout->entries.end(),
                                 [&](const BindGroupLayoutEntry& l) { return l.binding == e.binding; });
    if (it == g->layout->entries.end())
      core_->report({ErrorFilter::Validation,
                     fmt::format("bind group '{}': binding {} is not in its layout", desc.label, e.binding)});
  }
  return BindGroup{g};
}

namespace {

// Prepends a header so one source can hold both stages: GLSL 4.50 core, VERTEX or FRAGMENT defined
// to 1, and the entry point renamed to main. It then resets the line counter, so compiler messages
// number lines of the module's own source. Example: entry "vs_main" gives "#define vs_main main",
// so vs_main compiles as main. On failure it fills log, deletes the shader and returns 0.
GLuint compile_stage(detail::DeviceCore& dev, GLenum stage, const detail::ShaderCore& m, const std::string& entry,
                     std::string& log) {
  const std::string head = fmt::format("#version 450 core\n#define {} 1\n#define {} main\n#line 1\n",
                                       stage == GL_VERTEX_SHADER ? "VERTEX" : "FRAGMENT", entry);
  const std::string src = head + m.source;
  const char* p = src.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // GL writes at most 2047 characters of the info log plus its terminator.
    char buf[2048] = {};
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log = fmt::format("shader '{}' ({}) does not compile: {}", m.label, entry, buf);
    glDeleteShader(s);
    (void)dev;
    return 0;
  }
  return s;
}

}  // namespace

// Always returns a pipeline; each failure reports one Validation error and leaves program at 0. A
// wrong depth format is reported but the build goes on. A sample count other than 1 or 4, a
// missing module, a compile error or a link error each stop the build.
RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& d) {
  auto p = std::make_shared<detail::PipelineCore>();
  p->device = core_;
  p->label = d.label;
  p->targets = d.targets;
  p->depth = d.depth_stencil;
  if (d.depth_stencil && d.depth_stencil->format != TextureFormat::Depth32Float)
    core_->report({ErrorFilter::Validation, fmt::format("pipeline '{}': depth format {} is not a depth format", d.label,
                                                        debug_name(d.depth_stencil->format))});
  p->sample_count = d.sample_count;
  if (d.sample_count != 1 && d.sample_count != 4) {
    core_->report({ErrorFilter::Validation, fmt::format("pipeline '{}': {} samples", d.label, d.sample_count)});
    return RenderPipeline{p};
  }
  // Any topology not listed here, TriangleList included, becomes GL_TRIANGLES.
  p->topology = d.topology == PrimitiveTopology::LineList        ? GL_LINES
                : d.topology == PrimitiveTopology::TriangleStrip ? GL_TRIANGLE_STRIP
                : d.topology == PrimitiveTopology::PointList     ? GL_POINTS
                                                                 : GL_TRIANGLES;
  if (!d.vertex_module.core || !d.fragment_module.core) {
    core_->report({ErrorFilter::Validation, fmt::format("pipeline '{}' lacks a shader module", d.label)});
    return RenderPipeline{p};
  }
  core_->make_current();
  std::string log;
  GLuint vs = compile_stage(*core_, GL_VERTEX_SHADER, *d.vertex_module.core, d.vertex_entry, log);
  // The fragment stage is compiled only when the vertex stage compiled, so log holds the first
  // failure's message.
  GLuint fs = vs ? compile_stage(*core_, GL_FRAGMENT_SHADER, *d.fragment_module.core, d.fragment_entry, log) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    core_->report({ErrorFilter::Validation, log});
    return RenderPipeline{p};
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Linked shaders can be deleted right away; GL keeps them while they stay attached to the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
    glDeleteProgram(prog);
    core_->report({ErrorFilter::Validation, fmt::format("pipeline '{}' does not link: {}", d.label, buf)});
    return RenderPipeline{p};
  }
  p->program = prog;
  glCreateVertexArrays(1, &p->vao);
  // Each vertex buffer slot becomes the VAO binding index of the same number, with its stride
  // stored in strides by slot. Instance stepping sets a divisor of 1, so the attribute advances
  // once per instance.
  for (std::size_t slot = 0; slot < d.vertex_buffers.size(); ++slot) {
    const auto& vb = d.vertex_buffers[slot];
    p->strides.push_back(vb.array_stride);
    glVertexArrayBindingDivisor(p->vao, static_cast<GLuint>(slot), vb.step_mode == VertexStepMode::Instance ? 1 : 0);
    for (const auto& a : vb.attributes) {
      // Formats become float component counts: Float32 is 1, Float32x2 2, Float32x3 3, and any
      // other format 4.
      const GLint n = a.format == VertexFormat::Float32     ? 1
                      : a.format == VertexFormat::Float32x2 ? 2
                      : a.format == VertexFormat::Float32x3 ? 3
                                                            : 4;
      glEnableVertexArrayAttrib(p->vao, a.shader_location);
      glVertexArrayAttribFormat(p->vao, a.shader_location, n, GL_FLOAT, GL_FALSE, static_cast<GLuint>(a.offset));
      glVertexArrayAttribBinding(p->vao, a.shader_location, static_cast<GLuint>(slot));
    }
  }
  return RenderPipeline{p};
}

// The encoder only records device and label; nothing touches GL here.
CommandEncoder Device::create_command_encoder(std::string_view label) {
  CommandEncoder e;
  e.device_ = core_;
  e.label_ = std::string(label);
  return e;
}

// Scopes form a stack, which report searches from the top.
void Device::push_error_scope(ErrorFilter filter) { core_->scopes.push_back({filter, std::nullopt}); }

// Popping with no open scope reports that as an error, which goes to the uncaptured handler since
// no scope is open, and returns no error.
std::optional<Error> Device::pop_error_scope() {
  if (core_->scopes.empty()) {
    core_->report({ErrorFilter::Validation, "pop_error_scope without an open scope"});
    return std::nullopt;
  }
  auto e = std::move(core_->scopes.back().error);
  core_->scopes.pop_back();
  return e;
}

void Device::set_device_lost_callback(std::function<void(LostReason, std::string)> cb) {
  core_->lost_callback = std::move(cb);
}
void Device::on_uncaptured_error(std::function<void(const Error&)> cb) { core_->uncaptured_callback = std::move(cb); }
// destroy only marks the device lost and runs the callback. GL objects stay until the last holder
// of the core lets it go.
void Device::destroy() { core_->lose(LostReason::Destroyed, "device destroyed"); }

void testing::lose_device(const Device& device, std::string message) {
  device.core()->lose(LostReason::Unknown, std::move(message));
}

// --- textures --------------------------------------------------------------------------------

TextureView Texture::create_view() const { return TextureView(core_); }
std::uint32_t Texture::width() const { return core_->desc.size.width; }
std::uint32_t Texture::height() const { return core_->desc.size.height; }
TextureFormat Texture::format() const { return core_->desc.format; }
std::uint32_t Texture::usage() const { return core_->desc.usage; }
std::uint64_t Buffer::size() const { return core->desc.size; }

// --- queue -----------------------------------------------------------------------------------

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) {
  // A missing or invalid buffer is skipped quietly, since its creation already reported. Example:
  // a 256-byte buffer accepts 16 bytes at offset 240 (240+16 = 256) but rejects 16 bytes at 241.
  if (!buffer.core || buffer.core->name == 0) return;
  if (offset + data.size() > buffer.core->desc.size) {
    core_->report(
        {ErrorFilter::Validation, fmt::format("write_buffer of {} bytes at {} overruns '{}' ({} bytes)", data.size(),
                                              offset, buffer.core->desc.label, buffer.core->desc.size)});
    return;
  }
  core_->make_current();
  glNamedBufferSubData(buffer.core->name, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()),
                       data.data());
}

// data_order lets the bytes come in another order than the texture's format, and its texel size
// sets the pitch. A zero bytes_per_row or rows_per_image means tightly packed. need is the byte
// just past the last texel read: offset, whole images for all layers but the last, whole rows for
// all rows but the last, then one row of texels. Example: a 4x2x1 Rgba8 copy has row 16 and need
// 0+0+16+16 = 32.
void Queue::write_texture(const TexelCopyTexture& dst, std::span<const std::byte> data,
                          const TexelCopyBufferLayout& layout, Extent3d size) {
  const auto& t = dst.texture.core();
  if (!t || t->name == 0) return;
  if (!(t->desc.usage & usage::kCopyDst)) {
    core_->report({ErrorFilter::Validation, fmt::format("write_texture into '{}' without COPY_DST", t->desc.label)});
    return;
  }
  const TextureFormat order = layout.data_order.value_or(t->desc.format);
  const std::uint32_t bpp = bytes_per_texel(order);
  const std::uint32_t row = layout.bytes_per_row ? layout.bytes_per_row : size.width * bpp;
  const std::uint32_t rows = layout.rows_per_image ? layout.rows_per_image : size.height;
  const std::uint64_t need = layout.offset + static_cast<std::uint64_t>(row) * rows * (size.depth_or_array_layers - 1) +
                             static_cast<std::uint64_t>(row) * (size.height - 1) + size.width * bpp;
  // An empty copy returns without reporting anything.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
  // The pitch must be a whole number of texels and at least the copy's width, because GL takes it
  // as a row length in texels.
  if (row % bpp != 0 || row < size.width * bpp || need > data.size() || dst.x + size.width > t->desc.size.width ||
      dst.y + size.height > t->desc.size.height ||
      dst.z + size.depth_or_array_layers > t->desc.size.depth_or_array_layers) {
    core_->report(
        {ErrorFilter::Validation, fmt::format("write_texture of {}x{} into '{}' does not fit the data or the texture",
                                              size.width, size.height, t->desc.label)});
    return;
  }
  core_->make_current();
  const GlFormat f = gl_format(order);
  // Example: a 20-byte pitch with 4-byte texels gives a row length of 5.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(row / bpp));
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(rows));
  const auto* p = data.data() + layout.offset;
  if (t->desc.dimension == TextureDimension::D3)
    glTextureSubImage3D(t->name, static_cast<GLint>(dst.mip_level), static_cast<GLint>(dst.x),
                        static_cast<GLint>(dst.y), static_cast<GLint>(dst.z), static_cast<GLsizei>(size.width),
                        static_cast<GLsizei>(size.height), static_cast<GLsizei>(size.depth_or_array_layers), f.format,
                        f.type, p);
  else
    glTextureSubImage2D(t->name, static_cast<GLint>(dst.mip_level), static_cast<GLint>(dst.x),
                        static_cast<GLint>(dst.y), static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                        f.format, f.type, p);
  // Unpack state belongs to the context, so it is reset for every later upload that expects
  // tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
}

// Recorded commands run now, in order, on the device's context. A lost device returns at once and
// leaves them unrun in the command buffer. glFlush sends the work without waiting. A reset that GL
// then reports marks the device lost with reason Unknown.
void Queue::submit(CommandBuffer&& commands) {
  if (core_->lost) return;
  core_->make_current();
  for (auto& c : commands.commands_) c();
  commands.commands_.clear();
  glFlush();
  if (glGetGraphicsResetStatus() != GL_NO_ERROR) core_->lose(LostReason::Unknown, "the GL context was reset");
}

// glFinish blocks until all work submitted on this context is done.
void Queue::wait_idle() {
  core_->make_current();
  glFinish();
}

// Failures are returned, not reported, and are checked in order: no buffer, lost device, no
// MAP_READ usage, no storage. The whole buffer is read at once, without a separate mapping step.
std::expected<std::vector<std::uint8_t>, std::string> Queue::read_buffer(const Buffer& buffer) {
  const auto& b = buffer.core;
  if (!b) return std::unexpected(std::string("no buffer"));
  if (core_->lost) return std::unexpected(fmt::format("buffer '{}': the device is lost", b->desc.label));
  if (!(b->desc.usage & usage::kMapRead))
    return std::unexpected(fmt::format("buffer '{}' was not created for MAP_READ", b->desc.label));
  if (!b->name) return std::unexpected(fmt::format("buffer '{}' has no storage", b->desc.label));
  core_->make_current();
  std::vector<std::uint8_t> out(b->desc.size);
  glGetNamedBufferSubData(b->name, 0, static_cast<GLsizeiptr>(out.size()), out.data());
  return out;
}

// A texture with no core gives an empty vector. Otherwise read_rgba8 decides which sources give
// zeroes.
std::vector<std::uint8_t> Queue::read_texture_rgba8(const Texture& texture) {
  if (!texture.core()) return {};
  return detail::read_rgba8(core_, *texture.core());
}

}  // namespace gpu
