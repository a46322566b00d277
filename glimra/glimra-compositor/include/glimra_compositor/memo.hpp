#pragma once
// Memoised subtrees (built, mounted and laid out once per key, version and size, then spliced
// into each frame's list) and size-dependent children (built from the node's computed size in a
// second pass).
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/function_ref.hpp"
#include "glimra_compositor/mounted.hpp"

namespace glimra_compositor {

struct MemoBuilder {
  std::uint64_t key = 0;
  std::uint64_t version = 0;
  MemoBuildFn build;
  glimra_layout::Style style;  // the placeholder's
};

struct MemoEntry {
  LayoutTree layout;               // kept so that a rebuild reuses its storage
  std::vector<MountedNode> nodes;  // [0] is the wrapper, the builder's View starts at [1]
  std::vector<LayoutRect> rects;   // relative to the wrapper's top-left corner
  std::uint64_t version = 0;
  std::array<float, 2> size{};
};

struct MemoRegistry {
  std::unordered_map<std::uint64_t, MemoEntry> entries;
  std::unordered_set<std::uint64_t> seen;
};

// Takes every placeholder's builder out of the tree, in pre-order; placeholders stay as leaves.
void take_memo_builders(ViewNode& view, std::vector<MemoBuilder>& out);

// Builds or reuses each memoised subtree and splices copies after its placeholder, with
// synthetic layout handles counting down from 2^64 − 1 whose rectangles are added to `layout`.
// Entries whose key was not in `builders` are forgotten.
void splice_memos(Mounted& mounted, glimra_layout::ComputedLayout& layout, std::vector<MemoBuilder>& builders,
                  MemoRegistry& registry, glimra_text::Typesetter* typesetter);

// Expands the layout builders of a tree with the sizes of the first pass, in pre-order; a
// builder past the end of `sizes` gets (0, 0). The returned child is not expanded further.
ViewNode expand_rec(ViewNode view, std::span<const std::array<float, 2>> sizes, std::size_t& cursor);

bool has_layout_builder(const ViewNode& view);

// The two-pass frame: `view` once, or twice when its tree holds layout builders, whose
// children are then built from the sizes the first tree was laid out at.
ViewNode resolve_layout_builders(base::FunctionRef<ViewNode()> view, float width, float height,
                                 glimra_text::Typesetter* typesetter);

}  // namespace glimra_compositor
