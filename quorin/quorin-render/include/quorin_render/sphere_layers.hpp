#pragma once
// The parts of the celestial sphere: geometric helpers, the backdrop (shaded disc, Milky Way,
// star field), the constellation figures, fixed-star markers and the small Earth globe at the
// centre. Each drawing function appends depth-keyed commands to the composer's list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quorin_render/sphere.hpp"

namespace quorin_render::sphere3d {

namespace layers {

// n points of the great circle perpendicular to `axis`.
std::vector<Vec3> great_circle_perp(Vec3 axis, std::size_t n);
// The zenith in the sphere frame for geographic latitude φ (degrees), the midheaven's ecliptic
// longitude (degrees) and the obliquity ε (radians).
Vec3 zenith_ecliptic(float lat_deg, float mc_deg, float obliquity);
// The closed polyline through the points, one segment per point, each keyed and dimmed by the
// mean depth of its ends.
void add_loop(KeyedCommands& out, const Camera& cam, std::span<const Vec3> points, Rgba colour, float width);
// A ringed dot (a second, wider ring when big) with a label just outside it.
void add_point_marker(KeyedCommands& out, const Camera& cam, Vec3 p, Rgba colour, float size, std::string_view label,
                      bool big);

// The shaded disc behind everything: 20 circles keyed -99 … -94. `c` is the centre coordinate
// (0.5·size, for x and y), `r` the sphere's pixel radius.
void add_sphere_shading(KeyedCommands& out, const Palette& palette, float c, float r);
// Every constellation figure: its segments, a dot per vertex and its name at the centroid.
void add_constellations(KeyedCommands& out, const Camera& cam, float obliquity, float size, const Palette& palette);

// Every angle of the list reduced into [0, 360).
std::vector<float> normalize_degrees(std::span<const float> degrees);
// For each group of longitudes (degrees), the direction of the sum of their unit vectors, in
// [0, 360); 0 for an empty group.
std::vector<float> group_directions(std::span<const std::vector<float>> groups);

}  // namespace layers

namespace starfield {

// The fixed sequence behind the star field: the 32-bit MurmurHash3 finaliser of v, scaled into 0..1.
float unit_hash(std::uint32_t v);

// 54 faint discs along the galactic equator, brighter towards the galactic centre; those below
// the horizon (when a zenith is given) are dimmed.
void add_milky_way_glow(KeyedCommands& out, const Camera& cam, float obliquity, float size, std::optional<Vec3> zenith,
                        bool dark);
// 450 stars: 210 spread over the sphere and 240 crowding the galactic plane. The same for every
// chart and frame.
void add_starfield(KeyedCommands& out, const Camera& cam, float size, float obliquity, bool dark);
// One star disc of magnitude m (0..1, brighter when larger) and tint t (0..1, colour class).
void push_star(KeyedCommands& out, const Camera& cam, float size, Vec3 p, float m, float t, bool dark);
// A fixed star: dot, four spikes and its name (6 commands).
void add_fixed_star(KeyedCommands& out, const Camera& cam, Vec3 p, float size, std::string_view name,
                    const Palette& palette);
// The ecliptic latitude in degrees of the fixed stars the engine names; 0 for any other name.
float fixed_star_latitude(std::string_view name);

}  // namespace starfield

namespace earth {

// The small Earth globe at the centre, its observer's meridian facing the midheaven, with the
// day side lit from the natal Sun when the model has one. `c` is the centre coordinate, `r` the
// sphere's pixel radius.
void add_inner_earth(KeyedCommands& out, const Camera& cam, const RenderModel& model, float obliquity, float size,
                     float c, float r, const Palette& palette);

}  // namespace earth

}  // namespace quorin_render::sphere3d
