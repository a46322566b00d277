/*
 * Handles the chart view's messages by editing the model in place: sphere orientation, pan, zoom,
 * dial rotation, body selection, print preview scrolling, printing, and reloading the chart file.
 * Handlers that change settings kept between runs call chart_ops::save_ui, while drags, pans and
 * zooms are not saved here. Sphere drags compose small rotations with the stored orientation
 * quaternion, using the local mul and normalised helpers.
 */
#include "quorin_app_glimra/ops/chart_view_handlers.hpp"

#include <algorithm>
#include <cmath>

#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"

namespace quorin_app_glimra::handlers {

namespace {

using model::Quat;

// Hamilton product a·b, with the components held as x, y, z, w.
Quat mul(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The quaternion divided by its length; unchanged when the length is 0 or not finite.
Quat normalised(Quat q) {
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(n > 0.0f) || !std::isfinite(n)) return q;
  return Quat{q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace

void ChartView::operator()(msg::ToggleTileMode&) {
  m.tile_mode = !m.tile_mode;
  chart_ops::save_ui(m);
}

void ChartView::operator()(msg::SphereDrag& d) {
  // Pixels become radians at 0.005 per pixel, so a 100-pixel horizontal drag turns 0.5 rad about
  // Y.
  const float a = d.dx * 0.005f, b = d.dy * 0.005f;
  const Quat ry{0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)};
  const Quat rx{std::sin(b / 2), 0.0f, 0.0f, std::cos(b / 2)};
  // The drag rotation multiplies from the left, so it turns the sphere about the view's axes
  // rather than its own. Normalising keeps the length from drifting over many drags.
  m.sphere_orient = normalised(mul(mul(ry, rx), m.sphere_orient));
}

void ChartView::operator()(msg::SphereReset&) {
  m.sphere_orient = Quat{-0.4617486f, -0.0f, -0.0f, 0.8870108f};
  chart_ops::save_ui(m);
}

void ChartView::operator()(msg::SphereOrient& o) {
  m.sphere_orient = normalised(o.orient);
  chart_ops::save_ui(m);
}

void ChartView::operator()(msg::Pan& p) {
  m.pan.first += p.dx;
  m.pan.second += p.dy;
}

void ChartView::operator()(msg::Zoom& z) { m.zoom = std::clamp(m.zoom * z.factor, 0.25f, 8.0f); }

void ChartView::operator()(msg::ResetView&) {
  m.pan = {0.0f, 0.0f};
  m.zoom = 1.0f;
  m.dial_rotation = 0.0f;
}

void ChartView::operator()(msg::DialRotate& d) {
  // Wraps into [0, 90). From 80 with delta 60: 12 + 80 = 92 gives 2. fmod keeps the sign, so a
  // remainder of −10 becomes 80.
  const float r = std::fmod(d.delta * 0.2f + m.dial_rotation, 90.0f);
  m.dial_rotation = r < 0.0f ? r + 90.0f : r;
}

void ChartView::operator()(msg::ZoomAt& z) {
  m.zoom = z.zoom;
  m.pan = {z.pan_x, z.pan_y};
}

void ChartView::operator()(msg::ToggleSkyNadir&) {
  m.sky_nadir = !m.sky_nadir;
  chart_ops::save_ui(m);
}

void ChartView::operator()(msg::PickBody& p) {
  // Sending no key, or the key already selected, clears the selection; any other key selects that
  // body.
  if (p.key && m.selected_body != p.key)
    m.selected_body = std::move(p.key);
  else
    m.selected_body.reset();
}

void ChartView::operator()(msg::PrintScroll& s) {
  const auto e = chrome::impresion::print_extent(m);
  m.print_scroll = glimra_widget_scroll::clamp_offset(m.print_scroll + s.dy, e.content, e.viewport);
  m.print_scroll_x = glimra_widget_scroll::clamp_offset(m.print_scroll_x + s.dx, e.content_w, e.viewport_w);
}

void ChartView::operator()(msg::Print&) { chart_ops::do_imprimir(m, handle); }

void ChartView::operator()(msg::SetChartView& v) {
  m.chart_view = v.view;
  chart_ops::save_ui(m);
}

void ChartView::operator()(msg::ChartFileChanged&) {
  auto file = persist::load_chart_file(persist::OnRejected::Leave);
  // A file that fails to load leaves the chart as it is.
  if (!file) return;
  m.chart = persist::merge_reloaded(m.chart, *file);
  // The active tab's copy must match m.chart before recompute_chart, which recomputes every tab
  // from that tab's own chart.
  if (m.active_tab < m.tabs.size()) m.tabs[m.active_tab].chart = m.chart;
  chart_ops::recompute_chart(m);
  // Marks the astronomy and star data out of date, since the chart has changed.
  chart_ops::stale(m);
}

}  // namespace quorin_app_glimra::handlers
