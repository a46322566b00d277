#pragma once
// What the messages of the chart area: the view kind, pan, zoom, the dial and the spheres, body picks, the print sheet
// and the current-chart file do to the model; `update` composes this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct ChartView : Base {
  void operator()(msg::ToggleTileMode&);
  void operator()(msg::SphereDrag&);
  void operator()(msg::SphereReset&);
  void operator()(msg::SphereOrient&);
  void operator()(msg::Pan&);
  void operator()(msg::Zoom&);
  void operator()(msg::ResetView&);
  void operator()(msg::DialRotate&);
  void operator()(msg::ZoomAt&);
  void operator()(msg::ToggleSkyNadir&);
  void operator()(msg::PickBody&);
  void operator()(msg::PrintScroll&);
  void operator()(msg::Print&);
  void operator()(msg::SetChartView&);
  void operator()(msg::ChartFileChanged&);
};

}  // namespace quorin_app_glimra::handlers
