// "Aspectos (geo · topo)": the natal and topocentric aspects merged per pair, strongest first; both
// aspect panels show it.
#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "glimra_lottie/lottie.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_render/palette.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using quorin_render::draw::Rgba;

// The most aspect rows the tile lists; aspect_rows below uses the same cap for the panel's height.
constexpr std::size_t kMaxAspectRows = 60;

// Clamps to 0..1 and snaps to a multiple of 1/255, so the channels match 8-bit values; for
// example, 0.5 becomes 128/255.
float q8(float x) { return std::min(std::round(std::clamp(x, 0.0f, 1.0f) * 255.0f), 255.0f) / 255.0f; }

AppView header_row(const glimra_theme::Theme& theme) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::percent(100), Dimension::length(16)};
  s.gap.width = Dimension::length(3);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  const Color muted = slot(theme, 10);
  // Labels the columns for grid_row's bar, aspect glyph, two bodies, two orbs and difference; the
  // first four columns are unlabelled.
  const std::pair<const char*, float> cells[] = {{"", 4},     {"", 16},     {"", 34}, {"", 34},
                                                 {"geo", 46}, {"topo", 46}, {"Δ", 40}};
  for (const auto& [t, w] : cells) v.child(txt_cell(t, w, 10, muted, 0));
  return v;
}

AppView grid_row(const AspRow& r, const std::map<std::string, float, std::less<>>& lons,
                 const glimra_theme::Theme& theme) {
  const auto pal = quorin_render::palette::Palette::dark();
  const Rgba ac = pal.aspect(r.aspect);
  // Strength sets the colour bar's opacity, and strong rows get the brighter text slot.
  const float w = static_cast<float>(r.strength());
  const Color text = slot(theme, r.strong() ? 9 : 10), muted = slot(theme, 10);
  std::vector<AppView> cells;
  AppView bar;
  bar.style().size = {Dimension::length(4), Dimension::length(14)};
  bar.style().flex_shrink = 0;
  bar.background(Color{q8(ac.r), q8(ac.g), q8(ac.b), q8(w)}).radius(2);
  cells.push_back(std::move(bar));
  cells.push_back(glyphs::aspect_view_pal(r.aspect, 16, pal));
  // Looks up a body's longitude; a body missing from the map passes no longitude to body_sign.
  const auto lon_of = [&](const std::string& k) -> std::optional<float> {
    auto it = lons.find(k);
    return it == lons.end() ? std::nullopt : std::optional<float>(it->second);
  };
  cells.push_back(body_sign(r.a, lon_of(r.a), theme));
  cells.push_back(body_sign(r.b, lon_of(r.b), theme));
  cells.push_back(txt_cell(r.natal_orb ? orb_text(*r.natal_orb) : "—", 46, 11, text, 0));
  cells.push_back(txt_cell(r.topo_orb ? orb_text(*r.topo_orb) : "—", 46, 11, text, 0));
  // The difference needs both orbs, so a pair seen in only one layer shows a dash.
  cells.push_back(
      txt_cell(r.natal_orb && r.topo_orb ? orb_diff_text(*r.natal_orb, *r.topo_orb) : "—", 40, 11, muted, 0));
  // applying is three-valued here. 2 leaves an empty cell of the same width, 0 shows the
  // separating icon, and any other value shows applying.
  if (r.applying == 2) {
    cells.push_back(txt_cell("", 12, 10, muted, 1));
  } else {
    const auto icon = r.applying == 0 ? glyphs::GlyphIcon::Separating : glyphs::GlyphIcon::Applying;
    cells.push_back(glyphs::icon_view(icon, 12, Rgba{muted.r, muted.g, muted.b, muted.a}));
  }
  AppView row;
  auto& s = row.style();
  s.size = {Dimension::percent(100), Dimension::length(20)};
  s.gap.width = Dimension::length(3);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  row.children(std::move(cells));
  return row;
}

// Shown when no aspect rows come out of the summary: the animation if one is loaded, then the
// empty text.
AppView empty_state(const model::Model& m, const glimra_theme::Theme& theme) {
  AppView col;
  auto& s = col.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = Dimension::percent(100);
  s.padding.top = Dimension::length(12);
  s.padding.bottom = Dimension::length(12);
  s.gap.height = Dimension::length(8);
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.flex_shrink = 0;
  if (m.empty_anim) {
    AppView box;
    box.style().size = {Dimension::length(92), Dimension::length(92)};
    box.style().flex_shrink = 0;
    // The animation is drawn at the clock the animation timer advances and wraps.
    box.child(m.empty_anim->view_at_time<model::Msg>(m.anim_t));
    col.child(std::move(box));
  }
  col.child(line(vocet_localize::t("quorin-empty"), 12, slot(theme, 10)));
  std::vector<AppView> kids;
  kids.push_back(std::move(col));
  return tile_container(std::move(kids));
}

}  // namespace

std::string orb_text(double orb) {
  // The sign is dropped, then the value is rounded to whole arc minutes before splitting; -1.26°
  // is 75.6', rounded to 76', shown as " 1°16'".
  const auto s = static_cast<long long>(std::round(std::abs(orb) * 60.0));
  return fmt::format("{:>2}°{:02}'", s / 60, s % 60);
}

// Signed topocentric minus natal orb in minutes; natal 1.5° and topo 1.25° give -15'.
std::string orb_diff_text(double natal, double topo) { return fmt::format("{:+.0f}'", (topo - natal) * 60.0); }

// True while the tile shows the empty state and an animation is loaded for it.
bool aspectos_anima(const model::Model& m) { return m.empty_anim && asp_rows_sorted(m.render.aspect_summary).empty(); }

AppView tile_aspectos(const model::Model& m, const glimra_theme::Theme& theme) {
  const auto lons = body_lons(m.render);
  const auto rows = asp_rows_sorted(m.render.aspect_summary);
  if (rows.empty()) return empty_state(m, theme);
  std::vector<AppView> kids;
  kids.push_back(header_row(theme));
  // Rows past the cap are left out without notice.
  for (std::size_t i = 0; i < rows.size() && i < kMaxAspectRows; ++i) kids.push_back(grid_row(rows[i], lons, theme));
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::panels {
namespace {

// The header and a row per line of the aspect summary, at most as many as the tile shows.
std::size_t aspect_rows(const model::Model& m) {
  // Adds one line for the header, so 75 summary lines give 61.
  return std::min<std::size_t>(m.render.aspect_summary.size(), view::kMaxAspectRows) + 1;
}

// Both aspect panels show the same tile under the same title.
constexpr Panel aspect_panel(model::ToolPanel id) {
  return {id, "Aspectos (geo · topo)", aspect_rows, view::tile_aspectos};
}

}  // namespace

// Both panels share one title, height and tile; only their id differs.
extern const Panel kAspectos = aspect_panel(model::ToolPanel::Aspectos);
extern const Panel kAspectosTopo = aspect_panel(model::ToolPanel::AspectosTopo);

}  // namespace quorin_app_glimra::panels
