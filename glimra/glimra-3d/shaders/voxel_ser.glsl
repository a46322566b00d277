// The beings' functions for the voxel pass: signed-distance bodies, each bounded by a sphere and
// marched only inside it. "{MAX_SERS}" and "{MAX_PRIMS}" are filled in before compiling.
#ifdef FRAGMENT
struct SerHdr {
  vec4 c;      // bounding sphere, world
  vec4 rango;  // first primitive, count, yaw
  vec4 pos;
};
struct SerPrim {
  vec4 pa;
  vec4 pb;
  vec4 col;  // rgb, kind
  vec4 ext;  // blend
};
layout(std140, binding = 5) uniform SerU {
  vec4 count;
  SerHdr hdr[{MAX_SERS}];
  SerPrim prims[{MAX_PRIMS}];
} seru;

float ser_count() { return seru.count.x; }

vec3 ser_local(uint si, vec3 p) {
  SerHdr h = seru.hdr[si];
  vec3 d = p - h.pos.xyz;
  float c = cos(h.rango.z), s = sin(h.rango.z);
  return vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

// a·(1 − t) + b·t: mix() may be computed as a + t·(b − a), which loses a small distance entirely
// against the 1e9 that stands for "nothing yet".
float ser_mix(float a, float b, float t) { return a * (1.0 - t) + b * t; }

float ser_smin(float d1, float d2, float k) {
  float h = clamp(0.5 + 0.5 * (d2 - d1) / max(k, 0.0001), 0.0, 1.0);
  return ser_mix(d2, d1, h) - k * h * (1.0 - h);
}

float ser_capsule_d(vec3 p, vec3 a, vec3 b, float ra, float rb) {
  vec3 ba = b - a;
  float t = clamp(dot(p - a, ba) / max(dot(ba, ba), 0.000001), 0.0, 1.0);
  return length(p - (a + ba * t)) - mix(ra, rb, t);
}

float ser_prim_d(SerPrim pr, vec3 p) {
  uint kind = uint(pr.col.w + 0.5);
  if (kind == 0u) return length(p - pr.pa.xyz) - pr.pa.w;
  if (kind == 1u) return ser_capsule_d(p, pr.pa.xyz, pr.pb.xyz, pr.pa.w, pr.pb.w);
  if (kind == 2u) {
    vec3 q = p - pr.pa.xyz;
    vec3 r = max(pr.pb.xyz, vec3(0.001));
    float k0 = length(q / r);
    float k1 = length(q / (r * r));
    return k0 * (k0 - 1.0) / max(k1, 0.000001);
  }
  return 1e9;
}

float ser_map(uint si, vec3 p) {
  SerHdr h = seru.hdr[si];
  uint first = uint(h.rango.x), n = uint(h.rango.y);
  vec3 lp = ser_local(si, p);
  float d = 1e9;
  for (uint i = 0u; i < n && first + i < {MAX_PRIMS}u; ++i) {
    SerPrim pr = seru.prims[first + i];
    if (pr.col.w < 2.5) d = ser_smin(ser_prim_d(pr, lp), d, pr.ext.x);
  }
  return d;
}

vec3 ser_color(uint si, vec3 p) {
  SerHdr h = seru.hdr[si];
  uint first = uint(h.rango.x), n = uint(h.rango.y);
  vec3 lp = ser_local(si, p);
  vec3 col = vec3(0.5);
  float d = 1e9;
  for (uint i = 0u; i < n && first + i < {MAX_PRIMS}u; ++i) {
    SerPrim pr = seru.prims[first + i];
    if (pr.col.w < 2.5) {
      float di = ser_prim_d(pr, lp);
      float k = pr.ext.x;
      float hh = clamp(0.5 + 0.5 * (d - di) / max(k, 0.0001), 0.0, 1.0);
      // Colour edges much harder than the geometric blend.
      float hc = clamp((hh - 0.5) * 6.0 + 0.5, 0.0, 1.0);
      col = mix(col, pr.col.xyz, hc);
      d = ser_mix(d, di, hh) - k * hh * (1.0 - hh);
    }
  }
  float aa = max(0.01 * h.c.w, 0.001);
  for (uint i = 0u; i < n && first + i < {MAX_PRIMS}u; ++i) {
    SerPrim pr = seru.prims[first + i];
    float dd;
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

vec3 ser_normal(uint si, vec3 p) {
  float e = max(0.0015 * seru.hdr[si].c.w, 0.001);
  const vec3 k1 = vec3(1.0, -1.0, -1.0), k2 = vec3(-1.0, -1.0, 1.0), k3 = vec3(-1.0, 1.0, -1.0),
             k4 = vec3(1.0, 1.0, 1.0);
  vec3 g = k1 * ser_map(si, p + k1 * e) + k2 * ser_map(si, p + k2 * e) + k3 * ser_map(si, p + k3 * e) +
           k4 * ser_map(si, p + k4 * e);
  float l = length(g);
  return l < 0.000001 ? vec3(0.0, 1.0, 0.0) : g / l;
}

// Where the ray meets a being's bounding sphere; false when it misses or the being has no size.
bool ser_sphere(uint si, vec3 ro, vec3 rd, out float rad, out float t_in, out float t_out) {
  vec4 sph = seru.hdr[si].c;
  rad = sph.w;
  if (rad <= 0.0) return false;
  vec3 oc = ro - sph.xyz;
  float bq = dot(oc, rd);
  float disc = bq * bq - (dot(oc, oc) - rad * rad);
  if (disc < 0.0) return false;
  float sq = sqrt(disc);
  t_in = -bq - sq;
  t_out = -bq + sq;
  return true;
}

SerHit trace_sers(vec3 ro, vec3 rd, float max_t) {
  SerHit best = SerHit(false, max_t, 0u, vec3(0.0));
  uint count = min(uint(seru.count.x), {MAX_SERS}u);
  for (uint si = 0u; si < count; ++si) {
    float rad, t_in, t_out;
    if (!ser_sphere(si, ro, rd, rad, t_in, t_out)) continue;
    if (t_out <= 0.0 || t_in >= best.t) continue;
    float t = max(t_in, 0.001);
    float t_end = min(t_out, best.t);
    float eps = max(0.0009 * rad, 0.0005);
    for (int i = 0; i < 80; ++i) {
      vec3 p = ro + rd * t;
      float d = ser_map(si, p);
      if (d < eps) {
        if (t < best.t) best = SerHit(true, t, si, p);
        break;
      }
      t += 0.8 * d;
      if (t > t_end) break;
    }
  }
  return best;
}

bool ser_shadow(vec3 ro, vec3 rd, float max_t) {
  uint count = min(uint(seru.count.x), {MAX_SERS}u);
  for (uint si = 0u; si < count; ++si) {
    float rad, t_in, t_out;
    if (!ser_sphere(si, ro, rd, rad, t_in, t_out)) continue;
    float t = max(t_in, 0.05);
    float t_end = min(t_out, max_t);
    if (t_end <= t) continue;
    float eps = max(0.00125 * rad, 0.0007);
    for (int i = 0; i < 48; ++i) {
      float d = ser_map(si, ro + rd * t);
      if (d < eps) return true;
      t += max(0.9 * d, 0.6 * eps);
      if (t > t_end) break;
    }
  }
  return false;
}
#endif
