/*
 * Wraps the SQLite C calls the store uses: preparing and binding statements, turning the
 * connection's last error into a StoreError, running a statement once, rolling back an open
 * transaction and reading the clock.
 */
#include "statement.hpp"

#include <chrono>

namespace quorin_store::detail {
namespace {

std::string_view column_type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

// Reads the code and message of the connection's most recent call, so it must run before another
// call on db replaces them.
StoreError sqlite_error(sqlite3* db) { return StoreError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

StoreResult<Statement> Statement::prepare(sqlite3* db, std::string_view sql, std::initializer_list<Param> params) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::unexpected(sqlite_error(db));
  }
  Statement st(db, raw);
  int needed = sqlite3_bind_parameter_count(raw);
  // sqlite3_bind_parameter_count gives the highest ?N index. SQL that uses ?1 twice and ?2 once
  // therefore needs exactly two params, and three are refused with SQLITE_RANGE.
  if (needed != static_cast<int>(params.size()))
    return std::unexpected(StoreError::sqlite(SQLITE_RANGE, "Wrong number of parameters passed to query. Got " +
                                                                std::to_string(params.size()) + ", needed " +
                                                                std::to_string(needed)));
  // Parameters bind by position in the list, so the list order must follow ?1, ?2 and so on in the
  // SQL.
  int index = 1;
  for (const Param& p : params) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(p)) {
      rc = sqlite3_bind_null(raw, index);
    } else if (auto* i = std::get_if<std::int64_t>(&p)) {
      rc = sqlite3_bind_int64(raw, index, *i);
    } else {
      std::string_view s = std::get<std::string_view>(p);
      // A null pointer would bind SQL NULL; an empty text must stay an empty text.
      const char* data = s.data() != nullptr ? s.data() : "";
      // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed strings need only live until
      // this call returns.
      rc = sqlite3_bind_text64(raw, index, data, s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db));
    ++index;
  }
  return st;
}

StoreError Statement::wrong_type(int col, int type) const {
  const char* name = sqlite3_column_name(stmt_, col);
  // For example, a NULL cell at column 3 named notes gives "Invalid column type Null at index: 3,
  // name: notes".
  return StoreError::sqlite(SQLITE_MISMATCH, "Invalid column type " + std::string(column_type_name(type)) +
                                                 " at index: " + std::to_string(col) +
                                                 ", name: " + std::string(name ? name : ""));
}

StoreResult<void> execute(sqlite3* db, std::string_view sql, std::initializer_list<Param> params) {
  auto st = BASE_TRY(Statement::prepare(db, sql, params));
  return st.run();
}

void rollback(sqlite3* db) {
  // SQLite may already have rolled back on its own (a full disk, an I/O error).
  if (!sqlite3_get_autocommit(db)) (void)execute(db, "ROLLBACK");
}

std::int64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before the epoch yields 0 rather than a negative time.
  return ms > 0 ? static_cast<std::int64_t>(ms) : 0;
}

}  // namespace quorin_store::detail
