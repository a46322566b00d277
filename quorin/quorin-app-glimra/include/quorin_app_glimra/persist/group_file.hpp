#pragma once
// Writing a group export tree and applying one to the library.
#include <expected>
#include <optional>
#include <string>

#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_model/ids.hpp"
#include "quorin_store/store.hpp"

namespace quorin_app_glimra::persist {

// Pretty-printed with a two-space indent: "name", "contacts", "subgroups", each contact's "name"
// and "charts", each chart's "label", "kind", "birth_data", "config".
std::string group_file_json(const GroupFile& tree);

// Creates the tree under `parent` (none: the top level), depth first in file order. The first
// store failure ends it with that failure's text; what was created before it stays.
std::expected<void, std::string> import_group_into(const quorin_store::Store& store,
                                                   const std::optional<quorin_model::GroupId>& parent,
                                                   const GroupFile& tree);

}  // namespace quorin_app_glimra::persist
