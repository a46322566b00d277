#pragma once
// What the dialog's messages do to the model: opening a form, moving the one text field between
// form fields, filling fields from the pickers, calendar and steppers, and confirming (validation,
// the new contact and chart in the library, the places of today's charts). UI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glimra_entrada/key.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra::dialog_ops {

void open_chart_dialog(model::Model& m);
void open_contact_dialog(model::Model& m);
// The today-place form with `name` filled in: `add_saved` appends a saved place on confirm, else
// the place becomes the user's own. Focus on the city field.
void open_hoy_form(model::Model& m, std::string name, bool add_saved);

void dialog_focus(model::Model& m, std::uint8_t slot);
void dialog_click(model::Model& m, float x, std::uint8_t slot);
void dialog_input(model::Model& m, const glimra_widget_text_input::TextInputEvent& event);
// The key edits the field; the form takes the text only when the key changed it, so a caret
// move or a modifier keeps a picked contact.
void dialog_key(model::Model& m, const glimra_entrada::KeyEvent& key);
void dialog_pick_city(model::Model& m, std::uint64_t index);
void dialog_pick_contact(model::Model& m, const quorin_model::ContactId& id);
void dialog_set_kind(model::Model& m, quorin_model::ChartKind kind);
void dialog_toggle_kinds(model::Model& m);
void dialog_toggle_calendar(model::Model& m);
void dialog_cal_pick(model::Model& m, std::int32_t year, std::uint32_t month, std::uint32_t day);
void dialog_cal_view(model::Model& m, std::int32_t year, std::uint32_t month);
// Unit 0 steps minutes, any other hours; each wraps without carrying.
void dialog_time_step(model::Model& m, std::uint8_t unit, std::int32_t delta);
void dialog_confirm(model::Model& m);

using dialog::offset_for;

// Where keys go while a dialog is open: Enter confirms, Escape closes (neither when repeated),
// every other key edits the focused field. None when no dialog is open.
std::optional<model::Msg> dialog_on_key(const model::Model& m, const glimra_entrada::KeyEvent& key);

}  // namespace quorin_app_glimra::dialog_ops
