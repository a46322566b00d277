#pragma once
// Records of the belief library around opinions: assertions with their sources, and the
// natural-language-inference results that relate two texts.
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/ulid.hpp"
#include "evrik_core/opinion.hpp"

namespace evrik_core {

// A fresh ULID per assertion; in JSON its 26-character text.
struct AsercionId {
  base::Ulid ulid;
  static AsercionId nuevo() { return {base::Ulid::create()}; }
  friend auto operator<=>(const AsercionId&, const AsercionId&) = default;
  void write_json(base::json::Writer& w) const;
  static std::expected<AsercionId, base::json::Error> read_json(const base::json::Value& v);
};

// Identifiers of a source, a document and a chunk of it; assigned by whoever stores them.
template <class Tag>
struct Id64 {
  std::uint64_t valor = 0;
  friend auto operator<=>(const Id64&, const Id64&) = default;
  void write_json(base::json::Writer& w) const { w.integer(valor); }
  static std::expected<Id64, base::json::Error> read_json(const base::json::Value& v) {
    if (!v.is_number()) return std::unexpected(base::json::invalid_type(v, Tag::kEsperado));
    return Id64{BASE_TRY(base::json::read_integer<std::uint64_t>(v))};
  }
};
struct FuenteIdTag {
  static constexpr std::string_view kEsperado = "tuple struct FuenteId";
};
struct DocIdTag {
  static constexpr std::string_view kEsperado = "tuple struct DocId";
};
struct ChunkIdTag {
  static constexpr std::string_view kEsperado = "tuple struct ChunkId";
};
using FuenteId = Id64<FuenteIdTag>;
using DocId = Id64<DocIdTag>;
using ChunkId = Id64<ChunkIdTag>;

struct Asercion {
  AsercionId id;
  FuenteId fuente;
  ChunkId chunk;
  Opinion opinion;
  std::string texto;

  void write_json(base::json::Writer& w) const;
  static std::expected<Asercion, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Asercion&, const Asercion&) = default;
};

struct Fuente {
  FuenteId id;
  DocId doc;
  std::string nombre;

  void write_json(base::json::Writer& w) const;
  static std::expected<Fuente, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Fuente&, const Fuente&) = default;
};

enum class ClaseNli : std::uint8_t { Implicacion = 0, Contradiccion = 1, Neutral = 2 };
void write_json(base::json::Writer& w, ClaseNli c);
std::expected<ClaseNli, base::json::Error> read_clase_nli(const base::json::Value& v);

// The three scores an inference engine gives a pair of texts.
struct RelacionNli {
  float implicacion = 0;
  float contradiccion = 0;
  float neutral = 0;

  void write_json(base::json::Writer& w) const;
  static std::expected<RelacionNli, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const RelacionNli&, const RelacionNli&) = default;
};

// One inference from a premise to a conclusion.
struct Implicacion {
  AsercionId premisa;
  AsercionId conclusion;
  ClaseNli clase = ClaseNli::Neutral;
  RelacionNli relacion;

  void write_json(base::json::Writer& w) const;
  static std::expected<Implicacion, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Implicacion&, const Implicacion&) = default;
};

}  // namespace evrik_core
