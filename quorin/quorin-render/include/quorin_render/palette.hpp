#pragma once
// The colour sets of every chart drawing: dark, light and print (black on white). Sign colours are
// computed from a per-sign hue, saturation and lightness chosen by the palette's mode; body and
// aspect colours are looked up by key. Unknown keys never fail: they get `muted` (signs, bodies)
// or `minor_aspect` (aspects).
#include <cstddef>
#include <string_view>

#include "quorin_render/draw.hpp"

namespace quorin_render::palette {

using draw::Rgba;

struct Palette {
  Rgba fire;
  Rgba earth;
  Rgba air;
  Rgba water;
  Rgba sun;
  Rgba moon;
  Rgba mercury;
  Rgba venus;
  Rgba mars;
  Rgba jupiter;
  Rgba saturn;
  Rgba uranus;
  Rgba neptune;
  Rgba pluto;
  Rgba chiron;
  Rgba north_node;
  Rgba south_node;
  Rgba lilith;
  Rgba conjunction;
  Rgba sextile;
  Rgba square;
  Rgba trine;
  Rgba opposition;
  Rgba minor_aspect;
  Rgba ornament;
  Rgba ring_line;
  Rgba angles;
  Rgba background;
  Rgba foreground;
  Rgba muted;
  bool is_dark = false;
  bool is_print = false;

  static Palette dark();
  static Palette light();
  static Palette print();
  // The dark palette.
  static Palette defaults() { return dark(); }

  // Colour of a sign key ("aries" … "pisces", exact, lower case); `muted` for any other key.
  Rgba sign(std::string_view key) const;
  // The sign at position index mod 12 in zodiac order, Aries at 0.
  Rgba house(std::size_t index) const;
  // The topocentric house band colour, with the opacity of `ring_line`.
  Rgba house_ring() const;
  // Body colour by key; `muted` for keys outside the table.
  Rgba planet(std::string_view key) const;
  // Aspect colour by key; `minor_aspect` for anything but the five majors.
  Rgba aspect(std::string_view key) const;

  friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace quorin_render::palette
