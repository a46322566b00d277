#pragma once
// The library database: groups of contacts, contacts, their charts, per-chart module states and
// free settings in one SQLite file (schema version 1).
//
// A Store is a cheap shared handle to one connection behind one lock; copies share both, and the
// connection closes with the last copy. Every operation takes the lock once, prepares its
// statements anew with bound parameters, and releases the lock before returning. Operations that
// touch several rows or run several statements do so inside one transaction, so a failure leaves
// the database as it was.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "base/variant_error.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"

namespace quorin_store {

inline constexpr std::int32_t SCHEMA_VERSION = 1;

struct StoreErrorKinds {
  struct Sqlite {
    int code;  // SQLite's extended result code (SQLITE_MISUSE for a path that cannot be used)
    std::string message;
    friend bool operator==(const Sqlite&, const Sqlite&) = default;
  };
  struct Json {
    base::json::Error error;
    friend bool operator==(const Json&, const Json&) = default;
  };
  struct SchemaDowngrade {
    std::int32_t found;
    std::int32_t expected;
    friend bool operator==(const SchemaDowngrade&, const SchemaDowngrade&) = default;
  };
  struct UlidDecode {
    base::UlidDecodeError error;
    friend bool operator==(const UlidDecode&, const UlidDecode&) = default;
  };
  struct ModelInvariant {
    quorin_model::ModelError error;
    friend bool operator==(const ModelInvariant&, const ModelInvariant&) = default;
  };
  struct NotFound {
    std::string what;
    friend bool operator==(const NotFound&, const NotFound&) = default;
  };
  using Value = std::variant<Sqlite, Json, SchemaDowngrade, UlidDecode, ModelInvariant, NotFound>;
};

class StoreError : public base::VariantError<StoreErrorKinds> {
 public:
  // Lower errors convert into their variant, so operations pass them up unchanged.
  StoreError(base::json::Error e) : VariantError(Json{std::move(e)}) {}                    // NOLINT
  StoreError(base::UlidDecodeError e) : VariantError(UlidDecode{e}) {}             // NOLINT
  StoreError(quorin_model::ModelError e) : VariantError(ModelInvariant{std::move(e)}) {}  // NOLINT

  static StoreError sqlite(int code, std::string message) { return StoreError(Sqlite{code, std::move(message)}); }
  static StoreError schema_downgrade(std::int32_t found, std::int32_t expected) {
    return StoreError(SchemaDowngrade{found, expected});
  }
  static StoreError not_found(std::string what) { return StoreError(NotFound{std::move(what)}); }

  // "sqlite: …", "json: …", "schema downgrade: db is at v2, code expects v1", "ulid decode: …",
  // "model invariant: …", "not found: …".
  std::string display() const;

 private:
  using VariantError::VariantError;
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

class Store {
 public:
  // Opens (creating when missing) the database file at `path` and migrates it.
  static StoreResult<Store> open(const std::filesystem::path& path);
  // A new, private, empty in-memory database, migrated like a file.
  static StoreResult<Store> in_memory();
  // Creates the schema where missing and records or checks its version; run by both openers.
  StoreResult<void> migrate() const;

  // Groups. A missing parent lists (or creates) top-level groups.
  StoreResult<std::vector<quorin_model::Group>> list_groups(const std::optional<quorin_model::GroupId>& parent) const;
  StoreResult<quorin_model::Group> create_group(const std::optional<quorin_model::GroupId>& parent,
                                                std::string_view name,
                                                const std::optional<std::string>& description) const;
  StoreResult<void> rename_group(const quorin_model::GroupId& id, std::string_view name) const;
  // Refuses a new parent that is the group itself or one of its descendants.
  StoreResult<void> move_group(const quorin_model::GroupId& id,
                               const std::optional<quorin_model::GroupId>& new_parent) const;
  // Subgroups go with it; the contacts of every removed group stay, in no group.
  StoreResult<void> delete_group(const quorin_model::GroupId& id) const;

  // Contacts. A missing group lists (or files) contacts that are in no group.
  StoreResult<std::vector<quorin_model::Contact>> list_contacts(
      const std::optional<quorin_model::GroupId>& group) const;
  StoreResult<quorin_model::Contact> create_contact(const std::optional<quorin_model::GroupId>& group,
                                                    std::string_view name,
                                                    const std::optional<std::string>& notes) const;
  StoreResult<void> rename_contact(const quorin_model::ContactId& id, std::string_view name) const;
  StoreResult<void> move_contact(const quorin_model::ContactId& id,
                                 const std::optional<quorin_model::GroupId>& group) const;
  // Its charts and their module states go with it.
  StoreResult<void> delete_contact(const quorin_model::ContactId& id) const;

  // Charts.
  StoreResult<std::vector<quorin_model::Chart>> list_charts(const quorin_model::ContactId& contact) const;
  StoreResult<std::vector<quorin_model::Chart>> list_all_charts() const;
  // Charts of the contacts in the group and in all its descendants, oldest first.
  StoreResult<std::vector<quorin_model::Chart>> charts_under_group(const quorin_model::GroupId& group) const;
  StoreResult<quorin_model::Chart> get_chart(const quorin_model::ChartId& id) const;
  StoreResult<quorin_model::Chart> create_chart(const quorin_model::ContactId& contact, quorin_model::ChartKind kind,
                                                std::string_view label, const quorin_model::StoredBirthData& birth_data,
                                                const quorin_model::StoredChartConfig& config,
                                                const std::optional<quorin_model::ChartId>& related) const;
  // Label, birth data and settings; kind, contact, related chart and creation time stay.
  StoreResult<void> update_chart(const quorin_model::ChartId& id, std::string_view label,
                                 const quorin_model::StoredBirthData& birth_data,
                                 const quorin_model::StoredChartConfig& config) const;
  StoreResult<void> rename_chart(const quorin_model::ChartId& id, std::string_view label) const;
  // Its module states go with it; charts that named it as related chart keep their row.
  StoreResult<void> delete_chart(const quorin_model::ChartId& id) const;

  // Module states and settings.
  StoreResult<std::vector<quorin_model::ModuleState>> list_module_states(const quorin_model::ChartId& chart) const;
  StoreResult<void> upsert_module_state(const quorin_model::ModuleState& state) const;
  StoreResult<std::optional<std::string>> get_setting(std::string_view key) const;
  StoreResult<void> set_setting(std::string_view key, std::string_view value) const;

  struct Inner;

 private:
  explicit Store(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}
  static StoreResult<Store> open_name(const std::string& name);
  std::shared_ptr<Inner> inner_;
};

}  // namespace quorin_store
