#pragma once
// The layout tree: nodes with styles, laid out by our flexbox/grid engine into absolute,
// pixel-rounded rectangles.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/flat_map64.hpp"
#include "base/function_ref.hpp"
#include "glimra_layout/style.hpp"

namespace glimra_layout {

// Slot index in the low 32 bits, slot version in the high 32 bits. Valid only in the tree
// that made it and only until that tree's `clear`.
struct NodeId {
  std::uint64_t v = 0;
  std::uint32_t index() const { return static_cast<std::uint32_t>(v); }
  std::uint32_t version() const { return static_cast<std::uint32_t>(v >> 32); }
  static NodeId make(std::uint32_t index, std::uint32_t version) {
    return {(static_cast<std::uint64_t>(version) << 32) | index};
  }
  bool operator==(const NodeId&) const = default;
};

// The space offered on one axis: a definite length, or a min-content / max-content constraint.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float px = 0.0f;  // when Definite

  static AvailableSpace definite(float v) { return {Kind::Definite, v}; }
  static AvailableSpace min_content() { return {Kind::MinContent, 0.0f}; }
  static AvailableSpace max_content() { return {Kind::MaxContent, 0.0f}; }
  bool is_definite() const { return kind == Kind::Definite; }
  bool operator==(const AvailableSpace&) const = default;
};

// Returns a leaf's content size, given what is already known of its content size and the
// content space available. The engine adds padding and border and applies min, max and
// aspect ratio itself.
using MeasureFn =
    base::FunctionRef<Size<float>(Size<std::optional<float>> known, Size<AvailableSpace> available, NodeId node)>;

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Absolute rectangle in logical pixels, measured from the laid-out root's top-left corner.
struct LayoutRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const LayoutRect&) const = default;
};

struct LayoutError {
  enum class Kind : std::uint8_t { Engine };
  Kind kind = Kind::Engine;
  std::string message;

  std::string display() const { return "glimra-layout: " + message; }
  std::string debug() const { return "Engine(\"" + message + "\")"; }
};

// One rectangle per node reachable from the laid-out root. Handed back to the next run to
// reuse its storage.
class ComputedLayout {
 public:
  std::optional<LayoutRect> get(NodeId id) const {
    const LayoutRect* r = map_.find(id.v);
    return r ? std::optional<LayoutRect>(*r) : std::nullopt;
  }
  std::size_t len() const { return map_.size(); }
  std::size_t capacity() const { return map_.capacity(); }
  void insert(NodeId id, LayoutRect r) { map_.insert_or_assign(id.v, r); }

  // Empties the map for reuse. Storage more than four times what the last frame needed is
  // given back, so one huge frame does not pin memory; a steady tree never reallocates.
  void limpiar();

  template <class F>
  void for_each(F&& f) const {
    map_.for_each([&](std::uint64_t k, const LayoutRect& r) { f(NodeId{k}, r); });
  }

 private:
  base::FlatMap64<LayoutRect> map_;
};

namespace engine {
class Engine;
}

class LayoutTree {
 public:
  LayoutTree();  // room for 16 nodes, rounding on
  ~LayoutTree();
  LayoutTree(LayoutTree&&) noexcept;
  LayoutTree& operator=(LayoutTree&&) noexcept;

  std::expected<NodeId, LayoutError> leaf(const Style& style);
  std::expected<NodeId, LayoutError> node(const Style& style, std::span<const NodeId> children);

  // Removes every node; every id handed out so far becomes stale.
  void clear();

  const Style& style(NodeId id) const;
  // Stores the style when it differs (field by field) and marks the node and its ancestors
  // dirty; returns whether it differed.
  bool set_style(NodeId id, const Style& style);
  // Drops the cached sizes of the node and of all its ancestors.
  void mark_dirty(NodeId id);
  // Whether the node holds no cached size: new, marked dirty, or never laid out since.
  bool is_dirty(NodeId id) const;
  std::span<const NodeId> children(NodeId id) const;
  bool contains(NodeId id) const;
  std::size_t len() const;

  // Lays out with every leaf measuring as empty.
  std::expected<ComputedLayout, LayoutError> compute(NodeId root, float width, float height);
  // The per-frame run: lays the root out in definite width × height, measuring leaves with
  // `measure`, rounds, and flattens into `reuse` (emptied first) or a new map.
  std::expected<ComputedLayout, LayoutError> compute_with_measure_reciclando(
      NodeId root, float width, float height, MeasureFn measure, std::optional<ComputedLayout> reuse = std::nullopt);

  // The node's rounded position in its parent and rounded size, from the last run.
  LayoutRect rounded_layout(NodeId id) const;

 private:
  std::unique_ptr<engine::Engine> engine_;
};

// Fills `out` with the absolute rectangles of `node` and its subtree (pre-order); the node's
// parent sits at `parent_origin`.
std::expected<void, LayoutError> flatten(const LayoutTree& tree, NodeId node, Point parent_origin, ComputedLayout& out);

}  // namespace glimra_layout
