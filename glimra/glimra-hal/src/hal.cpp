/*
 * Builds the GPU stack (instance, adapter, device and queue) that the rest of glimra-hal renders
 * with, steered by environment switches read through leer_switch. backend_override,
 * power_preference_override and resolver_memory_hint turn those switches into request parameters,
 * and each warns through aviso::escribir on a value it does not recognise. Hal::new_inner and
 * Hal::recreate_for_window first try the overridden backend set, or primary when there is none,
 * and retry with all backends only when no override was given. finish_stack requests the device
 * with limites_para limits and installs the loss and error callbacks. DEVICE_PERDIDO_GLOBAL is the
 * flag the loss callback sets, WindowSurface::present reads and a successful window rebuild
 * clears.
 */
#include "glimra_hal/hal.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstdlib>

#include "base/text.hpp"
#include "glimra_hal/aviso.hpp"
#include "glimra_hal/surface.hpp"

namespace glimra_hal {

// Process-wide and atomic, so the device-lost callback and the render path can share it without a
// lock. Only recreate_for_window clears it, and only after a whole new stack and surface are
// ready.
std::atomic<bool> DEVICE_PERDIDO_GLOBAL{false};

// Only RequestDevice and CreateSurface carry text_. The trailing return covers a kind_ outside the
// enum.
std::string HalError::display() const {
  switch (kind_) {
    case Kind::NoAdapter: return "no GPU adapter available";
    case Kind::RequestDevice: return fmt::format("request_device failed: {}", text_);
    case Kind::CreateSurface: return fmt::format("create_surface failed: {}", text_);
  }
  return {};
}

// Same cases as display, in debug form. {:?} makes fmt print text_ quoted and escaped.
std::string HalError::debug() const {
  switch (kind_) {
    case Kind::NoAdapter: return "NoAdapter";
    case Kind::RequestDevice: return fmt::format("RequestDevice({:?})", text_);
    case Kind::CreateSurface: return fmt::format("CreateSurface({:?})", text_);
  }
  return {};
}

// Returns the variable trimmed and with ASCII A–Z lowercased, so " Vulkan " matches "vulkan". An
// unset variable, or one that is not valid UTF-8, reads as absent. A blank value comes back as an
// empty string rather than nullopt, so callers test for empty themselves.
std::optional<std::string> leer_switch(const char* name) {
  const char* raw = std::getenv(name);
  if (!raw || !base::is_valid_utf8(raw)) return std::nullopt;
  std::string v(base::trim(raw));
  // Only ASCII letters are folded; multibyte UTF-8 characters pass through unchanged.
  for (char& c : v)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return v;
}

// nullopt means no override: callers then start with primary and may fall back to all. An
// unrecognised value, including an empty one, warns and is treated as unset.
std::optional<gpu::Backends> backend_override() {
  const auto v = leer_switch("GLIMRA_WGPU_BACKEND");
  if (!v) return std::nullopt;
  if (*v == "gl" || *v == "gles" || *v == "opengl" || *v == "egl") return gpu::Backends::gl();
  if (*v == "vulkan" || *v == "vk") return gpu::Backends::vulkan();
  if (*v == "primary") return gpu::Backends::primary();
  if (*v == "all") return gpu::Backends::all();
  aviso::escribir(fmt::format("glimra-hal: GLIMRA_WGPU_BACKEND=«{}» no reconocido; uso el default (PRIMARY)", *v));
  return std::nullopt;
}

gpu::PowerPreference power_preference_override() {
  const auto v = leer_switch("GLIMRA_WGPU_POWER");
  // Unlike the backend switch, an empty value here silently means the default.
  if (!v || v->empty()) return gpu::PowerPreference::HighPerformance;
  if (*v == "low" || *v == "ahorro" || *v == "integrada") return gpu::PowerPreference::LowPower;
  if (*v == "high" || *v == "alto" || *v == "discreta") return gpu::PowerPreference::HighPerformance;
  aviso::escribir(fmt::format("glimra-hal: GLIMRA_WGPU_POWER=«{}» no reconocido; uso HighPerformance", *v));
  return gpu::PowerPreference::HighPerformance;
}

// A set, recognised switch wins. Otherwise the adapter decides: a CPU adapter gets MemoryUsage and
// any other gets Performance. describe is only called on that fallback, so the adapter info is
// never queried when the switch decides.
gpu::MemoryHints resolver_memory_hint(const std::function<gpu::AdapterInfo()>& describe) {
  const auto v = leer_switch("GLIMRA_WGPU_MEM");
  if (v && !v->empty()) {
    if (*v == "low" || *v == "min" || *v == "ram" || *v == "memoria") return gpu::MemoryHints::MemoryUsage;
    if (*v == "perf" || *v == "performance" || *v == "velocidad") return gpu::MemoryHints::Performance;
    aviso::escribir(fmt::format("glimra-hal: GLIMRA_WGPU_MEM=«{}» no reconocido; autodetecto", *v));
  }
  return describe().device_type == gpu::DeviceType::Cpu ? gpu::MemoryHints::MemoryUsage : gpu::MemoryHints::Performance;
}

gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter) {
  return resolver_memory_hint([&] { return adapter.get_info(); });
}

// Keeps the WebGPU defaults and raises only the three texture-dimension limits to the adapter's.
// The 2D limit is rounded down to a power of two, so 16000 becomes 8192 and 16384 stays 16384.
gpu::Limits limites_para(const gpu::Limits& adapter_limits) {
  gpu::Limits l;  // the WebGPU defaults, compute and extension limits included
  l.max_texture_dimension_1d = adapter_limits.max_texture_dimension_1d;
  l.max_texture_dimension_2d = std::bit_floor(adapter_limits.max_texture_dimension_2d);
  l.max_texture_dimension_3d = adapter_limits.max_texture_dimension_3d;
  return l;
}

gpu::Limits limites_para(const gpu::Adapter& adapter) { return limites_para(adapter.limits()); }

std::shared_ptr<gpu::Instance> instancia(gpu::Backends backends) {
  return gpu::Instance::create(backends, std::nullopt);
}

std::shared_ptr<gpu::Instance> instancia_con(gpu::Backends backends, const std::shared_ptr<winlayer::Window>& window) {
  // The window's display handle goes to the instance, and the window itself is passed to
  // keep_alive on it.
  auto instance = gpu::Instance::create(backends, window->native().display);
  instance->keep_alive(window);
  return instance;
}

// A device loss sets the global flag, so the next WindowSurface::present withholds its frame.
// Errors outside any error scope are only logged and never stop rendering. Errors inside the
// push/pop pairs of configure_checked are caught by those scopes and never reach this callback.
void instalar_handler_errores(gpu::Device& device) {
  device.set_device_lost_callback([](gpu::LostReason reason, std::string message) {
    DEVICE_PERDIDO_GLOBAL.store(true);
    aviso::escribir(fmt::format("glimra-hal: DEVICE PERDIDO ({}): {}", gpu::debug_name(reason), message));
  });
  device.on_uncaptured_error([](const gpu::Error& e) {
    aviso::escribir(fmt::format("glimra-hal: error gpu no capturado (no fatal, ignorado): {}", e.display()));
  });
}

namespace {

// Common tail of both constructors. The limits and memory hint are derived from this very adapter
// before the device request. A failed request returns RequestDevice with the device error's text,
// and the instance and adapter are dropped with it.
std::expected<Hal, HalError> finish_stack(std::shared_ptr<gpu::Instance> instance,
                                          std::shared_ptr<gpu::Adapter> adapter) {
  const gpu::Limits limits = limites_para(*adapter);
  const gpu::MemoryHints hint = resolver_memory_hint(*adapter);
  auto dq = adapter->request_device({"glimra-hal-device", limits, hint, false});
  if (!dq) return std::unexpected(HalError::request_device(dq.error().display()));
  instalar_handler_errores(*dq->device);
  return Hal{std::move(instance), std::move(adapter), std::move(dq->device), std::move(dq->queue)};
}

std::shared_ptr<gpu::Instance> instance_on(gpu::Backends set, const std::optional<gpu::DisplayHandle>& display) {
  return gpu::Instance::create(set, display);
}

}  // namespace

// With no override: primary, then all if primary yields no adapter. With an override such as
// "vulkan" and no adapter: NoAdapter at once, so an explicit choice is never silently replaced.
std::expected<Hal, HalError> Hal::new_inner(std::optional<gpu::DisplayHandle> display) {
  const gpu::PowerPreference power = power_preference_override();
  const auto over = backend_override();
  auto instance = instance_on(over.value_or(gpu::Backends::primary()), display);
  auto adapter = instance->request_adapter(power, false, nullptr);
  if (!adapter) {
    if (over) return std::unexpected(HalError::no_adapter());
    instance = instance_on(gpu::Backends::all(), display);
    adapter = instance->request_adapter(power, false, nullptr);
    if (!adapter) return std::unexpected(HalError::no_adapter());
  }
  return finish_stack(std::move(instance), std::move(adapter));
}

std::expected<std::pair<Hal, WindowSurface>, HalError> Hal::recreate_for_window(
    const std::shared_ptr<winlayer::Window>& window) {
  const auto over = backend_override();
  // The surface is made before the adapter request so that request_adapter can require an adapter
  // able to present to it.
  auto instance = instancia_con(over.value_or(gpu::Backends::primary()), window);
  auto surface = instance->create_surface(window->native());
  if (!surface) return std::unexpected(HalError::create_surface(surface.error().display()));
  const gpu::PowerPreference power = power_preference_override();
  auto adapter = instance->request_adapter(power, false, surface->get());
  if (!adapter) {
    if (over) return std::unexpected(HalError::no_adapter());
    // A window holds one platform surface at a time: the first goes before the second is made.
    surface->reset();
    instance = instancia_con(gpu::Backends::all(), window);
    surface = instance->create_surface(window->native());
    if (!surface) return std::unexpected(HalError::create_surface(surface.error().display()));
    adapter = instance->request_adapter(power, false, surface->get());
    if (!adapter) return std::unexpected(HalError::no_adapter());
  }
  // The stack is finished before the window surface is built, because build needs the adapter for
  // capabilities and the device for configuration.
  auto hal = finish_stack(instance, adapter);
  if (!hal) return std::unexpected(hal.error());
  auto ws = WindowSurface::from_surface(*hal, window, std::move(*surface));
  if (!ws) return std::unexpected(ws.error());
  // Reached only when the stack and surface both succeeded. A failed rebuild returns earlier and
  // leaves the flag as it was.
  DEVICE_PERDIDO_GLOBAL.store(false);
  return std::pair<Hal, WindowSurface>(std::move(*hal), std::move(*ws));
}

}  // namespace glimra_hal
