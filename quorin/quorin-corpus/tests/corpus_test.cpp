/*
 * Checks Corpus end to end: parsing the built-in template, writing with a_texto and reading back,
 * and one positioned error per bad document. It also covers reading chart records and queries over
 * a chart's keys: passages, gaps, related evidence and grouping by domain through houses. The
 * helpers build passages from key text and reduce passage pointers to their texts, so lists
 * compare by content.
 */
#include <gtest/gtest.h>

#include <string>

#include "quorin_corpus/corpus.hpp"

namespace quorin_corpus {

using PS = CombinacionId::PlanetaSigno;
using PC = CombinacionId::PlanetaCasa;
using AS = CombinacionId::Aspecto;

namespace {

Corpus ejemplo() {
  auto c = Corpus::desde_texto(corpus_ejemplo());
  // On failure the error is recorded and an empty Corpus is returned, so the caller's checks fail
  // rather than crash.
  EXPECT_TRUE(c.has_value()) << c.error();
  return c ? *c : Corpus{};
}

Pasaje pasaje(std::string_view key, std::string texto, std::string fuente = "f") {
  // The key is dereferenced without a check, so only valid key texts may be passed. The passage
  // gets an empty profile and no domain.
  return Pasaje{*CombinacionId::from_str(key), std::move(texto), std::move(fuente), {}, std::nullopt};
}

std::vector<std::string> textos(const std::vector<const Pasaje*>& ps) {
  std::vector<std::string> out;
  for (const Pasaje* p : ps) out.push_back(p->texto);
  return out;
}

}  // namespace

TEST(Corpus, BuiltInExampleParses) {
  const Corpus c = ejemplo();
  // The indices below follow the template's order: mars, saturn, virgo, then the three passages in
  // order.
  ASSERT_EQ(c.arquetipos.size(), 3u);
  ASSERT_EQ(c.pasajes.size(), 3u);
  EXPECT_EQ(c.arquetipos[0].nombre, "mars");
  EXPECT_EQ(c.arquetipos[2].tipo, TipoArquetipo::signo);
  EXPECT_EQ(c.arquetipos[1].perfil, (Perfil{{"estructura", 0.9f}, {"limite", 0.8f}, {"miedo", 0.5f}}));
  EXPECT_EQ(c.pasajes[0].combinacion, CombinacionId(PS{"mars", "virgo"}));
  EXPECT_EQ(c.pasajes[1].combinacion, CombinacionId(PC{"mars", 6}));
  EXPECT_EQ(c.pasajes[2].combinacion, CombinacionId(AS{"mars", "square", "saturn"}));
  EXPECT_EQ(c.pasajes[0].fuente, "plantilla — reemplaza por tu cita y su autor");
  EXPECT_TRUE(c.pasajes[0].perfil.empty());
  EXPECT_EQ(c.pasajes[0].dominio, std::nullopt);
  EXPECT_EQ(c.pasajes[2].dominio, Dominio::psiquico);
  // arquetipo needs both the name and the type to match, and gives nullptr otherwise.
  EXPECT_EQ(c.arquetipo("virgo", TipoArquetipo::signo), &c.arquetipos[2]);
  EXPECT_EQ(c.arquetipo("virgo", TipoArquetipo::planeta), nullptr);
}

TEST(Corpus, RoundTripKeepsEverything) {
  Corpus c = ejemplo();
  // A quote in a profile key, plus a newline, quotes, a backslash and a tab in a text, exercise
  // qobj::quote. The written form must still be one line and must read back equal.
  c.pasajes[1].perfil = {{"trabajo", 1.0f}, {"z\"q", 0.1f}};
  c.pasajes[0].texto = "línea\ncon \"comillas\" y \\ barra\t·";
  const auto text = c.a_texto();
  ASSERT_TRUE(text.has_value());
  // Writing is explicit: an empty perfil and an absent dominio still appear, as `{}` and `None`.
  EXPECT_NE(text->find("perfil:{},dominio:None)"), std::string::npos) << *text;
  EXPECT_NE(text->find("dominio:Some(psiquico)"), std::string::npos);
  EXPECT_NE(text->find(R"("trabajo":1.0)"), std::string::npos);
  EXPECT_EQ(text->find('\n'), std::string::npos);
  const auto back = Corpus::desde_texto(*text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, c);
  // An empty corpus writes both sections as empty lists, with no spaces.
  EXPECT_EQ(Corpus{}.a_texto().value(), "(arquetipos:[],pasajes:[])");
}

TEST(Corpus, WritingANonFiniteWeightFails) {
  Corpus c;
  // An infinite weight has no written form, so a_texto returns an error with the serialization
  // prefix instead of text.
  c.arquetipos.push_back({"mars", TipoArquetipo::planeta, {{"x", std::numeric_limits<float>::infinity()}}});
  const auto text = c.a_texto();
  ASSERT_FALSE(text.has_value());
  EXPECT_TRUE(text.error().starts_with("corpus :: no se pudo serializar: ")) << text.error();
}

TEST(Corpus, ReaderAcceptsTheNotationsForms) {
  const auto c = Corpus::desde_texto(R"(// header
    Corpus ( /* block */ arquetipos: [Arquetipo(nombre: "x", tipo: casa, perfil: {"a": 1, "a": -2.5e-1,},),],
      pasajes: [
        Pasaje(combinacion: " saturn square mars ", texto: "t\u{e9}\u00e9", fuente: "f", extra: (a: [1, {"k": 'c'}], b: Some(())),
               dominio: None, nuevo: Name(1, "x")),
        (combinacion: "venus/libra", texto: "", fuente: "", perfil: {}, dominio: Some(social)), // trailing
      ],
    ))");
  ASSERT_TRUE(c.has_value()) << c.error();
  EXPECT_EQ(c->arquetipos[0].perfil, (Perfil{{"a", -0.25f}}));  // the last repeated key wins
  EXPECT_EQ(c->pasajes[0].combinacion, CombinacionId(AS{"mars", "square", "saturn"}));
  EXPECT_EQ(c->pasajes[0].texto, "téé");
  EXPECT_EQ(c->pasajes[1].dominio, Dominio::social);
}

TEST(Corpus, BadDocumentsGiveOnePositionedError) {
  // The top record is level 1 and 26 characters come before the brackets. So the 128th "[", at
  // column 154, is level 129 and fails, and the rest of the 10000 are never reached.
  const std::string deep(10000, '[');
  struct Case {
    std::string text;
    const char* error;  // after "corpus :: qobj inválido: "
  };
  // Each case reports where its problem starts: the field name for duplicates, the offending value
  // for type and variant errors, the opening quote of a string and the backslash of an escape.
  const Case cases[] = {
      {"(arquetipos: [])", "1:1: missing field `pasajes`"},
      {"(arquetipos: [], pasajes: [], pasajes: [])", "1:31: duplicate field `pasajes`"},
      {"(arquetipos: [(nombre: \"m\", tipo: planet, perfil: {})], pasajes: [])",
       "1:35: unknown variant `planet`, expected one of `planeta`, `signo`, `casa`, `aspecto`"},
      {"(arquetipos: [], pasajes: [(combinacion: \"mars@c300\", texto: \"\", fuente: \"\")])",
       "1:42: casa inválida en 'mars@c300'"},
      {"(arquetipos: [], pasajes: [(combinacion: \"m·v\", texto: \"\", fuente: \"\", perfil: None)])",
       "1:80: invalid type: the identifier `None`, expected a map"},
      {"(arquetipos: [], pasajes: [(combinacion: \"m·v\", texto: \"\", fuente: \"\", dominio: Some(vit))])",
       "1:86: unknown variant `vit`, expected one of `vital`, `social`, `psiquico`"},
      {"Pasaje(arquetipos: [], pasajes: [])", "1:1: expected struct Corpus, found `Pasaje`"},
      {"[]", "1:1: invalid type: a list, expected struct Corpus"},
      {"(arquetipos: [], pasajes: [])x", "1:30: trailing characters"},
      {"", "1:1: unexpected end of input"},
      {"(arquetipos: [],\n  pasajes: [", "2:13: unexpected end of input"},
      {"(arquetipos: [], pasajes: [(combinacion: \"mars·vir", "1:42: unterminated string"},
      {"(arquetipos: [], pasajes: [(texto: \"a\xff\")])", "1:38: invalid UTF-8"},
      {"(arquetipos: [], pasajes: [(texto: \"\\q\")])", "1:37: invalid escape"},
      {"(arquetipos: [] pasajes: [])", "1:17: expected `,` or `)`"},
      {"(arquetipos: [], /* open", "1:18: unterminated block comment"},
      {"(arquetipos: [1.], pasajes: [])", "1:15: invalid number"},
      {"(arquetipos: [], pasajes: " + deep, "1:154: nesting deeper than 128 levels"},
      {std::string(200, '('), "1:129: nesting deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    const auto r = Corpus::desde_texto(c.text);
    ASSERT_FALSE(r.has_value()) << c.text.substr(0, 80);
    // Every failure is one message: the fixed prefix, then line:column, then the parser's or
    // reader's text.
    EXPECT_EQ(r.error(), std::string("corpus :: qobj inválido: ") + c.error) << c.text.substr(0, 80);
  }
  // 128 levels are fine: the top record and 127 nested lists inside an unknown field.
  const std::string ok = "(x: " + std::string(127, '[') + std::string(127, ']') + ", arquetipos: [], pasajes: [])";
  EXPECT_TRUE(Corpus::desde_texto(ok).has_value());
}

TEST(Corpus, ChartRecordsReadFromTheNotation) {
  EXPECT_EQ(colocacion_desde_texto("(planeta: \"mars\", signo: \"virgo\", casa: 6)").value(),
            (Colocacion{"mars", "virgo", 6}));
  EXPECT_EQ(aspecto_desde_texto("AspectoEnCarta(a: \"x\", aspecto: \"trine\", b: \"y\")").value(),
            (AspectoEnCarta{"x", "trine", "y"}));
  // Chart records use the same notation. A house of 256 fails in the u8 reader at the number
  // itself, column 34.
  EXPECT_EQ(colocacion_desde_texto("(planeta: \"m\", signo: \"v\", casa: 256)").error(),
            "corpus :: qobj inválido: 1:34: invalid value: `256`, expected u8");
}

TEST(Corpus, KeysOfAChart) {
  const std::vector<Colocacion> col = {{"mars", "virgo", 6}, {"sun", "leo", 0}};
  const std::vector<AspectoEnCarta> asp = {{"saturn", "square", "mars"}, {"mars", "trine", "mars"}};
  // Each placement gives its planet-in-sign key and then its planet-in-house key, in input order,
  // followed by the aspects with their ends sorted. House 0 and an aspect between a planet and
  // itself are both kept.
  const std::vector<CombinacionId> want = {
      PS{"mars", "virgo"},        PC{"mars", 6}, PS{"sun", "leo"}, PC{"sun", 0}, AS{"mars", "square", "saturn"},
      AS{"mars", "trine", "mars"}};
  EXPECT_EQ(combinaciones_de_carta(col, asp), want);
  EXPECT_EQ(combinaciones_de_carta({}, asp).size(), 2u);
}

TEST(Corpus, PassagesGapsAndEmptyCorpus) {
  const Corpus c = ejemplo();
  const std::vector<CombinacionId> keys =
      combinaciones_de_carta({{"mars", "virgo", 6}}, {{"saturn", "square", "mars"}, {"sun", "trine", "moon"}});
  EXPECT_EQ(c.pasajes_de(AS{"mars", "square", "saturn"}).size(), 1u);
  EXPECT_EQ(c.interpretar(keys).size(), 3u);
  EXPECT_EQ(c.huecos(keys), (std::vector<CombinacionId>{AS{"moon", "trine", "sun"}}));
  // The same key twice lists its passage twice.
  EXPECT_EQ(c.interpretar({PC{"mars", 6}, PC{"mars", 6}}).size(), 2u);

  const Corpus empty;
  EXPECT_TRUE(empty.interpretar(keys).empty());
  // With no passages, every key is a gap, in the order given.
  EXPECT_EQ(empty.huecos(keys), keys);
  for (const auto& k : keys) EXPECT_TRUE(empty.evidencia_relacionada(k).empty());
}

// Related evidence is empty for a key that has passages of its own. Otherwise it groups passages
// that share a planet, sign, house or aspect kind with the key, in corpus order, and leaves out
// empty groups. For `mars·leo`, p0, p2 and p5 all involve mars, and no passage has leo.
TEST(Corpus, NeighbouringEvidence) {
  Corpus c;
  c.pasajes = {pasaje("mars·virgo", "p0"), pasaje("venus@c6", "p1"),        pasaje("mars square saturn", "p2"),
               pasaje("sun·virgo", "p3"),  pasaje("moon square sun", "p4"), pasaje("mars@c6", "p5")};
  auto groups = [&](std::string_view key) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& g : c.evidencia_relacionada(*CombinacionId::from_str(key)))
      out.push_back({g.via, textos(g.pasajes)});
    return out;
  };
  using G = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(groups("mars·virgo"), G{});  // has its own passage
  EXPECT_EQ(groups("mars·leo"), (G{{"planeta mars", {"p0", "p2", "p5"}}}));
  EXPECT_EQ(groups("venus·virgo"), (G{{"planeta venus", {"p1"}}, {"signo virgo", {"p0", "p3"}}}));
  EXPECT_EQ(groups("sun@c6"), (G{{"planeta sun", {"p3", "p4"}}, {"casa 6", {"p1", "p5"}}}));
  // For an aspect, the group for its kind comes first, then one group per end.
  EXPECT_EQ(groups("moon square saturn"),
            (G{{"aspecto square", {"p2", "p4"}}, {"planeta moon", {"p4"}}, {"planeta saturn", {"p2"}}}));
  EXPECT_EQ(groups("pluto trine chiron"), G{});
}

TEST(Corpus, DomainsByHouse) {
  // Houses map to domains as the cases show: 1 and 5 are vital, 2 and 10 social, 4 and 12
  // psiquico, and 0 and 13 have none. A key whose planet is not placed, like pluto, gets no
  // domain.
  const std::vector<Colocacion> col = {
      {"mars", "virgo", 1}, {"saturn", "leo", 4}, {"sun", "aries", 5}, {"moon", "cancer", 13}, {"venus", "libra", 0}};
  using M = std::map<Dominio, std::vector<CombinacionId>>;
  // Houses 1 and 4: both domains; 1 and 5: one domain, listed once; houses 0 and 13: none.
  EXPECT_EQ(rebanar_por_dominio(col, {AS{"mars", "square", "saturn"}, AS{"mars", "trine", "sun"}}),
            (M{{Dominio::vital, {AS{"mars", "square", "saturn"}, AS{"mars", "trine", "sun"}}},
               {Dominio::psiquico, {AS{"mars", "square", "saturn"}}}}));
  EXPECT_EQ(rebanar_por_dominio(col, {PS{"moon", "cancer"}, PC{"moon", 13}, PC{"venus", 0}, PS{"pluto", "x"},
                                      AS{"moon", "square", "venus"}}),
            M{});
  // An aspect whose first end has no house still gets the second end's domain.
  EXPECT_EQ(rebanar_por_dominio(col, {AS{"moon", "square", "saturn"}}),
            (M{{Dominio::psiquico, {AS{"moon", "square", "saturn"}}}}));
  // A planet placed twice: the last placement decides.
  EXPECT_EQ(rebanar_por_dominio({{"mars", "virgo", 1}, {"mars", "virgo", 2}}, {PS{"mars", "virgo"}}),
            (M{{Dominio::social, {PS{"mars", "virgo"}}}}));
  EXPECT_EQ(dominio_de_casa(12), Dominio::psiquico);
}

TEST(Corpus, PassagesByDomainIgnoreTheirOwnDomain) {
  // Grouping follows the chart's houses, not the passage's own dominio: p0 is marked social but
  // lands under vital because mars is in house 1.
  Corpus c;
  c.pasajes = {pasaje("mars·virgo", "p0")};
  c.pasajes[0].dominio = Dominio::social;
  using M = std::map<Dominio, std::vector<std::string>>;
  auto by = [&](const std::vector<Colocacion>& col, const std::vector<AspectoEnCarta>& asp) {
    M out;
    for (const auto& [d, ps] : c.interpretar_por_dominio(col, asp)) out[d] = textos(ps);
    return out;
  };
  EXPECT_EQ(by({{"mars", "virgo", 1}}, {}), (M{{Dominio::vital, {"p0"}}}));
  // With sun in house 10, the social domain appears with an empty list, since no passage matches
  // sun's keys.
  EXPECT_EQ(by({{"sun", "leo", 10}}, {}), (M{{Dominio::social, {}}}));
}

}  // namespace quorin_corpus
