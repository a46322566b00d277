// Full-screen sky from one texture: an equirectangular panorama seen through the camera, or a
// cylindrical strip scrolled by yaw and pitch.
layout(std140, binding = 0) uniform SkyU {
  float yaw;
  float pitch;
  float fov_x;
  float aspect;
  float wraps;
  float v_scale;
  float pitch_scale;
  float v_offset;
  float mode;
  float _pad0;
  float _pad1;
  float _pad2;
} u;
layout(binding = 8) uniform sampler2D sky_tex;

#ifdef VERTEX
layout(location = 0) out vec2 v_screen;
void vs() {
  vec2 c[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  vec2 p = c[gl_VertexID];
  gl_Position = vec4(p, 0.0, 1.0);
  v_screen = vec2(p.x * 0.5 + 0.5, 1.0 - (p.y * 0.5 + 0.5));
}
#endif

#ifdef FRAGMENT
const float PI = 3.14159265;
layout(location = 0) in vec2 v_screen;
layout(location = 0) out vec4 o;
void fs() {
  float sx = v_screen.x, sy = v_screen.y;
  if (u.mode > 0.5) {
    vec3 z = normalize(vec3(cos(u.pitch) * sin(u.yaw), sin(u.pitch), cos(u.pitch) * cos(u.yaw)));
    vec3 x = normalize(cross(vec3(0.0, 1.0, 0.0), z));
    vec3 y = cross(z, x);
    float tan_x = tan(u.fov_x / 2.0);
    float tan_y = tan_x / u.aspect;
    float ndc_x = 2.0 * sx - 1.0;
    float ndc_y = 1.0 - 2.0 * sy;
    vec3 d = normalize(ndc_x * tan_x * x + ndc_y * tan_y * y - z);
    float azimuth = atan(d.x, d.z);
    float elevation = asin(clamp(d.y, -1.0, 1.0));
    vec2 uv = vec2(azimuth / (2.0 * PI) + 0.5, 0.5 - elevation / PI);
    // Fade to black at the poles, where the panorama's columns meet in a fan of stretched texels.
    // The explicit level keeps the seam's jump in u from picking another filter.
    o = textureLod(sky_tex, uv, 0.0) * (1.0 - smoothstep(0.78, 0.995, abs(d.y)));
  } else {
    float column = u.yaw - (sx - 0.5) * u.fov_x;
    float tu = fract(column / (2.0 * PI) * u.wraps);
    float tv = clamp(sy * u.v_scale - u.pitch * u.pitch_scale + u.v_offset, 0.0, 1.0);
    o = textureLod(sky_tex, vec2(tu, tv), 0.0);
  }
}
#endif
