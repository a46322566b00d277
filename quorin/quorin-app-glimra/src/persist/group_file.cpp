/*
 * Writes a group tree as nested JSON (a name, contacts with their charts, and subgroups) and
 * imports such a tree into the store. The import works depth-first, creating the group, then its
 * contacts and their charts, then each subgroup under the new group. It stops at the first store
 * error and returns its text, leaving the records already created in place.
 */
#include "quorin_app_glimra/persist/group_file.hpp"

#include "quorin_model/json.hpp"

namespace quorin_app_glimra::persist {

namespace {

// Every key is written even when its array is empty, in the order read_group_file's field specs
// list them.
void write_group(base::json::Writer& w, const GroupFile& g) {
  w.begin_object();
  w.key("name");
  w.string(g.name);
  w.key("contacts");
  w.begin_array();
  for (const ContactFile& c : g.contacts) {
    w.begin_object();
    w.key("name");
    w.string(c.name);
    w.key("charts");
    w.begin_array();
    for (const GroupChartFile& h : c.charts) {
      w.begin_object();
      w.key("label");
      w.string(h.label);
      w.key("kind");
      quorin_model::write_json(w, h.kind);
      w.key("birth_data");
      quorin_model::write_json(w, h.birth_data);
      w.key("config");
      quorin_model::write_json(w, h.config);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.key("subgroups");
  w.begin_array();
  for (const GroupFile& s : g.subgroups) write_group(w, s);
  w.end_array();
  w.end_object();
}

}  // namespace

std::string group_file_json(const GroupFile& tree) {
  base::json::Writer w(2);
  write_group(w, tree);
  return w.take();
}

std::expected<void, std::string> import_group_into(const quorin_store::Store& store,
                                                   const std::optional<quorin_model::GroupId>& parent,
                                                   const GroupFile& tree) {
  // The new group's id becomes the parent of its contacts and, through the recursion, of each
  // subgroup.
  auto group = store.create_group(parent, tree.name, std::nullopt);
  if (!group) return std::unexpected(group.error().display());
  for (const ContactFile& c : tree.contacts) {
    auto contact = store.create_contact(group->id, c.name, std::nullopt);
    if (!contact) return std::unexpected(contact.error().display());
    // Charts are created with the stored kind, label, birth data and config. Ids and creation
    // times come from the store.
    for (const GroupChartFile& h : c.charts)
      if (auto chart = store.create_chart(contact->id, h.kind, h.label, h.birth_data, h.config, std::nullopt); !chart)
        return std::unexpected(chart.error().display());
  }
  for (const GroupFile& s : tree.subgroups)
    if (auto r = import_group_into(store, group->id, s); !r) return r;
  return {};
}

}  // namespace quorin_app_glimra::persist
