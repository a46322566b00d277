// Renders the dock sidebar headless to one PNG, to look at it as a user would: hidden (auto-hide
// strip), collapsed (rail only), open with a focused empty search, and a right sidebar with the
// rail outside, a typed search and the layout card beside it. Not part of the program.
//   glimra-rag-sidebar-shots out.png
#include <cstdio>
#include <string>
#include <vector>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_widget_rag_sidebar/view.hpp"
#include "scene2d/raster.hpp"

namespace {

using namespace glimra_widget_rag_sidebar;
using glimra_layout::Dimension;
using Msg = int;

// This is a dark palette built from fixed 8-bit channel values.
RagPalette dark() {
  RagPalette p;
  p.rail_panel = Color::rgba8(0x15, 0x19, 0x22);
  p.highlight_background = Color::rgba8(0x26, 0x30, 0x44);
  p.tooth_hover = Color::rgba8(0x1E, 0x25, 0x33);
  p.highlight_glyph = Color::rgba8(0x8F, 0x9E, 0xF2);
  p.idle_glyph = Color::rgba8(0x7A, 0x84, 0x96);
  p.panel_background = Color::rgba8(0x11, 0x14, 0x1B);
  p.rail_background = Color::rgba8(0x18, 0x1C, 0x26);
  p.search_field = Color::rgba8(0x10, 0x13, 0x1A);
  p.search_field_focused = Color::rgba8(0x1C, 0x22, 0x30);
  p.control = Color::rgba8(0x22, 0x28, 0x36);
  p.control_hover = Color::rgba8(0x2A, 0x32, 0x44);
  p.control_pressed = Color::rgba8(0x33, 0x3D, 0x55);
  p.text = Color::rgba8(0xE4, 0xE7, 0xEE);
  p.muted_text = Color::rgba8(0x8A, 0x92, 0xA3);
  p.edge = Color::rgba8(0x2C, 0x33, 0x42);
  p.accent = Color::rgba8(0x6E, 0x8B, 0xF5);
  // These are the five colours handed to the segmented control through RagPalette::segmented.
  p.segmented = {Color::rgba8(0x10, 0x13, 0x1A), Color::rgba8(0x3A, 0x4A, 0x80), Color::rgba8(0xFF, 0xFF, 0xFF),
                 Color::rgba8(0x9A, 0xA2, 0xB3), Color::rgba8(0x22, 0x28, 0x36)};
  return p;
}

// This builds five teeth whose ids are their positions, 0 to 4.
std::vector<RagTooth<Msg>> teeth() {
  const std::pair<const char*, glimra_icons::Icon> defs[] = {{"Biblioteca", glimra_icons::Icon::folder},
                                                             {"Principal", glimra_icons::Icon::home},
                                                             {"Análisis", glimra_icons::Icon::levels},
                                                             {"Astronomía", glimra_icons::Icon::star},
                                                             {"Sistema", glimra_icons::Icon::settings}};
  std::vector<RagTooth<Msg>> out;
  for (const auto& [label, icon] : defs) {
    RagTooth<Msg> t;
    t.id = out.size();
    t.label = label;
    // Each glyph is a size × size box holding the tooth's icon, stroked at width 1.8 in the colour
    // the sidebar passes in.
    t.glyph = glyph_fn<Msg>([icon](float size, Color c) {
      View<Msg> box;
      box.style().size = {Dimension::length(size), Dimension::length(size)};
      return std::move(box).child(glimra_icons::icon_view<Msg>(icon, c, 1.8f));
    });
    out.push_back(std::move(t));
  }
  // Tooth 2 shows a red count badge of 3, and tooth 4 is muted, so both of those looks appear in
  // the picture.
  out[2].badge = {RagBadge::Tag::Count, glimra_widget_badge::BadgeKind::Red, 3};
  out[4].muted = true;
  return out;
}

// This is a padded column with one line of text, standing in for the host's panel content.
View<Msg> panel_text(const char* line) {
  View<Msg> col;
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().padding = {Dimension::length(12), Dimension::length(12), Dimension::length(10), Dimension::length(10)};
  View<Msg> t;
  t.text_aligned(line, 12.5f, Color::rgba8(0xB8, 0xBE, 0xCC), 0);
  return std::move(col).child(std::move(t));
}

// One 560 × 400 window with a sidebar on `side` and an empty canvas beside it.
View<Msg> window(const RagSidebarState& s, std::uint8_t side, const char* content, bool card) {
  const RagPalette p = dark();
  RagSidebarProps<Msg> props;
  props.teeth = teeth();
  // Every sidebar message maps to 0, because nothing handles messages in a still render.
  props.map = map_fn<Msg>([](RagSidebarMsg) { return 0; });
  props.content = panel_text(content);
  View<Msg> win;
  win.style().size = {Dimension::length(560), Dimension::length(400)};
  win.background(Color::rgba8(0x0B, 0x0E, 0x14));
  View<Msg> canvas;
  // The canvas takes whatever width the sidebar leaves inside the 560-wide window.
  canvas.style().flex_grow = 1;
  canvas.style().align_items = glimra_layout::AlignItems::Start;
  if (card) {
    canvas.style().padding = {Dimension::length(16), Dimension::length(16), Dimension::length(16),
                              Dimension::length(16)};
    // The layout card shows the rail, espacio, ocultar and dientes groups, with fondo left out.
    canvas.child(unified::rag_multiselect_view<Msg>(s, {true, true, true, true, false}, props.map, p));
  }
  View<Msg> bar = unified::rag_sidebar_view<Msg>(s, std::move(props), side, p);
  // On the left the bar comes before the canvas in flex order; on the right it comes after.
  if (side == kLeft)
    win.child(std::move(bar)).child(std::move(canvas));
  else
    win.child(std::move(canvas)).child(std::move(bar));
  return win;
}

}  // namespace

int main(int argc, char** argv) {
  // The output path is the first argument, or rag-sidebar.png in the working directory.
  const std::string out = argc > 1 ? argv[1] : "rag-sidebar.png";
  RagSidebarState hidden;
  hidden.width = 232;
  hidden.fixed = true;
  hidden.auto_hide = true;
  // collapsed copies hidden with auto-hide turned off and last set to 1, but no active tooth is
  // set.
  RagSidebarState collapsed = hidden;
  collapsed.auto_hide = false;
  collapsed.last = 1;
  // Setting active and last to 3 opens the drawer on tooth 3 with the search focused and empty.
  RagSidebarState open = collapsed;
  open.active = open.last = 3;
  open.search_focused = true;
  // This sidebar starts from a default state rather than a copy, with the rail outside, tooth 0
  // active, a typed search, and the layout card open.
  RagSidebarState right;
  right.width = 240;
  right.fixed = true;
  right.rail_outside = true;
  right.active = right.last = 0;
  right.search = "marte";
  right.layout_open = true;

  View<Msg> page;
  // Two 560-wide windows fill a row exactly: 10 + 560 + 20 + 560 + 10 = 1160. Wrapping gives two
  // rows, 10 + 400 + 20 + 400 + 10 = 840 high, within 850.
  page.style().flex_wrap = glimra_layout::FlexWrap::Wrap;
  page.style().size = {Dimension::length(1160), Dimension::length(850)};
  page.style().gap = {Dimension::length(20), Dimension::length(20)};
  page.style().padding = {Dimension::length(10), Dimension::length(10), Dimension::length(10), Dimension::length(10)};
  page.child(window(hidden, kLeft, "", false))
      .child(window(collapsed, kLeft, "", false))
      .child(window(open, kLeft, "Sol en Sagitario 22°14'", false))
      .child(window(right, kRight, "Resultados para «marte»", true));

  glimra_text::Typesetter ts;
  glimra_layout::LayoutTree tree;
  const glimra_compositor::Mounted m = glimra_compositor::mount(tree, std::move(page).into_node());
  // Layout runs at the page size, measuring text through the typesetter that is also used for
  // painting.
  const auto layout = *tree.compute_with_measure_reciclando(m.root, 1160, 850, glimra_compositor::medidor_de(m, &ts));
  scene2d::Scene scene;
  // This paints every mounted node, from index 0 to m.nodes.size().
  glimra_compositor::paint_range(scene, m.nodes, layout, &ts, std::nullopt, std::nullopt, 0, m.nodes.size(), {});
  scene2d::RasterTarget target;
  target.resize(1160, 850);
  // The grey clear colour shows around and between the windows.
  scene2d::rasterize(scene, target, Color::rgba8(0x30, 0x30, 0x30));
  // If the PNG cannot be written, the error text goes to stderr and the exit code is 1.
  if (auto r = scene2d::write_png(target, out); !r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  return 0;
}
