#pragma once
// The operations behind the library tree: tree clicks, editing the library (new group, rename, cut
// and paste, delete, duplicate, save), the context menu's actions and the ways into the dialog,
// plus the group export and import requests. Opening charts in tabs is tabs.hpp. They run on the
// UI thread inside `update`; outcomes go to `status`, failures and hints to `error`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/ops/tabs.hpp"
#include "quorin_model/ids.hpp"

namespace quorin_app_glimra::nav_ops {

using model::Model;

// The today-location form for adding a saved place.
void open_add_hoy(Model& m);

// Whether the library is open. When it is not, the status line says which action could not run
// and why, until the next action: "Crear grupo: biblioteca no disponible (no se pudo abrir
// "…/quorin.db": …)".
bool library_open(Model& m, std::string_view action);

// The tree.
void nav_click(Model& m, const std::string& key);
// The selected group, or the group of the selected contact or chart.
std::optional<std::pair<quorin_model::GroupId, std::string>> selected_group(const Model& m);
void new_group(Model& m);
void start_rename(Model& m, const std::string& key);
void commit_rename(Model& m);
void paste_node(Model& m);
void delete_selected(Model& m);
void do_duplicar(Model& m);
void do_guardar(Model& m);

// Group files through the external file chooser: the request starts the chooser on a background
// thread, whose answer comes back as `ExportChosen` / `ImportChosen`.
void request_export_group(Model& m, glimra_ui::Handle<model::Msg>& handle);
void request_import_group(Model& m, glimra_ui::Handle<model::Msg>& handle);
void do_export_group_to(Model& m, const std::filesystem::path& path);
void do_import_group_from(Model& m, const std::filesystem::path& path);
// `HOME` when set and not empty, else "/".
std::string home_dir();
// The group's name with "/" and "\" made "_", then ".json".
std::string export_file_name(std::string_view group_name);

// A tree context-menu action: 0 new group, 1 new contact, 2 new chart, 3 rename, 4 cut, 5 paste,
// 6 duplicate, 7 delete; anything else a new group.
void apply_nav_act(Model& m, std::uint8_t action);
// The today-location form when a today row is selected, else the new-chart dialog.
void open_new_chart_or_hoy(Model& m);

}  // namespace quorin_app_glimra::nav_ops
