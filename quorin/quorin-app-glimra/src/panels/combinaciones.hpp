#pragma once
// What the interpretation and diagnosis panels read of a chart: its combination keys, and how
// many of them they list.
#include <cstddef>
#include <vector>

#include "quorin_corpus/corpus.hpp"
#include "quorin_engine/entry.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::view {

inline constexpr std::size_t kMaxShown = 16;

// The chart's placements and aspects as combination keys.
inline std::vector<quorin_corpus::CombinacionId> combinaciones(const quorin_render::RenderModel& r) {
  const auto in = quorin_engine::corpus_inputs(r);
  return quorin_corpus::combinaciones_de_carta(in.colocaciones, in.aspectos);
}

}  // namespace quorin_app_glimra::view
