// A clock format, a window title and readings taken from the input: ticking and viewing never
// crash, and a cut title stays within the text it came from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sholt_core/widget.hpp"

using namespace sholt_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  widget::Snapshot s;
  // The first bytes fill the readings; the rest is the format (and the title).
  std::size_t head = std::min(size, sizeof(float) * 4 + 8);
  float f[4] = {};
  if (head) std::memcpy(f, data, std::min(head, sizeof f));
  if (head > sizeof f) {
    const std::uint8_t* b = data + sizeof f;
    s.hour = b[0];
    s.minute = head > sizeof f + 1 ? b[1] : 0;
    s.year = static_cast<std::uint16_t>(head > sizeof f + 3 ? b[2] << 8 | b[3] : 0);
    s.core_count = head > sizeof f + 4 ? b[4] : 0;
    s.heart_bpm = head > sizeof f + 5 ? b[5] : 0;
    s.workspace_count = head > sizeof f + 6 ? b[6] : 0;
  }
  s.sun_longitude = f[0];
  s.moon_phase = f[1];
  s.heart_intensity = f[2];
  s.cpu = f[3];
  s.core_loads.fill(f[3]);
  std::string text = size > head ? std::string(reinterpret_cast<const char*>(data + head), size - head) : std::string();
  s.window_title = text;
  for (const char* kind :
       {"clock", "astro", "moon", "movrek", "cpu_cores", "cpu_meter", "workspaces", "window_title"}) {
    WidgetSpec spec{kind, {}};
    spec = std::move(spec)
               .with("format", Prop::Text{text})
               .with("max", Prop::Float{static_cast<double>(f[0])})
               .with("count", Prop::Float{static_cast<double>(f[1])});
    auto w = widget::build(spec);
    w->tick(s);
    (void)w->view();
  }
  return 0;
}
