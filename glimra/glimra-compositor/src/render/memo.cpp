/*
 * Memoised subtrees are laid out off-screen at their placeholder's size and cached by key in a
 * MemoRegistry. splice_memos then copies the cached nodes into the mounted list just after each
 * placeholder and registers their offset rectangles in the computed layout. The builders must be
 * taken with take_memo_builders before the view is mounted, because mounting strips the memo data
 * from each node. resolve_layout_builders runs in two passes: it lays out a first copy of the view
 * to learn each builder's size, then builds a second copy and expands the builders with those
 * sizes, matching them by preorder position.
 */
#include "glimra_compositor/memo.hpp"

#include <limits>
#include <utility>

#include "glimra_compositor/measure.hpp"

namespace glimra_compositor {

// Builders are collected in preorder. Each build function is moved out and nulled, so a second
// walk does not collect it again.
void take_memo_builders(ViewNode& view, std::vector<MemoBuilder>& out) {
  if (view.rare && view.rare->memo && view.rare->memo->build) {
    MemoNode& m = *view.rare->memo;
    out.push_back({m.key, m.version, std::move(m.build), view.style});
    m.build = nullptr;
  }
  for (ViewNode& c : view.children) take_memo_builders(c, out);
}

namespace {

// The built subtree is wrapped in a node carrying the placeholder's style. It is laid out alone at
// the given size, and its rectangles are stored relative to the wrapper.
void rebuild(MemoRegistry& reg, const MemoBuilder& b, float width, float height, glimra_text::Typesetter* ts) {
  ViewNode wrapper;
  wrapper.style = b.style;
  wrapper.children.push_back((*b.build)());

  MemoEntry entry;
  if (auto old = reg.entries.find(b.key); old != reg.entries.end()) {
    // The old entry's layout tree storage is taken over and then cleared, rather than allocating a
    // new tree.
    entry.layout = std::move(old->second.layout);
    reg.entries.erase(old);
  }
  entry.layout.clear();
  Mounted m = mount(entry.layout, std::move(wrapper));
  // Like every off-screen layout, only text is measured here.
  const Medidor measure{ts, &m.text_measures, nullptr};
  auto computed = entry.layout.compute_with_measure_reciclando(m.root, width, height, measure);
  if (!computed) halt("layout memo: " + computed.error().display());
  // rects[0] is always (0,0), the wrapper relative to itself.
  const LayoutRect origin = computed->get(m.root).value_or(LayoutRect{});
  entry.rects.reserve(m.nodes.size());
  for (const MountedNode& n : m.nodes) {
    const LayoutRect r = computed->get(n.layout_node).value_or(LayoutRect{});
    entry.rects.push_back({r.x - origin.x, r.y - origin.y, r.width, r.height});
  }
  entry.nodes = std::move(m.nodes);
  entry.version = b.version;
  entry.size = {width, height};
  reg.entries.insert_or_assign(b.key, std::move(entry));
}

}  // namespace

void splice_memos(Mounted& mounted, glimra_layout::ComputedLayout& layout, std::vector<MemoBuilder>& builders,
                  MemoRegistry& registry, glimra_text::Typesetter* typesetter) {
  registry.seen.clear();
  // Handles for the spliced copies count down from the largest uint64, one per copied node, across
  // all memos in this call.
  std::uint64_t next_handle = std::numeric_limits<std::uint64_t>::max();
  auto& nodes = mounted.nodes;
  for (MemoBuilder& b : builders) {
    // The key is marked seen even when its placeholder is skipped below, so its cache entry
    // survives the pruning at the end.
    registry.seen.insert(b.key);
    std::size_t i = 0;
    while (i < nodes.size() && nodes[i].memo_key != b.key) ++i;
    if (i == nodes.size()) continue;
    const std::optional<LayoutRect> rect = layout.get(nodes[i].layout_node);
    if (!rect) continue;

    const auto hit = registry.entries.find(b.key);
    // An entry is reused only on the same version and an exactly equal placeholder size; any size
    // change triggers a rebuild.
    const bool reuse = hit != registry.entries.end() && hit->second.version == b.version &&
                       hit->second.size[0] == rect->width && hit->second.size[1] == rect->height;
    if (!reuse) rebuild(registry, b, rect->width, rect->height, typesetter);

    const auto found = registry.entries.find(b.key);
    if (found == registry.entries.end()) halt("insertado o reusado");
    const MemoEntry& e = found->second;
    const std::size_t n = e.nodes.size();
    // Index 0 of an entry is the wrapper, which the placeholder itself stands for, so an entry of
    // only the wrapper has nothing to splice.
    if (n <= 1) continue;
    std::vector<MountedNode> copies;
    copies.reserve(n - 1);
    for (std::size_t k = 1; k < n; ++k) {
      MountedNode c = e.nodes[k].clone();
      c.layout_node = NodeId{next_handle--};
      // Entry node k lands at index i+k. Its subtree_end, counted from the wrapper at 0, shifts by
      // i to match.
      c.subtree_end = e.nodes[k].subtree_end + i;
      const LayoutRect& r = e.rects[k];
      // Stored relative rectangles are moved to the placeholder's origin.
      layout.insert(c.layout_node, {r.x + rect->x, r.y + rect->y, r.width, r.height});
      copies.push_back(std::move(c));
    }
    // This runs before insertion, so only existing nodes shift: the placeholder and its ancestors
    // end further on, and later nodes move down. Example: placeholder at 5, entry of 3 nodes: the
    // copies go to 6 and 7, and the placeholder's subtree_end goes from 6 to 8.
    for (MountedNode& node : nodes)
      if (node.subtree_end > i) node.subtree_end += n - 1;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::make_move_iterator(copies.begin()),
                 std::make_move_iterator(copies.end()));
  }
  // Entries whose key had no builder in this call are dropped.
  std::erase_if(registry.entries, [&](const auto& kv) { return !registry.seen.contains(kv.first); });
}

// Builders are consumed in preorder, with one size each; a missing size becomes 0×0. A builder
// node's children are replaced by the built subtree and are not walked.
ViewNode expand_rec(ViewNode view, std::span<const std::array<float, 2>> sizes, std::size_t& cursor) {
  if (view.rare && view.rare->layout_builder) {
    LayoutBuildFn build = std::move(view.rare->layout_builder);
    view.rare->layout_builder = nullptr;
    const std::array<float, 2> size = cursor < sizes.size() ? sizes[cursor] : std::array<float, 2>{0, 0};
    ++cursor;
    view.children.clear();
    view.children.push_back((*build)(size[0], size[1]));
    return view;
  }
  for (ViewNode& c : view.children) c = expand_rec(std::move(c), sizes, cursor);
  return view;
}

bool has_layout_builder(const ViewNode& view) {
  if (view.rare && view.rare->layout_builder) return true;
  for (const ViewNode& c : view.children)
    if (has_layout_builder(c)) return true;
  return false;
}

ViewNode resolve_layout_builders(base::FunctionRef<ViewNode()> view, float width, float height,
                                 glimra_text::Typesetter* typesetter) {
  // The view function is called twice, and the sizes are paired with the second tree's builders by
  // order alone.
  ViewNode first = view();
  if (!has_layout_builder(first)) return first;
  std::vector<std::array<float, 2>> sizes;
  {
    LayoutTree tree;
    Mounted m = mount(tree, std::move(first));
    // Unlike the memo pass, this layout uses the full measure callback, text and intrinsic alike.
    auto computed = tree.compute_with_measure_reciclando(m.root, width, height, medidor_de(m, typesetter));
    if (!computed) halt("layout layout_builder pasada 1: " + computed.error().display());
    for (const MountedNode& n : m.nodes) {
      if (!n.has_layout_builder) continue;
      const std::optional<LayoutRect> r = computed->get(n.layout_node);
      sizes.push_back(r ? std::array<float, 2>{r->width, r->height} : std::array<float, 2>{0, 0});
    }
  }
  std::size_t cursor = 0;
  return expand_rec(view(), sizes, cursor);
}

}  // namespace glimra_compositor
