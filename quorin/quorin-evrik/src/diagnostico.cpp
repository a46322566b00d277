/*
 * Builds the chart diagnosis for each combination key, whose claim id ties together corpus
 * passages and user contributions. For one key, direct passages give curated evidence; only when
 * there are none do neighbouring passages give evidence passed through
 * composicion::componer_evidencia with factor 0.5. The user's evidence for that claim is then
 * appended, evrik_derive::explicar derives the opinion, and each explanation becomes a labelled
 * contribution sorted strongest first. The batch entry points compute the epoch once from the
 * instant and reuse it for every key.
 */
#include "quorin_evrik/diagnostico.hpp"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "base/text.hpp"
#include "quorin_evrik/estudio.hpp"
#include "unicase/unicase.hpp"

namespace quorin_evrik {

using evrik_evidencia::Especie;
using evrik_evidencia::Fuente;

namespace {

// The first three bytes of the id in hex plus an ellipsis, the short form used in labels such as
// "aval de 0a1b2c…".
std::string corto(const evrik_evidencia::Bytes32& id) {
  return evrik_evidencia::hex(std::span(id.data(), 3)) + "\u2026";
}

// Strongest first by max(b, d); a NaN strength sorts last.
float fuerza(const Contribucion& c) {
  // fmax ignores a single NaN, so f is NaN only when both b and d are; mapping that to minus
  // infinity puts it last under the descending sort.
  const float f = std::fmax(c.b, c.d);
  return std::isnan(f) ? -std::numeric_limits<float>::infinity() : f;
}

const std::vector<Evidencia>& aportes_de(const std::map<ClaimId, std::vector<Evidencia>>& aportes,
                                         const ClaimId& claim) {
  // A static empty vector lets claims with no contributions still get a reference that outlives
  // the call.
  static const std::vector<Evidencia> kNinguno;
  auto it = aportes.find(claim);
  return it == aportes.end() ? kNinguno : it->second;
}

}  // namespace

Claim claim_de_combinacion(const CombinacionId& key) {
  // The key's display text is the claim statement, which combinacion_de_claim parses back with
  // from_str.
  return Claim{std::string(kEspacioCombinacion), key.display(), {}};
}

ClaimId claim_id_de_combinacion(const CombinacionId& key) { return claim_de_combinacion(key).id(); }

std::optional<CombinacionId> combinacion_de_claim(const Claim& claim) {
  // A claim from another namespace, or one whose text fails to parse, gives nullopt rather than an
  // error.
  if (claim.espacio != kEspacioCombinacion) return std::nullopt;
  auto key = CombinacionId::from_str(claim.enunciado);
  if (!key) return std::nullopt;
  return std::move(*key);
}

namespace frase {

std::string capitalizar(std::string_view s) {
  if (s.empty()) return std::string();
  std::size_t pos = 0;
  // next_code_point moves pos past the whole first code point, so a multibyte first character is
  // upper-cased as one unit under the root locale, and the rest is appended byte for byte.
  const char32_t first = base::next_code_point(s, pos);
  std::string out;
  icu::UnicodeString(static_cast<UChar32>(first)).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  out.append(s.substr(pos));
  return out;
}

std::string ordinal(std::uint64_t n) {
  const std::uint64_t tail = n % 100;
  const char* suffix = "th";
  // Tails 11 to 13 keep "th" whatever their last digit: 112 has tail 12 and gives "112th", while
  // 122 has tail 22 and n % 10 == 2, giving "122nd".
  if (tail < 11 || tail > 13) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return fmt::format("{}{}", n, suffix);
}

std::string frase_de_combinacion(const CombinacionId& key) {
  if (const auto* ps = key.get_if<CombinacionId::PlanetaSigno>())
    return fmt::format("{} in {}", capitalizar(ps->planeta), capitalizar(ps->signo));
  if (const auto* pc = key.get_if<CombinacionId::PlanetaCasa>())
    return fmt::format("{} in the {} house", capitalizar(pc->planeta), ordinal(pc->casa));
  // Any key that is neither PlanetaSigno nor PlanetaCasa is read as an aspect, with the aspect
  // word lower-cased between the two capitalised bodies.
  const auto& as = *key.get_if<CombinacionId::Aspecto>();
  return fmt::format("{} {} {}", capitalizar(as.a), unicase::lower(as.aspecto), capitalizar(as.b));
}

}  // namespace frase

CorpusId corpus_de_fuente(std::string_view fuente) { return CorpusId{evrik_evidencia::hash(fuente)}; }

Evidencia evidencia_curada(const ClaimId& claim, std::string_view fuente, std::uint64_t instante) {
  // Belief 1, disbelief 0, uncertainty 0 and the source's hash as corpus id, so passages from one
  // source yield identical evidence whatever their text.
  return Evidencia{claim, Especie{Especie::Linguistica{std::string(kModeloCurado), 1.0f, 0.0f, 0.0f}},
                   Fuente{Fuente::Corpus{corpus_de_fuente(fuente), std::string(fuente)}}, instante};
}

std::string etiqueta_de(const Explicacion& x) {
  const auto& fuente = x.evidencia.fuente.valor;
  if (const auto* c = std::get_if<Fuente::Corpus>(&fuente)) return c->nombre;
  // Any non-corpus source is read as an agent; mechanical evidence is labelled by whether it is a
  // rejection, other evidence by the agent id alone.
  const auto& agente = std::get<Fuente::Agente>(fuente);
  if (const auto* m = std::get_if<Especie::Mecanica>(&x.evidencia.especie.valor))
    return fmt::format("{} de {}", m->rechazo ? "rechazo" : "aval", corto(agente.id));
  return fmt::format("id {}", corto(agente.id));
}

std::map<ClaimId, std::vector<Evidencia>> indexar_aportes(const std::vector<Evidencia>& aportes) {
  std::map<ClaimId, std::vector<Evidencia>> out;
  // operator[] creates each claim's vector on first sight, so each vector keeps input order.
  for (const Evidencia& e : aportes) out[e.claim].push_back(e);
  return out;
}

DiagnosticoCombinacion diagnosticar_una_con_aportes(const Corpus& corpus, const CombinacionId& key,
                                                    const std::map<ClaimId, std::vector<Evidencia>>& aportes,
                                                    const TrustPolicy& policy, Epoca epoca, std::uint64_t instante) {
  DiagnosticoCombinacion out{frase::frase_de_combinacion(key), {}, {}, key, 0, 0, 0, 0.0f, 1.0f, false};
  const ClaimId claim = claim_id_de_combinacion(key);
  const std::vector<Evidencia>& propios = aportes_de(aportes, claim);
  // Only mechanical user evidence counts toward avales and rechazos; linguistic user evidence
  // still joins the derivation below.
  for (const Evidencia& e : propios)
    if (const auto* m = std::get_if<Especie::Mecanica>(&e.especie.valor)) ++(m->rechazo ? out.rechazos : out.avales);

  std::vector<Evidencia> evidencia;
  std::set<std::string> nombres;
  const auto directos = corpus.pasajes_de(key);
  // por_vecindad stays false whenever any direct passage exists, however many neighbours there
  // are.
  if (!directos.empty()) {
    for (const auto* p : directos) {
      evidencia.push_back(evidencia_curada(claim, p->fuente, instante));
      nombres.insert(p->fuente);
      out.citas.push_back({p->fuente, p->texto});
    }
  } else {
    std::vector<Evidencia> vecinas;
    for (const auto& g : corpus.evidencia_relacionada(key)) {
      for (const auto* p : g.pasajes) {
        vecinas.push_back(evidencia_curada(claim, p->fuente, instante));
        nombres.insert(p->fuente);
        // A neighbour citation shows its group's via after the source name.
        out.citas.push_back({fmt::format("{} · {}", p->fuente, g.via), p->texto});
      }
    }
    evidencia = composicion::componer_evidencia(claim, vecinas, 0.5f, instante);
    out.por_vecindad = true;
  }
  // User contributions are appended unscaled after the corpus evidence.
  evidencia.insert(evidencia.end(), propios.begin(), propios.end());
  // The set counts distinct source names, so three passages from one source give fuentes == 1;
  // neighbour names are counted without the via suffix.
  out.fuentes = nombres.size();

  const auto d = evrik_derive::explicar(evidencia, policy, epoca);
  for (const Explicacion& x : d.explicaciones)
    out.contribuciones.push_back({etiqueta_de(x), x.confianza, x.opinion.b, x.opinion.d});
  // stable_sort keeps the order from explicar among contributions of equal strength.
  std::stable_sort(out.contribuciones.begin(), out.contribuciones.end(),
                   [](const Contribucion& a, const Contribucion& b) { return fuerza(a) > fuerza(b); });
  out.creencia = d.opinion.b;
  out.incertidumbre = d.opinion.u;
  return out;
}

DiagnosticoCombinacion diagnosticar_una(const Corpus& corpus, const CombinacionId& key, const TrustPolicy& policy,
                                        Epoca epoca, std::uint64_t instante) {
  // An empty map means no user evidence, so avales and rechazos stay 0.
  return diagnosticar_una_con_aportes(corpus, key, {}, policy, epoca, instante);
}

std::vector<DiagnosticoCombinacion> diagnosticar_con_aportes(const Corpus& corpus,
                                                             const std::vector<CombinacionId>& keys,
                                                             const std::map<ClaimId, std::vector<Evidencia>>& aportes,
                                                             const TrustPolicy& policy, std::uint64_t instante) {
  // One epoch for the whole chart, from the instant and policy.duracion_epoca.
  const Epoca epoca = Epoca::de_instante(instante, policy.duracion_epoca);
  std::vector<DiagnosticoCombinacion> out;
  out.reserve(keys.size());
  for (const CombinacionId& k : keys)
    out.push_back(diagnosticar_una_con_aportes(corpus, k, aportes, policy, epoca, instante));
  return out;
}

std::vector<DiagnosticoCombinacion> diagnosticar(const Corpus& corpus, const std::vector<CombinacionId>& keys,
                                                 const TrustPolicy& policy, std::uint64_t instante) {
  return diagnosticar_con_aportes(corpus, keys, {}, policy, instante);
}

}  // namespace quorin_evrik
