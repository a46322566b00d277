/*
 * Tests derivation against hand-worked numbers: the default policy's base and final opinions,
 * de-duplication and ordering, age-based freshness, epoch arithmetic, trust lookup, the policy's
 * binary encoding and JSON round trip, and content ids rebuilt byte by byte. A death test checks
 * that an out-of-range base rate stops each opinion-building path with its own label. All evidence
 * targets one fixed claim.
 */
#include <gtest/gtest.h>

#include "evrik_derive/derive.hpp"

using namespace evrik_derive;
using evrik_evidencia::Especie;
using evrik_evidencia::Fuente;

namespace {

// Every test evidence speaks about this one claim, so ids differ only by kind, source and instant.
const ClaimId kClaim = evrik_evidencia::Claim{"c", "x", {}}.id();

// The source is the corpus whose id is hash("src"), the same id the TrustPolicy test puts in
// por_corpus.
Evidencia linguistica(float i, float c, float n, std::uint64_t instante = 0, std::string modelo = "m") {
  return Evidencia{kClaim, Especie{Especie::Linguistica{std::move(modelo), i, c, n}},
                   Fuente{Fuente::Corpus{CorpusId{evrik_evidencia::hash("src")}, "src"}}, instante};
}

// Mechanical evidence from an agent at instant 0; no test policy lists the default agent {7}, so
// it gets confianza_defecto.
Evidencia mecanica(bool rechazo, Bytes32 agente = {7}) {
  return Evidencia{kClaim, Especie{Especie::Mecanica{"v", rechazo}}, Fuente{Fuente::Agente{agente}}, 0};
}

// Compares each component within 1e-6, naming the case on failure.
void expect_op(const Opinion& o, float b, float d, float u, float a, const char* what) {
  EXPECT_NEAR(o.b, b, 1e-6f) << what;
  EXPECT_NEAR(o.d, d, 1e-6f) << what;
  EXPECT_NEAR(o.u, u, 1e-6f) << what;
  EXPECT_NEAR(o.a, a, 1e-6f) << what;
}

}  // namespace

TEST(Derive, BaseFinalAndFusedOpinions) {
  TrustPolicy p;  // trusts 0.5 / 0.99 / 0.5, base rate 0.5, half-life 7 days, 6-hour epochs
  const Derivacion none = explicar({}, p, Epoca{0});
  EXPECT_TRUE(none.explicaciones.empty());
  // No evidence gives the vacuous opinion at the default base rate of 0.5.
  EXPECT_EQ(none.opinion, (Opinion{0, 0, 1, 0.5f}));

  const Evidencia one[] = {linguistica(1, 0, 0)};
  // Scores (1, 0, 0) normalise to belief 1. The linguistic trust 0.5 gives base (0.5, 0, 0.5), and
  // the default corpus trust 0.5 gives (0.25, 0, 0.75). At age 0 freshness is 1, and a single
  // fused opinion is itself.
  const Derivacion d = explicar(one, p, Epoca{0});
  ASSERT_EQ(d.explicaciones.size(), 1u);
  expect_op(d.explicaciones[0].opinion_base, 0.5f, 0, 0.5f, 0.5f, "base");
  expect_op(d.explicaciones[0].opinion, 0.25f, 0, 0.75f, 0.5f, "final");
  EXPECT_EQ(d.explicaciones[0].confianza, 0.5f);
  EXPECT_EQ(d.explicaciones[0].frescura, 1.0f);
  EXPECT_EQ(d.opinion, d.explicaciones[0].opinion);
  EXPECT_EQ(derive(one, p, Epoca{0}), d.opinion);

  p.base_rate = 0.3f;
  const Evidencia rej[] = {mecanica(true)};
  // Rejection swaps belief and disbelief and mirrors the base rate: 1 − 0.3 = 0.7.
  expect_op(explicar(rej, p, Epoca{0}).explicaciones[0].opinion_base, 0, 0.99f, 0.01f, 0.7f, "rejection");
  const Evidencia end[] = {mecanica(false)};
  expect_op(explicar(end, p, Epoca{0}).explicaciones[0].opinion_base, 0.99f, 0, 0.01f, 0.3f, "endorsement");

  // No usable scores: vacuous before and after the linguistic discount. Scores that overflow the
  // sum are not usable either (a normalisation would not sum to 1).
  for (const Evidencia& e : {linguistica(0, 0, 0), linguistica(-1, -2, 0), linguistica(3e38f, 3e38f, 0)})
    expect_op(explicar(std::span(&e, 1), p, Epoca{0}).explicaciones[0].opinion_base, 0, 0, 1, 0.3f, "vacuous");
}

TEST(Derive, OrderDuplicatesAgeAndEpochs) {
  TrustPolicy p;
  p.duracion_epoca = 0;  // counts as 1 second
  p.semivida = 100.0f;
  // The third entry equals the first, so only two ids remain; the entry at instant 300 lies after
  // the epoch start.
  const Evidencia e[] = {linguistica(1, 0, 0, 0), linguistica(0, 1, 0, 300), linguistica(1, 0, 0, 0)};
  const Derivacion d = explicar(e, p, Epoca{100});  // now = 100 s
  ASSERT_EQ(d.explicaciones.size(), 2u);            // the equal evidence counts once
  EXPECT_LT(d.explicaciones[0].evidencia.id(), d.explicaciones[1].evidencia.id());
  for (const Explicacion& x : d.explicaciones) {
    if (x.evidencia.instante == 0)
      EXPECT_NEAR(x.frescura, 0.5f, 1e-6f);  // one half-life old
    else
      EXPECT_EQ(x.frescura, 1.0f);  // dated after now: age 0
  }
  // 43200 / 21600 = 2, a zero duration divides by 1, and inicio multiplies back: 3 × 1 and 3 × 10.
  EXPECT_EQ(Epoca::de_instante(43200, 21600).numero, 2u);
  EXPECT_EQ(Epoca::de_instante(5, 0).numero, 5u);
  EXPECT_EQ(Epoca{3}.inicio(0), 3u);
  EXPECT_EQ(Epoca{3}.inicio(10), 30u);
}

TEST(Derive, TrustPolicy) {
  TrustPolicy p;
  const Bytes32 agent{1};
  p.por_corpus[CorpusId{evrik_evidencia::hash("src")}] = 2.0f;
  // The stored corpus trust 2.0 is clamped to 1 on lookup; agent {1} is absent, so it gets the
  // default 0.5.
  EXPECT_EQ(p.confianza_en(linguistica(1, 0, 0).fuente), 1.0f);  // clamped
  EXPECT_EQ(p.confianza_en(mecanica(false, agent).fuente), 0.5f);
  const Bytes32 before = p.id();
  // Revoking inserts agent {1} at 0, which changes the encoding and so the id; a −1 written
  // afterwards also reads as 0.
  p.revocar(agent);
  EXPECT_EQ(p.confianza_en(mecanica(false, agent).fuente), 0.0f);
  EXPECT_NE(p.id(), before);
  p.por_agente[agent] = -1.0f;
  EXPECT_EQ(p.confianza_en(mecanica(false, agent).fuente), 0.0f);

  evrik_evidencia::qbin::Writer w;
  // 0.5 as little-endian f32 is 0000003f, and 21600 as LEB128 is e0 a8 01: 0x60 | 0x80, then 0x28
  // | 0x80, then 1.
  TrustPolicy{}.encode(w);
  // Two empty maps, five f32 and 21600 as a varint.
  EXPECT_EQ(evrik_evidencia::hex(w.data()),
            "0000"
            "0000003f"
            "a4707d3f"
            "0000003f"
            "0000003f"
            "00a81349"
            "e0a801");

  base::json::Writer j;
  // The round trip keeps the raw stored values, 2.0 for the corpus and −1 for the agent, both
  // outside [0, 1].
  p.write_json(j);
  EXPECT_EQ(base::json::read_text(j.text(), TrustPolicy::read_json).value(), p);
  EXPECT_EQ(base::json::read_text("\"x\"", Epoca::read_json).error().message(),
            "invalid type: string \"x\", expected tuple struct Epoca");
}

TEST(Derive, ContentIds) {
  const Evidencia a = linguistica(1, 0, 0, 1), b = linguistica(1, 0, 0, 2);
  // ba lists b twice and in the other order; sorting and de-duplication make its snapshot equal to
  // ab's.
  const Evidencia ab[] = {a, b}, ba[] = {b, a, b};
  EXPECT_EQ(snapshot_cono(ab), snapshot_cono(ba));
  EXPECT_EQ(snapshot_cono({}), evrik_evidencia::hash(std::string_view()));
  std::vector<std::uint8_t> ids;
  // Rebuilds the snapshot by hand from the two ids in ascending order, laid end to end.
  for (const auto& id : std::min(a.id(), b.id()) == a.id() ? std::vector{a.id(), b.id()} : std::vector{b.id(), a.id()})
    ids.insert(ids.end(), id.bytes.begin(), id.bytes.end());
  EXPECT_EQ(snapshot_cono(ab), evrik_evidencia::hash(ids));

  const TrustPolicy p;
  std::vector<std::uint8_t> msg(kClaim.bytes.begin(), kClaim.bytes.end());
  const Bytes32 cono = snapshot_cono(ab), pid = p.id();
  msg.insert(msg.end(), cono.begin(), cono.end());
  msg.insert(msg.end(), pid.begin(), pid.end());
  // Epoch 261 is 0x105, so its eight little-endian bytes are 05 01 followed by six zeros.
  for (std::uint8_t x : {5, 1, 0, 0, 0, 0, 0, 0}) msg.push_back(x);
  EXPECT_EQ(opinion_id(kClaim, ab, p, Epoca{261}), evrik_evidencia::hash(msg));
  EXPECT_NE(opinion_id(kClaim, ab, p, Epoca{262}), opinion_id(kClaim, ab, p, Epoca{261}));
}

TEST(DeriveDeathTest, BaseRateOutsideTheRangeStops) {
  TrustPolicy p;
  // A base rate of 1.5 makes Opinion::nueva and Opinion::vacua fail; each call below reaches a
  // different call site and dies with its label.
  p.base_rate = 1.5f;
  // No evidence reaches the vacuous opinion built in explicar itself.
  EXPECT_DEATH(explicar({}, p, Epoca{0}), "base_rate de policy en rango");
  const Evidencia m[] = {mecanica(false)};
  EXPECT_DEATH(explicar(m, p, Epoca{0}), "creencia mecánica clampada suma 1");
  const Evidencia l[] = {linguistica(1, 0, 0)};
  EXPECT_DEATH(explicar(l, p, Epoca{0}), "puntajes NLI normalizados suman 1");
  const Evidencia z[] = {linguistica(0, 0, 0)};
  // Zero scores take the vacuous branch inside base_de, which has its own label.
  EXPECT_DEATH(explicar(z, p, Epoca{0}), "base_rate en rango");
}
