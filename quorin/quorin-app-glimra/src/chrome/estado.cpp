/*
 * Builds the window's top menu bar and bottom status bar from the model. The menu bar holds a
 * brand badge, six menu titles that toggle their menus, a flexible spacer and the current chart's
 * label at the right. The status bar shows the single line that status_line picks, drawn in the
 * theme slot that status_line returns with it.
 */
#include "quorin_app_glimra/chrome/estado.hpp"

#include <fmt/format.h>

#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/view/base.hpp"

namespace quorin_app_glimra::chrome::estado {
namespace {

using view::pct;
using view::px;
using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using model::Msg;
namespace msg = model::msg;

}  // namespace

StatusLine status_line(const model::Model& m) {
  // The order is error first, then status, then the render summary. An error uses slot 12 and the
  // other two use slot 10.
  if (m.error) return {"error: " + *m.error, 12};
  if (m.status) return {*m.status, 10};
  // An active_tab past the end of tabs shows "—" in place of a label.
  const std::string label = m.active_tab < m.tabs.size() ? m.tabs[m.active_tab].chart.label : std::string("—");
  const auto& r = m.render;
  // For example "Carta  ·  12 ms  ·  3 capas  ·  5 aspectos  ·  0 overlays", built from the render
  // model's timing and collection sizes.
  return {fmt::format("{}  ·  {} ms  ·  {} capas  ·  {} aspectos  ·  {} overlays", label, r.compute_ms, r.layers.size(),
                      r.aspect_summary.size(), r.overlays.size()),
          10};
}

AppView menu_bar(const model::Model& m, const glimra_theme::Theme& th) {
  AppView bar;
  bar.style().size = {pct(100), px(kMenuBarHeight)};
  bar.style().flex_shrink = 0;
  bar.style().align_items = AlignItems::Center;
  bar.background(slot(th, 1));

  AppView brand;
  auto& bs = brand.style();
  bs.size = {px(68), px(20)};
  bs.flex_shrink = 0;
  bs.margin = {px(8), px(8), px(5), px(5)};
  bs.align_items = AlignItems::Center;
  bs.justify_content = AlignContent::Center;
  brand.radius(4).background(slot(th, 15)).child(AppView{}.text_aligned("quorin", 11, slot(th, 0), 1));
  bar.child(std::move(brand));

  // k walks MenuKind values 0 to 5 and indexes kMenuTitles, so the title array and the enum must
  // share that order.
  for (std::size_t k = 0; k < 6; ++k) {
    const auto kind = static_cast<model::MenuKind>(k);
    AppView title;
    title.style().size = {px(84), pct(100)};
    title.style().flex_shrink = 0;
    title.style().align_items = AlignItems::Center;
    title.style().justify_content = AlignContent::Center;
    title.hover_fill() = slot(th, 8);
    // Only the title of the open menu gets the slot 7 highlight.
    if (m.open_menu == kind) title.background(slot(th, 7));
    title.on_click(Msg(msg::ToggleMenu{kind})).aria_label(std::string(menu::kMenuTitles[k]));
    title.child(AppView{}.text_aligned(std::string(menu::kMenuTitles[k]), 12, slot(th, 9), 1));
    bar.child(std::move(title));
  }

  AppView spacer;
  // With a width of 0 and a grow of 1, the spacer takes the leftover width and pushes the label to
  // the right end.
  spacer.style().size = {pct(0), pct(100)};
  spacer.style().flex_grow = 1;
  spacer.style().flex_shrink = 1;
  bar.child(std::move(spacer));

  AppView label;
  label.style().size = {px(260), pct(100)};
  label.style().flex_shrink = 0;
  label.style().padding.right = px(12);
  label.style().align_items = AlignItems::Center;
  AppView text = AppView{}.text_aligned(m.chart.label, 11, slot(th, 10), 2);
  text.style().size.width = pct(100);
  label.child(std::move(text));
  bar.child(std::move(label));
  return bar;
}

AppView status_bar(const model::Model& m, const glimra_theme::Theme& th) {
  AppView bar;
  bar.style().size = {pct(100), px(kStatusBarHeight)};
  bar.style().flex_shrink = 0;
  bar.style().padding.left = px(14);
  bar.style().padding.right = px(14);
  bar.style().align_items = AlignItems::Center;
  bar.background(slot(th, 1));
  StatusLine line = status_line(m);
  // The slot returned by status_line picks the text colour, so errors stand out from ordinary
  // status text.
  AppView text = AppView{}.text_aligned(std::move(line.text), 11, slot(th, line.slot), 0);
  text.style().size.width = pct(100);
  bar.child(std::move(text));
  return bar;
}

}  // namespace quorin_app_glimra::chrome::estado
