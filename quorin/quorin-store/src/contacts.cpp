/*
 * Reads and writes the contacts table under the connection lock, with row_to_contact turning each
 * selected row back into a Contact. A contact's group is optional and stored as a nullable
 * group_id, so filing, listing and moving all accept a missing group for contacts in no group.
 */
#include "statement.hpp"

namespace quorin_store {

using quorin_model::Contact;
using quorin_model::ContactId;
using quorin_model::GroupId;

namespace {

// Columns are read by position and must match the SELECT in list_contacts: id, group_id, name,
// notes, created_at_ms.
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

}  // namespace

StoreResult<std::vector<Contact>> Store::list_contacts(const std::optional<GroupId>& group) const {
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  // IS rather than = lets a NULL parameter match contacts with no group; with = a NULL would match
  // nothing.
  auto st = BASE_TRY(Statement::prepare(lk.db(),
                                        "SELECT id, group_id, name, notes, created_at_ms FROM contacts "
                                        "WHERE group_id IS ?1 ORDER BY name COLLATE NOCASE ASC",
                                        {opt_text(group_text)}));
  return collect<Contact>(st, row_to_contact);
}

StoreResult<Contact> Store::create_contact(const std::optional<GroupId>& group, std::string_view name,
                                           const std::optional<std::string>& notes) const {
  Contact c{ContactId::create(), group, std::string(name), notes, now_ms()};
  std::string id_text = c.id.display();
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  // The group_id foreign key makes the insert fail when the named group does not exist.
  BASE_TRY(execute(
      lk.db(), "INSERT INTO contacts (id, group_id, name, notes, created_at_ms) VALUES (?1, ?2, ?3, ?4, ?5)",
      {std::string_view(id_text), opt_text(group_text), std::string_view(c.name), opt_text(c.notes), c.created_at_ms}));
  return c;
}

StoreResult<void> Store::rename_contact(const ContactId& id, std::string_view name) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE contacts SET name = ?2 WHERE id = ?1", {std::string_view(id_text), name});
}

StoreResult<void> Store::move_contact(const ContactId& id, const std::optional<GroupId>& group) const {
  std::string id_text = id.display();
  std::optional<std::string> group_text;
  if (group) group_text = group->display();
  Locked lk(*inner_);
  // Moving to a group that does not exist fails on the same foreign key.
  return execute(lk.db(), "UPDATE contacts SET group_id = ?2 WHERE id = ?1",
                 {std::string_view(id_text), opt_text(group_text)});
}

StoreResult<void> Store::delete_contact(const ContactId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // The contact's charts cascade away with it, and their module_state rows cascade with them, all
  // inside this one transaction.
  return in_transaction(db,
                        [&] { return execute(db, "DELETE FROM contacts WHERE id = ?1", {std::string_view(id_text)}); });
}

}  // namespace quorin_store
