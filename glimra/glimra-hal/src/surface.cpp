/*
 * Turns a configured GPU surface into frames: acquire hands out the swapchain texture together
 * with the intermediate render targets, and present copies the intermediate onto that texture and
 * presents it. WindowSurface serves a winlayer window and RawSurface a surface made from raw
 * native handles. Both are assembled by build, which picks format, present mode and alpha mode
 * from the surface capabilities and environment switches, configures under a validation error
 * scope and creates the intermediates. On an outdated or lost acquisition each reconfigures,
 * recreates the platform surface if that fails, retries once and otherwise reports DeviceLost.
 * GLIMRA_SIMULATE_DEVICE_LOSS forces periodic DeviceLost through one shared counter.
 */
#include "glimra_hal/surface.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "base/log.hpp"
#include "base/text.hpp"
#include "glimra_hal/aviso.hpp"

namespace glimra_hal {

// --- errors ------------------------------------------------------------------------------------

std::string SurfaceError::display() const {
  // Occluded and DeviceLost call for different reactions from the rest: skip one frame, or rebuild
  // the whole GPU stack.
  switch (kind_) {
    case Kind::Lost: return "surface lost";
    case Kind::Outdated: return "surface outdated";
    case Kind::OutOfMemory: return "surface out of memory";
    case Kind::Timeout: return "surface timeout";
    case Kind::Occluded: return "ventana tapada (no es falla: saltear el cuadro)";
    case Kind::DeviceLost: return "device lost (full GPU-stack rebuild required)";
    case Kind::Other: return fmt::format("surface error: {}", text_);
  }
  return {};
}

std::string SurfaceError::debug() const {
  switch (kind_) {
    case Kind::Lost: return "Lost";
    case Kind::Outdated: return "Outdated";
    case Kind::OutOfMemory: return "OutOfMemory";
    case Kind::Timeout: return "Timeout";
    case Kind::Occluded: return "Occluded";
    case Kind::DeviceLost: return "DeviceLost";
    case Kind::Other: return fmt::format("Other({:?})", text_);
  }
  return {};
}

// --- simulated loss ------------------------------------------------------------------------------

namespace simulate_device_loss_trip {

// Shared by every WindowSurface and RawSurface in the process. It only advances while a period is
// set, because trip returns before touching it otherwise.
std::atomic<std::uint64_t> COUNT{0};

// After trimming, accepts decimal digits with an optional leading '+', so "  +3 " gives 3. It
// rejects a lone sign, a '-' or other non-digits, values that overflow uint64 (from_chars reports
// out of range) and zero. Rejecting zero keeps the modulo in trip from dividing by zero.
std::optional<std::uint64_t> parse(std::optional<std::string_view> raw) {
  if (!raw || !base::is_valid_utf8(*raw)) return std::nullopt;
  std::string_view v = base::trim(*raw);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n == 0) return std::nullopt;
  return n;
}

// The variable is read once, on the first call, under the thread-safe initialisation of a
// function-local static. Changing the environment afterwards has no effect.
std::optional<std::uint64_t> PERIOD() {
  static const std::optional<std::uint64_t> period = [] {
    const char* raw = std::getenv("GLIMRA_SIMULATE_DEVICE_LOSS");
    return parse(raw ? std::optional<std::string_view>(raw) : std::nullopt);
  }();
  return period;
}

// True when this acquisition is one of the N-th, 2N-th, … of the process.
bool trip() {
  const auto n = PERIOD();
  if (!n) return false;
  // fetch_add returns the count before the increment, so adding 1 numbers the calls from 1. With a
  // period of 3, calls 1 and 2 leave remainders 1 and 2, and call 3 trips.
  return (COUNT.fetch_add(1) + 1) % *n == 0;
}

}  // namespace simulate_device_loss_trip

// --- blitter -------------------------------------------------------------------------------------

// One copy on the GPU: memory when the formats agree, else a converting framebuffer copy; onto a
// window it also turns the picture upright. No shader of ours runs: on llvmpipe this is the
// cheapest full-screen copy.
void Blitter::copy(gpu::CommandEncoder& encoder, const gpu::TextureView& source, const gpu::TextureView& target) const {
  encoder.blit_texture(source, target);
}

// --- supporting operations -------------------------------------------------------------------

std::expected<void, std::string> configure_checked(gpu::Device& device, gpu::Surface& surface,
                                                   const gpu::SurfaceConfiguration& config) {
  // The scope brackets only configure, so its validation errors come back here as text instead of
  // reaching the uncaptured-error callback installed by instalar_handler_errores.
  device.push_error_scope(gpu::ErrorFilter::Validation);
  surface.configure(device, config);
  if (auto e = device.pop_error_scope()) return std::unexpected(e->display());
  return {};
}

namespace {

// Every intermediate is Rgba8Unorm with one mip and one sample, whatever the swapchain format; the
// Blitter bridges any difference.
gpu::TextureDescriptor intermediate_desc(std::uint32_t w, std::uint32_t h) {
  // COPY_DST besides the sampled, storage and attachment usages: the vector scene is rasterised
  // on the CPU and uploaded.
  return {"glimra-intermediate",
          {w, h, 1},
          1,
          1,
          gpu::TextureDimension::D2,
          gpu::TextureFormat::Rgba8Unorm,
          gpu::usage::kTextureBinding | gpu::usage::kStorageBinding | gpu::usage::kRenderAttachment |
              gpu::usage::kCopyDst | gpu::usage::kCopySrc};
}

}  // namespace

// Unchecked: a failure shows only through the uncaptured-error callback. Used where no old state
// needs keeping (build, RawSurface::resize).
Intermediate create_intermediate(gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  auto t = device.create_texture(intermediate_desc(width, height));
  return {t, t.create_view()};
}

// Wraps creation in a validation scope so WindowSurface can keep its current intermediate when a
// new one cannot be made.
std::expected<Intermediate, std::string> create_intermediate_checked(gpu::Device& device, std::uint32_t width,
                                                                     std::uint32_t height) {
  device.push_error_scope(gpu::ErrorFilter::Validation);
  auto i = create_intermediate(device, width, height);
  if (auto e = device.pop_error_scope()) return std::unexpected(e->display());
  return i;
}

// A requested mode is honoured only if the surface offers it. For example,
// GLIMRA_PRESENT_MODE=mailbox on a surface offering only Fifo falls through to the default.
// Unrecognised values are ignored without a warning. The default is Mailbox when offered, else
// Fifo.
gpu::PresentMode choose_present_mode(std::span<const gpu::PresentMode> supported) {
  auto has = [&](gpu::PresentMode m) { return std::find(supported.begin(), supported.end(), m) != supported.end(); };
  if (const auto v = leer_switch("GLIMRA_PRESENT_MODE")) {
    std::optional<gpu::PresentMode> asked;
    if (*v == "fifo" || *v == "vsync") asked = gpu::PresentMode::Fifo;
    if (*v == "fifo_relaxed" || *v == "fiforelaxed") asked = gpu::PresentMode::FifoRelaxed;
    if (*v == "mailbox") asked = gpu::PresentMode::Mailbox;
    if (*v == "immediate" || *v == "novsync") asked = gpu::PresentMode::Immediate;
    if (asked && has(*asked)) return *asked;
  }
  return has(gpu::PresentMode::Mailbox) ? gpu::PresentMode::Mailbox : gpu::PresentMode::Fifo;
}

std::string_view nombre(Nivel n) {
  switch (n) {
    case Nivel::Srgb8: return "srgb8";
    case Nivel::Rgb10: return "rgb10";
    case Nivel::Float16: return "float16";
  }
  return "?";
}

namespace {

// Formats that count as granting each level. Srgb8 accepts two 8-bit orders, Bgra8Unorm first.
std::vector<gpu::TextureFormat> candidatos(Nivel n) {
  switch (n) {
    case Nivel::Srgb8: return {gpu::TextureFormat::Bgra8Unorm, gpu::TextureFormat::Rgba8Unorm};
    case Nivel::Rgb10: return {gpu::TextureFormat::Rgb10a2Unorm};
    case Nivel::Float16: return {gpu::TextureFormat::Rgba16Float};
  }
  return {};
}

// The level, then the ones below it.
std::vector<gpu::TextureFormat> orden_de_busqueda(Nivel n) {
  std::vector<gpu::TextureFormat> out;
  // Walks the enum's underlying values down to 0. Assuming the declaration order Srgb8, Rgb10,
  // Float16, Float16 yields Rgba16Float, Rgb10a2Unorm, Bgra8Unorm, Rgba8Unorm.
  for (int l = static_cast<int>(n); l >= 0; --l) {
    const auto c = candidatos(static_cast<Nivel>(l));
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace

// nullopt when unset or blank, so the caller uses Srgb8 and reports nothing. An unrecognised value
// warns and also gives Srgb8, but as a returned level it is then reported.
std::optional<Nivel> objetivo_pedido() {
  const auto v = leer_switch("GLIMRA_COLOR");
  if (!v || v->empty()) return std::nullopt;
  if (*v == "8" || *v == "srgb" || *v == "srgb8") return Nivel::Srgb8;
  if (*v == "10" || *v == "10bit" || *v == "rgb10") return Nivel::Rgb10;
  if (*v == "f16" || *v == "hdr" || *v == "float16") return Nivel::Float16;
  aviso::escribir(fmt::format("glimra-hal: GLIMRA_COLOR=«{}» no reconocido; uso srgb8", *v));
  return Nivel::Srgb8;
}

// The search order decides the preference; the order of offered does not matter.
std::optional<gpu::TextureFormat> elegir_formato(std::span<const gpu::TextureFormat> offered, Nivel level) {
  for (const auto f : orden_de_busqueda(level))
    if (std::find(offered.begin(), offered.end(), f) != offered.end()) return f;
  return std::nullopt;
}

// Three outcomes: nothing chosen, a format from the level's own candidates ("concedido"), or a
// lower level's format. The front-of-offer fallback in formato_de_swapchain also lands in that
// last case.
std::string informe_formato(Nivel level, std::optional<gpu::TextureFormat> chosen,
                            std::span<const gpu::TextureFormat> offered) {
  if (!chosen) return fmt::format("GLIMRA_COLOR={}: la surface no ofrece ningún formato", nombre(level));
  const auto own = candidatos(level);
  if (std::find(own.begin(), own.end(), *chosen) != own.end())
    return fmt::format("GLIMRA_COLOR={} concedido: {}", nombre(level), gpu::debug_name(*chosen));
  return fmt::format("GLIMRA_COLOR={} DEGRADADO a {}: la surface no ofrece ninguno de {}; ofrece {}", nombre(level),
                     gpu::debug_name(*chosen), gpu::debug_list(own), gpu::debug_list(offered));
}

std::optional<gpu::TextureFormat> formato_de_swapchain(std::span<const gpu::TextureFormat> offered,
                                                       std::string_view label) {
  const auto level = objetivo_pedido();
  auto chosen = elegir_formato(offered, level.value_or(Nivel::Srgb8));
  // If no candidate of any level is offered, the surface's first format is taken. Only an empty
  // offer yields nullopt, which build turns into a CreateSurface error.
  if (!chosen && !offered.empty()) chosen = offered.front();
  if (level) aviso::escribir(fmt::format("glimra-hal[{}]: {}", label, informe_formato(*level, chosen, offered)));
  return chosen;
}

// --- common pieces of both surfaces --------------------------------------------------------------

namespace {

// Surfaces and textures cannot have a zero dimension, so a 0 size is configured as 1.
std::uint32_t at_least_1(std::uint32_t v) { return v == 0 ? 1 : v; }

// What build hands to either surface type. inter[1] is the overlay intermediate and stays
// default-constructed when overlay_now is false.
struct Built {
  gpu::SurfaceConfiguration config;
  Intermediate inter[2];
  std::shared_ptr<Blitter> blitter;
};

// A window's overlay intermediate is left to its first use (`overlay_now` false).
std::expected<Built, HalError> build(const Hal& hal, gpu::Surface& surface, std::uint32_t w, std::uint32_t h,
                                     std::string_view label, bool raw, bool overlay_now) {
  // Capabilities are read per adapter, so format, present modes and alpha modes all come from what
  // this adapter can do with this surface.
  const auto caps = surface.capabilities(*hal.adapter);
  const auto format = formato_de_swapchain(caps.formats, label);
  if (!format) {
    const auto info = hal.adapter->get_info();
    return std::unexpected(HalError::create_surface(
        fmt::format("la superficie no expone formatos (adapter {}/{}): el compositor no la soporta por {} WSI",
                    gpu::debug_name(info.backend), gpu::debug_name(info.device_type), gpu::debug_name(info.backend))));
  }
  Built b;
  b.config.format = *format;
  b.config.width = at_least_1(w);
  b.config.height = at_least_1(h);
  b.config.present_mode = choose_present_mode(caps.present_modes);
  // At most two frames queued ahead of the display.
  b.config.desired_maximum_frame_latency = 2;
  auto offers = [&](gpu::CompositeAlphaMode m) {
    return std::find(caps.alpha_modes.begin(), caps.alpha_modes.end(), m) != caps.alpha_modes.end();
  };
  // The default is the first offered alpha mode, or Auto when none is listed. Raw surfaces instead
  // take the first offered of PreMultiplied, PostMultiplied, Inherit, Auto. If none of those is
  // offered, they keep the default.
  b.config.alpha_mode = caps.alpha_modes.empty() ? gpu::CompositeAlphaMode::Auto : caps.alpha_modes.front();
  if (raw) {
    for (auto m : {gpu::CompositeAlphaMode::PreMultiplied, gpu::CompositeAlphaMode::PostMultiplied,
                   gpu::CompositeAlphaMode::Inherit, gpu::CompositeAlphaMode::Auto}) {
      if (offers(m)) {
        b.config.alpha_mode = m;
        break;
      }
    }
  }
  // Configuration comes before any texture is made, so a rejected configuration returns without
  // allocating intermediates.
  if (auto r = configure_checked(*hal.device, surface, b.config); !r)
    return std::unexpected(HalError::create_surface(r.error()));
  b.inter[0] = create_intermediate(*hal.device, b.config.width, b.config.height);
  if (overlay_now) b.inter[1] = create_intermediate(*hal.device, b.config.width, b.config.height);
  b.blitter = std::make_shared<Blitter>(*format);
  return b;
}

std::expected<Frame, SurfaceError> frame_from(gpu::AcquireResult&& r, const Intermediate (&inter)[2],
                                              const gpu::SurfaceConfiguration& c) {
  Frame f;
  // The view must be created before the texture is moved out of r.
  f.view = r.texture->texture.create_view();
  f.texture = std::move(*r.texture);
  f.intermediate_view = inter[0].view;
  // For a window this view is empty until WindowSurface::overlay_view first creates the overlay
  // intermediate.
  f.overlay_view = inter[1].view;
  f.width = c.width;
  f.height = c.height;
  return f;
}

// The answers both surfaces treat alike: a frame, or the error of a timeout, an occlusion or a
// validation failure. Outdated and lost swapchains get none: the caller repairs them (first
// attempt) or gives up with DeviceLost (second attempt).
std::optional<std::expected<Frame, SurfaceError>> plain_answer(gpu::AcquireResult&& r, const Intermediate (&inter)[2],
                                                               const gpu::SurfaceConfiguration& c) {
  switch (r.status) {
    case gpu::AcquireStatus::Success:
    // Suboptimal still delivers a usable frame and triggers no reconfiguration.
    case gpu::AcquireStatus::Suboptimal: return frame_from(std::move(r), inter, c);
    case gpu::AcquireStatus::Timeout: return std::unexpected(SurfaceError::Kind::Timeout);
    case gpu::AcquireStatus::Occluded: return std::unexpected(SurfaceError::Kind::Occluded);
    case gpu::AcquireStatus::Validation:
      return std::unexpected(SurfaceError::other(std::string(gpu::debug_name(r.status))));
    case gpu::AcquireStatus::Outdated:
    case gpu::AcquireStatus::Lost: break;
  }
  return std::nullopt;
}

// One encoder and one submission per present. Both present methods call this before presenting, so
// the copy is queued ahead of the swapchain texture being shown.
void blit(const Blitter& blitter, const Hal& hal, const Frame& frame, std::string_view label) {
  auto enc = hal.device->create_command_encoder(label);
  blitter.copy(enc, frame.intermediate_view, frame.view);
  hal.queue->submit(enc.finish());
}

}  // namespace

// --- WindowSurface -------------------------------------------------------------------------------

std::expected<WindowSurface, HalError> WindowSurface::create(const Hal& hal,
                                                             const std::shared_ptr<winlayer::Window>& window) {
  // Makes a new platform surface from the Hal's instance. recreate_for_window calls from_surface
  // directly with the surface it already used to choose the adapter.
  auto s = hal.instance->create_surface(window->native());
  if (!s) return std::unexpected(HalError::create_surface(s.error().display()));
  return from_surface(hal, window, std::move(*s));
}

std::expected<WindowSurface, HalError> WindowSurface::from_surface(const Hal& hal,
                                                                   const std::shared_ptr<winlayer::Window>& window,
                                                                   std::unique_ptr<gpu::Surface> surface) {
  const gpu::Size2u size = window->inner_size();
  // Not raw, so the alpha mode is the default one; the overlay intermediate is deferred.
  auto b = build(hal, *surface, size.width, size.height, "ventana", false, false);
  if (!b) return std::unexpected(b.error());
  WindowSurface ws;
  ws.surface_ = std::move(surface);
  ws.inter_[0] = b->inter[0];
  ws.inter_[1] = b->inter[1];
  ws.blitter_ = b->blitter;
  ws.window_ = window;
  // The device, instance and window are kept so acquire can reconfigure or recreate the surface
  // later without the Hal.
  ws.device_ = hal.device;
  ws.instance_ = hal.instance;
  ws.config_ = b->config;
  return ws;
}

void WindowSurface::check_not_released() const {
  // After soltar_vk_surface, acquire, resize and overlay_view abort here. present does not check
  // and relies on the null surface_ instead.
  if (released_) base::fatal("WindowSurface usada después de soltar su VkSurface");
}

void WindowSurface::soltar_vk_surface() {
  surface_.reset();
  released_ = true;
}

std::expected<Frame, SurfaceError> WindowSurface::acquire() {
  check_not_released();
  // lost_ is set only by present and never cleared here, so once set every later acquire reports
  // DeviceLost and a new WindowSurface is needed.
  if (lost_) return std::unexpected(SurfaceError::Kind::DeviceLost);
  if (simulate_device_loss_trip::trip()) return std::unexpected(SurfaceError::Kind::DeviceLost);
  // A failed repair left no platform surface: only a new stack helps.
  if (!surface_) return std::unexpected(SurfaceError::Kind::DeviceLost);
  auto r = surface_->get_current_texture();
  // Taken before r is moved into plain_answer, for the warnings below.
  const std::string_view answer = gpu::debug_name(r.status);
  if (auto done = plain_answer(std::move(r), inter_, config_)) return std::move(*done);
  ++generation_;  // repaired or made anew: what the window showed is gone
  if (auto c = configure_checked(*device_, *surface_, config_); !c) {
    // The old surface is dropped before the new one is made, for the same one-surface-per-window
    // reason given in recreate_for_window. If recreation then fails, surface_ stays null and later
    // acquires stop at the null check above.
    surface_.reset();
    auto fresh = instance_->create_surface(window_->native());
    std::string recreate_error;
    if (!fresh) {
      recreate_error = fmt::format("create_surface: {}", fresh.error().display());
    } else if (auto c2 = configure_checked(*device_, **fresh, config_); !c2) {
      recreate_error = c2.error();
    }
    // An empty recreate_error means the new surface was made and configured.
    if (!recreate_error.empty()) {
      aviso::escribir(
          fmt::format("glimra-hal: reconfigurar tras {} falló ({}); recrear también falló ({}) → DeviceLost", answer,
                      c.error(), recreate_error));
      return std::unexpected(SurfaceError::Kind::DeviceLost);
    }
    surface_ = std::move(*fresh);
    aviso::escribir(
        fmt::format("glimra-hal: WindowSurface RECREADA tras {} (reconfigure falló: {})", answer, c.error()));
  }
  auto again = surface_->get_current_texture();
  // The second attempt passes a timeout, occlusion or validation error through as itself. Only a
  // second Outdated or Lost becomes DeviceLost.
  if (auto done = plain_answer(std::move(again), inter_, config_)) return std::move(*done);
  return std::unexpected(SurfaceError::Kind::DeviceLost);
}

void WindowSurface::present(Frame frame, const Hal& hal) {
  blit(*blitter_, hal, frame, "glimra-blit");
  // The flag is checked after the blit is submitted, so a loss reported during that submission
  // also withholds the frame.
  if (DEVICE_PERDIDO_GLOBAL.load()) {
    lost_ = true;
    aviso::escribir("glimra-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire");
    return;  // the swapchain texture goes with the frame, unpresented
  }
  // With no platform surface left the frame is dropped unpresented.
  if (surface_) surface_->present(std::move(frame.texture));
}

void WindowSurface::resize(std::uint32_t width, std::uint32_t height) {
  check_not_released();
  width = at_least_1(width);
  height = at_least_1(height);
  // Sizes are normalised before comparing, so resize(0, 600) on an 800×600 surface proceeds with
  // 1×600.
  if (width == config_.width && height == config_.height) return;
  // The new intermediate is made first, so a failure leaves the size, configuration and
  // intermediates unchanged.
  auto a = create_intermediate_checked(*device_, width, height);
  if (!a) {
    aviso::escribir(fmt::format("glimra-hal: no se pudo crear la textura intermedia {}x{} ({}); me quedo en {}x{}",
                                width, height, a.error(), config_.width, config_.height));
    return;
  }
  config_.width = width;
  config_.height = height;
  ++generation_;
  if (surface_) {
    // A failed configure here only warns; the size is already recorded and the new intermediate
    // still installed.
    if (auto c = configure_checked(*device_, *surface_, config_); !c)
      aviso::escribir(fmt::format("glimra-hal: configure en resize falló (surface perdida?): {}", c.error()));
  }
  inter_[0] = *a;
  inter_[1] = {};  // made again at its next use, at the new size
}

gpu::TextureView WindowSurface::overlay_view() {
  check_not_released();
  // Created at the current configured size on first use after construction or a resize. On failure
  // an empty view is returned and creation is tried again on the next call.
  if (!inter_[1].view) {
    auto made = create_intermediate_checked(*device_, config_.width, config_.height);
    if (!made) {
      aviso::escribir(fmt::format("glimra-hal: no se pudo crear la textura intermedia del overlay {}x{} ({})",
                                  config_.width, config_.height, made.error()));
      return {};
    }
    inter_[1] = *made;
  }
  return inter_[1].view;
}

// --- RawSurface ----------------------------------------------------------------------------------

std::expected<RawSurface, HalError> RawSurface::from_surface(const Hal& hal, std::unique_ptr<gpu::Surface> surface,
                                                             gpu::NativeWindow handles, std::uint32_t width,
                                                             std::uint32_t height) {
  // Raw surfaces get the alpha-mode preference order, and both intermediates are made up front.
  // The handles are kept for recreate.
  auto b = build(hal, *surface, width, height, "layer", true, true);
  if (!b) return std::unexpected(b.error());
  RawSurface rs;
  rs.surface_ = std::move(surface);
  rs.inter_[0] = b->inter[0];
  rs.inter_[1] = b->inter[1];
  rs.blitter_ = b->blitter;
  rs.device_ = hal.device;
  rs.instance_ = hal.instance;
  rs.handles_ = std::move(handles);
  rs.config_ = b->config;
  return rs;
}

// The replacement is made and configured before it is swapped in, so on failure the old surface_
// stays in place. This is why RawSurface::acquire needs no null check.
std::expected<void, std::string> RawSurface::recreate() {
  auto fresh = instance_->create_surface(handles_);
  if (!fresh) return std::unexpected(fmt::format("create_surface_unsafe: {}", fresh.error().display()));
  if (auto c = configure_checked(*device_, **fresh, config_); !c) return std::unexpected(c.error());
  surface_ = std::move(*fresh);
  return {};
}

std::expected<Frame, SurfaceError> RawSurface::acquire() {
  // Unlike WindowSurface, there is no lost_ or global device-lost check here; only the simulated
  // trip or a failed repair yields DeviceLost.
  if (simulate_device_loss_trip::trip()) return std::unexpected(SurfaceError::Kind::DeviceLost);
  auto r = surface_->get_current_texture();
  const std::string_view answer = gpu::debug_name(r.status);
  if (auto done = plain_answer(std::move(r), inter_, config_)) return std::move(*done);
  if (auto c = configure_checked(*device_, *surface_, config_); !c) {
    if (auto re = recreate(); !re) {
      aviso::escribir(
          fmt::format("glimra-hal: reconfigurar tras {} falló ({}); recrear también falló ({}) → DeviceLost", answer,
                      c.error(), re.error()));
      return std::unexpected(SurfaceError::Kind::DeviceLost);
    }
    aviso::escribir(fmt::format("glimra-hal: surface RECREADA tras {} (reconfigure falló: {})", answer, c.error()));
  }
  // The second attempt: anything but a frame means the surface is gone for good.
  auto again = surface_->get_current_texture();
  // Stricter than WindowSurface: a timeout or occlusion on the retry also counts as DeviceLost.
  const bool usable = again.status == gpu::AcquireStatus::Success || again.status == gpu::AcquireStatus::Suboptimal;
  if (usable) return frame_from(std::move(again), inter_, config_);
  return std::unexpected(SurfaceError::Kind::DeviceLost);
}

void RawSurface::present(Frame frame, const Hal& hal) {
  blit(*blitter_, hal, frame, "glimra-blit-raw");
  surface_->present(std::move(frame.texture));
}

// Unlike WindowSurface, the new size is recorded before configuring, and both intermediates are
// remade unchecked even when configuration and recreation failed. No generation counter is kept.
void RawSurface::resize(std::uint32_t width, std::uint32_t height) {
  width = at_least_1(width);
  height = at_least_1(height);
  if (width == config_.width && height == config_.height) return;
  config_.width = width;
  config_.height = height;
  if (auto c = configure_checked(*device_, *surface_, config_); !c) {
    if (auto re = recreate())
      aviso::escribir(fmt::format("glimra-hal: surface RECREADA en resize (reconfigure falló: {})", c.error()));
    else
      aviso::escribir(
          fmt::format("glimra-hal: configure en resize falló ({}); recrear también falló ({})", c.error(), re.error()));
  }
  inter_[0] = create_intermediate(*device_, width, height);
  inter_[1] = create_intermediate(*device_, width, height);
}

}  // namespace glimra_hal
