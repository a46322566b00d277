#pragma once
// The flexbox/grid engine behind LayoutTree: a slot map of nodes with per-node size caches.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glimra_layout/layout.hpp"
#include "glimra_layout/style.hpp"

namespace glimra_layout::engine {

using OptF = std::optional<float>;
using OptSize = Size<OptF>;
using Avail = AvailableSpace;

inline constexpr std::uint32_t kNone = 0xffffffffu;
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Whether a call only needs the node's size or must also place its children.
enum class RunMode : std::uint8_t { ComputeSize, PerformLayout };

struct LayoutInput {
  OptSize known;        // border-box size already decided by the parent
  Size<Avail> avail;    // space for the margin box
  OptSize parent_size;  // containing block, for percentages
  RunMode mode = RunMode::PerformLayout;
  // Per axis: the node's own size style is left aside, so what comes back is its content's size
  // (what a flex item's automatic minimum compares with its preferred size).
  Size<bool> content_only{false, false};
};

struct UnroundedLayout {
  float x = 0, y = 0, width = 0, height = 0;
};

// The inputs of a call packed for a quick exact comparison.
struct CacheKey {
  float v[6] = {0, 0, 0, 0, 0, 0};  // known w/h, available w/h, parent w/h
  std::uint32_t kinds = 0;          // which are present, and the kinds of available space
  bool operator==(const CacheKey&) const = default;
};

struct CacheEntry {
  CacheKey key;
  Size<float> size;
};

// A few sizing results plus the last full layout, keyed by the exact inputs.
struct Cache {
  static constexpr int kSizeSlots = 4;
  std::array<CacheEntry, kSizeSlots> sizes{};
  std::uint8_t used = 0;
  std::uint8_t next = 0;
  std::optional<CacheEntry> layout;

  void clear() {
    used = 0;
    next = 0;
    layout.reset();
  }
};

struct Node {
  // Hot fields first: a layout run reads the cache of many nodes and the style of fewer.
  Cache cache;
  std::uint32_t parent = kNone;
  // From the style: the width / height is a fixed length, so the space offered on that axis
  // cannot change the result; some length is a percentage of the containing block.
  bool fixed_width = false, fixed_height = false, uses_percent = false;
  std::vector<NodeId> children;
  UnroundedLayout unrounded;
  LayoutRect rounded;
  Style style;
  void refresh_flags();
};

struct Slot {
  std::uint32_t version = 0;
  bool live = false;
  Node node;
};

class Engine {
 public:
  Engine();

  std::expected<NodeId, LayoutError> add(const Style& style, std::span<const NodeId> children);
  void clear();
  bool contains(NodeId id) const;
  Node& at(NodeId id);  // stops the program on a stale id
  const Node& at(NodeId id) const;
  void mark_dirty(NodeId id);
  std::size_t len() const { return live_; }

  // Lays the root out in the given viewport and rounds every edge in absolute coordinates.
  void layout_root(NodeId root, float width, float height, MeasureFn* measure);

  // --- used by the algorithms ---
  Size<float> compute(NodeId id, const LayoutInput& in);
  void set_layout(NodeId id, float x, float y, Size<float> size) {
    at_fast(id).unrounded = {x, y, size.width, size.height};
  }
  Node& at_fast(NodeId id) { return slots_[id.index()].node; }
  void hide_subtree(NodeId id);  // display: none
  Size<float> measure_leaf(NodeId id, const LayoutInput& in);
  std::uint64_t measure_calls = 0;

 private:
  Size<float> compute_uncached(NodeId id, const LayoutInput& in);
  void round(NodeId id, float parent_abs_x, float parent_abs_y, float parent_rx, float parent_ry);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;  // free slot indices, popped from the back
  std::size_t live_ = 0;
  MeasureFn* measure_ = nullptr;
};

// --- helpers shared by the algorithms ---

// Non-finite inputs never reach the arithmetic: they count as auto / absent.
inline OptF resolve(const Dimension& d, OptF reference) {
  if (!std::isfinite(d.value)) return std::nullopt;
  switch (d.kind) {
    case Dimension::Kind::Length: return d.value;
    case Dimension::Kind::Percent:
      if (reference) return *reference * d.value / 100.0f;
      return std::nullopt;
    case Dimension::Kind::Auto: break;
  }
  return std::nullopt;
}
// Padding, border and gaps: never negative, auto and unresolvable percentages count as 0.
inline float resolve_nonneg(const Dimension& d, OptF reference) {
  const OptF v = resolve(d, reference);
  return v && *v > 0.0f ? *v : 0.0f;
}
inline OptF omax(OptF a, OptF b) {
  if (!a) return b;
  if (!b) return a;
  return std::fmax(*a, *b);
}
inline OptF osub(OptF a, float b) { return a ? OptF(*a - b) : std::nullopt; }
// clamp(v, min, max) where max loses to min, as in CSS.
inline float clampf(float v, OptF lo, OptF hi) {
  if (hi && v > *hi) v = *hi;
  if (lo && v < *lo) v = *lo;
  return v;
}
inline OptF oclamp(OptF v, OptF lo, OptF hi) {
  if (!v) return v;
  return clampf(*v, lo, hi);
}
inline Avail avail_sub(Avail a, float v) {
  if (a.kind == Avail::Kind::Definite) return Avail::definite(std::fmax(a.px - v, 0.0f));
  return a;
}
inline OptF avail_opt(Avail a) { return a.kind == Avail::Kind::Definite ? OptF(a.px) : std::nullopt; }
inline float sane(float v) { return std::isfinite(v) ? v : 0.0f; }

struct BoxModel {
  Edges<float> margin;       // auto margins as 0
  Edges<bool> margin_auto;
  Edges<float> padding;
  Edges<float> border;
  float pb_h() const { return padding.left + padding.right + border.left + border.right; }
  float pb_v() const { return padding.top + padding.bottom + border.top + border.bottom; }
  float m_h() const { return margin.left + margin.right; }
  float m_v() const { return margin.top + margin.bottom; }
};

// Percentages of margin and padding resolve against the containing block's width.
BoxModel box_model(const Style& s, OptF cb_width);

// The style's size, min and max as border-box lengths, resolved against the containing block.
struct SizeConstraints {
  OptSize size, min, max;
};
SizeConstraints size_constraints(const Style& s, const BoxModel& b, OptSize cb);
// As above for a node being laid out, without the size styles its input asks to leave aside.
SizeConstraints own_size_constraints(const Style& s, const BoxModel& b, const LayoutInput& in);

inline OptF aspect_ratio(const Style& s) {
  if (s.aspect_ratio && std::isfinite(*s.aspect_ratio) && *s.aspect_ratio > 0.0f) return s.aspect_ratio;
  return std::nullopt;
}
// Fills one missing dimension from the other through the aspect ratio.
inline OptSize apply_aspect(OptSize s, OptF ratio) {
  if (!ratio) return s;
  if (s.width && !s.height)
    s.height = *s.width / *ratio;
  else if (s.height && !s.width)
    s.width = *s.height * *ratio;
  return s;
}

// A flex or grid container's own box for one call: its border-box size where the parent or its
// style decides it, its content box, and the space its content is offered.
struct ContainerBox {
  BoxModel b;
  SizeConstraints sc;
  Size<float> pb;      // padding and border, per axis
  OptSize known;       // border-box size, where decided
  OptSize inner;       // content-box size, where decided
  Size<Avail> avail;   // space for the content
  bool size_known() const { return known.width && known.height; }
  Size<float> known_size() const { return {*known.width, *known.height}; }
  Point content_origin() const { return {b.padding.left + b.border.left, b.padding.top + b.border.top}; }
  // The content-box length on one axis that holds `content`, within the min and max sizes.
  float fit_inner(float content, bool horizontal) const {
    const float p = horizontal ? pb.width : pb.height;
    const float v =
        clampf(content + p, horizontal ? sc.min.width : sc.min.height, horizontal ? sc.max.width : sc.max.height);
    return std::fmax(v, p) - p;
  }
};
ContainerBox resolve_container(const Style& s, const LayoutInput& in);

// Sorts a container's children: hidden ones are laid out empty, absolutely positioned ones go
// to `absolutes`, the rest to `in_flow`, in order.
template <class F>
void sort_children(Engine& e, NodeId id, std::vector<NodeId>& absolutes, F&& in_flow) {
  for (NodeId c : e.at_fast(id).children) {
    const Style& cs = e.at_fast(c).style;
    if (cs.display == Display::None) {
      e.hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolutes.push_back(c);
      continue;
    }
    in_flow(c, cs);
  }
}

// Content distribution (justify-content, align-content): the offset of the first box and the
// extra space after each box, for `free` space left over n boxes.
void distribute(AlignContent mode, float free, std::size_t n, float& first, float& between);

Size<float> compute_flexbox(Engine& e, NodeId id, const LayoutInput& in);
Size<float> compute_grid(Engine& e, NodeId id, const LayoutInput& in);
// Places absolutely positioned children inside the padding box of a container whose final
// containing block is (cb_x, cb_y, cb_w, cb_h) in its border box; a child without insets on
// an axis goes to `static_pos`.
void layout_absolute_child(Engine& e, NodeId child, float cb_x, float cb_y, float cb_w, float cb_h, Point static_pos);

}  // namespace glimra_layout::engine
