// Post effects over one full-screen triangle. BRIGHT: the soft-threshold 25-tap extraction into
// the bloom texture; otherwise the composite of scene and weighted bloom.
#ifdef VERTEX
layout(location = 0) out vec2 v_uv;
void vs() {
  vec2 c[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  vec2 p = c[gl_VertexID];
  gl_Position = vec4(p, 0.0, 1.0);
  v_uv = vec2(p.x * 0.5 + 0.5, 1.0 - (p.y * 0.5 + 0.5));
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o;
layout(binding = 0) uniform sampler2D scene;
#ifdef BRIGHT
layout(std140, binding = 8) uniform BrightU { float threshold; float knee; float radius; float _pad; } b;
void fs() {
  vec2 texel = 1.0 / vec2(textureSize(scene, 0));
  vec3 sum = vec3(0.0);
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      vec3 c = texture(scene, v_uv + vec2(float(i), float(j)) * texel * b.radius).rgb;
      float l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
      float k = clamp((l - b.threshold) / b.knee, 0.0, 1.0);
      sum += c * k;
    }
  }
  o = vec4(sum / 25.0, 1.0);
}
#else
layout(binding = 8) uniform sampler2D bloom;
layout(std140, binding = 16) uniform BlitU { float intensity; float _p0; float _p1; float _p2; } c;
void fs() {
  o = vec4(texture(scene, v_uv).rgb + texture(bloom, v_uv).rgb * c.intensity, 1.0);
}
#endif
#endif
