#pragma once
// The evidence layer: the claim that evidence speaks about, one piece of evidence with its kind
// and source, and the attestation that wraps evidence for signing. Identifiers are content
// addresses: BLAKE3 of the record's qbin encoding, so equal content gives equal ids everywhere.
#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "evrik_evidencia/blake3.hpp"
#include "evrik_evidencia/qbin.hpp"

namespace evrik_evidencia {

using Bytes32 = std::array<std::uint8_t, 32>;

// Lower-case hexadecimal of the bytes.
std::string hex(std::span<const std::uint8_t> bytes);

// A 32-byte identifier, compared and ordered bytewise. In JSON an array of 32 integers.
template <class Tag>
struct Id32 {
  Bytes32 bytes{};
  friend auto operator<=>(const Id32&, const Id32&) = default;
  std::string hex() const { return evrik_evidencia::hex(bytes); }

  void write_json(base::json::Writer& w) const;
  static std::expected<Id32, base::json::Error> read_json(const base::json::Value& v);
};

struct ClaimIdTag {
  static constexpr std::string_view kEsperado = "tuple struct ClaimId";
};
struct EvidenciaIdTag {
  static constexpr std::string_view kEsperado = "tuple struct EvidenciaId";
};
struct CorpusIdTag {
  static constexpr std::string_view kEsperado = "tuple struct CorpusId";
};
using ClaimId = Id32<ClaimIdTag>;
using EvidenciaId = Id32<EvidenciaIdTag>;
using CorpusId = Id32<CorpusIdTag>;

namespace detail {
void write_bytes32(base::json::Writer& w, const Bytes32& b);
// An array of 32 integers 0–255; anything else but an array is "expected {expecting}".
std::expected<Bytes32, base::json::Error> read_bytes32(const base::json::Value& v, std::string_view expecting);
}  // namespace detail

template <class Tag>
void Id32<Tag>::write_json(base::json::Writer& w) const {
  detail::write_bytes32(w, bytes);
}
template <class Tag>
std::expected<Id32<Tag>, base::json::Error> Id32<Tag>::read_json(const base::json::Value& v) {
  auto b = BASE_TRY(detail::read_bytes32(v, Tag::kEsperado));
  return Id32{b};
}

struct Claim {
  std::string espacio;    // namespace of the statement: "astro.combinacion", "astro.arquetipo"
  std::string enunciado;  // the statement
  std::vector<Bytes32> referencias;

  void encode(qbin::Writer& w) const;
  ClaimId id() const;

  void write_json(base::json::Writer& w) const;
  static std::expected<Claim, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Claim&, const Claim&) = default;
};

// The kind of evidence: a mechanical check, or a linguistic (inference-scored) reading.
struct Especie {
  // No default member initialisers in the nested records (see Fuente); value-initialise them.
  struct Mecanica {
    std::string verificador;
    bool rechazo;  // true when the check rejects the claim
    friend bool operator==(const Mecanica&, const Mecanica&) = default;
  };
  struct Linguistica {
    std::string modelo;
    float implicacion, contradiccion, neutral;
    friend bool operator==(const Linguistica&, const Linguistica&) = default;
  };
  std::variant<Mecanica, Linguistica> valor;

  void encode(qbin::Writer& w) const;
  void write_json(base::json::Writer& w) const;
  static std::expected<Especie, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Especie&, const Especie&) = default;
};

// Where evidence comes from: an agent (a person or a program), or a named corpus source.
struct Fuente {
  // The nested records have no default member initialisers: that would keep the variant below
  // from being default-constructible while the enclosing record is incomplete. Value-initialise.
  struct Agente {
    Bytes32 id;
    friend bool operator==(const Agente&, const Agente&) = default;
  };
  struct Corpus {
    CorpusId corpus;
    std::string nombre;
    friend bool operator==(const Corpus&, const Corpus&) = default;
  };
  std::variant<Agente, Corpus> valor;

  void encode(qbin::Writer& w) const;
  void write_json(base::json::Writer& w) const;
  static std::expected<Fuente, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Fuente&, const Fuente&) = default;
};

struct Evidencia {
  ClaimId claim;
  Especie especie;
  Fuente fuente;
  std::uint64_t instante = 0;  // seconds

  void encode(qbin::Writer& w) const;
  EvidenciaId id() const;

  void write_json(base::json::Writer& w) const;
  static std::expected<Evidencia, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Evidencia&, const Evidencia&) = default;
};

// What checking an attestation's signature concluded.
enum class Veredicto : std::uint8_t { SinVerificar = 0, Valida = 1, Invalida = 2 };

// Evidence wrapped for signing. The signature scheme is the signer's business: the record only
// carries the signer's key and the signature bytes over `mensaje_de_firma`.
struct Atestacion {
  Evidencia evidencia;
  Bytes32 firmante{};
  std::vector<std::uint8_t> firma;
  Veredicto veredicto = Veredicto::SinVerificar;

  EvidenciaId evidencia_id() const { return evidencia.id(); }
  // "brimvale.evrik.atestacion.v1" followed by the encoding of `evidencia`.
  std::vector<std::uint8_t> mensaje_de_firma() const;

  void write_json(base::json::Writer& w) const;
  static std::expected<Atestacion, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Atestacion&, const Atestacion&) = default;
};

inline constexpr std::string_view kPrefijoFirma = "brimvale.evrik.atestacion.v1";

}  // namespace evrik_evidencia
