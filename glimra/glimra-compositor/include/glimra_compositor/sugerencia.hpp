#pragma once
// The boundary-suggestion detector: large subtrees that stay unchanged frame after frame but are
// repainted because no repaint boundary covers them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glimra_compositor/mounted.hpp"

namespace glimra_compositor {

struct SugerenciaBoundary {
  std::optional<std::string> label;  // the first text of the subtree, in pre-order
  std::uint64_t index = 0;
  std::uint64_t nodes = 0;
  LayoutRect rect{};  // zeros when the root has no rectangle
  std::uint32_t still_frames = 0;
};

class DetectorBoundaries {
 public:
  DetectorBoundaries() : DetectorBoundaries(con(16, 30)) {}
  static DetectorBoundaries con(std::size_t min_nodes, std::uint32_t min_frames) {
    return DetectorBoundaries(min_nodes, min_frames);
  }
  void clear() {
    previous_.clear();
    current_.clear();
  }
  // This frame's suggestions, in node order.
  std::vector<SugerenciaBoundary> observar(const std::vector<MountedNode>& nodes,
                                           const glimra_layout::ComputedLayout& layout,
                                           std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target);

 private:
  DetectorBoundaries(std::size_t n, std::uint32_t f) : min_nodes_(n), min_frames_(f) {}
  struct SpanHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const noexcept {
      return std::hash<std::size_t>{}(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
  };
  using Map =
      std::unordered_map<std::pair<std::size_t, std::size_t>, std::pair<std::uint64_t, std::uint32_t>, SpanHash>;
  Map previous_, current_;
  std::size_t min_nodes_;
  std::uint32_t min_frames_;
};

// "  nodo 12 · 40 nodos · (10,21 300×48) · 31 cuadros quieto «Carta natal»"
std::string describir(const SugerenciaBoundary& s);

}  // namespace glimra_compositor
