/*
 * Edits the library tree behind the navigation panel. Rows live in m.nav_nodes, and their keys
 * carry a prefix ("g:", "c:", "h:") that the library parsers turn back into ids. Each change
 * checks library_open, calls the store, then runs refresh_nav to rebuild the rows. Pointers from
 * row_of therefore must not be used after a refresh. Selection, the pending cut key and the rename
 * state sit on the model and link a pick, a cut or a rename start to the later paste or commit.
 */
#include "quorin_app_glimra/ops/nav_ops.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/dialog_ops.hpp"
#include "quorin_app_glimra/ops/tabs.hpp"
#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::nav_ops {

namespace {

using library::NavKind;
using library::NavNode;
using vocet_localize::t;

// Linear search for the first row with this key. The pointer points into m.nav_nodes and stays
// valid only until the rows are rebuilt.
const NavNode* row_of(const Model& m, std::string_view key) {
  auto it = std::find_if(m.nav_nodes.begin(), m.nav_nodes.end(), [&](const NavNode& n) { return n.key == key; });
  return it == m.nav_nodes.end() ? nullptr : &*it;
}

// The today-location form as the tree opens it: focus on the city search, an empty field, no menu.
void open_hoy(Model& m, std::string name, bool add) {
  dialog_ops::open_hoy_form(m, std::move(name), add);
  m.dialog_focus = 5;
  m.dialog_input.clear();
  m.open_menu.reset();
  m.nav_ctx_key.reset();
}

// Whether `key`'s row is the row `ancestor` or lies below it. The walk is bounded so that rows
// that name each other as parents cannot hold it.
bool is_at_or_below(const Model& m, std::string_view key, std::string_view ancestor) {
  std::optional<std::string> k{std::string(key)};
  // A parent chain visits at most nav_nodes.size() distinct rows, so this bound ends a loop in the
  // data. For example, rows A and B naming each other, searched for C, stop after size + 1 steps
  // with false.
  for (std::size_t steps = 0; k && steps <= m.nav_nodes.size(); ++steps) {
    if (*k == ancestor) return true;
    const NavNode* n = row_of(m, *k);
    if (!n) return false;
    k = n->parent;
  }
  return false;
}

}  // namespace

// The form opens in "add" mode with an empty name.
void open_add_hoy(Model& m) { open_hoy(m, "", true); }

// The caller must stop when this returns false. The status then names the action and the store's
// error, or a fallback text.
bool library_open(Model& m, std::string_view action) {
  if (m.store) return true;
  m.status = fmt::format("{}: biblioteca no disponible ({})", action, m.store_error.value_or("no se abrió"));
  return false;
}

void nav_click(Model& m, const std::string& key) {
  // The row is selected even when the click does nothing else.
  m.selected = key;
  const NavNode* row = row_of(m, key);
  if (!row) return;
  // Group and contact rows only open or close their branch.
  if (row->kind != NavKind::Chart) {
    m.toggle_nav(key);
    return;
  }
  if (key == "h:__hoy_user__") {
    // With a saved user location the chart opens at once; without one, the form opens to choose
    // it, prefilled with the localized name.
    if (m.cfg.user_location)
      open_hoy_chart(m, key, *m.cfg.user_location);
    else
      open_hoy(m, t("quorin-my-location"), false);
    return;
  }
  if (auto i = library::parse_hoy_loc_key(key)) {
    // An index past the configured locations is ignored.
    if (*i < m.cfg.hoy_locations.size()) open_hoy_chart(m, key, m.cfg.hoy_locations[*i]);
    return;
  }
  if (row->chart_id) {
    const std::string id = *row->chart_id;  // the row goes away if loading refreshes the rows
    m.hoy_key.reset();
    do_cargar(m, id);
  }
}

// Walks from the selection up through its parents to the first group row, bounded like
// is_at_or_below. It returns nothing if a row is missing, the group key does not parse, or no
// group lies above.
std::optional<std::pair<quorin_model::GroupId, std::string>> selected_group(const Model& m) {
  std::optional<std::string> key = m.selected;
  for (std::size_t steps = 0; key && steps <= m.nav_nodes.size(); ++steps) {
    const NavNode* row = row_of(m, *key);
    if (!row) return std::nullopt;
    if (row->kind == NavKind::Group) {
      auto id = library::parse_group_key(row->key);
      if (!id) return std::nullopt;
      return std::pair{*id, row->label};
    }
    key = row->parent;
  }
  return std::nullopt;
}

void new_group(Model& m) {
  if (!library_open(m, "Crear grupo")) return;
  std::optional<quorin_model::GroupId> parent;
  // The new group goes under the selected row only when that row is a group; otherwise the parent
  // stays empty.
  if (m.selected)
    if (const NavNode* row = row_of(m, *m.selected); row && row->kind == NavKind::Group)
      parent = library::parse_group_key(row->key);
  auto g = m.store->create_group(parent, t("quorin-new-group"), std::nullopt);
  if (!g) {
    m.error = fmt::format("crear grupo: {}", g.error().display());
    return;
  }
  // The selected branch is expanded so the new child is visible.
  if (m.selected) m.nav_expanded.insert(*m.selected);
  refresh_nav(m);
  // The refresh must come first, so start_rename finds the new row and copies its label into the
  // field.
  start_rename(m, "g:" + g->id.display());
}

void start_rename(Model& m, const std::string& key) {
  const NavNode* row = row_of(m, key);
  // Starts from the row's current label, or an empty field when the key has no row.
  m.rename_input.set_text(row ? row->label : std::string());
  m.selected = key;
  m.renaming = key;
}

void commit_rename(Model& m) {
  if (!m.renaming) return;
  // Rename mode ends before any check, so every exit path leaves the field closed.
  const std::string key = std::move(*m.renaming);
  m.renaming.reset();
  const std::string text = m.rename_input.text();
  if (!m.store) {
    refresh_nav(m);
    return;
  }
  // Blank or whitespace-only text keeps the old name, and the store is not called.
  if (base::trim(text).empty()) return;
  quorin_store::StoreResult<void> r;
  // The key is tried as a group, then a contact, then a chart.
  if (auto g = library::parse_group_key(key))
    r = m.store->rename_group(*g, text);
  else if (auto c = library::parse_contact_key(key))
    r = m.store->rename_contact(*c, text);
  else if (auto h = library::parse_chart_key(key))
    r = m.store->rename_chart(*h, text);
  if (!r) m.error = fmt::format("renombrar: {}", r.error().display());
  refresh_nav(m);
}

void paste_node(Model& m) {
  if (!m.cut_key) {
    m.error = t("quorin-paste-nothing");
    return;
  }
  const std::string cut = *m.cut_key;
  // Chart keys ("h:") cannot be moved; only groups and contacts can.
  if (cut.starts_with("h:")) {
    m.error = t("quorin-paste-no-move");
    return;
  }
  std::optional<quorin_model::GroupId> target;
  std::optional<std::string> target_key;
  if (m.selected) {
    // A selected row must be a group to be a target. A selection with no row, or no selection,
    // leaves the target empty.
    if (const NavNode* row = row_of(m, *m.selected)) {
      auto id = row->kind == NavKind::Group ? library::parse_group_key(row->key) : std::nullopt;
      if (!id) {
        m.error = t("quorin-paste-pick-group");
        return;
      }
      target = id;
      target_key = row->key;
    }
  }
  // A group moved onto itself or below itself would form a cycle and drop out of the tree.
  if (target_key && cut.starts_with("g:") && is_at_or_below(m, *target_key, cut)) {
    m.error = t("quorin-paste-bad-target");
    return;
  }
  if (!library_open(m, "Pegar")) return;
  quorin_store::StoreResult<void> r;
  if (auto g = library::parse_group_key(cut))
    r = m.store->move_group(*g, target);
  else if (auto c = library::parse_contact_key(cut))
    r = m.store->move_contact(*c, target);
  if (!r) {
    m.error = fmt::format("mover: {}", r.error().display());
    return;
  }
  // The target branch is expanded so the moved item shows, and the cut is used up only after the
  // move succeeds.
  if (target) m.nav_expanded.insert("g:" + target->display());
  m.cut_key.reset();
  refresh_nav(m);
  m.status = "Movido";
}

void delete_selected(Model& m) {
  if (!m.selected || !library_open(m, "Eliminar")) return;
  const NavNode* row = row_of(m, *m.selected);
  if (!row) return;
  quorin_store::StoreResult<void> r;
  // Groups and contacts are deleted together with everything below them; a chart is deleted alone.
  switch (row->kind) {
    case NavKind::Group:
      if (auto g = library::parse_group_key(row->key)) r = library::delete_group_recursive(*m.store, *g);
      break;
    case NavKind::Contact:
      if (auto c = library::parse_contact_key(row->key)) r = library::delete_contact_recursive(*m.store, *c);
      break;
    case NavKind::Chart:
      if (auto h = library::parse_chart_key(row->key)) r = m.store->delete_chart(*h);
      break;
  }
  // The selection and the tree are reset even when deletion failed, because part of a recursive
  // delete may have gone through.
  m.selected.reset();
  refresh_nav(m);
  // A failed step is said, not hidden behind the success line.
  if (r)
    m.status = "Elemento eliminado";
  else
    m.error = fmt::format("eliminar: {}", r.error().display());
}

// Finds the contact from a selected contact row, or from a selected chart row's parent. It then
// stores the shown chart's birth data and settings as a new natal chart labelled with " (copia)".
void do_duplicar(Model& m) {
  if (!library_open(m, "Duplicar")) return;
  std::optional<std::string> contact_key;
  if (m.selected) {
    if (const NavNode* row = row_of(m, *m.selected)) {
      if (row->kind == NavKind::Contact)
        contact_key = row->key;
      else if (row->kind == NavKind::Chart)
        contact_key = row->parent;
    }
  }
  auto contact = contact_key ? library::parse_contact_key(*contact_key) : std::nullopt;
  if (!contact) {
    m.error = t("quorin-dup-pick");
    return;
  }
  const std::string label = fmt::format("{} (copia)", m.chart.label);
  auto h = m.store->create_chart(*contact, quorin_model::ChartKind::Natal, label, m.chart.birth_data, m.chart.config,
                                 std::nullopt);
  if (!h) {
    m.error = fmt::format("duplicar: {}", h.error().display());
    return;
  }
  m.nav_expanded.insert(*contact_key);
  // The copy becomes the selection, and its contact is expanded so it is visible.
  m.selected = "h:" + h->id.display();
  refresh_nav(m);
  m.status = fmt::format("Carta duplicada: {}", label);
}

void do_guardar(Model& m) {
  if (!library_open(m, "Guardar")) return;
  const NavNode* row = m.selected ? row_of(m, *m.selected) : nullptr;
  // A selected chart row is overwritten with the chart on screen.
  if (row && row->kind == NavKind::Chart) {
    auto id = library::parse_chart_key(row->key);
    if (!id) return;
    if (auto r = m.store->update_chart(*id, m.chart.label, m.chart.birth_data, m.chart.config); !r) {
      m.error = fmt::format("guardar: {}", r.error().display());
      return;
    }
    refresh_nav(m);
    m.status = fmt::format("Carta guardada: {}", m.chart.label);
    return;
  }
  // A selected contact gets a new natal chart, and the active tab is tied to its new id.
  if (row && row->kind == NavKind::Contact) {
    auto contact = library::parse_contact_key(row->key);
    if (!contact) return;
    const std::string contact_key = row->key;
    auto h = m.store->create_chart(*contact, quorin_model::ChartKind::Natal, m.chart.label, m.chart.birth_data,
                                   m.chart.config, std::nullopt);
    if (!h) {
      m.error = fmt::format("guardar: {}", h.error().display());
      return;
    }
    const std::string id = h->id.display();
    m.nav_expanded.insert(contact_key);
    m.chart_id = id;
    m.selected = "h:" + id;
    // Only an existing active tab is relinked to the new id and chart.
    if (m.active_tab < m.tabs.size()) {
      m.tabs[m.active_tab].key = id;
      m.tabs[m.active_tab].chart = m.chart;
    }
    refresh_nav(m);
    m.status = fmt::format("Carta creada: {}", m.chart.label);
    return;
  }
  m.error = t("quorin-save-pick");
}

// Maps a context-menu action code to its operation. Every value outside 1–7 creates a group;
// NavContextPick already filters out the separator before calling.
void apply_nav_act(model::Model& m, std::uint8_t action) {
  switch (action) {
    case 1: dialog_ops::open_contact_dialog(m); return;
    case 2: dialog_ops::open_chart_dialog(m); return;
    case 3:
      if (m.selected) start_rename(m, *m.selected);
      return;
    case 4:
      m.cut_key = m.selected;
      if (m.cut_key) m.status = vocet_localize::t("quorin-cut-pick-group");
      return;
    case 5: paste_node(m); return;
    case 6: do_duplicar(m); return;
    case 7: delete_selected(m); return;
    default: new_group(m); return;
  }
}

void open_new_chart_or_hoy(model::Model& m) {
  // The today root and today charts lead to the add-today form; any other selection, or none,
  // opens the chart dialog.
  if (m.selected && (*m.selected == "c:__hoy__" || library::is_hoy_chart_key(*m.selected)))
    open_add_hoy(m);
  else
    dialog_ops::open_chart_dialog(m);
}

}  // namespace quorin_app_glimra::nav_ops
