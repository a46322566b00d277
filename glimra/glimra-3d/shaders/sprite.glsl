// Camera-facing quads from an atlas, one instance per sprite. GLOW is defined for the additive
// light sprites; without it the sprites are opaque cut-outs.
layout(std140, binding = 0) uniform U {
  mat4 view_proj;
  vec4 right;
  vec4 up;
} u;
layout(binding = 8) uniform sampler2D atlas;

#ifdef VERTEX
layout(location = 0) in vec3 centre;
layout(location = 1) in vec2 size;
layout(location = 2) in vec2 uv_min;
layout(location = 3) in vec2 uv_max;
layout(location = 4) in vec4 tint;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;
void vs() {
  vec2 c[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
  vec2 q = c[gl_VertexID];
  vec2 o = q - vec2(0.5);
  vec3 world = centre + u.right.xyz * (o.x * size.x) + u.up.xyz * (o.y * size.y);
  gl_Position = u.view_proj * vec4(world, 1.0);
  // The quad's top edge (q.y = 1) samples the top of the image.
  v_uv = vec2(mix(uv_min.x, uv_max.x, q.x), mix(uv_min.y, uv_max.y, 1.0 - q.y));
  v_tint = tint;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 o;
void fs() {
  vec4 c = texture(atlas, v_uv) * v_tint;
#ifdef GLOW
  o = vec4(c.rgb * c.a, c.a);
#else
  if (c.a < 0.5) discard;
  o = vec4(c.rgb, 1.0);
#endif
}
#endif
