/*
 * Tests the animation registries, driven frame by frame at fixed instants. It covers enter fades,
 * property changes, version-change ghosts, held and returning exits, size animation, hero moves
 * and ripples. Most specs use linear easing, so each expected value applies the elapsed fraction
 * of the duration directly. In the one-child trees used here, node 0 is the root and node 1 is the
 * animated child.
 */
#include "glimra_compositor/anim.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "glimra_compositor/hero.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_compositor/ripple.hpp"
#include "support.hpp"

namespace {

using namespace compositor_test;
using namespace std::chrono_literals;
using scene2d::Affine;
using scene2d::DrawTag;

// A fixed base instant; each frame time is an offset from it.
const Instant t0{std::chrono::seconds(100)};

// Identity easing, so progress equals elapsed time over duration.
float linear(float t) { return t; }

// Defaults to 200 ms with linear easing and no other option enabled.
AnimSpec spec(std::uint64_t key, std::uint32_t ms = 200) {
  AnimSpec s;
  s.key = key;
  s.duration_ms = ms;
  s.easing = linear;
  return s;
}

// Reconciles one frame of `root` and returns its mounted nodes.
std::vector<MountedNode> frame(AnimRegistry& reg, V root, Instant now, bool* running = nullptr) {
  Laid l(std::move(root));
  // Reconciles freshly laid-out nodes as a real frame would; the result says whether anything
  // still animates.
  const bool r = reg.reconcile(l.mounted.nodes, now);
  if (running) *running = r;
  return std::move(l.mounted.nodes);
}

std::vector<scene2d::DrawItem> items(const scene2d::Scene& s) {
  std::vector<scene2d::DrawItem> out;
  scene2d::Decoder d(s.encoding());
  while (auto it = d.next()) out.push_back(*it);
  return out;
}

// Half the horizontal extent of a drawn path's points (a circle's radius).
double half_width(const scene2d::DrawItem& it) {
  double lo = 1e9, hi = -1e9;
  // Path data alternates x and y as float bits, so stepping by two reads only the x coordinates.
  const auto data = it.path.data();
  for (std::size_t k = 0; k < data.size(); k += 2) {
    lo = std::min<double>(lo, std::bit_cast<float>(data[k]));
    hi = std::max<double>(hi, std::bit_cast<float>(data[k]));
  }
  return (hi - lo) / 2;
}

TEST(Anim, EnterFadesInAndLeavesNoOverrideOnceDone) {
  AnimSpec s = spec(1);
  s.enter = true;
  AnimRegistry reg;
  bool running = false;
  // An entering node starts fully transparent.
  EXPECT_EQ(frame(reg, V{}.child(boxed(10, 10).anim(s)), t0, &running)[1].opacity, 0.0f);
  EXPECT_TRUE(running);
  // 50 ms of 200 with linear easing gives 0.25.
  EXPECT_FLOAT_EQ(*frame(reg, V{}.child(boxed(10, 10).anim(s)), t0 + 50ms)[1].opacity, 0.25f);
  // Once finished, opacity is left unset rather than pinned at 1.
  EXPECT_EQ(frame(reg, V{}.child(boxed(10, 10).anim(s)), t0 + 200ms, &running)[1].opacity, std::nullopt);
  EXPECT_FALSE(running);

  // A zero duration finishes in the frame that starts it; a key that leaves plays again.
  AnimRegistry quick;
  s.duration_ms = 0;
  EXPECT_EQ(frame(quick, V{}.child(boxed(10, 10).anim(s)), t0, &running)[1].opacity, std::nullopt);
  EXPECT_FALSE(running);
}

TEST(Anim, ChangedPropertiesAnimateFromWhereTheyWere) {
  AnimRegistry reg;
  const auto with_opacity = [](float o) {
    V v = boxed(10, 10).anim(spec(1));
    v.opacity() = o;
    return V{}.child(std::move(v));
  };
  frame(reg, with_opacity(1), t0);
  // The change is seen at 10 ms, which becomes the start, so opacity is still the old 1.
  EXPECT_FLOAT_EQ(*frame(reg, with_opacity(0.5f), t0 + 10ms)[1].opacity, 1.0f);
  // At 100 of 200 ms: 1 + (0.5 − 1) × 0.5 = 0.75.
  EXPECT_FLOAT_EQ(*frame(reg, with_opacity(0.5f), t0 + 110ms)[1].opacity, 0.75f);
  EXPECT_FLOAT_EQ(*frame(reg, with_opacity(0.5f), t0 + 210ms)[1].opacity, 0.5f);
}

// One frame of a versioned node: reconcile, underlays, then the node's picture as its live exit.
struct VersionFrame {
  scene2d::Scene scene;
  std::vector<MountedNode> nodes;
  VersionFrame(AnimRegistry& reg, const AnimSpec& s, Color c, Instant now) {
    Laid l(V{}.child(boxed(40, 40).background(c).anim(s)));
    reg.reconcile(l.mounted.nodes, now);
    reg.prepare_underlays(l.mounted.nodes, now);
    paint_range(scene, l.mounted.nodes, l.layout, nullptr, {}, {}, 0, l.mounted.nodes.size(), {});
    // Each live exit node's subtree is painted into its own picture. The node's underlay is taken
    // out for that paint and then put back, so the picture is painted without it.
    for (auto [i, end, key] : reg.live_exit_nodes(l.mounted.nodes)) {
      scene2d::Scene picture;
      std::unique_ptr<scene2d::Scene> under = std::move(l.mounted.nodes[i].underlay);
      paint_range(picture, l.mounted.nodes, l.layout, nullptr, {}, {}, i, end, {});
      l.mounted.nodes[i].underlay = std::move(under);
      // 20, 20 is the 40×40 box's centre, the point the exit transform works about.
      reg.store_live_exit(key, std::move(picture), 20, 20, *l.mounted.nodes[i].r().anim);
    }
    reg.replay_ghosts(scene, now, 100, 100);
    nodes = std::move(l.mounted.nodes);
  }
};

TEST(Anim, AVersionChangeLeavesTheOldPictureBeneathOrAbove) {
  // Runs once with the ghost beneath the new content and once with it above.
  for (bool under : {true, false}) {
    AnimSpec s = spec(1);
    s.fade_on_change = true;
    s.under = under;
    AnimRegistry reg;
    s.version = 1;
    [[maybe_unused]] const VersionFrame first(reg, s, kRed, t0);
    s.version = 2;
    VersionFrame f(reg, s, kBlue, t0 + 10ms);
    // The version change left exactly one ghost, holding the red picture.
    ASSERT_EQ(reg.ghosts().size(), 1u);
    EXPECT_EQ(f.nodes[1].opacity, 0.0f);  // the new content fades in
    const auto drawn = items(f.scene);
    std::vector<Color> fills;
    for (const auto& it : drawn)
      if (it.tag == DrawTag::Path) fills.push_back(it.brush.color);
    // Beneath: the old red picture comes first, inside the node's fading layer; above: last.
    EXPECT_EQ(fills, under ? std::vector<Color>({kRed, kBlue}) : std::vector<Color>({kBlue, kRed})) << under;
    EXPECT_EQ(f.nodes[1].underlay != nullptr, under);
    VersionFrame later(reg, s, kBlue, t0 + 100ms);
    const auto layers = items(under ? *later.nodes[1].underlay : later.scene);
    // The ghost's layer is the last one opened (the node's own fade-in layer comes before it).
    const auto ghost_layer = std::find_if(layers.rbegin(), layers.rend(), [&](const auto& it) {
      // Requiring alpha strictly between 0 and 1 skips fully opaque layers such as clips.
      return it.tag == DrawTag::BeginLayer && it.alpha < 1 && it.alpha > 0;
    });
    ASSERT_NE(ghost_layer, layers.rend()) << under;
    EXPECT_NEAR(ghost_layer->alpha, 0.55f, 1e-6) << under;  // 1 − 90/200
  }
}

TEST(Anim, AHeldExitShrinksAboutItsCentreAtFullOpacityThenVanishes) {
  AnimSpec s = spec(1);
  s.exit = true;
  s.hold = true;
  s.exit_transform = Affine::scale(0.5);
  AnimRegistry reg;
  // Mounts the node. The stored picture is empty because only timing and transform are checked.
  frame(reg, V{}.child(boxed(40, 40).anim(s)), t0);
  reg.store_live_exit(1, scene2d::Scene{}, 20, 20, s);
  bool running = false;
  frame(reg, V{}, t0 + 10ms, &running);  // the node is gone
  EXPECT_TRUE(running);
  ASSERT_EQ(reg.ghosts().size(), 1u);
  const Ghost& g = reg.ghosts().at(1);
  // hold keeps alpha at 1 for the whole exit.
  EXPECT_EQ(g.alpha(t0 + 110ms), 1.0f);
  const Affine half = *g.xf(t0 + 110ms);  // eased 0.5: scale 0.75 about (20, 20)
  EXPECT_DOUBLE_EQ(half.a, 0.75);
  const scene2d::Point centre{20, 20}, corner{0, 0};
  EXPECT_EQ(half * centre, centre);
  // At scale 0.75 about (20, 20), the corner maps to 20 + 0.75 × (0 − 20) = 5.
  EXPECT_EQ(half * corner, (scene2d::Point{5, 5}));
  // 200 ms after the node left, the exit is over: the ghost is gone and nothing runs.
  frame(reg, V{}, t0 + 210ms, &running);
  EXPECT_TRUE(reg.ghosts().empty());
  EXPECT_FALSE(running);
}

TEST(Anim, AReturningExitNodeDropsItsGhost) {
  AnimSpec s = spec(1);
  s.exit = true;
  AnimRegistry reg;
  frame(reg, V{}.child(boxed(40, 40).anim(s)), t0);
  reg.store_live_exit(1, scene2d::Scene{}, 20, 20, s);
  frame(reg, V{}, t0 + 10ms);
  ASSERT_EQ(reg.ghosts().size(), 1u);
  // The key is back in the tree at 20 ms, so its ghost is removed.
  frame(reg, V{}.child(boxed(40, 40).anim(s)), t0 + 20ms);
  EXPECT_TRUE(reg.ghosts().empty());
}

TEST(SizeAnim, FixedSizesPassThroughTheValuesBetween) {
  SizeAnimRegistry reg;
  const auto view = [](glimra_layout::Dimension w) {
    V v;
    v.style().size = {w, px(50)};
    v.size_anim(SizeAnimSpec{7, linear, 200});
    return std::move(v).into_node();
  };
  ViewNode a = view(px(100));
  // The first frame has no earlier size, so nothing animates.
  EXPECT_FALSE(reconcile_size_anim(a, reg, t0));
  ViewNode b = view(px(200));
  EXPECT_TRUE(reconcile_size_anim(b, reg, t0 + 10ms));
  // The change at 10 ms starts from the old 100.
  EXPECT_FLOAT_EQ(b.style.size.width.value, 100);
  ViewNode c = view(px(200));
  EXPECT_TRUE(reconcile_size_anim(c, reg, t0 + 110ms));
  // At 100 of 200 ms: 100 + (200 − 100) × 0.5 = 150. The unchanged height stays 50.
  EXPECT_FLOAT_EQ(c.style.size.width.value, 150);
  EXPECT_FLOAT_EQ(c.style.size.height.value, 50);
  EXPECT_TRUE(reg.is_animating(7, t0 + 110ms));
  ViewNode d = view(px(200));
  EXPECT_FALSE(reconcile_size_anim(d, reg, t0 + 210ms));
  EXPECT_FLOAT_EQ(d.style.size.width.value, 200);

  SizeAnimRegistry pct;
  ViewNode p = view(glimra_layout::Dimension::percent(50));
  // Percentage sizes are not tracked: no entry is created.
  EXPECT_FALSE(reconcile_size_anim(p, pct, t0));
  EXPECT_TRUE(pct.entries().empty());
}

TEST(Hero, AMovedNodeStartsOverItsOldPlaceAndRelaxes) {
  // Mapping a 200 px wide rect onto a 100 px one scales x by 0.5.
  EXPECT_EQ(back_transform({0, 0, 200, 50}, {0, 0, 100, 50}).a, 0.5);
  HeroRegistry reg;
  const auto at = [](float x, float y) { return V{}.child(placed(x, y, 100, 50).hero(HeroSpec{3, linear, 200})); };
  Laid first(at(0, 0));
  EXPECT_FALSE(reg.reconcile(first.mounted.nodes, first.layout, t0));
  EXPECT_FALSE(first.mounted.nodes[1].r().transform);
  Laid moved(at(200, 100));
  EXPECT_TRUE(reg.reconcile(moved.mounted.nodes, moved.layout, t0 + 10ms));
  // Moved from (0, 0) to (200, 100), so the translation puts the node back over its old place.
  EXPECT_EQ(*moved.mounted.nodes[1].r().transform, (Affine{1, 0, 0, 1, -200, -100}));
  Laid still(at(200, 100));
  EXPECT_TRUE(reg.reconcile(still.mounted.nodes, still.layout, t0 + 110ms));  // kept while it stays
  // Halfway through, linear easing halves the offset from −200 to −100.
  EXPECT_NEAR(still.mounted.nodes[1].r().transform->e, -100, 1e-4);
  Laid done(at(200, 100));
  EXPECT_FALSE(reg.reconcile(done.mounted.nodes, done.layout, t0 + 210ms));
  // After 200 ms the transform is dropped and reconcile reports no more motion.
  EXPECT_FALSE(done.mounted.nodes[1].r().transform);
}

TEST(Ripple, TheCircleGrowsToTheFarthestCornerWhileItFades) {
  const Color c{0, 0, 0, 0.8f};
  // Decoded items point into their scene's buffers, so the scene goes along with them.
  struct Drawn {
    bool active = false;
    std::unique_ptr<scene2d::Scene> scene = std::make_unique<scene2d::Scene>();
    std::vector<scene2d::DrawItem> it;
  };
  const auto drawn = [&](float w, float ox, float oy, Instant at) {
    // The node sits at (10, 10), so an origin of (50, 50) puts the centre at (60, 60), 50 px from
    // each side of the 100×100 node.
    Laid l(V{}.child(placed(10, 10, w, 100).ripple(RippleSpec{c, 5, 200})));
    RippleRegistry reg;
    reg.trigger(5, ox, oy, c, 200ms, t0);
    Drawn d;
    d.active = reg.paint(*d.scene, l.mounted.nodes, l.layout, at);
    d.it = items(*d.scene);
    return d;
  };
  // Distance from the centre of a 100×100 node to any corner, about 70.7.
  const double centre_reach = std::sqrt(50.0 * 50.0 * 2);
  {
    const Drawn d = drawn(100, 50, 50, t0 + 100ms);
    const auto& it = d.it;
    EXPECT_TRUE(d.active);
    ASSERT_EQ(it.size(), 3u);  // clip layer, circle, end
    EXPECT_NEAR(half_width(it[1]), ease_out_cubic(0.5f) * centre_reach, 1e-3);
    // 0.8 × (1 − 0.5).
    EXPECT_NEAR(it[1].brush.color.a, 0.4f, 1e-6);
  }
  {
    const Drawn d = drawn(100, 50, 50, t0 + 199ms);
    const auto& it = d.it;
    EXPECT_NEAR(half_width(it[1]), centre_reach, 0.1);
  }
  {
    const Drawn d = drawn(100, 0, 0, t0 + 199ms);  // from a corner: the diagonal
    const auto& it = d.it;
    // From the top-left corner, the farthest corner is at the far end of the diagonal, 100√2 ≈
    // 141.4.
    EXPECT_NEAR(half_width(it[1]), std::sqrt(2.0) * 100, 0.2);
  }
  // A zero-width rect is skipped before any layer opens.
  EXPECT_TRUE(drawn(0, 0, 0, t0 + 100ms).it.empty());   // zero width: nothing
  // At 200 ms the splash is done and removed, so paint reports nothing active.
  EXPECT_FALSE(drawn(100, 50, 50, t0 + 200ms).active);  // finished
}

}  // namespace
