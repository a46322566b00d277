#pragma once
// Hit testing of a mounted, laid-out tree: which node under a point carries a kind of handler,
// which cursor it asks for, which focus key it holds, which scroll handlers a wheel delta is
// offered to, and the order Tab moves the focus in. Nothing here keeps state between calls.
//
// Among the nodes under the point that match, the last in tree order wins, and a match inside an
// over-layer subtree beats every match outside one. Transforms map the point back into a node's
// own coordinates; a node whose accumulated transform is degenerate hides its whole subtree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "glimra_compositor/mounted.hpp"

namespace glimra_compositor::hit {

// The twelve kinds of handler a pointer lookup searches for.
enum class Pred : std::uint8_t {
  Click,        // on_click, on_click_at, on_press_rect, or any drag handler
  RightClick,   // on_right_click, on_right_click_at, on_right_click_screen
  MiddleClick,  // on_middle_click
  DoubleTap,    // on_double_tap or on_double_tap_at
  LongPress,    // on_long_press or on_long_press_at
  Ripple,       // a ripple specification
  Drop,         // on_drop
  PointerMove,  // on_pointer_move
  Hover,        // a hover fill
  Selectable,   // a selection key
  Scale,        // on_scale
  Rotate,       // on_rotate
};

bool satisfies(const MountedNode& n, Pred p);

using Tree = std::vector<MountedNode>;
using glimra_layout::ComputedLayout;

// Index of the winning node that satisfies `p`, or none.
std::optional<std::size_t> hit_test_pred(const Tree& tree, const ComputedLayout& layout, float x, float y, Pred p);
// The winning node's cursor among nodes that set one.
std::optional<CursorShape> hit_test_cursor(const Tree& tree, const ComputedLayout& layout, float x, float y);
// The winning focusable node's focus key.
std::optional<std::uint64_t> hit_test_focusable(const Tree& tree, const ComputedLayout& layout, float x, float y);

// Indices of the nodes under the point with on_scroll or on_scroll_take, innermost first.
// Over layers play no part here.
std::vector<std::size_t> hit_test_scroll_chain(const Tree& tree, const ComputedLayout& layout, float x, float y);
// Offers (dx, dy) along the chain: a take handler passes on its (clamped) rest, a plain handler's
// message ends the chain. The chain's indices must come from `tree`.
std::vector<MsgBox> consume_scroll_chain(const Tree& tree, const std::vector<std::size_t>& chain, float dx, float dy);
// The rest clamped into [0, offer] (or [offer, 0] for a negative offer); a rest or an offer
// that is not a number gives 0, so nothing undefined passes outward.
float clamp_rest(float rest, float offer);

// A node with a pointer-enter or pointer-leave message. `id` names its place in the tree (the
// child positions from the root), so the same node keeps it when the tree is built again
// around it; `under` tells whether the pointer is over it: inside its rectangle or inside one
// of its descendants' (clips and transforms as above), so that a node's own children never make
// the pointer leave it. Over layers play no part.
struct EnterLeaveNode {
  std::size_t index = 0;
  std::uint64_t id = 0;
  bool under = false;
};
// Every node with an enter or leave message, in tree order.
std::vector<EnterLeaveNode> enter_leave_nodes(const Tree& tree, const ComputedLayout& layout, float x, float y);

// The focus keys of the nodes that have one and a rectangle, in tree order (duplicates kept).
std::vector<std::uint64_t> focus_order(const Tree& tree, const ComputedLayout& layout);
// Where Tab (or Shift+Tab) moves the focus: the next (previous) key after `current`'s first
// position, wrapping; the first (last) key when `current` is absent or not in the order.
std::optional<std::uint64_t> next_focus(const std::vector<std::uint64_t>& order, std::optional<std::uint64_t> current,
                                        bool backwards);

}  // namespace glimra_compositor::hit
