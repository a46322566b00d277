#pragma once
// The chart tabs: activating and closing them, opening library, sample and today charts in them,
// and the tree rows rebuilt from the library. Each operation that activates a tab or opens a chart
// marks the astronomy state and the star list stale. UI thread only.
#include <cstddef>
#include <string>

#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::nav_ops {

using model::Model;

void activate_tab(Model& m, std::size_t index);
void close_chart_tab(Model& m, std::size_t index);
// Switches to the chart's tab when it is open; else reads it from the library into a new tab.
void do_cargar(Model& m, const std::string& id);
// The sample chart in a new tab.
void do_nueva(Model& m);
// The chart of the present moment at the place, in the tab with `key` (made when missing).
void open_hoy_chart(Model& m, const std::string& key, const model::GeoLoc& location);
// Rebuilds the rows from the settings and the library; unfolding and selection stay.
void refresh_nav(Model& m);

}  // namespace quorin_app_glimra::nav_ops
