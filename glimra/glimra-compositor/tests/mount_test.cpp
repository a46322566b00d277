/*
 * Tests incremental mounting, which reuses the layout tree when the next view has the same shape
 * and marks dirty only nodes whose measured size can change. Frames carries the layout tree,
 * retained layout and mounted result across calls, feeding each into the next mount, so frames run
 * in order. Further tests check subtree ranges, the view census and natural-size measurement.
 */
#include <gtest/gtest.h>

#include <functional>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;

// The runtime's side of incremental mounting, frame after frame.
struct Frames {
  LayoutTree tree;
  std::optional<RetainedLayout> retained;
  std::optional<Mounted> mounted;

  bool frame(V v) {
    // retained and mounted are moved in and replaced by the result; recycled says whether the
    // layout tree was reused.
    IncrementalMount r =
        mount_incremental_reciclando(tree, std::move(v).into_node(), std::move(retained), std::move(mounted));
    retained = std::move(r.retained);
    mounted = std::move(r.mounted);
    return r.recycled;
  }
  void layout() {
    ASSERT_TRUE(tree.compute_with_measure_reciclando(mounted->root, 400, 300, medidor_de(*mounted, &typesetter())));
  }
  std::vector<bool> dirty() const {
    std::vector<bool> out;
    // One flag per mounted node, in mounted order.
    for (const MountedNode& n : mounted->nodes) out.push_back(tree.is_dirty(n.layout_node));
    return out;
  }
};

// root ─┬─ a ── a1 (text)
//       └─ b (text)
V card(std::string a1_text, float a1_size, float weight, std::uint8_t align, Color c) {
  V a1 = V{}.text_aligned(std::move(a1_text), a1_size, c, align);
  a1.text_spec()->weight = weight;
  return V{}.children([&] {
    std::vector<V> k;
    k.push_back(V{}.child(std::move(a1)));
    k.push_back(V{}.text("fijo", 12, kRed));
    return k;
  }());
}

TEST(Mount, RecyclingMarksOnlyWhatChangesTheMeasuredSize) {
  // Indices: root 0, a 1, a1 2, b 3; a change to a1 marks it and its ancestors, never b.
  const std::vector<bool> none(4, false), a1_path{true, true, true, false};
  struct Case {
    const char* what;
    std::function<V()> next;
    std::vector<bool> dirty;
  };
  // Colour leaves the measured size alone, so nothing is marked; text, size, weight and alignment
  // each mark a1's path.
  const std::vector<Case> cases = {
      {"same tree", [] { return card("hola", 12, 400, 1, kRed); }, none},
      {"colour", [] { return card("hola", 12, 400, 1, kBlue); }, none},
      {"text", [] { return card("adiós", 12, 400, 1, kRed); }, a1_path},
      {"size", [] { return card("hola", 13, 400, 1, kRed); }, a1_path},
      {"weight", [] { return card("hola", 12, 700, 1, kRed); }, a1_path},
      {"alignment", [] { return card("hola", 12, 400, 0, kRed); }, a1_path},
  };
  for (const Case& c : cases) {
    Frames f;
    EXPECT_FALSE(f.frame(card("hola", 12, 400, 1, kRed)));  // first frame: from scratch
    f.layout();
    // The shape is unchanged, so every case recycles whichever field differs.
    EXPECT_TRUE(f.frame(c.next())) << c.what;
    EXPECT_EQ(f.dirty(), c.dirty) << c.what;
  }
}

TEST(Mount, AStyleChangeIsStoredOnTheReusedNode) {
  Frames f;
  f.frame(V{}.child(boxed(10, 10)).child(V{}.text("t", 10, kRed)));
  f.layout();
  const NodeId kept = f.mounted->nodes[1].layout_node;
  // Same shape, another kind of node at index 1 with another style.
  EXPECT_TRUE(f.frame(V{}.child(boxed(20, 10).background(kRed)).child(V{}.text("t", 10, kRed))));
  // Reuse keeps index 1's layout handle even though its kind and style changed.
  EXPECT_EQ(f.mounted->nodes[1].layout_node, kept);
  EXPECT_EQ(f.dirty(), (std::vector<bool>{true, true, false}));
  f.layout();
  EXPECT_EQ(f.mounted ? f.tree.rounded_layout(kept).width : 0, 20);
}

TEST(Mount, ANaturalSizeChangeIsLaidOutAgain) {
  Frames f;
  f.frame(V{}.child(V{}.intrinsic_size(200, 100)));
  f.layout();
  EXPECT_TRUE(f.frame(V{}.child(V{}.intrinsic_size(200, 100))));
  // An unchanged natural size marks nothing; width 200 → 100 marks the node and the root.
  EXPECT_EQ(f.dirty(), (std::vector<bool>{false, false}));
  f.layout();
  EXPECT_TRUE(f.frame(V{}.child(V{}.intrinsic_size(100, 100))));
  EXPECT_EQ(f.dirty(), (std::vector<bool>{true, true}));
}

TEST(Mount, RunsAreNeverMeasuredNorMarked) {
  const auto runs_view = [](std::string s) {
    V v = V{}.text(std::move(s), 12, kRed);
    v.text_spec()->runs = std::vector<TextRun>{{0, 1, kBlue}};
    return V{}.child(std::move(v));
  };
  Frames f;
  f.frame(runs_view("uno"));
  // Text with runs gets no text_measures entry, and a new string leaves both nodes clean.
  EXPECT_EQ(f.mounted->text_measures.size(), 0u);
  f.layout();
  f.frame(runs_view("otro texto"));
  EXPECT_EQ(f.dirty(), (std::vector<bool>{false, false}));
}

TEST(Mount, SpansAreLaidOutAgainEveryFrame) {
  const auto tree = [] {
    V t = V{}.text("hola mundo", 14, kRed);
    glimra_text::TextSpan bold;
    bold.end = 4;
    bold.weight = 700;
    t.text_spec()->spans = std::vector{bold};
    return V{}.child(std::move(t)).child(V{}.text("quieto", 14, kRed));
  };
  Frames f;
  f.frame(tree());
  for (int frame = 0; frame < 2; ++frame) {
    f.layout();
    EXPECT_TRUE(f.frame(tree()));
    // The span text and root are marked every frame even with identical input; the plain sibling
    // is not.
    EXPECT_EQ(f.dirty(), (std::vector<bool>{true, true, false}));
  }
}

TEST(Mount, OneMoreChildAnywhereRebuildsTheLayoutTree) {
  const auto tree_of = [](int extra_leaves) {
    V inner = V{}.child(boxed(5, 5));
    for (int i = 0; i < extra_leaves; ++i) inner.child(boxed(5, 5));
    return V{}.child(std::move(inner)).child(boxed(5, 5));
  };
  Frames f;
  f.frame(tree_of(0));
  const NodeId old_root = f.mounted->root;
  // A different node count is not recycled: the old root is gone and a fresh tree of 5 is built
  // (root, inner, two leaves, last box).
  EXPECT_FALSE(f.frame(tree_of(1)));
  EXPECT_FALSE(f.tree.contains(old_root));
  EXPECT_EQ(f.tree.len(), 5u);
  EXPECT_EQ(f.retained->node_ids.size(), 5u);
  EXPECT_TRUE(f.frame(tree_of(1)));
}

TEST(Mount, SubtreeEndsNestAndAPlaceholderIsALeaf) {
  LayoutTree tree;
  V placeholder = V{}.memo(7, 1, [] { return boxed(1, 1); }).child(boxed(3, 3)).child(boxed(3, 3));
  V root =
      V{}.child(V{}.child(boxed(1, 1)).child(V{}.child(boxed(1, 1)))).child(std::move(placeholder)).child(boxed(2, 2));
  Mounted m = mount(tree, std::move(root).into_node());
  // Indices: root 0, group 1, leaf 2, group 3, leaf 4, placeholder 5, box 6.
  ASSERT_EQ(m.nodes.size(), 7u);  // the placeholder's two children are not mounted
  EXPECT_EQ(m.nodes[5].memo_key, 7u);
  EXPECT_EQ(m.nodes[5].subtree_end, 6u);
  EXPECT_EQ(m.nodes[0].subtree_end, m.nodes.size());
  // Each node's range lies inside its parent's; a leaf's is its own index + 1.
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    while (!stack.empty() && m.nodes[stack.back()].subtree_end <= i) stack.pop_back();
    EXPECT_GT(m.nodes[i].subtree_end, i);
    if (!stack.empty()) {
      EXPECT_LE(m.nodes[i].subtree_end, m.nodes[stack.back()].subtree_end);
    }
    if (tree.children(m.nodes[i].layout_node).empty()) {
      EXPECT_EQ(m.nodes[i].subtree_end, i + 1);
    }
    stack.push_back(i);
  }
}

TEST(Mount, TheCensusCountsViewsAndRareRecords) {
  const auto census = [](V v) {
    Censo c;
    censo_rec(v.node(), c);
    return std::pair{c.views, c.rare};
  };
  EXPECT_EQ(census(V{}), (std::pair<std::size_t, std::size_t>{1, 0}));
  // A tooltip needs a rare record; a plain view has none.
  EXPECT_EQ(census(V{}.tooltip("t")), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_EQ(census(V{}.child(V{}.tooltip("t")).child(V{})), (std::pair<std::size_t, std::size_t>{3, 1}));
}

TEST(Measure, ANaturalSizeKeepsItsAspectRatio) {
  using glimra_layout::AvailableSpace;
  const IntrinsicSize img{200, 100};
  const KnownSize unknown{};
  struct Case {
    AvailableSpace w;
    SizeF want;
  };
  // Width 50 keeps 2:1, so 50 × 25; width 300 still gives the natural 200 × 100, never more;
  // min-content gives 0 × 0.
  for (const Case& c : {Case{AvailableSpace::definite(50), {50, 25}}, Case{AvailableSpace::definite(300), {200, 100}},
                        Case{AvailableSpace::max_content(), {200, 100}}, Case{AvailableSpace::min_content(), {0, 0}}}) {
    EXPECT_EQ(measure_intrinsic(img, unknown, {c.w, AvailableSpace::max_content()}), c.want);
  }
  // A known width wins; a flat natural size reports its height at any width.
  EXPECT_EQ(measure_intrinsic(img, {80.0f, std::nullopt}, {}), (SizeF{80, 40}));
  EXPECT_EQ(measure_intrinsic({0, 30}, unknown, {AvailableSpace::definite(90), {}}), (SizeF{0, 30}));
  // A negative natural width is reported as 0.
  EXPECT_EQ(measure_intrinsic({-5, 30}, unknown, {AvailableSpace::max_content(), {}}), (SizeF{0, 30}));
}

}  // namespace
