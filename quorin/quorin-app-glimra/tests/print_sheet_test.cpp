// The print sheet: its texts and layout rules, the page and the view in the chart area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/view/tiles.hpp"

namespace print_sheet_test {

using namespace quorin_app_glimra;
using chrome_probe::Laid;
using glimra_compositor::MountedNode;

// The final field is left empty; the grid shows it as "—", one per row (see EmptySplitAndCap).
quorin_render::AspectSummary asp(std::string layer, std::string a, std::string b, std::string aspect, double orb) {
  return {std::move(layer), std::move(a), std::move(b), std::move(aspect), orb, std::nullopt};
}

const glimra_theme::Theme& print_theme() {
  // Looked up once and kept for all the tests in this file.
  static const auto t = *glimra_theme::Theme::by_name("Print");
  return t;
}

TEST(PrintSheetTexts, DegreesSignsOffsetsAndCoordinates) {
  struct Angle {
    double v;
    const char* text;
    std::size_t sign;
  };
  // The position within the sign is the angle mod 360, then mod 30. For example, -0.5 wraps to
  // 359.5, sign 11, 29°30'; 765.25 gives 45.25, sign 1, 15°15'. NaN falls back to sign 0 at 0°00'.
  for (const auto& c : std::vector<Angle>{{30.0, " 0°00'", 1},
                                          {-0.5, "29°30'", 11},
                                          {359.99, "29°59'", 11},
                                          {720.0 + 45.25, "15°15'", 1},
                                          {std::nan(""), " 0°00'", 0}}) {
    EXPECT_EQ(view::print_in_sign_text(c.v), c.text) << c.v;
    EXPECT_EQ(view::print_sign_index(c.v), c.sign) << c.v;
  }
  // Rounds to the nearest minute and carries: 0.9999° is 59.994' and becomes 1°00'. Degrees are
  // padded to two places with a space.
  EXPECT_EQ(view::print_dm_text(0.9999), " 1°00'");
  EXPECT_EQ(view::print_dm_text(12.5), "12°30'");

  // The offset is in minutes and shown in hours, with a fraction only when needed: -300 is -5 and
  // 330 is 5.5. Zero is written with a plus sign.
  EXPECT_EQ(view::print_utc_offset(-300), "UTC-5");
  EXPECT_EQ(view::print_utc_offset(330), "UTC+5.5");
  EXPECT_EQ(view::print_utc_offset(0), "UTC+0");
  EXPECT_EQ(view::print_coords_line(-12.0464, -77.0428), "12.0464°S · 77.0428°W");
  // The binary value of -77.04275 lies just below the half: it rounds down.
  EXPECT_EQ(view::print_coords_line(-12.04642, -77.04275), "12.0464°S · 77.0427°W");
  // Zero counts as north and east.
  EXPECT_EQ(view::print_coords_line(0.0, 0.0), "0.0000°N · 0.0000°E");

  quorin_model::StoredBirthData b;
  b.year = 812, b.month = 6, b.day = 1, b.hour = 7, b.minute = 5, b.tz_offset_minutes = 330;
  // The year is padded to four digits.
  EXPECT_EQ(view::print_date_line(b), "0812-06-01 07:05 UTC+5.5");
}

TEST(PrintSheetTexts, ColumnsHeightsAndViewport) {
  struct Case {
    std::size_t n, left, right;
    float grid_h;
  };
  // The left column takes the larger half and each column holds at most 17 rows, so 35 rows show
  // 34. The grid height is 15 per row of the taller column: 7 rows give 4 × 15 = 60.
  for (const auto& c :
       std::vector<Case>{{0, 0, 0, 0}, {1, 1, 0, 15}, {7, 4, 3, 60}, {34, 17, 17, 255}, {35, 17, 17, 255}}) {
    EXPECT_EQ(view::print_columns(c.n), std::make_pair(c.left, c.right)) << c.n;
    quorin_render::RenderModel r;
    for (std::size_t i = 0; i < c.n; ++i)
      r.aspect_summary.push_back(asp("natal", "b" + std::to_string(i), "sun", "square", 0.01 * static_cast<double>(i)));
    EXPECT_EQ(view::print_aspects_h(r), c.grid_h) << c.n;
    // 255 + 606 = 861 is above the 776 floor, while an empty grid stays at 776.
    EXPECT_EQ(chrome::impresion::print_content_h(r), std::max(c.grid_h + 606.0f, 776.0f)) << c.n;
  }
  // The tests pin these two values: 860 gives 718, and 150 is held at 80.
  EXPECT_EQ(chrome::impresion::print_viewport_h(860), 718);
  EXPECT_EQ(chrome::impresion::print_viewport_h(150), 80);
  // 0.15 is raised to 0.4, and 1.2 is clipped to 1.
  EXPECT_EQ(view::print_swatch_alpha(0.15), 0.4f);
  EXPECT_EQ(view::print_swatch_alpha(1.2), 1.0f);
}

// Orb texts of rows: the n-th row has natal orb n minutes unless noted.
struct GridProbe {
  Laid laid;
  // Lays the print aspects tile out at 600 × 800 with the Print theme.
  explicit GridProbe(const quorin_render::RenderModel& r)
      : laid(view::tile_aspectos_print(r, print_theme()), 600, 800) {}
  // Orb texts (they end in "'") left and right of the middle.
  std::pair<std::size_t, std::size_t> orbs_by_side() const {
    std::size_t l = 0, r = 0;
    for (const auto& n : laid.mounted.nodes)
      if (n.text && n.text->text.ends_with("'")) (laid.rect(n).x < 250 ? l : r) += 1;
    return {l, r};
  }
};

TEST(PrintSheetGrid, EmptySplitAndCap) {
  quorin_render::RenderModel r;
  // Only natal and topocentric rows enter the grid, so this one leaves it empty, with zero height.
  r.aspect_summary.push_back(asp("transit", "sun", "moon", "trine", 1.0));  // not a grid layer
  GridProbe empty(r);
  EXPECT_EQ(empty.laid.texts("(vacío)"), 1u);
  EXPECT_EQ(view::print_aspects_h(r), 0.0f);

  for (const auto& [n, left, right] : std::vector<std::tuple<int, std::size_t, std::size_t>>{{7, 4, 3}, {35, 17, 17}}) {
    quorin_render::RenderModel many;
    for (int i = 0; i < n; ++i)
      many.aspect_summary.push_back(asp("natal", "b" + std::to_string(i), "sun", "square", (i + 1) / 60.0));
    GridProbe g(many);
    EXPECT_EQ(g.orbs_by_side(), std::make_pair(left, right)) << n;
    EXPECT_EQ(g.laid.texts("—"), left + right) << "one absent topocentric orb per shown row";
    // Rows keep their sorted order: the smallest orb first, the 35th is left out.
    EXPECT_NE(g.laid.text(" 0°01'"), nullptr);
    if (n == 35) {
      EXPECT_EQ(g.laid.text(" 0°35'"), nullptr);
    }
  }
}

TEST(PrintSheetGrid, StrengthColoursTextsAndSwatch) {
  // Slots 9 and 10 of the Print theme are the ink for strong and weak rows.
  const auto black = view::slot(print_theme(), 9), grey = view::slot(print_theme(), 10);
  quorin_render::RenderModel r;
  r.aspect_summary.push_back(asp("natal", "sun", "moon", "trine", 8.5));         // weak
  r.aspect_summary.push_back(asp("topocentric", "mars", "venus", "square", 1));  // strong from topocentric
  GridProbe g(r);
  const MountedNode* weak = g.laid.text(" 8°30'");
  const MountedNode* strong = g.laid.text(" 1°00'");
  ASSERT_TRUE(weak && strong);
  EXPECT_EQ(weak->text->color, grey);
  EXPECT_EQ(strong->text->color, black);
  // The swatches, in row order: the weak one faded to 0.4, the strong one at 1 - 1/8.
  std::vector<float> alphas;
  for (const auto& n : g.laid.mounted.nodes)
    if (n.background && g.laid.rect(n).width == 4) alphas.push_back(n.background->a);
  ASSERT_EQ(alphas.size(), 2u);
  // 1 − 1/8 = 0.875, and 0.875 × 255 = 223.125, stored as 223.
  EXPECT_NEAR(alphas[0], 223.0f / 255.0f, 1e-6);  // the strong row sorts first
  EXPECT_NEAR(alphas[1], 102.0f / 255.0f, 1e-6);
}

TEST(PrintSheetPage, BirthAnglesAndWheelOnAWhitePage) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, {}, 1, false, 0, false).model;
  // With the label and place cleared, the page must fall back to "Carta natal" and "(sin lugar)".
  m.chart.label.clear();
  m.chart.birth_data.birthplace_label.reset();
  m.chart.birth_data.tz_offset_minutes = -300;
  m.chart.birth_data.latitude_deg = -12.0464;
  m.chart.birth_data.longitude_deg = -77.0428;
  // Laid out 616 wide; the test expects the page root itself at 600.
  Laid page(chrome::impresion::print_page_content(m), 616, 100000);
  const auto root = page.rect(page.mounted.nodes[0]);
  EXPECT_EQ(root.width, 600);
  EXPECT_GE(root.height, 776);
  EXPECT_EQ(page.texts("Carta natal"), 1u);
  EXPECT_EQ(page.texts("(sin lugar)"), 1u);
  EXPECT_EQ(page.texts("12.0464°S · 77.0428°W"), 1u);
  const MountedNode* date = page.find([](const MountedNode& n) { return n.text && n.text->text.ends_with(" UTC-5"); });
  ASSERT_NE(date, nullptr);
  // The title's row sits 12 from the left edge and 14 from the top.
  const auto title_row = page.rect(*(page.text("Carta natal") - 1));
  EXPECT_EQ(title_row.x, 12);
  EXPECT_EQ(title_row.y, 14);
  const MountedNode* angles = page.text("Ángulos");
  ASSERT_NE(angles, nullptr);
  // 600 − 12 − 120 = 468: a 120-wide angles column kept 12 from the right edge.
  EXPECT_EQ(page.rect(*angles).x, 600 - 12 - 120);
  for (const char* a : {"Asc", "MC", "Dc", "IC"}) EXPECT_EQ(page.texts(a), 1u) << a;
  // The descendant lies 180° from the ascendant, so it shows the same degree within its sign, and
  // the text can appear twice.
  EXPECT_GE(page.texts(view::print_in_sign_text(m.render.asc)), 1u);  // the descendant shares it

  // Rendered at the page's own height; 0xffffffff is opaque white.
  const auto pic = page.raster(600, static_cast<std::uint32_t>(root.height));
  EXPECT_EQ(pic.at(2, 2), 0xffffffffu) << "white page";
  std::size_t ink = 0;
  // Samples every fourth pixel of the wheel's box, from 36 to 564 across and 22 to 550 down.
  for (std::uint32_t y = 22; y < 550; y += 4)
    for (std::uint32_t x = 36; x < 564; x += 4) ink += pic.at(x, y) != 0xffffffffu;
  EXPECT_GT(ink, 500u) << "the wheel is drawn";
}

TEST(PrintSheetView, ButtonScrollAndChartAreaWiring) {
  model::Model m;
  m.chart = engine::sample_chart();
  m.render = engine::compute(m.chart, {}, 1, false, 0, false).model;
  m.tabs.push_back({m.chart, m.render, std::nullopt});
  m.chart_view = model::ChartView::Impresion;
  m.window = {1200, 400};
  // An offset far past the end, which the view must limit.
  m.print_scroll = 1e6f;
  Laid area(chrome::graficas::center_view(m, m.theme));
  EXPECT_EQ(area.click_on("Imprimir hoja…").number(), model::msg::Print::kNumber);
  const auto button = area.rect(*area.clickable_around(area.text("Imprimir hoja…")));
  EXPECT_EQ(button.width, 190);
  EXPECT_EQ(button.height, 30);
  // Scrolled to the end: the page's top has left the viewport, the wheel box is clipped above.
  const MountedNode* title = area.text(m.chart.label.empty() ? "Carta natal" : m.chart.label);
  ASSERT_NE(title, nullptr);
  EXPECT_LT(area.rect(*title).y, 0);

  // The update clamps the offset with the same heights.
  m.print_scroll = 0;
  auto handle = glimra_ui::Handle<model::Msg>::inert();
  m = Quorin::update(std::move(m), model::msg::PrintScroll{1e6f}, handle);
  // The largest offset the update allows is the content height minus the viewport height for a
  // 400-high window.
  EXPECT_EQ(m.print_scroll, chrome::impresion::print_content_h(m.render) - chrome::impresion::print_viewport_h(400));
}

}  // namespace print_sheet_test
