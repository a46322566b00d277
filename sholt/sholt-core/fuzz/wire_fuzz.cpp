// Wire text in, configuration out: reading never crashes, and a configuration that came from
// the wire writes out as text that reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sholt_core/serial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto wire = sholt_core::from_json<sholt_core::WireConfig>(text);
  if (!wire) return 0;
  sholt_core::Config c = sholt_core::from_wire(std::move(*wire));
  auto back = sholt_core::from_json<sholt_core::Config>(sholt_core::to_json(c));
  if (!back || !(*back == c)) std::abort();
  (void)sholt_core::from_json<sholt_core::Config>(text);
  return 0;
}
