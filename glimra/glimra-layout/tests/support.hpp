#pragma once
// Small builders that keep the case tables readable.
#include <initializer_list>
#include <vector>

#include "glimra_layout/layout.hpp"

namespace layout_test {

using namespace glimra_layout;

inline Style sized(float w, float h) {
  Style s;
  s.size = {px(w), px(h)};
  return s;
}
inline Edges<Dimension> all(float v) { return {px(v), px(v), px(v), px(v)}; }

// A tree with a root and leaf children; nodes()[0] is the root.
struct Fixture {
  LayoutTree tree;
  std::vector<NodeId> ids;

  NodeId build(const Style& root, std::initializer_list<Style> kids) {
    std::vector<NodeId> k;
    for (const Style& s : kids) k.push_back(*tree.leaf(s));
    const NodeId r = *tree.node(root, k);
    ids = {r};
    ids.insert(ids.end(), k.begin(), k.end());
    return r;
  }
  ComputedLayout run(float w = 1000, float h = 1000) { return *tree.compute(ids[0], w, h); }
};

}  // namespace layout_test
