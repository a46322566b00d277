/*
 * Maps each dialog message to the matching dialog_ops or nav_ops call, passing on the message's
 * fields, with no logic of its own. Opening a chart dialog goes through
 * nav_ops::open_new_chart_or_hoy instead of calling dialog_ops directly. Only confirming saves the
 * UI state afterwards, because a confirm can change saved settings such as the today locations.
 */
#include "quorin_app_glimra/ops/dialog_handlers.hpp"

#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/dialog_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"

namespace quorin_app_glimra::handlers {

void Dialog::operator()(msg::OpenContactDialog&) { dialog_ops::open_contact_dialog(m); }

void Dialog::operator()(msg::OpenChartDialog&) { nav_ops::open_new_chart_or_hoy(m); }

void Dialog::operator()(msg::DialogFocus& f) { dialog_ops::dialog_focus(m, f.slot); }

void Dialog::operator()(msg::DialogClick& c) { dialog_ops::dialog_click(m, c.x, c.slot); }

void Dialog::operator()(msg::DialogInput& i) { dialog_ops::dialog_input(m, i.event); }

void Dialog::operator()(msg::DialogKey& k) { dialog_ops::dialog_key(m, k.key); }

void Dialog::operator()(msg::DialogPickCity& p) { dialog_ops::dialog_pick_city(m, p.index); }

void Dialog::operator()(msg::DialogPickContact& p) { dialog_ops::dialog_pick_contact(m, p.contact); }

void Dialog::operator()(msg::DialogSetKind& k) { dialog_ops::dialog_set_kind(m, k.kind); }

void Dialog::operator()(msg::DialogToggleKinds&) { dialog_ops::dialog_toggle_kinds(m); }

void Dialog::operator()(msg::DialogToggleCalendar&) { dialog_ops::dialog_toggle_calendar(m); }

void Dialog::operator()(msg::DialogCalendarPick& p) { dialog_ops::dialog_cal_pick(m, p.year, p.month, p.day); }

void Dialog::operator()(msg::DialogCalendarView& v) { dialog_ops::dialog_cal_view(m, v.year, v.month); }

void Dialog::operator()(msg::DialogTimeStep& s) { dialog_ops::dialog_time_step(m, s.unit, s.delta); }

void Dialog::operator()(msg::DialogConfirm&) {
  dialog_ops::dialog_confirm(m);
  chart_ops::save_ui(m);
}

// Closing drops the form and everything typed into it; nothing is created or saved.
void Dialog::operator()(msg::DialogClose&) { m.dialog.reset(); }

// Accepted and ignored: this message changes no state.
void Dialog::operator()(msg::Nothing&) {}

}  // namespace quorin_app_glimra::handlers
