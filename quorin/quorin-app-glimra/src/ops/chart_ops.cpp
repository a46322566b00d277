/*
 * Chart operations shared by the message handlers: recomputing render models, toggling overlays
 * and wheel settings, saving UI state, and printing on a background task. Any change to the
 * overlays or to the settings that compute reads must be followed by recompute_chart, as
 * apply_overlay and toggle_wheel do. Printed results cross threads: the task pushes into
 * prints_done under its mutex, prints_pending polls that list, and report_prints drains it.
 */
#include "quorin_app_glimra/ops/chart_ops.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/ops/imprimir.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"

namespace quorin_app_glimra::chart_ops {

using model::Model;

engine::Computed compute(const Model& m, const quorin_model::Chart& chart) {
  return engine::compute(chart, m.overlays, m.harmonic, m.cfg.minor_aspects, m.time_offset, m.cfg.radix_ascensional);
}

void recompute_chart(Model& m) {
  if (m.tabs.empty()) {
    auto r = compute(m, m.chart);
    m.render = std::move(r.model);
    m.error = std::move(r.error);
    return;
  }
  // Clamped so a stale active_tab past the end picks the last tab; tabs is not empty here, so
  // size() - 1 cannot wrap.
  const std::size_t active = std::min(m.active_tab, m.tabs.size() - 1);
  for (std::size_t i = 0; i < m.tabs.size(); ++i) {
    auto r = compute(m, m.tabs[i].chart);
    m.tabs[i].render = std::move(r.model);
    if (i == active) {
      // The active tab keeps its own render and m.render gets a clone; only the active tab's error
      // reaches m.error.
      m.render = m.tabs[i].render.clone();
      m.error = std::move(r.error);
    }
  }
}

void stale(Model& m) {
  m.astro_dirty = true;
  m.stars_dirty = true;
}

void apply_overlay(Model& m, model::OverlayKind kind) {
  auto it = std::find(m.overlays.begin(), m.overlays.end(), kind);
  if (it != m.overlays.end())
    m.overlays.erase(it);
  else
    m.overlays.push_back(kind);
  recompute_chart(m);
}

void toggle_wheel(Model& m, std::uint8_t which) {
  // Cases 1 to 3 change display flags only and return without recomputing; case 4 and any other
  // value change inputs to compute, so they go on to recompute_chart.
  switch (which) {
    case 1: m.cfg.coord_labels = !m.cfg.coord_labels; return;
    case 2: m.cfg.dial_3d = !m.cfg.dial_3d; return;
    case 3: m.cfg.asc_cross = !m.cfg.asc_cross; return;
    case 4: m.cfg.radix_ascensional = !m.cfg.radix_ascensional; break;
    default: m.cfg.minor_aspects = !m.cfg.minor_aspects; break;
  }
  recompute_chart(m);
}

void save_ui(const Model& m) { persist::save_ui_state(persist::ui_state(m)); }

void do_imprimir(Model& m, const glimra_ui::Handle<model::Msg>& handle) {
  handle.spawn([page = chrome::impresion::print_page_content(m), done = m.prints_done]() mutable {
    auto r = print::imprimir_hoja(std::move(page));
    {
      const std::lock_guard lock(done->mutex);
      done->results.push_back(std::move(r));
    }
    // Any update reports it; this one keeps the status line and asks for a frame.
    return model::Msg(model::msg::MotionTick{});
  });
}

bool prints_pending(const Model& m) {
  const std::lock_guard lock(m.prints_done->mutex);
  return !m.prints_done->results.empty();
}

void report_prints(Model& m) {
  std::vector<std::expected<std::filesystem::path, std::string>> results;
  {
    const std::lock_guard lock(m.prints_done->mutex);
    // Swapping under the lock keeps the critical section short. When there are several results,
    // each one overwrites status or error, so the last success and the last failure remain.
    results.swap(m.prints_done->results);
  }
  for (const auto& r : results) {
    if (r)
      m.status = fmt::format("Hoja rasterizada y abierta para imprimir ({})", r->string());
    else
      m.error = fmt::format("imprimir: {}", r.error());
  }
}

}  // namespace quorin_app_glimra::chart_ops
