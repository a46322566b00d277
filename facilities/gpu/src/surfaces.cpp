// Presentable surfaces: a window's EGL surface (its default framebuffer is the swapchain
// texture) and the scripted headless surface of gpu::testing.
#include <fmt/format.h>

#include <algorithm>

#include "core.hpp"

namespace gpu {

namespace {

// Runs the checks in a fixed order and stops at the first failure, writing its message into why;
// on success why is left untouched. Size comes first, so a 0x4 request reports "surface size 0x4
// is empty" even when its format is also unsupported.
bool valid_configuration(const SurfaceCapabilities& caps, const SurfaceConfiguration& c, std::string& why) {
  if (c.width == 0 || c.height == 0) {
    why = fmt::format("surface size {}x{} is empty", c.width, c.height);
    return false;
  }
  if (std::find(caps.formats.begin(), caps.formats.end(), c.format) == caps.formats.end()) {
    why = fmt::format("surface format {} is not among {}", debug_name(c.format), debug_list(caps.formats));
    return false;
  }
  // AutoVsync and AutoNoVsync pass even when the capability list does not name them, so a surface
  // that offers only Fifo still accepts them.
  if (std::find(caps.present_modes.begin(), caps.present_modes.end(), c.present_mode) == caps.present_modes.end() &&
      c.present_mode != PresentMode::AutoVsync && c.present_mode != PresentMode::AutoNoVsync) {
    why = fmt::format("present mode {} is not supported", debug_name(c.present_mode));
    return false;
  }
  // Auto alpha is accepted without consulting the list; any other alpha mode must appear in it.
  if (c.alpha_mode != CompositeAlphaMode::Auto &&
      std::find(caps.alpha_modes.begin(), caps.alpha_modes.end(), c.alpha_mode) == caps.alpha_modes.end()) {
    why = fmt::format("alpha mode {} is not supported", debug_name(c.alpha_mode));
    return false;
  }
  return true;
}

// The script is shared with the test that made it, so every counter, record and queued status
// changed here can be seen from the test side. The capabilities come straight from the script's
// lists.
class HeadlessSurface final : public Surface {
 public:
  HeadlessSurface(std::shared_ptr<InstanceCore> inst, std::shared_ptr<testing::HeadlessScript> script)
      : instance_(std::move(inst)), script_(std::move(script)) {}

  SurfaceCapabilities capabilities(const Adapter&) const override {
    return {script_->formats, script_->present_modes, script_->alpha_modes};
  }

  void configure(const Device& device, const SurfaceConfiguration& config) override {
    // A scripted refusal is used up before any validation and leaves the earlier device,
    // configuration and backing texture in place. So failing_configures = 1 makes the first call
    // fail and the second one proceed.
    if (script_->failing_configures > 0) {
      --script_->failing_configures;
      device.core()->report({ErrorFilter::Validation, "surface configuration refused (scripted)"});
      return;
    }
    std::string why;
    // The adapter is ignored by capabilities(), so a null Adapter serves here.
    if (!valid_configuration(capabilities(Adapter(nullptr)), config, why)) {
      device.core()->report({ErrorFilter::Validation, why});
      return;
    }
    // State is replaced only after validation passes. Each successful configure allocates a new
    // backing texture at the requested size and appends the configuration to the script's record,
    // which refused calls never reach.
    device_ = device.core();
    config_ = config;
    backing_ = detail::make_texture(
        device_, TextureDescriptor{"headless-swapchain",
                                   {config.width, config.height, 1},
                                   1,
                                   1,
                                   TextureDimension::D2,
                                   config.format,
                                   usage::kRenderAttachment | usage::kCopySrc | usage::kTextureBinding});
    script_->configurations.push_back(config);
  }

  // Each call takes at most one scripted status from the front of the queue; an empty queue means
  // Success. A scripted status is used up even when the surface is unconfigured, because the queue
  // is read before config_ is checked.
  AcquireResult get_current_texture() override {
    AcquireStatus status = AcquireStatus::Success;
    if (!script_->acquisitions.empty()) {
      status = script_->acquisitions.front();
      script_->acquisitions.pop_front();
    }
    // Only Success and Suboptimal hand out a texture; every other scripted status returns none.
    if (status != AcquireStatus::Success && status != AcquireStatus::Suboptimal) return {status, std::nullopt};
    if (!config_) return {AcquireStatus::Validation, std::nullopt};
    auto core = std::make_shared<detail::SurfaceTextureCore>();
    // The lambda captures its own copy of the script pointer, so the counter it bumps stays valid
    // even if the surface goes away first.
    core->on_discard = [s = script_] { ++s->discarded; };
    // Every acquisition wraps the same backing texture; only the SurfaceTextureCore is new for
    // each call.
    return {status, SurfaceTexture{Texture(backing_), core}};
  }

  void present(SurfaceTexture&& st) override {
    // The frame is marked presented before the early returns, so a present that is ignored still
    // counts as presented rather than discarded.
    if (st.core) st.core->presented = true;
    if (!device_ || !st.texture) return;
    ++script_->presents;
    // A present is counted only when the surface has been configured and the texture is non-empty.
    // The pixel read-back is optional and replaces last_presented.
    if (!script_->read_back_presented) return;
    testing::PresentedFrame f;
    f.width = st.texture.width();
    f.height = st.texture.height();
    f.rgba = detail::read_rgba8(device_, *st.texture.core());
    script_->last_presented = std::move(f);
  }

 private:
  std::shared_ptr<InstanceCore> instance_;
  std::shared_ptr<testing::HeadlessScript> script_;
  std::shared_ptr<detail::DeviceCore> device_;
  std::optional<SurfaceConfiguration> config_;
  std::shared_ptr<detail::TextureCore> backing_;
};

// The capabilities are fixed: two 8-bit formats, Fifo always, Immediate only when the chosen EGL
// config allows a swap interval of 0, and Opaque alpha.
class WindowEglSurface final : public Surface {
 public:
  WindowEglSurface(std::shared_ptr<detail::WindowTarget> target, bool immediate)
      : target_(std::move(target)), immediate_(immediate) {}

  SurfaceCapabilities capabilities(const Adapter&) const override {
    SurfaceCapabilities c;
    c.formats = {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm};
    c.present_modes = {PresentMode::Fifo};
    if (immediate_) c.present_modes.push_back(PresentMode::Immediate);
    c.alpha_modes = {CompositeAlphaMode::Opaque};
    return c;
  }

  void configure(const Device& device, const SurfaceConfiguration& config) override {
    std::string why;
    if (!valid_configuration(capabilities(Adapter(nullptr)), config, why)) {
      device.core()->report({ErrorFilter::Validation, why});
      return;
    }
    device_ = device.core();
    config_ = config;
    // eglSwapInterval acts on the surface bound to the current context, so the window surface must
    // be made current first. Immediate maps to interval 0; Fifo and both Auto modes map to 1.
    device_->make_current(target_->surface);
    eglSwapInterval(target_->instance->display, config.present_mode == PresentMode::Immediate ? 0 : 1);
  }

  // Once the surface is configured, every acquisition succeeds. It builds a fresh TextureCore that
  // carries the window target instead of storage, sized and formatted from the configuration and
  // usable only as a render attachment.
  AcquireResult get_current_texture() override {
    if (!config_) return {AcquireStatus::Validation, std::nullopt};
    auto t = std::make_shared<detail::TextureCore>();
    t->device = device_;
    t->window = target_;
    t->desc = TextureDescriptor{
        "window-swapchain",      {config_->width, config_->height, 1}, 1, 1, TextureDimension::D2, config_->format,
        usage::kRenderAttachment};
    return {AcquireStatus::Success, SurfaceTexture{Texture(t), std::make_shared<detail::SurfaceTextureCore>()}};
  }

  void present(SurfaceTexture&& st) override {
    if (st.core) st.core->presented = true;
    if (!device_) return;
    device_->make_current(target_->surface);
    // eglGetError is called only when the swap fails, because of the short-circuit. Only
    // EGL_CONTEXT_LOST marks the device lost; any other swap failure is ignored.
    if (!eglSwapBuffers(target_->instance->display, target_->surface) && eglGetError() == EGL_CONTEXT_LOST)
      device_->lose(LostReason::Unknown, "EGL context lost at presentation");
  }

 private:
  std::shared_ptr<detail::WindowTarget> target_;
  bool immediate_;
  std::shared_ptr<detail::DeviceCore> device_;
  std::optional<SurfaceConfiguration> config_;
};

}  // namespace

std::unique_ptr<Surface> make_headless_surface(std::shared_ptr<InstanceCore> instance,
                                               std::shared_ptr<testing::HeadlessScript> script) {
  return std::make_unique<HeadlessSurface>(std::move(instance), std::move(script));
}

// The window is checked first, then a config is chosen, then the EGL surface is created. The
// minimum swap interval of the chosen config decides whether Immediate is offered.
std::expected<std::unique_ptr<Surface>, Error> make_window_surface(std::shared_ptr<InstanceCore> instance,
                                                                   const NativeWindow& window) {
  // The driver crashes making a surface for a window that is gone (destroyed by another client
  // before this point): that is an error of ours instead.
  const auto visual = x11_visual_of(instance->x11_display, window.native_window);
  // x11_visual_of returns nullopt when XGetWindowAttributes fails, which is taken to mean the
  // window is gone.
  if (!visual) return std::unexpected(Error{ErrorFilter::Validation, "the window no longer exists"});
  const EGLint want[] = {EGL_SURFACE_TYPE,
                         EGL_WINDOW_BIT,
                         EGL_RENDERABLE_TYPE,
                         EGL_OPENGL_BIT,
                         EGL_RED_SIZE,
                         8,
                         EGL_GREEN_SIZE,
                         8,
                         EGL_BLUE_SIZE,
                         8,
                         EGL_NONE};
  // At most 64 matching configs are inspected, and eglChooseConfig never reports more than the
  // array holds.
  EGLConfig configs[64];
  EGLint n = 0;
  if (!eglChooseConfig(instance->display, want, configs, 64, &n) || n < 1)
    return std::unexpected(Error{ErrorFilter::Validation, "no EGL configuration can draw to windows"});
  // If no config's native visual equals the window's visual, the first match is used.
  EGLConfig chosen = configs[0];
  for (EGLint i = 0; i < n; ++i) {
    EGLint id = 0;
    eglGetConfigAttrib(instance->display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
    if (static_cast<unsigned long>(id) == *visual) {
      chosen = configs[i];
      break;
    }
  }
  EGLAttrib xid = static_cast<EGLAttrib>(window.native_window);
  (void)xid;
  // The platform entry point takes a pointer to the native window handle, so the id is copied into
  // an unsigned long and its address is passed.
  auto native = static_cast<unsigned long>(window.native_window);
  EGLSurface s = eglCreatePlatformWindowSurfaceEXT(instance->display, chosen, &native, nullptr);
  if (s == EGL_NO_SURFACE)
    return std::unexpected(
        Error{ErrorFilter::Validation, fmt::format("eglCreatePlatformWindowSurface failed (0x{:x})", eglGetError())});
  auto target = std::make_shared<detail::WindowTarget>();
  target->instance = instance;
  target->surface = s;
  // If the query fails, min_interval stays 1 and Immediate is not offered.
  EGLint min_interval = 1;
  eglGetConfigAttrib(instance->display, chosen, EGL_MIN_SWAP_INTERVAL, &min_interval);
  return std::make_unique<WindowEglSurface>(std::move(target), min_interval == 0);
}

}  // namespace gpu
