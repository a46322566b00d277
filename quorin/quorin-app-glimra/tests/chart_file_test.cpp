/*
 * Tests for persisting charts and groups as JSON, and for the chart files kept on disk. ChartFile
 * and GroupFile read either an object or a positional array, and they refuse bad input with reader
 * texts that are checked by prefix. chart_file_json writes a chart back out, and
 * build_group_export walks a Store group into a GroupFile tree. The fixture tests cover the
 * current-chart file and the cards folder: saving through a link, merging an outside edit with the
 * chart on screen, and logging a rejected file but moving it aside only when KeepAside is passed.
 */
#include "quorin_app_glimra/persist/chart_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quorin_app_glimra/persist/files.hpp"
#include "quorin_model/json.hpp"
#include "support.hpp"

namespace chart_file_test {

namespace fs = std::filesystem;
using namespace quorin_app_glimra::persist;
using quorin_model::Chart;
using quorin_model::ChartKind;
using quorin_model::StoredChartConfig;

// The sample birth data is serialized once and spliced into every document, so only the structure
// around it changes from case to case.
const std::string kBirth = quorin_model::to_json(quorin_model::sample_chart().birth_data);

TEST(ChartFileReader, AcceptsObjectAndArrayFormsWithDefaultSettings) {
  // A non-default house system, so a config that was really read can be told apart from
  // StoredChartConfig{}.
  StoredChartConfig placidus_off;
  placidus_off.house_system = quorin_model::HouseSystem::WholeSign;
  const std::string config = quorin_model::to_json(placidus_off);
  struct Case {
    std::string text;
    StoredChartConfig config;
  };
  // The second case shows that unknown keys such as id and notes, even with nested values, are
  // skipped and that key order is free. The array form is [label, birth_data, config] with config
  // optional, and a trailing newline is accepted.
  const std::vector<Case> cases = {
      {R"({"label": "Ana", "birth_data": )" + kBirth + "}", StoredChartConfig{}},
      {R"({"id": "x", "birth_data": )" + kBirth + R"(, "notes": [1, {"a": null}], "label": "Ana"})",
       StoredChartConfig{}},
      {R"(["Ana", )" + kBirth + "]", StoredChartConfig{}},
      {R"(["Ana", )" + kBirth + ", " + config + "]\n", placidus_off},
      {R"({"label": "Ana", "config": )" + config + R"(, "birth_data": )" + kBirth + "}", placidus_off},
  };
  for (const Case& c : cases) {
    auto f = ChartFile::deserialize(c.text);
    ASSERT_TRUE(f) << c.text << "\n" << f.error().display();
    EXPECT_EQ(f->label, "Ana");
    EXPECT_EQ(f->birth_data, quorin_model::sample_chart().birth_data);
    EXPECT_EQ(f->config, c.config);
  }
}

// The array form needs at least label and birth data, and a fourth element is refused as trailing
// characters. A null config or label is refused rather than defaulted, and so is a second copy of
// a key.
TEST(ChartFileReader, RefusesWithTheReadersTexts) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"label": "x"})", "missing field `birth_data`"},
      {"{}", "missing field `label`"},
      {R"(["x"])", "invalid length 1, expected struct ChartFile with 3 elements"},
      {R"({"label": "x", "label": "x", "birth_data": )" + kBirth + "}", "duplicate field `label`"},
      {R"({"label": "x", "birth_data": )" + kBirth + R"(, "config": null})", "invalid type: null"},
      {R"({"label": "x", "birth_data": )" + kBirth + "} {}", "trailing characters"},
      {R"({"label": null, "birth_data": )" + kBirth + "}", "invalid type: null, expected a string"},
      {R"({"label": "x", "birth_data": {}})", "missing field"},
      {R"(["x", )" + kBirth + ", {}, 1]", "trailing characters"},
      {"", "EOF while parsing a value"},
      {R"({"label": "x", "birth_d)", "EOF while parsing"},
      {"\"x\"", "invalid type: string \"x\", expected struct ChartFile"},
      {"{\"label\": \"\xFF\"}", ""},
  };
  for (const Case& c : cases) {
    auto f = ChartFile::deserialize(c.text);
    ASSERT_FALSE(f) << c.text;
    // rfind(text, 0) can only return 0 when display() starts with the expected text, so each case
    // names just the start of the message.
    EXPECT_EQ(f.error().display().rfind(c.error, 0), 0u) << c.text << "\n" << f.error().display();
  }
}

// The label mixes a non-ASCII letter with quotes so that escaping is exercised. The output opens
// with label at two-space indent and puts birth_data before config, and it reads back equal to
// what was written.
TEST(ChartFileWriter, WritesThreeKeysThatReadBack) {
  Chart chart = quorin_model::sample_chart();
  chart.label = "Ñusta \"Q\"";
  chart.config.include_lilith = true;
  const std::string text = chart_file_json(ChartFile::from(chart));
  EXPECT_EQ(text.rfind("{\n  \"label\": ", 0), 0u) << text;
  EXPECT_LT(text.find("\"birth_data\""), text.find("\"config\""));
  auto back = ChartFile::deserialize(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(*back, ChartFile::from(chart));

  // to_chart carries no identity: the kind is natal, the id is new, created_at_ms is 0 and there
  // is no related chart.
  Chart fresh = back->to_chart();
  EXPECT_EQ(fresh.kind, ChartKind::Natal);
  EXPECT_NE(fresh.id, chart.id);
  EXPECT_EQ(fresh.created_at_ms, 0);
  EXPECT_FALSE(fresh.related_chart_id);
}

TEST(GroupFileReader, ReadsTheTreeWithDefaultsAndRefusesBadParts) {
  // A name alone is enough; contacts and subgroups default to empty.
  auto only_name = GroupFile::deserialize(R"({"name": "Familia"})");
  ASSERT_TRUE(only_name);
  EXPECT_EQ(*only_name, (GroupFile{"Familia", {}, {}}));

  // Group charts take either an object or [label, kind, birth_data, config], with the kind "natal"
  // when absent in the object form and the config defaulting when omitted. The unknown "id" key is
  // skipped.
  const std::string tree = R"({"name": "A", "id": 3, "contacts": [{"name": "Ana", "notes": "n", "charts": [
      {"label": "natal", "birth_data": )" +
                           kBirth + R"(},
      ["tránsito", "transit", )" +
                           kBirth + R"(]]}],
      "subgroups": [{"name": "B", "subgroups": [{"name": "C"}]}]})";
  auto g = GroupFile::deserialize(tree);
  ASSERT_TRUE(g) << g.error().display();
  ASSERT_EQ(g->contacts.size(), 1u);
  ASSERT_EQ(g->contacts[0].charts.size(), 2u);
  EXPECT_EQ(g->contacts[0].charts[0].kind, ChartKind::Natal);
  EXPECT_EQ(g->contacts[0].charts[1].kind, ChartKind::Transit);
  EXPECT_EQ(g->contacts[0].charts[1].config, StoredChartConfig{});
  EXPECT_EQ(g->subgroups[0].subgroups[0].name, "C");

  struct Case {
    std::string text;
    std::string error;
  };
  // A null contacts list is refused rather than defaulted, an unknown kind is refused by name, and
  // a three-element contact array runs into trailing characters.
  const std::vector<Case> bad = {
      {R"({"name": "A", "contacts": [{"name": "c", "charts": [["x"]]}]})",
       "invalid length 2, expected struct GroupChartFile with 4 elements"},
      {R"({"name": "A", "contacts": [{"name": "c", "charts": [{"label": "x", "kind": "nope", "birth_data": )" + kBirth +
           "}]}]}",
       "unknown variant `nope`"},
      {R"({"name": "A", "contacts": null})", "invalid type: null"},
      {R"({"name": "A", "subgroups": [{}]})", "missing field `name`"},
      {R"({"contacts": []})", "missing field `name`"},
      {R"([])", "invalid length 0, expected struct GroupFile with 3 elements"},
      {R"({"name": "A", "contacts": [["c", [], 1]]})", "trailing characters"},
  };
  for (const Case& c : bad) {
    auto r = GroupFile::deserialize(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().display().rfind(c.error, 0), 0u) << c.text << "\n" << r.error().display();
  }
}

// Each group level opens an object and its "subgroups" array.
std::string nested_groups(int levels) {
  std::string s;
  // Each level opens an object and an array, so the leaf sits 2·levels+1 containers deep: 63
  // levels give 127 and 64 give 129.
  for (int i = 0; i < levels; ++i) s += R"({"name": "g", "subgroups": [)";
  s += R"({"name": "hoja"})";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

TEST(GroupFileReader, NestingStopsAtTheRecursionLimit) {
  // 127 open containers still read, while 129 fail with "recursion limit exceeded"; the 10000-deep
  // array must be refused as well.
  EXPECT_TRUE(GroupFile::deserialize(nested_groups(63)));  // 127 levels open at the leaf
  auto too_deep = GroupFile::deserialize(nested_groups(64));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().display().rfind("recursion limit exceeded", 0), 0u) << too_deep.error().display();
  EXPECT_FALSE(GroupFile::deserialize(std::string(10000, '[') + std::string(10000, ']')));
}

// zoe is created before Ana yet comes second, so the export follows the store's listing and not
// creation order. A contact without charts exports an empty list.
TEST(GroupExport, GathersContactsChartsAndSubgroupsInTheStoresOrder) {
  auto store = quorin_store::Store::in_memory().value();
  const Chart sample = quorin_model::sample_chart();
  auto top = store.create_group(std::nullopt, "Familia", std::nullopt).value();
  auto empty = store.create_group(top.id, "vacío", std::nullopt).value();
  auto zoe = store.create_contact(top.id, "zoe", std::nullopt).value();
  auto ana = store.create_contact(top.id, "Ana", std::nullopt).value();
  auto natal = store.create_chart(ana.id, ChartKind::Natal, "natal", sample.birth_data, sample.config, std::nullopt);
  ASSERT_TRUE(natal);
  ASSERT_TRUE(store.create_chart(ana.id, ChartKind::Transit, "hoy", sample.birth_data, sample.config, std::nullopt));

  GroupFile g = build_group_export(store, top.id, "Familia");
  EXPECT_EQ(g.name, "Familia");
  ASSERT_EQ(g.contacts.size(), 2u);
  EXPECT_EQ(g.contacts[0].name, "Ana");
  EXPECT_EQ(g.contacts[1], (ContactFile{"zoe", {}}));
  ASSERT_EQ(g.contacts[0].charts.size(), 2u);
  EXPECT_EQ(g.contacts[0].charts[0], (GroupChartFile{"natal", ChartKind::Natal, sample.birth_data, sample.config}));
  EXPECT_EQ(g.contacts[0].charts[1].kind, ChartKind::Transit);
  EXPECT_EQ(g.subgroups, std::vector{(GroupFile{"vacío", {}, {}})});
  // The exported name is the one passed in, not the group's own, and an empty group yields only
  // that name.
  EXPECT_EQ(build_group_export(store, empty.id, "x"), (GroupFile{"x", {}, {}}));
}

// ---------------------------------------------------------------------------------------------
// The current-chart file and the cards

using ChartFiles = app_test::ConfigFolderTest;

TEST_F(ChartFiles, SavedChartComesBackAsAFreshNatalChart) {
  Chart transit = quorin_model::sample_chart();
  transit.kind = ChartKind::Transit;
  transit.label = "Tránsitos";
  transit.created_at_ms = 1234;
  auto err = stderr_of([&] { save_chart_to_disk(transit); });
  EXPECT_TRUE(err.empty());
  auto back = load_chart_from_disk();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, "Tránsitos");
  EXPECT_EQ(back->kind, ChartKind::Natal);
  EXPECT_NE(back->id, transit.id);
  EXPECT_EQ(back->created_at_ms, 0);
  EXPECT_EQ(app_test::names_in(dir_), std::vector<std::string>{"quorin-chart.json"});
}

// Saving writes through the link: the link stays, its target holds the new chart, and nothing new
// appears next to the target.
TEST_F(ChartFiles, ALinkedFileIsReplacedAtItsTarget) {
  write("guardado/real.json", "{}");
  fs::create_symlink(file("guardado/real.json"), file(kChartFile));
  save_chart_to_disk(quorin_model::sample_chart());
  EXPECT_TRUE(fs::is_symlink(file(kChartFile)));
  auto back = load_chart_from_disk();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, quorin_model::sample_chart().label);
  EXPECT_EQ(app_test::names_in(file("guardado")), std::vector<std::string>{"real.json"});
}

// merge_reloaded keeps id, contact_id, kind, related chart and created_at_ms from the shown chart,
// and takes label and birth data from the file.
TEST_F(ChartFiles, AnOutsideEditKeepsTheShownChartsIdentity) {
  Chart shown = quorin_model::sample_chart();
  shown.id = quorin_model::ChartId::create();
  shown.kind = ChartKind::Synastry;
  shown.related_chart_id = quorin_model::ChartId::create();
  shown.created_at_ms = 99;
  save_chart_to_disk(shown);

  ChartFile edited = ChartFile::from(shown);
  edited.label = "editada";
  edited.birth_data.year = 1984;
  write("quorin-chart.json", chart_file_json(edited));

  auto file = load_chart_file();
  ASSERT_TRUE(file);
  Chart merged = merge_reloaded(shown, *file);
  EXPECT_EQ(merged.id, shown.id);
  EXPECT_EQ(merged.contact_id, shown.contact_id);
  EXPECT_EQ(merged.kind, ChartKind::Synastry);
  EXPECT_EQ(merged.related_chart_id, shown.related_chart_id);
  EXPECT_EQ(merged.created_at_ms, 99);
  EXPECT_EQ(merged.label, "editada");
  EXPECT_EQ(merged.birth_data.year, 1984);

  // The next start knows nothing of the identity: a natal chart with fresh ids.
  auto at_start = load_chart_from_disk(OnRejected::KeepAside);
  ASSERT_TRUE(at_start);
  EXPECT_EQ(at_start->kind, ChartKind::Natal);
  EXPECT_NE(at_start->id, shown.id);
}

// Without an argument a rejected file is logged once with its path and parse error and left in
// place. With KeepAside a second line reports the copy, and the folder then holds only
// quorin-chart.json.bad-… with the same bytes, so the file was moved.
TEST_F(ChartFiles, ARejectedFileIsLoggedAndKeptAsideOnlyAtStartUp) {
  const std::string half = R"({"label": "x", "birth_data": {"year": 19)";
  write("quorin-chart.json", half);
  auto err = stderr_of([&] { EXPECT_FALSE(load_chart_from_disk()); });  // a reload: the writer may not be done
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].rfind("quorin · chart-file: no se pudo parsear \"" + file("quorin-chart.json").string() +
                             "\": EOF while parsing",
                         0),
            0u)
      << err[0];
  EXPECT_EQ(app_test::names_in(dir_), std::vector<std::string>{"quorin-chart.json"});

  err = stderr_of([&] { EXPECT_FALSE(load_chart_from_disk(OnRejected::KeepAside)); });
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[1].rfind("quorin · chart-file: copia guardada en ", 0), 0u) << err[1];
  auto names = app_test::names_in(dir_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("quorin-chart.json.bad-", 0), 0u);
  EXPECT_EQ(read_file(dir_ / names[0]), half);
}

// "{}" is refused and logged with its line and column, but even with KeepAside it stays where it
// is.
TEST_F(ChartFiles, TheWatchersSeedIsLoggedButNeverKeptAside) {
  write("quorin-chart.json", "{}");
  auto err = stderr_of([&] { EXPECT_FALSE(load_chart_from_disk(OnRejected::KeepAside)); });
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].find(": missing field `label` at line 1 column 2"), std::string::npos) << err[0];
  EXPECT_EQ(app_test::names_in(dir_), std::vector<std::string>{"quorin-chart.json"});
}

// A missing folder is not an error: there is no chart, no cards and no output on stderr.
TEST_F(ChartFiles, MissingFileOrFolderIsSilent) {
  auto err = stderr_of([&] {
    EXPECT_FALSE(load_chart_from_disk(OnRejected::KeepAside));
    EXPECT_TRUE(list_cards().empty());
    EXPECT_FALSE(load_card("a"));
  });
  EXPECT_TRUE(err.empty());
}

// Only names ending exactly in lowercase ".json" are listed, by stem and in byte order, so "B"
// comes before "a". A card that fails to parse is still listed, and only load_card refuses it.
TEST_F(ChartFiles, CardsListByExactExtensionInByteOrder) {
  const std::string card = chart_file_json(ChartFile::from(quorin_model::sample_chart()));
  for (const char* name : {"a.json", "B.json", "c.JSON", "d.json.bak", "noext"})
    write(fs::path(kCardsFolder) / name, card);
  write(fs::path(kCardsFolder) / "roto.json", "{\"label\": 1}");
  EXPECT_EQ(list_cards(), (std::vector<std::string>{"B", "a", "roto"}));

  auto a = load_card("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->label, quorin_model::sample_chart().label);
  EXPECT_EQ(a->kind, ChartKind::Natal);

  auto err = stderr_of([&] { EXPECT_FALSE(load_card("roto")); });
  ASSERT_EQ(err.size(), 1u);
  // The log line names the card, then gives the reader's error with its position.
  EXPECT_EQ(err[0], "quorin · load_card(roto): invalid type: integer `1`, expected a string at line 1 column 11");
}

}  // namespace chart_file_test
