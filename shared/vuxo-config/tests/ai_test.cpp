/*
 * Unit tests for the AI-model list kept in the configuration record: a principal model held in
 * llm, plus named extra models in ias, with por_rol and por_app mappings that point at models by
 * name. The tests cover trimming and unique-name generation, then renaming, duplicating, deleting
 * and promoting entries, checking how the mappings follow each change. They also check how resolve
 * chooses settings, and how the record reads from and writes to JSON. Each test builds its own
 * record.
 */
#include <gtest/gtest.h>

#include "vuxo_config/config.hpp"

namespace vc = vuxo_config;
namespace json = base::json;

namespace {

using Names = std::vector<std::string>;

// Only the backend varies between calls, so settings built from different backends compare
// unequal.
vc::LlmSettings settings(const char* backend) { return {backend, "m", "k", "e", "a"}; }

TEST(Ai, DefaultRecordHasOnlyThePrincipalModel) {
  vc::AiConfig ai;
  // With principal_nombre blank, the label falls back to "principal"; the last lines of this test
  // show that blanks are trimmed first.
  EXPECT_EQ(ai.principal_label(), "principal");
  EXPECT_EQ(ai.nombres(), Names{"principal"});
  // With no mappings, resolve returns a reference to llm itself, which is why addresses are
  // compared.
  EXPECT_EQ(&ai.resolve("chat", "quorin"), &ai.llm);
  EXPECT_EQ(&ai.resolve(std::nullopt, std::nullopt), &ai.llm);
  EXPECT_FALSE(ai.llm.is_set());
  // is_set trims the backend, so a value made only of whitespace counts as unset.
  ai.llm.backend = " \t";
  EXPECT_FALSE(ai.llm.is_set());
  ai.llm.backend = " ollama ";
  EXPECT_TRUE(ai.llm.is_set());
  ai.principal_nombre = "  ";
  EXPECT_EQ(ai.principal_label(), "principal");
}

TEST(Ai, AddingNamesAreUniqueAndRenamingOntoATakenNameFails) {
  vc::AiConfig ai;
  // Numbering starts at 2: the first name is the bare base.
  EXPECT_EQ(ai.agregar_ia(), "IA");
  EXPECT_EQ(ai.agregar_ia(), "IA 2");
  EXPECT_EQ(ai.agregar_ia(), "IA 3");
  ai.por_rol["chat"] = "IA 2";
  const vc::AiConfig before = ai;
  // Each refusal is checked in turn: a taken name, a name equal to the principal label after
  // trimming, a blank name, and an unknown source. Comparing with before proves that a failed
  // rename leaves the list and the mappings untouched.
  EXPECT_FALSE(ai.renombrar_ia("IA 2", "IA"));
  EXPECT_FALSE(ai.renombrar_ia("IA 2", " principal "));
  EXPECT_FALSE(ai.renombrar_ia("IA 2", "   "));
  EXPECT_FALSE(ai.renombrar_ia("no existe", "otra"));
  EXPECT_EQ(ai, before);
  // Renaming to its own name (after trimming) is allowed and changes nothing.
  EXPECT_TRUE(ai.renombrar_ia("IA 2", " IA 2 "));
  EXPECT_EQ(ai, before);

  // A blank base is "IA"; the suffix search goes on past taken numbers.
  EXPECT_EQ(ai.nombre_ia_unico("  "), "IA 4");
  EXPECT_EQ(ai.nombre_ia_unico(" otra "), "otra");
  vc::AiConfig one;
  one.ias.push_back({"IA", {}});
  // A lone "IA" leads to "IA 2", never to "IA 1".
  EXPECT_EQ(one.nombre_ia_unico(""), "IA 2");
}

TEST(Ai, DuplicatingCopiesTheSettings) {
  vc::AiConfig ai;
  ai.llm = settings("openai");
  // Duplicating appends " copia" to the source name and places a copy of the source settings at
  // the end of ias. Duplicating the principal copies llm.
  auto name = ai.duplicar_ia("principal");
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "principal copia");
  ASSERT_EQ(ai.ias.size(), 1u);
  EXPECT_EQ(ai.ias[0].settings, ai.llm);
  EXPECT_EQ(ai.duplicar_ia("principal"), "principal copia 2");
  // The source's own name is the base, so duplicating a copy nests the suffix.
  EXPECT_EQ(ai.duplicar_ia("principal copia"), "principal copia copia");
  // An unknown source gives nullopt and adds nothing; the three entries come from the three
  // successful duplicates.
  EXPECT_EQ(ai.duplicar_ia("nadie"), std::nullopt);
  EXPECT_EQ(ai.ias.size(), 3u);
}

TEST(Ai, RenamingThePrincipalRewritesMappings) {
  vc::AiConfig ai;
  ai.agregar_ia();
  ai.por_rol = {{"chat", "principal"}, {"code", "IA"}};
  ai.por_app = {{"quorin", "principal"}};
  // The new name is trimmed, newline included. Only mappings that named the old principal label
  // are rewritten.
  EXPECT_TRUE(ai.renombrar_ia("principal", "  Mi modelo \n"));
  EXPECT_EQ(ai.principal_nombre, "Mi modelo");
  EXPECT_EQ(ai.por_rol.at("chat"), "Mi modelo");
  EXPECT_EQ(ai.por_rol.at("code"), "IA");
  EXPECT_EQ(ai.por_app.at("quorin"), "Mi modelo");
  EXPECT_TRUE(ai.renombrar_ia("IA", "Otra"));
  EXPECT_EQ(ai.nombres(), (Names{"Mi modelo", "Otra"}));
  EXPECT_EQ(ai.por_rol.at("code"), "Otra");
}

TEST(Ai, DeletingRemovesItsMappings) {
  vc::AiConfig ai;
  ai.agregar_ia();
  ai.agregar_ia();
  ai.por_rol = {{"chat", "IA"}, {"code", "IA 2"}, {"voz", "principal"}};
  ai.por_app = {{"quorin", "IA"}};
  EXPECT_FALSE(ai.eliminar_ia("principal"));
  // The principal cannot be deleted, and name matching is case-sensitive. Mappings to a deleted
  // name are erased rather than redirected.
  EXPECT_FALSE(ai.eliminar_ia("ia"));
  EXPECT_TRUE(ai.eliminar_ia("IA"));
  EXPECT_EQ(ai.nombres(), (Names{"principal", "IA 2"}));
  EXPECT_EQ(ai.por_rol, (std::map<std::string, std::string>{{"code", "IA 2"}, {"voz", "principal"}}));
  EXPECT_TRUE(ai.por_app.empty());
}

TEST(Ai, MakingAnEntryPrincipalSwapsPlaces) {
  vc::AiConfig ai;
  ai.llm = settings("p");
  ai.ias = {{"A", settings("a")}, {"B", settings("b")}, {"C", settings("c")}};
  ai.por_rol = {{"chat", "B"}};
  // Promoting swaps places: B's settings move into llm, and the old llm settings take B's slot in
  // ias under the old label. The order therefore becomes B, A, principal, C, and chat→B now
  // resolves to llm.
  EXPECT_TRUE(ai.hacer_principal("B"));
  EXPECT_EQ(ai.principal_nombre, "B");
  EXPECT_EQ(ai.llm, settings("b"));
  EXPECT_EQ(ai.nombres(), (Names{"B", "A", "principal", "C"}));
  EXPECT_EQ(ai.ias[1].settings, settings("p"));
  EXPECT_EQ(ai.por_rol.at("chat"), "B");
  EXPECT_EQ(&ai.resolve("chat", std::nullopt), &ai.llm);
  // Promoting the current principal, or a name that does not exist, fails.
  EXPECT_FALSE(ai.hacer_principal("B"));
  EXPECT_FALSE(ai.hacer_principal("Z"));
}

TEST(Ai, SettingFieldsAndResolving) {
  vc::AiConfig ai;
  ai.agregar_ia();
  // Values are stored verbatim, without trimming, and the principal can be addressed by its label.
  EXPECT_TRUE(ai.set_ia_campo("IA", "api_key", "  k  "));
  EXPECT_EQ(ai.ias[0].settings.api_key, "  k  ");
  EXPECT_TRUE(ai.set_ia_campo("principal", "backend", "x"));
  EXPECT_EQ(ai.llm.backend, "x");
  const vc::AiConfig before = ai;
  // The field names "alcance" and "nombre" are refused, as is an unknown model, and none of these
  // refusals changes the record.
  EXPECT_FALSE(ai.set_ia_campo("IA", "alcance", "y"));
  EXPECT_FALSE(ai.set_ia_campo("IA", "nombre", "y"));
  EXPECT_FALSE(ai.set_ia_campo("nadie", "model", "y"));
  EXPECT_EQ(ai, before);

  // A blank role mapping is ignored, and resolve falls back to llm.
  ai.por_rol = {{"chat", "IA"}, {"code", "   "}};
  ai.por_app = {{"quorin", "fantasma"}, {"otra", "principal"}};
  EXPECT_EQ(&ai.resolve("chat", std::nullopt), &ai.ias[0].settings);
  EXPECT_EQ(&ai.resolve("code", std::nullopt), &ai.llm);
  // An application mapping that names nothing does not fall back to the role.
  EXPECT_EQ(&ai.resolve("chat", "quorin"), &ai.llm);
  // An application mapping takes precedence over the role mapping, even when it names the
  // principal.
  EXPECT_EQ(&ai.resolve("chat", "otra"), &ai.llm);
  // An application with no entry falls back to its role mapping.
  EXPECT_EQ(&ai.resolve("chat", "sin mapa"), &ai.ias[0].settings);
  EXPECT_EQ(ai.por_nombre("IA"), &ai.ias[0].settings);
  // por_nombre does not trim its argument, and it returns nullptr for a miss.
  EXPECT_EQ(ai.por_nombre(" IA"), nullptr);
}

TEST(Ai, CallWord) {
  vc::VozSettings v;
  // A blank call word falls back to the default; any other value is trimmed.
  EXPECT_EQ(v.effective_llamado(), "dravo");
  v.llamado = " \t ";
  EXPECT_EQ(v.effective_llamado(), "dravo");
  v.llamado = " oye ";
  EXPECT_EQ(v.effective_llamado(), "oye");
}

// to_value omits empty lists and maps and leaves out unset optional flags. The default agente
// object still has 8 keys, among them autoridades, which is written even when empty.
TEST(Ai, JsonFormSkipsEmptyListsAndUnsetFlags) {
  vc::VuxoConfig c;
  json::Value v = c.to_value();
  const json::Value* ai = v.find("ai");
  for (const char* k : {"ias", "por_rol", "por_app"}) EXPECT_EQ(ai->find(k), nullptr) << k;
  for (const char* k : {"llm", "principal_nombre", "semantic", "voz"}) EXPECT_NE(ai->find(k), nullptr) << k;
  const json::Value* agente = v.find("agente");
  for (const char* k : {"observe", "root", "escritorios", "unidades", "deploy_origenes", "deploy_destinos", "equipos"})
    EXPECT_EQ(agente->find(k), nullptr) << k;
  EXPECT_EQ(json::to_string(*agente->find("autoridades")), "[]");
  EXPECT_EQ(agente->as_object().size(), 8u);

  // A null flag reads as unset and is then not written.
  auto r = vc::VuxoConfig::from_text(R"({"agente": {"observe": null, "root": true}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->agente.observe, std::nullopt);
  EXPECT_EQ(r->agente.root, true);
  json::Value w = r->to_value();
  EXPECT_EQ(w.find("agente")->find("observe"), nullptr);
  EXPECT_EQ(*w.find("agente")->find("root"), json::Value(true));
}

TEST(Ai, NamedModelsAreFlatObjects) {
  // The unknown key "otro" is ignored on reading and dropped on writing. A named model is written
  // flat, with nombre beside the settings fields and keys in sorted order.
  auto r =
      vc::VuxoConfig::from_text(R"({"ai": {"ias": [{"nombre": "IA", "backend": "b", "api_key": "k", "otro": 1}]}})");
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_EQ(r->ai.ias.size(), 1u);
  EXPECT_EQ(r->ai.ias[0].nombre, "IA");
  EXPECT_EQ(r->ai.ias[0].settings, (vc::LlmSettings{"b", "", "k", "", ""}));
  EXPECT_EQ(json::to_string(*r->to_value().find("ai")->find("ias")),
            R"([{"alcance":"","api_key":"k","backend":"b","endpoint":"","model":"","nombre":"IA"}])");
  // Other records accept the array form; a named model does not.
  EXPECT_FALSE(vc::VuxoConfig::from_text(R"({"ai": {"ias": [["IA"]]}})"));
  // The array form of ai reads positionally; here the second element becomes principal_nombre.
  auto arr = vc::VuxoConfig::from_text(R"({"ai": [{"backend": "b"}, "jefe"]})");
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->ai.principal_nombre, "jefe");
}

}  // namespace
