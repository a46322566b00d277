/*
 * Keeps the chart library in a store under the config folder and flattens it into navigation rows.
 * open_store opens the store and ensure_seed fills an empty one from saved card files. build_tree
 * puts the fixed "Hoy" ephemeris rows first, then the store's groups, contacts and charts in
 * depth-first order. Each row key has a prefix, "g:", "c:" or "h:", which the parse functions
 * strip to recover ids; special "h:__hoy_…" keys stand for the today charts. The recursive deletes
 * run every step and report the first failure.
 */
#include "quorin_app_glimra/services/library.hpp"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "vocet_localize/localize.hpp"
#include "vuxo_config/layers.hpp"

namespace quorin_app_glimra::library {

namespace {
// Twelve characters; hoy_loc_key and parse_hoy_loc_key both rely on this length.
constexpr std::string_view kHoyLocPrefix = "h:__hoy_loc_";
}

OpenedStore open_store() {
  auto dir = vuxo_config::config_dir();
  // No config folder gives a null store along with the reason, so the caller can run without a
  // library.
  if (!dir) return {nullptr, "no hay carpeta de configuración"};
  const auto path = *dir / kDatabaseFile;
  auto store = quorin_store::Store::open(path);
  if (!store) {
    // The same text is both logged and returned to the caller.
    std::string why = fmt::format("no se pudo abrir {}: {}", persist::quoted(path), store.error().display());
    persist::log_line("store", why);
    return {nullptr, std::move(why)};
  }
  return {std::make_shared<quorin_store::Store>(std::move(*store)), std::nullopt};
}

void ensure_seed(const quorin_store::Store& store, const quorin_model::Chart& current) {
  // A failed listing counts as empty: seeding goes on.
  if (auto groups = store.list_groups(std::nullopt); groups && !groups->empty()) return;
  if (auto charts = store.list_all_charts(); charts && !charts->empty()) return;
  auto group = store.create_group(std::nullopt, "Cartas", std::nullopt);
  if (!group) {
    persist::log_line("store", fmt::format("seed grupo: {}", group.error().display()));
    return;
  }
  auto contact = store.create_contact(group->id, "Importadas", std::nullopt);
  if (!contact) {
    persist::log_line("store", fmt::format("seed contacto: {}", contact.error().display()));
    return;
  }
  std::size_t created = 0;
  // One natal chart is made per card that loads; cards that fail to load are skipped.
  for (const auto& name : persist::list_cards()) {
    auto card = persist::load_card(name);
    if (!card) continue;
    if (store.create_chart(contact->id, quorin_model::ChartKind::Natal, card->label, card->birth_data, card->config,
                           std::nullopt))
      ++created;
  }
  // If no card was stored, the current chart is saved so the new contact is not empty; the result
  // of that call is ignored.
  if (created == 0)
    (void)store.create_chart(contact->id, quorin_model::ChartKind::Natal, current.label, current.birth_data,
                             current.config, std::nullopt);
}

// Always the same three levels: an ephemerides group at depth 0, the "Hoy" contact at depth 1,
// then the user's chart and one chart per saved location at depth 2. These rows have no store id,
// the fourth field.
std::vector<NavNode> hoy_nodes(const std::optional<model::GeoLoc>& user_location,
                               const std::vector<model::GeoLoc>& hoy_locations) {
  using quorin_model::ChartKind;
  std::vector<NavNode> rows;
  rows.push_back({"g:__efemerides__", vocet_localize::t("quorin-ephemerides"), std::nullopt, std::nullopt, 0,
                  NavKind::Group, std::nullopt});
  rows.push_back({"c:__hoy__", "Hoy", "g:__efemerides__", std::nullopt, 1, NavKind::Contact, std::nullopt});
  // Without a user location, the label is a localized prompt.
  rows.push_back({"h:__hoy_user__", user_location ? user_location->label : vocet_localize::t("quorin-where-am-i"),
                  "c:__hoy__", std::nullopt, 2, NavKind::Chart, ChartKind::Mundane});
  for (std::size_t i = 0; i < hoy_locations.size(); ++i)
    rows.push_back(
        {hoy_loc_key(i), hoy_locations[i].label, "c:__hoy__", std::nullopt, 2, NavKind::Chart, ChartKind::Mundane});
  return rows;
}

// Depth-first: each group row is followed by its subgroups, then its contacts. A listing that
// fails is skipped silently.
void walk_groups(const quorin_store::Store& store, const std::optional<quorin_model::GroupId>& parent,
                 std::optional<std::string> parent_key, std::uint32_t depth, std::vector<NavNode>& rows) {
  auto groups = store.list_groups(parent);
  if (!groups) return;
  for (const auto& g : *groups) {
    std::string key = "g:" + g.id.display();
    rows.push_back({key, g.name, parent_key, std::nullopt, depth, NavKind::Group, std::nullopt});
    walk_groups(store, g.id, key, depth + 1, rows);
    add_contacts(store, g.id, key, depth + 1, rows);
  }
}

void add_contacts(const quorin_store::Store& store, const std::optional<quorin_model::GroupId>& group,
                  std::optional<std::string> parent_key, std::uint32_t depth, std::vector<NavNode>& rows) {
  auto contacts = store.list_contacts(group);
  if (!contacts) return;
  for (const auto& c : *contacts) {
    std::string key = "c:" + c.id.display();
    rows.push_back({key, c.name, parent_key, std::nullopt, depth, NavKind::Contact, std::nullopt});
    auto charts = store.list_charts(c.id);
    if (!charts) continue;
    for (const auto& h : *charts) {
      const std::string id = h.id.display();
      // Chart rows carry the chart id as text both in the key and in the fourth field, one level
      // below their contact.
      rows.push_back({"h:" + id, h.label, key, id, depth + 1, NavKind::Chart, h.kind});
    }
  }
}

// Top-level groups come first, then contacts with no group, all starting at depth 0.
std::vector<NavNode> snapshot(const quorin_store::Store& store) {
  std::vector<NavNode> rows;
  walk_groups(store, std::nullopt, std::nullopt, 0, rows);
  add_contacts(store, std::nullopt, std::nullopt, 0, rows);
  return rows;
}

// With a null store, only the "Hoy" rows are returned.
std::vector<NavNode> build_tree(const quorin_store::Store* store, const model::QuorinConfig& cfg) {
  auto rows = hoy_nodes(cfg.user_location, cfg.hoy_locations);
  if (store) {
    auto library = snapshot(*store);
    rows.insert(rows.end(), std::make_move_iterator(library.begin()), std::make_move_iterator(library.end()));
  }
  return rows;
}

// Keys of every group and contact row, the "Hoy" ones included; chart rows are left out.
std::vector<std::string> container_keys(const std::vector<NavNode>& rows) {
  std::vector<std::string> keys;
  for (const auto& r : rows)
    if (r.kind != NavKind::Chart) keys.push_back(r.key);
  return keys;
}

// Example: index 3 → "h:__hoy_loc_3__".
std::string hoy_loc_key(std::uint64_t index) { return fmt::format("{}{}__", kHoyLocPrefix, index); }

std::optional<std::uint64_t> parse_hoy_loc_key(std::string_view key) {
  // 15 is the 12-character prefix, the 2-character suffix and at least one digit.
  if (key.size() < 15 || !key.starts_with(kHoyLocPrefix) || !key.ends_with("__")) return std::nullopt;
  std::string_view mid = key.substr(kHoyLocPrefix.size(), key.size() - kHoyLocPrefix.size() - 2);
  // A leading '+' is allowed: "h:__hoy_loc_+3__" gives 3; anything but digits after it gives
  // nullopt.
  if (mid.starts_with('+')) mid.remove_prefix(1);
  if (mid.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(mid.data(), mid.data() + mid.size(), v);
  if (ec != std::errc() || end != mid.data() + mid.size()) return std::nullopt;
  return v;
}

bool is_hoy_chart_key(std::string_view key) {
  // "h:__hoy_user__" is 14 characters long, and location keys need at least 15, so this length can
  // only match the user key.
  if (key.size() == 14) return key == "h:__hoy_user__";
  return parse_hoy_loc_key(key).has_value();
}

namespace {
template <class Id>
std::optional<Id> parse_prefixed(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return std::nullopt;
  auto id = Id::from_str(key.substr(prefix.size()));
  if (!id) return std::nullopt;
  return *id;
}

// Keeps the first failure while the remaining steps still run.
void keep_first(quorin_store::StoreResult<void>& first, quorin_store::StoreResult<void> r) {
  if (first && !r) first = std::move(r);
}
}  // namespace

std::optional<quorin_model::GroupId> parse_group_key(std::string_view key) {
  return parse_prefixed<quorin_model::GroupId>(key, "g:");
}
std::optional<quorin_model::ContactId> parse_contact_key(std::string_view key) {
  return parse_prefixed<quorin_model::ContactId>(key, "c:");
}
std::optional<quorin_model::ChartId> parse_chart_key(std::string_view key) {
  return parse_prefixed<quorin_model::ChartId>(key, "h:");
}

quorin_store::StoreResult<void> delete_group_recursive(const quorin_store::Store& store,
                                                       const quorin_model::GroupId& group) {
  // Children are removed before the group, and the group itself is still deleted when a child or a
  // listing failed.
  quorin_store::StoreResult<void> first;
  if (auto subgroups = store.list_groups(group)) {
    for (const auto& g : *subgroups) keep_first(first, delete_group_recursive(store, g.id));
  } else {
    keep_first(first, std::unexpected(subgroups.error()));
  }
  if (auto contacts = store.list_contacts(group)) {
    for (const auto& c : *contacts) keep_first(first, delete_contact_recursive(store, c.id));
  } else {
    keep_first(first, std::unexpected(contacts.error()));
  }
  keep_first(first, store.delete_group(group));
  return first;
}

quorin_store::StoreResult<void> delete_contact_recursive(const quorin_store::Store& store,
                                                         const quorin_model::ContactId& contact) {
  // Charts go first, then the contact, even if a chart deletion failed.
  quorin_store::StoreResult<void> first;
  if (auto charts = store.list_charts(contact)) {
    for (const auto& h : *charts) keep_first(first, store.delete_chart(h.id));
  } else {
    keep_first(first, std::unexpected(charts.error()));
  }
  keep_first(first, store.delete_contact(contact));
  return first;
}

}  // namespace quorin_app_glimra::library
