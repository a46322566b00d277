/*
 * Draws one text leaf at its node rectangle using one of three layouts: spans, plain text or
 * coloured runs. Spans and plain text go through lay_out with the same wrap width used when
 * measuring, and can be centred vertically. Each layout is drawn under the current transform,
 * moved to the rectangle's origin.
 */
#include "texto.hpp"

#include <cmath>

namespace glimra_compositor {

void paint_text(scene2d::Scene& scene, glimra_text::Typesetter& ts, const TextSpec& t, LayoutRect rect,
                const scene2d::Affine& current) {
  const glimra_text::Rgba color{t.color.r, t.color.g, t.color.b, t.color.a};
  const float wrap = rect.width + 1.0f;  // as in measuring: a line exactly as wide as the node fits
  double ox = rect.x, oy = rect.y;
  // With align 1 the text moves down by half the spare height, clamped at zero. A 40 px rect
  // holding a 20 px layout gets oy += 10; text taller than the rect stays at the top.
  const auto centre = [&](const glimra_text::Layout& l) {
    if (t.align == 1) oy += std::fmax(0.0, (double(rect.height) - l.height()) / 2);
  };
  // Spans are always laid out against wrap, so no_wrap has no effect on them.
  if (t.has_spans()) {
    const glimra_text::Layout l = lay_out(ts, t, color, wrap);
    centre(l);
    glimra_text::draw_layout_runs_xf(scene, l, current * scene2d::Affine::translate(ox, oy));
  } else if (!t.runs) {
    // With no_wrap no width is passed, so lines are not broken.
    const glimra_text::Layout l = lay_out(ts, t, color, t.no_wrap ? std::nullopt : std::optional<float>(wrap));
    centre(l);
    glimra_text::draw_layout_xf(scene, l, color, current * scene2d::Affine::translate(ox, oy));
  } else {
    // Coloured runs never wrap and are not centred vertically.
    std::vector<glimra_text::TextRun> runs;
    runs.reserve(t.runs->size());
    for (const TextRun& r : *t.runs)
      runs.push_back({r.start, r.end, glimra_text::RunBrush{r.color.r, r.color.g, r.color.b, r.color.a}});
    const std::optional<std::string_view> family = t.family ? std::optional<std::string_view>(*t.family) : std::nullopt;
    // t.align still goes to the typesetter here, so horizontal alignment applies to coloured runs.
    const glimra_text::Layout l = ts.layout_runs(t.text, t.size, color, runs, t.align, t.line_height, t.weight,
                                                 t.underline, t.strikethrough, family);
    glimra_text::draw_layout_runs_xf(scene, l, current * scene2d::Affine::translate(ox, oy));
  }
}

}  // namespace glimra_compositor
