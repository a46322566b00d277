// View build, mount and layout of the window's chrome at 1200 × 860: both bars, both docks open,
// the library tree of 2,000 nodes with half of its groups and contacts expanded. The budget is a
// quarter of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <string>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "quorin_app_glimra/chrome/dock.hpp"
#include "quorin_app_glimra/chrome/estado.hpp"

namespace {

using namespace quorin_app_glimra;
using glimra_layout::Dimension;
using library::NavKind;
using library::NavNode;

// 40 groups of 9 contacts with 4 charts each (2,000 nodes); every other group and contact expanded.
model::Model library_model() {
  // Each group node has no parent and depth 0, each contact has its group as parent and depth 1,
  // and each chart has its contact as parent and depth 2.
  model::Model m;
  for (int g = 0; g < 40; ++g) {
    const std::string gk = "g:" + std::to_string(g);
    m.nav_nodes.push_back(NavNode{gk, "Grupo " + std::to_string(g), std::nullopt, std::nullopt, 0, NavKind::Group, {}});
    // Only even-numbered groups are expanded, so 20 of the 40 groups show their contacts.
    if (g % 2 == 0) m.nav_expanded.insert(gk);
    for (int c = 0; c < 9; ++c) {
      // Contact keys join the group and contact numbers, so g = 3 and c = 5 give "c:3-5", which is
      // unique across groups.
      const std::string ck = "c:" + std::to_string(g) + "-" + std::to_string(c);
      m.nav_nodes.push_back(NavNode{ck, "Contacto " + std::to_string(c), gk, std::nullopt, 1, NavKind::Contact, {}});
      if (c % 2 == 0) m.nav_expanded.insert(ck);
      for (int h = 0; h < 4; ++h) {
        const std::string hk = ck + "-" + std::to_string(h);
        // A chart's key is "h:" plus its chart id (for example "h:c:3-5-2"), and its kind cycles
        // through the first four ChartKind values by h.
        m.nav_nodes.push_back(NavNode{"h:" + hk, "Carta " + std::to_string(h), ck, hk, 2, NavKind::Chart,
                                      static_cast<quorin_model::ChartKind>(h)});
      }
    }
  }
  return m;
}

// Builds a full-height column with the menu bar, a growing row of left dock, centre and right
// dock, and the status bar.
chrome::dock::AppView window(const model::Model& m) {
  // Every tool panel, whatever its category, is an empty view filling its slot.
  const auto tools = [](model::ToolCat) {
    chrome::dock::AppView v;
    v.style().size = {Dimension::percent(100), Dimension::percent(100)};
    return v;
  };
  chrome::dock::AppView row;
  // A zero height with flex_grow 1 makes the row take whatever height the two bars leave.
  row.style().size = {Dimension::percent(100), Dimension::length(0)};
  row.style().flex_grow = 1;
  // A dock that dock_sidebar returns as empty adds no child, so the centre widens to fill the row.
  if (auto left = chrome::dock::dock_sidebar(0, m, m.theme, tools)) row.child(std::move(*left));
  chrome::dock::AppView centre;
  centre.style().flex_grow = 1;
  row.child(std::move(centre));
  if (auto right = chrome::dock::dock_sidebar(1, m, m.theme, tools)) row.child(std::move(*right));
  chrome::dock::AppView col;
  col.style().size = {Dimension::percent(100), Dimension::percent(100)};
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.child(chrome::estado::menu_bar(m, m.theme)).child(std::move(row)).child(chrome::estado::status_bar(m, m.theme));
  return col;
}

// The model is built once outside the loop, so only the view build, mount and layout are timed.
void BM_ChromeViewAndLayout(benchmark::State& state) {
  const model::Model m = library_model();
  glimra_text::Typesetter ts;
  for (auto _ : state) {
    // A new LayoutTree each iteration mounts from an empty tree, never recycling the last one.
    glimra_layout::LayoutTree tree;
    glimra_compositor::Mounted mounted = glimra_compositor::mount(tree, window(m).into_node());
    const auto layout =
        tree.compute_with_measure_reciclando(mounted.root, 1200, 860, glimra_compositor::medidor_de(mounted, &ts));
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_ChromeViewAndLayout)->Unit(benchmark::kMillisecond);

}  // namespace
