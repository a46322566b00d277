// The library tree, its editing operations, the tree's messages and the group files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/chrome/menu.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/persist/group_file.hpp"
#include "quorin_app_glimra/persist/ui_state.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "quorin_model/json.hpp"
#include "support.hpp"

namespace library_ops_test {

using namespace quorin_app_glimra;
using library::NavKind;
using model::Model;
using model::Msg;
namespace msg = model::msg;
using quorin_model::ChartKind;
using quorin_model::ContactId;
using quorin_model::GroupId;

// Library row keys are a kind letter, a colon and the id's display form; chart rows use "h:".
std::string gkey(const GroupId& g) { return "g:" + g.display(); }
std::string ckey(const ContactId& c) { return "c:" + c.display(); }

// Each test opens a store on quorin.db inside the config folder the base class provides, and the
// models it builds share that store.
class Library : public app_test::ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    // The database file is created inside dir_, so the folder has to exist before the store opens
    // it.
    std::filesystem::create_directories(dir_);
    auto s = quorin_store::Store::open(file("quorin.db"));
    ASSERT_TRUE(s);
    store_ = std::make_shared<quorin_store::Store>(std::move(*s));
  }
  // A model showing the sample chart in one tab with no library key. Its nav rows are built from
  // the store as it is at call time.
  Model model() {
    Model m;
    m.chart = engine::sample_chart();
    m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
    m.tabs.push_back({m.chart, m.render.clone(), std::nullopt});
    m.store = store_;
    nav_ops::refresh_nav(m);
    return m;
  }
  // Runs one message through the app's update with a default handle and returns the new model.
  Model step(Model m, Msg msg) { return Quorin::update(std::move(m), std::move(msg), handle_); }
  GroupId group(const std::string& name, std::optional<GroupId> parent = std::nullopt) {
    return store_->create_group(parent, name, std::nullopt)->id;
  }
  ContactId contact(const std::string& name, std::optional<GroupId> g = std::nullopt) {
    return store_->create_contact(g, name, std::nullopt)->id;
  }
  quorin_model::ChartId chart(const ContactId& c, const std::string& label, ChartKind kind = ChartKind::Natal) {
    const auto s = engine::sample_chart();
    return store_->create_chart(c, kind, label, s.birth_data, s.config, std::nullopt)->id;
  }
  // Label and depth of every library row (the three today rows left out).
  static std::vector<std::pair<std::string, std::uint32_t>> rows(const Model& m) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (std::size_t i = 3; i < m.nav_nodes.size(); ++i) out.emplace_back(m.nav_nodes[i].label, m.nav_nodes[i].depth);
    return out;
  }
  // Runs SQL on the database file beside the store's own connection.
  void sql(const char* text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file("quorin.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  std::shared_ptr<quorin_store::Store> store_;
  glimra_ui::Handle<Msg> handle_;
};

// A group key is exactly "g:" followed by a whole id. An empty id, an uppercase prefix, another
// kind's prefix or a shortened id is refused, and today keys are not chart keys.
TEST(LibraryKeys, ParsersAcceptOnlyTheirOwnForm) {
  const std::string id = GroupId::create().display();
  EXPECT_TRUE(library::parse_group_key("g:" + id));
  for (const std::string& bad : {std::string("g:"), "G:" + id, "c:" + id, "g:" + id.substr(1)})
    EXPECT_FALSE(library::parse_group_key(bad)) << bad;
  EXPECT_TRUE(library::parse_contact_key("c:" + id));
  EXPECT_TRUE(library::parse_chart_key("h:" + id));
  EXPECT_FALSE(library::parse_chart_key("h:__hoy_user__"));
  EXPECT_FALSE(library::parse_chart_key(library::hoy_loc_key(3)));

  // The location index is decimal digits with an optional leading plus, leading zeros allowed,
  // closed by exactly two underscores, and it must fit in 64 bits: 18446744073709551615 parses,
  // one more does not.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> loc{
      {"h:__hoy_loc_0__", 0},
      {"h:__hoy_loc_+7__", 7},
      {"h:__hoy_loc_007__", 7},
      {"h:__hoy_loc___", std::nullopt},
      {"h:__hoy_loc_-1__", std::nullopt},
      {"h:__hoy_loc_+__", std::nullopt},
      {"h:__hoy_loc_7_", std::nullopt},
      {"h:__hoy_loc_ 7__", std::nullopt},
      {"h:__hoy_loc_18446744073709551615__", UINT64_MAX},
      {"h:__hoy_loc_18446744073709551616__", std::nullopt}};
  for (const auto& [key, want] : loc) EXPECT_EQ(library::parse_hoy_loc_key(key), want) << key;
  EXPECT_TRUE(library::is_hoy_chart_key("h:__hoy_user__"));
  EXPECT_TRUE(library::is_hoy_chart_key("h:__hoy_loc_2__"));
  EXPECT_FALSE(library::is_hoy_chart_key("h:__hoy_usex__"));
  EXPECT_FALSE(library::is_hoy_chart_key("h:" + id));
}

// Within a group, subgroups come before contacts, and ana comes before Zoe, which byte order would
// reverse. Loose contacts come after all groups, at depth 0.
TEST_F(Library, TreeListsTodayRowsThenGroupsDepthFirstThenLooseContacts) {
  const auto a = group("a"), b = group("B"), sub = group("sub", a);
  chart(contact("Zoe", a), "z1");
  const auto ana = contact("ana", a);
  chart(ana, "first");
  chart(ana, "second");
  contact("Sola");
  (void)b;
  (void)sub;
  Model m = model();
  ASSERT_GE(m.nav_nodes.size(), 3u);
  // Index 2, the last of the today rows, is a chart row.
  EXPECT_EQ(m.nav_nodes[2].label, "¿Dónde estoy?");
  EXPECT_EQ(m.nav_nodes[2].kind, NavKind::Chart);
  const std::vector<std::pair<std::string, std::uint32_t>> want{
      {"a", 0}, {"sub", 1}, {"ana", 1}, {"first", 2}, {"second", 2}, {"Zoe", 1}, {"z1", 2}, {"B", 0}, {"Sola", 0}};
  EXPECT_EQ(rows(m), want);
}

// The cards are written b first but come out a first, so they are read in file-name byte order.
// The unreadable roto.json is skipped with a message on stderr.
TEST_F(Library, SeedingTakesReadableCardsInByteOrderOnlyIntoAnEmptyLibrary) {
  for (const auto& [name, label] :
       std::vector<std::pair<std::string, std::string>>{{"b", "segunda"}, {"a", "primera"}}) {
    auto c = engine::sample_chart();
    c.label = label;
    write(std::filesystem::path("quorin-charts") / (name + ".json"),
          persist::chart_file_json(persist::ChartFile::from(c)));
  }
  write("quorin-charts/roto.json", "{}");
  contact("suelto");  // contacts alone do not count as a library
  stderr_of([&] { library::ensure_seed(*store_, engine::sample_chart()); });
  library::ensure_seed(*store_, engine::sample_chart());  // now it has a root group: left alone
  const std::vector<std::pair<std::string, std::uint32_t>> want{
      {"Cartas", 0}, {"Importadas", 1}, {"primera", 2}, {"segunda", 2}, {"suelto", 0}};
  EXPECT_EQ(rows(model()), want);
}

// A new group goes under the selected group, which unfolds, and its default name opens straight
// into renaming.
TEST_F(Library, NewGroupOpensItsNameAndRenameKeepsBlankNames) {
  const auto top = group("Cartas");
  Model m = model();
  m.selected = gkey(top);
  m = step(std::move(m), msg::NewGroup{});
  ASSERT_TRUE(m.renaming);
  EXPECT_EQ(m.selected, m.renaming);
  EXPECT_EQ(m.rename_input.text(), "Grupo nuevo");
  EXPECT_TRUE(m.nav_expanded.contains(gkey(top)));
  const auto sub = store_->list_groups(top);
  ASSERT_TRUE(sub && sub->size() == 1u);

  // Spaces only: nothing renamed, the rows are not rebuilt.
  m.rename_input.set_text("  \t ");
  // A marker row that any rebuild of the rows would drop, so its survival shows the
  // whitespace-only rename rebuilt nothing.
  m.nav_nodes.push_back({"marker", "marker", std::nullopt, std::nullopt, 0, NavKind::Group, std::nullopt});
  m = step(std::move(m), msg::CommitRename{});
  EXPECT_FALSE(m.renaming);
  EXPECT_EQ(m.nav_nodes.back().key, "marker");
  EXPECT_EQ(store_->list_groups(top)->at(0).name, "Grupo nuevo");

  // Typed text is stored as typed.
  m = step(std::move(m), msg::StartRename{});
  m.rename_input.set_text(" Amigos ");
  m = step(std::move(m), msg::CommitRename{});
  EXPECT_EQ(store_->list_groups(top)->at(0).name, " Amigos ");
  // A real rename rebuilds the rows, so the marker row is gone.
  EXPECT_NE(m.nav_nodes.back().key, "marker");
}

TEST_F(Library, PasteRefusesBadTargetsAndMovesContactsAndGroups) {
  const auto a = group("a"), child = group("child", a), b = group("b");
  const auto ana = contact("ana", a);
  const auto h = chart(ana, "natal");
  Model m = model();
  struct Case {
    std::optional<std::string> cut, selected;
    std::string error;
  };
  // Each refused paste sets its own error and keeps cut_key, so another target can still be
  // picked. The cases are: nothing cut, a chart cut, a contact as target, and a group onto itself
  // or into its own child.
  const std::vector<Case> refused{
      {std::nullopt, gkey(b), "Pegar: nada cortado"},
      {"h:" + h.display(), gkey(b), "Pegar: las cartas no se mueven entre contactos"},
      {gkey(a), ckey(ana), "Pegar: elige un grupo destino (o deselecciona para la raíz)"},
      {gkey(a), gkey(a), "Pegar: destino inválido"},
      {gkey(a), gkey(child), "Pegar: destino inválido"},
  };
  for (const auto& c : refused) {
    m.cut_key = c.cut;
    m.selected = c.selected;
    m.error.reset();
    m = step(std::move(m), msg::PasteNode{});
    EXPECT_EQ(m.error, c.error);
    EXPECT_EQ(m.cut_key, c.cut);
  }
  // No refused paste moved anything: a still holds only child, and the top level still has both
  // groups.
  EXPECT_EQ(store_->list_groups(a)->size(), 1u);
  EXPECT_EQ(store_->list_groups(std::nullopt)->size(), 2u);

  // A cut contact with nothing selected goes to the top level.
  m.error.reset();
  m.selected.reset();
  m = step(std::move(m), msg::CutSelected{});  // nothing selected: nothing cut
  EXPECT_FALSE(m.cut_key);
  m.selected = ckey(ana);
  m = step(std::move(m), msg::CutSelected{});
  m.selected.reset();
  m = step(std::move(m), msg::PasteNode{});
  EXPECT_EQ(m.status, "Movido");
  EXPECT_FALSE(m.cut_key);
  ASSERT_EQ(store_->list_contacts(std::nullopt)->size(), 1u);
  // A successful paste also writes the UI state file in the config folder.
  EXPECT_TRUE(std::filesystem::exists(file("quorin-ui.json")));

  // A group moves under another group, which unfolds.
  m.cut_key = gkey(a);
  m.selected = gkey(b);
  m = step(std::move(m), msg::PasteNode{});
  EXPECT_EQ(m.status, "Movido");
  EXPECT_EQ(store_->list_groups(b)->at(0).id, a);
  EXPECT_TRUE(m.nav_expanded.contains(gkey(b)));
  // a now sits under b, so b is the first library row at depth 0.
  EXPECT_EQ(rows(m).front(), (std::pair<std::string, std::uint32_t>{"b", 0}));
}

// Deleting a group also deletes its subgroups, their contacts and their charts, while the loose
// contact stays.
TEST_F(Library, DeleteTakesTheBranchAndReportsAFailedStep) {
  const auto a = group("a"), sub = group("sub", a);
  chart(contact("ana", sub), "x");
  const auto keep = contact("keep");
  Model m = model();
  m.selected = gkey(a);
  m = step(std::move(m), msg::DeleteSelected{});
  EXPECT_EQ(m.status, "Elemento eliminado");
  EXPECT_FALSE(m.selected);
  EXPECT_TRUE(store_->list_all_charts()->empty());
  EXPECT_EQ(store_->list_contacts(std::nullopt)->size(), 1u);  // only the loose one

  // A contact that cannot be deleted: the group still goes and the failure is said.
  const auto b = group("b");
  const auto stuck = contact("stuck", b);
  // The trigger makes every contact delete abort with the message bloqueado.
  sql("CREATE TRIGGER keep_contacts BEFORE DELETE ON contacts BEGIN SELECT RAISE(ABORT, 'bloqueado'); END;");
  // Rebuilds the rows so that group b, created after the model, is in the tree.
  nav_ops::refresh_nav(m);
  m.selected = gkey(b);
  m = step(std::move(m), msg::DeleteSelected{});
  // The contact step fails, yet the group is still deleted and stuck is left at the top level. The
  // status is cleared, and the error carries the database message.
  EXPECT_FALSE(m.status);
  ASSERT_TRUE(m.error);
  EXPECT_TRUE(m.error->starts_with("eliminar: ")) << *m.error;
  EXPECT_NE(m.error->find("bloqueado"), std::string::npos) << *m.error;
  EXPECT_TRUE(store_->list_groups(std::nullopt)->empty());
  EXPECT_EQ(store_->list_contacts(std::nullopt)->size(), 2u);  // "stuck" now stands without a group
  (void)keep;
  (void)stuck;
}

TEST_F(Library, SaveDuplicateAndSelectedGroup) {
  const auto a = group("a");
  const auto ana = contact("ana", a), loose = contact("loose");
  Model m = model();

  // Nothing selected and a group selected are both refused, with one message for save and another
  // for duplicate.
  for (const std::optional<std::string>& sel : {std::optional<std::string>(), std::optional(gkey(a))}) {
    m.selected = sel;
    m.error.reset();
    nav_ops::do_guardar(m);
    EXPECT_EQ(m.error, "Guardar: selecciona una carta (sobrescribe) o un contacto (crea)");
    nav_ops::do_duplicar(m);
    EXPECT_EQ(m.error, "Duplicar: selecciona una carta o un contacto");
  }

  // Saving on a contact creates a chart and makes it the tab's.
  m.error.reset();
  m.selected = ckey(ana);
  nav_ops::do_guardar(m);
  // The new chart takes the sample chart's label, and the selection, the tab key and chart_id all
  // move to it.
  EXPECT_EQ(m.status, "Carta creada: Carta de muestra (Lima)");
  auto charts = store_->list_charts(ana);
  ASSERT_EQ(charts->size(), 1u);
  const std::string id = charts->at(0).id.display();
  EXPECT_EQ(m.selected, "h:" + id);
  EXPECT_EQ(m.tabs[0].key, id);
  EXPECT_EQ(m.chart_id, id);

  // On the chart: overwritten; duplicated from the chart row into its contact.
  m.chart.label = "Renombrada";
  // Saving on a chart row overwrites that chart with the current label. Duplicating then adds a
  // copy, with " (copia)" appended, to the same contact.
  nav_ops::do_guardar(m);
  EXPECT_EQ(m.status, "Carta guardada: Renombrada");
  EXPECT_EQ(store_->get_chart(charts->at(0).id)->label, "Renombrada");
  nav_ops::do_duplicar(m);
  EXPECT_EQ(m.status, "Carta duplicada: Renombrada (copia)");
  EXPECT_EQ(store_->list_charts(ana)->size(), 2u);

  // A chart yields the group of its contact; a contact without group none.
  m.selected = "h:" + id;
  // A selected chart reports the id and name of its contact's group.
  auto g = nav_ops::selected_group(m);
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (std::pair{a, std::string("a")}));
  m.selected = ckey(loose);
  EXPECT_FALSE(nav_ops::selected_group(m));
}

TEST_F(Library, TabsAndTreeClicks) {
  const auto a = group("a");
  const auto ana = contact("ana", a);
  const auto h1 = chart(ana, "uno"), h2 = chart(ana, "dos");
  Model m = model();
  // Cleared so the clicks below show exactly which rows they unfold.
  m.nav_expanded.clear();

  // A group row opens and closes; a chart row opens its chart in a tab without touching unfolding.
  m = step(std::move(m), msg::NavClick{gkey(a)});
  EXPECT_TRUE(m.nav_expanded.contains(gkey(a)));
  m = step(std::move(m), msg::NavClick{gkey(a)});
  EXPECT_FALSE(m.nav_expanded.contains(gkey(a)));
  m = step(std::move(m), msg::NavClick{"h:" + h1.display()});
  m = step(std::move(m), msg::NavClick{"h:" + h2.display()});
  EXPECT_TRUE(m.nav_expanded.empty());
  // The starting tab plus one tab for each clicked chart.
  ASSERT_EQ(m.tabs.size(), 3u);
  EXPECT_EQ(m.active_tab, 2u);
  EXPECT_EQ(m.chart.label, "dos");

  // Loading an open chart only switches, even when the library no longer has it.
  ASSERT_TRUE(store_->delete_chart(h1));
  nav_ops::do_cargar(m, h1.display());
  EXPECT_EQ(m.active_tab, 1u);
  EXPECT_EQ(m.chart.label, "uno");
  EXPECT_EQ(m.selected, "h:" + h1.display());
  // An id that is neither open nor in the library only sets an error.
  nav_ops::do_cargar(m, "nada");
  EXPECT_EQ(m.error, "no se pudo cargar carta: nada");

  // Closing left of the active tab keeps its chart; closing the active last activates the new last.
  m = step(std::move(m), msg::ActivateTab{2});
  // Closing tab 0, left of active tab 2, shifts the active index to 1, and dos stays shown.
  m = step(std::move(m), msg::CloseTab{0});
  EXPECT_EQ(m.active_tab, 1u);
  EXPECT_EQ(m.chart.label, "dos");
  // Closing the active tab when it is last activates the new last tab, index 0.
  m = step(std::move(m), msg::CloseTab{1});
  EXPECT_EQ(m.active_tab, 0u);
  EXPECT_EQ(m.chart.label, "uno");
  // Closing the only tab leaves one tab with the same chart but no library key.
  m = step(std::move(m), msg::CloseTab{0});
  ASSERT_EQ(m.tabs.size(), 1u);
  EXPECT_EQ(m.tabs[0].chart.label, "uno");
  EXPECT_FALSE(m.tabs[0].key);

  // A saved place opens once however often it is clicked, and its tab selects its own row.
  m.cfg.hoy_locations.push_back({"Cusco", -13.53, -71.97});
  nav_ops::refresh_nav(m);
  const std::string loc = library::hoy_loc_key(0);
  m = step(std::move(m), msg::NavClick{loc});
  m = step(std::move(m), msg::ActivateTab{0});
  m = step(std::move(m), msg::NavClick{loc});
  // The second click on the same place switches back to its tab instead of opening another.
  EXPECT_EQ(m.tabs.size(), 2u);
  EXPECT_EQ(m.hoy_key, loc);
  m = step(std::move(m), msg::ActivateTab{0});
  m = step(std::move(m), msg::ActivateTab{1});
  // Activating the place's tab selects that place's row again.
  EXPECT_EQ(m.selected, loc);
}

TEST_F(Library, ContextMenuActionsReachTheOperations) {
  const auto a = group("a");
  Model m = model();
  m.selected = gkey(a);
  nav_ops::apply_nav_act(m, 0);  // new group below the selected one, name open for editing
  EXPECT_EQ(store_->list_groups(a)->size(), 1u);
  EXPECT_TRUE(m.renaming);
  m.renaming.reset();
  m.selected = gkey(a);
  // Entry 4 cuts the selected row; entry 5 pastes onto the selection.
  nav_ops::apply_nav_act(m, 4);
  EXPECT_EQ(m.cut_key, gkey(a));
  EXPECT_EQ(m.status, "Cortado — elige un grupo destino y pega");
  nav_ops::apply_nav_act(m, 5);  // onto itself
  EXPECT_EQ(m.error, "Pegar: destino inválido");
  // Entry 7 deletes the selected group a together with the subgroup just created, leaving no
  // top-level group.
  nav_ops::apply_nav_act(m, 7);
  EXPECT_TRUE(store_->list_groups(std::nullopt)->empty());

  // The today contact asks for the today-location form (focus on the city search).
  m.dialog_focus = 0;
  m = step(std::move(m), msg::NewChartAt{"c:__hoy__"});
  EXPECT_EQ(m.selected, "c:__hoy__");
  EXPECT_EQ(m.dialog_focus, 5);
}

TEST_F(Library, GroupFileRoundTripAndImportOutcomes) {
  const auto g = group("a/b\\c");
  const auto ana = contact("ana", g);
  chart(ana, "uno");
  chart(ana, "trans", ChartKind::Transit);
  group("sub", g);
  // The given name is written into the file; export_file_name replaces its slash and backslash
  // with underscores.
  const auto tree = persist::build_group_export(*store_, g, "a/b\\c");
  EXPECT_EQ(nav_ops::export_file_name(tree.name), "a_b_c.json");
  auto back = persist::GroupFile::deserialize(persist::group_file_json(tree));
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, tree);

  persist::GroupFile empty{"vacío", {}, {}};
  // The layout is fixed: two-space indent, keys in the order name, contacts, subgroups, and
  // non-ASCII text written as is.
  EXPECT_EQ(persist::group_file_json(empty), "{\n  \"name\": \"vacío\",\n  \"contacts\": [],\n  \"subgroups\": []\n}");

  // Export through the message with a contact selected; import under the same group.
  Model m = model();
  // With a contact selected, export and import both act on that contact's group.
  m.selected = ckey(ana);
  const auto out = scratch_.path() / "grupo.json";
  m = step(std::move(m), msg::ExportChosen{out});
  EXPECT_EQ(m.status, "Grupo exportado a " + out.string());
  m = step(std::move(m), msg::ImportChosen{out});
  EXPECT_EQ(m.status, "Grupo «a/b\\c» importado");
  const auto copies = store_->list_groups(g);
  // The copy's name sorts before sub, so the copy is at index 0, and it holds the same tree under
  // a new id.
  ASSERT_EQ(copies->size(), 2u);  // "sub" and the copy
  EXPECT_EQ(persist::build_group_export(*store_, copies->at(0).id, tree.name), tree);
  EXPECT_NE(copies->at(0).id, g);
  // After the import every group and contact row is unfolded, and no chart row is.
  for (const auto& n : m.nav_nodes) EXPECT_EQ(m.nav_expanded.contains(n.key), n.kind != NavKind::Chart) << n.label;
  m = step(std::move(m), msg::ExportChosen{std::nullopt});  // cancelled: nothing
  EXPECT_FALSE(m.status);
  EXPECT_FALSE(m.error);
}

TEST_F(Library, ImportRejectsBadFilesWholeAndKeepsWhatPrecededAStoreFailure) {
  Model m = model();
  const std::string birth = quorin_model::to_json(engine::sample_chart().birth_data);
  const auto chart_json = [&](const std::string& label, const std::string& kind) {
    return "{\"label\": \"" + label + "\"" + (kind.empty() ? "" : ", \"kind\": \"" + kind + "\"") +
           ", \"birth_data\": " + birth + "}";
  };
  const auto write = [&](const std::string& name, const std::string& text) {
    const auto p = scratch_.path() / name;
    std::ofstream(p) << text;
    return p;
  };
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // Each of these files is refused whole: an unknown chart kind, truncated JSON, nesting 200 deep,
  // a leading byte-order mark, and a repeated key. Each error names the file in quotes.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"kind.json", "{\"name\": \"g\", \"contacts\": [{\"name\": \"c\", \"charts\": [" + chart_json("a", "") +
                             ", " + chart_json("b", "lunar_return_x") + "]}]}"},
           {"broken.json", "{\"name\": \"g\", "},
           {"deep.json", "{\"name\": \"g\", \"subgroups\": " + deep + "}"},
           {"bom.json", "\xEF\xBB\xBF{\"name\": \"g\"}"},
           {"dup.json", "{\"name\": \"g\", \"name\": \"h\"}"}}) {
    m.error.reset();
    m = step(std::move(m), msg::ImportChosen{write(name, text)});
    ASSERT_TRUE(m.error) << name;
    EXPECT_TRUE(m.error->starts_with("importar: \"" + (scratch_.path() / name).string() + "\": ")) << *m.error;
  }
  // A missing file reports the system's error text. None of these attempts created a group.
  m = step(std::move(m), msg::ImportChosen{scratch_.path() / "missing.json"});
  EXPECT_TRUE(m.error->ends_with("No such file or directory")) << *m.error;
  EXPECT_TRUE(store_->list_groups(std::nullopt)->empty());

  // A chart without kind is natal; the third chart fails validation: group, contact and the first
  // two charts stay.
  const std::string file_text = "{\"name\": \"g\", \"contacts\": [{\"name\": \"c\", \"charts\": [" +
                                chart_json("a", "") + ", " + chart_json("b", "transit") + ", " +
                                chart_json("c", "synastry") + "]}]}";
  // The import writes as it goes and does not undo. The synastry chart fails validation, but the
  // group, contact and first two charts written before it remain, and the chart with no kind is
  // stored as natal.
  m = step(std::move(m), msg::ImportChosen{write("third.json", file_text)});
  ASSERT_TRUE(m.error);
  EXPECT_TRUE(m.error->starts_with("importar: model invariant: ")) << *m.error;
  const auto groups = store_->list_groups(std::nullopt);
  ASSERT_EQ(groups->size(), 1u);
  const auto contacts = store_->list_contacts(groups->at(0).id);
  ASSERT_EQ(contacts->size(), 1u);
  const auto charts = store_->list_charts(contacts->at(0).id);
  ASSERT_EQ(charts->size(), 2u);
  EXPECT_EQ(charts->at(0).kind, ChartKind::Natal);
  EXPECT_EQ(charts->at(1).kind, ChartKind::Transit);
}

// With no group selected, export is refused with a message. With no store, both export and import
// do nothing and set no error.
TEST_F(Library, ExportRequestNeedsAGroupAndTheStore) {
  Model m = model();
  m = step(std::move(m), msg::ExportGroup{});
  EXPECT_EQ(m.error, "Selecciona un grupo para exportar");
  m.store.reset();
  m.error.reset();
  m = step(std::move(m), msg::ExportGroup{});
  m = step(std::move(m), msg::ImportChosen{scratch_.path() / "x.json"});
  EXPECT_FALSE(m.error);

  // home_dir falls back to / when HOME is empty or unset.
  app_test::EnvVar home("HOME");
  home.set("");
  EXPECT_EQ(nav_ops::home_dir(), "/");
  home.unset();
  EXPECT_EQ(nav_ops::home_dir(), "/");
  home.set("/home/ana");
  EXPECT_EQ(nav_ops::home_dir(), "/home/ana");
}

// With nothing open, Escape gives no message. Ctrl+Shift+W closes the tab, a key text longer than
// one character matches no shortcut, and Ctrl+S gives a menu pick each time it is pressed.
TEST(Keys, WhereKeysGo) {
  using glimra_entrada::KeyEvent;
  using glimra_entrada::SpecialKey;
  const auto named = [](SpecialKey k, bool repeat = false) { return KeyEvent{k, std::nullopt, {}, {}, repeat}; };
  const auto ctrl = [](std::string c, bool shift = false) {
    return KeyEvent{c, std::nullopt, {shift, true, false, false}, {}, false};
  };
  Model m;
  EXPECT_FALSE(Quorin::on_key(m, named(SpecialKey::Escape)));
  auto w = Quorin::on_key(m, ctrl("W", true));
  ASSERT_TRUE(w && w->is<msg::CloseTab>());
  EXPECT_FALSE(Quorin::on_key(m, ctrl("ww")));
  ASSERT_TRUE(Quorin::on_key(m, ctrl("s")));
  EXPECT_TRUE(Quorin::on_key(m, ctrl("s"))->is<msg::MenuPick>());

  // With a menu open, ArrowLeft asks to toggle another menu, and shortcuts such as Ctrl+S are not
  // handled.
  m.open_menu = model::MenuKind::Archivo;
  auto left = Quorin::on_key(m, named(SpecialKey::ArrowLeft));
  ASSERT_TRUE(left && left->is<msg::ToggleMenu>());
  EXPECT_EQ(left->get_if<msg::ToggleMenu>()->menu, static_cast<model::MenuKind>(5));
  EXPECT_FALSE(Quorin::on_key(m, ctrl("s")));

  // Renaming: a held Enter is the field's, a fresh one commits.
  m.open_menu.reset();
  m.renaming = "g:x";
  EXPECT_TRUE(Quorin::on_key(m, named(SpecialKey::Enter))->is<msg::CommitRename>());
  EXPECT_TRUE(Quorin::on_key(m, named(SpecialKey::Enter, true))->is<msg::RenameKey>());
  EXPECT_TRUE(Quorin::on_key(m, named(SpecialKey::Escape))->is<msg::CancelRename>());
}

// With no chart view set, the first call gives a plain Zoom of 0.892, and the call with a modifier
// gives a Pan of -40.
TEST(Wheel, ZoomsAboutThePointer) {
  Model m;
  constexpr glimra_entrada::Modifiers none{};
  auto z = Quorin::on_wheel(m, 0, 0, 10, 10, none);
  ASSERT_TRUE(z && z->is<msg::Zoom>());
  EXPECT_FLOAT_EQ(z->get_if<msg::Zoom>()->factor, 0.892f);
  auto pan = Quorin::on_wheel(m, 0, 1, 10, 10, {false, true, false, false});
  ASSERT_TRUE(pan && pan->is<msg::Pan>());
  EXPECT_EQ(pan->get_if<msg::Pan>()->dy, -40.0f);

  // The map point under the pointer stays there through repeated zooms, within 0.25..8.
  m.chart_view = model::ChartView::Carto;
  m.canvas_cell->rect = model::Rect{100, 50, 640, 400};
  const float px = 300, py = 170;
  // Inverts the Carto placement. The 320 by 160 map is scaled by s0 = min(640/320, 400/160) = 2
  // times the zoom and centred on the canvas centre (420, 250) shifted by the pan.
  const auto map_point = [&](const Model& s) {
    const float s0 = std::min(640.0f / 320, 400.0f / 160), k = s.zoom * s0;
    return std::pair{(px - (s.pan.first + 420 - k * 160)) / k, (py - (s.pan.second + 250 - k * 80)) / k};
  };
  const auto before = map_point(m);
  // Twenty steps of -1 and then ten of +1. Each result is applied to the model before the next
  // step.
  for (int i = 0; i < 30; ++i) {
    auto r = Quorin::on_wheel(m, 0, i < 20 ? -1.0f : 1.0f, px, py, none);
    ASSERT_TRUE(r && r->is<msg::ZoomAt>());
    const auto& za = *r->get_if<msg::ZoomAt>();
    m.zoom = za.zoom;
    m.pan = {za.pan_x, za.pan_y};
    EXPECT_GE(m.zoom, 0.25f);
    EXPECT_LE(m.zoom, 8.0f);
    EXPECT_NEAR(map_point(m).first, before.first, 1e-3);
    EXPECT_NEAR(map_point(m).second, before.second, 1e-3);
  }
}

TEST_F(Library, ReloadCommandKeepsTheShownChartsIdentity) {
  Model m = model();
  m.chart.kind = ChartKind::Transit;
  m.tabs[0].chart = m.chart;
  // The reload entry is found by its action tag 4, not by its position in the menu.
  const auto entries = chrome::menu::menu_entries(m, model::MenuKind::Archivo);
  std::size_t reload = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].action.tag == 4) reload = i;
  ASSERT_LT(reload, entries.size());

  m = step(std::move(m), msg::MenuPick{reload, model::MenuKind::Archivo});  // no file: nothing
  EXPECT_FALSE(m.status);
  auto on_disk = engine::sample_chart();
  on_disk.label = "desde disco";
  write("quorin-chart.json", persist::chart_file_json(persist::ChartFile::from(on_disk)));
  const auto id = m.chart.id;
  // Reload takes the file's content but keeps the shown chart's id and kind, and writes the result
  // back into the active tab.
  m = step(std::move(m), msg::MenuPick{reload, model::MenuKind::Archivo});
  EXPECT_EQ(m.status, "Carta recargada de disco");
  EXPECT_EQ(m.chart.label, "desde disco");
  EXPECT_EQ(m.chart.id, id);
  EXPECT_EQ(m.chart.kind, ChartKind::Transit);
  EXPECT_EQ(m.tabs[0].chart, m.chart);
}

// Handling SphereReset saves the UI state, and the saved yaw and pitch are the reset values 0 and
// -55.
TEST_F(Library, SaveUiAfterSphereResetWritesYawZeroPitchMinus55) {
  Model m = model();
  m = step(std::move(m), msg::SphereReset{});
  const auto s = persist::load_ui_state();
  EXPECT_NEAR(s.sphere_yaw, 0.0f, 1e-3);
  EXPECT_NEAR(s.sphere_pitch, -55.0f, 1e-3);
}

}  // namespace library_ops_test
