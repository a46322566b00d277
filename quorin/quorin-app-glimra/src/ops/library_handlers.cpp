/*
 * Routes each navigation-tree and tab message to the matching nav_ops call, or applies it directly
 * to m. The handlers for paste and context-menu picks also save the UI state through
 * chart_ops::save_ui. Rename keystrokes and edits go to the rename field only while a rename is in
 * progress.
 */
#include "quorin_app_glimra/ops/library_handlers.hpp"

#include "glimra_clipboard/system_clipboard.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::handlers {

void Library::operator()(msg::ActivateTab& a) { nav_ops::activate_tab(m, a.index); }

void Library::operator()(msg::CloseTab& c) { nav_ops::close_chart_tab(m, c.index); }

void Library::operator()(msg::ToggleNav& t) { m.toggle_nav(t.key); }

void Library::operator()(msg::NavClick& n) { nav_ops::nav_click(m, n.key); }

// The selection is set first because open_new_chart_or_hoy chooses between the today form and the
// chart dialog by m.selected.
void Library::operator()(msg::NewChartAt& n) {
  m.selected = n.key;
  nav_ops::open_new_chart_or_hoy(m);
}

void Library::operator()(msg::NewGroup&) { nav_ops::new_group(m); }

void Library::operator()(msg::DeleteSelected&) { nav_ops::delete_selected(m); }

// With nothing selected, cut_key becomes empty, which drops any earlier cut.
void Library::operator()(msg::CutSelected&) {
  m.cut_key = m.selected;
  if (m.selected) m.status = vocet_localize::t("quorin-cut-select-group");
}

// The UI state is saved after the move, even when paste_node reported an error.
void Library::operator()(msg::PasteNode&) {
  nav_ops::paste_node(m);
  chart_ops::save_ui(m);
}

void Library::operator()(msg::StartRename&) {
  if (m.selected) nav_ops::start_rename(m, *m.selected);
}

// Keys that arrive while no rename is active are ignored.
void Library::operator()(msg::RenameKey& k) {
  if (m.renaming) m.rename_input.apply_key_with_clipboard(k.key, *m.clipboard);
}

void Library::operator()(msg::RenameInput& e) {
  if (m.renaming) m.rename_input.handle(e.event, *m.clipboard);
}

void Library::operator()(msg::CommitRename&) { nav_ops::commit_rename(m); }

void Library::operator()(msg::CancelRename&) { m.renaming.reset(); }

// Remembers which row the context menu belongs to and closes the other menus, so only one menu is
// open.
void Library::operator()(msg::NavContext& n) {
  m.selected = n.key;
  m.nav_ctx_key = n.key;
  m.ctx_menu.reset();
  m.open_menu.reset();
}

// An index past the end is treated like a separator, so nothing runs. The menu's key is cleared
// before acting either way.
void Library::operator()(msg::NavContextPick& p) {
  if (!m.nav_ctx_key) return;
  const auto entries = chrome::menu::nav_ctx_entries(m, *m.nav_ctx_key);
  const std::uint8_t action = p.index < entries.size() ? entries[p.index].action : chrome::menu::kNavSeparator;
  m.nav_ctx_key.reset();
  if (action == chrome::menu::kNavSeparator) return;
  nav_ops::apply_nav_act(m, action);
  chart_ops::save_ui(m);
}

void Library::operator()(msg::NavScroll& s) {
  const float content = chrome::nav::nav_content_h(m);
  // The offset is kept between the ends allowed by the tree's content height and the visible
  // viewport height.
  m.nav_scroll = glimra_widget_scroll::clamp_offset(m.nav_scroll + s.dy, content, chrome::nav::nav_viewport_h(m));
}

void Library::operator()(msg::ImportGroup&) { nav_ops::request_import_group(m, handle); }

// An empty path, such as a cancelled choice, does nothing.
void Library::operator()(msg::ImportChosen& c) {
  if (c.path) nav_ops::do_import_group_from(m, *c.path);
}

void Library::operator()(msg::ExportGroup&) { nav_ops::request_export_group(m, handle); }

// An empty path does nothing.
void Library::operator()(msg::ExportChosen& c) {
  if (c.path) nav_ops::do_export_group_to(m, *c.path);
}

void Library::operator()(msg::AddHoy&) { nav_ops::open_add_hoy(m); }

}  // namespace quorin_app_glimra::handlers
