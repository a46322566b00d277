/*
 * Keeps the group tree in the groups table, where each row points at its parent through parent_id
 * and a NULL parent means top level. Reads go through row_to_group. move_group walks the tree with
 * a recursive query inside a transaction to refuse cycles. delete_group relies on the schema to
 * cascade to subgroups and detach contacts.
 */
#include "statement.hpp"

namespace quorin_store {

using quorin_model::Group;
using quorin_model::GroupId;
using quorin_model::ModelError;

namespace {

// Columns are read by position in the order of the SELECT in list_groups.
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

}  // namespace

// Siblings sort by sort_order, then by name ignoring ASCII case. Groups made by create_group all
// carry 0, so among them the name decides.
StoreResult<std::vector<Group>> Store::list_groups(const std::optional<GroupId>& parent) const {
  std::optional<std::string> parent_text;
  if (parent) parent_text = parent->display();
  Locked lk(*inner_);
  auto st =
      BASE_TRY(Statement::prepare(lk.db(),
                                  "SELECT id, parent_id, name, description, created_at_ms, sort_order FROM groups "
                                  "WHERE parent_id IS ?1 ORDER BY sort_order ASC, name COLLATE NOCASE ASC",
                                  {opt_text(parent_text)}));
  return collect<Group>(st, row_to_group);
}

StoreResult<Group> Store::create_group(const std::optional<GroupId>& parent, std::string_view name,
                                       const std::optional<std::string>& description) const {
  Group g{GroupId::create(), parent, std::string(name), description, now_ms(), 0};
  std::string id_text = g.id.display();
  std::optional<std::string> parent_text;
  if (parent) parent_text = parent->display();
  Locked lk(*inner_);
  BASE_TRY(execute(lk.db(),
                   "INSERT INTO groups (id, parent_id, name, description, created_at_ms, sort_order) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   {std::string_view(id_text), opt_text(parent_text), std::string_view(g.name), opt_text(g.description),
                    g.created_at_ms, std::int64_t{0}}));
  return g;
}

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
    // A move to top level cannot form a cycle, so only a named parent is checked.
    if (parent_text) {
      // UNION (not UNION ALL) ends even on links that already form a cycle.
      auto st = BASE_TRY(Statement::prepare(db,
                                            "WITH RECURSIVE descendants(id) AS ("
                                            "SELECT ?1 UNION SELECT g.id FROM groups g "
                                            "JOIN descendants d ON g.parent_id = d.id) "
                                            "SELECT 1 FROM descendants WHERE id = ?2",
                                            {std::string_view(id_text), std::string_view(*parent_text)}));
      // The walk starts from the group itself, so moving A under A is refused. With B a child of A
      // and C a child of B, moving A under C finds C among A, B and C and returns
      // group_own_ancestor, while moving C under A passes.
      bool inside = BASE_TRY(st.step());
      if (inside) return std::unexpected(StoreError(ModelError::group_own_ancestor(id)));
    }
    // A parent id that names no group fails on the parent_id foreign key.
    return execute(db, "UPDATE groups SET parent_id = ?2 WHERE id = ?1",
                   {std::string_view(id_text), opt_text(parent_text)});
  });
}

StoreResult<void> Store::delete_group(const GroupId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // parent_id's ON DELETE CASCADE removes subgroups at every depth, and contacts.group_id's ON
  // DELETE SET NULL leaves their contacts in no group, all within one transaction.
  return in_transaction(db,
                        [&] { return execute(db, "DELETE FROM groups WHERE id = ?1", {std::string_view(id_text)}); });
}

}  // namespace quorin_store
