#pragma once
// The repaint cache: every repaint boundary's scene fragment from the last frame, with a hash of
// everything it was painted from, so that an unchanged subtree is appended instead of repainted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/flat_map64.hpp"
#include "base/stable_hasher.hpp"
#include "glimra_compositor/mounted.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

struct Fragment {
  scene2d::Scene scene;  // in the boundary's local coordinates (its top-left corner at the origin)
  std::uint64_t hash = 0;
};

class RepaintCache {
 public:
  RepaintCache() = default;

  void begin_frame() { seen_.clear(); }
  // Drops every fragment whose key was neither used nor stored this frame.
  void gc();
  // Drops every fragment; the seen set and the counters stay.
  void clear() { fragments_.clear(); }

  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }
  std::size_t len() const { return fragments_.size(); }
  const Fragment* fragment(std::uint64_t key) const { return fragments_.find(key); }

 private:
  friend void paint_cached(scene2d::Scene&, const std::vector<MountedNode>&, const glimra_layout::ComputedLayout&,
                           glimra_text::Typesetter*, std::optional<std::size_t>, std::optional<std::size_t>,
                           RepaintCache&);
  struct Span {
    std::size_t start, end;
    std::uint64_t key;
  };
  base::FlatMap64<Fragment> fragments_;
  std::vector<Span> boundaries_;    // paint_cached's scratch, kept to avoid allocating each frame
  std::vector<std::size_t> scopes_;  // likewise
  base::FlatMap64<bool> seen_;
  std::vector<std::uint64_t> drop_;  // gc's scratch
  std::uint64_t hits_ = 0, misses_ = 0;
};

// Paints the whole node sequence into `scene`, taking unchanged boundaries from the cache.
void paint_cached(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
                  const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                  std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, RepaintCache& cache);

// The content hash of nodes [start, end), with rectangles taken relative to (ox, oy).
std::uint64_t boundary_hash(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout,
                            std::size_t start, std::size_t end, float ox, float oy);

void hash_color(const scene2d::Color& c, base::StableHasher& h);

// Attributes that scope their subtree (a boundary inside is painted with its ancestor).
bool has_scope_attribute(const MountedNode& n);
// Attributes whose painting may change without the node changing (painted directly every frame).
bool has_live_attribute(const MountedNode& n);

}  // namespace glimra_compositor
