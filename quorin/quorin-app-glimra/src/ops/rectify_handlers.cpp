/*
 * Applies each rectification message to m's time nudge, event ages, arc setting or span. It then
 * reruns the chart, the sweep or the trigger list through chart_ops and rectify_ops.
 */
#include "quorin_app_glimra/ops/rectify_handlers.hpp"

#include <algorithm>

#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/rectify_ops.hpp"

namespace quorin_app_glimra::handlers {

void Rectification::operator()(msg::NudgeTime& n) {
  // The nudge accumulates. Recomputing, then marking stale, keeps the chart and its derived views
  // consistent with the new offset.
  m.time_offset += n.minutes;
  chart_ops::recompute_chart(m);
  chart_ops::stale(m);
}

void Rectification::operator()(msg::ResetNudge&) {
  m.time_offset = 0;
  chart_ops::recompute_chart(m);
  chart_ops::stale(m);
}

// A new event starts at age 25.0.
void Rectification::operator()(msg::AddRectEvent&) { m.rect_events.push_back(25.0); }

void Rectification::operator()(msg::AdjustRectEvent& a) {
  // An index past the end is ignored. Ages stay within 0–120, so 118 plus 5 gives 120.
  if (a.index < m.rect_events.size()) m.rect_events[a.index] = std::clamp(m.rect_events[a.index] + a.delta, 0.0, 120.0);
}

void Rectification::operator()(msg::RemoveRectEvent& r) {
  // An index past the end is ignored.
  if (r.index < m.rect_events.size()) m.rect_events.erase(m.rect_events.begin() + static_cast<std::ptrdiff_t>(r.index));
}

void Rectification::operator()(msg::RunRectify&) { rectify_ops::run_rectify(m); }

void Rectification::operator()(msg::ApplyRectify&) { rectify_ops::apply_rectify(m); }

void Rectification::operator()(msg::SetDirectionKey& s) {
  m.rect_flag = s.value;
  // The trigger list is rebuilt only if one is already shown.
  if (!m.triggers.empty()) rectify_ops::compute_triggers(m);
}

// The span stays within 0–120.
void Rectification::operator()(msg::AdjustRectSpan& a) { m.rect_span = std::clamp(m.rect_span + a.delta, 0.0, 120.0); }

void Rectification::operator()(msg::ComputeTriggers&) { rectify_ops::compute_triggers(m); }

}  // namespace quorin_app_glimra::handlers
