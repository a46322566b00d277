/*
 * Checks the diagnosis of chart combinations against the built-in sample corpus and against user
 * contributions, and the phrases and claim ids of combinations. It also checks the study helpers:
 * prompt text, decomposition into components, evidence composition, cosine retrieval with top_k,
 * the ephemeral assertion and the hybrid NLI engine. Shared helpers build the sample corpus, the
 * default trust policy and parsed keys.
 */
#include <gtest/gtest.h>

#include "quorin_evrik/diagnostico.hpp"
#include "quorin_evrik/estudio.hpp"

using namespace quorin_evrik;
using evrik_evidencia::Especie;
using evrik_evidencia::Fuente;
using PS = CombinacionId::PlanetaSigno;
using PC = CombinacionId::PlanetaCasa;
using AS = CombinacionId::Aspecto;

namespace {

// Source text of the sample corpus passages; expected sources and contribution labels are compared
// against it.
const std::string kPlantilla = "plantilla — reemplaza por tu cita y su autor";

// value() throws if the built-in corpus text fails to parse, which fails the test that called it.
Corpus ejemplo() { return Corpus::desde_texto(quorin_corpus::corpus_ejemplo()).value(); }

// The policy of the application's diagnosis panel (the defaults).
TrustPolicy app_policy() { return TrustPolicy{}; }

// Dereferences the parse result unchecked, so only valid key texts may be passed.
CombinacionId key(std::string_view s) { return *CombinacionId::from_str(s); }

}  // namespace

// Mars in Virgo has a passage of its own: one curated contribution of confidence 0.5. That yields
// belief 0.25 and uncertainty 0.75, and the result is not marked as found by neighbourhood.
TEST(Diagnostico, DirectPassageOfTheBuiltInCorpus) {
  const auto out = diagnosticar(ejemplo(), {key("mars·virgo")}, app_policy(), 0);
  ASSERT_EQ(out.size(), 1u);
  const DiagnosticoCombinacion& d = out[0];
  EXPECT_EQ(d.frase, "Mars in Virgo");
  ASSERT_EQ(d.citas.size(), 1u);
  EXPECT_EQ(d.citas[0].fuente, kPlantilla);
  EXPECT_EQ(d.fuentes, 1u);
  ASSERT_EQ(d.contribuciones.size(), 1u);
  EXPECT_EQ(d.contribuciones[0].etiqueta, kPlantilla);
  EXPECT_FLOAT_EQ(d.contribuciones[0].confianza, 0.5f);
  EXPECT_FLOAT_EQ(d.contribuciones[0].b, 0.25f);
  EXPECT_FLOAT_EQ(d.contribuciones[0].d, 0.0f);
  EXPECT_FLOAT_EQ(d.creencia, 0.25f);
  EXPECT_FLOAT_EQ(d.incertidumbre, 0.75f);
  EXPECT_FALSE(d.por_vecindad);
  EXPECT_EQ(d.combinacion, key("mars·virgo"));
}

// Venus in Virgo has no passage of its own and borrows the one sharing the sign. Its source gains
// " · signo virgo" and its belief is half the direct one, 0.125 against 0.25. The second key finds
// nothing: no citations, belief 0, uncertainty 1, still marked by neighbourhood. Its phrase puts
// Chiron before Pluto whatever order the key names them in.
TEST(Diagnostico, NeighboursAndNothing) {
  const Corpus c = ejemplo();
  const auto out = diagnosticar(c, {key("venus·virgo"), key("pluto trine chiron")}, app_policy(), 0);
  const DiagnosticoCombinacion& v = out[0];
  ASSERT_EQ(v.citas.size(), 1u);
  EXPECT_EQ(v.citas[0].fuente, kPlantilla + " · signo virgo");
  EXPECT_TRUE(v.por_vecindad);
  EXPECT_EQ(v.fuentes, 1u);
  ASSERT_EQ(v.contribuciones.size(), 1u);
  EXPECT_FLOAT_EQ(v.contribuciones[0].b, 0.125f);
  EXPECT_FLOAT_EQ(v.creencia, 0.125f);
  EXPECT_FLOAT_EQ(v.incertidumbre, 0.875f);

  const DiagnosticoCombinacion& n = out[1];
  EXPECT_TRUE(n.citas.empty());
  EXPECT_TRUE(n.contribuciones.empty());
  EXPECT_EQ(n.fuentes, 0u);
  EXPECT_TRUE(n.por_vecindad);
  EXPECT_EQ(n.creencia, 0.0f);
  EXPECT_EQ(n.incertidumbre, 1.0f);
  EXPECT_EQ(n.frase, "Chiron trine Pluto");
}

// Two passages from source "A" count as one source and one curated contribution. The user supplies
// an endorsement, a rejection and a linguistic result for sun@c1, plus one evidence for moon@c1.
// Contributions come sorted with the largest of b and d first.
TEST(Diagnostico, SameSourceCountsOnceAndUserContributions) {
  Corpus c;
  c.pasajes = {{key("sun@c1"), "uno", "A", {}, std::nullopt}, {key("sun@c1"), "dos", "A", {}, std::nullopt}};
  const ClaimId claim = claim_id_de_combinacion(key("sun@c1"));
  const evrik_evidencia::Bytes32 agente{0xAB, 0x01, 0xFF, 0x42};
  const std::vector<Evidencia> aportes = {
      {claim, Especie{Especie::Mecanica{"usuario", false}}, Fuente{Fuente::Agente{agente}}, 0},
      {claim, Especie{Especie::Mecanica{"usuario", true}}, Fuente{Fuente::Agente{agente}}, 1},
      {claim, Especie{Especie::Linguistica{"nli", 0, 1, 0}}, Fuente{Fuente::Agente{agente}}, 0},
      {claim_id_de_combinacion(key("moon@c1")), Especie{Especie::Mecanica{"usuario", true}},
       Fuente{Fuente::Agente{agente}}, 0},
  };
  // The index has one entry per claim: sun@c1 and moon@c1.
  const auto index = indexar_aportes(aportes);
  EXPECT_EQ(index.size(), 2u);
  const auto d = diagnosticar_con_aportes(c, {key("sun@c1")}, index, app_policy(), 0)[0];
  EXPECT_EQ(d.citas.size(), 2u);
  EXPECT_EQ(d.fuentes, 1u);
  EXPECT_EQ(d.avales, 1u);
  EXPECT_EQ(d.rechazos, 1u);
  ASSERT_EQ(d.contribuciones.size(), 4u);  // one curated evidence for both passages, three of the user's
  std::vector<std::string> labels;
  for (const auto& k : d.contribuciones) labels.push_back(k.etiqueta);
  // Strongest first: the two mechanical ones (0.495), then curated and linguistic (0.25).
  EXPECT_EQ(labels[0].substr(0, 4) == "aval" ? labels[1] : labels[0], "rechazo de ab01ff…");
  EXPECT_TRUE(labels[0] == "aval de ab01ff…" || labels[1] == "aval de ab01ff…");
  EXPECT_TRUE(labels[2] == "id ab01ff…" || labels[3] == "id ab01ff…");
  for (std::size_t i = 1; i < d.contribuciones.size(); ++i)
    EXPECT_GE(std::max(d.contribuciones[i - 1].b, d.contribuciones[i - 1].d),
              std::max(d.contribuciones[i].b, d.contribuciones[i].d));
}

// Ordinal cases: 11, 12, 13, 111 and 113 take "th"; 1 and 101 take "st"; 22 takes "nd"; 3 takes
// "rd"; 0 takes "th". Aspect phrases put Mars first whichever planet was written first.
// Capitalising uses the full Unicode mapping, so "ßun" becomes "SSun" and "élan" becomes "Élan".
TEST(Diagnostico, PhrasesAndClaims) {
  struct Case {
    const char* key;
    const char* phrase;
  };
  const Case cases[] = {
      {"mars@c11", "Mars in the 11th house"},
      {"mars@c22", "Mars in the 22nd house"},
      {"mars@c1", "Mars in the 1st house"},
      {"mars@c3", "Mars in the 3rd house"},
      {"mars@c12", "Mars in the 12th house"},
      {"mars@c0", "Mars in the 0th house"},
      {"mars@c111", "Mars in the 111th house"},
      {"mars@c113", "Mars in the 113th house"},
      {"mars@c101", "Mars in the 101st house"},
      {"saturn square mars", "Mars square Saturn"},
      {"north_node SEXTILE ßun", "North_node sextile SSun"},
      {"élan·virgo", "Élan in Virgo"},
  };
  for (const Case& c : cases) EXPECT_EQ(frase::frase_de_combinacion(key(c.key)), c.phrase) << c.key;
  EXPECT_EQ(frase::capitalizar(""), "");

  EXPECT_EQ(claim_id_de_combinacion(key("mars·virgo")).hex(),
            "4d49bf7416f60cb35aef54e5276e31bf132a34483fb3e29d01e9063880581d2b");
  // A claim maps back to a combination only in the "astro.combinacion" space and with a statement
  // that parses as a key. The two lines after this show each failing case.
  EXPECT_EQ(combinacion_de_claim(Claim{"astro.combinacion", "mars square saturn", {}}), key("saturn square mars"));
  EXPECT_EQ(combinacion_de_claim(Claim{"astro.arquetipo", "mars square saturn", {}}), std::nullopt);
  EXPECT_EQ(combinacion_de_claim(Claim{"astro.combinacion", "mars", {}}), std::nullopt);
  EXPECT_EQ(corpus_de_fuente(kPlantilla).hex(), "bb59844aaea552529a9ad9f4c4800e306fc6d297044208ff5557b183c8fa9ccb");
}

// An empty list gives just the heading. The second entry has no citations and so gets the gap
// line.
TEST(Estudio, Prompt) {
  using sintesis::EntradaEstudio;
  EXPECT_EQ(sintesis::prompt_estudio({}),
            "Tejé un estudio coherente de esta carta usando SOLO estos pasajes citados.\n\n");
  const std::string p = sintesis::prompt_estudio(
      // 0.755f is 0.7549999952…: two decimals of the exact value give 0.75.
      {EntradaEstudio{"Mars in Virgo", {{"A", "texto"}, {"B", "otro"}}, 0.25f, 0.755f},
       EntradaEstudio{"Venus in Leo", {}, 0.0f, 1.0f}});
  EXPECT_EQ(p,
            "Tejé un estudio coherente de esta carta usando SOLO estos pasajes citados.\n\n"
            "## Mars in Virgo (creencia 0.25, incertidumbre 0.75)\n- [A] texto\n- [B] otro\n\n"
            "## Venus in Leo (creencia 0.00, incertidumbre 1.00)\n"
            "(sin pasajes — hueco: trata esta combinación como incierta)\n\n");
}

// Decomposition order and texts are checked for a sign, a house and an aspect key. Composition
// then clamps factor 1.5 to 1, drops mechanical evidence and floors neutral at 0. A span holding
// only mechanical evidence yields nothing.
TEST(Estudio, Composition) {
  using composicion::Componente;
  std::vector<std::pair<std::string, std::string>> got;
  for (const char* k : {"mars·virgo", "mars@c12", "saturn Square mars"})
    for (const Componente& c : composicion::descomponer(key(k))) got.push_back({c.claim().enunciado, c.frase()});
  const std::vector<std::pair<std::string, std::string>> want = {
      {"planeta:mars", "Mars"},      {"signo:virgo", "the sign Virgo"}, {"planeta:mars", "Mars"},
      {"casa:12", "the 12th house"}, {"planeta:mars", "Mars"},          {"aspecto:Square", "the square aspect"},
      {"planeta:saturn", "Saturn"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(Componente{Componente::Casa{6}}.claim().espacio, "astro.arquetipo");

  const ClaimId target = claim_id_de_combinacion(key("venus·virgo"));
  const std::vector<Evidencia> in = {
      evidencia_curada(claim_id_de_combinacion(key("mars·virgo")), "A", 5),
      {target, Especie{Especie::Mecanica{"v", false}}, Fuente{Fuente::Agente{}}, 0},
      {target, Especie{Especie::Linguistica{"m", 0.6f, 0.8f, 0}}, Fuente{Fuente::Agente{}}, 0},
  };
  const auto out = composicion::componer_evidencia(target, in, 1.5f, 9);
  ASSERT_EQ(out.size(), 2u);  // the mechanical one is left out
  const auto& l0 = std::get<Especie::Linguistica>(out[0].especie.valor);
  EXPECT_EQ(l0, (Especie::Linguistica{"quorin-evrik.composicion", 1, 0, 0}));  // factor 1.5 acts as 1
  EXPECT_EQ(out[0].claim, target);
  EXPECT_EQ(out[0].instante, 9u);
  EXPECT_EQ(out[0].fuente, in[0].fuente);
  EXPECT_EQ(std::get<Especie::Linguistica>(out[1].especie.valor).neutral, 0.0f);  // never negative
  const auto half = composicion::componer_evidencia(target, std::span(in).first(1), 0.5f, 0);
  EXPECT_EQ(std::get<Especie::Linguistica>(half[0].especie.valor),
            (Especie::Linguistica{"quorin-evrik.composicion", 0.5f, 0, 0.5f}));
  EXPECT_TRUE(composicion::componer_evidencia(target, std::span(in).subspan(1, 1), 1, 0).empty());
}

// Cosine counts only the common length and returns 0 for zero or empty vectors. top_k orders by
// cosine to {1,0}; the test expects tie1 before tie2 as in the input. A k beyond the item count
// returns all items, and k 0 returns none.
TEST(Estudio, RetrievalAndEphemeralAssertions) {
  using retrieval::coseno;
  const std::vector<float> x10 = {1, 0}, x01 = {0, 1}, a = {1, 2}, b = {2, 4, 9}, zero = {0, 0};
  EXPECT_EQ(coseno(x10, x01), 0.0f);
  EXPECT_FLOAT_EQ(coseno(a, b), 1.0f);  // only the common length counts
  EXPECT_EQ(coseno(zero, a), 0.0f);
  EXPECT_EQ(coseno({}, {}), 0.0f);

  struct Item {
    const char* name;
    std::vector<float> v;
  };
  const std::vector<Item> items = {{"far", {0, 1}}, {"tie1", {1, 1}}, {"best", {1, 0}}, {"tie2", {2, 2}}};
  auto names = [&](std::size_t k) {
    std::vector<std::string> out;
    for (const Item* i : retrieval::top_k(x10, items, k, [](const Item& i) { return std::span<const float>(i.v); }))
      out.push_back(i->name);
    return out;
  };
  EXPECT_EQ(names(10), (std::vector<std::string>{"best", "tie1", "tie2", "far"}));
  EXPECT_EQ(names(1), (std::vector<std::string>{"best"}));
  EXPECT_TRUE(names(0).empty());

  const auto e = emisor::asercion_efimera("hola");
  EXPECT_EQ(e.texto, "hola");
  EXPECT_EQ(e.opinion, (evrik_core::Opinion{0, 0, 1, 0.5f}));
  EXPECT_EQ(e.id.ulid, base::Ulid());
  EXPECT_EQ(e.fuente.valor, 0u);
}

namespace {

// Stub engine whose future is already ready with a fixed result. It counts its calls and keeps the
// last premise so the tests can see which engine was asked.
class MotorFijo : public emisor::MotorNli {
 public:
  explicit MotorFijo(emisor::ResultadoNli r) : r_(std::move(r)) {}
  std::future<emisor::ResultadoNli> evaluar(const emisor::EntradaNli& entrada) override {
    ++llamadas;
    ultima = entrada.premisa;
    std::promise<emisor::ResultadoNli> p;
    p.set_value(r_);
    return p.get_future();
  }
  int llamadas = 0;
  std::string ultima;

 private:
  emisor::ResultadoNli r_;
};

}  // namespace

// Threshold 0.7: a fast result whose larger score reaches it is kept, one below it is passed to
// the precise engine, and a fast error is returned without asking the precise engine.
TEST(Estudio, HybridEngineAsksThePreciseOneOnlyWhenUndecided) {
  struct Case {
    emisor::ResultadoNli rapido;
    int precise_calls;
  };
  const evrik_core::RelacionNli precise{0.9f, 0.05f, 0.05f};
  const Case cases[] = {
      {evrik_core::RelacionNli{0.6f, 0.1f, 0.3f}, 1},
      {evrik_core::RelacionNli{0.8f, 0.1f, 0.1f}, 0},
      {evrik_core::RelacionNli{0.1f, 0.7f, 0.2f}, 0},  // contradiction decides too; 0.7 reaches the threshold
      {std::unexpected(emisor::ErrorNli{"caído"}), 0},
  };
  for (const Case& c : cases) {
    // Fresh stubs for each case, so call counts start at zero.
    MotorFijo rapido(c.rapido), preciso(precise);
    emisor::MotorHibrido h(rapido, preciso, 0.7f);
    const auto r = h.evaluar({"p", "h"}).get();
    EXPECT_EQ(preciso.llamadas, c.precise_calls);
    EXPECT_EQ(rapido.ultima, "p");
    if (!c.rapido) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, "caído");
    } else {
      EXPECT_EQ(*r, c.precise_calls ? precise : *c.rapido);
    }
  }
}
