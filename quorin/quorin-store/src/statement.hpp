#pragma once
// The store's lowest layer: the connection behind its lock, prepared statements with bound
// parameters, typed column reads and transactions. Every table family's file builds on it.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/result.hpp"
#include "quorin_store/store.hpp"

namespace quorin_store {

struct Store::Inner {
  sqlite3* db = nullptr;
  std::mutex mutex;
  bool broken = false;
  Inner() = default;
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;
  ~Inner() { sqlite3_close_v2(db); }
};

namespace detail {

StoreError sqlite_error(sqlite3* db);

// Holds the store's lock for one operation. A call that leaves by an exception (only an
// allocation failure can do that) may have left a transaction open: the store is then marked
// broken and every later call stops the program rather than use a connection in that state.
class Locked {
 public:
  explicit Locked(Store::Inner& in) : in_(in), lock_(in.mutex), exceptions_(std::uncaught_exceptions()) {
    if (in_.broken)
      base::fatal("quorin-store: la conexión quedó en un estado no fiable tras un fallo anterior; no sigo usándola");
  }
  ~Locked() {
    if (std::uncaught_exceptions() > exceptions_) in_.broken = true;
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  sqlite3* db() const { return in_.db; }

 private:
  Store::Inner& in_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

using Param = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

inline Param opt_text(const std::optional<std::string>& s) {
  if (!s) return nullptr;
  return std::string_view(*s);
}

// One prepared statement with its parameters bound by position; finalized when it goes.
class Statement {
 public:
  static StoreResult<Statement> prepare(sqlite3* db, std::string_view sql, std::initializer_list<Param> params);

  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  // True when a row is ready to be read.
  StoreResult<bool> step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(sqlite_error(db_));
  }

  // Runs a statement that returns no rows the caller wants.
  StoreResult<void> run() {
    for (;;) {
      bool row = BASE_TRY(step());
      if (!row) return {};
    }
  }

  StoreResult<std::string> text(int col) const {
    int type = sqlite3_column_type(stmt_, col);
    if (type != SQLITE_TEXT) return std::unexpected(wrong_type(col, type));
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
  }

  StoreResult<std::optional<std::string>> opt_text(int col) const {
    if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
    return BASE_TRY(text(col));
  }

  StoreResult<std::int64_t> int64(int col) const {
    int type = sqlite3_column_type(stmt_, col);
    if (type != SQLITE_INTEGER) return std::unexpected(wrong_type(col, type));
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, col));
  }

  StoreResult<std::int32_t> int32(int col) const {
    std::int64_t v = BASE_TRY(int64(col));
    if (v < INT32_MIN || v > INT32_MAX)
      return std::unexpected(StoreError::sqlite(
          SQLITE_MISMATCH, "Integer " + std::to_string(v) + " out of range at index " + std::to_string(col)));
    return static_cast<std::int32_t>(v);
  }

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  StoreError wrong_type(int col, int type) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

StoreResult<void> execute(sqlite3* db, std::string_view sql, std::initializer_list<Param> params = {});

void rollback(sqlite3* db);

// Runs `body` inside one transaction: committed when the body succeeds, rolled back (the
// database as it was) when anything fails. Operations that change rows take the write lock up
// front ("BEGIN IMMEDIATE"), so they wait for other writers through the busy timeout instead of
// failing half-way.
template <class F>
auto in_transaction(sqlite3* db, F&& body, std::string_view begin = "BEGIN IMMEDIATE") -> decltype(body()) {
  BASE_TRY(execute(db, begin));
  auto out = body();
  if (!out) {
    rollback(db);
    return out;
  }
  if (auto committed = execute(db, "COMMIT"); !committed) {
    rollback(db);
    return std::unexpected(committed.error());
  }
  return out;
}

template <class T, class F>
StoreResult<std::vector<T>> collect(Statement& st, F&& read_row) {
  std::vector<T> out;
  for (;;) {
    bool row = BASE_TRY(st.step());
    if (!row) return out;
    out.push_back(BASE_TRY(read_row(st)));
  }
}

template <class IdT>
StoreResult<IdT> decode_id(const std::string& text) {
  auto id = IdT::from_str(text);
  if (!id) return std::unexpected(StoreError(id.error()));
  return *id;
}

// Group and contact rows report a bad id as a failed column read.
template <class IdT>
StoreResult<IdT> decode_id_as_sqlite(const std::string& text) {
  auto id = IdT::from_str(text);
  if (!id) return std::unexpected(StoreError::sqlite(SQLITE_MISMATCH, id.error().display()));
  return *id;
}

std::int64_t now_ms();

}  // namespace detail

// The table files use this layer by its short names.
using detail::collect;
using detail::decode_id;
using detail::decode_id_as_sqlite;
using detail::execute;
using detail::in_transaction;
using detail::Locked;
using detail::now_ms;
using detail::opt_text;
using detail::Param;
using detail::sqlite_error;
using detail::Statement;

}  // namespace quorin_store
