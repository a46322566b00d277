// "Cualidades": the natal bodies counted by element, modality and polarity of their signs.
#include <algorithm>
#include <string_view>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"

#include "adapters.hpp"

namespace quorin_app_glimra::panels {

// The 12 fixed rows are the three section labels plus the four element, three modality and two
// polarity rows.
extern const Panel kCualidades{model::ToolPanel::Cualidades, "Cualidades", fixed_rows<12>,
                               render_content<view::tile_cualidades>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::Position;
using glyphs::rgba;

// The order matters: clasificar indexes this array by sign index modulo 4, modalities by modulo 3
// and polarity by modulo 2, so a name's position is its remainder.
constexpr std::array<std::string_view, 4> kElementos = {"Fuego", "Tierra", "Aire", "Agua"};
constexpr std::array<std::string_view, 3> kModalidades = {"Cardinal", "Fijo", "Mutable"};
constexpr std::array<std::string_view, 2> kPolaridad = {"Yang", "Yin"};
// Caps the body glyphs drawn at the end of one quality row.
constexpr std::size_t kMaxGlyphs = 8;

}  // namespace

// Puts each natal body's key into one bucket of each kind by its sign index. For example, sign
// index 5 lands in elementos[1] (Tierra), modalidades[2] (Mutable) and polaridad[1] (Yin).
Cualidades clasificar(const quorin_render::RenderModel& r) {
  Cualidades q;
  for (const auto* g : natal_bodies(r)) {
    const std::size_t s = sign_index(g->lon);
    q.elementos[s % 4].push_back(g->key);
    q.modalidades[s % 3].push_back(g->key);
    q.polaridad[s % 2].push_back(g->key);
  }
  return q;
}

// count drives both the bar length and how many glyphs are drawn; tile_cualidades passes
// bodies.size() for it.
AppView fila_cualidad(std::string label, const std::vector<std::string>& bodies, std::size_t count,
                      const glimra_theme::Theme& theme) {
  const Color text = slot(theme, 9);
  AppView row;
  {
    auto& s = row.style();
    s.size = {Dimension::percent(100), Dimension::length(20)};
    s.gap.width = Dimension::length(3);
    s.align_items = AlignItems::Center;
    s.flex_shrink = 0;
  }
  row.child(txt_cell(std::move(label), 56, 11, text, 0));

  AppView fill;
  fill.style().position = Position::Absolute;
  fill.style().inset.left = Dimension::length(0);
  fill.style().inset.top = Dimension::length(0);
  // The fill grows with count over 10, capped at the full track: 4 bodies fill 40%, and 12 fill
  // 100%.
  fill.style().size = {Dimension::percent(100.0f * std::min(static_cast<float>(count) / 10.0f, 1.0f)),
                       Dimension::percent(100)};
  fill.background(slot(theme, 15)).radius(3);
  AppView track;
  track.style().size = {Dimension::length(64), Dimension::length(8)};
  track.style().flex_shrink = 0;
  track.background(slot(theme, 2)).radius(3);
  track.child(std::move(fill));
  AppView bar;
  bar.style().size = {Dimension::length(64), Dimension::length(20)};
  bar.style().align_items = AlignItems::Center;
  bar.style().flex_shrink = 0;
  bar.child(std::move(track));
  row.child(std::move(bar));

  row.child(txt_cell(std::to_string(count), 16, 11, slot(theme, 10), 1));
  // Stops at the smallest of bodies.size(), count and kMaxGlyphs, so a group of 10 bodies shows 8
  // glyphs.
  for (std::size_t i = 0; i < bodies.size() && i < std::min(count, kMaxGlyphs); ++i)
    row.child(glyphs::body_view(bodies[i], 16, rgba(text)));
  return row;
}

AppView tile_cualidades(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme) {
  const Cualidades q = clasificar(r);
  std::vector<AppView> kids;
  // A generic lambda lets arrays of 4, 3 and 2 names share one builder; names[i] and groups[i] are
  // read together, pairing each name with the bucket of the same remainder.
  const auto group = [&](std::string_view title, const auto& names, const auto& groups) {
    kids.push_back(section_label(std::string(title), theme));
    for (std::size_t i = 0; i < names.size(); ++i)
      kids.push_back(fila_cualidad(std::string(names[i]), groups[i], groups[i].size(), theme));
  };
  group("Elementos", kElementos, q.elementos);
  group("Modalidades", kModalidades, q.modalidades);
  group("Polaridad", kPolaridad, q.polaridad);
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view
