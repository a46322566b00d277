/*
 * Flattens a view tree into a preorder list of mounted nodes while creating the matching layout
 * tree. Each node's subtree_end is one past its last descendant. Children are mounted before their
 * parent's layout node is made, so the parent can be built from their handles, which collect on a
 * shared stack. Text measures and intrinsic sizes are stored by layout handle for the measure
 * callback. When previous handles are given, they are reused by preorder index and only their
 * styles are updated.
 */
#include <utility>

#include "glimra_compositor/mounted.hpp"

namespace glimra_compositor {

// Copies the text fields used when laying out the text.
TextMeasure TextMeasure::of(const TextSpec& t) {
  TextMeasure m;
  m.max_lines = t.max_lines;
  m.text = t.text;
  m.features = t.features;
  m.variations = t.variations;
  m.family = t.family;
  m.spans = t.spans;
  m.size = t.size;
  m.weight = t.weight;
  m.line_height = t.line_height;
  m.letter_spacing = t.letter_spacing;
  m.word_spacing = t.word_spacing;
  m.stretch = t.stretch;
  m.italic = t.italic;
  m.ellipsis = t.ellipsis;
  m.underline = t.underline;
  m.strikethrough = t.strikethrough;
  m.no_wrap = t.no_wrap;
  m.break_anywhere = t.break_anywhere;
  m.align = t.align;
  return m;
}

// The owned text, semantics and rare data are deep-copied into new allocations; every other field
// is assigned directly.
MountedNode MountedNode::clone() const {
  MountedNode n;
  if (text) n.text = std::make_unique<TextSpec>(*text);
  n.on_click = on_click;
  n.paint = paint;
  n.opacity = opacity;
  if (semantics) n.semantics = std::make_unique<semantics::SemanticsSpec>(*semantics);
  n.radius = radius;
  if (rare) n.rare = std::make_unique<ViewRare>(*rare);
  n.background = background;
  n.hover_fill = hover_fill;
  n.over_layer = over_layer;
  n.clip = clip;
  n.layout_node = layout_node;
  n.subtree_end = subtree_end;
  n.memo_key = memo_key;
  n.has_layout_builder = has_layout_builder;
  return n;
}

namespace {

// Moves the View's own fields into a new node; the rare fields that are not kept go their way.
MountedNode node_from(ViewNode& v, std::optional<IntrinsicSize>& intrinsic) {
  MountedNode n;
  // Only the NodeCommon part of the view moves; the view's style and children remain for the
  // caller.
  static_cast<NodeCommon&>(n) = std::move(static_cast<NodeCommon&>(v));
  if (n.rare) {
    ViewRare& r = *n.rare;
    if (r.memo) n.memo_key = r.memo->key;
    n.has_layout_builder = r.layout_builder != nullptr;
    // Memo, layout-builder and intrinsic data are read out here and then cleared from the kept
    // rare block.
    intrinsic = r.intrinsic_size;
    r.memo.reset();
    r.layout_builder.reset();
    r.intrinsic_size.reset();
  }
  return n;
}

}  // namespace

NodeId mount_recursive(LayoutTree& tree, ViewNode&& view, std::vector<MountedNode>& nodes,
                       base::FlatMap64<TextMeasure>& text_measures, base::FlatMap64<IntrinsicSize>& intrinsic_sizes,
                       const std::vector<NodeId>* previous_ids, std::vector<NodeId>& child_stack) {
  // The parent's slot is taken before its children are pushed, which keeps the list in preorder.
  const std::size_t index = nodes.size();
  std::optional<IntrinsicSize> intrinsic;
  // This is tested before node_from, which moves the rare block out of the view.
  const bool placeholder = view.rare && view.rare->memo;
  nodes.push_back(node_from(view, intrinsic));
  if (placeholder) view.children.clear();  // a placeholder is a leaf; its subtree is spliced later

  // Children's handles sit on the shared stack from base upward; the truncation to base afterwards
  // leaves the caller's own entries untouched.
  const std::size_t base = child_stack.size();
  for (ViewNode& child : view.children) {
    const NodeId id =
        mount_recursive(tree, std::move(child), nodes, text_measures, intrinsic_sizes, previous_ids, child_stack);
    child_stack.push_back(id);
  }

  NodeId handle;
  if (previous_ids) {
    // The reused handle must already be in the tree; only its style is set, and the children are
    // not relinked.
    handle = (*previous_ids)[index];
    if (!tree.contains(handle)) halt("layout node reciclado que el árbol no tiene");
    tree.set_style(handle, view.style);
  } else if (child_stack.size() == base) {
    auto r = tree.leaf(view.style);
    if (!r) halt("layout leaf: " + r.error().display());
    handle = *r;
  } else {
    auto r = tree.node(view.style, std::span(child_stack).subspan(base));
    if (!r) halt("layout node: " + r.error().display());
    handle = *r;
  }
  child_stack.resize(base);

  MountedNode& n = nodes[index];
  n.layout_node = handle;
  // Every descendant has been pushed by this point. Example: a node at 2 with two leaf children at
  // 3 and 4 gets subtree_end 5.
  n.subtree_end = nodes.size();
  if (intrinsic) intrinsic_sizes.insert_or_assign(handle.v, *intrinsic);
  // Only text without runs gets a measure entry.
  if (n.text && !n.text->runs) text_measures.insert_or_assign(handle.v, TextMeasure::of(*n.text));
  return handle;
}

Mounted mount(LayoutTree& tree, ViewNode view) {
  Mounted m;
  std::vector<NodeId> stack;
  m.root = mount_recursive(tree, std::move(view), m.nodes, m.text_measures, m.intrinsic_sizes, nullptr, stack);
  return m;
}

// Counts every view and those with a rare block, over the whole tree.
void censo_rec(const ViewNode& view, Censo& c) {
  ++c.views;
  if (view.rare) ++c.rare;
  for (const ViewNode& child : view.children) censo_rec(child, c);
}

}  // namespace glimra_compositor
