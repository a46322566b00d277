/*
 * Turns icon names into stroked outlines on a 24-unit grid and paints them scaled into a
 * rectangle. Most icons are text drawings in `kIcons`, which `parse` reads through `Reader` into a
 * `BezPath`. Chevrons, power, refresh and settings are built in code from circle and rotation
 * math. `Icon::path` chooses between these two routes, and `paint_icon` strokes the result centred
 * in a square. `from_glyph` maps one Unicode glyph to an icon by binary search over `kGlyphs`.
 */
#include "glimra_icons/icons.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "base/text.hpp"

namespace glimra_icons {

namespace {

using scene2d::BezPath;
using scene2d::Point;

// Each drawing in a small path language over grid units: M x,y (move), L x,y (line),
// Q c x,y (quadratic), C c1 c2 x,y (cubic), Z (close), R x0,y0 x1,y1 (closed rectangle),
// O cx,cy r n (polygon circle). Drawings made by rule (nullptr) are built in code.
struct Entry {
  std::string_view name;
  // Either a drawing that `Icon::path` hands to `parse`, or nullptr for the icons that
  // `Icon::path` builds in its switch.
  const char* drawing;
};

// `Icon::name` and `Icon::path` index this table by the icon's value, so entry k must describe
// `Icon` value k. The tests expect entry 0 to be "file" and entry 116 to be "upscale", and
// `Icon::heart` to name "heart".
constexpr Entry kIcons[] = {
    {"file", "M 6,3 L 14,3 L 19,8 L 19,21 L 6,21 Z M 14,3 L 14,8 L 19,8"},
    {"folder", "M 3,8 L 3,19 L 21,19 L 21,8 L 11,8 L 9,5 L 3,5 Z"},
    {"folder_open", "M 3,8 L 3,19 L 21,19 L 23,11 L 7,11 L 5,19 M 3,8 L 9,8 L 11,11 L 21,11"},
    {"save", "M 4,4 L 17,4 L 20,7 L 20,20 L 4,20 Z M 8,4 L 8,9 L 15,9 L 15,4 R 7,13 17,20"},
    {"open", "M 3,19 L 3,8 L 9,8 L 11,10 L 21,10 L 21,19 Z M 12,2 L 12,14 M 9,11 L 12,14 L 15,11"},
    {"plus", "M 12,5 L 12,19 M 5,12 L 19,12"},
    {"minus", "M 5,12 L 19,12"},
    {"x", "M 6,6 L 18,18 M 18,6 L 6,18"},
    {"check", "M 5,13 L 10,18 L 20,6"},
    {"edit", "M 4,20 L 8,19 L 20,7 L 17,4 L 5,16 Z M 14,7 L 17,10"},
    {"trash", "M 4,6 L 20,6 M 9,6 L 9,4 L 15,4 L 15,6 M 6,6 L 7,21 L 17,21 L 18,6 M 10,10 L 10,17 M 14,10 L 14,17"},
    {"chevron_up", nullptr},
    {"chevron_down", nullptr},
    {"chevron_left", nullptr},
    {"chevron_right", nullptr},
    {"home", "M 3,12 L 12,4 L 21,12 M 5,11 L 5,20 L 19,20 L 19,11 M 10,20 L 10,14 L 14,14 L 14,20"},
    {"search", "O 10.5,10.5 5.5 24 M 14.5,14.5 L 20,20"},
    {"info", "O 12,12 9 32 M 12,7 L 12,8.5 M 12,11 L 12,17"},
    {"warning", "M 12,3 L 22,21 L 2,21 Z M 12,10 L 12,15 M 12,17.5 L 12,18.5"},
    {"error", "O 12,12 9 32 M 8.5,8.5 L 15.5,15.5 M 15.5,8.5 L 8.5,15.5"},
    {"bell", "M 5,17 C 5,8 8,5 12,5 C 16,5 19,8 19,17 Z M 3.5,17 L 20.5,17 M 10.5,20 L 13.5,20"},
    {"settings", nullptr},
    {"more", "O 6,12 1.5 12 O 12,12 1.5 12 O 18,12 1.5 12"},
    {"play", "M 8,5 L 8,19 L 18,12 Z"},
    {"pause", "M 9,6 L 9,18 M 15,6 L 15,18"},
    {"stop", "R 7,7 17,17"},
    {"skip_back", "M 7,6 L 7,18 M 17,6 L 17,18 L 8,12 Z"},
    {"skip_forward", "M 7,6 L 7,18 L 16,12 Z M 17,6 L 17,18"},
    {"rewind", "M 11,6 L 11,18 L 4,12 Z M 20,6 L 20,18 L 13,12 Z"},
    {"fast_forward", "M 4,6 L 4,18 L 11,12 Z M 13,6 L 13,18 L 20,12 Z"},
    {"volume", "M 3,9 L 8,9 L 12,5 L 12,19 L 8,15 L 3,15 Z M 15,9 Q 17.5,12 15,15 M 17.5,7 Q 21.5,12 17.5,17"},
    {"volume_mute", "M 3,9 L 8,9 L 12,5 L 12,19 L 8,15 L 3,15 Z M 15,9 L 21,15 M 21,9 L 15,15"},
    {"repeat", "M 6,9 L 16,9 M 14,7 L 17,9 L 14,11 M 18,15 L 8,15 M 10,13 L 7,15 L 10,17"},
    {"shuffle", "M 5,8 L 19,16 M 16,15.5 L 20,16.5 L 17.5,13 M 5,16 L 19,8 M 17.5,11 L 20,7.5 L 16,8.5"},
    {"record", "O 12,12 5 20"},
    {"equalizer", "M 7,5 L 7,19 M 12,5 L 12,19 M 17,5 L 17,19 M 5,9 L 9,9 M 10,14 L 14,14 M 15,8 L 19,8"},
    {"camera", "M 4,8 L 7,8 L 9,6 L 15,6 L 17,8 L 20,8 L 20,18 L 4,18 Z O 12,13 3.5 16"},
    {"gauge", "O 12,13 6 20 M 12,13 L 16,9"},
    {"image", "R 4,5 20,19 O 8.5,9.5 1.6 12 M 4,17 L 10,12 L 14,15 L 17,12 L 20,15"},
    {"music", "M 9,18 L 9,6 L 19,4 L 19,16 O 7,18 2 14 O 17,16 2 14"},
    {"film",
     "R 4,5 20,19 M 8,5 L 8,19 M 16,5 L 16,19 M 4,7.5 L 8,7.5 M 16,7.5 L 20,7.5 M 4,11 L 8,11 M 16,11 L 20,11 M 4,14.5 "
     "L 8,14.5 M 16,14.5 L 20,14.5"},
    {"archive", "R 3,5 21,9 M 4.5,9 L 4.5,20 L 19.5,20 L 19.5,9 M 10,12 L 14,12"},
    {"code", "M 9,7 L 4,12 L 9,17 M 15,7 L 20,12 L 15,17 M 13,6 L 11,18"},
    {"file_text",
     "M 6,3 L 14,3 L 19,8 L 19,21 L 6,21 Z M 14,3 L 14,8 L 19,8 M 8.5,12 L 16.5,12 M 8.5,15 L 16.5,15 M 8.5,18 L "
     "13.5,18"},
    {"link",
     "M 10,14 L 7,11 C 5,9 5,7 7,5 C 9,3 11,3 13,5 L 15,7 M 14,10 L 17,13 C 19,15 19,17 17,19 C 15,21 13,21 11,19 L "
     "9,17"},
    {"font", "M 6,20 L 12,4 L 18,20 M 8.5,14 L 15.5,14 M 4.5,20 L 7.5,20 M 16.5,20 L 19.5,20"},
    {"grid", "R 4,4 11,11 R 13,4 20,11 R 4,13 11,20 R 13,13 20,20"},
    {"rows", "M 4,6 L 20,6 M 4,12 L 20,12 M 4,18 L 20,18"},
    {"table", "R 4,5 20,19 M 4,9.5 L 20,9.5 M 11,9.5 L 11,19"},
    {"columns", "R 4,4 11,20 R 13,4 20,20"},
    {"globe",
     "O 12,12 9 32 M 12,3 C 6.5,7 6.5,17 12,21 M 12,3 C 17.5,7 17.5,17 12,21 M 3.6,9.3 L 20.4,9.3 M 3.6,14.7 L "
     "20.4,14.7"},
    {"mountain", "M 2,20 L 8.5,8 L 13,15 L 16,11 L 22,20 Z M 6.6,11.5 L 8.5,8 L 10.3,11"},
    {"leaf", "M 5,19 C 5,9 12,4 19,5 C 20,12 15,19 5,19 Z M 7.5,16.5 L 16.5,7.5"},
    {"user", "O 12,8 4 24 M 4.5,20 C 4.5,14.5 19.5,14.5 19.5,20"},
    {"droplet",
     "M 12,3 C 12,3 18.5,11 18.5,15.5 C 18.5,19.5 15.5,21.5 12,21.5 C 8.5,21.5 5.5,19.5 5.5,15.5 C 5.5,11 12,3 12,3 Z"},
    {"clock", "O 12,12 8.5 28 M 12,12 L 12,6.5 M 12,12 L 16,13.5"},
    {"power", nullptr},
    {"mail", "R 3.5,6 20.5,18 M 3.5,6.5 L 12,13 L 20.5,6.5"},
    {"keyboard",
     "R 2.5,7 21.5,17 M 5.5,10 L 7.1,10 M 9,10 L 10.6,10 M 12.5,10 L 14.1,10 M 16,10 L 17.6,10 M 8,13.8 L 16,13.8"},
    {"palette", "O 12,12 8.5 28 O 12,16.5 1.8 12 O 8.3,9 1 10 O 12,7.4 1 10 O 15.7,9.4 1 10"},
    {"lock", "R 6,11 18,20 M 8.5,11 L 8.5,8 C 8.5,5 15.5,5 15.5,8 L 15.5,11"},
    {"key", "O 8,8 3.5 18 M 10.5,10.5 L 19,19 M 16.5,16.5 L 19,14"},
    {"monitor", "R 3,5 21,16 M 9.5,19 L 14.5,19 M 12,16 L 12,19"},
    {"sparkle", "M 12,3 L 13.7,10.3 L 21,12 L 13.7,13.7 L 12,21 L 10.3,13.7 L 3,12 L 10.3,10.3 Z"},
    {"mic",
     "M 9,6 C 9,3.5 15,3.5 15,6 L 15,11 C 15,13.5 9,13.5 9,11 Z M 6.5,11 C 6.5,16 17.5,16 17.5,11 M 12,16 L 12,20 M "
     "8.5,20 L 15.5,20"},
    {"mouse", "M 7,8 C 7,4 17,4 17,8 L 17,16 C 17,20 7,20 7,16 Z M 12,5 L 12,9"},
    {"cloud", "M 7,17 C 3.5,17 3.5,12 7,12 C 7,7.5 13.5,7 14.5,11 C 18.5,10.5 20.5,16 17,17 Z"},
    {"moon", "M 15,4.5 C 9,6 9,18 15,19.5 C 10,17 10,7 15,4.5 Z"},
    {"refresh", nullptr},
    {"puzzle", "M 5,9 L 9.5,9 C 9.5,6 14.5,6 14.5,9 L 19,9 L 19,19 L 5,19 Z"},
    {"copy", "M 16,8 L 16,4 L 4,4 L 4,16 L 8,16 R 8,8 20,20"},
    {"move",
     "M 12,2.5 L 12,21.5 M 2.5,12 L 21.5,12 M 9,5.5 L 12,2.5 L 15,5.5 M 9,18.5 L 12,21.5 L 15,18.5 M 5.5,9 L 2.5,12 L "
     "5.5,15 M 18.5,9 L 21.5,12 L 18.5,15"},
    {"eyedropper", "M 3.5,20.5 L 5.5,15.5 L 13,8 L 16,11 L 8.5,18.5 Z M 14.5,4 L 20,9.5 L 17,12.5 L 11.5,7 Z"},
    {"marquee",
     "M 4,7.5 L 4,4 L 7.5,4 M 10.5,4 L 13.5,4 M 16.5,4 L 20,4 L 20,7.5 M 20,10.5 L 20,13.5 M 20,16.5 L 20,20 L 16.5,20 "
     "M 13.5,20 L 10.5,20 M 7.5,20 L 4,20 L 4,16.5 M 4,13.5 L 4,10.5"},
    {"bucket",
     "M 4,7.5 L 16,7.5 L 14,20 L 6,20 Z M 6.5,7.5 C 6.5,3 13.5,3 13.5,7.5 M 19.5,11 C 21.5,14 21.5,16.5 19.5,16.5 C "
     "17.5,16.5 17.5,14 19.5,11 Z"},
    {"brush",
     "M 20.5,3.5 L 13,11 M 10.5,8.5 L 15.5,13.5 M 9,10 L 14,15 L 10.5,18.5 C 8.5,20.5 6,20 3.5,20.5 C 4,18 3.5,15.5 "
     "5.5,13.5 Z"},
    {"eraser", "M 9.5,3.5 L 20.5,14.5 L 15,20 L 4,9 Z M 15,9 L 9.5,14.5 M 10,20 L 21,20"},
    {"gradient", "R 4,4 20,20 M 5,19 L 19,5 M 9,19 L 19,9 M 13.5,19 L 19,13.5"},
    {"wand", "M 3.5,20.5 L 13,11 M 17.5,3 L 17.5,9 M 14.5,6 L 20.5,6 M 8,3.5 L 8,7.5 M 6,5.5 L 10,5.5"},
    {"lasso",
     "M 12,4 C 17.5,4 21,7 21,10.5 C 21,14 17.5,17 12,17 C 6.5,17 3,14 3,10.5 C 3,7 6.5,4 12,4 Z M 7,15.8 C 6,18.5 "
     "7.5,20 9.5,20.5"},
    {"polygon", "M 4,9 L 11,3.5 L 20,8 L 17,19.5 L 7,20.5 Z"},
    {"type", "M 5,6.5 L 5,4 L 19,4 L 19,6.5 M 12,4 L 12,20 M 8.5,20 L 15.5,20"},
    {"stamp",
     "M 3.5,20.5 L 20.5,20.5 R 5.5,15 18.5,18 M 8,15 L 9.5,9.5 L 14.5,9.5 L 16,15 M 9.5,9.5 L 9.5,6 C 9.5,3 14.5,3 "
     "14.5,6 L 14.5,9.5"},
    {"bandage",
     "M 3.9,15.9 L 15.9,3.9 C 18,1.8 22.2,6 20.1,8.1 L 8.1,20.1 C 6,22.2 1.8,18 3.9,15.9 Z M 11.3,8.5 L 15.5,12.7 M "
     "8.5,11.3 L 12.7,15.5"},
    {"pen", "M 20.5,3.5 L 10,8 L 4.5,19.5 L 16,14 Z M 4.5,19.5 L 13,11"},
    {"layers", "M 12,3 L 21,8 L 12,13 L 3,8 Z M 3,12 L 12,17 L 21,12 M 3,16 L 12,21 L 21,16"},
    {"select_all",
     "M 4,7.5 L 4,4 L 7.5,4 M 10.5,4 L 13.5,4 M 16.5,4 L 20,4 L 20,7.5 M 20,10.5 L 20,13.5 M 20,16.5 L 20,20 L 16.5,20 "
     "M 13.5,20 L 10.5,20 M 7.5,20 L 4,20 L 4,16.5 M 4,13.5 L 4,10.5 M 8,12 L 11,15 L 16.5,8.5"},
    {"expand",
     "R 9,9 15,15 M 7,7 L 3.5,3.5 M 3.5,7 L 3.5,3.5 L 7,3.5 M 17,7 L 20.5,3.5 M 20.5,7 L 20.5,3.5 L 17,3.5 M 7,17 L "
     "3.5,20.5 M 3.5,17 L 3.5,20.5 L 7,20.5 M 17,17 L 20.5,20.5 M 20.5,17 L 20.5,20.5 L 17,20.5"},
    {"contract",
     "R 3.5,3.5 20.5,20.5 M 6.5,6.5 L 10.5,10.5 M 10.5,7 L 10.5,10.5 L 7,10.5 M 17.5,6.5 L 13.5,10.5 M 13.5,7 L "
     "13.5,10.5 L 17,10.5 M 6.5,17.5 L 10.5,13.5 M 10.5,17 L 10.5,13.5 L 7,13.5 M 17.5,17.5 L 13.5,13.5 M 13.5,17 L "
     "13.5,13.5 L 17,13.5"},
    {"scissors", "O 7.5,18 2.6 20 O 16.5,18 2.6 20 M 5.5,3.5 L 15.5,15.8 M 18.5,3.5 L 8.5,15.8"},
    {"paste", "M 9,5 L 5.5,5 L 5.5,20.5 L 18.5,20.5 L 18.5,5 L 15,5 M 9,7 L 9,3.5 L 15,3.5 L 15,7 Z"},
    {"duplicate",
     "M 15,7.5 L 15,4 L 4,4 L 4,15 L 7.5,15 R 7.5,7.5 16.5,16.5 M 19.5,15.5 L 19.5,21 M 16.8,18.25 L 22.2,18.25"},
    {"crop", "M 7,2.5 L 7,17 L 21.5,17 M 2.5,7 L 17,7 L 17,21.5"},
    {"trim",
     "R 9,9 15,15 M 4,7.5 L 4,4 L 7.5,4 M 16.5,4 L 20,4 L 20,7.5 M 20,16.5 L 20,20 L 16.5,20 M 7.5,20 L 4,20 L 4,16.5"},
    {"mask", "R 3.5,4 14.5,15 O 15.5,15.5 5 28"},
    {"invert", "O 12,12 8.5 32 M 12,3.5 L 12,20.5 M 14,8 L 19,8 M 14,12 L 20.3,12 M 14,16 L 19,16"},
    {"mirror", "M 12,3 L 12,7 M 12,10 L 12,14 M 12,17 L 12,21 M 9.5,7 L 4,12 L 9.5,17 Z M 14.5,7 L 20,12 L 14.5,17 Z"},
    {"mirror_v",
     "M 3,12 L 7,12 M 10,12 L 14,12 M 17,12 L 21,12 M 7,9.5 L 12,4 L 17,9.5 Z M 7,14.5 L 12,20 L 17,14.5 Z"},
    {"square", "R 3.5,6 20.5,18"},
    {"circle",
     "M 3.5,12 C 3.5,8.41 7.31,5.5 12,5.5 C 16.69,5.5 20.5,8.41 20.5,12 C 20.5,15.59 16.69,18.5 12,18.5 C 7.31,18.5 "
     "3.5,15.59 3.5,12 Z"},
    {"rounded_square",
     "M 8,4 L 16,4 C 18.2,4 20,5.8 20,8 L 20,16 C 20,18.2 18.2,20 16,20 L 8,20 C 5.8,20 4,18.2 4,16 L 4,8 C 4,5.8 "
     "5.8,4 8,4 Z"},
    {"star",
     "M 12,3 L 14.29,8.85 L 20.56,9.22 L 15.71,13.21 L 17.29,19.28 L 12,15.9 L 6.71,19.28 L 8.29,13.21 L 3.44,9.22 L "
     "9.71,8.85 Z"},
    {"hexagon", "M 12,3.5 L 19.36,7.75 L 19.36,16.25 L 12,20.5 L 4.64,16.25 L 4.64,7.75 Z"},
    {"line", "M 6.5,17.5 L 17.5,6.5 R 3.5,17 6.5,20 R 17.5,4 20.5,7"},
    {"flatten", "M 3.5,12 L 20.5,12 M 12,3.5 L 12,9 M 9,6 L 12,9 L 15,6 M 12,20.5 L 12,15 M 9,18 L 12,15 L 15,18"},
    {"rotate_cw",
     "M 19,12 C 19,15.87 15.87,19 12,19 C 8.13,19 5,15.87 5,12 C 5,8.13 8.13,5 12,5 M 9.2,2.3 L 12.4,5 L 9.2,7.7"},
    {"rotate_ccw",
     "M 5,12 C 5,15.87 8.13,19 12,19 C 15.87,19 19,15.87 19,12 C 19,8.13 15.87,5 12,5 M 14.8,2.3 L 11.6,5 L 14.8,7.7"},
    {"shadow", "R 8.5,8.5 20.5,20.5 R 3.5,3.5 15.5,15.5"},
    {"brightness",
     "O 12,12 4.5 24 M 12,2.5 L 12,5.5 M 12,18.5 L 12,21.5 M 2.5,12 L 5.5,12 M 18.5,12 L 21.5,12 M 5.3,5.3 L 7.4,7.4 M "
     "16.6,16.6 L 18.7,18.7 M 18.7,5.3 L 16.6,7.4 M 7.4,16.6 L 5.3,18.7"},
    {"contrast", "R 4,4 20,20 M 20,4 L 4,20 M 11,4 L 4,11 M 16,4 L 4,16"},
    {"color_wheel", "O 12,12 8.5 32 M 12,12 L 12,3.5 M 12,12 L 19.36,16.25 M 12,12 L 4.64,16.25"},
    {"blur", "M 12,4 L 4,4 L 4,20 L 12,20 M 14.5,5.5 L 14.5,18.5 M 17.5,7.5 L 17.5,16.5 M 20,9.5 L 20,14.5"},
    {"levels", "M 3.5,20 L 20.5,20 M 6,20 L 6,15 M 9,20 L 9,9 M 12,20 L 12,4.5 M 15,20 L 15,11 M 18,20 L 18,16"},
    {"curve", "R 4,4 20,20 M 4,20 C 15,20.5 9,3.5 20,4"},
    {"segment",
     "M 8,18.5 C 5,14 7,6.5 12,6.5 C 17,6.5 19,14 16,18.5 Z M 3.5,8 L 3.5,12 M 3.5,15 L 3.5,19 M 20.5,8 L 20.5,12 M "
     "20.5,15 L 20.5,19"},
    {"heart",
     "M 12,20.5 C 3,14.5 2,10.5 3.5,7.5 C 5.5,3.5 10.5,4 12,8 C 13.5,4 18.5,3.5 20.5,7.5 C 22,10.5 21,14.5 12,20.5 Z"},
    {"upscale", "R 4,13 11,20 M 13,11 L 20.5,3.5 M 14.5,3.5 L 20.5,3.5 L 20.5,9.5"},
};
// Keeps the table and the `Icon` enumeration the same length, so indexing by any `Icon` value
// stays in bounds.
static_assert(std::size(kIcons) == Icon::kCount);

struct GlyphEntry {
  char32_t cp;
  // The same icon may appear for several code points, for example `rows` and `clock`, but each
  // code point must appear once for the lookup in `from_glyph` to find it.
  Icon::Value icon;
};

// Sorted by code point.
constexpr GlyphEntry kGlyphs[] = {
    {0x2B, Icon::plus},
    {0xD7, Icon::x},
    {0x2039, Icon::chevron_left},
    {0x203A, Icon::chevron_right},
    {0x2139, Icon::info},
    {0x21BB, Icon::refresh},
    {0x2261, Icon::rows},
    {0x2263, Icon::rows},
    {0x229E, Icon::grid},
    {0x231A, Icon::clock},
    {0x2328, Icon::keyboard},
    {0x2398, Icon::copy},
    {0x23E9, Icon::skip_forward},
    {0x23EA, Icon::skip_back},
    {0x23ED, Icon::skip_forward},
    {0x23EE, Icon::skip_back},
    {0x23F0, Icon::clock},
    {0x23F5, Icon::play},
    {0x23F8, Icon::pause},
    {0x23F9, Icon::stop},
    {0x23FA, Icon::record},
    {0x23FB, Icon::power},
    {0x23FC, Icon::power},
    {0x24D8, Icon::info},
    {0x25A0, Icon::stop},
    {0x25A4, Icon::grid},
    {0x25A6, Icon::grid},
    {0x25B2, Icon::chevron_up},
    {0x25B3, Icon::chevron_up},
    {0x25B6, Icon::play},
    {0x25B7, Icon::chevron_right},
    {0x25BA, Icon::play},
    {0x25BC, Icon::chevron_down},
    {0x25BD, Icon::chevron_down},
    {0x25C0, Icon::chevron_left},
    {0x25C1, Icon::chevron_left},
    {0x25C9, Icon::record},
    {0x25CF, Icon::record},
    {0x25D0, Icon::moon},
    {0x25F4, Icon::clock},
    {0x25F5, Icon::clock},
    {0x25F6, Icon::clock},
    {0x25F7, Icon::clock},
    {0x2601, Icon::cloud},
    {0x2605, Icon::sparkle},
    {0x2606, Icon::sparkle},
    {0x2630, Icon::rows},
    {0x263E, Icon::moon},
    {0x266A, Icon::music},
    {0x266B, Icon::music},
    {0x2699, Icon::settings},
    {0x26A0, Icon::warning},
    {0x26AB, Icon::record},
    {0x2709, Icon::mail},
    {0x2713, Icon::check},
    {0x2714, Icon::check},
    {0x2715, Icon::x},
    {0x2716, Icon::x},
    {0x2717, Icon::x},
    {0x2726, Icon::sparkle},
    {0x2728, Icon::sparkle},
    {0x2729, Icon::sparkle},
    {0x2736, Icon::sparkle},
    {0x2737, Icon::sparkle},
    {0x2747, Icon::sparkle},
    {0x274B, Icon::sparkle},
    {0x276D, Icon::chevron_right},
    {0x276F, Icon::chevron_right},
    {0x2795, Icon::plus},
    {0x27E9, Icon::chevron_right},
    {0x27F3, Icon::refresh},
    {0x2941, Icon::refresh},
    {0x29C9, Icon::copy},
    {0x2B58, Icon::power},
    {0x10A55, Icon::grid},
    {0x1D362, Icon::rows},
    {0x1F30D, Icon::globe},
    {0x1F30E, Icon::globe},
    {0x1F30F, Icon::globe},
    {0x1F310, Icon::globe},
    {0x1F319, Icon::moon},
    {0x1F31A, Icon::moon},
    {0x1F399, Icon::mic},
    {0x1F39A, Icon::equalizer},
    {0x1F39B, Icon::equalizer},
    {0x1F39E, Icon::film},
    {0x1F3A4, Icon::mic},
    {0x1F3A8, Icon::palette},
    {0x1F3AC, Icon::film},
    {0x1F3B5, Icon::music},
    {0x1F3B6, Icon::music},
    {0x1F464, Icon::user},
    {0x1F4BB, Icon::monitor},
    {0x1F4BE, Icon::save},
    {0x1F4C1, Icon::folder},
    {0x1F4C2, Icon::folder},
    {0x1F4C3, Icon::file_text},
    {0x1F4C4, Icon::file_text},
    {0x1F4CB, Icon::copy},
    {0x1F4DD, Icon::file_text},
    {0x1F4E7, Icon::mail},
    {0x1F4E8, Icon::mail},
    {0x1F4E9, Icon::mail},
    {0x1F4F7, Icon::camera},
    {0x1F4F8, Icon::camera},
    {0x1F4FD, Icon::film},
    {0x1F500, Icon::shuffle},
    {0x1F501, Icon::repeat},
    {0x1F502, Icon::repeat},
    {0x1F503, Icon::refresh},
    {0x1F504, Icon::refresh},
    {0x1F507, Icon::volume_mute},
    {0x1F508, Icon::volume},
    {0x1F509, Icon::volume},
    {0x1F50A, Icon::volume},
    {0x1F50D, Icon::search},
    {0x1F50E, Icon::search},
    {0x1F50F, Icon::lock},
    {0x1F510, Icon::lock},
    {0x1F511, Icon::key},
    {0x1F512, Icon::lock},
    {0x1F514, Icon::bell},
    {0x1F527, Icon::settings},
    {0x1F550, Icon::clock},
    {0x1F552, Icon::clock},
    {0x1F5A5, Icon::monitor},
    {0x1F5B1, Icon::mouse},
    {0x1F5B3, Icon::monitor},
    {0x1F5BC, Icon::image},
    {0x1F5D1, Icon::trash},
    {0x1F5DD, Icon::key},
    {0x1F64D, Icon::user},
    {0x1F6E0, Icon::settings},
    {0x1F9D1, Icon::user},
    {0x1F9E9, Icon::puzzle},
};

// A cursor over one drawing string that skips only plain spaces; tabs or other blanks are not
// skipped.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  // Skips spaces first, so trailing spaces count as the end and `parse` stops cleanly.
  bool done() {
    skip();
    return i_ >= s_.size();
  }
  // Returns the next non-space character and moves past it; callers must check `done()` first,
  // since there is no bounds check here.
  char op() {
    skip();
    return s_[i_++];
  }
  // `std::from_chars` leaves `v` at 0 and returns the start pointer when no number is there. In
  // that case the cursor does not move and 0 is returned.
  double num() {
    skip();
    double v = 0;
    const auto [p, ec] = std::from_chars(s_.data() + i_, s_.data() + s_.size(), v);
    i_ = static_cast<std::size_t>(p - s_.data());
    return v;
  }
  // Reads "x,y" or "x y". Spaces are allowed before the comma and, through `num`'s own skip, after
  // it.
  Point pt() {
    const double x = num();
    skip();
    if (i_ < s_.size() && s_[i_] == ',') ++i_;
    return {x, num()};
  }

 private:
  // Only ' ' counts as a separator between tokens.
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  std::string_view s_;
  // Index of the next unread character; it never passes `s_.size()`, because `num` sets it from
  // the end pointer that `from_chars` returns.
  std::size_t i_ = 0;
};

// Appends the drawing's elements to `p` in order. Each letter consumes a fixed count of points or
// numbers. The loop stops at the end of the string, or at an unknown letter through the `default`
// case.
void parse(BezPath& p, std::string_view d) {
  Reader r(d);
  while (!r.done()) {
    switch (r.op()) {
      case 'M': p.move_to(r.pt()); break;
      case 'L': p.line_to(r.pt()); break;
      // Reads the control point before the end point, because function argument order is
      // unspecified and `r.pt()` has side effects.
      case 'Q': {
        const Point c = r.pt();
        p.quad_to(c, r.pt());
        break;
      }
      // Separate declarations with commas run in order, so c1, c2 and the end point come from the
      // string in that sequence.
      case 'C': {
        const Point c1 = r.pt(), c2 = r.pt();
        p.curve_to(c1, c2, r.pt());
        break;
      }
      case 'Z': p.close_path(); break;
      // The two corners are opposite; the rectangle goes a → (b.x, a.y) → b → (a.x, b.y) and
      // closes. For "R 7,7 17,17" this gives M 7,7 L 17,7 L 17,17 L 7,17 Z, as the `stop` test
      // expects.
      case 'R': {
        const Point a = r.pt(), b = r.pt();
        p.move_to(a);
        p.line_to({b.x, a.y});
        p.line_to(b);
        p.line_to({a.x, b.y});
        p.close_path();
        break;
      }
      // Reads centre, radius, then the segment count as a number truncated to int. "O 10.5,10.5
      // 5.5 24" gives 1 move and 24 lines starting at (16, 10.5); the path is left open rather
      // than closed.
      case 'O': {
        const Point c = r.pt();
        const double radius = r.num();
        path_circle(p, c.x, c.y, radius, static_cast<int>(r.num()));
        break;
      }
      default: return;  // the table is fixed; a stray letter would be a typo caught by the tests
    }
  }
}

// Angle `a` is in radians from +x. With y growing downward on screen, increasing angles go
// clockwise.
Point on_circle(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

// The up chevron turned by `degrees` about the grid centre, clockwise on screen.
BezPath path_chevron(double degrees) {
  // A standard rotation matrix applied about (12, 12). For 90°, c = 0 and s = 1, so (6, 14)
  // becomes (12 − 2, 12 − 6) = (10, 6), the first point of `chevron_right`.
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  BezPath p;
  const Point pts[] = {{6, 14}, {12, 8}, {18, 14}};
  for (std::size_t i = 0; i < 3; ++i) {
    const double x = pts[i].x - 12, y = pts[i].y - 12;
    // The point is shifted so the centre is at the origin, rotated, and shifted back.
    const Point q{12 + c * x - s * y, 12 + s * x + c * y};
    i == 0 ? p.move_to(q) : p.line_to(q);
  }
  return p;
}

// An arc of 29 points on a circle of radius 7 about (12, 13). It leaves a 1.1-radian gap centred
// on the top (−π/2), and a vertical stem runs down into that gap.
BezPath path_power() {
  BezPath p;
  for (int i = 0; i <= 28; ++i) {
    // The arc starts 0.55 rad past straight up and sweeps 2π − 1.1, so it ends 0.55 rad before
    // straight up. The 28 steps give 29 vertices.
    const Point q = on_circle(12, 13, 7, -std::numbers::pi / 2 + 0.55 + i * (2 * std::numbers::pi - 1.1) / 28);
    i == 0 ? p.move_to(q) : p.line_to(q);
  }
  // The stem is a separate subpath from y = 4 to y = 12, drawn through the gap. This makes 31
  // elements in total.
  p.move_to({12, 4});
  p.line_to({12, 12});
  return p;
}

// An open arc of 25 points from −2.2 to +2.2 rad about (12, 12), with an arrowhead at its final
// point `e`.
BezPath path_refresh() {
  BezPath p;
  Point e;
  for (int i = 0; i <= 24; ++i) {
    // `e` keeps the last vertex. At angle 2.2 it is about (12 − 4.12, 12 + 5.66) = (7.88, 17.66),
    // which the test checks.
    e = on_circle(12, 12, 7, -2.2 + i * 4.4 / 24);
    i == 0 ? p.move_to(e) : p.line_to(e);
  }
  // The arrowhead is two strokes that meet at the arc's end. The offsets are fixed in grid units
  // and do not depend on the arc's direction.
  p.move_to({e.x - 1.6, e.y - 1.9});
  p.line_to(e);
  p.line_to({e.x + 2.2, e.y - 0.7});
  return p;
}

// A 16-vertex star polygon alternating between radius 9.5 and 6.5, so it has 8 teeth, followed by
// a 16-segment hub circle of radius 3. That gives 16 + 1 + 17 elements.
BezPath path_settings() {
  BezPath p;
  for (int k = 0; k < 16; ++k) {
    // Even k lands on the outer radius, so the first vertex is (21.5, 12); odd k lands on the
    // inner one. Each step is π/8.
    const Point q = on_circle(12, 12, k % 2 == 0 ? 9.5 : 6.5, k * std::numbers::pi / 8);
    k == 0 ? p.move_to(q) : p.line_to(q);
  }
  p.close_path();
  // The hub is its own open polygon subpath after the close; `path_circle` does not call
  // `close_path`.
  path_circle(p, 12, 12, 3, 16);
  return p;
}

}  // namespace

// Appends n + 1 vertices, one move and n lines, clockwise on screen from angle 0. The last vertex
// lands back on the first up to rounding. This is the only circle helper with external linkage;
// `parse` uses it for 'O' and `path_settings` uses it for the hub.
void path_circle(BezPath& p, double cx, double cy, double r, int n) {
  for (int i = 0; i <= n; ++i) {
    const Point q = on_circle(cx, cy, r, 2 * std::numbers::pi * i / n);
    i == 0 ? p.move_to(q) : p.line_to(q);
  }
}

// Valid for any `Icon` value, because the static_assert ties the table length to `kCount`.
std::string_view Icon::name() const { return kIcons[v_].name; }

// Builds a fresh path on every call; nothing is cached.
BezPath Icon::path() const {
  switch (v_) {
    case chevron_up: return path_chevron(0);
    case chevron_down: return path_chevron(180);
    case chevron_left: return path_chevron(270);
    case chevron_right: return path_chevron(90);
    case power: return path_power();
    case refresh: return path_refresh();
    case settings: return path_settings();
    default: break;
  }
  // Reached only by icons with a drawing string. Every nullptr entry in `kIcons` must have a case
  // above, because the `string_view` passed to `parse` is built from this pointer.
  BezPath p;
  parse(p, kIcons[v_].drawing);
  return p;
}

// Accepts exactly one code point, after trimming and after any number of trailing U+FE0F selectors
// are removed. The tests expect a trailing U+FE0E, a second code point, an empty or all-blank
// string, or invalid UTF-8 to give no icon.
std::optional<Icon> Icon::from_glyph(std::string_view glyph) {
  std::string_view s = base::trim(glyph);
  static constexpr std::string_view kEmojiPresentation = "\xEF\xB8\x8F";  // U+FE0F
  while (s.ends_with(kEmojiPresentation)) s.remove_suffix(kEmojiPresentation.size());
  // `pos` advances past the decoded code point, so comparing it with `s.size()` rejects input with
  // anything left over.
  std::size_t pos = 0;
  char32_t cp = 0;
  // A lone selector becomes empty after stripping; the test expects that, too, to give no icon.
  if (!base::next_valid_code_point(s, pos, cp) || pos != s.size()) return std::nullopt;
  // `std::lower_bound` needs `kGlyphs` to stay sorted by `cp`. A new entry placed out of order
  // would make lookups miss.
  const auto it = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), cp,
                                   [](const GlyphEntry& e, char32_t c) { return e.cp < c; });
  // `lower_bound` returns the first entry not less than `cp`, so an exact match must still be
  // checked.
  if (it == std::end(kGlyphs) || it->cp != cp) return std::nullopt;
  return Icon(it->icon);
}

// Strokes `icon` inside the largest square that fits the rectangle, centred in the longer side.
// `stroke_width` is in grid units and is scaled along with the path.
void paint_icon(scene2d::Scene& scene, float x, float y, float width, float height, Icon icon, scene2d::Color color,
                float stroke_width) {
  const double w = width, h = height;
  // When one side is NaN, the other side alone sets the square. When both are NaN, `m` is NaN and
  // the next test rejects it.
  const double m = std::isnan(w) ? h : std::isnan(h) ? w : std::min(w, h);
  // `!(m > 0)` also catches NaN, since every comparison with NaN is false. Zero, negative or
  // infinite squares draw nothing.
  if (!(m > 0) || !std::isfinite(m)) return;
  // Maps the 24-unit grid onto the square. A side of 48 gives s = 2, so a 1.6 stroke is drawn 3.2
  // wide.
  const double s = m / 24;
  // A side that is not a number (or endless) leaves no margin to centre in.
  const double dx = std::isfinite(w) ? (w - m) / 2 : 0, dy = std::isfinite(h) ? (h - m) / 2 : 0;
  // Scale is applied first, then the offset. For a 48×24 rectangle at (10, 20), m = 24, s = 1 and
  // dx = 12, so the translation is (22, 20).
  const scene2d::Affine xf = scene2d::Affine::translate(x + dx, y + dy) * scene2d::Affine::scale(s);
  // Round joins and caps give the stroked outlines soft ends and corners.
  const scene2d::Stroke style =
      scene2d::Stroke(stroke_width).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4);
  const BezPath p = icon.path();
  scene.stroke(style, xf, color, std::nullopt, p);
}

}  // namespace glimra_icons
