#pragma once
// What the messages of the new-chart, new-contact and today-place dialog do to the model; `update` composes this set
// with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Dialog : Base {
  void operator()(msg::OpenContactDialog&);
  void operator()(msg::OpenChartDialog&);
  void operator()(msg::DialogFocus&);
  void operator()(msg::DialogClick&);
  void operator()(msg::DialogInput&);
  void operator()(msg::DialogKey&);
  void operator()(msg::DialogPickCity&);
  void operator()(msg::DialogPickContact&);
  void operator()(msg::DialogSetKind&);
  void operator()(msg::DialogToggleKinds&);
  void operator()(msg::DialogToggleCalendar&);
  void operator()(msg::DialogCalendarPick&);
  void operator()(msg::DialogCalendarView&);
  void operator()(msg::DialogTimeStep&);
  void operator()(msg::DialogConfirm&);
  void operator()(msg::DialogClose&);
  void operator()(msg::Nothing&);
};

}  // namespace quorin_app_glimra::handlers
