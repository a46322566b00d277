/*
 * Keeps free key and value text pairs in the settings table.
 */
#include "statement.hpp"

namespace quorin_store {

StoreResult<std::optional<std::string>> Store::get_setting(std::string_view key) const {
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(), "SELECT value FROM settings WHERE key = ?1", {key}));
  bool row = BASE_TRY(st.step());
  // A missing key is nullopt, distinct from a stored empty value.
  if (!row) return std::nullopt;
  return BASE_TRY(st.text(0));
}

StoreResult<void> Store::set_setting(std::string_view key, std::string_view value) const {
  Locked lk(*inner_);
  // Inserts, or replaces the value of an existing key.
  return execute(
      lk.db(),
      "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      {key, value});
}

}  // namespace quorin_store
