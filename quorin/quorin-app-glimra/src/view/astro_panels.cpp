// The astronomy panels' shared frame: placeholder, heading and fixed-width table rows.
#include "quorin_app_glimra/view/astro_panels.hpp"

#include <vector>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "glimra_widget_skeleton/skeleton.hpp"
#include "quorin_app_glimra/services/format.hpp"
#include "quorin_app_glimra/view/tiles.hpp"

namespace quorin_app_glimra::astroview {

using glimra_layout::Dimension;

// Thin wrapper so the panels format numbers through base::fixed_f64 with a precision and a width.
std::string fx(double v, int precision, int width) { return base::fixed_f64(v, precision, width); }

// Like line() among the tile helpers, this is a full-width row size + 4 tall that never shrinks.
// It is set in a monospaced family so fixed-width columns line up.
AppView table_line(std::string text, float size, glimra_compositor::Color color) {
  AppView v;
  auto& st = v.style();
  st.size = {Dimension::percent(100), Dimension::length(size + 4)};
  st.align_items = glimra_layout::AlignItems::Center;
  st.flex_shrink = 0;
  AppView t = AppView{}.text_aligned(std::move(text), size, color, 0);
  t.text_spec()->family = "Liberation Mono";
  v.child(std::move(t));
  return v;
}

// Maps a body byte through body_key to its short symbol text.
std::string_view abbrev(std::uint8_t body) { return format::simbolo_cuerpo(body_key(body)); }

AppView heading(const AstroState& s, const glimra_theme::Theme& theme) {
  return line(fmt::format("{} UTC  ·  {}", s.instant_text, s.place), 10, slot(theme, 10));
}

// A loading view of nine skeleton bars. The first is 60% wide and 10 px tall, the other eight full
// width and 12 px tall, each clipped to 4 px round corners.
AppView calculando(const glimra_theme::Theme& theme) {
  const glimra_widget_skeleton::SkeletonPalette palette{slot(theme, 2), slot(theme, 6)};
  std::vector<AppView> rows;
  for (int i = 0; i < 9; ++i) {
    AppView box;
    auto& st = box.style();
    st.size = {Dimension::percent(i == 0 ? 60 : 100), Dimension::length(i == 0 ? 10 : 12)};
    st.flex_shrink = 0;
    box.radius(4);
    box.clip() = true;
    box.child(glimra_widget_skeleton::skeleton_view<model::Msg>(palette));
    rows.push_back(std::move(box));
  }
  return tile_container(std::move(rows));
}

}  // namespace quorin_app_glimra::astroview
