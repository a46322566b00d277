/*
 * Reads and writes the charts table. Operations format their ids as text, take the connection lock
 * through Locked and prepare their SQL, and row_to_chart turns each selected row back into a Chart
 * by decoding its ids and its JSON cells for kind, birth data and settings. Writes validate first
 * and encode those same fields as JSON, so reads parse what was written. What happens to module
 * states and related links on delete comes from the schema's foreign keys.
 */
#include "statement.hpp"

#include "quorin_model/json.hpp"

namespace quorin_store {

using quorin_model::Chart;
using quorin_model::ChartId;
using quorin_model::ChartKind;
using quorin_model::ContactId;
using quorin_model::GroupId;
using quorin_model::StoredBirthData;
using quorin_model::StoredChartConfig;

namespace {

// Reads by position, so every SELECT feeding it must list id, contact_id, kind, label,
// birth_data_json, config_json, related_chart_id and created_at_ms in that order. The first
// failing read or decode returns its error.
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

StoreResult<std::vector<Chart>> query_charts(sqlite3* db, std::string_view sql, std::initializer_list<Param> params) {
  auto st = BASE_TRY(Statement::prepare(db, sql, params));
  return collect<Chart>(st, row_to_chart);
}

}  // namespace

// Oldest first. An id that matches no contact raises no NotFound here; the query simply matches no
// row.
StoreResult<std::vector<Chart>> Store::list_charts(const ContactId& contact) const {
  std::string contact_text = contact.display();
  Locked lk(*inner_);
  return query_charts(lk.db(),
                      "SELECT id, contact_id, kind, label, birth_data_json, config_json, related_chart_id, "
                      "created_at_ms FROM charts WHERE contact_id = ?1 ORDER BY created_at_ms ASC",
                      {std::string_view(contact_text)});
}

// Ordered by label ignoring ASCII case, so alpha sorts before Beta, where a plain byte order would
// put Beta first.
StoreResult<std::vector<Chart>> Store::list_all_charts() const {
  Locked lk(*inner_);
  return query_charts(lk.db(),
                      "SELECT id, contact_id, kind, label, birth_data_json, config_json, related_chart_id, "
                      "created_at_ms FROM charts ORDER BY label COLLATE NOCASE ASC",
                      {});
}

// The recursive part starts from the group itself. With A holding B and B holding C, asking for A
// covers contacts in A, B and C, while asking for C covers only C. Contacts in no group never
// match.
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

// Unlike the list queries, a missing id is reported as NotFound naming the chart id.
StoreResult<Chart> Store::get_chart(const ChartId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(lk.db(),
                                        "SELECT id, contact_id, kind, label, birth_data_json, config_json, "
                                        "related_chart_id, created_at_ms FROM charts WHERE id = ?1",
                                        {std::string_view(id_text)}));
  bool row = BASE_TRY(st.step());
  if (!row) return std::unexpected(StoreError::not_found("chart " + id_text));
  return row_to_chart(st);
}

StoreResult<Chart> Store::create_chart(const ContactId& contact, ChartKind kind, std::string_view label,
                                       const StoredBirthData& birth_data, const StoredChartConfig& config,
                                       const std::optional<ChartId>& related) const {
  Chart c{ChartId::create(), contact, kind, std::string(label), birth_data, config, related, now_ms()};
  // Both checks run before the lock is taken, so a refused chart writes nothing.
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
  // The contact_id and related_chart_id foreign keys fail the insert when the contact or the
  // related chart does not exist.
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
  // The new birth data and settings replace the stored JSON whole, not field by field.
  std::string birth_json = quorin_model::to_json(birth_data);
  std::string config_json = quorin_model::to_json(config);
  return execute(lk.db(), "UPDATE charts SET label = ?2, birth_data_json = ?3, config_json = ?4 WHERE id = ?1",
                 {std::string_view(id_text), label, std::string_view(birth_json), std::string_view(config_json)});
}

StoreResult<void> Store::rename_chart(const ChartId& id, std::string_view label) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  return execute(lk.db(), "UPDATE charts SET label = ?2 WHERE id = ?1", {std::string_view(id_text), label});
}

StoreResult<void> Store::delete_chart(const ChartId& id) const {
  std::string id_text = id.display();
  Locked lk(*inner_);
  sqlite3* db = lk.db();
  // Through the schema's ON DELETE clauses, deleting the row cascades to its module_state rows and
  // sets related_chart_id to NULL on charts that pointed at it. The transaction holds the delete
  // and those follow-on changes together.
  return in_transaction(db,
                        [&] { return execute(db, "DELETE FROM charts WHERE id = ?1", {std::string_view(id_text)}); });
}

}  // namespace quorin_store
