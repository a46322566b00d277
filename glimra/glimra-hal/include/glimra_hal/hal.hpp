#pragma once
// The GPU stack (instance, adapter, device, queue), the environment switches that steer how it is
// built, the limits it asks for, its error and loss handlers, and its rebuild for a window after
// a device loss.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gpu/gpu.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_hal {

class WindowSurface;

// Set by the device-lost handler of any device built here; read at presentation; cleared by a
// successful recreate_for_window.
extern std::atomic<bool> DEVICE_PERDIDO_GLOBAL;

class HalError {
 public:
  enum class Kind : std::uint8_t { NoAdapter, RequestDevice, CreateSurface };
  static HalError no_adapter() { return {Kind::NoAdapter, {}}; }
  static HalError request_device(std::string text) { return {Kind::RequestDevice, std::move(text)}; }
  static HalError create_surface(std::string text) { return {Kind::CreateSurface, std::move(text)}; }
  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // "no GPU adapter available", "request_device failed: …", "create_surface failed: …"
  std::string display() const;
  // NoAdapter, RequestDevice("…"), CreateSurface("…")
  std::string debug() const;
  friend bool operator==(const HalError&, const HalError&) = default;

 private:
  HalError(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
  Kind kind_;
  std::string text_;
};

struct Hal {
  std::shared_ptr<gpu::Instance> instance;
  std::shared_ptr<gpu::Adapter> adapter;
  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<gpu::Queue> queue;

  // Builds a stack. With a display handle (the window layer's) windows on that display can be
  // presented to; without one the stack is off-screen (EGL surfaceless). Blocks until done.
  static std::expected<Hal, HalError> new_inner(std::optional<gpu::DisplayHandle> display = std::nullopt);
  // A new stack and a new surface for `window`, after a device loss. The caller must have
  // released the window's previous platform surface (WindowSurface::soltar_vk_surface).
  static std::expected<std::pair<Hal, WindowSurface>, HalError> recreate_for_window(
      const std::shared_ptr<winlayer::Window>& window);
};

// GLIMRA_WGPU_BACKEND: none without a usable override.
std::optional<gpu::Backends> backend_override();
// GLIMRA_WGPU_POWER: high performance by default.
gpu::PowerPreference power_preference_override();
// GLIMRA_WGPU_MEM; automatic: memory usage on a software (CPU) adapter, performance otherwise.
// `describe` is called only when the variable gives no answer.
gpu::MemoryHints resolver_memory_hint(const std::function<gpu::AdapterInfo()>& describe);
gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter);
// The WebGPU defaults, with the adapter's own texture dimensions (2D rounded down to a power of two).
gpu::Limits limites_para(const gpu::Limits& adapter_limits);
gpu::Limits limites_para(const gpu::Adapter& adapter);

std::shared_ptr<gpu::Instance> instancia(gpu::Backends backends);
std::shared_ptr<gpu::Instance> instancia_con(gpu::Backends backends, const std::shared_ptr<winlayer::Window>& window);

void instalar_handler_errores(gpu::Device& device);

// An environment switch as the GPU layer reads it: none when unset or not UTF-8, else trimmed
// and ASCII-lower-cased.
std::optional<std::string> leer_switch(const char* name);

}  // namespace glimra_hal
