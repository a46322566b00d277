/*
 * Builds the printable chart sheet and the screen that previews it. The sheet is a fixed-width
 * white page holding the wheel drawn with the print palette, an aspect table split into two
 * columns, and birth-data and angle blocks pinned over the page's top corners. The free helpers
 * turn angles, UTC offsets and coordinates into the sheet's text. print_aspects_h and
 * print_content_h derive the page height from the same column split that the table uses.
 * print_view wraps the page in vertical and sideways scrolling; its paint callback records the
 * measured area in print_area_px, which print_extent reads on the next build, falling back to a
 * window-based estimate until a positive height has been recorded.
 */
#include "quorin_app_glimra/chrome/impresion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/float32_text.hpp"
#include "base/numeric.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "quorin_canvas_glimra/canvas.hpp"
#include "quorin_render/glyphs.hpp"
#include "quorin_render/palette.hpp"
#include "quorin_render/wheel.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::FlexDirection;
using quorin_render::draw::Rgba;
using quorin_render::palette::Palette;

// Entry k covers longitudes [30k, 30k + 30), as print_sign_index computes it; the key also selects
// the palette colour and the glyph commands for that sign.
constexpr std::string_view kSignKeys[12] = {"aries", "taurus",  "gemini",      "cancer",    "leo",      "virgo",
                                            "libra", "scorpio", "sagittarius", "capricorn", "aquarius", "pisces"};

// Palette colours reach the page rounded to 8 bits per channel.
Rgba quantised(Rgba c) {
  // Clamping first makes out-of-range channels saturate; e.g. 0.5 → round(127.5) = 128 → 128/255 ≈
  // 0.502.
  auto q = [](float v) {
    const float x = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    return std::clamp(x, 0.0f, 255.0f) / 255.0f;
  };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

using glyphs::rgba;

// A full-width row of fixed height whose one text leaf is centred vertically.
PrintView text_row(std::string text, float height, float size, glimra_compositor::Color color) {
  PrintView row;
  auto& s = row.style();
  s.size = {pct(100), px(height)};
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  row.child(PrintView{}.text_aligned(std::move(text), size, color, 0));
  return row;
}

// A text leaf of fixed width that never shrinks, so the fields of successive aspect and angle rows
// line up in columns.
PrintView fixed_text(std::string text, float width, float size, glimra_compositor::Color color) {
  PrintView v = PrintView{}.text_aligned(std::move(text), size, color, 0);
  v.style().size.width = px(width);
  v.style().flex_shrink = 0;
  return v;
}

// Glyph cell for the sign holding lon, coloured from the print palette and rounded like the other
// page colours; any lon, including NaN, yields a valid table index.
PrintView sign_cell(double lon) {
  const std::string_view key = kSignKeys[print_sign_index(lon)];
  const Rgba c = quantised(Palette::print().sign(key));
  return glyphs::cell(quorin_render::glyphs::sign_commands(key, 7, 7, 11.48f, c, 1.19f), 14);
}

PrintView glyph_row(float height) {
  PrintView row;
  auto& s = row.style();
  s.size.height = px(height);
  s.gap.width = px(3);
  s.align_items = AlignItems::Center;
  return row;
}

// One aspect line: a strength-faded swatch, the aspect glyph, both bodies with their signs, then
// the natal_orb and topo_orb texts. A body missing from lons is drawn without a sign glyph.
PrintView aspect_row(const AspRow& row, const std::map<std::string, float, std::less<>>& lons,
                     const glimra_theme::Theme& theme) {
  const double strength = row.strength();
  const Palette pal = Palette::print();
  const Rgba colour = pal.aspect(row.aspect);
  PrintView r = glyph_row(14);
  r.style().flex_shrink = 0;

  PrintView swatch;
  swatch.style().size = {px(4), px(10)};
  swatch.style().flex_shrink = 0;
  // The swatch keeps the aspect's hue, but its alpha follows strength with a floor of 0.4, so weak
  // aspects still show a mark.
  const Rgba sw = quantised({colour.r, colour.g, colour.b, print_swatch_alpha(strength)});
  swatch.radius(2).background(glimra_compositor::Color{sw.r, sw.g, sw.b, sw.a});
  r.child(std::move(swatch));

  r.child(glyphs::cell(quorin_render::glyphs::aspect_commands(row.aspect, 8, 8, 13.12f, quantised(colour), 1.36f), 16));
  auto lon_of = [&](const std::string& key) -> std::optional<float> {
    const auto it = lons.find(key);
    return it == lons.end() ? std::nullopt : std::optional<float>(it->second);
  };
  r.child(print_body_sign(row.a, lon_of(row.a), theme));
  r.child(print_body_sign(row.b, lon_of(row.b), theme));
  // Aspects with strength above 0.55 use slot 9 for their orb text and the rest use slot 10; a
  // strength of exactly 0.55 counts as weak.
  const auto orb_colour = slot(theme, strength > 0.55 ? 9 : 10);
  // A missing orb prints as an em dash instead of a degree value.
  auto orb = [](const std::optional<double>& o) { return o ? print_dm_text(*o) : std::string("—"); };
  r.child(fixed_text(orb(row.natal_orb), 40, 10, orb_colour));
  r.child(fixed_text(orb(row.topo_orb), 40, 10, orb_colour));
  return r;
}

// Stacks rows with a 1px gap; with the 14px aspect rows this gives the 15px pitch that
// print_aspects_h multiplies by.
PrintView column(std::vector<PrintView> rows) {
  PrintView c;
  c.style().flex_direction = FlexDirection::Column;
  c.style().gap.height = px(1);
  c.style().flex_shrink = 0;
  for (auto& r : rows) c.child(std::move(r));
  return c;
}

}  // namespace

// Rounds to whole minutes before splitting, so 12.9999° becomes 780 minutes and prints as "13°00'"
// rather than 12°60'. Degrees are right-aligned in two columns, e.g. 5.25 → " 5°15'".
std::string print_dm_text(double degrees) {
  const auto m = base::saturating_cast<std::int64_t>(std::round(degrees * 60.0));
  return fmt::format("{:>2}°{:02}'", m / 60, m % 60);
}

// Normalises to [0, 360) before dividing, e.g. -10 → 350 → index 11. NaN and infinite angles
// produce a NaN k and return 0, and the final % 12 covers a sum that rounds up to exactly 360.
std::size_t print_sign_index(double angle) {
  double s = std::fmod(angle, 360.0);
  if (s < 0) s += 360.0;
  const double k = std::floor(s / 30.0);
  if (!(k >= 0)) return 0;  // NaN
  return static_cast<std::size_t>(base::saturating_cast<std::int64_t>(k) % 12);
}

// Position inside the current 30° sign, e.g. 95.5 → 5.5 → " 5°30'" and -10 → 20 → "20°00'".
std::string print_in_sign_text(double angle) {
  double r = std::fmod(angle, 30.0);
  if (r < 0) r += 30.0;
  return print_dm_text(std::fabs(r));
}

std::string print_utc_offset(std::int32_t offset_minutes) {
  const float h = static_cast<float>(offset_minutes) / 60.0f;
  // A plus is prepended only when h ≥ 0, e.g. -330 minutes gives h = -5.5 and no added sign.
  return "UTC" + std::string(h >= 0 ? "+" : "") + base::display_f32(h);
}

std::string print_date_line(const quorin_model::StoredBirthData& b) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} {}", b.year, b.month, b.day, b.hour, b.minute,
                     print_utc_offset(b.tz_offset_minutes));
}

std::string print_coords_line(double lat, double lon) {
  // Hemisphere letters replace the sign, so -33.45 prints as "33.4500°S"; zero counts as N or E.
  return fmt::format("{:.4f}°{} · {:.4f}°{}", std::fabs(lat), lat >= 0 ? "N" : "S", std::fabs(lon),
                     lon >= 0 ? "E" : "W");
}

// Caps the count at kPrintMaxAspects, then gives the left column the extra row on odd counts: 7 →
// (4, 3), 1 → (1, 0).
std::pair<std::size_t, std::size_t> print_columns(std::size_t n) {
  n = std::min(n, kPrintMaxAspects);
  const std::size_t left = (n + 1) / 2;
  return {left, n - left};
}

// Clamped to [0.4, 1]: 0.2 → 0.4, 1.3 → 1.0.
float print_swatch_alpha(double strength) { return static_cast<float>(std::min(std::max(strength, 0.4), 1.0)); }

// A fixed 156px column of four text rows: the chart label (or "Carta natal" when it is empty), the
// birthplace (or the localized no-place text), the date line and the coordinates.
PrintView print_birth_block(const model::Model& m, const glimra_theme::Theme& theme) {
  const auto& b = m.chart.birth_data;
  PrintView block;
  auto& s = block.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = px(156);
  s.gap.height = px(1);
  s.flex_shrink = 0;
  block.child(text_row(m.chart.label.empty() ? std::string("Carta natal") : m.chart.label, 16, 12, slot(theme, 9)));
  block.child(text_row(b.birthplace_label ? *b.birthplace_label : vocet_localize::t("quorin-no-place"), 13.5f, 9.5f,
                       slot(theme, 10)));
  block.child(text_row(print_date_line(b), 13.5f, 9.5f, slot(theme, 10)));
  block.child(text_row(print_coords_line(b.latitude_deg, b.longitude_deg), 13.5f, 9.5f, slot(theme, 10)));
  return block;
}

PrintView print_angles_block(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  PrintView block;
  auto& s = block.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = px(120);
  s.gap.height = px(1);
  block.child(text_row(vocet_localize::t("quorin-angles"), 15, 11, slot(theme, 15)));
  const std::pair<const char*, float> angles[4] = {{"Asc", r.asc}, {"MC", r.mc}, {"Dc", r.dsc}, {"IC", r.ic}};
  for (const auto& [label, angle] : angles) {
    PrintView row = glyph_row(14);
    row.child(fixed_text(label, 26, 11, slot(theme, 9)));
    row.child(fixed_text(print_in_sign_text(angle), 52, 11, slot(theme, 10)));
    row.child(sign_cell(angle));
    block.child(std::move(row));
  }
  return block;
}

PrintView tile_aspectos_print(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  auto rows = asp_rows_sorted(r.aspect_summary);
  // With no aspects the tile is a single localized empty-state row instead of the grid.
  if (rows.empty()) return text_row(vocet_localize::t("quorin-empty"), 15, 11, slot(theme, 10));
  const auto lons = body_lons(r);
  const auto [left, right] = print_columns(rows.size());
  std::vector<PrintView> a, b;
  // Only left + right rows are built, so sorted rows beyond kPrintMaxAspects are dropped; the
  // first left rows fill the left column in order and the rest fill the right.
  for (std::size_t i = 0; i < left + right; ++i) (i < left ? a : b).push_back(aspect_row(rows[i], lons, theme));
  PrintView grid;
  auto& s = grid.style();
  s.size.width = pct(100);
  s.flex_shrink = 0;
  s.justify_content = AlignContent::SpaceBetween;
  grid.child(column(std::move(a))).child(column(std::move(b)));
  return grid;
}

// A fixed 34×14 box, so the body cells of every aspect row line up; the sign glyph is added only
// when a longitude is known.
PrintView print_body_sign(std::string_view key, std::optional<float> lon, const glimra_theme::Theme& theme) {
  PrintView row;
  auto& s = row.style();
  s.size = {px(34), px(14)};
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  row.child(glyphs::body_view(key, 16, rgba(slot(theme, 9))));
  if (lon) row.child(sign_cell(*lon));
  return row;
}

// The left column is never shorter than the right, so its row count times the 15px pitch gives the
// grid height; 7 aspects → 4 × 15 = 60.
float print_aspects_h(const quorin_render::RenderModel& r) {
  const auto [left, right] = print_columns(asp_rows_sorted(r.aspect_summary).size());
  (void)right;
  return static_cast<float>(left) * 15.0f;
}

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::chrome::impresion {
namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::FlexDirection;
using model::Msg;
using view::pct;
using view::px;
using view::slot;
using AppView = glimra_compositor::View<Msg>;

// Width of the sheet's scroll bars.
constexpr float kSheetBar = 10;

// Looked up on the first call and kept for the rest of the process; every later call returns the
// same theme.
const glimra_theme::Theme& print_theme() {
  static const glimra_theme::Theme theme = *glimra_theme::Theme::by_name("Print");
  return theme;
}

// Draws the wheel at a fixed 528px with the print palette and with no focus or rim; the rotation
// and the angle, coordinate and minor-aspect toggles come from the model's config.
AppView wheel_row(const model::Model& m) {
  quorin_render::draw::CompositionOpts o;
  o.focus.reset();
  o.palette = quorin_render::palette::Palette::print();
  o.size = 528;
  o.rotation = m.cfg.rot_offset_deg;
  o.zoom = 1.0f;
  o.show_bodies = true;
  o.show_angles = m.cfg.asc_cross;
  o.show_coords = m.cfg.coord_labels;
  o.show_minor_aspects = m.cfg.minor_aspects;
  o.show_rim = false;
  // Nothing on paper is clickable: the click targets are dropped.
  auto [commands, hits] = quorin_render::draw::compose_wheel_with_hits(m.render, o);
  (void)hits;
  AppView box;
  box.style().size = {px(528), px(528)};
  box.style().flex_shrink = 0;
  box.child(quorin_canvas_glimra::canvas_view_ex<Msg>(std::move(commands), 528, quorin_render::draw::Rgba{1, 1, 1, 1},
                                                      {0, 0, 1}));
  AppView row;
  auto& s = row.style();
  s.size = {pct(100), px(528)};
  s.flex_shrink = 0;
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  row.child(std::move(box));
  return row;
}

// A row pinned to a top corner of the page, out of the column's flow.
AppView corner(AppView content, bool left) {
  AppView row;
  auto& s = row.style();
  s.position = glimra_layout::Position::Absolute;
  (left ? s.inset.left : s.inset.right) = px(12);
  s.inset.top = px(14);
  row.child(std::move(content));
  return row;
}

}  // namespace

// Page height is the aspect grid plus a fixed allowance, never below kPageMinHeight; e.g. a grid
// of 60 gives 666 unless the minimum is larger.
float print_content_h(const quorin_render::RenderModel& r) {
  return std::max(view::print_aspects_h(r) + 584.0f + 22.0f, kPageMinHeight);
}

// Viewport height estimated from the window and used until the print area has been measured; an
// 800px window gives 658, and the result never falls under 80.
float print_viewport_h(float window_height) { return std::max(window_height - 30 - 30 - 22 - 60, 80.0f); }

// Prefers the size recorded by the previous paint. A zero width keeps PrintExtent's default
// viewport_w, and a zero height falls back to the window estimate.
PrintExtent print_extent(const model::Model& m) {
  const auto [w, h] = m.print_area_px.px();
  PrintExtent e;
  if (w > 0) e.viewport_w = w;
  e.viewport = h > 0 ? h : print_viewport_h(m.window.second);
  // The sideways bar lies over the bottom of the viewport: the page ends above it.
  e.content = print_content_h(m.render) + (e.content_w > e.viewport_w ? kSheetBar : 0.0f);
  return e;
}

// The corner blocks are added last with absolute positions, so they sit over the top of the page
// beside the wheel instead of taking room in the column.
AppView print_page_content(const model::Model& m) {
  const auto& theme = print_theme();
  AppView page;
  auto& s = page.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = px(kPageWidth);
  s.min_size = {px(kPageWidth), px(kPageMinHeight)};
  s.padding = {px(22), px(22), px(22), px(22)};
  s.gap.height = px(6);
  s.flex_shrink = 0;
  page.background(glimra_compositor::Color{1, 1, 1, 1});
  page.child(wheel_row(m));
  page.child(view::section_label("Aspectos", theme));
  page.child(view::tile_aspectos_print(m.render, theme));
  page.child(corner(view::print_birth_block(m, theme), true));
  page.child(corner(view::print_angles_block(m.render, theme), false));
  return page;
}

AppView print_view(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView outer;
  {
    auto& s = outer.style();
    s.flex_direction = FlexDirection::Column;
    s.size = {pct(100), pct(100)};
    s.padding = {px(8), px(8), px(12), px(8)};
    s.align_items = AlignItems::Center;
    s.justify_content = AlignContent::Start;
  }

  AppView button;
  {
    auto& s = button.style();
    s.size = {px(190), px(30)};
    s.margin.bottom = px(10);
    s.flex_shrink = 0;
    s.align_items = AlignItems::Center;
    s.justify_content = AlignContent::Center;
    button.radius(4).background(slot(theme, 5)).on_click(model::msg::Print{});
    button.hover_fill() = slot(theme, 6);
    button.child(AppView{}.text_aligned("Imprimir hoja…", 13, slot(theme, 9), 1));
  }
  outer.child(std::move(button));

  const PrintExtent e = print_extent(m);
  // Both offsets are clamped against the current extent at build time, so a stored scroll left
  // from a longer page or a smaller window is pulled back into range.
  const float offset = glimra_widget_scroll::clamp_offset(m.print_scroll, e.content, e.viewport);
  const float offset_x = glimra_widget_scroll::clamp_offset(m.print_scroll_x, e.content_w, e.viewport_w);
  AppView inner;
  {
    auto& s = inner.style();
    s.flex_direction = FlexDirection::Column;
    s.size.width = pct(100);
    // Never narrower than the sheet: in a narrow chart area it reaches past the right edge and
    // moves left as the sheet scrolls sideways.
    s.min_size.width = px(kSheetWidth);
    // Sideways scrolling is carried out as a negative left margin equal to the clamped x offset.
    s.margin.left = px(-offset_x);
    s.align_items = AlignItems::Center;
    inner.child(print_page_content(m));
  }
  const glimra_widget_scroll::ScrollPalette palette = view::scroll_palette(theme);
  AppView row;
  {
    auto& s = row.style();
    // A zero base height with grow 1 lets the row fill the space under the button, and the zero
    // minimum size lets it shrink below its content, so a tall page scrolls instead of
    // overflowing.
    s.size = {pct(100), pct(0)};
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.min_size = {px(0), px(0)};
    row.child(glimra_widget_scroll::scroll_y<Msg>(offset, e.content, e.viewport, std::move(inner), palette,
                                                  [](float dy) { return Msg(model::msg::PrintScroll{dy}); }));
    // Sideways deltas travel in PrintScroll's second field, with dy set to 0.
    glimra_widget_scroll::scroll_sideways<Msg>(row, offset_x, e.content_w, e.viewport_w, palette,
                                               [](float dx) { return Msg(model::msg::PrintScroll{0.0f, dx}); });
    // After layout the row writes its real size into print_area_px; print_extent reads it on the
    // next build, so the measured viewport trails a resize by one build.
    row.paint_with([cell = m.print_area_px](scene2d::Scene&, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
      cell.escribir(r.width, r.height);
    });
  }
  outer.child(std::move(row));
  return outer;
}

}  // namespace quorin_app_glimra::chrome::impresion
