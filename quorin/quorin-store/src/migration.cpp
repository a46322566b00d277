#include "statement.hpp"

#include <memory>

#include "base/text.hpp"

namespace quorin_store {

namespace {

// The statements of schema version 1, run in this order at every opening.
constexpr std::string_view kSchema[] = {
    "CREATE TABLE IF NOT EXISTS groups ("
    "id TEXT PRIMARY KEY, "
    "parent_id TEXT REFERENCES groups(id) ON DELETE CASCADE, "
    "name TEXT NOT NULL, "
    "description TEXT, "
    "created_at_ms INTEGER NOT NULL, "
    "sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS idx_groups_parent ON groups(parent_id)",
    "CREATE TABLE IF NOT EXISTS contacts ("
    "id TEXT PRIMARY KEY, "
    "group_id TEXT REFERENCES groups(id) ON DELETE SET NULL, "
    "name TEXT NOT NULL, "
    "notes TEXT, "
    "created_at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS idx_contacts_group ON contacts(group_id)",
    "CREATE TABLE IF NOT EXISTS charts ("
    "id TEXT PRIMARY KEY, "
    "contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE, "
    "kind TEXT NOT NULL, "
    "label TEXT NOT NULL, "
    "birth_data_json TEXT NOT NULL, "
    "config_json TEXT NOT NULL, "
    "related_chart_id TEXT REFERENCES charts(id) ON DELETE SET NULL, "
    "created_at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS idx_charts_contact ON charts(contact_id)",
    "CREATE TABLE IF NOT EXISTS module_state ("
    "chart_id TEXT NOT NULL REFERENCES charts(id) ON DELETE CASCADE, "
    "module_id TEXT NOT NULL, "
    "enabled INTEGER NOT NULL DEFAULT 0, "
    "config_json TEXT NOT NULL DEFAULT '{}', "
    "PRIMARY KEY (chart_id, module_id))",
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

}  // namespace

StoreResult<Store> Store::open(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (auto nul = name.find('\0'); nul != std::string::npos)
    return std::unexpected(
        StoreError::sqlite(SQLITE_MISUSE, "nul byte found in provided data at position: " + std::to_string(nul)));
  if (!base::is_valid_utf8(name))
    return std::unexpected(StoreError::sqlite(SQLITE_MISUSE, "invalid path: not valid UTF-8 text"));
  return open_name(name);
}

StoreResult<Store> Store::in_memory() { return open_name(":memory:"); }

StoreResult<Store> Store::open_name(const std::string& name) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    StoreError err = db ? sqlite_error(db) : StoreError::sqlite(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return std::unexpected(std::move(err));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  auto inner = std::make_shared<Inner>();
  inner->db = db;
  Store store(std::move(inner));
  // On failure the last handle goes here and closes the connection.
  BASE_TRY(store.migrate());
  return store;
}

StoreResult<void> Store::migrate() const {
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // Foreign-key enforcement is a setting of the connection, and has no effect inside a
  // transaction: first, on its own.
  BASE_TRY(execute(db, "PRAGMA foreign_keys = ON"));
  auto create_and_version = [&]() -> StoreResult<std::int32_t> {
    for (std::string_view sql : kSchema) BASE_TRY(execute(db, sql));
    std::int32_t version = 0;
    {
      auto st = BASE_TRY(Statement::prepare(db, "PRAGMA user_version", {}));
      bool row = BASE_TRY(st.step());
      if (!row) return std::unexpected(StoreError::sqlite(SQLITE_ERROR, "Query returned no rows"));
      version = BASE_TRY(st.int32(0));
    }
    // 0 (or less) is a new or never-versioned file: the tables just made are version 1's.
    if (version <= 0) BASE_TRY(execute(db, "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)));
    return version;
  };
  // One transaction, so a failing statement leaves no half-made schema; deferred, because a
  // current file needs no write at all and so also opens when it is read-only.
  std::int32_t found = BASE_TRY(in_transaction(db, create_and_version, "BEGIN"));
  // A newer file keeps its data and its number; the tables of this version were only added
  // where missing.
  if (found > SCHEMA_VERSION) return std::unexpected(StoreError::schema_downgrade(found, SCHEMA_VERSION));
  return {};
}

}  // namespace quorin_store
