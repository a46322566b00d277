/*
 * Mounts a view tree into the layout tree and reuses the previous frame's layout nodes when the
 * new view has the same shape. Shape is the pre-order list of child counts. When it matches the
 * retained list, mount_recursive gets the retained node ids, and only nodes whose measuring
 * signature changed are marked dirty. Otherwise the layout tree is cleared and rebuilt. The
 * RetainedLayout returned by one call carries counts, signatures, node ids and spare buffers, so
 * passing it back into the next call is what makes reuse possible.
 */
#include <utility>

#include "base/stable_hasher.hpp"
#include "glimra_compositor/mounted.hpp"

namespace glimra_compositor {

// Appends child counts in pre-order. A root with two children, the first holding one child, gives
// [2, 1, 0, 0]; equal lists mean equal tree shapes.
void view_child_counts(const ViewNode& view, std::vector<std::size_t>& out) {
  out.push_back(view.children.size());
  for (const ViewNode& c : view.children) view_child_counts(c, out);
}

// Hashes what measuring a node depends on: its intrinsic size and, for text without coloured runs,
// the string and each setting that affects layout. Returns 0 when neither applies. Returns nullopt
// for spanned text, which this signature does not cover, so the caller treats that node as
// changed.
std::optional<std::uint64_t> measure_sig_of(const MountedNode& node, const IntrinsicSize* intrinsic) {
  const TextSpec* t = node.text.get();
  if (t && !t->runs && t->has_spans()) return std::nullopt;
  const bool measured_text = t && !t->runs;
  if (!measured_text && !intrinsic) return 0;
  base::StableHasher h;
  if (intrinsic) {
    // The tags 1 and 2 keep an intrinsic-only hash apart from a text-only one.
    h.write_u64(1);
    h.write_f32(intrinsic->width);
    h.write_f32(intrinsic->height);
  }
  if (measured_text) {
    h.write_u64(2);
    // Each string is preceded by its length, so the split point between strings counts: a family
    // "ab" followed by features "c" hashes differently from "a" followed by "bc".
    h.write_u64(t->text.size());
    h.write_str(t->text);
    h.write(t->family.has_value());
    if (t->family) {
      h.write_u64(t->family->size());
      h.write_str(*t->family);
    }
    h.write_u64(t->features.size());
    h.write_str(t->features);
    h.write_u64(t->variations.size());
    h.write_str(t->variations);
    for (float f : {t->size, t->weight, t->line_height, t->letter_spacing, t->word_spacing, t->stretch}) h.write_f32(f);
    // has_value is written before value_or(0), so an absent max_lines differs from max_lines 0.
    h.write(t->max_lines.has_value());
    h.write_u64(t->max_lines.value_or(0));
    for (bool b : {t->italic, t->ellipsis, t->no_wrap, t->break_anywhere}) h.write(b);
    h.write(t->align);
  }
  return h.finish();
}

// Installs the new counts and signatures and keeps the previous frame's vectors as spares. The
// next call clears and refills them, reusing their capacity.
void intercambiar_retenido(RetainedLayout& r, std::vector<std::size_t>& counts,
                           std::vector<std::optional<std::uint64_t>>& sigs) {
  std::swap(r.child_counts, counts);
  std::swap(r.measure_sigs, sigs);
  r.spare_counts = std::move(counts);
  r.spare_sigs = std::move(sigs);
}

IncrementalMount mount_incremental_reciclando(LayoutTree& tree, ViewNode view, std::optional<RetainedLayout> previous,
                                              std::optional<Mounted> previous_mounted) {
  const bool had_previous = previous.has_value();
  // Without a previous layout, same_shape is false and the full rebuild path runs.
  RetainedLayout r = had_previous ? std::move(*previous) : RetainedLayout{};

  std::vector<std::size_t> counts = std::move(r.spare_counts);
  counts.clear();
  view_child_counts(view, counts);
  const bool same_shape = had_previous && counts == r.child_counts;

  Mounted m;
  // Reuses the previous mounted containers' storage, emptied so the new mount starts with no
  // nodes.
  if (previous_mounted) {
    m = std::move(*previous_mounted);
    m.nodes.clear();
    m.text_measures.clear();
    m.intrinsic_sizes.clear();
  }
  std::vector<std::optional<std::uint64_t>> sigs = std::move(r.spare_sigs);
  sigs.clear();
  // Scratch stack for mount_recursive, cleared for this mount.
  r.child_stack.clear();

  const auto sig_at = [&](std::size_t i) {
    return measure_sig_of(m.nodes[i], m.intrinsic_sizes.find(m.nodes[i].layout_node.v));
  };
  if (same_shape) {
    m.root =
        mount_recursive(tree, std::move(view), m.nodes, m.text_measures, m.intrinsic_sizes, &r.node_ids, r.child_stack);
    // Node i lines up with retained signature i, because an equal shape gives the same pre-order
    // numbering.
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
      const std::optional<std::uint64_t> s = sig_at(i);
      // A node stays clean only when both signatures exist and match. A missing old entry, or
      // nullopt on either side (spanned text), marks it dirty.
      const bool comparable = i < r.measure_sigs.size() && s && r.measure_sigs[i];
      if (!comparable || *s != *r.measure_sigs[i]) tree.mark_dirty(m.nodes[i].layout_node);
      sigs.push_back(s);
    }
  } else {
    // The old node ids do not fit a different shape, so the layout tree is emptied and
    // mount_recursive gets no ids to reuse.
    tree.clear();
    m.root =
        mount_recursive(tree, std::move(view), m.nodes, m.text_measures, m.intrinsic_sizes, nullptr, r.child_stack);
    r.node_ids.clear();
    // The fresh node ids become the retained ones for the next same-shaped frame.
    for (const MountedNode& n : m.nodes) r.node_ids.push_back(n.layout_node);
    for (std::size_t i = 0; i < m.nodes.size(); ++i) sigs.push_back(sig_at(i));
  }
  r.root = m.root;
  intercambiar_retenido(r, counts, sigs);
  return {std::move(m), std::move(r), same_shape};
}

}  // namespace glimra_compositor
