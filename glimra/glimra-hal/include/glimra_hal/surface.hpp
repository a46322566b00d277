#pragma once
// Presentable surfaces: the acquired Frame, SurfaceError, WindowSurface (a toolkit window) and
// RawSurface (raw handles, label "layer"). Both compose into intermediate textures of their own
// and copy the picture onto the swapchain texture at presentation; they choose format and present
// mode from the surface's capabilities and the environment, repair outdated or lost swapchains,
// and turn what they cannot repair into DeviceLost so the caller rebuilds the stack.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "glimra_hal/hal.hpp"

namespace glimra_hal {

struct Frame {
  gpu::SurfaceTexture texture;
  gpu::TextureView view;
  gpu::TextureView intermediate_view;
  gpu::TextureView overlay_view;  // empty until a window's surface has made it (`overlay_view()`)
  std::uint32_t width = 0, height = 0;
};

class SurfaceError {
 public:
  enum class Kind : std::uint8_t { Lost, Outdated, OutOfMemory, Timeout, Occluded, DeviceLost, Other };
  SurfaceError(Kind k, std::string text = {}) : kind_(k), text_(std::move(text)) {}
  static SurfaceError other(std::string text) { return {Kind::Other, std::move(text)}; }
  Kind kind() const { return kind_; }
  std::string display() const;
  std::string debug() const;
  friend bool operator==(const SurfaceError&, const SurfaceError&) = default;

 private:
  Kind kind_;
  std::string text_;
};

// The operations common to both surfaces; chosen statically by the caller.
template <class S>
concept Surface = requires(S s, std::uint32_t n, Frame f, const Hal& hal) {
  s.resize(n, n);
  { s.acquire() } -> std::same_as<std::expected<Frame, SurfaceError>>;
  s.present(std::move(f), hal);
};

namespace simulate_device_loss_trip {
// GLIMRA_SIMULATE_DEVICE_LOSS, read once per process at the first acquisition.
std::optional<std::uint64_t> PERIOD();
extern std::atomic<std::uint64_t> COUNT;
// The value of the variable as a period: an optional "+" and decimal digits, above 0.
std::optional<std::uint64_t> parse(std::optional<std::string_view> raw);
}  // namespace simulate_device_loss_trip

// The full-screen copy of an intermediate texture onto a swapchain texture (no blending).
class Blitter {
 public:
  explicit Blitter(gpu::TextureFormat target) : target_(target) {}
  void copy(gpu::CommandEncoder& encoder, const gpu::TextureView& source, const gpu::TextureView& target) const;
  gpu::TextureFormat target_format() const { return target_; }

 private:
  gpu::TextureFormat target_;
};

struct Intermediate {
  gpu::Texture texture;
  gpu::TextureView view;
};

std::expected<void, std::string> configure_checked(gpu::Device& device, gpu::Surface& surface,
                                                   const gpu::SurfaceConfiguration& config);
Intermediate create_intermediate(gpu::Device& device, std::uint32_t width, std::uint32_t height);
std::expected<Intermediate, std::string> create_intermediate_checked(gpu::Device& device, std::uint32_t width,
                                                                     std::uint32_t height);
gpu::PresentMode choose_present_mode(std::span<const gpu::PresentMode> supported);

// Swapchain levels of GLIMRA_COLOR.
enum class Nivel : std::uint8_t { Srgb8, Rgb10, Float16 };
std::string_view nombre(Nivel n);
std::optional<Nivel> objetivo_pedido();
std::optional<gpu::TextureFormat> elegir_formato(std::span<const gpu::TextureFormat> offered, Nivel level);
std::string informe_formato(Nivel level, std::optional<gpu::TextureFormat> chosen,
                            std::span<const gpu::TextureFormat> offered);
std::optional<gpu::TextureFormat> formato_de_swapchain(std::span<const gpu::TextureFormat> offered,
                                                       std::string_view label);

class WindowSurface {
 public:
  // A platform surface for the window on the stack's instance, then `from_surface` (named
  // `create` because `new` is a keyword).
  static std::expected<WindowSurface, HalError> create(const Hal& hal, const std::shared_ptr<winlayer::Window>& window);
  static std::expected<WindowSurface, HalError> from_surface(const Hal& hal,
                                                             const std::shared_ptr<winlayer::Window>& window,
                                                             std::unique_ptr<gpu::Surface> surface);
  WindowSurface(WindowSurface&&) noexcept = default;
  WindowSurface& operator=(WindowSurface&&) noexcept = default;

  void resize(std::uint32_t width, std::uint32_t height);
  std::expected<Frame, SurfaceError> acquire();
  // The overlay's own intermediate at the configured size, for an overlay drawn apart from the
  // scene; made at its first use and again after a resize (most frames never need it, and it is
  // a full-window texture). Empty, with a warning, when it cannot be made.
  gpu::TextureView overlay_view();
  void present(Frame frame, const Hal& hal);
  // Releases the platform surface now, so a new one can be made for the same window; any later
  // resize or acquire of this object stops the program.
  void soltar_vk_surface();

  const gpu::SurfaceConfiguration& configuration() const { return config_; }
  // Changes whenever the swapchain is configured anew (a resize, a repair): the pixels the window
  // showed may be gone, so a frame equal to the last one must still be presented.
  std::uint64_t generation() const { return generation_; }
  bool lost() const { return lost_; }
  // False once the platform surface is gone (released, or a failed repair): only a new stack
  // can draw again, and acquiring would stop the program.
  bool has_platform_surface() const { return surface_ != nullptr; }

 private:
  WindowSurface() = default;
  void check_not_released() const;
  std::unique_ptr<gpu::Surface> surface_;
  Intermediate inter_[2];
  std::shared_ptr<Blitter> blitter_;
  std::shared_ptr<winlayer::Window> window_;
  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<gpu::Instance> instance_;
  gpu::SurfaceConfiguration config_;
  std::uint64_t generation_ = 0;
  bool lost_ = false;
  bool released_ = false;
};

class RawSurface {
 public:
  static std::expected<RawSurface, HalError> from_surface(const Hal& hal, std::unique_ptr<gpu::Surface> surface,
                                                          gpu::NativeWindow handles, std::uint32_t width,
                                                          std::uint32_t height);
  RawSurface(RawSurface&&) noexcept = default;
  RawSurface& operator=(RawSurface&&) noexcept = default;

  void resize(std::uint32_t width, std::uint32_t height);
  std::expected<Frame, SurfaceError> acquire();
  void present(Frame frame, const Hal& hal);
  // A new platform surface from the stored handles, configured as before.
  std::expected<void, std::string> recreate();

  const gpu::SurfaceConfiguration& configuration() const { return config_; }

 private:
  RawSurface() = default;
  std::unique_ptr<gpu::Surface> surface_;
  Intermediate inter_[2];
  std::shared_ptr<Blitter> blitter_;
  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<gpu::Instance> instance_;
  gpu::NativeWindow handles_;
  gpu::SurfaceConfiguration config_;
};

static_assert(Surface<WindowSurface> && Surface<RawSurface>);

}  // namespace glimra_hal
