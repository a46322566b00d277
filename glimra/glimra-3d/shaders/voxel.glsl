// The voxel world's ray-march pass: one full-screen triangle; every pixel casts a ray through the
// brick pool, the entity boxes and the beings, shades the nearest surface and writes the depth
// the mesh pass would write for that point. All tracing is in grid space (grid = world + dims / 2).
// The beings' functions follow this text (prototypes below).

#ifdef VERTEX
layout(location = 0) out vec2 v_ndc;
void vs() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
  v_ndc = p;
}
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler3D pool;
layout(binding = 1) uniform usampler3D indir;
layout(binding = 4) uniform usampler3D dpool;

layout(std140, binding = 2) uniform U {
  mat4 inv_vp;
  vec4 cam_eye;
  vec4 grid_dim;
  vec4 sun_dir;
  vec4 cdim;
  vec4 atlas;
  vec4 sky_zenith;
  vec4 sky_horizon;
  mat4 vp;
  vec4 scroll;
  vec4 n_lights;
  vec4 lights[8];
} u;

struct Entity {
  vec4 pos;
  vec4 halfe;
  vec4 color;
};
layout(std140, binding = 3) uniform EntU {
  vec4 count;
  Entity ents[64];
} ent;

struct Hit {
  bool hit;
  ivec3 voxel;
  vec3 normal;
  float t;
};
struct EHit {
  bool hit;
  float t;
  vec3 normal;
  vec3 colour;
};
struct SerHit {
  bool hit;
  float t;
  uint si;
  vec3 p;
};

// From the beings' text.
float ser_count();
vec3 ser_color(uint si, vec3 p);
vec3 ser_normal(uint si, vec3 p);
SerHit trace_sers(vec3 ro, vec3 rd, float max_t);
bool ser_shadow(vec3 ro, vec3 rd, float max_t);

layout(location = 0) in vec2 v_ndc;
layout(location = 0) out vec4 o_colour;

const int SOFT_TAPS = 16;
const vec2 SOFT_DISK[16] = vec2[](
    vec2(0.40, 0.00), vec2(0.28, 0.28), vec2(0.00, 0.40), vec2(-0.28, 0.28), vec2(-0.40, 0.00),
    vec2(-0.28, -0.28), vec2(0.00, -0.40), vec2(0.28, -0.28), vec2(0.785, 0.325), vec2(0.325, 0.785),
    vec2(-0.325, 0.785), vec2(-0.785, 0.325), vec2(-0.785, -0.325), vec2(-0.325, -0.785), vec2(0.325, -0.785),
    vec2(0.785, -0.325));

// --- lookups ------------------------------------------------------------------------------------

uint slot_at(ivec3 cell) {
  ivec3 cd = ivec3(u.cdim.xyz);
  if (any(lessThan(cell, ivec3(0))) || any(greaterThanEqual(cell, cd))) return 0u;
  // Both terms are non-negative here, so the ring index needs one remainder.
  ivec3 p = (cell + ivec3(u.scroll.xyz)) % cd;
  return texelFetch(indir, p, 0).r;
}

ivec3 slot_texel(uint k) {
  uvec3 a = uvec3(u.atlas.xyz);
  return ivec3(int(k % a.x), int((k / a.x) % a.y), int(k / (a.x * a.y))) * int(u.grid_dim.w);
}

bool inside_grid(ivec3 v) {
  return all(greaterThanEqual(v, ivec3(0))) && all(lessThan(v, ivec3(u.grid_dim.xyz)));
}

vec4 voxel_at(ivec3 v) {
  if (!inside_grid(v)) return vec4(0.0);
  int B = int(u.grid_dim.w);
  ivec3 brick = v / B;
  uint s = slot_at(brick);
  if (s == 0u) return vec4(0.0);
  return texelFetch(pool, slot_texel(s - 1u) + v - brick * B, 0);
}

uvec2 detail_raw(ivec3 v) {
  if (!inside_grid(v)) return uvec2(0u);
  int B = int(u.grid_dim.w);
  ivec3 brick = v / B;
  uint s = slot_at(brick);
  if (s == 0u) return uvec2(0u);
  return texelFetch(dpool, slot_texel(s - 1u) + v - brick * B, 0).rg;
}

// (has, roughness 0..1.5, bevel 0..1)
vec3 pv_detail(ivec3 v) {
  uvec2 c = detail_raw(v);
  if (c.x == 0u && c.y == 0u) return vec3(0.0);
  return vec3(1.0, max((float(c.x) - 1.0) / 254.0 * 1.5, 0.0), clamp((float(c.y) - 1.0) / 254.0, 0.0, 1.0));
}

float occ_f(ivec3 v) { return voxel_at(v).a > 0.5 ? 1.0 : 0.0; }

// Signed unit axis of the largest component; ties go to x, then y.
vec3 axis_of(vec3 n) {
  vec3 a = abs(n);
  if (a.x >= a.y && a.x >= a.z) return vec3(n.x < 0.0 ? -1.0 : 1.0, 0.0, 0.0);
  if (a.y >= a.z) return vec3(0.0, n.y < 0.0 ? -1.0 : 1.0, 0.0);
  return vec3(0.0, 0.0, n.z < 0.0 ? -1.0 : 1.0);
}

// Components too close to zero would make the slab and step arithmetic divide by zero.
vec3 guard_dir(vec3 rd) {
  return vec3(abs(rd.x) < 0.000001 ? 0.000001 : rd.x, abs(rd.y) < 0.000001 ? 0.000001 : rd.y,
              abs(rd.z) < 0.000001 ? 0.000001 : rd.z);
}

// The entry and exit times of a ray through a box; `lo` gets the three slabs' entry times.
vec2 ray_box(vec3 ro, vec3 inv_rd, vec3 bmin, vec3 bmax, out vec3 lo) {
  vec3 t0 = (bmin - ro) * inv_rd, t1 = (bmax - ro) * inv_rd;
  lo = min(t0, t1);
  vec3 hi = max(t0, t1);
  return vec2(max(max(lo.x, lo.y), lo.z), min(min(hi.x, hi.y), hi.z));
}

vec2 ray_box(vec3 ro, vec3 inv_rd, vec3 bmin, vec3 bmax) {
  vec3 lo;
  return ray_box(ro, inv_rd, bmin, bmax, lo);
}

// --- fields -------------------------------------------------------------------------------------

float field_trilinear(vec3 p) {
  vec3 q = p - 0.5;
  vec3 b = floor(q);
  vec3 f = q - b;
  ivec3 c = ivec3(b);
  float x00 = mix(occ_f(c), occ_f(c + ivec3(1, 0, 0)), f.x);
  float x10 = mix(occ_f(c + ivec3(0, 1, 0)), occ_f(c + ivec3(1, 1, 0)), f.x);
  float x01 = mix(occ_f(c + ivec3(0, 0, 1)), occ_f(c + ivec3(1, 0, 1)), f.x);
  float x11 = mix(occ_f(c + ivec3(0, 1, 1)), occ_f(c + ivec3(1, 1, 1)), f.x);
  return mix(mix(x00, x10, f.y), mix(x01, x11, f.y), f.z);
}

float smoothness_local(vec3 p) {
  vec3 q = p - 0.5;
  vec3 b = floor(q);
  vec3 f = q - b;
  float sum = 0.0, wsum = 0.0;
  for (int i = 0; i < 8; ++i) {
    ivec3 o = ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    ivec3 c = ivec3(b) + o;
    if (occ_f(c) < 0.5) continue;
    vec3 w3 = mix(1.0 - f, f, vec3(o));
    float w = w3.x * w3.y * w3.z;
    vec3 d = pv_detail(c);
    sum += w * (d.x > 0.5 ? d.z : 1.0);
    wsum += w;
  }
  return wsum < 0.00001 ? 1.0 : sum / wsum;
}

float field(vec3 p) {
  float tri = field_trilinear(p);
  if (u.n_lights.z >= 0.5) {
    float s = smoothness_local(p);
    if (s < 0.999) return mix(occ_f(ivec3(floor(p))), tri, s);
  }
  return tri;
}

vec3 smooth_normal(vec3 p) {
  vec3 g;
  for (int a = 0; a < 3; ++a) {
    vec3 e1 = vec3(0.0), e2 = vec3(0.0);
    e1[a] = 1.0;
    e2[a] = 2.2;
    g[a] = (field_trilinear(p + e1) - field_trilinear(p - e1)) + (field_trilinear(p + e2) - field_trilinear(p - e2));
  }
  float l = length(g);
  return l < 0.00001 ? vec3(0.0, 1.0, 0.0) : -g / l;
}

// --- tracing ------------------------------------------------------------------------------------

// One step of a grid walk: across the nearest of the next three cell planes, with the step's time
// and the face it crossed.
void grid_step(inout ivec3 p, inout float t, inout vec3 next, vec3 delta, vec3 stp, out vec3 face) {
  if (next.x < next.y && next.x < next.z) {
    p.x += int(stp.x);
    t = next.x;
    next.x += delta.x;
    face = vec3(-stp.x, 0.0, 0.0);
  } else if (next.y < next.z) {
    p.y += int(stp.y);
    t = next.y;
    next.y += delta.y;
    face = vec3(0.0, -stp.y, 0.0);
  } else {
    p.z += int(stp.z);
    t = next.z;
    next.z += delta.z;
    face = vec3(0.0, 0.0, -stp.z);
  }
}

// Hard voxels: a walk over bricks, and inside each resident brick a walk over its voxels.
Hit trace(vec3 ro, vec3 rd_in, vec3 dim, float B, bool pass_glass) {
  Hit h = Hit(false, ivec3(0), vec3(0.0), 1e30);
  vec3 rd = guard_dir(rd_in);
  vec3 inv = 1.0 / rd;
  vec3 stp = sign(rd);
  vec3 lo;
  const vec2 span = ray_box(ro, inv, vec3(0.0), dim, lo);
  float tn = span.x;
  if (tn > span.y || span.y < 0.0) return h;
  float t_cell = max(tn, 0.0);
  vec3 normal = tn == lo.x ? vec3(-stp.x, 0.0, 0.0) : (tn == lo.y ? vec3(0.0, -stp.y, 0.0) : vec3(0.0, 0.0, -stp.z));
  vec3 up_side = vec3(greaterThan(stp, vec3(0.0)));
  ivec3 cd = ivec3(ceil(dim / B));
  ivec3 gdim = ivec3(dim);
  int b = int(B);
  ivec3 cell = clamp(ivec3(floor((ro + rd * t_cell) / B)), ivec3(0), cd - 1);
  vec3 tc = ((vec3(cell) + up_side) * B - ro) * inv;
  vec3 dc = abs(inv) * B;
  int coarse_steps = cd.x + cd.y + cd.z + 3;
  for (int i = 0; i < coarse_steps; ++i) {
    if (slot_at(cell) != 0u) {
      ivec3 v = clamp(ivec3(floor(ro + rd * (t_cell + 0.0001))), ivec3(0), gdim - 1);
      vec3 tv = ((vec3(v) + up_side) - ro) * inv;
      vec3 dv = abs(inv);
      float t_v = t_cell;
      vec3 fn = normal;
      ivec3 bmin = cell * b, bmax = bmin + b;
      for (int j = 0; j < 3 * b + 3; ++j) {
        vec4 c = voxel_at(v);
        if (c.a > 0.5 && !(pass_glass && c.a < 0.62)) return Hit(true, v, fn, t_v);
        grid_step(v, t_v, tv, dv, stp, fn);
        if (any(lessThan(v, ivec3(0))) || any(greaterThanEqual(v, gdim))) return h;
        if (any(lessThan(v, bmin)) || any(greaterThanEqual(v, bmax))) break;
      }
    }
    grid_step(cell, t_cell, tc, dc, stp, normal);
    if (any(lessThan(cell, ivec3(0))) || any(greaterThanEqual(cell, cd))) return h;
  }
  return h;
}

// Camera rays with a global bevel: the 0.5 level of the blended occupancy field, bisected.
Hit trace_smooth(vec3 ro, vec3 rd_in, vec3 dim, float B, float bevel) {
  Hit h = Hit(false, ivec3(0), vec3(0.0), 1e30);
  vec3 rd = guard_dir(rd_in);
  vec3 inv = 1.0 / rd;
  vec3 stp = sign(rd);
  vec3 lo;
  const vec2 span = ray_box(ro, inv, vec3(0.0), dim, lo);
  float tn = span.x;
  if (tn > span.y || span.y < 0.0) return h;
  float t_cell = max(tn, 0.0);
  const float iso = 0.5, dt = 0.5;
  vec3 up_side = vec3(greaterThan(stp, vec3(0.0)));
  ivec3 cd = ivec3(ceil(dim / B));
  ivec3 cell = clamp(ivec3(floor((ro + rd * t_cell) / B)), ivec3(0), cd - 1);
  vec3 tc = ((vec3(cell) + up_side) * B - ro) * inv;
  vec3 dc = abs(inv) * B;
  float prev = field(ro + rd * t_cell) - iso;
  int coarse_steps = cd.x + cd.y + cd.z + 3;
  int fine_steps = 4 * int(B) + 4;
  bool found = false;
  float ta = 0.0, tb = 0.0;
  vec3 unused_normal;
  for (int i = 0; i < coarse_steps && !found; ++i) {
    float t_exit = min(min(tc.x, tc.y), tc.z);
    if (slot_at(cell) != 0u) {
      float t = t_cell;
      for (int j = 0; j < fine_steps; ++j) {
        float t_next = min(t + dt, t_exit);
        float f = field(ro + rd * t_next) - iso;
        if (prev < 0.0 && f >= 0.0) {
          found = true;
          ta = t;
          tb = t_next;
          break;
        }
        prev = f;
        t = t_next;
        if (t >= t_exit) break;
      }
      if (found) break;
    }
    grid_step(cell, t_cell, tc, dc, stp, unused_normal);
    if (any(lessThan(cell, ivec3(0))) || any(greaterThanEqual(cell, cd))) break;
  }
  if (!found) return h;
  float fa = field(ro + rd * ta) - iso;
  for (int k = 0; k < 6; ++k) {
    float tm = 0.5 * (ta + tb);
    float fm = field(ro + rd * tm) - iso;
    if ((fa < 0.0) != (fm < 0.0)) {
      tb = tm;
    } else {
      ta = tm;
      fa = fm;
    }
  }
  float th = 0.5 * (ta + tb);
  vec3 ph = ro + rd * th;
  vec3 sn = smooth_normal(ph);
  ivec3 base = ivec3(floor(ph - 0.5));
  ivec3 best = ivec3(0);
  float best_d = 1e30;
  for (int i = 0; i < 8; ++i) {
    ivec3 c = base + ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    if (voxel_at(c).a <= 0.5) continue;
    float d = length(vec3(c) + 0.5 - ph);
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  if (best_d > 1e29) best = clamp(ivec3(floor(ph - 0.5 * sn)), ivec3(0), ivec3(dim) - 1);
  vec3 det = pv_detail(best);
  float bevel_mix = det.x > 0.5 ? det.z : bevel;
  return Hit(true, best, normalize(mix(axis_of(sn), sn, bevel_mix)), th);
}

EHit trace_entities(vec3 ro, vec3 rd_in, float max_t) {
  EHit best = EHit(false, max_t, vec3(0.0), vec3(0.0));
  vec3 inv = 1.0 / guard_dir(rd_in);
  int n = int(ent.count.x);
  for (int i = 0; i < 64; ++i) {
    if (i >= n) break;
    Entity e = ent.ents[i];
    vec2 t = ray_box(ro, inv, e.pos.xyz - e.halfe.xyz, e.pos.xyz + e.halfe.xyz);
    if (t.x <= t.y && t.x > 0.001 && t.x < best.t) {
      vec3 q = (ro + rd_in * t.x - e.pos.xyz) / max(e.halfe.xyz, vec3(0.0001));
      best = EHit(true, t.x, axis_of(q), e.color.rgb);
    }
  }
  return best;
}

// --- shading ------------------------------------------------------------------------------------

float compute_ao(ivec3 voxel, vec3 n, vec3 p) {
  ivec3 t1, t2;
  if (abs(n.x) > 0.5) {
    t1 = ivec3(0, 1, 0);
    t2 = ivec3(0, 0, 1);
  } else if (abs(n.y) > 0.5) {
    t1 = ivec3(1, 0, 0);
    t2 = ivec3(0, 0, 1);
  } else {
    t1 = ivec3(1, 0, 0);
    t2 = ivec3(0, 1, 0);
  }
  ivec3 base = voxel + ivec3(n);
  float corner[4];
  for (int i = 0; i < 4; ++i) {
    int a = (i & 1) == 0 ? -1 : 1, b = (i & 2) == 0 ? -1 : 1;
    float s1 = occ_f(base + t1 * a), s2 = occ_f(base + t2 * b), c = occ_f(base + t1 * a + t2 * b);
    corner[i] = (s1 > 0.5 && s2 > 0.5) ? 0.0 : (3.0 - (s1 + s2 + c)) / 3.0;
  }
  vec3 f = fract(p);
  float u1 = dot(f, vec3(t1)), u2 = dot(f, vec3(t2));
  return mix(mix(corner[0], corner[1], u1), mix(corner[2], corner[3], u1), u2);
}

float hash13(vec3 p) {
  vec3 q = fract(p * 0.1031);
  q += dot(q, q.zyx + 31.32);
  return fract((q.x + q.y) * q.z);
}

float vnoise(vec3 x) {
  vec3 i = floor(x), f = fract(x);
  vec3 w = f * f * (3.0 - 2.0 * f);
  float a = mix(hash13(i), hash13(i + vec3(1, 0, 0)), w.x);
  float b = mix(hash13(i + vec3(0, 1, 0)), hash13(i + vec3(1, 1, 0)), w.x);
  float c = mix(hash13(i + vec3(0, 0, 1)), hash13(i + vec3(1, 0, 1)), w.x);
  float d = mix(hash13(i + vec3(0, 1, 1)), hash13(i + vec3(1, 1, 1)), w.x);
  return mix(mix(a, b, w.y), mix(c, d, w.y), w.z);
}

vec3 perturb_normal(vec3 n, vec3 p, float freq, float amp) {
  vec3 s = p * freq;
  float h0 = vnoise(s);
  vec3 g = vec3(vnoise(s + vec3(0.5, 0, 0)) - h0, vnoise(s + vec3(0, 0.5, 0)) - h0, vnoise(s + vec3(0, 0, 0.5)) - h0) /
           0.5;
  vec3 t = g - n * dot(g, n);
  return normalize(n - t * amp);
}

vec3 sky_color(vec3 rd) {
  vec3 sun = u.sun_dir.xyz;
  float t = clamp(rd.y * 0.5 + 0.5, 0.0, 1.0);
  vec3 c = mix(u.sky_horizon.rgb, u.sky_zenith.rgb, pow(t, 0.55));
  float s = max(dot(rd, sun), 0.0);
  return c + vec3(1.0, 0.96, 0.84) * pow(s, 260.0) * 1.6 + vec3(1.0, 0.90, 0.72) * pow(s, 9.0) * 0.16;
}

float god_rays(vec3 ro, vec3 rd, float max_t) {
  float strength = u.sun_dir.w, density = u.sky_zenith.w;
  if (strength <= 0.0 || density <= 0.0) return 0.0;
  vec3 sun = u.sun_dir.xyz;
  float phase = pow(max(dot(rd, sun), 0.0), 6.0);
  // Only the view towards the sun pays for the marching.
  if (phase < 0.003) return 0.0;
  float len = min(max_t, 220.0);
  float j = fract(sin(dot(rd.xy, vec2(12.9898, 78.233))) * 43758.5453);
  float score = 0.0;
  for (int i = 0; i < 8; ++i) {
    float t = (float(i) + j) * len / 8.0;
    if (t > max_t) break;
    if (!trace(ro + rd * t, sun, u.grid_dim.xyz, u.grid_dim.w, true).hit) score += 1.0;
  }
  return score / 8.0 * strength * phase * (1.0 - exp(-len * density));
}

// Whether the segment from `from` towards `to` is blocked before it comes within 0.75 of it.
bool light_blocked(vec3 from, vec3 to) {
  vec3 d = to - from;
  float dist = length(d);
  vec3 dir = d / max(dist, 0.001);
  Hit h = trace(from, dir, u.grid_dim.xyz, u.grid_dim.w, true);
  if (h.hit && h.t < dist - 0.75) return true;
  return trace_entities(from, dir, dist - 0.75).hit;
}

float frag_depth(vec3 p) {
  vec4 clip = u.vp * vec4(p - u.grid_dim.xyz * 0.5, 1.0);
  return clip.z / clip.w;
}

void fs() {
  vec4 pn = u.inv_vp * vec4(v_ndc, 0.0, 1.0);
  vec4 pf = u.inv_vp * vec4(v_ndc, 1.0, 1.0);
  vec3 rd = normalize(pf.xyz / pf.w - pn.xyz / pn.w);
  vec3 dim = u.grid_dim.xyz;
  float B = u.grid_dim.w;
  vec3 ro = u.cam_eye.xyz + dim * 0.5;
  float bevel = u.sky_horizon.w;
  float density = u.sky_zenith.w;
  vec3 zenith = u.sky_zenith.rgb;
  vec3 sun = u.sun_dir.xyz;

  Hit vh = bevel > 0.0 ? trace_smooth(ro, rd, dim, B, bevel) : trace(ro, rd, dim, B, false);
  float t_vox = vh.hit ? vh.t : 1e30;
  EHit eh = trace_entities(ro, rd, t_vox);
  float t_ent = eh.hit ? eh.t : t_vox;
  bool sers = ser_count() > 0.5;
  SerHit sh = SerHit(false, t_ent, 0u, vec3(0.0));
  if (sers) sh = trace_sers(ro, rd, t_ent);

  vec3 albedo, n;
  float ao = 1.0, shine = 0.0, t_hit;
  bool being = false;
  if (sh.hit) {
    being = true;
    t_hit = sh.t;
    albedo = ser_color(sh.si, sh.p);
    n = ser_normal(sh.si, sh.p);
  } else if (eh.hit) {
    t_hit = eh.t;
    albedo = eh.colour;
    n = eh.normal;
  } else if (vh.hit) {
    t_hit = vh.t;
    vec4 c = voxel_at(vh.voxel);
    albedo = c.rgb;
    shine = clamp((1.0 - c.a) * 2.04, 0.0, 1.0);
    float matte = clamp((c.a - 0.62) / 0.38, 0.0, 1.0);
    n = vh.normal;
    vec3 p = ro + rd * t_hit;
    ao = compute_ao(vh.voxel, axis_of(n), p);
    vec3 det = pv_detail(vh.voxel);
    float amp = det.x > 0.5 ? det.y : u.cdim.w;
    if (amp > 0.0 && matte > 0.0) n = perturb_normal(n, p, max(u.atlas.w, 0.001), amp * matte);
  } else {
    if (density > 0.0) {
      o_colour = vec4(sky_color(rd) + vec3(1.0, 0.95, 0.82) * god_rays(ro, rd, 1e30), 1.0);
      gl_FragDepth = 1.0;
      return;
    }
    discard;
  }
  vec3 p = ro + rd * t_hit;

  float diff = max(dot(n, sun), 0.0);
  float bias = being ? 0.25 : (bevel > 0.0 ? 1.75 : 0.5);
  vec3 so = p + n * bias + sun * 0.01;
  bool blocked = trace(so, sun, dim, B, true).hit || trace_entities(so, sun, 1e30).hit;
  // Beings cast shadows on the world but never on themselves.
  if (!blocked && sers && !being) blocked = ser_shadow(so, sun, 1e30);
  float shadow = blocked ? 0.25 : 1.0;

  float ao_term = 1.0 - u.n_lights.w * 0.65 * (1.0 - ao);
  vec3 sun_col = mix(vec3(1.0, 0.52, 0.24), vec3(1.0, 0.97, 0.9), clamp(sun.y, 0.0, 1.0));
  vec3 amb = mix(vec3(0.45), zenith, 0.45) * 0.70;
  vec3 light;
  if (being) {
    float w = diff * 0.5 + 0.5;
    float d = clamp(w * w * shadow, 0.0, 1.0);
    float band = 0.46 + 0.24 * smoothstep(0.30, 0.40, d) + 0.28 * smoothstep(0.62, 0.72, d);
    light = amb * 0.85 + sun_col * (0.95 * band);
    float rim = pow(1.0 - max(dot(n, -rd), 0.0), 3.5);
    light += mix(zenith, vec3(1.0), 0.35) * (rim * 0.45);
  } else {
    light = amb + sun_col * (0.78 * diff * shadow);
  }

  int nl = int(u.n_lights.x);
  for (int i = 0; i < 4; ++i) {
    if (i >= nl) break;
    vec4 lp = u.lights[2 * i], lc = u.lights[2 * i + 1];
    vec3 to = lp.xyz - p;
    float d = length(to);
    float att = clamp(1.0 - d / max(lp.w, 0.001), 0.0, 1.0);
    att *= att;
    vec3 ldir = to / max(d, 0.001);
    float ndl = max(dot(n, ldir), 0.0);
    float vis = 1.0;
    if (u.n_lights.y > 0.5 && att > 0.0 && ndl > 0.0) {
      vec3 lso = p + n * 0.5 + ldir * 0.01;
      if (lc.w <= 0.0) {
        vis = light_blocked(lso, lp.xyz) ? 0.0 : 1.0;
      } else {
        vec3 up = abs(ldir.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        vec3 tx = normalize(cross(up, ldir));
        vec3 ty = cross(ldir, tx);
        float blocked_taps = 0.0;
        for (int k = 0; k < SOFT_TAPS; ++k) {
          vec2 o = SOFT_DISK[k];
          if (light_blocked(lso, lp.xyz + (tx * o.x + ty * o.y) * lc.w)) blocked_taps += 1.0;
        }
        vis = 1.0 - blocked_taps / float(SOFT_TAPS);
      }
      if (vis > 0.0 && sers && ser_shadow(lso, ldir, d - 0.75)) vis = 0.0;
    }
    light += lc.rgb * att * ndl * vis;
  }

  vec3 colour = albedo * light * ao_term;
  if (shine > 0.0) {
    vec3 v = -rd;
    vec3 hv = normalize(sun + v);
    float spec = pow(max(dot(n, hv), 0.0), mix(2.0, 9.0, shine)) * shine * shadow * 3.0;
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0) * shine * 0.45;
    colour += sun_col * spec + mix(sun_col, zenith, 0.6) * fresnel;
  }
  if (density > 0.0) {
    float f = 1.0 - exp(-t_hit * density);
    colour = mix(colour, sky_color(rd), f);
    colour += vec3(1.0, 0.95, 0.82) * god_rays(ro, rd, t_hit);
  }
  o_colour = u.scroll.w > 0.5 ? vec4(n * 0.5 + 0.5, 1.0) : vec4(colour, 1.0);
  gl_FragDepth = frag_depth(p);
}
#endif
