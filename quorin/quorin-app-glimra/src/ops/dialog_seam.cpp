#include "quorin_app_glimra/ops/nav_ops.hpp"

// Until the new-chart / new-contact / today-location dialog exists there is no form to open: the
// tree's operations do their own part (focus slot, emptied field, menus closed) and nothing more.
namespace quorin_app_glimra::nav_ops::dialog_seam {

bool dialog_open(const Model&) { return false; }
void open_contact_dialog(Model&) {}
void open_chart_dialog(Model&) {}
void open_hoy_form(Model&, std::string, bool) {}

}  // namespace quorin_app_glimra::nav_ops::dialog_seam
