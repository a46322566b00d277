#pragma once
// Headless surfaces for tests and off-screen runs: what the surface offers and how its
// acquisitions go are scripted, and the frames presented to it can be read back.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"

namespace gpu::testing {

struct PresentedFrame {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // tightly packed RGBA rows, row 0 at the top
  std::uint8_t at(std::uint32_t x, std::uint32_t y, int channel) const {
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + static_cast<std::size_t>(channel)];
  }
};

// Shared between the test and every surface made for a headless window that carries it.
struct HeadlessScript {
  std::vector<TextureFormat> formats{TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm};
  std::vector<PresentMode> present_modes{PresentMode::Fifo};
  std::vector<CompositeAlphaMode> alpha_modes{CompositeAlphaMode::Opaque};
  // Answers of the next get_current_texture calls, in order; Success once exhausted.
  std::deque<AcquireStatus> acquisitions;
  // The next this many configure calls fail with a validation error.
  int failing_configures = 0;
  // The next this many surface creations fail with this text.
  int failing_creations = 0;
  std::string creation_error = "scripted surface creation failure";
  // Off for benchmarks: presenting then costs what a real swap costs, not a read-back.
  bool read_back_presented = true;

  // Observations.
  std::vector<SurfaceConfiguration> configurations;  // every successful configure, in order
  int surfaces_created = 0;
  int presents = 0;
  int discarded = 0;  // swapchain textures dropped without being presented
  std::optional<PresentedFrame> last_presented;
};

inline std::shared_ptr<HeadlessScript> make_script() { return std::make_shared<HeadlessScript>(); }

// A window with no display, backed by `script`, of the given inner size (changeable through
// `size`, which the window's inner_size reads).
struct HeadlessWindow {
  std::shared_ptr<HeadlessScript> script = make_script();
  std::shared_ptr<Size2u> size = std::make_shared<Size2u>(Size2u{64, 48});
  NativeWindow native() const {
    auto s = size;
    return NativeWindow{DisplayHandle{}, 0, [s] { return *s; }, script};
  }
};

// Loses a device as a driver would (reason Unknown, the given message): the lost callback runs.
void lose_device(const Device& device, std::string message);

}  // namespace gpu::testing
