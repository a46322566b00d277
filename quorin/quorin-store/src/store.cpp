/*
 * Implements the Store on a single SQLite connection. Opening checks the path, configures the
 * connection and runs the schema migration before the Store is handed out. After that, each public
 * method takes the shared lock through Locked and prepares a Statement with positional parameters,
 * then either runs it or turns its rows into model values through the row_to_* readers. Ids are
 * stored as their display text and chart payloads as JSON text, so every read decodes both and
 * reports a bad cell as an error instead of skipping the row. Deletes and the cycle-checked group
 * move go through in_transaction, which commits on success and rolls back on failure.
 */
#include "quorin_store/store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <initializer_list>
#include <mutex>

#include "base/log.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "quorin_model/json.hpp"

namespace quorin_store {

using quorin_model::Chart;
using quorin_model::ChartId;
using quorin_model::ChartKind;
using quorin_model::Contact;
using quorin_model::ContactId;
using quorin_model::Group;
using quorin_model::GroupId;
using quorin_model::ModelError;
using quorin_model::ModuleState;
using quorin_model::StoredBirthData;
using quorin_model::StoredChartConfig;

// Each error kind is shown as a short prefix naming the kind, followed by its detail. For example,
// a file at version 3 opened by code expecting version 1 reads "schema downgrade: db is at v3,
// code expects v1".
std::string StoreError::display() const {
  struct V {
    std::string operator()(const Sqlite& e) const { return "sqlite: " + e.message; }
    std::string operator()(const Json& e) const { return "json: " + e.error.display(); }
    std::string operator()(const SchemaDowngrade& e) const {
      return "schema downgrade: db is at v" + std::to_string(e.found) + ", code expects v" + std::to_string(e.expected);
    }
    std::string operator()(const UlidDecode& e) const { return "ulid decode: " + e.error.display(); }
    std::string operator()(const ModelInvariant& e) const { return "model invariant: " + e.error.display(); }
    std::string operator()(const NotFound& e) const { return "not found: " + e.what; }
  };
  return std::visit(V{}, value_);
}

// State shared by every copy of a Store: the one connection, the mutex that serializes all use of
// it, and the broken flag that Locked sets. It is held through a shared pointer, so the connection
// closes when the last handle is destroyed.
struct Store::Inner {
  sqlite3* db = nullptr;
  std::mutex mutex;
  bool broken = false;
  Inner() = default;
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;
  // sqlite3_close_v2 accepts a null handle, so an Inner whose connection was never set can still
  // be destroyed.
  ~Inner() { sqlite3_close_v2(db); }
};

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
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY, "
    "value TEXT NOT NULL)",
};

// Builds the error from the connection's most recent failure, using the extended code that
// open_name turns on. It must be called before another call on the same connection replaces that
// state.
StoreError sqlite_error(sqlite3* db) {
  return StoreError::sqlite(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// Holds the store's lock for one operation. A call that leaves by an exception (only an
// allocation failure can do that) may have left a transaction open: the store is then marked
// broken and every later call stops the program rather than use a connection in that state.
class Locked {
 public:
  // The mutex is locked before broken is read, so the flag is read under the same lock its writer
  // holds. The count of exceptions already in flight is recorded so the destructor can tell a
  // scope left by a new throw from one merely built during unwinding.
  explicit Locked(Store::Inner& in) : in_(in), lock_(in.mutex), exceptions_(std::uncaught_exceptions()) {
    if (in_.broken)
      base::fatal("quorin-store: la conexión quedó en un estado no fiable tras un fallo anterior; no sigo usándola");
  }
  // More uncaught exceptions than at construction means this operation is being left by a throw.
  // The flag is set while the lock is still held, because member lock_ is destroyed only after
  // this body runs.
  ~Locked() {
    if (std::uncaught_exceptions() > exceptions_) in_.broken = true;
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  // The pointer is meant for use only while this Locked lives; the methods below keep it inside
  // the locked scope.
  sqlite3* db() const { return in_.db; }

 private:
  Store::Inner& in_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_;
};

using Param = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

// An absent string binds SQL NULL and a present one binds a view into s. prepare binds text with
// SQLITE_TRANSIENT, so s only has to outlive the prepare call.
Param opt_text(const std::optional<std::string>& s) {
  if (!s) return nullptr;
  return std::string_view(*s);
}

// Names a column type for error messages. Anything not matched, SQLITE_NULL included, reads as
// "Null".
std::string_view column_type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// One prepared statement with its parameters bound by position; finalized when it goes.
class Statement {
 public:
  // Compiles sql, checks that the number of params equals the statement's parameter count, then
  // binds them left to right. A placeholder ?N therefore takes the N-th value, and a ?1 used twice
  // in the SQL still needs a single value.
  static StoreResult<Statement> prepare(sqlite3* db, std::string_view sql, std::initializer_list<Param> params) {
    sqlite3_stmt* raw = nullptr;
    // The byte length is passed, so sql need not be nul-terminated. On failure raw may be null or
    // a partial handle, and finalizing either is allowed.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::unexpected(sqlite_error(db));
    }
    // The handle is wrapped before binding, so every early return below finalizes it through the
    // destructor.
    Statement st(db, raw);
    // The count is the largest parameter index. A query using ?1 and ?2 given three values fails
    // with "Got 3, needed 2".
    int needed = sqlite3_bind_parameter_count(raw);
    if (needed != static_cast<int>(params.size()))
      return std::unexpected(StoreError::sqlite(SQLITE_RANGE, "Wrong number of parameters passed to query. Got " +
                                                                  std::to_string(params.size()) + ", needed " +
                                                                  std::to_string(needed)));
    // SQLite numbers parameters from 1.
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes now. The 64-bit length call takes the
        // view's size without an int conversion.
        rc = sqlite3_bind_text64(raw, index, data, s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
      // Binding stops at the first failure, and the error text comes from the connection.
      if (rc != SQLITE_OK) return std::unexpected(sqlite_error(db));
      ++index;
    }
    return st;
  }

  // The source is left with a null handle, and finalizing null in its destructor does nothing. The
  // move is what lets a Statement travel inside StoreResult; assignment stays deleted.
  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  // True when a row is ready to be read.
  StoreResult<bool> step() {
    // Any result other than a row or done, such as a busy timeout or a constraint failure, becomes
    // an error read from the connection.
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

  // Only a TEXT cell is accepted; an INTEGER or NULL cell is a type error and is never converted.
  // The byte count keeps embedded nul bytes, and a null text pointer reads as an empty string.
  StoreResult<std::string> text(int col) const {
    int type = sqlite3_column_type(stmt_, col);
    if (type != SQLITE_TEXT) return std::unexpected(wrong_type(col, type));
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
  }

  // NULL gives nullopt. Any other type must be TEXT, or it fails the same way text does.
  StoreResult<std::optional<std::string>> opt_text(int col) const {
    if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
    return BASE_TRY(text(col));
  }

  // Strictly integer cells only: a REAL or a numeric TEXT cell is a type error.
  StoreResult<std::int64_t> int64(int col) const {
    int type = sqlite3_column_type(stmt_, col);
    if (type != SQLITE_INTEGER) return std::unexpected(wrong_type(col, type));
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, col));
  }

  // Reads through int64, then rejects values that do not fit 32 bits. A stored 3000000000 in
  // column 5 fails with "Integer 3000000000 out of range at index 5".
  StoreResult<std::int32_t> int32(int col) const {
    std::int64_t v = BASE_TRY(int64(col));
    if (v < INT32_MIN || v > INT32_MAX)
      return std::unexpected(StoreError::sqlite(
          SQLITE_MISMATCH, "Integer " + std::to_string(v) + " out of range at index " + std::to_string(col)));
    return static_cast<std::int32_t>(v);
  }

 private:
  // Only prepare builds statements, so every Statement holds a compiled handle with all its
  // parameters bound.
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  // The message names the type found, the index and the result column's name, for example "Invalid
  // column type Null at index: 0, name: id". A missing name reads as empty.
  StoreError wrong_type(int col, int type) const {
    const char* name = sqlite3_column_name(stmt_, col);
    return StoreError::sqlite(SQLITE_MISMATCH, "Invalid column type " + std::string(column_type_name(type)) +
                                                   " at index: " + std::to_string(col) +
                                                   ", name: " + std::string(name ? name : ""));
  }

  // Kept so step can read the connection's error message after a failure.
  sqlite3* db_;
  // Owned by this object; null after a move.
  sqlite3_stmt* stmt_;
};

// Prepares, binds and runs in one call. The statement is finalized when st leaves scope, before
// execute returns.
StoreResult<void> execute(sqlite3* db, std::string_view sql, std::initializer_list<Param> params = {}) {
  auto st = BASE_TRY(Statement::prepare(db, sql, params));
  return st.run();
}

// A connection in autocommit mode has no open transaction, so ROLLBACK is skipped then. Its own
// error is dropped because the caller is already returning the first failure.
void rollback(sqlite3* db) {
  // SQLite may already have rolled back on its own (a full disk, an I/O error).
  if (!sqlite3_get_autocommit(db)) (void)execute(db, "ROLLBACK");
}

// Runs `body` inside one transaction: committed when the body succeeds, rolled back (the
// database as it was) when anything fails. Operations that change rows take the write lock up
// front ("BEGIN IMMEDIATE"), so they wait for other writers through the busy timeout instead of
// failing half-way.
template <class F>
auto in_transaction(sqlite3* db, F&& body, std::string_view begin = "BEGIN IMMEDIATE") -> decltype(body()) {
  // If BEGIN fails nothing is open, so the body never runs and there is nothing to roll back.
  if (auto begun = execute(db, begin); !begun) return std::unexpected(begun.error());
  // The body runs on the same connection under the caller's lock. It must not issue its own BEGIN,
  // because SQLite does not nest transactions.
  auto out = body();
  // The body's own error is passed back unchanged after the rollback.
  if (!out) {
    rollback(db);
    return out;
  }
  // A failed COMMIT, for instance on a busy database, can leave the transaction open, so it is
  // rolled back before the COMMIT's error is returned.
  if (auto committed = execute(db, "COMMIT"); !committed) {
    rollback(db);
    return std::unexpected(committed.error());
  }
  return out;
}

// Steps through every row and converts each with read_row. The first failing step or conversion
// fails the whole list, so one bad row is never silently dropped. A query with no rows gives an
// empty vector.
template <class T, class F>
StoreResult<std::vector<T>> collect(Statement& st, F&& read_row) {
  std::vector<T> out;
  for (;;) {
    bool row = BASE_TRY(st.step());
    if (!row) return out;
    out.push_back(BASE_TRY(read_row(st)));
  }
}

// Passes the parser's error through as it is, so callers see the id decoding error kind rather
// than a SQLite one. Chart and module rows use this form.
template <class IdT>
StoreResult<IdT> decode_id(const std::string& text) {
  auto id = IdT::from_str(text);
  if (!id) return std::unexpected(StoreError(id.error()));
  return *id;
}

// Group and contact rows report a bad id as a failed column read.
template <class IdT>
StoreResult<IdT> decode_id_as_sqlite(const std::string& text) {
  // The parser's message is kept, tagged with SQLITE_MISMATCH like a column type error.
  auto id = IdT::from_str(text);
  if (!id) return std::unexpected(StoreError::sqlite(SQLITE_MISMATCH, id.error().display()));
  return *id;
}

// Wall-clock milliseconds since the epoch. A clock reading at or before the epoch gives 0 instead
// of a negative time.
std::int64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::int64_t>(ms) : 0;
}

// Columns must come in the order of list_groups' SELECT: id, parent_id, name, description,
// created_at_ms, sort_order. A NULL parent means a top-level group.
StoreResult<Group> row_to_group(const Statement& st) {
  std::string id_text = BASE_TRY(st.text(0));
  std::optional<std::string> parent_text = BASE_TRY(st.opt_text(1));
  Group g;
  g.id = BASE_TRY(decode_id_as_sqlite<GroupId>(id_text));
  if (parent_text) g.parent_id = BASE_TRY(decode_id_as_sqlite<GroupId>(*parent_text));
  g.name = BASE_TRY(st.text(2));
  g.description = BASE_TRY(st.opt_text(3));
  g.created_at_ms = BASE_TRY(st.int64(4));
  g.sort_order = BASE_TRY(st.int32(5));
  return g;
}

// Columns must come in the order of list_contacts' SELECT: id, group_id, name, notes,
// created_at_ms. A NULL group means an ungrouped contact.
StoreResult<Contact> row_to_contact(const Statement& st) {
  std::string id_text = BASE_TRY(st.text(0));
  std::optional<std::string> group_text = BASE_TRY(st.opt_text(1));
  Contact c;
  c.id = BASE_TRY(decode_id_as_sqlite<ContactId>(id_text));
  if (group_text) c.group_id = BASE_TRY(decode_id_as_sqlite<GroupId>(*group_text));
  c.name = BASE_TRY(st.text(2));
  c.notes = BASE_TRY(st.opt_text(3));
  c.created_at_ms = BASE_TRY(st.int64(4));
  return c;
}

// All eight cells are read first, so a type error in any column is reported before any decoding
// runs. Ids, the kind and both JSON payloads are decoded next, and the first failure ends the
// read. The kind is stored as JSON text, the same form create_chart writes.
StoreResult<Chart> row_to_chart(const Statement& st) {
  std::string id_text = BASE_TRY(st.text(0));
  std::string contact_text = BASE_TRY(st.text(1));
  std::string kind_text = BASE_TRY(st.text(2));
  std::string label = BASE_TRY(st.text(3));
  std::string birth_text = BASE_TRY(st.text(4));
  std::string config_text = BASE_TRY(st.text(5));
  std::optional<std::string> related_text = BASE_TRY(st.opt_text(6));
  std::int64_t created = BASE_TRY(st.int64(7));
  Chart c;
  c.id = BASE_TRY(decode_id<ChartId>(id_text));
  c.contact_id = BASE_TRY(decode_id<ContactId>(contact_text));
  c.kind = BASE_TRY(quorin_model::from_json<ChartKind>(kind_text));
  c.birth_data = BASE_TRY(quorin_model::from_json<StoredBirthData>(birth_text));
  c.config = BASE_TRY(quorin_model::from_json<StoredChartConfig>(config_text));
  if (related_text) c.related_chart_id = BASE_TRY(decode_id<ChartId>(*related_text));
  c.label = std::move(label);
  c.created_at_ms = created;
  return c;
}

// Every caller must select the eight chart columns in row_to_chart's order, with the table's own
// column names.
StoreResult<std::vector<Chart>> query_charts(sqlite3* db, std::string_view sql, std::initializer_list<Param> params) {
  auto st = BASE_TRY(Statement::prepare(db, sql, params));
  return collect<Chart>(st, row_to_chart);
}

// Walks the string one code point at a time. A U+FFFD result that did not take exactly three bytes
// counts as a decoding failure. A genuine U+FFFD is three bytes in UTF-8, so that one case is
// accepted. An empty string is valid.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t c = base::next_code_point(s, i);
    if (c == 0xFFFD && i - start != 3) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and migration

StoreResult<Store> Store::open(const std::filesystem::path& path) {
  const std::string& name = path.native();
  // The C API reads the name up to its first nul, so a name with an embedded nul is refused rather
  // than cut short. For "a.db\0x" the error reports position 4.
  if (auto nul = name.find('\0'); nul != std::string::npos)
    return std::unexpected(
        StoreError::sqlite(SQLITE_MISUSE, "nul byte found in provided data at position: " + std::to_string(nul)));
  if (!valid_utf8(name))
    return std::unexpected(StoreError::sqlite(SQLITE_MISUSE, "invalid path: not valid UTF-8 text"));
  return open_name(name);
}

// ":memory:" gives a private, empty database tied to this one connection. Each call makes a new
// one, migrated exactly like a file.
StoreResult<Store> Store::in_memory() { return open_name(":memory:"); }

StoreResult<Store> Store::open_name(const std::string& name) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own per-connection locking; the Store's mutex serializes use of the
  // connection instead. URI lets names in the "file:" form carry options.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The handle can be non-null even on failure, and then it carries the detailed message.
    // Without a handle, only the generic text for the code is available. Either way the handle is
    // closed before returning.
    StoreError err = db ? sqlite_error(db) : StoreError::sqlite(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return std::unexpected(std::move(err));
  }
  // Turns on extended result codes, so errors carry the detailed code (a specific constraint kind,
  // for instance) rather than only the primary one.
  sqlite3_extended_result_codes(db, 1);
  // Waits up to 5000 milliseconds for another connection's lock before a statement fails with a
  // busy error.
  sqlite3_busy_timeout(db, 5000);
  auto inner = std::make_shared<Inner>();
  inner->db = db;
  Store store(std::move(inner));
  // On failure the last handle goes here and closes the connection.
  BASE_TRY(store.migrate());
  return store;
}

// Runs once, from open_name, before the Store reaches any caller. Every other method relies on the
// tables and on foreign-key enforcement it sets up.
StoreResult<void> Store::migrate() const {
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // Foreign-key enforcement is a setting of the connection, and has no effect inside a
  // transaction: first, on its own.
  BASE_TRY(execute(db, "PRAGMA foreign_keys = ON"));
  // Creates any missing tables and indexes, which is a no-op on reruns thanks to IF NOT EXISTS. It
  // then reads the file's version number and stamps files that have none.
  auto create_and_version = [&]() -> StoreResult<std::int32_t> {
    for (std::string_view sql : kSchema) BASE_TRY(execute(db, sql));
    std::int32_t version = 0;
    {
      // The read statement is scoped so it is finalized before the version is written and before
      // the transaction ends.
      auto st = BASE_TRY(Statement::prepare(db, "PRAGMA user_version", {}));
      bool row = BASE_TRY(st.step());
      // An empty result is treated as an error rather than as version 0.
      if (!row) return std::unexpected(StoreError::sqlite(SQLITE_ERROR, "Query returned no rows"));
      version = BASE_TRY(st.int32(0));
    }
    // 0 (or less) is a new or never-versioned file: the tables just made are version 1's.
    if (version <= 0) BASE_TRY(execute(db, "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)));
    // Returns the number found before stamping, so a new file reports 0 and passes the check
    // below.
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

// ---------------------------------------------------------------------------------------------
// Groups

StoreResult<std::vector<Group>> Store::list_groups(const std::optional<GroupId>& parent) const {
  // Ids are turned into text before the lock is taken, keeping the locked span short. "IS ?1"
  // rather than "= ?1" lets a NULL parameter match top-level groups, since "=" never matches NULL.
  // Results are ordered by sort_order, then by name ignoring case.
  std::optional<std::string> parent_text;
  if (parent) parent_text = parent->display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(),
                                        "SELECT id, parent_id, name, description, created_at_ms, sort_order FROM groups "
                                        "WHERE parent_id IS ?1 ORDER BY sort_order ASC, name COLLATE NOCASE ASC",
                                        {opt_text(parent_text)}));
  return collect<Group>(st, row_to_group);
}

StoreResult<Group> Store::create_group(const std::optional<GroupId>& parent, std::string_view name,
                                       const std::optional<std::string>& description) const {
  // The Group is built first, with a fresh id, the current time and sort_order 0. That same value
  // is returned after the insert, with no read-back. A parent that does not exist fails the
  // foreign key.
  Group g{GroupId::create(), parent, std::string(name), description, now_ms(), 0};
  std::string id_text = g.id.display();
  std::optional<std::string> parent_text;
  if (parent) parent_text = parent->display();
  Locked lk(*inner_);
  BASE_TRY(execute(lk.db(),
                   "INSERT INTO groups (id, parent_id, name, description, created_at_ms, sort_order) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   {std::string_view(id_text), opt_text(parent_text), std::string_view(g.name),
                    opt_text(g.description), g.created_at_ms, std::int64_t{0}}));
  return g;
}

// An id that matches no row changes nothing and still succeeds. The same holds for the other
// renames and moves.
StoreResult<void> Store::rename_group(const GroupId& id, std::string_view name) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE groups SET name = ?2 WHERE id = ?1", {std::string_view(id_text), name});
}

StoreResult<void> Store::move_group(const GroupId& id, const std::optional<GroupId>& new_parent) const {
  std::string id_text = id.display();
  std::optional<std::string> parent_text;
  if (new_parent) parent_text = new_parent->display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // The check and the move share one transaction, so no other connection can build a cycle
  // between them.
  return in_transaction(db, [&]() -> StoreResult<void> {
    // A null new parent makes the group top-level, which cannot create a cycle, so no check is
    // run.
    if (parent_text) {
      // UNION (not UNION ALL) ends even on links that already form a cycle.
      auto st = BASE_TRY(Statement::prepare(db,
                                            "WITH RECURSIVE descendants(id) AS ("
                                            "SELECT ?1 UNION SELECT g.id FROM groups g "
                                            "JOIN descendants d ON g.parent_id = d.id) "
                                            "SELECT 1 FROM descendants WHERE id = ?2",
                                            {std::string_view(id_text), std::string_view(*parent_text)}));
      // A row means the new parent is the group itself or one of its descendants. With B under A
      // and C under B, moving A under C walks A, B, C, finds C and refuses.
      bool inside = BASE_TRY(st.step());
      if (inside) return std::unexpected(StoreError(ModelError::group_own_ancestor(id)));
    }
    return execute(db, "UPDATE groups SET parent_id = ?2 WHERE id = ?1",
                   {std::string_view(id_text), opt_text(parent_text)});
  });
}

// Child groups are removed by ON DELETE CASCADE. Contacts of the deleted groups stay and have
// group_id set to NULL. An unknown id deletes nothing and succeeds.
StoreResult<void> Store::delete_group(const GroupId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  return in_transaction(db, [&] { return execute(db, "DELETE FROM groups WHERE id = ?1", {std::string_view(id_text)}); });
}

// ---------------------------------------------------------------------------------------------
// Contacts

StoreResult<std::vector<Contact>> Store::list_contacts(const std::optional<GroupId>& group) const {
  // As with groups, "IS ?1" with no group selects the ungrouped contacts. Results are ordered by
  // name ignoring case.
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(),
                                        "SELECT id, group_id, name, notes, created_at_ms FROM contacts "
                                        "WHERE group_id IS ?1 ORDER BY name COLLATE NOCASE ASC",
                                        {opt_text(group_text)}));
  return collect<Contact>(st, row_to_contact);
}

StoreResult<Contact> Store::create_contact(const std::optional<GroupId>& group, std::string_view name,
                                           const std::optional<std::string>& notes) const {
  // The Contact is built with a fresh id and the current time, and returned as it was inserted. A
  // group that does not exist fails the foreign key.
  Contact c{ContactId::create(), group, std::string(name), notes, now_ms()};
  std::string id_text = c.id.display();
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  BASE_TRY(execute(lk.db(),
                   "INSERT INTO contacts (id, group_id, name, notes, created_at_ms) VALUES (?1, ?2, ?3, ?4, ?5)",
                   {std::string_view(id_text), opt_text(group_text), std::string_view(c.name), opt_text(c.notes),
                    c.created_at_ms}));
  return c;
}

StoreResult<void> Store::rename_contact(const ContactId& id, std::string_view name) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE contacts SET name = ?2 WHERE id = ?1", {std::string_view(id_text), name});
}

// No group makes the contact ungrouped. A group id that does not exist fails the foreign key.
StoreResult<void> Store::move_contact(const ContactId& id, const std::optional<GroupId>& group) const {
  std::string id_text = id.display();
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE contacts SET group_id = ?2 WHERE id = ?1",
                 {std::string_view(id_text), opt_text(group_text)});
}

// The contact's charts go by cascade, and their module states with them. Charts that named one of
// those charts as related keep existing with related_chart_id set to NULL.
StoreResult<void> Store::delete_contact(const ContactId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  return in_transaction(db,
                        [&] { return execute(db, "DELETE FROM contacts WHERE id = ?1", {std::string_view(id_text)}); });
}

// ---------------------------------------------------------------------------------------------
// Charts

StoreResult<std::vector<Chart>> Store::list_charts(const ContactId& contact) const {
  // Charts of one contact, oldest first.
  std::string contact_text = contact.display();
  Locked lk(*inner_);
  return query_charts(lk.db(),
                      "SELECT id, contact_id, kind, label, birth_data_json, config_json, related_chart_id, "
                      "created_at_ms FROM charts WHERE contact_id = ?1 ORDER BY created_at_ms ASC",
                      {std::string_view(contact_text)});
}

// Every chart in the store, ordered by label ignoring case.
StoreResult<std::vector<Chart>> Store::list_all_charts() const {
  Locked lk(*inner_);
  return query_charts(lk.db(),
                      "SELECT id, contact_id, kind, label, birth_data_json, config_json, related_chart_id, "
                      "created_at_ms FROM charts ORDER BY label COLLATE NOCASE ASC",
                      {});
}

// Charts of contacts in the group or in any group below it. Ungrouped contacts never match,
// because NULL is never IN the set.
StoreResult<std::vector<Chart>> Store::charts_under_group(const GroupId& group) const {
  std::string group_text = group.display();
  Locked lk(*inner_);
  // UNION (not UNION ALL): a cycle in the group links would otherwise never end.
  return query_charts(lk.db(),
                      "WITH RECURSIVE descendants(id) AS ("
                      "SELECT ?1 UNION SELECT g.id FROM groups g JOIN descendants d ON g.parent_id = d.id) "
                      "SELECT c.id, c.contact_id, c.kind, c.label, c.birth_data_json, c.config_json, "
                      "c.related_chart_id, c.created_at_ms FROM charts c "
                      "JOIN contacts ct ON ct.id = c.contact_id WHERE ct.group_id IN descendants "
                      "ORDER BY c.created_at_ms ASC",
                      {std::string_view(group_text)});
}

StoreResult<Chart> Store::get_chart(const ChartId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(),
                                        "SELECT id, contact_id, kind, label, birth_data_json, config_json, "
                                        "related_chart_id, created_at_ms FROM charts WHERE id = ?1",
                                        {std::string_view(id_text)}));
  bool row = BASE_TRY(st.step());
  // A missing chart becomes a not_found error whose text names the id.
  if (!row) return std::unexpected(StoreError::not_found("chart " + id_text));
  // id is the primary key, so at most one row comes back and the statement is not stepped again.
  return row_to_chart(st);
}

StoreResult<Chart> Store::create_chart(const ContactId& contact, ChartKind kind, std::string_view label,
                                       const StoredBirthData& birth_data, const StoredChartConfig& config,
                                       const std::optional<ChartId>& related) const {
  Chart c{ChartId::create(), contact, kind, std::string(label), birth_data, config, related, now_ms()};
  // The chart's own checks run before the lock is taken and before any JSON is made, so a refused
  // chart never reaches the database.
  BASE_TRY(c.validate());
  BASE_TRY(c.birth_data.check_finite());
  std::string id_text = c.id.display();
  std::string contact_text = contact.display();
  std::optional<std::string> related_text;
  if (related) related_text = related->display();
  Locked lk(*inner_);
  std::string kind_json = quorin_model::to_json(kind);
  std::string birth_json = quorin_model::to_json(c.birth_data);
  std::string config_json = quorin_model::to_json(c.config);
  // The kind goes in as its JSON text, which row_to_chart reads back with from_json. A missing
  // contact or related chart fails the foreign key.
  BASE_TRY(execute(lk.db(),
                   "INSERT INTO charts (id, contact_id, kind, label, birth_data_json, config_json, related_chart_id, "
                   "created_at_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                   {std::string_view(id_text), std::string_view(contact_text), std::string_view(kind_json),
                    std::string_view(c.label), std::string_view(birth_json), std::string_view(config_json),
                    opt_text(related_text), c.created_at_ms}));
  return c;
}

StoreResult<void> Store::update_chart(const ChartId& id, std::string_view label, const StoredBirthData& birth_data,
                                      const StoredChartConfig& config) const {
  // The same coordinates check as on creation: a stored chart the engine refuses would be lost.
  BASE_TRY(quorin_model::validate_coordinates(birth_data));
  BASE_TRY(birth_data.check_finite());
  std::string id_text = id.display();
  Locked lk(*inner_);
  std::string birth_json = quorin_model::to_json(birth_data);
  std::string config_json = quorin_model::to_json(config);
  // Only the label and the two payloads change; the kind, contact, relation and creation time
  // stay. An unknown id changes nothing and succeeds.
  return execute(lk.db(), "UPDATE charts SET label = ?2, birth_data_json = ?3, config_json = ?4 WHERE id = ?1",
                 {std::string_view(id_text), label, std::string_view(birth_json), std::string_view(config_json)});
}

StoreResult<void> Store::rename_chart(const ChartId& id, std::string_view label) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE charts SET label = ?2 WHERE id = ?1", {std::string_view(id_text), label});
}

// The chart's module states go by cascade. Charts that point to it as related keep existing with
// related_chart_id set to NULL.
StoreResult<void> Store::delete_chart(const ChartId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  return in_transaction(db, [&] { return execute(db, "DELETE FROM charts WHERE id = ?1", {std::string_view(id_text)}); });
}

// ---------------------------------------------------------------------------------------------
// Module states and settings

StoreResult<std::vector<ModuleState>> Store::list_module_states(const ChartId& chart) const {
  std::string chart_text = chart.display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(
      lk.db(), "SELECT chart_id, module_id, enabled, config_json FROM module_state WHERE chart_id = ?1",
      {std::string_view(chart_text)}));
  return collect<ModuleState>(st, [](const Statement& row) -> StoreResult<ModuleState> {
    std::string id_text = BASE_TRY(row.text(0));
    std::string module_id = BASE_TRY(row.text(1));
    // Read as a strict integer; any nonzero value counts as enabled.
    std::int32_t enabled = BASE_TRY(row.int32(2));
    std::string config_text = BASE_TRY(row.text(3));
    ModuleState m;
    // A chart id that does not decode fails the whole list.
    m.chart_id = BASE_TRY(decode_id<ChartId>(id_text));
    m.module_id = std::move(module_id);
    m.enabled = enabled != 0;
    // A cell that is not JSON reads as null.
    auto parsed = base::json::parse(config_text);
    if (parsed) m.config_json = std::move(*parsed);
    return m;
  });
}

// Keeps one row per chart and module pair: a new pair is inserted, and an existing one has enabled
// and config replaced. enabled is stored as 1 or 0, and a chart that does not exist fails the
// foreign key.
StoreResult<void> Store::upsert_module_state(const ModuleState& state) const {
  std::string chart_text = state.chart_id.display();
  std::string config_text = base::json::to_string(state.config_json);
  Locked lk(*inner_);
  return execute(lk.db(),
                 "INSERT INTO module_state (chart_id, module_id, enabled, config_json) VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT(chart_id, module_id) DO UPDATE SET enabled = excluded.enabled, "
                 "config_json = excluded.config_json",
                 {std::string_view(chart_text), std::string_view(state.module_id),
                  std::int64_t{state.enabled ? 1 : 0}, std::string_view(config_text)});
}

// A missing key gives nullopt rather than an error. A stored value must be TEXT, or the read fails
// with a type error.
StoreResult<std::optional<std::string>> Store::get_setting(std::string_view key) const {
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(), "SELECT value FROM settings WHERE key = ?1", {key}));
  bool row = BASE_TRY(st.step());
  if (!row) return std::nullopt;
  return BASE_TRY(st.text(0));
}

// Inserts the key, or replaces its value if it already exists, in one statement.
StoreResult<void> Store::set_setting(std::string_view key, std::string_view value) const {
  Locked lk(*inner_);
  return execute(lk.db(),
                 "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 {key, value});
}

}  // namespace quorin_store
