// Renders editor panes of highlighted Rust, Python, JSON and Go headless to one PNG, to look at
// the highlighter's classes as a user would. Not part of the program; the class colours here are
// this picture's own.
//   glimra-text-editor-highlight-shots out.png
#include <cstdio>
#include <string>
#include <vector>

#include "glimra_text/typesetter.hpp"
#include "glimra_widget_text_editor/geometria.hpp"
#include "glimra_widget_text_editor/state.hpp"
#include "glimra_widget_text_editor/view.hpp"
#include "scene2d/raster.hpp"

namespace {

using glimra_widget_text_editor::EditorState;
using glimra_widget_text_editor::view::EditorPalette;
using glimra_widget_text_editor::view::Rgba;
namespace hl = glimra_widget_text_editor_core::highlight;

// Shorthand so the class table below reads as 8-bit triples.
constexpr Rgba rgb(int r, int g, int b) { return EditorPalette::rgb8(r, g, b); }

// By class number: keyword, type, function, string, constant, comment, operator, punctuation,
// identifier, plain.
const Rgba kClases[] = {rgb(198, 120, 221), rgb(229, 192, 123), rgb(97, 175, 239), rgb(152, 195, 121),
                        rgb(209, 154, 102), rgb(106, 115, 135), rgb(86, 182, 194), rgb(171, 178, 191),
                        rgb(224, 108, 117), rgb(214, 222, 232)};

struct Pane {
  hl::Language language;
  std::string text;
};

// Font size, row step, gutter width and pane width, all in px.
constexpr float kSize = 13, kLine = 19, kGutter = 34, kPaneW = 520;

// Fills an axis-aligned rectangle with colour c, using the identity transform and the nonzero
// rule.
void fill(scene2d::Scene& scene, const Rgba& c, double x0, double y0, double x1, double y1) {
  scene.fill(scene2d::Fill::NonZero, scene2d::Affine{}, scene2d::Color{c[0], c[1], c[2], c[3]}, std::nullopt,
             scene2d::Rect{x0, y0, x1, y1});
}

// Paints one pane at (x, y) and returns its height so the caller can stack panes. A pane has a 24
// px header band with the language label, one kLine row per text line, and 8 px below. The
// five-line JSON pane, for example, is 24 + 5 × 19 + 8 = 127 px high.
float paint_pane(scene2d::Scene& scene, glimra_text::Typesetter& ts, const Pane& pane, float x, float y) {
  const EditorPalette palette;
  EditorState state;
  state.set_text(pane.text);
  // One list of spans per line. They are read below with at, which throws if there are fewer lists
  // than lines.
  const auto spans = state.highlighted_spans(pane.language);
  const float h = 24 + kLine * static_cast<float>(state.line_count()) + 8;
  fill(scene, palette.fondo, x, y, x + kPaneW, y + h);
  fill(scene, palette.fondo_margen, x, y, x + kGutter, y + h);
  glimra_text::TextBlock label;
  label.text = hl::rotulo(pane.language);
  // The label sits 80 px in from the pane's right edge, inside the header band.
  label.x = x + kPaneW - 80;
  label.y = y + 4;
  label.color = palette.numero_linea;
  label.size = 11;
  glimra_text::draw_block(scene, ts, label);
  for (std::uint64_t l = 0; l < state.line_count(); ++l) {
    const float ly = y + 24 + kLine * static_cast<float>(l);
    // Line numbers are shown 1-based, one size smaller than the code.
    const std::string number = std::to_string(l + 1);
    glimra_text::TextBlock num;
    num.text = number;
    num.x = x + 6;
    num.y = ly;
    num.color = palette.numero_linea;
    num.size = kSize - 1;
    num.family = "monospace";
    glimra_text::draw_block(scene, ts, num);
    // A line past the end reads as empty. Trailing newline and carriage return bytes are dropped
    // so they are not laid out.
    std::string line = state.linea_opcional(l).value_or("");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The painter turns the spans' char columns into byte ranges of the line.
    std::vector<glimra_text::TextRun> runs;
    for (const hl::Span& s : spans.at(l)) {
      // The span kind's integer value picks the colour. The ten entries of kClases must stay in
      // SpanKind's order, and the value must stay below ten.
      const Rgba& c = kClases[static_cast<int>(s.kind)];
      // In the Rust pane's last line the ° is two bytes, so a span ending after it ends one byte
      // later than its column.
      runs.push_back({glimra_widget_text_editor::geometria::byte_de_columna(line, s.start),
                      glimra_widget_text_editor::geometria::byte_de_columna(line, s.end),
                      glimra_text::RunBrush{c[0], c[1], c[2], c[3]}});
    }
    const glimra_text::Layout layout =
        ts.layout_runs(line, kSize, palette.texto, runs, 0, 1.2f, 400, false, false, "monospace");
    // Text starts 8 px right of the gutter, at the same y as its number.
    glimra_text::draw_layout_runs(scene, layout, x + kGutter + 8, ly);
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "highlight.png";
  // The samples include doc comments, attributes, escapes, raw strings and non-ASCII chars, so
  // both the highlighter and the column-to-byte conversion are exercised.
  const std::vector<Pane> panes = {
      {hl::Language::Rust,
       "/// A chart point, in degrees.\n#[derive(Debug, Clone)]\npub struct Punto { lon: f64, lat: f64 }\n\n"
       "impl Punto {\n    fn distancia(&self, otro: &Punto) -> f64 {\n        let d = (self.lon - otro.lon).abs(); // "
       "wrap\n"
       "        if d > 180.0 { 360.0 - d } else { d }\n    }\n}\nfn main() { println!(\"{}°\", 'x'); }"},
      {hl::Language::Python,
       "@dataclass\nclass Punto:\n    \"\"\"A chart point,\n    in degrees.\"\"\"\n    lon: float = 0.0\n\n"
       "def texto(p, sep=\", \"):  # ñandú\n    return f\"{p.lon}°\" + sep if p else None"},
      {hl::Language::Json,
       "{\n  \"nombre\": \"Carta natal\",\n  \"lat\": -12.05, \"lon\": -77.04,\n"
       "  \"casas\": [1, 2, 3], \"hoy\": true, \"nota\": null\n}"},
      {hl::Language::Go,
       "package main\n\n/* Chart points */\nfunc distancia(a, b float64) float64 {\n    d := math.Abs(a - b) // wrap\n"
       "    if d > 180 { return 360 - d }\n    return d\n}\nvar nombre string = `Perú` + \"x\\\"y\""},
  };
  glimra_text::Typesetter ts;
  scene2d::Scene scene;
  float y = 12;
  // Panes stack 12 px apart below a 12 px top margin. y ends 12 px below the last pane, which
  // becomes the bottom margin.
  for (const Pane& p : panes) y += paint_pane(scene, ts, p, 12, y) + 12;
  // The width leaves a 12 px margin on each side of the pane.
  const float w = kPaneW + 24;
  scene2d::RasterTarget target;
  target.resize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(y));
  // This colour shows in the margins around and between the panes.
  scene2d::rasterize(scene, target, scene2d::Color{0.04f, 0.05f, 0.08f, 1});
  if (auto r = scene2d::write_png(target, out); !r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  return 0;
}
