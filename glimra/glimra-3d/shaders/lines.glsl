// Coloured 3D segments, dimmed with distance so far lines stay visible but quieter.
layout(std140, binding = 0) uniform U { mat4 view_proj; } u;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 0) out vec4 v_colour;
layout(location = 1) out float v_ndc_z;
void vs() {
  vec4 clip = u.view_proj * vec4(position, 1.0);
  gl_Position = clip;
  v_colour = colour;
  v_ndc_z = clip.z / max(clip.w, 0.000001);
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec4 v_colour;
layout(location = 1) in float v_ndc_z;
layout(location = 0) out vec4 o;
void fs() {
  float fade = mix(1.0, 0.55, clamp(v_ndc_z, 0.0, 1.0));
  o = vec4(v_colour.rgb, v_colour.a * fade);
}
#endif
