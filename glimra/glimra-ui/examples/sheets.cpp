// Two static screens to look at in a real window: "texto", the typesetter's sheet (Spanish, a
// justified paragraph, clamped lines, spans, coloured runs, emoji, monospace, symbols and other
// scripts), and "tarjetas", cards with text, borders, shadows, images, clips and a mask. Not part
// of the program; the window test runs it under its own X server.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "glimra_ui/runtime.hpp"

namespace {

using glimra_compositor::Color;
using glimra_layout::Dimension;
using glimra_ui::View;

// One value only: neither sheet sends messages.
enum class Msg { Nothing };

// Ink and grey for text, white paper for cards, a grey-blue ground and a light edge for card
// borders.
const Color kInk = Color::rgba8(0x1c, 0x1f, 0x29), kGrey = Color::rgba8(0x5a, 0x60, 0x6e),
            kPaper = Color::rgba8(0xff, 0xff, 0xff), kBackground = Color::rgba8(0xee, 0xf0, 0xf4),
            kEdge = Color::rgba8(0xd0, 0xd5, 0xe0);

using glimra_layout::px;

// align goes straight to text_aligned; the justified paragraph passes 3, all else the default 0.
View<Msg> texto(std::string t, float size, Color c = kInk, std::uint8_t align = 0) {
  return View<Msg>{}.text_aligned(std::move(t), size, c, align);
}

// Fixes only the width, leaving the height to layout, so wrapping and clamping depend on it.
View<Msg> with_width(View<Msg> v, float w) {
  v.style().size.width = px(w);
  return v;
}

// start and end are offsets into the text; the spans below cover each word and no space.
glimra_text::TextSpan span(std::size_t start, std::size_t end) {
  glimra_text::TextSpan s;
  s.start = start;
  s.end = end;
  return s;
}

// One column filling the window, 32 from its edges and 12 between lines.
View<Msg> text_sheet() {
  View<Msg> col;
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().padding = {px(32), px(32), px(32), px(32)};
  col.style().gap.height = px(12);
  col.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
  col.background(kBackground);

  View<Msg> title = texto("Hoja de texto", 28);
  title.text_spec()->weight = 700;
  col.child(std::move(title));
  col.child(texto("Señales del cielo: «El año ñandú, acción, pingüino, ¿qué? ¡Sí!»", 18));
  col.child(with_width(texto("Párrafo justificado: la Luna recorre el zodíaco en unos veintisiete días y medio, y cada "
                             "signo la recibe durante algo más de dos días; el Sol tarda un mes en cruzar cada uno.",
                             16, kGrey, 3),
                       560));
  // One line in 360 px, cut with an ellipsis.
  col.child(
      with_width(texto("Una línea recortada con elipsis porque no cabe entera en este ancho", 16).ellipsis(1), 360));
  col.child(
      with_width(texto("Dos líneas como máximo: el resto del texto se pierde detrás de los puntos suspensivos que "
                       "marcan el corte en la segunda línea del bloque",
                       16)
                     .ellipsis(2),
                 360));

  // Byte offsets of the words: Negrita 0–7, cursiva 8–15, color 16–21, subrayado 22–31, tachadura
  // 32–41; ASCII, so bytes and letters agree.
  const std::string styles = "Negrita cursiva color subrayado tachadura.";
  View<Msg> spans = texto(styles, 18);
  // s[0] to s[4] are set in the order of the words.
  std::vector<glimra_text::TextSpan> s{span(0, 7), span(8, 15), span(16, 21), span(22, 31), span(32, 41)};
  s[0].weight = 700.0f;
  s[1].italic = true;
  s[2].color = glimra_text::Rgba{0.85f, 0.15f, 0.15f, 1};
  s[2].size = 22.0f;
  s[3].underline = true;
  s[4].strikethrough = true;
  s[4].color = glimra_text::Rgba{0.1f, 0.55f, 0.2f, 1};
  spans.text_spec()->spans = std::move(s);
  col.child(std::move(spans));

  View<Msg> runs = texto("Sol Luna Marte Venus", 18);
  // In "Sol Luna Marte Venus", offsets 0–3 are Sol, 9–14 Marte and 15–20 Venus; Luna (4–8) has no
  // run and keeps the default ink.
  runs.text_spec()->runs = std::vector<glimra_compositor::TextRun>{{0, 3, Color::rgba8(0xe0, 0x90, 0x00)},
                                                                   {9, 14, Color::rgba8(0xc8, 0x20, 0x20)},
                                                                   {15, 20, Color::rgba8(0x20, 0x80, 0x50)}};
  runs.style().size.height = px(24);  // a run-coloured leaf is not measured
  col.child(std::move(runs));
  col.child(texto("Emoji entre palabras: hola \U0001F600 mundo \U0001F680\u2728 \u2648 fin", 18));
  View<Msg> mono = texto("monoespaciado: 0123456789 {x => x * 2} // ñ", 16);
  // Only the family changes; size and colour come from texto.
  mono.text_spec()->family = "Liberation Mono";
  col.child(std::move(mono));
  col.child(
      texto("Símbolos: \u2609 \u263D \u263F \u2640 \u2642 \u2643 \u2644 \u2645 \u2646 \u2647 \u260A \u260B "
            "\u260C \u260D \u25A1 \u25B3 \u2192 \u21D2 \u2194 \u2191",
            20));
  col.child(texto("Otras escrituras: Ελληνικά · Кириллица · שלום עולם", 18));
  return col;
}

// A lit sphere on a dark sky, w × h: the image of a card.
scene2d::Image sphere(std::uint32_t w, std::uint32_t h, Color light) {
  // Four bytes per pixel; the buffer is moved into the image.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  const double n = h;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // u and v map a square of side h, centred across the width, to [-1, 1]. For 236 × 120 the
      // offset (w − n) / 2 is 58, so x = 118 gives u ≈ 0.008.
      const double u = (x + 0.5 - (w - n) / 2) / n * 2 - 1, v = (y + 0.5) / n * 2 - 1, r2 = u * u + v * v;
      // Outside r² > 0.7 (radius ≈ 0.84 of half the height) the sky is 0.08. Inside, brightness
      // falls from the centre, where 0.25 + 0.9·√0.7 ≈ 1.0, and the −0.3(u + v) term brightens the
      // top left.
      const double k = r2 > 0.7 ? 0.08 : std::clamp(0.25 + 0.9 * std::sqrt(0.7 - r2) - 0.3 * (u + v), 0.0, 1.0);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // The light colour is scaled by k plus a small lift, largest in blue, and capped at 255.
      p[0] = static_cast<std::uint8_t>(255 * std::min(1.0, light.r * k + 0.04));
      p[1] = static_cast<std::uint8_t>(255 * std::min(1.0, light.g * k + 0.05));
      p[2] = static_cast<std::uint8_t>(255 * std::min(1.0, light.b * k + 0.12));
      p[3] = 255;
    }
  return scene2d::Image::from_rgba8(w, h, std::move(rgba));
}

// Opaque along a diagonal band, as a luminance mask.
scene2d::Image band(std::uint32_t n) {
  // Square n × n; alpha stays 255, so the band lives in the grey level.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * n * 4);
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      // d is the distance from the main diagonal as a share of n.
      const double d = std::fabs(static_cast<double>(x) - y) / n;
      // Full white while d ≤ 0.16, black from d ≥ 0.56; for n = 64 that is |x − y| ≤ 10 and ≥ 36.
      const auto l = static_cast<std::uint8_t>(255 * std::clamp(1.4 - 2.5 * d, 0.0, 1.0));
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
      p[0] = p[1] = p[2] = l;
      p[3] = 255;
    }
  return scene2d::Image::from_rgba8(n, n, std::move(rgba));
}

// A card 260 × 250 with 12 padding, so its inner width is 236, the photo's width.
View<Msg> card(const char* symbol, std::string name, std::string note, Color light) {
  View<Msg> photo;
  photo.style().size = {px(236), px(120)};
  photo.rare().image = sphere(236, 120, light);
  // image_fit is a code passed through as 1.
  photo.rare().image_fit = 1;
  photo.radius(10);
  View<Msg> header = texto(std::string(symbol) + "  " + name, 20);
  header.text_spec()->weight = 700;
  View<Msg> t;
  // Photo, bold header, then the note clamped to three lines.
  t.child(std::move(photo)).child(std::move(header)).child(texto(std::move(note), 14, kGrey).ellipsis(3));
  t.background(kPaper).radius(14).border(1.5, kEdge);
  t.rare().shadow = glimra_compositor::Shadow{Color{0, 0, 0, 0.22f}, 10, 0, 5, 0};
  t.style().flex_direction = glimra_layout::FlexDirection::Column;
  t.style().size = {px(260), px(250)};
  t.style().padding = {px(12), px(12), px(12), px(12)};
  t.style().gap.height = px(8);
  return t;
}

// Two rows of three cards; Marte is clipped to an ellipse and Venus masked by the band.
View<Msg> cards() {
  View<Msg> row1, row2;
  row1.child(card("\u2609", "Sol", "Rige a Leo; recorre el zodíaco en un año, un grado por día.",
                  Color::rgba8(0xff, 0xc8, 0x40)))
      .child(card("\u263D", "Luna", "El cuerpo más rápido: cruza un signo en unos dos días y medio.",
                  Color::rgba8(0xd8, 0xdc, 0xe8)));
  View<Msg> mars = card("\u2642", "Marte", "Recortada en elipse: sólo se ve lo que cae dentro del óvalo.",
                        Color::rgba8(0xe0, 0x50, 0x30));
  // The clip flag is set with the ellipse.
  mars.clip() = true;
  mars.rare().clip_ellipse = glimra_compositor::ClipEllipse{{0, 50}, {0, 50}, {1}, {1}};
  row1.child(std::move(mars));
  View<Msg> venus_card =
      card("\u2640", "Venus", "Con máscara: visible a lo largo de una banda diagonal.", Color::rgba8(0xf0, 0xe0, 0x90));
  // A 64 × 64 mask, scaled or fitted by the renderer to the card.
  venus_card.rare().mask_image = band(64);
  row2.child(std::move(venus_card))
      .child(card("\u2643", "Júpiter", "Doce años por vuelta; un signo por año, más o menos.",
                  Color::rgba8(0xe8, 0xb0, 0x80)))
      .child(card("\u2644", "Saturno", "Veintinueve años y medio para volver al mismo punto del cielo.",
                  Color::rgba8(0xd8, 0xc8, 0x90)));
  View<Msg> col;
  // Sets each row's gap before it is moved into the column; the rows are not used after the move.
  for (View<Msg>* f : {&row1, &row2}) {
    f->style().gap.width = px(28);
    col.child(std::move(*f));
  }
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().gap.height = px(28);
  col.style().padding = {px(32), px(32), px(32), px(32)};
  col.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
  col.background(kBackground);
  return col;
}

// One application shape per view function; it has no title, so each struct below adds one.
template <View<Msg> (*ViewFn)()>
struct Sheet {
  struct Model {};
  using Msg = ::Msg;
  // Model and hooks are empty, so the screen stays what ViewFn draws.
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) { return ViewFn(); }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

struct TextSheet : Sheet<text_sheet> {
  static constexpr std::string_view title = "glimra · hoja de texto";
};
struct CardSheet : Sheet<cards> {
  static constexpr std::string_view title = "glimra · tarjetas";
};

}  // namespace

// With "tarjetas" as the first argument the card sheet runs; without it only the text sheet runs.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "tarjetas") == 0) glimra_ui::run<CardSheet>();
  glimra_ui::run<TextSheet>();
}
