#pragma once
// The objects behind the handles. EGL's X11 headers are kept out (EGL_NO_X11): Xlib's macros
// (Success, None, Status) would collide with ours; the X11 calls live in x11.cpp.
#define EGL_NO_X11 1
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu/testing.hpp"

namespace gpu {

struct InstanceCore {
  EGLDisplay display = EGL_NO_DISPLAY;
  void* x11_display = nullptr;  // Display*, when windows can be presented
  bool ok = false;
  bool no_config_context = false;
  std::string error;
};

struct Adapter::Core {
  std::shared_ptr<InstanceCore> instance;
  EGLContext spare_context = EGL_NO_CONTEXT;  // made to ask GL what it offers; the first device takes it
  AdapterInfo info;
  Limits limits;
  ~Core();
};

namespace detail {

// One EGL surface of a window; textures of the window's swapchain keep it alive.
struct WindowTarget {
  std::shared_ptr<InstanceCore> instance;
  EGLSurface surface = EGL_NO_SURFACE;
  ~WindowTarget();
};

struct DeviceCore {
  std::uint64_t id = 0;
  std::string label;
  std::shared_ptr<InstanceCore> instance;
  EGLContext context = EGL_NO_CONTEXT;
  Limits limits;
  MemoryHints hints = MemoryHints::Performance;
  GLuint framebuffer = 0;  // attachments are bound per pass
  GLuint read_framebuffer = 0;

  struct Scope {
    ErrorFilter filter;
    std::optional<Error> error;
  };
  std::vector<Scope> scopes;
  std::function<void(LostReason, std::string)> lost_callback;
  std::function<void(const Error&)> uncaptured_callback;
  bool lost = false;

  ~DeviceCore();
  // Makes this device's context current on the calling thread; with a window target, drawing
  // to the default framebuffer goes to that window.
  void make_current(EGLSurface draw = EGL_NO_SURFACE);
  void report(Error e);
  void lose(LostReason reason, std::string message);
};

struct TextureCore {
  std::shared_ptr<DeviceCore> device;
  TextureDescriptor desc;
  GLuint name = 0;
  std::shared_ptr<WindowTarget> window;  // the default framebuffer of a window
  ~TextureCore();
};

struct BufferCore {
  std::shared_ptr<DeviceCore> device;
  BufferDescriptor desc;
  GLuint name = 0;
  ~BufferCore();
};

struct SamplerCore {
  std::shared_ptr<DeviceCore> device;
  GLuint name = 0;
  ~SamplerCore();
};

struct ShaderCore {
  std::string label;
  std::string source;
};

struct BindGroupLayoutCore {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

struct BindGroupCore {
  std::shared_ptr<BindGroupLayoutCore> layout;
  std::vector<BindGroupEntry> entries;
};

struct PipelineCore {
  std::shared_ptr<DeviceCore> device;
  std::string label;
  GLuint program = 0;
  GLuint vao = 0;
  std::vector<std::uint64_t> strides;
  std::vector<ColorTargetState> targets;
  GLenum topology = GL_TRIANGLES;
  std::optional<DepthStencilState> depth;
  std::uint32_t sample_count = 1;
  ~PipelineCore();
};

struct SurfaceTextureCore {
  std::function<void()> on_discard;
  bool presented = false;
  ~SurfaceTextureCore() {
    if (!presented && on_discard) on_discard();
  }
};

GLenum gl_internal_format(TextureFormat f);
std::shared_ptr<TextureCore> make_texture(const std::shared_ptr<DeviceCore>& device, const TextureDescriptor& desc);
std::vector<std::uint8_t> read_rgba8(const std::shared_ptr<DeviceCore>& device, const TextureCore& texture);

}  // namespace detail

std::unique_ptr<Surface> make_headless_surface(std::shared_ptr<InstanceCore> instance,
                                               std::shared_ptr<testing::HeadlessScript> script);
std::expected<std::unique_ptr<Surface>, Error> make_window_surface(std::shared_ptr<InstanceCore> instance,
                                                                   const NativeWindow& window);

// x11.cpp: none when the window does not exist (any more).
std::optional<unsigned long> x11_visual_of(void* display, std::uintptr_t window);

}  // namespace gpu
