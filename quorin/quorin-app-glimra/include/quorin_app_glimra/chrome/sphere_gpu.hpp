#pragma once
// The chart's 3D view: the celestial sphere built frame by frame as plain data (lines, sprites,
// the Earth's mesh, labels), and the GPU objects that draw it, kept across frames in a shared slot.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "glimra_3d/billboard.hpp"
#include "glimra_3d/glow.hpp"
#include "glimra_3d/lines.hpp"
#include "glimra_3d/mesh.hpp"
#include "glimra_3d/postfx.hpp"
#include "glimra_3d/renderer.hpp"
#include "glimra_3d/sky.hpp"
#include "glimra_layout/layout.hpp"
#include "gpu/gpu.hpp"
#include "quorin_app_glimra/model/orient.hpp"
#include "quorin_render/model.hpp"
#include "quorin_render/palette.hpp"
#include "quorin_render/sphere_sky_data.hpp"

namespace quorin_app_glimra::sphere_gpu {

using glimra_3d::Mat4;
using glimra_3d::Vec3;
using glimra_3d::Vec4;

// One frame's scene in ecliptic coordinates (y to the north ecliptic pole, x to longitude 0,
// z to longitude 90°), unit radius for the sky.
struct SphereGeom {
  std::vector<glimra_3d::LineVertex> lines;  // pairs are segments
  std::vector<glimra_3d::Billboard> billboards;
  std::vector<glimra_3d::Billboard> glows;
  std::vector<glimra_3d::Vertex3d> mesh_vertices;  // the Earth, unit radius
  std::vector<std::uint16_t> mesh_indices;
};

struct SignKey {
  std::string_view key;
  friend bool operator==(const SignKey&, const SignKey&) = default;
};
struct BodyKey {
  std::string key;
  friend bool operator==(const BodyKey&, const BodyKey&) = default;
};
struct PlainText {
  std::string text;
  friend bool operator==(const PlainText&, const PlainText&) = default;
};

struct SphereLabel {
  std::variant<SignKey, BodyKey, PlainText> text;
  Vec4 colour;
  Vec3 position;
  float size = 0;
};

// Equatorial to ecliptic scene frame (obliquity 23.4393°).
Mat4 ecliptic_rotation();
// The matrix applied to the equatorial direction (α, δ), degrees.
Vec3 eq_to_gpu(float ra_deg, float dec_deg, const Mat4& m);

SphereGeom sphere_geometry(const quorin_render::RenderModel& render, const quorin_render::palette::Palette& palette);
std::vector<SphereLabel> sphere_labels(const quorin_render::RenderModel& render,
                                       const quorin_render::palette::Palette& palette);

// The orientation that turns the observer's zenith towards the viewer with the north ecliptic pole
// up on the screen (the sphere controls' "N").
model::Quat north_orient(const quorin_render::RenderModel& render);

// Where a scene point lands in the canvas rectangle; none when the canvas is under 1 × 1 or the
// point is on the far side or well outside the view.
std::optional<std::pair<float, float>> project_label(Vec3 position, const glimra_layout::LayoutRect& canvas,
                                                     model::Quat q, float distance);

// The Earth's pieces, for tests: the even-odd land test on the six continent outlines
// (latitude, longitude in degrees) and the colour of a unit-sphere vertex.
bool is_land(double lat, double lon);
// `theta` is the right ascension of the MC, `lon` the chart's longitude, both in degrees.
Vec3 earth_colour(Vec3 p, std::optional<Vec3> sun, float theta_deg, float lon_deg);

// One constellation polyline: its segments twice (radius 1 and 1.002) when it has two points or
// more, a glow and a dot at every point.
void push_figure_polyline(SphereGeom& g, std::span<const quorin_render::sky_data::SkyVertex> poly, bool dark);

// What one frame of the sphere depends on besides its rectangle: the scene and the camera.
std::uint64_t sphere_key(const SphereGeom& geom, model::Quat q, float distance);

// The camera both the GPU paint and the label projection use.
glimra_3d::Camera3d sphere_camera(model::Quat q, float distance);

// CPU-made textures, RGBA8, rows top to bottom.
std::vector<std::uint8_t> billboard_atlas();  // 48 × 48
std::vector<std::uint8_t> glow_atlas();       // 64 × 64
std::vector<std::uint8_t> backdrop_texture(); // 2048 × 512 starry sky
// The backdrop as the view uploads it. A texel of the panorama is half as wide as it is high on
// the horizon and narrower still towards the poles, so a one-texel star shows as a streak: each
// row's stars are spread sideways over as many columns as make them as wide as they are high.
std::vector<std::uint8_t> round_stars(std::span<const std::uint8_t> sky);

// The view's GPU objects, built for one device.
struct SphereGpu {
  std::uint64_t device_id = 0;
  glimra_3d::Renderer3d mesh;
  glimra_3d::Lines3d lines;
  glimra_3d::Billboards billboards;
  glimra_3d::Glows glows;
  glimra_3d::SkyBackdrop backdrop;
  glimra_3d::PostFx post;
  std::uint64_t texture_uploads = 0;  // atlas and backdrop uploads since creation

  static SphereGpu create(gpu::Device& device, gpu::Queue& queue);
};

struct SphereSlot {
  std::mutex mutex;
  std::optional<SphereGpu> gpu;
  bool poisoned = false;  // a paint failed; nothing is drawn any more
};

// A new slot without GPU objects.
std::shared_ptr<SphereSlot> slot();

// One frame of the sphere into the canvas rectangle of the target. Creates the GPU objects on the
// first call and again whenever the device is not the one they were made for.
void paint(SphereSlot& slot, gpu::Device& device, gpu::Queue& queue, gpu::CommandEncoder& encoder,
           const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
           const glimra_layout::LayoutRect& canvas, const SphereGeom& geom, model::Quat q, float distance);

}  // namespace quorin_app_glimra::sphere_gpu
