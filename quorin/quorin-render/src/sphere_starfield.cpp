/*
 * Draws the sky's background. There are 210 stars uniform over the sphere, 240 more hugging the
 * galactic equator, and a glow of 54 discs along that equator that brightens towards the galactic
 * centre. There are also labelled fixed-star markers. Every random value comes from unit_hash of
 * fixed seeds, so each call lays out the same field. Stars are keyed 3 and the glow 4 below their
 * projected depth. fixed_star_latitude reads a small name table.
 */
#include <cmath>
#include <string>

#include "angles.hpp"
#include "base/numeric.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "sphere_internal.hpp"

namespace quorin_render::sphere3d::starfield {

using Cmd = DrawCommand;
using detail::rad;

namespace {

// Equatorial unit vectors (J2000) of the north galactic pole and the galactic centre.
constexpr Vec3 kGalacticPole{-0.86766976f, -0.19806951f, 0.45597988f};
constexpr Vec3 kGalacticCentre{-0.05487559f, -0.87343854f, -0.48383236f};

struct FixedStarLatitude {
  std::string_view name;
  float beta;
};
constexpr FixedStarLatitude kFixedStars[] = {
    {"Vega", 61.73f},   {"Pollux", 6.68f},   {"Sirius", -39.61f},   {"Spica", -2.06f},      {"Algol", 22.43f},
    {"Regulus", 0.47f}, {"Antares", -4.57f}, {"Aldebaran", -5.47f}, {"Fomalhaut", -21.14f},
};

}  // namespace

// The three xor-shift and multiply rounds spread every input bit over the output, so the
// consecutive seeds below give unrelated values.
float unit_hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x85EBCA6Bu;
  v ^= v >> 13;
  v *= 0xC2B2AE35u;
  v ^= v >> 16;
  // Nearest float, then exactly 2^-32: a hash close to 2^32 may round up to exactly 1.
  return static_cast<float>(v) * 0x1p-32f;
}

void push_star(KeyedCommands& out, const Camera& cam, float size, Vec3 p, float m, float t, bool dark) {
  const Projected q = cam.project(p);
  Rgba colour{0.06f, 0.08f, 0.14f, 1.0f};
  if (dark) {
    // On a dark palette, t gives about a fifth of the stars a blue tint and about a seventh a warm
    // one, with the rest near white. On a light palette every star uses the dark ink colour.
    if (t < 0.22f)
      colour = {0.74f, 0.81f, 1.0f, 1.0f};
    else if (t > 0.86f)
      colour = {1.0f, 0.86f, 0.72f, 1.0f};
    else
      colour = {0.95f, 0.96f, 1.0f, 1.0f};
  }
  // Size and opacity grow with m squared: m = 1 gives radius 0.0037 size and alpha 0.82, while m =
  // 0 gives 0.0011 size and 0.2.
  const float m2 = m * m;
  out.emplace_back(q.depth - 3.0f, Cmd::Circle{q.x, q.y, size * (0.0026f * m2 + 0.0011f), 0.0f, std::nullopt,
                                               colour.with_alpha((0.62f * m2 + 0.2f) * depth_alpha(q.depth))});
}

void add_starfield(KeyedCommands& out, const Camera& cam, float size, float obliquity, bool dark) {
  for (std::uint32_t i = 0; i < 210; ++i) {
    const std::uint32_t s = i * 0xDAA66D2Bu;
    const std::uint32_t q = 0x9E3779B9u + i * 0x5384540Fu;
    // A z uniform in [-1, 1] and an angle uniform round the axis give points uniform over the
    // sphere. The clamp keeps the square root's argument from going below zero.
    const float z = 2.0f * unit_hash(s) - 1.0f;
    const float phi = 2.0f * detail::kPi * unit_hash(s + 0x9E3779B9u);
    const float r = std::sqrt(std::fmax(1.0f - z * z, 0.0f));
    push_star(out, cam, size, {r * std::cos(phi), r * std::sin(phi), z}, unit_hash(s + 0x3C6EF372u), unit_hash(q),
              dark);
  }
  const Vec3 pole = from_equatorial(kGalacticPole, obliquity);
  const std::vector<Vec3> ring = layers::great_circle_perp(pole, 256);
  const float spread = 4.0f * rad(13.0f);
  for (std::uint32_t j = 0; j < 240; ++j) {
    const std::uint32_t f = 0x177FD709u + j * 0x1715609Du;
    // The modulo maps a hash that rounds to exactly 1 (index 256) back to ring point 0.
    const std::size_t k = base::saturating_cast<std::uint32_t>(unit_hash(f + 0x8722191Cu) * 256.0f) % 256u;
    // Two centred uniforms multiplied cluster b near 0, and |b| is at most 0.25 × 52° = 13°. Since
    // the ring is perpendicular to the pole, sin b pole + cos b ring[k] is a unit vector at angle
    // b from the galactic plane.
    const float b = (unit_hash(f - 0x3C6EF372u) - 0.5f) * (unit_hash(f + 0x255992D5u) - 0.5f) * spread;
    push_star(out, cam, size, std::sin(b) * pole + std::cos(b) * ring[k], 0.55f * unit_hash(f + 0x61C88647u),
              unit_hash(f), dark);
  }
}

void add_milky_way_glow(KeyedCommands& out, const Camera& cam, float obliquity, float size, std::optional<Vec3> zenith,
                        bool dark) {
  const Vec3 pole = from_equatorial(kGalacticPole, obliquity);
  const Vec3 centre = from_equatorial(kGalacticCentre, obliquity);
  const Rgba base = dark ? Rgba{0.78f, 0.82f, 0.96f, 1.0f} : Rgba{0.20f, 0.24f, 0.34f, 1.0f};
  for (const Vec3& p : layers::great_circle_perp(pole, 54)) {
    // k runs from 1 at the galactic centre to 0 opposite it, so light runs from 1.0 down to 0.28.
    // Points below the horizon are cut to 0.4 when a zenith is given.
    const float k = quorin_render::detail::clamp(0.5f * centre.dot(p) + 0.5f, 0.0f, 1.0f);
    const float light = 0.28f + 0.72f * k * k;
    const float below = zenith && zenith->dot(p) < 0.0f ? 0.4f : 1.0f;
    const Projected q = cam.project(p);
    out.emplace_back(q.depth - 4.0f, Cmd::Circle{q.x, q.y, 0.045f * size, 0.0f, std::nullopt,
                                                 base.with_alpha(0.03f * light * below * depth_alpha(q.depth))});
  }
}

void add_fixed_star(KeyedCommands& out, const Camera& cam, Vec3 p, float size, std::string_view name,
                    const Palette& palette) {
  const Projected q = cam.project(p);
  const float w = depth_alpha(q.depth);
  const Rgba star{1.0f, 0.96f, 0.84f, 1.0f};
  const float key = q.depth + 0.004f;
  out.emplace_back(key, Cmd::Circle{q.x, q.y, 0.006f * size, 0.0f, std::nullopt, star.with_alpha(w)});
  const float d = 0.018f * size;
  // A cross of four arms 0.018 size long, keyed with the dot; the name is projected at 1.1 p, in
  // the palette's foreground colour.
  const float ends[4][2] = {{q.x + d, q.y}, {q.x - d, q.y}, {q.x, q.y + d}, {q.x, q.y - d}};
  for (const auto& e : ends)
    out.emplace_back(key, Cmd::Line{q.x, q.y, e[0], e[1], star.with_alpha(0.8f * w), 0.9f, std::nullopt});
  const Projected l = cam.project(1.1f * p);
  out.emplace_back(
      l.depth + 0.005f,
      Cmd::Text{draw::TextAnchor::Middle, l.x, l.y, 0.017f * size,
                palette.foreground.with_alpha(palette.foreground.a * depth_alpha(l.depth)), std::string(name)});
}

float fixed_star_latitude(std::string_view name) {
  for (const FixedStarLatitude& s : kFixedStars)
    if (s.name == name) return s.beta;
  // Names are matched exactly; a name missing from the table gives 0.
  return 0.0f;
}

}  // namespace quorin_render::sphere3d::starfield
