/*
 * Suggests subtrees that would make good repaint boundaries by watching them stay unchanged across
 * frames. observar walks the mounted nodes in order and uses subtree_end for each subtree's
 * extent. It keeps two stacks of subtree ends: scopes, under which nothing is proposed, and
 * covered ranges, which are already boundaries or already suggested. A candidate's hash is
 * compared with the one stored for the same index range in the previous call; a match extends its
 * still-frame count, and anything else restarts it at 1. describir formats one suggestion as a log
 * line.
 */
#include "glimra_compositor/sugerencia.hpp"

#include <fmt/format.h>

#include "glimra_compositor/cache.hpp"

namespace glimra_compositor {

std::vector<SugerenciaBoundary> DetectorBoundaries::observar(const std::vector<MountedNode>& nodes,
                                                             const glimra_layout::ComputedLayout& layout,
                                                             std::optional<std::size_t> hovered,
                                                             std::optional<std::size_t> drop_target) {
  current_.clear();
  std::vector<SugerenciaBoundary> out;
  std::vector<std::size_t> scope, covered;
  // Tests whether k lies in the half-open range [a, b); an absent index is never inside.
  const auto inside = [](std::optional<std::size_t> k, std::size_t a, std::size_t b) { return k && *k >= a && *k < b; };
  // Stack entries are subtree ends. Because subtrees nest, the innermost end is on top, and it is
  // popped once i reaches it.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!scope.empty() && scope.back() <= i) scope.pop_back();
    while (!covered.empty() && covered.back() <= i) covered.pop_back();
    const MountedNode& n = nodes[i];
    // Clamped so that each node spans at least itself and no subtree runs past the last node.
    const std::size_t e = std::min(std::max(n.subtree_end, i + 1), nodes.size());
    const bool boundary = n.rare && n.rare->repaint_boundary;
    // Declared boundaries, and everything below one, are never proposed. A boundary's range is
    // pushed so that its descendants are skipped too.
    if (!covered.empty() || boundary) {
      if (boundary) covered.push_back(e);
    } else if (scope.empty() && e - i >= min_nodes_ && !inside(hovered, i, e) && !inside(drop_target, i, e)) {
      bool live = false;
      // A live attribute anywhere in the subtree rules it out.
      for (std::size_t j = i; !live && j < e; ++j) live = has_live_attribute(nodes[j]);
      if (!live) {
        const std::optional<LayoutRect> rect = layout.get(n.layout_node);
        // The rect's origin is handed to boundary_hash, or 0, 0 when the node has no rect.
        const std::uint64_t h = boundary_hash(nodes, layout, i, e, rect ? rect->x : 0.0f, rect ? rect->y : 0.0f);
        std::uint32_t f = 1;
        // A range whose hash matched with count 3 last call gets 4 now. A changed hash, or a range
        // absent from the last call, starts at 1.
        if (auto it = previous_.find({i, e}); it != previous_.end() && it->second.first == h) f = it->second.second + 1;
        current_[{i, e}] = {h, f};
        if (f >= min_frames_) {
          SugerenciaBoundary s;
          // The label is the first text found in pre-order within the subtree, if any.
          for (std::size_t j = i; j < e && !s.label; ++j)
            if (nodes[j].text) s.label = nodes[j].text->text;
          s.index = i;
          s.nodes = e - i;
          if (rect) s.rect = *rect;
          s.still_frames = f;
          out.push_back(std::move(s));
          // A suggested range is marked covered, so no smaller subtree inside it is suggested too.
          covered.push_back(e);
        }
      }
    }
    // Pushed after the node is handled, so a scope node itself can be suggested but its
    // descendants cannot.
    if (has_scope_attribute(n)) scope.push_back(e);
  }
  // current_ becomes previous_ for the next call, which clears the old map at its start and reuses
  // its storage.
  std::swap(previous_, current_);
  return out;
}

namespace {
// The first `n` characters (code points) of a UTF-8 text.
std::string_view first_chars(std::string_view s, std::size_t n) {
  // Each step passes one lead byte, then any continuation bytes (10xxxxxx), so the cut never
  // splits a code point. "añb" with n = 2 keeps the three bytes of "añ"; n = 0 gives an empty
  // view.
  std::size_t i = 0;
  for (; i < s.size() && n > 0; --n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}
}  // namespace

std::string describir(const SugerenciaBoundary& s) {
  std::string label;
  // Labels longer than 28 code points are cut to that length.
  if (s.label) label = fmt::format(" «{}»", first_chars(*s.label, 28));
  // Rectangle values are rounded to whole pixels.
  return fmt::format("  nodo {} · {} nodos · ({:.0f},{:.0f} {:.0f}×{:.0f}) · {} cuadros quieto{}", s.index, s.nodes,
                     s.rect.x, s.rect.y, s.rect.width, s.rect.height, s.still_frames, label);
}

}  // namespace glimra_compositor
