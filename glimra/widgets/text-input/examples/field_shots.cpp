// Renders the text field's states (placeholder, accents, selection, masked, scrolled, flat,
// too narrow) headless to one PNG, to look at them as a user would. Not part of the program.
//   glimra-text-input-shots out.png
#include <cstdio>
#include <string>
#include <vector>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_widget_text_input/view.hpp"
#include "scene2d/raster.hpp"

namespace {

using namespace glimra_widget_text_input;
using glimra_compositor::View;
using glimra_layout::Dimension;
using Msg = int;

// One row of the picture. The width sets the slot the field fills, so a small width shows the
// field squeezed.
struct Shot {
  TextInputState state;
  std::string placeholder;
  bool focused = true;
  TextInputPalette palette;
  float width = 340;
};

// Lays the shots out top to bottom in a full-size column with 16 px padding and 14 px gaps. Each
// field sits in a slot 34 px high.
View<Msg> page(std::vector<Shot>& shots) {
  View<Msg> col;
  col.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().gap = {Dimension::length(14), Dimension::length(14)};
  const auto pad = Dimension::length(16);
  col.style().padding = {pad, pad, pad, pad};
  col.background(Color::rgba8(0x0B, 0x0E, 0x14));
  for (Shot& s : shots) {
    View<Msg> slot;
    slot.style().size = {Dimension::length(s.width), Dimension::length(34)};
    // A fixed message of 0 wires only a click handler, which is enough for a still picture.
    slot.child(build_input<Msg>(s.state, s.placeholder, s.focused, s.palette, OnEvent<Msg>(0)));
    col.child(std::move(slot));
  }
  return col;
}

// Builds a fresh layout tree on each call, measures text with the given typesetter, and paints
// every node from 0 to the node count into the scene.
void paint(std::vector<Shot>& shots, glimra_text::Typesetter& ts, scene2d::Scene& scene, float w, float h) {
  glimra_compositor::LayoutTree tree;
  glimra_compositor::Mounted m = glimra_compositor::mount(tree, page(shots).into_node());
  const auto layout = *tree.compute_with_measure_reciclando(m.root, w, h, glimra_compositor::medidor_de(m, &ts));
  glimra_compositor::paint_range(scene, m.nodes, layout, &ts, std::nullopt, std::nullopt, 0, m.nodes.size(), {});
}

}  // namespace

int main(int argc, char** argv) {
  // The output path defaults to text-field.png in the working directory.
  const std::string out = argc > 1 ? argv[1] : "text-field.png";
  std::vector<Shot> shots;
  // The two empty shots differ only in focus, so the placeholder can be compared with and without
  // the focused painter.
  shots.push_back({TextInputState(), "Nombre de la carta", false, {}, 340});
  shots.push_back({TextInputState(), "Nombre de la carta", true, {}, 340});
  Shot accents{TextInputState(), "Nombre", true, {}, 340};
  // The accented text is typed one key at a time, each key's string given as both key and text. It
  // goes through apply_key, as keyboard input does, rather than set_text.
  for (const char* t : {"A", "ñ", "o", " ", "ñ", "a", "n", "d", "ú"})
    accents.state.apply_key(glimra_entrada::KeyEvent{std::string(t), std::string(t), {}});
  shots.push_back(std::move(accents));
  Shot selected{TextInputState(), "Nombre", true, {}, 340};
  selected.state.set_text("Año ñandú");
  // Home with the first modifier flag set. This is the shot where the picture shows a selection.
  selected.state.apply_key(
      glimra_entrada::KeyEvent{glimra_entrada::SpecialKey::Home, std::nullopt, {true, false, false, false}});
  shots.push_back(std::move(selected));
  Shot masked{TextInputState::masked_field(), "Contraseña", true, {}, 340};
  masked.state.set_text("secreto");
  shots.push_back(std::move(masked));
  // This text is wider than a 340 px slot, so the scrolled shot shifts it. The start shot puts the
  // caret at column 0 to show the other end.
  const std::string longer = "Carta natal de Juan Ñúñez, Ciudad de México, 14 de diciembre de 1987, 06:42";
  Shot scrolled{TextInputState(), "Nombre", true, {}, 340};
  scrolled.state.set_text(longer);
  shots.push_back(std::move(scrolled));
  Shot start{TextInputState(), "Nombre", true, {}, 340};
  start.state.set_text(longer);
  start.state.editor.set_caret_at(0, 0);
  shots.push_back(std::move(start));
  Shot flat{TextInputState(), "Nombre", true, {}, 340};
  // Turns off the palette's raised look for the flat shot.
  flat.palette.raised = false;
  flat.state.set_text("Sin relieve");
  shots.push_back(std::move(flat));
  Shot unfocused{TextInputState(), "Nombre", false, {}, 340};
  unfocused.state.set_text(longer);
  shots.push_back(std::move(unfocused));
  // A slot only 16 px wide, to show the field when it is too narrow.
  Shot narrow{TextInputState(), "Nombre", true, {}, 16};
  narrow.state.set_text("abc");
  shots.push_back(std::move(narrow));

  // With ten shots, h = 16 + 10 × 48 + 2 = 498. That equals 10 slots of 34, 9 gaps of 14, and 16
  // px padding at top and bottom. w = 340 + 2 × 16.
  const float w = 372, h = 16 + shots.size() * 48.0f + 2;
  glimra_text::Typesetter ts;
  scene2d::Scene first;
  paint(shots, ts, first, w, h);  // the focused painters report their widths; the next frame scrolls
  scene2d::Scene scene;
  paint(shots, ts, scene, w, h);
  // Only the second scene is rasterized, onto a target sized to the page and cleared to the same
  // dark colour as the column.
  scene2d::RasterTarget target;
  target.resize(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  scene2d::rasterize(scene, target, Color::rgba8(0x0B, 0x0E, 0x14));
  // If the write fails, the error text goes to stderr and the exit status is 1.
  if (auto r = scene2d::write_png(target, out); !r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  return 0;
}
