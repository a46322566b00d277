#pragma once
// Where the configured surfaces go on a screen area, and what is left for windows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sholt_core/config.hpp"

namespace sholt_core::layout {

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placement {
  std::size_t surface = 0;  // index in the configuration's surface list
  Rect rect;
  bool reserves = false;  // the strip was taken from the free area
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct Layout {
  std::vector<Placement> placements;
  Rect free;
  friend bool operator==(const Layout&, const Layout&) = default;
};

Layout resolve(const Config& config, Rect area);

}  // namespace sholt_core::layout
