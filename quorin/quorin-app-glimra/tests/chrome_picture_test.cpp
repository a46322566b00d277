// The chrome painted on the CPU as a user would see it; the pictures stay in the test folder.
#include <gtest/gtest.h>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/dock.hpp"
#include "quorin_app_glimra/chrome/estado.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"

namespace chrome_picture_test {

using namespace quorin_app_glimra;
using chrome_probe::AppView;
using chrome_probe::Laid;
using glimra_layout::Dimension;

// A tool category's stand-in: its name over an empty panel.
AppView tools_stub(model::ToolCat cat, const glimra_theme::Theme& th) {
  // The stub fills its parent with 12 px of left padding, and its title takes theme colour slot
  // 10, so each dock pane is readable in the pictures.
  AppView v;
  v.style().size = {Dimension::percent(100), Dimension::percent(100)};
  v.style().padding.left = Dimension::length(12);
  const auto& c = th.colors[10];
  v.child(AppView{}.text_aligned(std::string(model::title(cat)), 10, {c.r, c.g, c.b, c.a}, 0));
  return v;
}

// The window as the application composes it, with the overlay on top when one is open.
AppView window(const model::Model& m) {
  const auto& th = m.theme;
  const auto tools = [&](model::ToolCat c) { return tools_stub(c, th); };
  AppView row;
  // A height of 0 with `flex_grow` 1 makes the row take whatever height the column has left
  // between the menu bar and the status bar.
  row.style().size = {Dimension::percent(100), Dimension::length(0)};
  row.style().flex_grow = 1;
  // `dock_sidebar` gives nothing for an empty or hidden dock, so a side pane is added only when
  // one comes back.
  if (auto left = chrome::dock::dock_sidebar(0, m, th, tools)) row.child(std::move(*left));
  AppView centre;
  centre.style().flex_grow = 1;
  const auto& bg = th.colors[0];
  // The centre is the theme background at half brightness, so the docks and bars stand apart from
  // it in the pictures.
  centre.background({bg.r * 0.5f, bg.g * 0.5f, bg.b * 0.5f, 1});
  row.child(std::move(centre));
  if (auto right = chrome::dock::dock_sidebar(1, m, th, tools)) row.child(std::move(*right));

  AppView col;
  col.style().size = {Dimension::percent(100), Dimension::percent(100)};
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.child(chrome::estado::menu_bar(m, th)).child(std::move(row)).child(chrome::estado::status_bar(m, th));
  // Only one overlay is drawn, and the dock layout card wins over any menu overlay.
  std::optional<AppView> over = chrome::dock::dock_multiselect_overlay(m, th);
  if (!over) over = chrome::menu::overlay_view(m, th);
  if (over) {
    AppView layer;
    // An absolute layer with all insets at 0 covers the whole window. As the column's last child
    // it is painted over the bars and docks.
    layer.style().position = glimra_layout::Position::Absolute;
    layer.style().inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
    layer.child(std::move(*over));
    col.child(std::move(layer));
  }
  return col;
}

model::Model sample() {
  model::Model m;
  m.chart.label = "Carta de ejemplo";
  m.nav_nodes = chrome_probe::sample_library();
  m.nav_expanded = {"g:root", "g:fam", "c:ana"};
  m.selected = "c:ana";
  m.renaming = "h:natal";
  m.rename_input.set_text("Ana natal");
  m.render.compute_ms = 9;
  m.render.layers.resize(3);
  m.render.aspect_summary.resize(24);
  return m;
}

// Packs a theme slot the way the raster's pixels are compared: alpha forced to ff, then red, green
// and blue, each scaled by 255 and rounded. For example, a channel of 0.5 becomes 128 (0x80).
std::uint32_t pixel(const glimra_theme::Theme& th, std::size_t slot) {
  const auto& c = th.colors[slot];
  const auto b = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
  return 0xff000000u | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

// Every shot starts again from `sample()`, applies its window width and one change, lays out at w
// × 860, rasterises and writes a PNG into the test's temp folder.
TEST(ChromePicture, WindowWithTreeRenameMenuAndDocks) {
  struct Shot {
    const char* name;
    float w;
    std::function<void(model::Model&)> setup;
  };
  const Shot shots[] = {
      {"tree", 1200, [](model::Model&) {}},
      {"menu-vista", 1200, [](model::Model& m) { m.open_menu = model::MenuKind::Vista; }},
      {"menu-archivo", 1200, [](model::Model& m) { m.open_menu = model::MenuKind::Archivo; }},
      {"ctx-chart", 1200, [](model::Model& m) { m.ctx_menu = std::pair{640.0f, 300.0f}; }},
      {"ctx-group", 1200, [](model::Model& m) { m.nav_ctx_key = "g:fam"; }},
      {"narrow-layout", 900,
       [](model::Model& m) {
         // At 900 px the window is in drawer mode. Focus 0 opens the left drawer, and
         // `layout_open` opens its layout card on top.
         m.dock_focus = 0;
         m.sidebar_left.layout_open = true;
       }},
  };
  for (const Shot& s : shots) {
    model::Model m = sample();
    m.window = {s.w, 860};
    s.setup(m);
    Laid l(window(m), s.w, 860);
    const auto t = l.raster(static_cast<std::uint32_t>(s.w), 860);
    ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-chrome-" + s.name + ".png"));
    // The bars in their theme colour, right of the last menu title and left of the chart label.
    EXPECT_EQ(t.at(700, 3), pixel(m.theme, 1)) << s.name;
    EXPECT_EQ(t.at(700, 857), pixel(m.theme, 1)) << s.name;
  }
}

// Lays out every glyph kind at three sizes (13, 20 and 40) as rows of one column, then paints them
// into a single sheet picture.
TEST(ChromePicture, IconAndGlyphSheet) {
  const glimra_theme::Theme th = glimra_theme::Theme::default_theme();
  const auto& tc = th.colors[9];
  const glyphs::Rgba ink{tc.r, tc.g, tc.b, tc.a};
  AppView sheet;
  sheet.style().size = {Dimension::percent(100), Dimension::percent(100)};
  sheet.style().flex_direction = glimra_layout::FlexDirection::Column;
  sheet.style().padding = {Dimension::length(10), Dimension::length(10), Dimension::length(10), Dimension::length(10)};
  sheet.style().gap.height = Dimension::length(10);
  sheet.background({th.colors[1].r, th.colors[1].g, th.colors[1].b, 1});
  const auto row = [] {
    AppView r;
    r.style().gap.width = Dimension::length(8);
    r.style().align_items = glimra_layout::AlignItems::Center;
    return r;
  };
  for (float s : {13.0f, 20.0f, 40.0f}) {
    AppView icons = row();
    for (std::size_t k = 0; k < glyphs::kGlyphIconCount; ++k)
      icons.child(glyphs::icon_view(static_cast<glyphs::GlyphIcon>(k), s, ink));
    sheet.child(std::move(icons));
    AppView lib = row();
    lib.child(glyphs::group_icon_view(s)).child(glyphs::contact_icon_view(s));
    // Chart kinds are built by casting the values 0 to 13.
    for (std::uint8_t k = 0; k < 14; ++k)
      lib.child(glyphs::chart_kind_colored(static_cast<quorin_model::ChartKind>(k), s));
    for (const char* b : {"sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "pluto",
                          "chiron", "lilith", "mean_node", "south_node", "asc", "mc", "desc", "ic", "ceres"})
      lib.child(glyphs::body_view(b, s, ink));
    sheet.child(std::move(lib));
    AppView zod = row();
    for (const char* z : {"aries", "taurus", "gemini", "cancer", "leo", "virgo", "libra", "scorpio", "sagittarius",
                          "capricorn", "aquarius", "pisces"})
      zod.child(glyphs::sign_view(z, s, ink));
    for (const char* a : {"conjunction", "opposition", "trine", "square", "sextile", "quincunx"})
      zod.child(glyphs::aspect_view_pal(a, s, quorin_render::palette::Palette::dark()));
    sheet.child(std::move(zod));
  }
  Laid l(std::move(sheet), 1500, 420);
  const auto t = l.raster(1500, 420);
  ASSERT_TRUE(scene2d::write_png(t, ::testing::TempDir() + "quorin-chrome-glyphs.png"));
  // Something is drawn in the first icon's cell (the add cross at its centre).
  const auto first = l.rect(l.mounted.nodes[2]);
  EXPECT_NE(t.at(static_cast<std::uint32_t>(first.x + first.width / 2),
                 static_cast<std::uint32_t>(first.y + first.height / 2)),
            pixel(th, 1));
}

}  // namespace chrome_picture_test
