/*
 * Tests how laid-out text is drawn into a scene2d scene. Decoration rectangles are checked against
 * the font's own underline and strikeout metrics, run colours against the caller's brush, and a
 * sheet of sample blocks is rasterized, written to PNG and scanned for ink. Items come back from
 * the Decoder in the order the draw calls made them, so each test reads them in that order. The
 * sheet test stacks blocks downward, records each block's vertical band as it goes, then checks
 * every band for dark pixels.
 */
#include <gtest/gtest.h>
#include <hb-ot.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "glimra_text/typesetter.hpp"
#include "scene2d/raster.hpp"
#include "test_fonts.hpp"

namespace glimra_text {
namespace {

using scene2d::DrawTag;

// Axis-aligned box of an item's path in its own coordinates, before the item's transform is
// applied. Only each element's end point is taken, which for a straight-edged rectangle is its
// outline. The box starts inverted (min at 1e9, max at -1e9) so the first point sets all four
// edges; a path with no points leaves it inverted.
scene2d::Rect bounds(const scene2d::DrawItem& it) {
  const scene2d::BezPath p = it.path.to_bez_path();
  scene2d::Rect r{1e9, 1e9, -1e9, -1e9};
  for (const auto& el : p.elements()) {
    if (el.verb == scene2d::PathVerb::ClosePath) continue;
    const auto& q = el.verb == scene2d::PathVerb::CurveTo  ? el.p[2]
                    : el.verb == scene2d::PathVerb::QuadTo ? el.p[1]
                                                           : el.p[0];
    r.x0 = std::min(r.x0, q.x), r.y0 = std::min(r.y0, q.y), r.x1 = std::max(r.x1, q.x), r.y1 = std::max(r.y1, q.y);
  }
  return r;
}

// The font's own value, read from the face the run was set in (font units scaled to the size).
float font_metric(const GlyphRun& run, hb_ot_metrics_tag_t tag) {
  const auto data = run.font.data();
  // The blob borrows the font's bytes read-only without copying them, so data must outlive it; it
  // does, since the blob is destroyed before the function returns.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, run.font.face_index());
  hb_font_t* font = hb_font_create(face);
  const int upem = static_cast<int>(hb_face_get_upem(face));
  // A scale equal to units per em makes positions come back in raw font units, which the return
  // line scales to the run's size. For example, -150 in a 2048-unit face at size 20 gives -150 ×
  // 20 / 2048 ≈ -1.46.
  hb_font_set_scale(font, upem, upem);
  hb_position_t v = 0;
  hb_ot_metrics_get_position(font, tag, &v);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return static_cast<float>(v) * run.font_size / static_cast<float>(upem);
}

TEST(Draw, DecorationsSpanTheRunAtTheFontsPosition) {
  Typesetter& ts = testing::shared_typesetter();
  struct Case {
    bool underline;
    hb_ot_metrics_tag_t offset, size;
  } cases[] = {{true, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, HB_OT_METRICS_TAG_UNDERLINE_SIZE},
               {false, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, HB_OT_METRICS_TAG_STRIKEOUT_SIZE}};
  // Runs twice, once with only underline on and once with only strikethrough on, each paired with
  // the OpenType offset and size tags its rectangle should follow.
  for (const Case& c : cases) {
    // Size 20, no wrap, line height 1.2 and weight 400. The two decoration flags are opposite, so
    // exactly one rectangle is drawn.
    Layout l =
        ts.layout("Subrayado", 20, std::nullopt, 0, 1.2f, false, std::nullopt, 400, c.underline, !c.underline, 0, 0);
    ASSERT_EQ(l.runs().size(), 1u);
    const GlyphRun& run = l.runs()[0];
    scene2d::Scene scene;
    // Drawn at (10, 20) in a colour with distinct channels, so the checks can tell that both the
    // translation and the brush were passed through.
    draw_layout(scene, l, {0.2f, 0.4f, 0.6f, 1}, 10, 20);
    scene2d::Decoder d(scene.encoding());
    auto glyphs = d.next();
    ASSERT_TRUE(glyphs && glyphs->tag == DrawTag::GlyphRun);
    // The decoration rectangle follows the glyph run, and nothing comes after it.
    auto rect = d.next();
    ASSERT_TRUE(rect && rect->tag == DrawTag::Path);
    EXPECT_FALSE(d.next());
    // The drawing offset goes into the item's transform rather than the path, which is why the
    // bounds below are compared with run values without adding 10 or 20.
    EXPECT_EQ(rect->transform, scene2d::Affine::translate(10, 20));
    EXPECT_EQ(rect->brush.color, (scene2d::Color{0.2f, 0.4f, 0.6f, 1}));
    const float offset = font_metric(run, c.offset), size = font_metric(run, c.size);
    ASSERT_GT(size, 0);
    const scene2d::Rect r = bounds(*rect);
    EXPECT_NEAR(r.x0, run.offset, 1e-3);
    EXPECT_NEAR(r.x1, run.offset + run.advance, 1e-3);
    // The font's offset counts upward from the baseline while the layout's y grows downward, so
    // the rectangle's top edge is baseline minus offset. Its height must equal the font's own
    // thickness.
    EXPECT_NEAR(r.y0, run.baseline - offset, 1e-3);
    EXPECT_NEAR(r.y1 - r.y0, size, 1e-3);
  }
}

TEST(Draw, RunsKeepTheirColoursAndPlainLayoutsTakeTheCallers) {
  Typesetter& ts = testing::shared_typesetter();
  // layout_runs paints bytes 0–4 ("rojo") red over a black default, so draw_layout_runs emits a
  // red run and then a black one for " azul". draw_layout on the same layout ignores run brushes
  // and paints both runs green, giving red, black, green, green.
  Layout runs = ts.layout_runs("rojo azul", 16, {0, 0, 0, 1}, {TextRun{0, 4, RunBrush{1, 0, 0, 1}}}, 0, 1.2f, 400,
                               false, false, std::nullopt);
  scene2d::Scene scene;
  draw_layout_runs(scene, runs, 0, 0);
  draw_layout(scene, runs, {0, 1, 0, 1}, 0, 0);
  scene2d::Decoder d(scene.encoding());
  std::vector<scene2d::Color> colours;
  while (auto it = d.next()) colours.push_back(it->brush.color);
  const std::vector<scene2d::Color> want{{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
  EXPECT_EQ(colours, want);
}

// The text sheet: what users see. Written to PNG (GLIMRA_TEXT_SHEET names the file, else the
// temporary folder) and checked for ink where each block was drawn.
TEST(Draw, TextSheetRendersEveryBlock) {
  // Only the embedded fonts and the scripted faces below are visible. The colour emoji face is
  // added only when its file is installed, which is why the emoji colour check further down is
  // conditional.
  testing::isolate_fontconfig();
  std::vector<SystemFace> faces;
  std::vector<std::string> emoji;
  const std::string noto = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  if (std::filesystem::exists(noto)) {
    faces.push_back(SystemFace{"Noto Color Emoji", noto, 0, false, 400});
    emoji.push_back("Noto Color Emoji");
  }
  Typesetter ts(
      std::make_unique<ScriptedFontSource>(faces, std::vector<std::string>{}, std::vector<std::string>{}, emoji));
  scene2d::Scene scene;
  const Rgba ink{0.1f, 0.1f, 0.15f, 1};
  double y = 10;
  std::vector<std::pair<double, double>> bands;  // y ranges of the blocks
  // Draws at the current y, records the band [y, y + height) for the ink scan, then moves down by
  // the height plus a gap of 8.
  auto place = [&](const Layout& l, auto draw) {
    draw(y);
    bands.emplace_back(y, y + l.height());
    y += l.height() + 8;
  };
  // The block is laid out first only to learn its height; the draw lambda then sets b.y to the
  // placed position and draws the same block.
  auto block = [&](std::string_view text, std::optional<float> wrap, std::uint8_t align,
                   std::optional<std::string> family = std::nullopt) {
    TextBlock b;
    b.text = text;
    b.x = 10;
    b.size = 16;
    b.wrap_width = wrap;
    b.alignment = align;
    b.family = std::move(family);
    b.color = ink;
    Layout l = layout_block(ts, b);
    place(l, [&](double at) {
      b.y = at;
      draw_block(scene, ts, b);
    });
  };
  block("Señales del cielo: «El año ñandú, acción, pingüino, ¿qué? ¡Sí!»", std::nullopt, 0);
  // Alignment code 3 is justified and 1 is centred, as in the Lines tests; the 420 wrap width
  // gives justification a line to stretch.
  block(
      "Párrafo justificado: la Luna recorre el zodíaco en unos veintisiete días y medio, y cada signo "
      "la recibe durante algo más de dos días.",
      420, 3);
  block("Centrado dentro del ancho", 420, 1);
  TextStyle clamp;
  clamp.size = 16;
  clamp.wrap_width = 260;
  // At most one line, cut once without and once with an ellipsis, so both endings appear on the
  // sheet.
  for (bool ell : {false, true}) {
    Layout l = ts.layout_clamped("Texto recortado a una línea que no cabe entera en el ancho dado", clamp, 1, ell);
    place(l, [&](double at) { draw_layout(scene, l, ink, 10, at); });
  }
  auto span = [](std::size_t s, std::size_t e, auto set) {
    TextSpan t;
    t.start = s;
    t.end = e;
    set(t);
    return t;
  };
  // The byte ranges pick out the words of the sentence below: 0–7 Negrita, 8–15 cursiva, 16–21
  // color, 22–31 subrayado and 32–41 tachadura. The spaces between them keep the base style.
  const std::vector<TextSpan> spans{
      span(0, 7, [](TextSpan& t) { t.weight = 700.0f; }),
      span(8, 15, [](TextSpan& t) { t.italic = true; }),
      span(16, 21, [](TextSpan& t) { t.size = 20.0f, t.color = Rgba{0.8f, 0.1f, 0.1f, 1}; }),
      span(22, 31, [](TextSpan& t) { t.underline = true; }),
      span(32, 41, [](TextSpan& t) { t.strikethrough = true, t.color = Rgba{0.1f, 0.5f, 0.1f, 1}; }),
  };
  Layout sp = ts.layout_spans("Negrita cursiva color subrayado tachadura.", 16, ink, 400, 1.2f, false, std::nullopt,
                              false, false, spans, std::nullopt, 0);
  // Uses draw_layout_runs rather than draw_layout so that each span's own colour survives.
  place(sp, [&](double at) { draw_layout_runs(scene, sp, 10, at); });
  // Sol (bytes 0–3) and Marte (bytes 9–14) get their own brushes, and Luna keeps the ink.
  Layout runs = ts.layout_runs("Sol Luna Marte", 16, ink,
                               {TextRun{0, 3, RunBrush{0.9f, 0.6f, 0, 1}}, TextRun{9, 14, RunBrush{0.8f, 0, 0, 1}}}, 0,
                               1.2f, 400, false, false, std::nullopt);
  place(runs, [&](double at) { draw_layout_runs(scene, runs, 10, at); });
  // The emoji block is placed next, so the current y is its top edge; it is kept for the colour
  // check.
  const double emoji_y = y;
  block("Emoji entre palabras: hola \U0001F600 mundo \U0001F680\u2728 \u2648 fin", std::nullopt, 0);
  block("monoespaciado: 0123456789 {x => x * 2}", std::nullopt, 0, "Liberation Mono");
  block(
      "Símbolos: \u2609 \u263D \u263F \u2640 \u2642 \u2643 \u2644 \u2645 \u2646 \u2647 \u260A \u260B \u260C \u260D "
      "\u25A1 \u25B3 \u2192 \u21D2 \u2194 \u2191",
      std::nullopt, 0);

  scene2d::RasterTarget target;
  // The height is y + 10 because y already includes the gap after the last block.
  target.resize(520, static_cast<std::uint32_t>(y + 10));
  // With a white background, any pixel whose channel falls under 128 was ink.
  scene2d::rasterize(scene, target, {1, 1, 1, 1});
  const char* env = std::getenv("GLIMRA_TEXT_SHEET");
  const std::string out = env ? env : (std::filesystem::temp_directory_path() / "glimra-text-sheet.png").string();
  ASSERT_TRUE(scene2d::write_png(target, out).has_value());

  // The low byte is blue in the channel layout unpacked further down. Against white, a blue value
  // under 128 marks a pixel as ink, and each band needs more than 30 such pixels.
  for (auto [y0, y1] : bands) {
    std::size_t dark = 0;
    for (auto py = static_cast<std::uint32_t>(y0); py < static_cast<std::uint32_t>(y1) && py < target.height; ++py)
      for (std::uint32_t px = 0; px < target.width; ++px) dark += (target.at(px, py) & 0xFF) < 128;
    EXPECT_GT(dark, 30u) << "block at y " << y0;
  }
  // Colour emoji keep their own colours (the text's ink is a near-black grey).
  if (ts.hay_fuente_de_emoji()) {
    std::size_t colourful = 0;
    // Scans the first 19 rows of the emoji block's band for the smiling face's yellow, a colour
    // the grey ink cannot produce.
    for (auto py = static_cast<std::uint32_t>(emoji_y); py < static_cast<std::uint32_t>(emoji_y + 19); ++py)
      for (std::uint32_t px = 0; px < target.width; ++px) {
        const std::uint32_t p = target.at(px, py);
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        colourful += r > 150 && g > 120 && b < 80;  // the yellow of the smiling face
      }
    EXPECT_GT(colourful, 10u);
  }
}

}  // namespace
}  // namespace glimra_text
