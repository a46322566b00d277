/*
 * Keeps the list of open chart tabs in step with the model's current chart. activate_tab is the
 * shared step: it copies a tab's chart and key into the model, points the library selection at its
 * row, saves the chart to disk and recomputes it. Closing never leaves the list empty, and loading
 * reuses a tab that has the same key. A today chart keeps a single tab per key, which is refreshed
 * in place.
 */
#include "quorin_app_glimra/ops/tabs.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::nav_ops {

using vocet_localize::t;

void activate_tab(Model& m, std::size_t i) {
  if (i >= m.tabs.size()) return;
  m.active_tab = i;
  m.chart = m.tabs[i].chart;
  m.chart_id = m.tabs[i].key;
  // A today tab's key already is its row's key; a library chart's row is "h:" and its id.
  if (const auto& key = m.tabs[i].key) m.selected = library::is_hoy_chart_key(*key) ? *key : "h:" + *key;
  persist::save_chart_to_disk(m.chart);
  chart_ops::recompute_chart(m);
  chart_ops::stale(m);
}

void close_chart_tab(Model& m, std::size_t i) {
  if (i >= m.tabs.size()) return;
  const std::size_t old = m.tabs.size();
  m.tabs.erase(m.tabs.begin() + static_cast<std::ptrdiff_t>(i));
  std::size_t next = 0;
  if (m.tabs.empty()) {
    // Closing the only tab puts back a keyless tab of the current chart, so index 0 stays valid.
    m.tabs.push_back(model::OpenTab{m.chart, m.render.clone(), std::nullopt});
  } else if (i < m.active_tab) {
    next = m.active_tab - 1;
  } else {
    // The active tab or a later one was closed, so keep the index unless the active tab was the
    // last. For example, with 4 tabs and active tab 3 closed, next is 2.
    next = m.active_tab < old - 1 ? m.active_tab : old - 2;
  }
  activate_tab(m, next);
}

void do_cargar(Model& m, const std::string& id) {
  for (std::size_t i = 0; i < m.tabs.size(); ++i) {
    if (m.tabs[i].key == id) {
      activate_tab(m, i);
      return;
    }
  }
  if (m.store) {
    if (auto cid = quorin_model::ChartId::from_str(id)) {
      if (auto chart = m.store->get_chart(*cid)) {
        auto r = chart_ops::compute(m, *chart).model;
        m.tabs.push_back(model::OpenTab{std::move(*chart), std::move(r), id});
        activate_tab(m, m.tabs.size() - 1);
        return;
      }
    }
  }
  // Reached when there is no store, when the id does not parse, or when no chart is stored under
  // it.
  m.error = fmt::format("no se pudo cargar carta: {}", id);
}

void do_nueva(Model& m) {
  auto c = engine::sample_chart();
  auto r = chart_ops::compute(m, c).model;
  m.tabs.push_back(model::OpenTab{std::move(c), std::move(r), std::nullopt});
  activate_tab(m, m.tabs.size() - 1);
  m.status = t("quorin-example-opened");
}

void open_hoy_chart(Model& m, const std::string& key, const model::GeoLoc& loc) {
  auto c = engine::now_chart(loc.label, loc.lat, loc.lon);
  auto r = chart_ops::compute(m, c).model;
  auto it = std::find_if(m.tabs.begin(), m.tabs.end(), [&](const auto& tab) { return tab.key == key; });
  if (it != m.tabs.end()) {
    it->chart = c;
    it->render = r.clone();
    m.active_tab = static_cast<std::size_t>(it - m.tabs.begin());
  } else {
    m.tabs.push_back(model::OpenTab{c, r.clone(), key});
    m.active_tab = m.tabs.size() - 1;
  }
  // Sets chart and render directly, without the disk save or recompute that activate_tab does.
  m.chart = std::move(c);
  m.render = std::move(r);
  m.chart_id = key;
  m.selected = key;
  m.hoy_key = key;
  chart_ops::stale(m);
}

void refresh_nav(Model& m) { m.nav_nodes = library::build_tree(m.store.get(), m.cfg); }

}  // namespace quorin_app_glimra::nav_ops
