#include <gtest/gtest.h>

#include <limits>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/memo.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();

// One frame of the runtime's memo path: take the builders, mount, lay out, splice.
struct MemoFrames {
  MemoRegistry registry;
  Mounted mounted;
  glimra_layout::ComputedLayout layout;

  void frame(V root, bool with_rects = true) {
    ViewNode n = std::move(root).into_node();
    std::vector<MemoBuilder> builders;
    take_memo_builders(n, builders);
    LayoutTree tree;
    mounted = mount(tree, std::move(n));
    layout = with_rects ? *tree.compute_with_measure_reciclando(mounted.root, 1000, 1000, medidor_de(mounted, nullptr))
                        : glimra_layout::ComputedLayout{};
    splice_memos(mounted, layout, builders, registry, nullptr);
  }
  LayoutRect rect(std::size_t i) const { return *layout.get(mounted.nodes[i].layout_node); }
};

// A placeholder of w × h whose subtree is a padded column of two boxes; counts its builds.
V memo_box(std::uint64_t key, std::uint64_t version, float w, float h, int* builds) {
  return boxed(w, h).memo(key, version, [builds] {
    ++*builds;
    V col = V{}.child(boxed(40, 10)).child(boxed(50, 20)).background(kRed);
    col.style().flex_direction = glimra_layout::FlexDirection::Column;
    col.style().padding = {px(5), px(5), px(5), px(5)};
    return col;
  });
}

TEST(Memo, BuildsOnceAndRebuildsOnANewVersionOrSize) {
  MemoFrames f;
  int builds = 0;
  struct Step {
    std::uint64_t version;
    float h;
    int builds_after;
  };
  for (const Step& s : {Step{1, 200, 1}, Step{1, 200, 1}, Step{1, 200, 1}, Step{2, 200, 2}, Step{2, 201, 3}}) {
    f.frame(V{}.child(memo_box(42, s.version, 300, s.h, &builds)));
    EXPECT_EQ(builds, s.builds_after) << s.version << " " << s.h;
    ASSERT_EQ(f.mounted.nodes.size(), 5u);  // root, placeholder, column, two boxes
    EXPECT_EQ(f.mounted.nodes[2].background, kRed);
    EXPECT_EQ(f.rect(4).height, 20);
  }
}

TEST(Memo, SplicedNodesGetSyntheticHandlesAndMovedRectangles) {
  MemoFrames f;
  int builds = 0;
  V first_group = V{}.child(boxed(10, 10)).child(memo_box(1, 1, 100, 80, &builds));
  f.frame(V{}.child(std::move(first_group)).child(boxed(7, 7)).child(memo_box(2, 1, 120, 90, &builds)));
  // Before: root 0, group 1, box 2, memo1 3, box 4, memo2 5 → after: each memo gains 3 nodes.
  const auto& n = f.mounted.nodes;
  ASSERT_EQ(n.size(), 12u);
  EXPECT_EQ(n[3].memo_key, 1u);
  EXPECT_EQ(n[8].memo_key, 2u);
  std::vector<std::uint64_t> handles;
  for (std::size_t i : {4, 5, 6, 9, 10, 11}) handles.push_back(n[i].layout_node.v);
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{kTop, kTop - 1, kTop - 2, kTop - 3, kTop - 4, kTop - 5}));
  // subtree_end grew by n − 1 = 3 for the placeholder, its ancestors and every later node.
  std::vector<std::size_t> ends;
  for (const MountedNode& m : n) ends.push_back(m.subtree_end);
  EXPECT_EQ(ends, (std::vector<std::size_t>{12, 7, 3, 7, 7, 6, 7, 8, 12, 12, 11, 12}));
  // The column sits at the placeholder's corner; its boxes inside the padding, stacked.
  const LayoutRect p = f.rect(3);
  EXPECT_EQ(f.rect(4), (LayoutRect{p.x, p.y, 60, 80}));  // a row wrapper: content width, stretched height
  EXPECT_EQ(f.rect(5), (LayoutRect{p.x + 5, p.y + 5, 40, 10}));
  EXPECT_EQ(f.rect(6), (LayoutRect{p.x + 5, p.y + 15, 50, 20}));
  const LayoutRect q = f.rect(8);
  EXPECT_EQ(f.rect(11), (LayoutRect{q.x + 5, q.y + 15, 50, 20}));
}

TEST(Memo, EntriesLiveWhileTheirKeyIsInTheFrame) {
  MemoFrames f;
  int builds = 0;
  f.frame(V{}.child(memo_box(1, 1, 50, 50, &builds)).child(memo_box(2, 1, 50, 50, &builds)));
  EXPECT_EQ(f.registry.entries.size(), 2u);
  // Key 1 without a rectangle keeps its entry; nothing is spliced.
  f.frame(V{}.child(memo_box(1, 1, 50, 50, &builds)).child(memo_box(2, 1, 50, 50, &builds)), false);
  EXPECT_EQ(f.registry.entries.size(), 2u);
  EXPECT_EQ(f.mounted.nodes.size(), 3u);
  // A frame without key 2 but with other memos forgets it; one without any memo changes nothing.
  f.frame(V{}.child(memo_box(1, 1, 50, 50, &builds)));
  EXPECT_EQ(f.registry.entries.count(2), 0u);
  EXPECT_EQ(f.registry.entries.count(1), 1u);
  EXPECT_EQ(builds, 2);
}

TEST(LayoutBuilders, SizesGoToBuildersInOrderAndMissingOnesAreZero) {
  std::vector<std::array<float, 2>> seen;
  const auto sized_child = [&seen] {
    return V{}.layout_builder([&seen](float w, float h) {
      seen.push_back({w, h});
      return V{};
    });
  };
  V root = V{}.child(sized_child()).child(V{}.child(sized_child()));
  const std::vector<std::array<float, 2>> sizes{{30, 40}};
  std::size_t cursor = 0;
  ViewNode out = expand_rec(std::move(root).into_node(), sizes, cursor);
  EXPECT_EQ(cursor, 2u);
  EXPECT_EQ(seen, (std::vector<std::array<float, 2>>{{30, 40}, {0, 0}}));
  EXPECT_EQ(out.children[0].children.size(), 1u);
  EXPECT_FALSE(has_layout_builder(out));
}

TEST(LayoutBuilders, TheViewRunsTwiceOnlyWhenTheTreeHasABuilder) {
  for (bool with_builder : {false, true}) {
    int calls = 0;
    std::array<float, 2> got{};
    const auto view = [&]() -> ViewNode {
      ++calls;
      V panel = boxed(120, 60);
      if (with_builder)
        panel.layout_builder([&got](float w, float h) {
          got = {w, h};
          return V{}.text("x", 10, kRed);
        });
      return V{}.child(std::move(panel)).into_node();
    };
    ViewNode root = resolve_layout_builders(view, 800, 600, nullptr);
    EXPECT_EQ(calls, with_builder ? 2 : 1);
    if (with_builder) {
      EXPECT_EQ(got, (std::array<float, 2>{120, 60}));
      EXPECT_NE(root.children[0].children[0].text, nullptr);
    }
  }
}

}  // namespace
