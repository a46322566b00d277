#include "quorin_app_glimra/ops/rectify_ops.hpp"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_engine/entry.hpp"
#include "quorin_engine/rectification.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::rectify_ops {
namespace {

constexpr std::int64_t kDay = 86400;

std::string arc_key(const model::Model& m) { return m.rect_flag ? "naibod" : "ptolemy"; }

// Floor division and its non-negative remainder.
std::pair<std::int64_t, std::int64_t> div_floor(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b, r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  return {q, r};
}

}  // namespace

quorin_model::StoredBirthData shifted_birth(const quorin_model::StoredBirthData& b, std::int64_t offset_s) {
  // Cut to whole seconds; a value that is not a number (or not finite) counts as 0.
  const auto sec = std::isfinite(b.second) ? base::saturating_cast<std::int64_t>(b.second) : std::int64_t{0};
  const std::int64_t t = (static_cast<std::int64_t>(b.hour) * 60 + b.minute) * 60 + sec + offset_s;
  const auto [days, r] = div_floor(t, kDay);
  quorin_model::StoredBirthData out = b;
  out.hour = static_cast<std::uint32_t>(r / 3600);
  out.minute = static_cast<std::uint32_t>(r % 3600 / 60);
  out.second = static_cast<double>(r % 60);
  out.time_certainty = quorin_model::TimeCertainty::Exact;
  // Keeping the date would move the saved birth by almost a day whenever the time crosses midnight.
  if (days != 0) {
    using namespace std::chrono;
    const year_month_day ymd{year{b.year}, month{b.month}, day{b.day}};
    if (!ymd.ok()) return out;  // a date the calendar cannot hold stays as it is
    const year_month_day moved{sys_days{ymd} + std::chrono::days{days}};
    out.year = static_cast<int>(moved.year());
    out.month = static_cast<unsigned>(moved.month());
    out.day = static_cast<unsigned>(moved.day());
  }
  return out;
}

std::string sweep_status(std::int64_t best_offset_s, float score) {
  return fmt::format("Rectificación: {:+} s ({:+} min) · error {:.2f}", best_offset_s, best_offset_s / 60, score);
}

void run_rectify(model::Model& m) {
  if (m.rect_events.empty()) {
    m.error = vocet_localize::t("quorin-rect-needs-event");
    return;
  }
  const std::vector<double> ages = m.rect_events;
  auto r = quorin_engine::rectificar(m.chart, ages, 120, arc_key(m));
  if (!r) {
    m.error = "rectificar: " + r.error().display();
    return;
  }
  m.status = sweep_status(r->mejor_offset_s, r->mejor_puntaje);
  m.rect_result = std::move(*r);
}

void apply_rectify(model::Model& m) {
  if (!m.rect_result) {
    m.error = vocet_localize::t("quorin-rect-needs-sweep");
    return;
  }
  m.chart.birth_data = shifted_birth(m.chart.birth_data, m.rect_result->mejor_offset_s);
  if (m.active_tab < m.tabs.size()) m.tabs[m.active_tab].chart = m.chart;
  m.time_offset = 0;
  m.rect_result.reset();
  persist::save_chart_to_disk(m.chart);
  chart_ops::recompute_chart(m);
  m.astro_dirty = true;
  m.stars_dirty = true;
  const auto& b = m.chart.birth_data;
  // The chart's own civil time, with its zone as the chart's date line gives it.
  m.status = fmt::format("Hora rectificada: {:02}:{:02}:{:02} {}", b.hour, b.minute,
                         base::saturating_cast<std::int64_t>(b.second), view::print_utc_offset(b.tz_offset_minutes));
}

void compute_triggers(model::Model& m) {
  const std::vector<quorin_engine::PipelineRequest> requests{
      quorin_engine::PipelineRequest::PrimaryDirections{arc_key(m), m.rect_span}};
  auto rm = quorin_engine::compose(m.chart, m.time_offset, requests);
  if (!rm) {
    m.error = "triggers RQ: " + rm.error().display();
  } else {
    m.triggers = std::move(rm->rq_triggers);
    if (m.triggers.empty()) m.status = fmt::format("Sin triggers RQ a los {:.1f} años", m.rect_span);
  }
  // The stored birth time: the nudge does not reach this list.
  auto dirs = quorin_engine::direcciones_topocentricas(m.chart, 100.0);
  if (!dirs)
    m.error = "direcciones topocéntricas: " + dirs.error().display();
  else
    m.directions = std::move(*dirs);
}

}  // namespace quorin_app_glimra::rectify_ops
