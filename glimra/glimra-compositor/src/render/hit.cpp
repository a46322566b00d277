// One forward pass over the pre-order list per query: a skipped subtree is one jump to its end,
// and the only allocations are two small stacks.
#include "glimra_compositor/hit.hpp"

#include <algorithm>
#include <cmath>

#include "glimra_compositor/paint.hpp"

namespace glimra_compositor::hit {

namespace {

// A pushed transform, with its subtree's end and the accumulated transform to restore once the
// walk passes it.
struct Entry {
  std::size_t end;
  Affine before;
};

// Calls `visit(i, inside_over_layer)` for every node whose rectangle contains the point, after
// transforms and clips. With `over_layers` false the over-layer regions are not tracked.
template <class Visit>
void traverse(const Tree& tree, const ComputedLayout& layout, float qx, float qy, bool over_layers, Visit&& visit) {
  // The product of every enclosing node transform applied so far.
  Affine a;
  std::vector<Entry> transforms;
  std::vector<std::size_t> clips;
  // The end of the outermost over layer around the walk; a layer nested inside does not move it,
  // because of the i >= region_end check.
  std::size_t region_end = 0;
  const double px = qx, py = qy;
  const std::size_t n = tree.size();
  for (std::size_t i = 0; i < n;) {
    while (!clips.empty() && clips.back() <= i) clips.pop_back();
    while (!transforms.empty() && transforms.back().end <= i) {
      a = transforms.back().before;
      transforms.pop_back();
    }
    const MountedNode& node = tree[i];
    const std::size_t end = std::max(node.subtree_end, i + 1);
    if (over_layers && node.over_layer && i >= region_end) region_end = end;
    const std::optional<LayoutRect> rect = layout.get(node.layout_node);
    // A node without layout is not tested, but its children still are.
    if (!rect) {
      ++i;
      continue;
    }
    if (node.rare) {
      const ViewRare& r = *node.rare;
      if (r.transform || r.translate_frac) {
        if (auto t = resolve_node_transform(r.transform, r.translate_frac, r.transform_origin, *rect)) {
          transforms.push_back({end, a});
          // The node's transform is composed after its ancestors', and it stays in effect until
          // its subtree ends.
          a = a * *t;
        }
      }
    }
    double x = px, y = py;
    if (!transforms.empty()) {
      const double det = a.determinant();
      // A determinant under 1e-9 or NaN fails this test, and the whole subtree is skipped.
      if (!(std::fabs(det) >= 1e-9)) {  // degenerate (or not a number): nothing below is painted
        i = end;
        continue;
      }
      // The inverse of the 2×2 part, applied to the point minus the translation, brings the query
      // into the node's own coordinates.
      const double dx = px - a.e, dy = py - a.f;
      x = (a.d * dx - a.c * dy) / det;
      y = (a.a * dy - a.b * dx) / det;
    }
    // Containment is half-open, so a point on the right or bottom edge misses.
    const bool inside =
        x >= rect->x && y >= rect->y && x < double(rect->x) + rect->width && y < double(rect->y) + rect->height;
    if (node.clip) {
      // A clipping node the point misses hides its whole subtree from the query.
      if (!inside) {
        i = end;
        continue;
      }
      clips.push_back(end);
    }
    // Visits come in pre-order, so a later visit is a descendant or a later sibling.
    if (inside) visit(i, i < region_end);
    ++i;
  }
}

// The winner rule over `matches(node)`.
template <class Matches>
std::optional<std::size_t> winner(const Tree& tree, const ComputedLayout& layout, float x, float y, Matches&& matches) {
  // The last match in pre-order wins, and any match inside an over layer beats every match outside
  // one.
  std::optional<std::size_t> over, outside;
  traverse(tree, layout, x, y, true, [&](std::size_t i, bool in_over) {
    if (!matches(tree[i])) return;
    (in_over ? over : outside) = i;
  });
  return over ? over : outside;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

bool satisfies(const MountedNode& n, Pred p) {
  const ViewRare& r = n.r();
  switch (p) {
    case Pred::Click:
      return n.on_click || r.on_click_at || r.on_press_rect || r.on_drag || r.on_drag_at || r.on_drag_fling;
    case Pred::RightClick: return r.on_right_click || r.on_right_click_at || r.on_right_click_screen;
    case Pred::MiddleClick: return bool(r.on_middle_click);
    case Pred::DoubleTap: return r.on_double_tap || r.on_double_tap_at;
    case Pred::LongPress: return r.on_long_press || r.on_long_press_at;
    case Pred::Ripple: return r.ripple.has_value();
    case Pred::Drop: return bool(r.on_drop);
    case Pred::PointerMove: return bool(r.on_pointer_move);
    case Pred::Hover: return n.hover_fill.has_value();
    case Pred::Selectable: return r.selectable_id.has_value();
    case Pred::Scale: return bool(r.on_scale);
    case Pred::Rotate: return bool(r.on_rotate);
  }
  // Reached only by a value outside the listed predicates.
  return false;
}

std::optional<std::size_t> hit_test_pred(const Tree& tree, const ComputedLayout& layout, float x, float y, Pred p) {
  return winner(tree, layout, x, y, [p](const MountedNode& n) { return satisfies(n, p); });
}

std::optional<CursorShape> hit_test_cursor(const Tree& tree, const ComputedLayout& layout, float x, float y) {
  auto i = winner(tree, layout, x, y, [](const MountedNode& n) { return n.rare && n.rare->cursor.has_value(); });
  if (!i) return std::nullopt;
  return tree[*i].rare->cursor;
}

std::optional<std::uint64_t> hit_test_focusable(const Tree& tree, const ComputedLayout& layout, float x, float y) {
  auto i = winner(tree, layout, x, y, [](const MountedNode& n) { return n.rare && n.rare->focus_id.has_value(); });
  if (!i) return std::nullopt;
  return tree[*i].rare->focus_id;
}

std::vector<std::size_t> hit_test_scroll_chain(const Tree& tree, const ComputedLayout& layout, float x, float y) {
  std::vector<std::size_t> chain;
  traverse(tree, layout, x, y, false, [&](std::size_t i, bool) {
    const MountedNode& n = tree[i];
    if (n.rare && (n.rare->on_scroll || n.rare->on_scroll_take)) chain.push_back(i);
  });
  // Reversed, so the last node visited in pre-order comes first and its ancestors follow.
  return {chain.rbegin(), chain.rend()};
}

namespace {

// The identity of a node from its parent's and its position among its siblings (splitmix64).
std::uint64_t tree_place(std::uint64_t parent, std::uint64_t ordinal) {
  // Mixes the parent's id with the ordinal, so a node at the same tree position gets the same id
  // in every frame.
  std::uint64_t z = parent ^ (ordinal + 0x9E3779B97F4A7C15ull + (parent << 6) + (parent >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::vector<EnterLeaveNode> enter_leave_nodes(const Tree& tree, const ComputedLayout& layout, float x, float y) {
  // Marks the nodes whose rect contains the point after transforms and clips; the marks then
  // spread to their ancestors.
  std::vector<bool> under(tree.size(), false);
  traverse(tree, layout, x, y, false, [&](std::size_t i, bool) { under[i] = true; });
  struct Open {
    std::size_t index, end;
    std::uint64_t id;
    std::uint64_t children = 0;
  };
  std::vector<Open> open;
  std::vector<EnterLeaveNode> out;
  std::uint64_t roots = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    while (!open.empty() && open.back().end <= i) open.pop_back();
    // Top-level nodes are numbered by their own counter under parent 0; every other node takes the
    // next child ordinal of its innermost open ancestor.
    const std::uint64_t id = open.empty() ? tree_place(0, roots++) : tree_place(open.back().id, open.back().children++);
    // Every node marked carries its ancestors along, so the walk up stops at the first marked one.
    if (under[i]) {
      for (auto a = open.rbegin(); a != open.rend() && !under[a->index]; ++a) under[a->index] = true;
    }
    const MountedNode& n = tree[i];
    if (n.rare && (n.rare->on_pointer_enter || n.rare->on_pointer_leave)) out.push_back({i, id, false});
    open.push_back({i, std::max(n.subtree_end, i + 1), id});
  }
  // The marks are read only after the walk, once every descendant has marked its ancestors.
  for (EnterLeaveNode& e : out) e.under = under[e.index];
  return out;
}

float clamp_rest(float rest, float offer) {
  // NaN leaves nothing to pass on.
  if (std::isnan(rest) || std::isnan(offer)) return 0.0f;
  // Never std::clamp: its bounds would be inverted for a negative offer.
  return offer >= 0.0f ? std::fmin(std::fmax(rest, 0.0f), offer) : std::fmax(std::fmin(rest, 0.0f), offer);
}

std::vector<MsgBox> consume_scroll_chain(const Tree& tree, const std::vector<std::size_t>& chain, float dx, float dy) {
  std::vector<MsgBox> out;
  dx = finite_or_zero(dx);
  dy = finite_or_zero(dy);
  for (std::size_t i : chain) {
    // Once both remaining deltas are within 0.0001, the rest of the chain is not offered anything.
    if (std::fabs(dx) <= 0.0001f && std::fabs(dy) <= 0.0001f) break;
    if (i >= tree.size()) break;
    const ViewRare& r = tree[i].r();
    if (r.on_scroll_take) {
      // A taking handler reports what it leaves over, and only that leftover goes to the next node
      // in the chain.
      auto [msg, rest] = (*r.on_scroll_take)(dx, dy);
      if (msg) out.push_back(std::move(msg));
      dx = clamp_rest(rest[0], dx);
      dy = clamp_rest(rest[1], dy);
    } else if (r.on_scroll) {
      // A plain handler that returns a message takes the whole scroll; one that returns none
      // passes the deltas on unchanged.
      if (MsgBox msg = (*r.on_scroll)(dx, dy)) {
        out.push_back(std::move(msg));
        break;
      }
    }
  }
  return out;
}

std::vector<std::uint64_t> focus_order(const Tree& tree, const ComputedLayout& layout) {
  std::vector<std::uint64_t> order;
  for (const MountedNode& n : tree) {
    // Focusable nodes are listed in pre-order, and only those with a layout rect.
    if (n.rare && n.rare->focus_id && layout.get(n.layout_node)) order.push_back(*n.rare->focus_id);
  }
  return order;
}

std::optional<std::uint64_t> next_focus(const std::vector<std::uint64_t>& order, std::optional<std::uint64_t> current,
                                        bool backwards) {
  const std::size_t n = order.size();
  if (n == 0) return std::nullopt;
  if (current) {
    for (std::size_t k = 0; k < n; ++k) {
      // Wraps at both ends: with three ids and current at 0, backwards gives order[2].
      if (order[k] == *current) return backwards ? order[(k + n - 1) % n] : order[(k + 1) % n];
    }
  }
  // An absent or unknown current starts at the first id, or at the last one when going backwards.
  return backwards ? order[n - 1] : order[0];
}

}  // namespace glimra_compositor::hit
