#pragma once
// The chart diagnosis: for every combination key of a chart, a claim; the corpus passages about
// the key (or, failing those, about its neighbours) as curated evidence; the user's own
// endorsements and rejections when given; one derived opinion with an explanation per evidence.
// The result reads as consensus and provenance of the sources, not as truth.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evrik_derive/derive.hpp"
#include "evrik_evidencia/evidencia.hpp"
#include "quorin_corpus/corpus.hpp"

namespace quorin_evrik {

using evrik_derive::Epoca;
using evrik_derive::Explicacion;
using evrik_derive::TrustPolicy;
using evrik_evidencia::Claim;
using evrik_evidencia::ClaimId;
using evrik_evidencia::CorpusId;
using evrik_evidencia::Evidencia;
using quorin_corpus::CombinacionId;
using quorin_corpus::Corpus;

inline constexpr std::string_view kEspacioCombinacion = "astro.combinacion";
inline constexpr std::string_view kModeloCurado = "quorin-evrik.curado";
inline constexpr std::string_view kModeloComposicion = "quorin-evrik.composicion";

struct Contribucion {
  std::string etiqueta;  // the source, see etiqueta_de
  float confianza = 0;   // source trust applied
  float b = 0, d = 0;    // of that evidence's final opinion
  friend bool operator==(const Contribucion&, const Contribucion&) = default;
};

struct PasajeCitado {
  std::string fuente;
  std::string texto;
  friend bool operator==(const PasajeCitado&, const PasajeCitado&) = default;
};

struct DiagnosticoCombinacion {
  std::string frase;                         // English phrase of the key
  std::vector<Contribucion> contribuciones;  // strongest first
  std::vector<PasajeCitado> citas;           // the passages used
  CombinacionId combinacion;
  std::uint64_t fuentes = 0;               // distinct source names among the passages used
  std::uint64_t avales = 0, rechazos = 0;  // user endorsements and rejections given
  float creencia = 0, incertidumbre = 1;   // b and u of the derived opinion
  bool por_vecindad = false;               // evidence came from neighbouring passages
};

Claim claim_de_combinacion(const CombinacionId& key);
ClaimId claim_id_de_combinacion(const CombinacionId& key);
// The key back from a claim in the "astro.combinacion" namespace whose text parses.
std::optional<CombinacionId> combinacion_de_claim(const Claim& claim);

namespace frase {
// The first character upper-cased (full Unicode mapping), the rest unchanged.
std::string capitalizar(std::string_view s);
// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "111th", "0th".
std::string ordinal(std::uint64_t n);
// "Mars in Virgo", "Mars in the 6th house", "Mars square Saturn".
std::string frase_de_combinacion(const CombinacionId& key);
}  // namespace frase

// BLAKE3 of the source name.
CorpusId corpus_de_fuente(std::string_view fuente);
// Linguistic evidence (1, 0, 0) of the curated model from a corpus source. The passage text plays
// no part: every passage of one source gives the same evidence, which counts once.
Evidencia evidencia_curada(const ClaimId& claim, std::string_view fuente, std::uint64_t instante);
// A corpus source's name; "aval de 0a1b2c…" / "rechazo de 0a1b2c…" for an agent's mechanical
// evidence; "id 0a1b2c…" for an agent's linguistic evidence.
std::string etiqueta_de(const Explicacion& explicacion);
// Each contribution under its own claim, in input order.
std::map<ClaimId, std::vector<Evidencia>> indexar_aportes(const std::vector<Evidencia>& aportes);

std::vector<DiagnosticoCombinacion> diagnosticar(const Corpus& corpus, const std::vector<CombinacionId>& keys,
                                                 const TrustPolicy& policy, std::uint64_t instante);
DiagnosticoCombinacion diagnosticar_una(const Corpus& corpus, const CombinacionId& key, const TrustPolicy& policy,
                                        Epoca epoca, std::uint64_t instante);
std::vector<DiagnosticoCombinacion> diagnosticar_con_aportes(const Corpus& corpus,
                                                             const std::vector<CombinacionId>& keys,
                                                             const std::map<ClaimId, std::vector<Evidencia>>& aportes,
                                                             const TrustPolicy& policy, std::uint64_t instante);
DiagnosticoCombinacion diagnosticar_una_con_aportes(const Corpus& corpus, const CombinacionId& key,
                                                    const std::map<ClaimId, std::vector<Evidencia>>& aportes,
                                                    const TrustPolicy& policy, Epoca epoca, std::uint64_t instante);

}  // namespace quorin_evrik
