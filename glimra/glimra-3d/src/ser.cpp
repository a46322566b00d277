/*
 * Builds the GPU side of signed-distance figures: pack_sers flattens SdfSer values into one float
 * block laid out as the WGSL SerU uniform, and wgsl_ser and glsl_ser return shader text with the
 * array sizes filled in. In the shader each figure has a bounding sphere, a primitive range and a
 * yaw. Rays are first tested against the sphere, then sphere-traced through the smooth union of
 * primitives of kinds 0 to 2, while kinds 3 and 4 only paint colour onto that surface.
 * SdfSer::bound supplies the sphere, and pack_sers must keep its offsets in step with SerHdr and
 * SerPrim.
 */
#include "glimra_3d/ser.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "glimra_3d_shaders.hpp"

namespace glimra_3d::ser {

namespace {

// The WGSL template; "{MAX_SERS}" and "{MAX_PRIMS}" are filled in by wgsl_ser.
constexpr std::string_view kTemplate = R"wgsl(
struct SerHdr {
  c: vec4<f32>,
  rango: vec4<f32>,
  pos: vec4<f32>,
};

struct SerPrim {
  pa: vec4<f32>,
  pb: vec4<f32>,
  col: vec4<f32>,
  ext: vec4<f32>,
};

struct SerU {
  count: vec4<f32>,
  hdr: array<SerHdr, {MAX_SERS}>,
  prims: array<SerPrim, {MAX_PRIMS}>,
};

@group(0) @binding(5) var<uniform> seru: SerU;

struct SerHit {
  hit: bool,
  t: f32,
  si: u32,
  p: vec3<f32>,
};

fn ser_local(si: u32, p: vec3<f32>) -> vec3<f32> {
  let h = seru.hdr[si];
  let d = p - h.pos.xyz;
  let c = cos(h.rango.z);
  let s = sin(h.rango.z);
  return vec3<f32>(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

fn ser_smin(d1: f32, d2: f32, k: f32) -> f32 {
  let h = clamp(0.5 + 0.5 * (d2 - d1) / max(k, 0.0001), 0.0, 1.0);
  return mix(d2, d1, h) - k * h * (1.0 - h);
}

fn ser_capsule_d(p: vec3<f32>, a: vec3<f32>, b: vec3<f32>, ra: f32, rb: f32) -> f32 {
  let ba = b - a;
  let t = clamp(dot(p - a, ba) / max(dot(ba, ba), 0.000001), 0.0, 1.0);
  return length(p - (a + ba * t)) - mix(ra, rb, t);
}

fn ser_prim_d(pr: SerPrim, p: vec3<f32>) -> f32 {
  let kind = u32(pr.col.w + 0.5);
  if (kind == 0u) {
    return length(p - pr.pa.xyz) - pr.pa.w;
  }
  if (kind == 1u) {
    return ser_capsule_d(p, pr.pa.xyz, pr.pb.xyz, pr.pa.w, pr.pb.w);
  }
  if (kind == 2u) {
    let q = p - pr.pa.xyz;
    let r = max(pr.pb.xyz, vec3<f32>(0.001));
    let k0 = length(q / r);
    let k1 = length(q / (r * r));
    return k0 * (k0 - 1.0) / max(k1, 0.000001);
  }
  return 1e9;
}

fn ser_map(si: u32, p: vec3<f32>) -> f32 {
  let h = seru.hdr[si];
  let first = u32(h.rango.x);
  let n = u32(h.rango.y);
  let lp = ser_local(si, p);
  var d = 1e9;
  for (var i = 0u; i < n; i = i + 1u) {
    let pr = seru.prims[first + i];
    if (pr.col.w < 2.5) {
      d = ser_smin(ser_prim_d(pr, lp), d, pr.ext.x);
    }
  }
  return d;
}

fn ser_color(si: u32, p: vec3<f32>) -> vec3<f32> {
  let h = seru.hdr[si];
  let first = u32(h.rango.x);
  let n = u32(h.rango.y);
  let lp = ser_local(si, p);
  var col = vec3<f32>(0.5);
  var d = 1e9;
  for (var i = 0u; i < n; i = i + 1u) {
    let pr = seru.prims[first + i];
    if (pr.col.w < 2.5) {
      let di = ser_prim_d(pr, lp);
      let k = pr.ext.x;
      let hh = clamp(0.5 + 0.5 * (d - di) / max(k, 0.0001), 0.0, 1.0);
      let hc = clamp((hh - 0.5) * 6.0 + 0.5, 0.0, 1.0);
      col = mix(col, pr.col.xyz, hc);
      d = mix(d, di, hh) - k * hh * (1.0 - hh);
    }
  }
  let aa = max(0.01 * h.c.w, 0.001);
  for (var i = 0u; i < n; i = i + 1u) {
    let pr = seru.prims[first + i];
    var dd = 1e9;
    if (pr.col.w > 2.5 && pr.col.w < 3.5) {
      dd = length(lp - pr.pa.xyz) - pr.pa.w;
    } else if (pr.col.w > 3.5) {
      dd = ser_capsule_d(lp, pr.pa.xyz, pr.pb.xyz, pr.pa.w, pr.pa.w);
    } else {
      continue;
    }
    col = mix(col, pr.col.xyz, clamp(0.5 - dd / aa, 0.0, 1.0));
  }
  return col;
}

fn ser_normal(si: u32, p: vec3<f32>) -> vec3<f32> {
  let e = max(0.0015 * seru.hdr[si].c.w, 0.001);
  let k1 = vec3<f32>(1.0, -1.0, -1.0);
  let k2 = vec3<f32>(-1.0, -1.0, 1.0);
  let k3 = vec3<f32>(-1.0, 1.0, -1.0);
  let k4 = vec3<f32>(1.0, 1.0, 1.0);
  let g = k1 * ser_map(si, p + k1 * e) + k2 * ser_map(si, p + k2 * e) + k3 * ser_map(si, p + k3 * e) +
          k4 * ser_map(si, p + k4 * e);
  let l = length(g);
  if (l < 0.000001) {
    return vec3<f32>(0.0, 1.0, 0.0);
  }
  return g / l;
}

fn trace_sers(ro: vec3<f32>, rd: vec3<f32>, max_t: f32) -> SerHit {
  var best = SerHit(false, max_t, 0u, vec3<f32>(0.0));
  let count = u32(seru.count.x);
  for (var si = 0u; si < min(count, {MAX_SERS}u); si = si + 1u) {
    let sph = seru.hdr[si].c;
    let rad = sph.w;
    if (rad <= 0.0) {
      continue;
    }
    let oc = ro - sph.xyz;
    let bq = dot(oc, rd);
    let cq = dot(oc, oc) - rad * rad;
    let disc = bq * bq - cq;
    if (disc < 0.0) {
      continue;
    }
    let sq = sqrt(disc);
    let t_in = -bq - sq;
    let t_out = -bq + sq;
    if (t_out <= 0.0 || t_in >= best.t) {
      continue;
    }
    var t = max(t_in, 0.001);
    let t_end = min(t_out, best.t);
    let eps = max(0.0009 * rad, 0.0005);
    for (var i = 0; i < 80; i = i + 1) {
      let p = ro + rd * t;
      let d = ser_map(si, p);
      if (d < eps) {
        if (t < best.t) {
          best = SerHit(true, t, si, p);
        }
        break;
      }
      t = t + 0.8 * d;
      if (t > t_end) {
        break;
      }
    }
  }
  return best;
}

fn ser_shadow(ro: vec3<f32>, rd: vec3<f32>, max_t: f32) -> bool {
  let count = u32(seru.count.x);
  for (var si = 0u; si < min(count, {MAX_SERS}u); si = si + 1u) {
    let sph = seru.hdr[si].c;
    let rad = sph.w;
    if (rad <= 0.0) {
      continue;
    }
    let oc = ro - sph.xyz;
    let bq = dot(oc, rd);
    let cq = dot(oc, oc) - rad * rad;
    let disc = bq * bq - cq;
    if (disc < 0.0) {
      continue;
    }
    let sq = sqrt(disc);
    var t = max(-bq - sq, 0.05);
    let t_end = min(-bq + sq, max_t);
    if (t_end <= t) {
      continue;
    }
    let eps = max(0.00125 * rad, 0.0007);
    for (var i = 0; i < 48; i = i + 1) {
      let d = ser_map(si, ro + rd * t);
      if (d < eps) {
        return true;
      }
      t = t + max(0.9 * d, 0.6 * eps);
      if (t > t_end) {
        break;
      }
    }
  }
  return false;
}
)wgsl";

// Each search resumes just past the inserted text, so a replacement that itself contains the
// pattern is not expanded again.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// Writes one vec4 slot; callers pass a pointer already offset to the start of a 4-float slot.
void put4(float* out, float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

}  // namespace

// Returns the figure's bounding sphere in its local frame as {centre, radius}: the centre of the
// axis-aligned box round all primitives, and half that box's diagonal plus the largest blend
// radius plus a margin of 1. For example, one capsule from (0,0,0) to (2,0,0) with radii 0.5 spans
// x −0.5..2.5 and y, z −0.5..0.5. That gives centre (1,0,0) and radius √2.75 ≈ 1.66, plus blend,
// plus 1.
Vec4 SdfSer::bound() const {
  // With no primitives the sphere is all zero, and trace_sers and ser_shadow skip it because its
  // radius is not above 0.
  if (prims.empty()) return {};
  constexpr float inf = std::numeric_limits<float>::infinity();
  float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
  float blend = 0.0f;
  // fmin/fmax skip NaN, so a broken primitive does not poison the whole sphere.
  const auto add = [&](int axis, float l, float h) {
    lo[axis] = std::fmin(lo[axis], l);
    hi[axis] = std::fmax(hi[axis], h);
  };
  for (const auto& p : prims) {
    const float a[3] = {p.a.x, p.a.y, p.a.z}, b[3] = {p.b.x, p.b.y, p.b.z};
    for (int i = 0; i < 3; ++i) {
      // Ellipsoids store their per-axis radii in b, so their box is a ± b.
      if (p.kind == SdfPrimKind::Ellipsoid) {
        add(i, a[i] - b[i], a[i] + b[i]);
      } else {
        // Other kinds span the segment from a to b, padded by the larger end radius, with negative
        // radii treated as 0.
        const float r = std::fmax(std::fmax(p.ra, p.rb), 0.0f);
        add(i, std::fmin(a[i], b[i]) - r, std::fmax(a[i], b[i]) + r);
      }
    }
    // A smooth union can grow the surface beyond its primitives, so the largest blend radius is
    // added to the sphere's radius.
    blend = std::fmax(blend, p.blend);
  }
  float centre[3], half_diag2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (!(lo[i] <= hi[i])) lo[i] = hi[i] = 0.0f;  // nothing finite on this axis
    centre[i] = (lo[i] + hi[i]) * 0.5f;
    const float h = (hi[i] - lo[i]) * 0.5f;
    half_diag2 += h * h;
  }
  return {centre[0], centre[1], centre[2], std::sqrt(half_diag2) + blend + 1.0f};
}

// Fills a block of SER_BLOCK_BYTES: floats 0..3 are the count vec4, one 12-float header per figure
// follows from float 4, and 16-float primitive records start after room for MAX_SERS headers (16 +
// 48·MAX_SERS bytes). Primitives of all figures share one array, and each header records where its
// run starts and how long it is. Unused slots stay zero.
std::vector<float> pack_sers(std::span<const SdfSer> sers) {
  std::vector<float> out(SER_BLOCK_BYTES / 4, 0.0f);
  constexpr std::size_t hdr0 = 4, prim0 = (16 + 48 * MAX_SERS) / 4;
  std::size_t count = 0, used = 0;
  for (const auto& s : sers) {
    // Figures beyond MAX_SERS are dropped.
    if (count == MAX_SERS) break;
    std::size_t n = s.prims.size();
    // A figure that does not fit in the remaining primitive budget ends packing, dropping it and
    // every later figure. The exception is when no primitive has been packed yet: the figure is
    // then clipped to MAX_PRIMS primitives.
    if (n > MAX_PRIMS - used) {
      if (used > 0) break;
      n = MAX_PRIMS - used;
    }
    const Vec4 b = s.bound();
    const float c = std::cos(s.yaw), sn = std::sin(s.yaw);
    float* h = &out[hdr0 + 12 * count];
    // The local bound centre is rotated by yaw into world space and offset by position, the
    // inverse of the shader's ser_local, so the sphere test in trace_sers runs in world
    // coordinates.
    put4(h, b.x * c + b.z * sn + s.position.x, b.y + s.position.y, b.z * c - b.x * sn + s.position.z, b.w);
    // rango holds the first primitive index, the primitive count and the yaw, which ser_map,
    // ser_color and ser_local read.
    put4(h + 4, static_cast<float>(used), static_cast<float>(n), s.yaw, 0.0f);
    put4(h + 8, s.position.x, s.position.y, s.position.z, 0.0f);
    for (std::size_t k = 0; k < n; ++k) {
      const SdfPrim& p = s.prims[k];
      float* q = &out[prim0 + 16 * (used + k)];
      put4(q, p.a.x, p.a.y, p.a.z, p.ra);
      put4(q + 4, p.b.x, p.b.y, p.b.z, p.rb);
      // The kind goes into col.w as a float; the shader rounds it back and treats values above 2.5
      // as colour-only paint rather than shape.
      put4(q + 8, p.colour.x, p.colour.y, p.colour.z, static_cast<float>(static_cast<std::uint8_t>(p.kind)));
      // ext.x is the k of the shader's smooth union, floored at 0.001.
      put4(q + 12, std::fmax(p.blend, 0.001f), 0.0f, 0.0f, 0.0f);
    }
    used += n;
    ++count;
  }
  // Count of figures actually packed, which can be fewer than sers.size().
  out[0] = static_cast<float>(count);
  return out;
}

// These literal sizes must equal the MAX_SERS and MAX_PRIMS that pack_sers uses, since the
// primitive array offset depends on the header count.
std::string wgsl_ser() {
  std::string s(kTemplate);
  replace_all(s, "{MAX_SERS}", "40");
  replace_all(s, "{MAX_PRIMS}", "640");
  return s;
}

// Applies the same substitution to the GLSL variant of the shader.
std::string glsl_ser() {
  std::string s(shaders::voxel_ser);
  replace_all(s, "{MAX_SERS}", "40");
  replace_all(s, "{MAX_PRIMS}", "640");
  return s;
}

}  // namespace glimra_3d::ser
