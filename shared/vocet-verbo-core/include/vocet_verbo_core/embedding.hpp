#pragma once
// Embedding vectors tied to the model that produced them, so that vectors of different models are
// never compared.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/json.hpp"

namespace vocet_verbo_core {

struct ModelId {
  std::string nombre;
  std::uint64_t dims = 0;
  std::optional<std::array<std::uint8_t, 32>> huella;  // digest of the exact model, when known

  // "name(768d)" or, with a digest starting AB CD, "name(768d·b3:abcd)".
  std::string display() const;
  void write_json(base::json::Writer& w) const;
  static std::expected<ModelId, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const ModelId&, const ModelId&) = default;
};

class EmbedError {
 public:
  struct ModelosIncompatibles {
    ModelId a, b;
  };
  struct DimensionInvalida {
    std::uint64_t esperaba, vino;
  };
  struct Backend {
    std::string mensaje;
  };
  using Value = std::variant<ModelosIncompatibles, DimensionInvalida, Backend>;

  EmbedError(Value v) : value_(std::move(v)) {}  // NOLINT: implicit by design
  const Value& value() const { return value_; }
  // "modelos incompatibles: {} vs {}", "dimensión inválida: esperaba {}, vino {}",
  // "backend de embeddings: {}"
  std::string display() const;

 private:
  Value value_;
};

// √(Σ vᵢ²), summed in index order in f32; 0 for no values.
float norm(std::span<const float> v);

struct EmbeddingVector {
  ModelId modelo;
  std::vector<float> valores;  // exactly modelo.dims of them

  // DimensionInvalida(dims, received) unless there are exactly `modelo.dims` values.
  static std::expected<EmbeddingVector, EmbedError> create(ModelId modelo, std::vector<float> valores);

  float norm() const { return vocet_verbo_core::norm(valores); }
  // Cosine over the common length, clamped to [−1, 1]; 0 when either vector is all zeros.
  static std::expected<float, EmbedError> cosine(const EmbeddingVector& a, const EmbeddingVector& b);

  void write_json(base::json::Writer& w) const;
  // Also refuses values whose count differs from the model's dimension.
  static std::expected<EmbeddingVector, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const EmbeddingVector&, const EmbeddingVector&) = default;
};

}  // namespace vocet_verbo_core
