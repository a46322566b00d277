/*
 * Owns one engine::Engine per tree and works with it by NodeId. leaf and node add styled nodes,
 * set_style and mark_dirty mark nodes for relayout, and the compute calls run the engine from a
 * root and then flatten its results. The engine keeps each node's rounded rectangle relative to
 * its parent. flatten walks the children depth first and adds up the offsets, so the returned
 * ComputedLayout holds absolute rectangles. The measuring variant can also take an earlier
 * ComputedLayout and reuse its storage after limpiar.
 */
#include <algorithm>

#include "base/result.hpp"
#include "engine/engine.hpp"
#include "glimra_layout/layout.hpp"

namespace glimra_layout {

// Shrinking is judged by the previous fill. A map of 10 entries with room for 100 shrinks to 20,
// since 100 > 40. An empty map counts as 1, so any capacity above 4 drops to 2.
void ComputedLayout::limpiar() {
  const std::size_t n = std::max<std::size_t>(map_.size(), 1);
  if (map_.capacity() > 4 * n) map_.shrink_to(2 * n);
  map_.clear();
}

LayoutTree::LayoutTree() : engine_(std::make_unique<engine::Engine>()) {}
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

std::expected<NodeId, LayoutError> LayoutTree::leaf(const Style& style) { return engine_->add(style, {}); }

std::expected<NodeId, LayoutError> LayoutTree::node(const Style& style, std::span<const NodeId> children) {
  return engine_->add(style, children);
}

void LayoutTree::clear() { engine_->clear(); }

const Style& LayoutTree::style(NodeId id) const { return engine_->at(id).style; }

bool LayoutTree::set_style(NodeId id, const Style& style) {
  engine::Node& n = engine_->at(id);
  // An equal style changes nothing and leaves the cached layout in place. Otherwise the flags are
  // refreshed before the node is marked dirty.
  if (n.style == style) return false;
  n.style = style;
  n.refresh_flags();
  engine_->mark_dirty(id);
  return true;
}

void LayoutTree::mark_dirty(NodeId id) { engine_->mark_dirty(id); }

bool LayoutTree::is_dirty(NodeId id) const {
  const engine::Cache& c = engine_->at(id).cache;
  return c.used == 0 && !c.layout;
}

std::span<const NodeId> LayoutTree::children(NodeId id) const { return engine_->at(id).children; }

bool LayoutTree::contains(NodeId id) const { return engine_->contains(id); }

std::size_t LayoutTree::len() const { return engine_->len(); }

LayoutRect LayoutTree::rounded_layout(NodeId id) const { return engine_->at(id).rounded; }

std::expected<ComputedLayout, LayoutError> LayoutTree::compute(NodeId root, float width, float height) {
  engine_->layout_root(root, width, height, nullptr);
  ComputedLayout out;
  BASE_TRY(flatten(*this, root, Point{}, out));
  return out;
}

std::expected<ComputedLayout, LayoutError> LayoutTree::compute_with_measure_reciclando(
    NodeId root, float width, float height, MeasureFn measure, std::optional<ComputedLayout> reuse) {
  engine_->layout_root(root, width, height, &measure);
  // The reused map is moved in, so its buffer carries over into the result instead of a fresh map
  // being built.
  ComputedLayout out = reuse ? std::move(*reuse) : ComputedLayout{};
  out.limpiar();
  BASE_TRY(flatten(*this, root, Point{}, out));
  return out;
}

// A child at (0, 64) inside a parent placed at (8, 8) is stored at (8, 72). The first failing
// child ends the walk and its error is returned.
std::expected<void, LayoutError> flatten(const LayoutTree& tree, NodeId node, Point parent_origin,
                                         ComputedLayout& out) {
  const LayoutRect r = tree.rounded_layout(node);
  const Point origin{parent_origin.x + r.x, parent_origin.y + r.y};
  out.insert(node, LayoutRect{origin.x, origin.y, r.width, r.height});
  for (NodeId child : tree.children(node)) {
    if (auto res = flatten(tree, child, origin, out); !res) return res;
  }
  return {};
}

}  // namespace glimra_layout
