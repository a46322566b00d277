#pragma once
// Between the library database and the navigation tree: opening and first-start seeding of
// "quorin.db", the today section, and the flat list of tree rows in display order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorin_app_glimra/model/config.hpp"
#include "quorin_app_glimra/model/nav_node.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"
#include "quorin_store/store.hpp"

namespace quorin_app_glimra::library {

inline constexpr std::string_view kDatabaseFile = "quorin.db";

// What opening the library gave: the store, or the reason there is none, for the window to show.
struct OpenedStore {
  std::shared_ptr<quorin_store::Store> store;
  std::optional<std::string> failure;  // none when the store opened
};

// "quorin.db" in the configuration folder, opened (created when missing) and migrated. No store
// without a folder (nothing on standard error) or when it cannot be opened (one "quorin · store:
// no se pudo abrir" line, and the same words with the quoted path as the failure); a file that
// is not a database is left as it is.
OpenedStore open_store();

// Fills a library that has no root group and no chart: the group "Cartas" with the contact
// "Importadas", holding the readable chart cards, or else a natal copy of `current`.
void ensure_seed(const quorin_store::Store& store, const quorin_model::Chart& current);

// The today section: the ephemerides group, the "Hoy" contact, the user's place and one row per
// saved place.
std::vector<NavNode> hoy_nodes(const std::optional<model::GeoLoc>& user_location,
                               const std::vector<model::GeoLoc>& hoy_locations);

// The groups under `parent` (root groups for none), depth first: each group, its subgroups, then
// its contacts. A listing that fails adds nothing at that level.
void walk_groups(const quorin_store::Store& store, const std::optional<quorin_model::GroupId>& parent,
                 std::optional<std::string> parent_key, std::uint32_t depth, std::vector<NavNode>& rows);
// The contacts of a group (none: the contacts in no group), each followed by its charts.
void add_contacts(const quorin_store::Store& store, const std::optional<quorin_model::GroupId>& group,
                  std::optional<std::string> parent_key, std::uint32_t depth, std::vector<NavNode>& rows);

// The library's rows alone: the groups from the top level, then the contacts in no group.
std::vector<NavNode> snapshot(const quorin_store::Store& store);

// The whole tree: today section, then the library's rows when a store is open.
std::vector<NavNode> build_tree(const quorin_store::Store* store, const model::QuorinConfig& cfg);

// Keys of every row that is not a chart, in row order.
std::vector<std::string> container_keys(const std::vector<NavNode>& rows);

// "h:__hoy_loc_" + index + "__", and its parser (an optional "+", digits, no overflow).
std::string hoy_loc_key(std::uint64_t index);
std::optional<std::uint64_t> parse_hoy_loc_key(std::string_view key);
// "h:__hoy_user__" and every key `parse_hoy_loc_key` accepts.
bool is_hoy_chart_key(std::string_view key);

// The id after "g:", "c:" or "h:"; none for another prefix, a bad id or a today key.
std::optional<quorin_model::GroupId> parse_group_key(std::string_view key);
std::optional<quorin_model::ContactId> parse_contact_key(std::string_view key);
std::optional<quorin_model::ChartId> parse_chart_key(std::string_view key);

// Delete the group with its subgroups, contacts and charts, or the contact with its charts. Every
// step is tried even after one fails; the first failure is returned, so the caller can say so.
quorin_store::StoreResult<void> delete_group_recursive(const quorin_store::Store& store,
                                                       const quorin_model::GroupId& group);
quorin_store::StoreResult<void> delete_contact_recursive(const quorin_store::Store& store,
                                                         const quorin_model::ContactId& contact);

}  // namespace quorin_app_glimra::library
