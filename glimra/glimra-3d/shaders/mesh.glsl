// Indexed meshes, flat-shaded from screen-space derivatives so no vertex normals are needed.
#define MAXL 8
layout(std140, binding = 0) uniform Uniforms {
  mat4 view_proj;
  mat4 model;
  vec4 eye_n;  // eye xyz, w = lights in use
  vec4 ambient;
  vec4 lpos[MAXL];  // xyz position, w range
  vec4 lcol[MAXL];
} u;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 colour;
layout(location = 0) out vec3 v_colour;
layout(location = 1) out vec3 v_world;
void vs() {
  vec3 world = (u.model * vec4(position, 1.0)).xyz;
  gl_Position = u.view_proj * vec4(world, 1.0);
  v_colour = colour;
  v_world = world;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec3 v_colour;
layout(location = 1) in vec3 v_world;
layout(location = 0) out vec4 o;
void fs() {
  vec3 face = cross(dFdx(v_world), dFdy(v_world));
  if (length(face) < 1e-8) {
    o = vec4(v_colour * u.ambient.rgb, 1.0);
    return;
  }
  vec3 n = normalize(face);
  if (dot(n, u.eye_n.xyz - v_world) < 0.0) n = -n;
  vec3 lit = u.ambient.rgb;
  int count = int(u.eye_n.w);
  for (int i = 0; i < MAXL; ++i) {
    if (i >= count) break;
    vec3 d = u.lpos[i].xyz - v_world;
    float dist = length(d);
    float range = max(u.lpos[i].w, 0.001);
    float a = clamp(1.0 - dist / range, 0.0, 1.0);
    float ndotl = max(dot(n, d / max(dist, 0.0001)), 0.0);
    lit += u.lcol[i].rgb * (ndotl * a * a);
  }
  o = vec4(v_colour * lit, 1.0);
}
#endif
