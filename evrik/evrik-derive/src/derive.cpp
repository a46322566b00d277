/*
 * Turns evidence about one claim into a single opinion. Each distinct piece, taken in ascending id
 * order, gets a base opinion from its kind, which is discounted first by its source's trust and
 * then by a freshness factor from its age at the epoch's start; the results are then fused. The
 * same pass records an Explicacion per piece, and derive keeps only the fused opinion. Content ids
 * hash the sorted evidence ids, the policy's qbin encoding and the epoch number, so encode's field
 * order is part of every opinion id. The policy's JSON form mirrors the encoding's fields, with
 * the id-keyed maps written as lists of pairs.
 */
#include "evrik_derive/derive.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/float32_text.hpp"
#include "tressk_gravity/gravity.hpp"

namespace evrik_derive {

namespace json = base::json;
using evrik_evidencia::Especie;
using evrik_evidencia::EvidenciaId;
using evrik_evidencia::Fuente;

namespace {

// Policy trusts pass through here before use, so a stored trust of 2.0 counts as 1 and −1 counts
// as 0.
float clamp01(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

// Unwraps an Opinion constructor's result; on error the program stops through invariante_rota with
// the given label, and the death tests match these labels.
Opinion o_rota(std::expected<Opinion, evrik_core::Error> r, std::string_view invariante) {
  if (!r) evrik_core::invariante_rota(invariante, r.error().display());
  return *r;
}

// Base opinion from the evidence kind alone, before source trust or age; a mechanical check with
// clamped trust l gives belief l, disbelief 0 and uncertainty 1 − l.
Opinion base_de(const Especie& especie, const TrustPolicy& p) {
  if (const auto* m = std::get_if<Especie::Mecanica>(&especie.valor)) {
    const float l = clamp01(p.confianza_mecanica);
    const Opinion o = o_rota(Opinion::nueva(l, 0.0f, 1.0f - l, p.base_rate), "creencia mecánica clampada suma 1");
    if (!m->rechazo) return o;
    // A rejection swaps belief and disbelief and mirrors the base rate, so with trust 0.99 and
    // base rate 0.3 it becomes (0, 0.99, 0.01, 0.7).
    return Opinion{o.d, o.b, o.u, 1.0f - o.a};
  }
  const auto& l = std::get<Especie::Linguistica>(especie.valor);
  // Negative scores count as 0, so (−1, −2, 0) sums to nothing and takes the vacuous branch below.
  const float i = std::fmax(l.implicacion, 0.0f);
  const float c = std::fmax(l.contradiccion, 0.0f);
  const float n = std::fmax(l.neutral, 0.0f);
  const float s = (i + c) + n;
  // Scores whose sum overflows cannot be normalised; like scores summing to nothing they carry no
  // usable reading, and the opinion stays vacuous instead of failing the normalisation check.
  const Opinion o = s <= 1.1920929e-7f || !std::isfinite(s)
                        ? o_rota(Opinion::vacua(p.base_rate), "base_rate en rango")
                        : o_rota(Opinion::nueva(i / s, c / s, n / s, p.base_rate), "puntajes NLI normalizados suman 1");
  // The normalised reading is discounted by the linguistic trust: scores (1, 0, 0) give belief 1,
  // and trust 0.5 turns that into (0.5, 0, 0.5).
  return Opinion::descontar(o, clamp01(p.confianza_linguistica));
}

// Ascending ids, each content once.
std::vector<std::pair<EvidenciaId, const Evidencia*>> por_id(std::span<const Evidencia> evidencias) {
  // std::map orders by id, and emplace keeps the first of equal ids; equal ids come from equal
  // content, so nothing is lost. The pointers refer into the caller's span and are valid only
  // while it lives.
  std::map<EvidenciaId, const Evidencia*> m;
  for (const Evidencia& e : evidencias) m.emplace(e.id(), &e);
  return {m.begin(), m.end()};
}

}  // namespace

// A miss in the matching map keeps confianza_defecto. Out-of-range stored values are clamped only
// on return, so the policy and its id keep the raw value.
float TrustPolicy::confianza_en(const Fuente& fuente) const {
  float t = confianza_defecto;
  if (const auto* a = std::get_if<Fuente::Agente>(&fuente.valor)) {
    if (auto it = por_agente.find(a->id); it != por_agente.end()) t = it->second;
  } else {
    const auto& c = std::get<Fuente::Corpus>(fuente.valor);
    if (auto it = por_corpus.find(c.corpus); it != por_corpus.end()) t = it->second;
  }
  return clamp01(t);
}

// Inserts the agent or overwrites its trust with 0; since por_agente is encoded, the policy id
// changes unless the agent was already at 0.
void TrustPolicy::revocar(const Bytes32& agente) { por_agente[agente] = 0.0f; }

// Maps go in std::map's ascending key order, so equal policies give equal bytes; the default
// policy encodes as 00 00, five little-endian f32 and e0 a8 01, which is 21600 as LEB128.
void TrustPolicy::encode(evrik_evidencia::qbin::Writer& w) const {
  w.varint(por_agente.size());
  for (const auto& [k, v] : por_agente) {
    w.fixed(k);
    w.f32(v);
  }
  w.varint(por_corpus.size());
  for (const auto& [k, v] : por_corpus) {
    w.fixed(k.bytes);
    w.f32(v);
  }
  w.f32(confianza_defecto);
  w.f32(confianza_mecanica);
  w.f32(confianza_linguistica);
  w.f32(base_rate);
  w.f32(semivida);
  w.varint(duracion_epoca);
}

Bytes32 TrustPolicy::id() const {
  evrik_evidencia::qbin::Writer w;
  encode(w);
  return evrik_evidencia::hash(w.data());
}

// A zero duration counts as one second, so the division is always defined: t = 43200 with 21600
// gives epoch 2, and t = 5 with 0 gives 5.
Epoca Epoca::de_instante(std::uint64_t t, std::uint64_t duracion) {
  return Epoca{t / std::max<std::uint64_t>(duracion, 1)};
}

// Same zero-as-one rule: epoch 3 starts at 30 with duration 10 and at 3 with duration 0.
std::uint64_t Epoca::inicio(std::uint64_t duracion) const { return numero * std::max<std::uint64_t>(duracion, 1); }

Derivacion explicar(std::span<const Evidencia> evidencias, const TrustPolicy& policy, Epoca epoca) {
  // Ages are measured from the epoch's start rather than from the current time, which keeps the
  // result a function of the inputs alone.
  const std::uint64_t now = epoca.inicio(policy.duracion_epoca);
  // As the tests check, decay(1, age) gives 0.5 at an age of one semivida; the two further
  // arguments are passed to the curve as they stand.
  const tressk_gravity::Gravity gravedad{policy.semivida, 0.4f, 0.1f};
  Derivacion d;
  std::vector<Opinion> finales;
  for (const auto& [id, e] : por_id(evidencias)) {
    const Opinion base = base_de(e->especie, policy);
    const float t = policy.confianza_en(e->fuente);
    const Opinion trusted = Opinion::descontar(base, t);
    // Evidence dated at or after the epoch start gets age 0 and so freshness 1; the unsigned
    // subtraction is done only when it cannot wrap.
    const float edad = static_cast<float>(now > e->instante ? now - e->instante : 0);
    const float frescura = gravedad.decay(1.0f, edad);
    // Trust is applied before freshness; the explanation keeps the untrusted base, the final
    // opinion and both factors.
    const Opinion final_ = Opinion::descontar(trusted, frescura);
    d.explicaciones.push_back(Explicacion{*e, base, final_, t, frescura});
    finales.push_back(final_);
  }
  // With no evidence the result is the vacuous opinion at the policy's base rate, so a base rate
  // outside [0, 1] stops the program even with nothing to fuse.
  d.opinion = finales.empty() ? o_rota(Opinion::vacua(policy.base_rate), "base_rate de policy en rango")
                              : Opinion::fusionar_muchas(finales);
  return d;
}

Opinion derive(std::span<const Evidencia> evidencias, const TrustPolicy& policy, Epoca epoca) {
  return explicar(evidencias, policy, epoca).opinion;
}

// Input order and duplicates do not change the result; an empty set hashes zero bytes.
Bytes32 snapshot_cono(std::span<const Evidencia> evidencias) {
  std::vector<std::uint8_t> bytes;
  for (const auto& [id, e] : por_id(evidencias)) bytes.insert(bytes.end(), id.bytes.begin(), id.bytes.end());
  return evrik_evidencia::hash(bytes);
}

Bytes32 opinion_id(const ClaimId& claim, std::span<const Evidencia> evidencias, const TrustPolicy& policy,
                   Epoca epoca) {
  // The message is 104 bytes: claim, snapshot and policy id at 32 bytes each, then the epoch least
  // significant byte first, so epoch 261 (0x105) ends in 05 01 and six zeros.
  std::vector<std::uint8_t> bytes(claim.bytes.begin(), claim.bytes.end());
  const Bytes32 cono = snapshot_cono(evidencias);
  const Bytes32 pid = policy.id();
  bytes.insert(bytes.end(), cono.begin(), cono.end());
  bytes.insert(bytes.end(), pid.begin(), pid.end());
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(epoca.numero >> (8 * i)));
  return evrik_evidencia::hash(bytes);
}

// --- JSON --------------------------------------------------------------------------------------

void TrustPolicy::write_json(json::Writer& w) const {
  w.begin_object();
  // Maps keyed by 32-byte ids are lists of [key, value] pairs: JSON keys can only be texts.
  w.key("por_agente");
  w.begin_array();
  for (const auto& [k, v] : por_agente) {
    w.begin_array();
    evrik_evidencia::detail::write_bytes32(w, k);
    w.number(base::f32_for_text(v));
    w.end_array();
  }
  w.end_array();
  w.key("por_corpus");
  w.begin_array();
  for (const auto& [k, v] : por_corpus) {
    w.begin_array();
    k.write_json(w);
    w.number(base::f32_for_text(v));
    w.end_array();
  }
  w.end_array();
  for (auto [name, value] : {std::pair{"confianza_defecto", confianza_defecto},
                             {"confianza_mecanica", confianza_mecanica},
                             {"confianza_linguistica", confianza_linguistica},
                             {"base_rate", base_rate},
                             {"semivida", semivida}}) {
    w.key(name);
    w.number(base::f32_for_text(value));
  }
  w.key("duracion_epoca");
  w.integer(duracion_epoca);
  w.end_object();
}

namespace {

// Reads a JSON array of [key, value] pairs into a map. An element that is not a two-element array,
// a bad key or a bad float fails the whole read, and a key given twice keeps its later value.
template <class K, class F>
std::expected<std::map<K, float>, json::Error> read_pairs(const json::Value& v, F&& key) {
  std::map<K, float> out;
  auto pairs = BASE_TRY(json::read_vec(v, [&](const json::Value& e) -> std::expected<std::pair<K, float>, json::Error> {
    if (!e.is_array() || e.as_array().size() != 2) return std::unexpected(json::invalid_type(e, "a tuple of size 2"));
    auto k = BASE_TRY(key(e.as_array()[0]));
    return std::pair{k, BASE_TRY(json::read_f32(e.as_array()[1]))};
  }));
  for (auto& [k, val] : pairs) out[k] = val;
  return out;
}

}  // namespace

std::expected<TrustPolicy, json::Error> TrustPolicy::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"por_agente", true},
                                                {"por_corpus", true},
                                                {"confianza_defecto", true},
                                                {"confianza_mecanica", true},
                                                {"confianza_linguistica", true},
                                                {"base_rate", true},
                                                {"semivida", true},
                                                {"duracion_epoca", true}};
  TrustPolicy p;
  // Fields 2 to 6 of kFields are the five floats, stored through floats[i - 2], so kFields, this
  // array and the branches below must keep the same order.
  float* floats[] = {&p.confianza_defecto, &p.confianza_mecanica, &p.confianza_linguistica, &p.base_rate, &p.semivida};
  BASE_TRY(json::StructReader("TrustPolicy", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 if (i == 0) {
                   p.por_agente = BASE_TRY(read_pairs<Bytes32>(f, [](const json::Value& k) {
                     return evrik_evidencia::detail::read_bytes32(k, "an array of length 32");
                   }));
                 } else if (i == 1) {
                   // Corpus keys go through CorpusId::read_json and report the expected text
                   // "tuple struct CorpusId" on error; agent keys report "an array of length 32".
                   p.por_corpus = BASE_TRY(read_pairs<CorpusId>(f, CorpusId::read_json));
                 } else if (i == 7) {
                   p.duracion_epoca = BASE_TRY(json::read_integer<std::uint64_t>(f));
                 } else {
                   *floats[i - 2] = BASE_TRY(json::read_f32(f));
                 }
                 return {};
               }));
  return p;
}

std::expected<Epoca, json::Error> Epoca::read_json(const json::Value& v) {
  // Anything but a JSON number is rejected with the message the tests check; the value is then
  // read as a uint64 by read_integer.
  if (!v.is_number()) return std::unexpected(json::invalid_type(v, "tuple struct Epoca"));
  return Epoca{BASE_TRY(json::read_integer<std::uint64_t>(v))};
}

}  // namespace evrik_derive
