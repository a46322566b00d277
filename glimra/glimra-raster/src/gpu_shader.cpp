// The shape batch's shaders. Each entry point keeps its own inputs under #ifdef of its name (the
// GPU layer defines the entry's name while compiling it), so one text holds all of them.
#include "glimra_raster/gpu.hpp"

namespace glimra_raster::gpu {

namespace {

// One GLSL text holds every shape entry point. Each per-instance vertex shader expands to six
// vertices through kCorners[gl_VertexID % 6]; dots instead use one point sprite and triangles
// their own vertices. to_clip maps target pixels, relative to the scratch region's origin, to clip
// space with y flipped: region (100,100,0,0) sends (0,0) to (-1,1) and (100,100) to (1,-1). The
// coverage shaders scale alpha and discard zero coverage. In fs_rect_aa, a box starting at 2.5 and
// a pixel centred at 2.5 give min(3.5,3.0)-max(2.5,2.0) = 0.5 per axis, so 0.25 coverage. Discs
// pad their quad by radius+1.5 so the smoothstep edge, fwidth(dist) wide, fits inside it.
constexpr const char kShader[] = R"glsl(
// Scratch size (xy) and its origin in target pixels (zw); for dots, the clip rectangle (x0, y0,
// x1, y1) in target pixels.
layout(std140, binding = 0) uniform ShapeU { vec4 region; vec4 clip; } su;

const vec2 kCorners[6] = vec2[](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));

vec4 to_clip(vec2 p) {
  vec2 q = p - su.region.zw;
  return vec4(q.x / su.region.x * 2.0 - 1.0, 1.0 - q.y / su.region.y * 2.0, 0.0, 1.0);
}

#ifdef VERTEX

#ifdef vs_tris
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 0) out vec4 v_color;
void vs_tris() {
  gl_Position = to_clip(a_pos);
  v_color = a_color;
}
#endif

#ifdef vs_rects
layout(location = 0) in vec2 a_xy;
layout(location = 1) in vec2 a_size;
layout(location = 2) in vec4 a_color;
layout(location = 0) out vec4 v_color;
void vs_rects() {
  vec2 c = kCorners[gl_VertexID % 6];
  gl_Position = to_clip(c * a_size + a_xy);
  v_color = a_color;
}
#endif

// Single-sample rectangles: the quad grows to whole pixels so every pixel the rectangle touches
// gets a fragment, which then takes its exact share of the pixel as coverage.
#ifdef vs_rects_aa
layout(location = 0) in vec2 a_xy;
layout(location = 1) in vec2 a_size;
layout(location = 2) in vec4 a_color;
layout(location = 0) out vec4 v_color;
layout(location = 1) noperspective out vec2 v_px;
layout(location = 2) flat out vec4 v_box;
void vs_rects_aa() {
  vec2 lo = min(a_xy, a_xy + a_size), hi = max(a_xy, a_xy + a_size);
  vec2 p = mix(floor(lo), ceil(hi), kCorners[gl_VertexID % 6]);
  gl_Position = to_clip(p);
  v_color = a_color;
  v_px = p;
  v_box = vec4(lo, hi);
}
#endif

// A small rectangle as one point sprite about its centre, one pixel wider than its larger side:
// every pixel centre it can touch lies inside. One vertex per dot instead of six per instance.
// The rectangle is first cut to the clip rectangle: a sprite across its edge then gives the
// pixels beyond no coverage, whatever the rasteriser's scissor does with points.
#ifdef vs_dots
layout(location = 0) in vec2 a_xy;
layout(location = 1) in vec2 a_size;
layout(location = 2) in vec4 a_color;
layout(location = 0) flat out vec4 v_color;
layout(location = 2) flat out vec3 v_half;
void vs_dots() {
  vec2 lo = max(min(a_xy, a_xy + a_size), su.clip.xy), hi = min(max(a_xy, a_xy + a_size), su.clip.zw);
  vec2 h = max(hi - lo, 0.0) * 0.5;
  float side = 2.0 * max(h.x, h.y) + 1.0;
  // Nothing left: outside the clip volume, so the point is dropped.
  gl_Position = any(lessThanEqual(hi, lo)) ? vec4(-2.0, -2.0, 0.0, 1.0) : to_clip((lo + hi) * 0.5);
  gl_PointSize = side;
  v_color = a_color;
  v_half = vec3(h, side);
}
#endif

#ifdef vs_lines
layout(location = 0) in vec4 a_ends;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_width;
layout(location = 0) out vec4 v_color;
void vs_lines() {
  vec2 p0 = a_ends.xy, p1 = a_ends.zw;
  vec2 d = normalize(p1 - p0);
  vec2 n = vec2(-d.y, d.x) * (max(a_width, 0.0) * 0.5);
  vec2 v[6] = vec2[](p0 - n, p0 + n, p1 + n, p0 - n, p1 + n, p1 - n);
  gl_Position = to_clip(v[gl_VertexID % 6]);
  v_color = a_color;
}
#endif

#ifdef vs_discs
layout(location = 0) in vec2 a_center;
layout(location = 1) in vec2 a_radius_stroke;
layout(location = 2) in vec4 a_color;
layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_offset;
layout(location = 2) flat out vec2 v_radius_stroke;
void vs_discs() {
  vec2 offset = (kCorners[gl_VertexID % 6] * 2.0 - 1.0) * (a_radius_stroke.x + 1.5);
  gl_Position = to_clip(a_center + offset);
  v_color = a_color;
  v_offset = offset;
  v_radius_stroke = a_radius_stroke;
}
#endif

#ifdef vs_quads
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_uv;
void vs_quads() {
  vec2 c = kCorners[gl_VertexID % 6];
  gl_Position = to_clip(c * a_rect.zw + a_rect.xy);
  v_color = a_color;
  v_uv = a_uv.xy + c * (a_uv.zw - a_uv.xy);
}
#endif

#ifdef vs_composite
// Destination rectangle in target pixels (x, y, width, height), then the target's size.
layout(std140, binding = 2) uniform CompositeU { vec4 rect; vec4 target; } cu;
layout(location = 1) out vec2 v_uv;
void vs_composite() {
  vec2 c = kCorners[gl_VertexID % 6];
  vec2 p = cu.rect.xy + c * cu.rect.zw;
  gl_Position = vec4(p.x / cu.target.x * 2.0 - 1.0, 1.0 - p.y / cu.target.y * 2.0, 0.0, 1.0);
  v_uv = c;
}
#endif

#endif  // VERTEX

#ifdef FRAGMENT
layout(location = 0) out vec4 o_color;

#ifdef fs
layout(location = 0) in vec4 v_color;
void fs() { o_color = v_color; }
#endif

// Coverage = the share of the pixel (centre ± 0.5) inside the box, axis by axis.
#ifdef fs_rect_aa
layout(location = 0) in vec4 v_color;
layout(location = 1) noperspective in vec2 v_px;
layout(location = 2) flat in vec4 v_box;
void fs_rect_aa() {
  vec2 span = clamp(min(v_box.zw, v_px + 0.5) - max(v_box.xy, v_px - 0.5), 0.0, 1.0);
  float coverage = span.x * span.y;
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

// The same about the sprite's centre; by distance, so the sprite's row order does not matter.
#ifdef fs_dot
layout(location = 0) flat in vec4 v_color;
layout(location = 2) flat in vec3 v_half;
void fs_dot() {
  vec2 d = abs((gl_PointCoord - 0.5) * v_half.z);
  vec2 span = clamp(min(v_half.xy, d + 0.5) - max(-v_half.xy, d - 0.5), 0.0, 1.0);
  float coverage = span.x * span.y;
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

#ifdef fs_disc
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_offset;
layout(location = 2) flat in vec2 v_radius_stroke;
void fs_disc() {
  float r = v_radius_stroke.x, stroke = v_radius_stroke.y;
  float dist = length(v_offset);
  float aa = fwidth(dist);
  float coverage = 1.0 - smoothstep(r - aa, r + aa, dist);
  float inner = max(r - stroke, 0.0);
  // A ring whose hole has closed is a filled disc, without a smoothed dip at the centre.
  if (stroke > 0.0 && inner > 0.0) coverage *= smoothstep(inner - aa, inner + aa, dist);
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

#ifdef fs_quad
layout(binding = 8) uniform sampler2D atlas;
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;
void fs_quad() {
  float coverage = texture(atlas, v_uv).r;
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

#ifdef fs_composite
layout(binding = 0) uniform sampler2D scratch;
layout(location = 1) in vec2 v_uv;
void fs_composite() { o_color = texture(scratch, v_uv); }
#endif

#endif  // FRAGMENT
)glsl";

}  // namespace

// sizeof counts the array's terminating NUL, so one is taken off and the view ends at the shader's
// last character.
std::string_view shader_source() { return {kShader, sizeof kShader - 1}; }

}  // namespace glimra_raster::gpu
