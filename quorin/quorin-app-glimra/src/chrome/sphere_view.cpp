/*
 * Builds the 3D sphere view. gpu_sphere_canvas computes the geometry and labels from the render
 * model and palette, holds them in shared constant pointers, and captures them together with
 * orientation and distance. It registers a keyed GPU callback that passes them to
 * sphere_gpu::paint on the model's shared slot. A second over-layer callback projects each label
 * onto the screen and paints it, clipped to the canvas, as a sign glyph, a planet glyph or centred
 * plain text.
 */
#include "quorin_app_glimra/chrome/sphere_view.hpp"

#include <algorithm>
#include <string>

#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_render/glyphs.hpp"

namespace quorin_app_glimra::chrome::graficas {

// Labels whose projection returns nothing are skipped.
void paint_sphere_labels(scene2d::Scene& scene, glimra_text::Typesetter& ts, const glimra_layout::LayoutRect& rect,
                         const std::vector<sphere_gpu::SphereLabel>& labels, model::Quat q, float distance) {
  for (const auto& label : labels) {
    const auto at = sphere_gpu::project_label(label.position, rect, q, distance);
    if (!at) continue;
    const auto [x, y] = *at;
    const float h = label.size;
    // The stroke is 9% of the label size, never below 1: size 8 gives 1.0 and size 20 gives 1.8.
    const float stroke = std::max(0.09f * h, 1.0f);
    const quorin_render::draw::Rgba colour{label.colour.x, label.colour.y, label.colour.z, label.colour.w};
    if (const auto* sign = std::get_if<sphere_gpu::SignKey>(&label.text)) {
      quorin_canvas_glimra::paint_commands(scene, ts,
                                           quorin_render::glyphs::sign_commands(sign->key, x, y, h, colour, stroke));
    } else if (const auto* body = std::get_if<sphere_gpu::BodyKey>(&label.text)) {
      quorin_canvas_glimra::paint_commands(scene, ts,
                                           quorin_render::glyphs::planet_commands(body->key, x, y, h, colour, stroke));
    } else {
      const std::string& text = std::get<sphere_gpu::PlainText>(label.text).text;
      std::size_t n = 0;
      // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). "Año" is four bytes
      // but counts as three.
      for (char ch : text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      // The width is estimated as one size unit per code point and used as the wrap width. The
      // block is drawn from x - w/2, y - h/2, which centres its box on the projected point.
      const float w = static_cast<float>(n) * h;
      glimra_text::TextBlock block;
      block.text = text;
      block.size = h;
      block.line_height = 1.0f;
      block.wrap_width = w;
      block.alignment = 1;
      const auto layout = glimra_text::layout_block(ts, block);
      glimra_text::draw_layout(scene, layout, {colour.r, colour.g, colour.b, colour.a}, x - w / 2, y - h / 2);
    }
  }
}

glimra_compositor::View<model::Msg> gpu_sphere_canvas(const model::Model& m, const quorin_render::RenderModel& render) {
  const auto palette = graphics_palette(m);
  // Both callbacks share the geometry and labels through the pointers, so copying a closure never
  // copies the data.
  auto geom = std::make_shared<const sphere_gpu::SphereGeom>(sphere_gpu::sphere_geometry(render, palette));
  auto labels =
      std::make_shared<const std::vector<sphere_gpu::SphereLabel>>(sphere_gpu::sphere_labels(render, palette));
  const float dist = sphere_distance(m.zoom);
  const model::Quat q = m.sphere_orient;
  glimra_compositor::View<model::Msg> v;
  auto& s = v.style();
  s.size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
  s.min_size = {glimra_layout::Dimension::length(0), glimra_layout::Dimension::length(0)};
  const auto bg = canvas_background(m);
  v.background(scene2d::Color{bg.r, bg.g, bg.b, bg.a});
  // The key is computed from the same geometry, orientation and distance that the closure
  // captures. The closure holds its own copy of the slot pointer, which keeps the slot alive as
  // long as the callback.
  v.gpu_paint_keyed(sphere_gpu::sphere_key(*geom, q, dist), [slot = m.sphere_slot, geom, q,
                                                             dist](const glimra_compositor::GpuPaintArgs& a) {
    sphere_gpu::paint(*slot, a.device, a.queue, a.encoder, a.target, a.width, a.height, a.rect, *geom, q, dist);
  });
  v.paint_over([labels, q, dist](scene2d::Scene& scene, glimra_text::Typesetter& ts, glimra_layout::LayoutRect rect) {
    // The over layer knows no clips: zoomed in, labels past the canvas's edge are cut here.
    paint_clipped(scene, rect, [&] { paint_sphere_labels(scene, ts, rect, *labels, q, dist); });
  });
  return v;
}

}  // namespace quorin_app_glimra::chrome::graficas
