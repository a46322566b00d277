#pragma once
// The toolkit's named colour themes: sixteen colours per theme, picked by slot number.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace glimra_theme {

// Straight alpha, components in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Theme {
  std::string_view name;
  std::array<Color, 16> colors{};

  // The five themes of the cycle: Brim, Dark, Light, Aurora, Sunset.
  static std::vector<Theme> all();
  // Exact, case-sensitive: the five, then Print, WinXP, macOS, Breeze, Win3.1 and CDE.
  static std::optional<Theme> by_name(std::string_view name);
  // The theme after `name` in `all`, wrapping; Brim for any name outside the five.
  static Theme next_after(std::string_view name);
  // Slot 0 darkened: halved when dark, to 93 % when light, rounded to 8 bits.
  Color sunken() const;
  static Theme default_theme();  // Dark
};

}  // namespace glimra_theme
