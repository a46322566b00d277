/*
 * Tests a SQLite-backed Store two ways: through its public calls, and through Raw, a second plain
 * sqlite3 connection on the same file that reads, rewrites or damages rows behind the store's
 * back. The StoreTest fixture opens a fresh store in a temporary directory for each test and
 * offers helpers that create groups, contacts and charts. Raw::dump captures every table, so a
 * test can show that a refused or failed operation left the file unchanged. The tests cover the
 * version-one schema, the rules for opening files, list ordering, cascades on delete, rollback
 * after an injected trigger failure, decoding errors, concurrent use from threads and from another
 * connection, and survival of a writer killed with SIGKILL.
 */
#include "quorin_store/store.hpp"
#include "quorin_model/json.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base_testing/temp_dir.hpp"

namespace fs = std::filesystem;
namespace qm = quorin_model;
using quorin_store::Store;
using quorin_store::StoreError;

namespace {

using base_testing::TempDir;

// A second, plain connection to look at (or damage) the file behind the store's back.
struct Raw {
  // Connection handle owned by this object: the constructor opens it and the destructor closes it.
  sqlite3* db = nullptr;
  explicit Raw(const fs::path& p) {
    // A failed open is recorded as a test failure but does not stop the test; the later calls on
    // this object then report their own failures.
    EXPECT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // Makes this connection wait up to 5000 ms on a lock held by the store's connection instead of
    // failing with a busy error at once.
    sqlite3_busy_timeout(db, 5000);
  }
  ~Raw() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The failure message carries both the statement and sqlite's own error text; err is freed
    // afterwards whether or not it was set.
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    // If prepare failed, st stays null, so the loop is skipped and an empty result is returned.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // Every column is read as text, so integers come back in decimal form, such as "1" for
        // user_version.
        auto* t = sqlite3_column_text(st, c);
        // A NULL cell becomes the literal text NULL, so tests can compare it as a string, as the
        // related_chart_id check does.
        row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  std::string one(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() ? "<none>" : r[0][0];
  }
  // Every row of every table, to compare the whole database before and after.
  std::string dump() {
    std::string out;
    // The fixed table list and rowid order make the text deterministic: two dumps are equal only
    // when every row of these five tables matches cell for cell.
    for (const char* t : {"groups", "contacts", "charts", "module_state", "settings"}) {
      out += std::string(t) + ":";
      for (const auto& row : rows(std::string("SELECT * FROM ") + t + " ORDER BY rowid")) {
        for (const auto& cell : row) out += cell + "|";
        out += ";";
      }
      out += "\n";
    }
    return out;
  }
};

// Birth data for every chart these tests make; an offset of -300 minutes is five hours behind UTC,
// and the latitude lies inside the range the store checks.
qm::StoredBirthData lima() {
  qm::StoredBirthData b;
  b.year = 1990;
  b.month = 6;
  b.day = 21;
  b.hour = 12;
  b.tz_offset_minutes = -300;
  b.latitude_deg = -12.0464;
  b.longitude_deg = -77.0428;
  b.birthplace_label = "Lima";
  return b;
}

// The error text of a result that is expected to fail.
template <class R>
std::string err(const R& r) {
  // Returns the marker "<succeeded>" for a value, so a call that unexpectedly succeeds shows up as
  // a mismatched string instead of an error being read that is not there.
  return r.has_value() ? std::string("<succeeded>") : r.error().display();
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own database file inside a fresh temporary directory, so no test sees
    // another's rows.
    path_ = dir_.path() / "quorin.db";
    auto s = Store::open(path_);
    // ASSERT ends the test here, so no test body runs with store_ left empty.
    ASSERT_TRUE(s.has_value()) << s.error().display();
    store_.emplace(*s);
  }
  // Every store call in the fixture goes through a const reference, so each operation the tests
  // use must be callable on a const Store.
  const Store& s() { return *store_; }

  qm::Contact contact(const std::string& name, std::optional<qm::GroupId> group = std::nullopt) {
    // Creates the contact with no notes, in the given group or in none; a failure is recorded but
    // the test goes on.
    auto c = s().create_contact(group, name, std::nullopt);
    EXPECT_TRUE(c.has_value()) << c.error().display();
    return *c;
  }
  qm::Group group(const std::string& name, std::optional<qm::GroupId> parent = std::nullopt) {
    auto g = s().create_group(parent, name, std::nullopt);
    EXPECT_TRUE(g.has_value()) << g.error().display();
    return *g;
  }
  qm::Chart chart(const qm::ContactId& owner, const std::string& label,
                  std::optional<qm::ChartId> related = std::nullopt, qm::ChartKind kind = qm::ChartKind::Natal) {
    // Charts made here always carry lima() birth data and the default configuration; related is
    // only passed for kinds that refer to another chart.
    auto c = s().create_chart(owner, kind, label, lima(), qm::StoredChartConfig::defaults(), related);
    EXPECT_TRUE(c.has_value()) << c.error().display();
    return *c;
  }

  TempDir dir_;
  fs::path path_;
  // Optional, so a test can close the store with reset() and then reopen the same file.
  std::optional<Store> store_;
};

std::vector<std::string> names_of(const auto& records) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    // Charts are named by label, and groups and contacts by name; the requires expression picks
    // the member at compile time.
    if constexpr (requires { r.label; })
      out.push_back(r.label);
    else
      out.push_back(r.name);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Opening and schema

TEST_F(StoreTest, NewFileGetsTheVersionOneSchema) {
  Raw raw(path_);
  // The store records its schema version in user_version, and a new file must read 1.
  EXPECT_EQ(raw.one("PRAGMA user_version"), "1");
  auto list = [&](const char* type) {
    std::vector<std::string> out;
    // Lists names of tables or indexes, leaving out sqlite's internal ones whose names begin with
    // sqlite_.
    for (auto& r : raw.rows(std::string("SELECT name FROM sqlite_master WHERE type = '") + type +
                            "' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
      out.push_back(r[0]);
    return out;
  };
  EXPECT_EQ(list("table"), (std::vector<std::string>{"charts", "contacts", "groups", "module_state", "settings"}));
  EXPECT_EQ(list("index"), (std::vector<std::string>{"idx_charts_contact", "idx_contacts_group", "idx_groups_parent"}));
  // Each index covers exactly the one column named here.
  EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_index_info('idx_groups_parent')"), "parent_id");
  EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_index_info('idx_contacts_group')"), "group_id");
  EXPECT_EQ(raw.one("SELECT group_concat(name) FROM pragma_index_info('idx_charts_contact')"), "contact_id");

  // Columns: name, declared type, NOT NULL, default, primary-key position.
  auto columns = [&](const char* table) {
    std::string out;
    // Each column becomes "name type notnull default pk"; for example, "sort_order INTEGER 1 0 0"
    // is a NOT NULL integer that defaults to 0 and is not part of the key.
    for (auto& r : raw.rows(std::string("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('") +
                            table + "')"))
      out += r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " + r[4] + "; ";
    return out;
  };
  // The id columns show 0 for NOT NULL because a TEXT primary key in SQLite does not imply NOT
  // NULL.
  EXPECT_EQ(columns("groups"),
            "id TEXT 0 NULL 1; parent_id TEXT 0 NULL 0; name TEXT 1 NULL 0; description TEXT 0 NULL 0; "
            "created_at_ms INTEGER 1 NULL 0; sort_order INTEGER 1 0 0; ");
  EXPECT_EQ(columns("contacts"),
            "id TEXT 0 NULL 1; group_id TEXT 0 NULL 0; name TEXT 1 NULL 0; notes TEXT 0 NULL 0; "
            "created_at_ms INTEGER 1 NULL 0; ");
  EXPECT_EQ(columns("charts"),
            "id TEXT 0 NULL 1; contact_id TEXT 1 NULL 0; kind TEXT 1 NULL 0; label TEXT 1 NULL 0; "
            "birth_data_json TEXT 1 NULL 0; config_json TEXT 1 NULL 0; related_chart_id TEXT 0 NULL 0; "
            "created_at_ms INTEGER 1 NULL 0; ");
  // module_state is keyed on the pair chart_id (position 1) and module_id (position 2), and its
  // config defaults to the SQL literal '{}', quotes included.
  EXPECT_EQ(columns("module_state"),
            "chart_id TEXT 1 NULL 1; module_id TEXT 1 NULL 2; enabled INTEGER 1 0 0; config_json TEXT 1 '{}' 0; ");
  EXPECT_EQ(columns("settings"), "key TEXT 0 NULL 1; value TEXT 1 NULL 0; ");

  auto foreign_keys = [&](const char* table) {
    std::string out;
    for (auto& r :
         raw.rows(std::string("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list('") + table +
                  "')"))
      out += r[0] + "->" + r[1] + "." + r[2] + " " + r[3] + "; ";
    return out;
  };
  // The delete actions mean that removing a group removes its child groups and ungroups its
  // contacts, removing a contact removes its charts, and removing a chart removes its module
  // states and clears links from charts related to it.
  EXPECT_EQ(foreign_keys("groups"), "parent_id->groups.id CASCADE; ");
  EXPECT_EQ(foreign_keys("contacts"), "group_id->groups.id SET NULL; ");
  EXPECT_EQ(foreign_keys("charts"), "related_chart_id->charts.id SET NULL; contact_id->contacts.id CASCADE; ");
  EXPECT_EQ(foreign_keys("module_state"), "chart_id->charts.id CASCADE; ");
}

TEST_F(StoreTest, ReopeningKeepsEverything) {
  auto c = contact("Ana");
  // Closes the store, so that the dump and the reopening see the file as the store left it.
  store_.reset();
  std::string before = Raw(path_).dump();
  auto again = Store::open(path_);
  ASSERT_TRUE(again.has_value()) << again.error().display();
  // Reopening an existing version-one file must not alter any row.
  EXPECT_EQ(Raw(path_).dump(), before);
  EXPECT_EQ(Raw(path_).one("PRAGMA user_version"), "1");
  EXPECT_EQ(again->list_contacts(std::nullopt)->at(0).id, c.id);
}

TEST_F(StoreTest, FileUrisAreHonouredAndAReadOnlyLibraryOpens) {
  auto c = contact("Ana");
  // A sqlite URI with mode=ro is passed through, so the store opens read-only and reading still
  // works.
  auto ro = Store::open("file:" + path_.string() + "?mode=ro");
  ASSERT_TRUE(ro.has_value()) << ro.error().display();
  EXPECT_EQ(ro->list_contacts(std::nullopt).value().at(0).id, c.id);
  // A write through the read-only store fails with sqlite's error text behind the prefix "sqlite:
  // ".
  EXPECT_EQ(err(ro->set_setting("k", "v")), "sqlite: attempt to write a readonly database");
}

TEST(StoreOpen, UnversionedFilesAreAdoptedAndNewerOnesRefused) {
  TempDir dir;
  // Both 0 and a negative version count as not yet versioned: the store keeps the existing
  // settings row and raises the version to 1.
  for (int version : {0, -3}) {
    fs::path p = dir.path() / ("v" + std::to_string(version) + ".db");
    {
      Raw raw(p);
      // The pre-existing settings table has the same columns as the version-one schema.
      raw.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
      raw.exec("INSERT INTO settings VALUES ('k', 'v')");
      raw.exec("PRAGMA user_version = " + std::to_string(version));
    }
    auto s = Store::open(p);
    ASSERT_TRUE(s.has_value()) << s.error().display();
    EXPECT_EQ(s->get_setting("k").value(), "v");
    EXPECT_EQ(Raw(p).one("PRAGMA user_version"), "1");
  }

  fs::path newer = dir.path() / "v2.db";
  {
    Raw raw(newer);
    raw.exec("CREATE TABLE groups (id TEXT PRIMARY KEY, parent_id TEXT, name TEXT NOT NULL, extra TEXT)");
    raw.exec("INSERT INTO groups VALUES ('g', NULL, 'n', 'x')");
    raw.exec("PRAGMA user_version = 2");
  }
  auto s = Store::open(newer);
  ASSERT_FALSE(s.has_value());
  // A file marked 2 is newer than this code's version 1, so open fails with a SchemaDowngrade
  // error whose found field holds the file's version.
  EXPECT_EQ(s.error().display(), "schema downgrade: db is at v2, code expects v1");
  ASSERT_NE(s.error().get_if<StoreError::SchemaDowngrade>(), nullptr);
  EXPECT_EQ(s.error().get_if<StoreError::SchemaDowngrade>()->found, 2);
  Raw raw(newer);
  // The refused file keeps its version number and its extra column and value.
  EXPECT_EQ(raw.one("PRAGMA user_version"), "2");
  EXPECT_EQ(raw.one("SELECT extra FROM groups"), "x");
  EXPECT_EQ(raw.one("SELECT count(*) FROM sqlite_master WHERE name IN "
                    "('contacts', 'charts', 'module_state', 'settings')"),
            "4");
}

TEST(StoreOpen, UnusablePathsAndFilesGiveSqliteErrors) {
  TempDir dir;
  fs::path junk = dir.path() / "junk.db";
  // 4096 bytes of 'x' do not form an sqlite database, so opening must fail, and the size check
  // below shows the file was not rewritten.
  std::ofstream(junk) << std::string(4096, 'x');
  // The paths that must fail are the junk file, a folder that does not exist, a name with a 0xFF
  // byte, and a 13-character name with a NUL byte at index 3.
  std::vector<fs::path> bad = {junk, dir.path() / "missing-folder" / "q.db", dir.path() / "bad\xFFname.db",
                               fs::path(std::string("nul\0inside.db", 13))};
  for (const fs::path& p : bad) {
    auto s = Store::open(p);
    ASSERT_FALSE(s.has_value()) << p;
    EXPECT_NE(s.error().get_if<StoreError::Sqlite>(), nullptr) << s.error().display();
    // rfind with start 0 can only match at position 0, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(s.error().display().rfind("sqlite: ", 0), 0u) << s.error().display();
  }
  // The foreign file is left as it was.
  EXPECT_EQ(fs::file_size(junk), 4096u);
}

TEST(StoreOpen, InMemoryStoresAreSeparateAndShareAcrossCopies) {
  // Two in_memory calls give two independent databases, while a copy of a handle sees its source's
  // writes.
  auto a = Store::in_memory().value();
  auto b = Store::in_memory().value();
  Store a2 = a;
  ASSERT_TRUE(a.set_setting("k", "1").has_value());
  EXPECT_EQ(a2.get_setting("k").value(), "1");
  EXPECT_FALSE(b.get_setting("k").value().has_value());
}

// ---------------------------------------------------------------------------------------------
// Groups and contacts

TEST_F(StoreTest, GroupsListByOrderThenNameIgnoringAsciiCase) {
  // A new group starts at sort_order 0 with no parent.
  auto beta = group("beta");
  auto alpha = group("Alpha");
  EXPECT_EQ(beta.sort_order, 0);
  EXPECT_FALSE(beta.parent_id.has_value());
  EXPECT_EQ(names_of(s().list_groups(std::nullopt).value()), (std::vector<std::string>{"Alpha", "beta"}));
  auto zed = group("zed");
  // Lowering zed's sort_order to -1 behind the store's back puts it ahead of names that would
  // otherwise sort before it.
  Raw(path_).exec("UPDATE groups SET sort_order = -1 WHERE id = '" + zed.id.display() + "'");
  EXPECT_EQ(names_of(s().list_groups(std::nullopt).value()), (std::vector<std::string>{"zed", "Alpha", "beta"}));

  // list_groups with an id returns that group's direct children; with nullopt it returns the
  // top-level groups.
  auto child = s().create_group(alpha.id, "child", std::string("notes")).value();
  auto children = s().list_groups(alpha.id).value();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], child);
  ASSERT_TRUE(s().rename_group(child.id, "renamed").has_value());
  // Moving to nullopt makes the group top-level, which gives four roots.
  ASSERT_TRUE(s().move_group(child.id, std::nullopt).has_value());
  EXPECT_TRUE(s().list_groups(alpha.id)->empty());
  EXPECT_EQ(s().list_groups(std::nullopt)->size(), 4u);
  // Absent ids change nothing and do not fail.
  EXPECT_TRUE(s().rename_group(qm::GroupId::create(), "x").has_value());
  EXPECT_TRUE(s().delete_group(qm::GroupId::create()).has_value());
}

TEST_F(StoreTest, ReferencesToAbsentRowsFailAndWriteNothing) {
  auto g = group("g");
  auto c = contact("c");
  auto ch = chart(c.id, "natal");
  std::string before = Raw(path_).dump();
  auto ghost_group = qm::GroupId::create();
  // Each refused write reports sqlite's foreign-key error, and the dump comparison after the calls
  // shows that none of them wrote a row.
  auto check = [&](const auto& r) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), "sqlite: FOREIGN KEY constraint failed");
  };
  check(s().create_group(ghost_group, "x", std::nullopt));
  check(s().move_group(g.id, ghost_group));
  check(s().create_contact(ghost_group, "x", std::nullopt));
  check(s().move_contact(c.id, ghost_group));
  // Both an unknown owner contact and an unknown related chart are refused.
  check(s().create_chart(qm::ContactId::create(), qm::ChartKind::Natal, "x", lima(), {}, std::nullopt));
  check(s().create_chart(c.id, qm::ChartKind::Synastry, "x", lima(), {}, qm::ChartId::create()));
  EXPECT_EQ(Raw(path_).dump(), before);
  (void)ch;
}

TEST_F(StoreTest, ContactsWithoutGroupSortCaseInsensitively) {
  auto g = group("g");
  contact("bob");
  contact("Carla");
  contact("alba");
  auto filed = contact("Aaron", g.id);
  // Only ungrouped contacts are listed, so Aaron in g is absent; case is ignored, so Carla follows
  // bob even though 'C' precedes 'b' in byte order.
  EXPECT_EQ(names_of(s().list_contacts(std::nullopt).value()), (std::vector<std::string>{"alba", "bob", "Carla"}));
  EXPECT_EQ(s().list_contacts(g.id).value(), std::vector<qm::Contact>{filed});
  ASSERT_TRUE(s().move_contact(filed.id, std::nullopt).has_value());
  ASSERT_TRUE(s().rename_contact(filed.id, "zoe").has_value());
  EXPECT_EQ(names_of(s().list_contacts(std::nullopt).value()),
            (std::vector<std::string>{"alba", "bob", "Carla", "zoe"}));
  EXPECT_TRUE(s().list_contacts(g.id)->empty());
}

TEST_F(StoreTest, MoveGroupRefusesCyclesAndLeavesTheTree) {
  auto a = group("a");
  auto b = group("b", a.id);
  auto c = group("c", b.id);
  auto other = group("other");
  std::string before = Raw(path_).dump();
  // Moving a under itself, its child b or its grandchild c would form a cycle; each move is
  // refused with a ModelInvariant error naming a.
  for (const auto& target : {a, b, c}) {
    auto r = s().move_group(a.id, target.id);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), "model invariant: group " + a.id.display() + " no puede ser su propio ancestro");
    ASSERT_NE(r.error().get_if<StoreError::ModelInvariant>(), nullptr);
  }
  EXPECT_EQ(Raw(path_).dump(), before);
  // A move elsewhere in the forest is fine, also of a subtree under a sibling.
  ASSERT_TRUE(s().move_group(b.id, other.id).has_value());
  ASSERT_TRUE(s().move_group(a.id, c.id).has_value());  // c left a's subtree with b
  EXPECT_EQ(s().list_groups(c.id).value().at(0).id, a.id);
}

// ---------------------------------------------------------------------------------------------
// Charts

TEST_F(StoreTest, ChartsRoundTripWithTheirColumnForms) {
  auto c = contact("Ana");
  qm::StoredChartConfig cfg;
  // Non-default config values, so the round trip checks more than the defaults.
  cfg.house_system = qm::HouseSystem::WholeSign;
  cfg.bodies = {"sun", "moon"};
  auto created = s().create_chart(c.id, qm::ChartKind::Natal, "Ana natal", lima(), cfg, std::nullopt);
  ASSERT_TRUE(created.has_value()) << created.error().display();
  // created_at_ms is filled in by the store, and a zero or seconds-scale value stays below this
  // bound.
  EXPECT_GT(created->created_at_ms, 1600000000000);
  EXPECT_EQ(s().get_chart(created->id).value(), *created);

  Raw raw(path_);
  auto row = raw.rows("SELECT kind, birth_data_json, config_json, related_chart_id FROM charts")[0];
  // kind is stored as a JSON string with its quotes, birth data and config as the compact JSON of
  // qm::to_json with no spaces, and an absent related chart as NULL.
  EXPECT_EQ(row[0], "\"natal\"");
  EXPECT_EQ(row[1], qm::to_json(lima()));
  EXPECT_EQ(row[1].find(' '), std::string::npos);
  EXPECT_EQ(row[2], qm::to_json(cfg));
  EXPECT_EQ(row[3], "NULL");

  auto syn = chart(c.id, "syn", created->id, qm::ChartKind::Synastry);
  EXPECT_EQ(s().get_chart(syn.id)->related_chart_id, created->id);
  // A Synastry chart stores its kind as the JSON string "synastry" and reads back its link to the
  // natal chart.
  EXPECT_EQ(raw.one("SELECT kind FROM charts WHERE id = '" + syn.id.display() + "'"), "\"synastry\"");
}

TEST_F(StoreTest, ChartListsAreOrdered) {
  auto a = contact("a");
  auto b = contact("b");
  auto c1 = chart(a.id, "beta");
  auto c2 = chart(a.id, "Alpha");
  auto c3 = chart(b.id, "gamma");
  Raw raw(path_);
  // Setting the times to 300 and 100 makes Alpha older than beta, the opposite of the order in
  // which they were created.
  raw.exec("UPDATE charts SET created_at_ms = 300 WHERE id = '" + c1.id.display() + "'");
  raw.exec("UPDATE charts SET created_at_ms = 100 WHERE id = '" + c2.id.display() + "'");
  EXPECT_EQ(names_of(s().list_charts(a.id).value()), (std::vector<std::string>{"Alpha", "beta"}));
  EXPECT_EQ(names_of(s().list_all_charts().value()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  // An unknown contact gives an empty list, not an error.
  EXPECT_TRUE(s().list_charts(qm::ContactId::create())->empty());
  (void)c3;
}

TEST_F(StoreTest, InvalidChartsAreRefusedBeforeAnythingIsWritten) {
  auto c = contact("c");
  auto ok = chart(c.id, "ok");
  std::string before = Raw(path_).dump();
  // Returns a copy of lima() with one field changed by the given function.
  auto bad = [](auto change) {
    auto b = lima();
    change(b);
    return b;
  };
  struct Case {
    qm::ChartKind kind;
    qm::StoredBirthData birth;
    const char* error;
  } create_cases[] = {
      {qm::ChartKind::Synastry, lima(), "model invariant: chart Synastry requiere related_chart_id pero recibió None"},
      {qm::ChartKind::Natal, bad([](auto& b) { b.latitude_deg = 91; }),
       "model invariant: invalid field latitude_deg: 91 fuera de [-90, 90]"},
      {qm::ChartKind::Natal, bad([](auto& b) { b.second = NAN; }),
       "model invariant: invalid field second: NaN no es finito"},
      {qm::ChartKind::Natal, bad([](auto& b) { b.altitude_m = -INFINITY; }),
       "model invariant: invalid field altitude_m: -inf no es finito"},
  };
  // Covers Synastry without a related id, latitude above 90, and NaN and negative infinity in
  // number fields; each must fail with exactly the listed message.
  for (const auto& k : create_cases) {
    auto r = s().create_chart(c.id, k.kind, "x", k.birth, {}, std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), k.error);
  }
  // Unary + turns each captureless lambda into a plain function pointer, so the braced list has
  // one element type.
  for (auto change :
       {+[](qm::StoredBirthData& b) { b.latitude_deg = 91; }, +[](qm::StoredBirthData& b) { b.longitude_deg = NAN; },
        +[](qm::StoredBirthData& b) { b.second = INFINITY; }}) {
    auto r = s().update_chart(ok.id, "changed", bad(change), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().get_if<StoreError::ModelInvariant>(), nullptr) << r.error().display();
  }
  // Validation happens before any write: the dump is unchanged and the original chart still reads.
  EXPECT_EQ(Raw(path_).dump(), before);
  // The library still reads whole.
  EXPECT_EQ(s().list_all_charts()->size(), 1u);
}

TEST_F(StoreTest, UpdateRenameDeleteAndNotFound) {
  auto c = contact("c");
  auto ch = chart(c.id, "old");
  auto b = lima();
  b.hour = 3;
  b.subject_name = "Ana";
  qm::StoredChartConfig cfg;
  cfg.zodiac = qm::Zodiac::Sidereal;
  // update_chart replaces label, birth data and config together.
  ASSERT_TRUE(s().update_chart(ch.id, "new", b, cfg).has_value());
  auto got = s().get_chart(ch.id).value();
  EXPECT_EQ(got.label, "new");
  EXPECT_EQ(got.birth_data, b);
  EXPECT_EQ(got.config, cfg);
  // The update keeps the creation time and the kind of the chart.
  EXPECT_EQ(got.created_at_ms, ch.created_at_ms);
  EXPECT_EQ(got.kind, ch.kind);
  // An empty label is accepted.
  ASSERT_TRUE(s().rename_chart(ch.id, "").has_value());
  EXPECT_EQ(s().get_chart(ch.id)->label, "");
  EXPECT_TRUE(s().rename_chart(qm::ChartId::create(), "x").has_value());
  ASSERT_TRUE(s().delete_chart(ch.id).has_value());
  auto gone = s().get_chart(ch.id);
  ASSERT_FALSE(gone.has_value());
  // Reading a deleted chart fails with NotFound instead of returning an empty value.
  EXPECT_EQ(gone.error().display(), "not found: chart " + ch.id.display());
  EXPECT_NE(gone.error().get_if<StoreError::NotFound>(), nullptr);
}

TEST_F(StoreTest, StoredDataThatCannotBeDecodedFailsTheWholeList) {
  auto g = group("g");
  auto c = contact("c");
  auto ch = chart(c.id, "x");
  Raw raw(path_);
  std::string gid = g.id.display(), cid = ch.id.display();
  // Each case damages one column through Raw, calls a store read that decodes it, and expects that
  // whole call to fail with the given error.
  struct Case {
    std::string damage, undo;
    std::function<std::string()> call;
    std::string error;
  } cases[] = {
      {"UPDATE groups SET id = substr(id, 2) WHERE id = '" + gid + "'",
       "UPDATE groups SET id = '" + gid + "' WHERE id = substr('" + gid + "', 2)",
       [&] { return err(s().list_groups(std::nullopt)); }, "sqlite: invalid length"},
      {"UPDATE groups SET sort_order = 4294967296", "UPDATE groups SET sort_order = 0",
       [&] { return err(s().list_groups(std::nullopt)); }, "sqlite: Integer 4294967296 out of range at index 5"},
      {"UPDATE groups SET name = x'41'", "UPDATE groups SET name = 'g'",
       [&] { return err(s().list_groups(std::nullopt)); }, "sqlite: Invalid column type Blob at index: 2, name: name"},
      {"UPDATE contacts SET id = 'IIIIIIIIIIIIIIIIIIIIIIIIII'", "",
       [&] { return err(s().list_contacts(std::nullopt)); }, "sqlite: invalid character"},
      {"UPDATE charts SET id = substr(id, 2)", "UPDATE charts SET id = '" + cid + "'",
       [&] { return err(s().list_all_charts()); }, "ulid decode: invalid length"},
      {"UPDATE charts SET kind = 'natal'", "UPDATE charts SET kind = '\"natal\"'",
       [&] { return err(s().list_all_charts()).substr(0, 6); }, "json: "},
      {"UPDATE charts SET kind = '\"Natal\"'", "UPDATE charts SET kind = '\"natal\"'",
       [&] { return err(s().get_chart(ch.id)).substr(0, 24); }, "json: unknown variant `N"},
      {"UPDATE charts SET birth_data_json = '{}'", "UPDATE charts SET birth_data_json = '" + qm::to_json(lima()) + "'",
       [&] { return err(s().list_charts(c.id)); }, "json: missing field `year` at line 1 column 2"},
      {"UPDATE charts SET config_json = '{} x'", "", [&] { return err(s().list_charts(c.id)); },
       "json: trailing characters at line 1 column 4"},
  };
  // Worked values: substr(id, 2) drops the first character and leaves 25; 4294967296 is 2^32,
  // rejected as out of range at index 5, the sixth column sort_order; x'41' stores the name as a
  // blob; the two substr calls cut the error to a fixed prefix, for example "json: " plus "unknown
  // variant " plus "`N" is 6 + 16 + 2 = 24 characters.
  for (const auto& k : cases) {
    raw.exec(k.damage);
    EXPECT_EQ(k.call(), k.error) << k.damage;
    // An empty undo leaves the damage in place; the cases after each such one read only the charts
    // table, which that damage did not touch.
    if (!k.undo.empty()) raw.exec(k.undo);
  }
}

// ---------------------------------------------------------------------------------------------
// Deletions

TEST_F(StoreTest, DeletingAGroupRemovesItsSubtreeAndKeepsContactsAndCharts) {
  // Three levels, top above mid above low, plus an unrelated group keep.
  auto top = group("top");
  auto mid = group("mid", top.id);
  auto low = group("low", mid.id);
  auto keep = group("keep");
  auto c1 = contact("c1", top.id);
  auto c3 = contact("c3", low.id);
  auto ch = chart(c3.id, "x");
  // Deleting top removes mid and low as well. Only keep remains, c1 and c3 become ungrouped, and
  // c3's chart stays with its owner.
  ASSERT_TRUE(s().delete_group(top.id).has_value());
  Raw raw(path_);
  EXPECT_EQ(raw.one("SELECT group_concat(name) FROM groups"), "keep");
  EXPECT_EQ(raw.one("SELECT count(*) FROM contacts WHERE group_id IS NULL"), "2");
  EXPECT_EQ(s().get_chart(ch.id)->contact_id, c3.id);
  (void)keep, (void)c1;
}

TEST_F(StoreTest, DeletingAContactRemovesItsChartsAndModuleStates) {
  auto a = contact("a");
  auto b = contact("b");
  auto ca = chart(a.id, "a natal");
  // cb is related to ca, and each chart gets one module state.
  auto cb = chart(b.id, "b syn", ca.id, qm::ChartKind::Synastry);
  ASSERT_TRUE(s().upsert_module_state({ca.id, "m", true, base::json::Value(1)}).has_value());
  ASSERT_TRUE(s().upsert_module_state({cb.id, "m", true, base::json::Value(2)}).has_value());
  // Deleting a removes ca and its module state; cb survives with its link cleared and its kind
  // still Synastry.
  ASSERT_TRUE(s().delete_contact(a.id).has_value());
  Raw raw(path_);
  EXPECT_EQ(raw.one("SELECT count(*) FROM charts"), "1");
  EXPECT_EQ(raw.one("SELECT chart_id FROM module_state"), cb.id.display());
  auto kept = s().get_chart(cb.id).value();
  EXPECT_FALSE(kept.related_chart_id.has_value());
  EXPECT_EQ(kept.kind, qm::ChartKind::Synastry);
}

TEST_F(StoreTest, AFailureInsideAnOperationLeavesEveryTableAsItWas) {
  auto top = group("top");
  auto mid = group("mid", top.id);
  auto low = group("low", mid.id);
  auto a = contact("a", low.id);
  auto ca = chart(a.id, "a");
  auto other = contact("o");
  // co is related to ca, so removing a must also clear co's link.
  auto co = chart(other.id, "o", ca.id, qm::ChartKind::Composite);
  ASSERT_TRUE(s().upsert_module_state({ca.id, "m", false, base::json::Value("x")}).has_value());
  ASSERT_TRUE(s().set_setting("k", "v").has_value());
  Raw raw(path_);
  // Baseline of all five tables; every case must end with exactly this text.
  const std::string before = raw.dump();

  struct Case {
    std::string trigger;
    std::function<quorin_store::StoreResult<void>()> op;
  } cases[] = {
      // The cascade of a contact fails at its last step, after charts and links were touched.
      {"CREATE TRIGGER fail BEFORE DELETE ON module_state BEGIN SELECT RAISE(ABORT, 'injected'); END",
       [&] { return s().delete_contact(a.id); }},
      // The subtree delete fails at its deepest level.
      {"CREATE TRIGGER fail BEFORE DELETE ON groups WHEN old.name = 'low' BEGIN SELECT RAISE(ABORT, 'injected'); END",
       [&] { return s().delete_group(top.id); }},
      // Contacts of removed groups are set to no group; that step fails.
      {"CREATE TRIGGER fail BEFORE UPDATE ON contacts BEGIN SELECT RAISE(ABORT, 'injected'); END",
       [&] { return s().delete_group(top.id); }},
      // A chart named as related by another: the link update fails.
      {"CREATE TRIGGER fail BEFORE UPDATE ON charts BEGIN SELECT RAISE(ABORT, 'injected'); END",
       [&] { return s().delete_chart(ca.id); }},
      {"CREATE TRIGGER fail BEFORE UPDATE ON groups BEGIN SELECT RAISE(ABORT, 'injected'); END",
       [&] { return s().move_group(low.id, std::nullopt); }},
  };
  // Each trigger makes one inner step abort with the message "injected" after earlier steps of the
  // same operation have run; matching dumps show that the whole operation was rolled back, not
  // just the failing statement.
  for (const auto& k : cases) {
    raw.exec(k.trigger);
    auto r = k.op();
    ASSERT_FALSE(r.has_value()) << k.trigger;
    EXPECT_EQ(r.error().display(), "sqlite: injected");
    // Dropped before the dump, so the next case can create a trigger with the same name and the
    // final operations run unhindered.
    raw.exec("DROP TRIGGER fail");
    EXPECT_EQ(raw.dump(), before) << k.trigger;
  }
  // With nothing in the way, the same operations go through.
  ASSERT_TRUE(s().delete_contact(a.id).has_value());
  EXPECT_FALSE(s().get_chart(co.id)->related_chart_id.has_value());
}

// ---------------------------------------------------------------------------------------------
// Charts under a group

TEST_F(StoreTest, ChartsUnderAGroupWalkTheSubtreeOldestFirst) {
  auto top = group("top");
  auto mid = group("mid", top.id);
  auto side = group("side");
  auto in_top = contact("t", top.id);
  auto in_mid = contact("m", mid.id);
  auto in_side = contact("s", side.id);
  auto loose = contact("l");
  auto c1 = chart(in_mid.id, "mid chart");
  auto c2 = chart(in_top.id, "top chart");
  chart(in_side.id, "side chart");
  chart(loose.id, "loose chart");
  Raw raw(path_);
  // c1 under mid gets the later time even though it was created first; the expected results come
  // oldest first.
  raw.exec("UPDATE charts SET created_at_ms = 2 WHERE id = '" + c1.id.display() + "'");
  raw.exec("UPDATE charts SET created_at_ms = 1 WHERE id = '" + c2.id.display() + "'");
  // top's subtree includes mid, so both charts appear, while the charts in side and of the loose
  // contact lie outside it.
  EXPECT_EQ(names_of(s().charts_under_group(top.id).value()), (std::vector<std::string>{"top chart", "mid chart"}));
  EXPECT_EQ(names_of(s().charts_under_group(mid.id).value()), (std::vector<std::string>{"mid chart"}));
  // An unknown group gives an empty list.
  EXPECT_TRUE(s().charts_under_group(qm::GroupId::create())->empty());

  // Links that already form a cycle (written behind the store's back) still end.
  raw.exec("PRAGMA foreign_keys = OFF");
  // With foreign keys off only on Raw's connection, top's parent can be set to its own child mid,
  // which makes a two-group cycle.
  raw.exec("UPDATE groups SET parent_id = '" + mid.id.display() + "' WHERE id = '" + top.id.display() + "'");
  // The walk stops on the cycle and returns the two charts from either starting group, and a
  // move_group inside the cycle is refused.
  EXPECT_EQ(s().charts_under_group(top.id)->size(), 2u);
  EXPECT_EQ(s().charts_under_group(mid.id)->size(), 2u);
  // And a move inside the cycle is refused instead of looping.
  EXPECT_FALSE(s().move_group(top.id, mid.id).has_value());
}

// ---------------------------------------------------------------------------------------------
// Module states and settings

TEST_F(StoreTest, ModuleStatesUpsertAndReadLeniently) {
  auto c = contact("c");
  auto ch = chart(c.id, "x");
  // An arbitrary nested JSON value used as module config.
  auto cfg1 = base::json::parse(R"({"a":[1,2.5,"s"],"b":null})").value();
  ASSERT_TRUE(s().upsert_module_state({ch.id, "aspects", true, cfg1}).has_value());
  // A second upsert for the same chart and module replaces the row: one row, enabled 0, config 7.
  ASSERT_TRUE(s().upsert_module_state({ch.id, "aspects", false, base::json::Value(7)}).has_value());
  Raw raw(path_);
  EXPECT_EQ(raw.one("SELECT count(*) || ' ' || enabled || ' ' || config_json FROM module_state"), "1 0 7");
  ASSERT_TRUE(s().upsert_module_state({ch.id, "other", true, cfg1}).has_value());
  // The config is stored as compact JSON text.
  EXPECT_EQ(raw.one("SELECT config_json FROM module_state WHERE module_id = 'other'"), R"({"a":[1,2.5,"s"],"b":null})");

  // Reading is lenient: enabled 5 reads as true, and config text that is not JSON reads as null,
  // while the other row keeps its value.
  raw.exec("UPDATE module_state SET enabled = 5, config_json = 'not json' WHERE module_id = 'aspects'");
  auto states = s().list_module_states(ch.id).value();
  ASSERT_EQ(states.size(), 2u);
  std::map<std::string, qm::ModuleState> by_id;
  for (auto& m : states) by_id[m.module_id] = m;
  EXPECT_TRUE(by_id["aspects"].enabled);
  EXPECT_TRUE(by_id["aspects"].config_json.is_null());
  EXPECT_EQ(by_id["other"].config_json, cfg1);
  EXPECT_TRUE(s().list_module_states(qm::ChartId::create())->empty());
  // A state for a chart that does not exist is refused by the foreign key.
  EXPECT_FALSE(s().upsert_module_state({qm::ChartId::create(), "m", true, {}}).has_value());
}

TEST_F(StoreTest, SettingsKeepTheLastValue) {
  EXPECT_FALSE(s().get_setting("theme").value().has_value());
  ASSERT_TRUE(s().set_setting("theme", "dark").has_value());
  // Quotes and SQL inside a value are stored as data: the value reads back unchanged and the
  // charts table still exists.
  ASSERT_TRUE(s().set_setting("theme", "light'; DROP TABLE charts; --").has_value());
  EXPECT_EQ(s().get_setting("theme").value(), "light'; DROP TABLE charts; --");
  // An empty key and an empty value are both accepted.
  ASSERT_TRUE(s().set_setting("", "").has_value());
  EXPECT_EQ(s().get_setting("").value(), "");
  EXPECT_EQ(Raw(path_).one("SELECT count(*) FROM sqlite_master WHERE name = 'charts'"), "1");
}

// ---------------------------------------------------------------------------------------------
// Several users of one file

TEST_F(StoreTest, CopiesOfTheHandleMayBeUsedFromManyThreads) {
  std::vector<std::thread> threads;
  // Each thread captures its own copy of the handle; 4 threads times 25 contacts gives the 100
  // checked after join. An ASSERT inside a thread ends only that thread's lambda.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([copy = s(), t] {
      for (int k = 0; k < 25; ++k) {
        auto c = copy.create_contact(std::nullopt, "t" + std::to_string(t), std::nullopt);
        ASSERT_TRUE(c.has_value()) << c.error().display();
        ASSERT_TRUE(copy.list_contacts(std::nullopt).has_value());
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(s().list_contacts(std::nullopt)->size(), 100u);
}

TEST_F(StoreTest, AnotherConnectionsWriteLockIsWaitedFor) {
  Raw other(path_);
  // BEGIN IMMEDIATE takes the write lock at once, and the insert keeps it held until the COMMIT on
  // another thread 300 ms later.
  other.exec("BEGIN IMMEDIATE");
  other.exec("INSERT INTO settings VALUES ('from', 'other')");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  // The store must wait for the lock and then succeed instead of failing as busy; the other
  // connection's row is visible afterwards.
  auto r = s().set_setting("mine", "1");
  release.join();
  ASSERT_TRUE(r.has_value()) << r.error().display();
  EXPECT_EQ(s().get_setting("from").value(), "other");
}

// A writer killed in the middle of its work leaves a sound database holding everything it
// finished.
TEST(StoreReliability, AKilledWriterLosesOnlyItsUnfinishedOperation) {
  TempDir dir;
  fs::path path = dir.path() / "quorin.db";
  // Creates the schema before forking, so the child and the later reopen both use an existing
  // file.
  ASSERT_TRUE(Store::open(path).has_value());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child writes until it is killed. Each loop creates a contact, a chart and a module state
  // in group batch; every third loop also deletes the contact made one loop earlier, for example
  // c1 when i is 2.
  if (pid == 0) {
    close(fds[0]);
    auto report = [&](const std::string& line) {
      std::string l = line + "\n";
      // A line is reported only after its operation has returned success, so every reported item
      // was finished before the kill.
      if (write(fds[1], l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(4);
    };
    auto s = Store::open(path);
    // Exit codes 2, 3 and 4 tell the failures apart; the WIFSIGNALED check later shows that none
    // of them happened.
    if (!s) _exit(2);
    auto g = s->create_group(std::nullopt, "batch", std::nullopt);
    if (!g) _exit(3);
    report("G " + g->id.display());
    std::vector<qm::ContactId> made;
    for (int i = 0;; ++i) {
      auto c = s->create_contact(g->id, "c" + std::to_string(i), std::nullopt);
      if (!c) _exit(3);
      report("K " + c->id.display());
      auto ch = s->create_chart(c->id, qm::ChartKind::Natal, "n", lima(), {}, std::nullopt);
      if (!ch) _exit(3);
      report("H " + ch->id.display() + " " + c->id.display());
      if (!s->upsert_module_state({ch->id, "m", true, base::json::Value(i)})) _exit(3);
      report("M " + ch->id.display());
      made.push_back(c->id);
      if (i % 3 == 2) {
        if (!s->delete_contact(made[made.size() - 2])) _exit(3);
        report("D " + made[made.size() - 2].display());
      }
    }
  }
  // Closing the parent's write end lets read return 0 once the child has died.
  close(fds[1]);
  std::string received;
  char buf[4096];
  auto lines = [&] { return std::count(received.begin(), received.end(), '\n'); };
  // Each loop reports K, H and M, plus D every third loop, so 300 lines take about 90 loops and
  // about 30 deletes.
  while (lines() < 300) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    received.append(buf, static_cast<std::size_t>(n));
  }
  // The kill comes at an arbitrary point, possibly in the middle of an operation.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Whatever the child reported before it died was finished.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own with status " << status;
  ASSERT_GE(lines(), 300);

  auto store = Store::open(path);
  ASSERT_TRUE(store.has_value()) << store.error().display();
  {
    Raw raw(path);
    // The reopened file must pass sqlite's integrity check and have no rows that break a foreign
    // key.
    EXPECT_EQ(raw.one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.rows("PRAGMA foreign_key_check").size(), 0u);
  }
  std::set<std::string> contacts, deleted;
  std::map<std::string, std::string> chart_owner;
  std::set<std::string> states;
  std::istringstream in(received);
  std::string tag, id, owner;
  // Parses the tagged lines: H carries a chart and its owner, the other tags one id each, and the
  // G line matches no branch.
  while (in >> tag >> id) {
    if (tag == "H") {
      in >> owner;
      chart_owner[id] = owner;
    } else if (tag == "K") {
      contacts.insert(id);
    } else if (tag == "M") {
      states.insert(id);
    } else if (tag == "D") {
      deleted.insert(id);
    }
  }
  ASSERT_FALSE(deleted.empty());
  std::set<std::string> stored_contacts;
  // The first line is "G " followed by the 26-character group id, so substr(2, 26) recovers it.
  auto listed = store->list_contacts(qm::GroupId::from_str(received.substr(2, 26)).value());
  ASSERT_TRUE(listed.has_value()) << listed.error().display();
  for (const auto& c : *listed) stored_contacts.insert(c.id.display());
  // Each reported contact is stored exactly when it was not reported deleted.
  for (const auto& c : contacts) EXPECT_EQ(stored_contacts.count(c), deleted.count(c) ? 0u : 1u) << c;
  for (const auto& [chart, of] : chart_owner) {
    auto got = store->get_chart(qm::ChartId::from_str(chart).value());
    // A chart exists exactly when its owner was not deleted; when a state was reported for it,
    // exactly one state is stored.
    EXPECT_EQ(got.has_value(), deleted.count(of) == 0) << chart;
    if (got && states.count(chart)) {
      EXPECT_EQ(store->list_module_states(got->id)->size(), 1u) << chart;
    }
  }
}

}  // namespace
