/*
 * Paints a laid-out Layout into a scene2d::Scene. draw_runs walks every glyph run, draws its
 * glyphs with the run's face, size and variation coordinates, then fills its underline and
 * strike-through bars with the same brush. The public entry points differ only in the transform (a
 * translation by x, y or a full affine) and in the brush: one colour, one brush for every run, or
 * each run's own colour.
 */
#include "base/function_ref.hpp"
#include "glimra_text/typesetter.hpp"

namespace glimra_text {

namespace {

void draw_runs(scene2d::Scene& scene, const Layout& layout, const scene2d::Affine& xf,
               base::FunctionRef<scene2d::Brush(const GlyphRun&)> brush_of) {
  for (const GlyphRun& run : layout.runs()) {
    const scene2d::Brush brush = brush_of(run);
    if (!run.glyphs.empty()) {
      // No synthetic slant or bold: the face drawn is the face chosen.
      scene.draw_glyphs(run.font)
          .font_size(run.font_size)
          .transform(xf)
          .normalized_coords(run.normalized_coords)
          .brush(brush)
          .draw(scene2d::Fill::NonZero, run.glyphs);
    }
    // Offsets are measured upwards from the baseline while scene y grows downwards, so top is
    // baseline minus offset. For example, baseline 20, underline offset −1.5 and size 1 give a bar
    // from y 21.5 to 22.5 across the run's advance.
    auto decoration = [&](float offset, float size) {
      const double top = static_cast<double>(run.baseline) - offset;
      scene.fill(scene2d::Fill::NonZero, xf, brush, std::nullopt,
                 scene2d::Rect{run.offset, top, static_cast<double>(run.offset) + run.advance, top + size});
    };
    // Decorations are drawn whether or not the run has glyphs.
    if (run.underline) decoration(run.underline_offset, run.underline_size);
    if (run.strikethrough) decoration(run.strikethrough_offset, run.strikethrough_size);
  }
}

scene2d::Color color_of(const Rgba& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

void draw_layout(scene2d::Scene& scene, const Layout& layout, Rgba color, double x, double y) {
  draw_layout_xf(scene, layout, color, scene2d::Affine::translate(x, y));
}

void draw_layout_xf(scene2d::Scene& scene, const Layout& layout, Rgba color, const scene2d::Affine& transform) {
  draw_layout_brush_xf(scene, layout, color_of(color), transform);
}

void draw_layout_brush_xf(scene2d::Scene& scene, const Layout& layout, const scene2d::Brush& brush,
                          const scene2d::Affine& transform) {
  draw_runs(scene, layout, transform, [&](const GlyphRun&) { return brush; });
}

void draw_layout_runs(scene2d::Scene& scene, const Layout& layout, double x, double y) {
  draw_layout_runs_xf(scene, layout, scene2d::Affine::translate(x, y));
}

void draw_layout_runs_xf(scene2d::Scene& scene, const Layout& layout, const scene2d::Affine& transform) {
  draw_runs(scene, layout, transform, [](const GlyphRun& r) -> scene2d::Brush {
    return scene2d::Color{r.brush.r, r.brush.g, r.brush.b, r.brush.a};
  });
}

}  // namespace glimra_text
