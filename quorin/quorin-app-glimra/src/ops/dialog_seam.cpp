/*
 * Gives nav_ops thin entry points into dialog_ops: whether a dialog is open, and opening the
 * contact, chart or today-location form.
 */
#include "quorin_app_glimra/dialog/dialog_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"

// The tree's way into the dialog.
namespace quorin_app_glimra::nav_ops::dialog_seam {

bool dialog_open(const Model& m) { return m.dialog.has_value(); }
void open_contact_dialog(Model& m) { dialog_ops::open_contact_dialog(m); }
void open_chart_dialog(Model& m) { dialog_ops::open_chart_dialog(m); }
void open_hoy_form(Model& m, std::string name, bool add) { dialog_ops::open_hoy_form(m, std::move(name), add); }

}  // namespace quorin_app_glimra::nav_ops::dialog_seam
