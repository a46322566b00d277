#pragma once
// Mounting: a View tree becomes the flat pre-order list of mounted nodes, one layout node each,
// plus the tables the layout's measure function reads. Frame after frame the layout nodes are
// recycled while the tree keeps its shape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/flat_map64.hpp"
#include "glimra_compositor/view_node.hpp"
#include "glimra_layout/layout.hpp"

namespace glimra_compositor {

using glimra_layout::LayoutTree;
using glimra_layout::NodeId;

// A View without its style and children, placed in the list. The rare record is moved from the
// View (without its layout builder, memo and intrinsic size); `rare()` reads the defaults when
// the View had none.
struct MountedNode : NodeCommon {
  NodeId layout_node;
  std::size_t subtree_end = 0;  // one past the last descendant
  std::optional<std::uint64_t> memo_key;
  bool has_layout_builder = false;
  std::unique_ptr<scene2d::Scene> underlay;  // boxed: a scene is large and seldom present

  const ViewRare& r() const { return rare_or_default(); }
  // A copy sharing messages and callables and copying strings; the underlay stays empty.
  MountedNode clone() const;
};

// What measuring needs of a text leaf: everything but the colour and the coloured runs.
struct TextMeasure {
  std::optional<std::size_t> max_lines;
  std::string text, features, variations;
  std::optional<std::string> family;
  std::optional<std::vector<glimra_text::TextSpan>> spans;
  float size = 14.0f, weight = 400.0f, line_height = 1.2f, letter_spacing = 0.0f, word_spacing = 0.0f, stretch = 100.0f;
  bool italic = false, ellipsis = false, underline = false, strikethrough = false, no_wrap = false,
       break_anywhere = false;
  std::uint8_t align = 1;
  static TextMeasure of(const TextSpec& t);
};

struct Mounted {
  std::vector<MountedNode> nodes;
  base::FlatMap64<TextMeasure> text_measures;      // by layout node
  base::FlatMap64<IntrinsicSize> intrinsic_sizes;  // by layout node
  NodeId root;
};

// Mounts a tree from scratch (into a tree the caller has cleared) with fresh tables.
Mounted mount(LayoutTree& tree, ViewNode view);

// Mounts one View and its subtree, appending to `nodes`. With `previous_ids` (the last frame's
// layout node of every list index) the layout nodes are reused by position and only a changed
// style is stored; otherwise new layout nodes are made.
NodeId mount_recursive(LayoutTree& tree, ViewNode&& view, std::vector<MountedNode>& nodes,
                       base::FlatMap64<TextMeasure>& text_measures, base::FlatMap64<IntrinsicSize>& intrinsic_sizes,
                       const std::vector<NodeId>* previous_ids, std::vector<NodeId>& child_stack);

// What the runtime keeps between frames for incremental mounting.
struct RetainedLayout {
  std::vector<NodeId> node_ids;
  std::vector<std::size_t> child_counts;  // the tree's shape, pre-order
  std::vector<std::optional<std::uint64_t>> measure_sigs;
  std::vector<std::size_t> spare_counts;
  std::vector<std::optional<std::uint64_t>> spare_sigs;
  std::vector<NodeId> child_stack;
  NodeId root;
};

struct IncrementalMount {
  Mounted mounted;
  RetainedLayout retained;
  bool recycled = false;
};

// The per-frame mount: recycles the layout nodes when the shape is unchanged and marks dirty
// only what changed (style, or anything that changes a leaf's measured size). `previous_mounted`
// is given only for its storage.
IncrementalMount mount_incremental_reciclando(LayoutTree& tree, ViewNode view, std::optional<RetainedLayout> previous,
                                              std::optional<Mounted> previous_mounted);

void view_child_counts(const ViewNode& view, std::vector<std::size_t>& out);

// Absent for a text leaf with spans (never comparable); 0 for a node that measures as nothing;
// otherwise a hash of every property that changes the measured size (not the colour),
// including the intrinsic size, so that a node whose only change is its natural size is
// laid out again.
std::optional<std::uint64_t> measure_sig_of(const MountedNode& node, const IntrinsicSize* intrinsic);

void intercambiar_retenido(RetainedLayout& r, std::vector<std::size_t>& counts,
                           std::vector<std::optional<std::uint64_t>>& sigs);

// The node census: Views, and Views that carry a rare record.
struct Censo {
  std::size_t views = 0;
  std::size_t rare = 0;
};
void censo_rec(const ViewNode& view, Censo& c);

}  // namespace glimra_compositor
