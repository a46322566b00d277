#pragma once
// From a set of evidence about one claim to one derived opinion, with an explanation per piece of
// evidence. A trust policy says how far each source, each kind of evidence and the passing of time
// count. Deterministic: the same evidence set, policy and epoch give the same opinion, whose
// content id can be computed from the four.
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <vector>

#include "base/json.hpp"
#include "evrik_core/opinion.hpp"
#include "evrik_evidencia/evidencia.hpp"

namespace evrik_derive {

using evrik_core::Opinion;
using evrik_evidencia::Bytes32;
using evrik_evidencia::ClaimId;
using evrik_evidencia::CorpusId;
using evrik_evidencia::Evidencia;

// Fields in declaration order, which is also the order of the policy's encoding. `base_rate` must
// lie in [0, 1]: every operation here stops the program otherwise (a programming error).
struct TrustPolicy {
  std::map<Bytes32, float> por_agente;
  std::map<CorpusId, float> por_corpus;
  float confianza_defecto = 0.5f;
  float confianza_mecanica = 0.99f;
  float confianza_linguistica = 0.5f;
  float base_rate = 0.5f;
  float semivida = 604800.0f;            // seconds
  std::uint64_t duracion_epoca = 21600;  // seconds

  // The source's trust from its map, else the default, clamped to [0, 1].
  float confianza_en(const evrik_evidencia::Fuente& fuente) const;
  // Sets the agent's trust to 0, adding it when missing.
  void revocar(const Bytes32& agente);
  // BLAKE3 of the policy's encoding.
  Bytes32 id() const;
  void encode(evrik_evidencia::qbin::Writer& w) const;

  void write_json(base::json::Writer& w) const;
  static std::expected<TrustPolicy, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const TrustPolicy&, const TrustPolicy&) = default;
};

struct Epoca {
  std::uint64_t numero = 0;

  // t / max(L, 1)
  static Epoca de_instante(std::uint64_t t, std::uint64_t duracion);
  // numero × max(L, 1)
  std::uint64_t inicio(std::uint64_t duracion) const;

  void write_json(base::json::Writer& w) const { w.integer(numero); }
  static std::expected<Epoca, base::json::Error> read_json(const base::json::Value& v);
  friend auto operator<=>(const Epoca&, const Epoca&) = default;
};

struct Explicacion {
  Evidencia evidencia;
  Opinion opinion_base;  // what the evidence itself supports, before source trust and age
  Opinion opinion;       // after both
  float confianza = 0;   // source trust applied
  float frescura = 1;    // age factor applied
};

struct Derivacion {
  Opinion opinion;
  std::vector<Explicacion> explicaciones;  // ascending evidence id; equal evidence once
};

Derivacion explicar(std::span<const Evidencia> evidencias, const TrustPolicy& policy, Epoca epoca);
Opinion derive(std::span<const Evidencia> evidencias, const TrustPolicy& policy, Epoca epoca);
// BLAKE3 of the sorted, de-duplicated evidence ids laid end to end.
Bytes32 snapshot_cono(std::span<const Evidencia> evidencias);
// BLAKE3 of claim ‖ snapshot_cono ‖ policy id ‖ epoch (8 bytes little-endian).
Bytes32 opinion_id(const ClaimId& claim, std::span<const Evidencia> evidencias, const TrustPolicy& policy, Epoca epoca);

}  // namespace evrik_derive
