#pragma once
// Vectors of one model kept under caller-chosen keys, searched by brute force (a linear scan;
// the query's norm is computed once per search).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "vocet_verbo_core/embedding.hpp"

namespace vocet_verbo_index {

using vocet_verbo_core::EmbeddingVector;
using vocet_verbo_core::EmbedError;
using vocet_verbo_core::ModelId;

class IndexError {
 public:
  struct Embed {
    EmbedError error;
  };
  struct Io {
    std::string mensaje;
  };
  struct Codec {
    std::string mensaje;
  };
  struct ModeloDistinto {
    ModelId indice, vector;
  };
  using Value = std::variant<Embed, Io, Codec, ModeloDistinto>;

  IndexError(Value v) : value_(std::move(v)) {}              // NOLINT: implicit by design
  IndexError(EmbedError e) : value_(Embed{std::move(e)}) {}  // NOLINT
  const Value& value() const { return value_; }
  // "embeddings: {}", "io: {}", "códec qbin: {}", "modelo del índice ({}) ≠ modelo del vector ({})"
  std::string display() const;

 private:
  Value value_;
};

// √(Σ vᵢ²) in f32; 0 for no values.
float norm(std::span<const float> v);
// Cosine of a query (with its norm computed once) and stored values over the common length,
// clamped to [−1, 1]; 0 when the stored values are empty or either side is all zeros.
float cosine_raw(std::span<const float> q, float q_norm, std::span<const float> v);

namespace detail {
// Orders f32 scores by the IEEE total order (−NaN < −inf < … < −0 < +0 < … < +inf < +NaN).
inline std::int32_t total_order_key(float f) {
  auto k = std::bit_cast<std::int32_t>(f);
  return k ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 31) >> 1);
}
}  // namespace detail

template <class K, class Hash = std::hash<K>>
class VectorIndex {
 public:
  explicit VectorIndex(ModelId modelo) : modelo_(std::move(modelo)) {}

  const ModelId& modelo() const { return modelo_; }
  std::size_t size() const { return datos_.size(); }
  bool empty() const { return datos_.empty(); }
  const std::vector<float>* get(const K& key) const {
    auto it = datos_.find(key);
    return it == datos_.end() ? nullptr : &it->second;
  }

  // Stores the values under the key, replacing earlier ones; the vector's model must be the
  // index's.
  std::expected<void, IndexError> insert(K key, const EmbeddingVector& v) {
    if (v.modelo != modelo_) return std::unexpected(IndexError(IndexError::ModeloDistinto{modelo_, v.modelo}));
    datos_.insert_or_assign(std::move(key), v.valores);
    return {};
  }

  bool remove(const K& key) { return datos_.erase(key) > 0; }

  // The best k entries whose score is at least `min_score`, highest first. Entries with equal
  // scores come in the map's order, which is unspecified.
  std::expected<std::vector<std::pair<K, float>>, IndexError> search(const EmbeddingVector& query, std::size_t k,
                                                                     float min_score) const {
    if (query.modelo != modelo_) return std::unexpected(IndexError(IndexError::ModeloDistinto{modelo_, query.modelo}));
    const float qn = norm(query.valores);
    std::vector<std::pair<K, float>> out;
    for (const auto& [key, values] : datos_) {
      const float s = cosine_raw(query.valores, qn, values);
      if (min_score <= s) out.emplace_back(key, s);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return detail::total_order_key(a.second) > detail::total_order_key(b.second);
    });
    if (out.size() > k) out.resize(k);
    return out;
  }

  // Every entry, in the map's order.
  const std::unordered_map<K, std::vector<float>, Hash>& entries() const { return datos_; }

 private:
  ModelId modelo_;
  std::unordered_map<K, std::vector<float>, Hash> datos_;
};

}  // namespace vocet_verbo_index
