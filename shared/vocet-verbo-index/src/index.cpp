/*
 * Turns index errors into text and computes the cosine similarity that the index scores with. The
 * query's norm is passed in already computed, so one query can be compared against many stored
 * vectors without computing it again.
 */
#include "vocet_verbo_index/index.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vocet_verbo_index {

std::string IndexError::display() const {
  struct V {
    std::string operator()(const Embed& e) const { return fmt::format("embeddings: {}", e.error.display()); }
    std::string operator()(const Io& e) const { return fmt::format("io: {}", e.mensaje); }
    std::string operator()(const Codec& e) const { return fmt::format("códec qbin: {}", e.mensaje); }
    std::string operator()(const ModeloDistinto& e) const {
      return fmt::format("modelo del índice ({}) ≠ modelo del vector ({})", e.indice.display(), e.vector.display());
    }
  };
  return std::visit(V{}, value_);
}

float norm(std::span<const float> v) { return vocet_verbo_core::norm(v); }

// The dot product covers only the common prefix of q and v, but it is divided by v's whole norm,
// so extra trailing components lower the score. An empty v, a zero query norm or a zero-norm v
// gives 0. The clamp keeps rounding error from leaving the range from −1 to 1.
float cosine_raw(std::span<const float> q, float q_norm, std::span<const float> v) {
  if (v.empty() || q_norm == 0.0f) return 0.0f;
  float sv = 0.0f;
  for (float x : v) sv += x * x;
  if (sv == 0.0f) return 0.0f;
  float dot = 0.0f;
  const std::size_t n = std::min(q.size(), v.size());
  for (std::size_t i = 0; i < n; ++i) dot += q[i] * v[i];
  return std::clamp(dot / (q_norm * std::sqrt(sv)), -1.0f, 1.0f);
}

}  // namespace vocet_verbo_index
