// The accessibility tree published through the recording adapter, and the adapter's requests
// answered through the loop's channel, on the scripted window layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "glimra_ui/a11y.hpp"
#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace {

using glimra_compositor::semantics::Role;
using glimra_ui::a11y::Action;
using glimra_ui::a11y::NodeId;
namespace a11y = glimra_ui::a11y;
using V = glimra_ui::View<std::string>;

// The script the static A11yApp reads. By default, view gives an empty view and overlay gives
// none. log records every message update receives, in order.
struct A11yScript {
  std::function<V()> view = [] { return V{}; };
  std::function<std::optional<V>()> overlay = [] { return std::nullopt; };
  std::vector<std::string> log;
};
// A global pointer, because A11yApp's members are static. SetUp points it at the fixture's script,
// and TearDown clears it.
A11yScript* a11y_script = nullptr;

struct A11yApp {
  static constexpr std::string_view title = "accesible";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) { return a11y_script->view(); }
  static std::optional<V> view_overlay(const Model&) { return a11y_script->overlay(); }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    a11y_script->log.push_back(std::move(msg));
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

using glimra_ui_test::box;
using glimra_ui_test::px;

// The members are built in declaration order: the fake loop, then a channel and handle from it,
// then the app holding that handle, then the runtime. SetUp resumes the runtime once all of them
// exist.
class A11y : public ::testing::Test {
 protected:
  void SetUp() override {
    a11y_script = &script;
    rt.resumed(loop);
  }
  void TearDown() override { a11y_script = nullptr; }

  a11y::RecordingAdapter& adapter() { return *rt.a11y(); }
  // woken runs the work queued on the loop's channel, such as requests the adapter has made.
  void pump() { rt.woken(loop); }
  void redraw() { rt.window_event(loop, 1, winlayer::RedrawRequested{}); }
  // An assistive technology connects; the first frame after the request carries the tree.
  const a11y::TreeUpdate& connect() {
    adapter().activate();
    pump();
    redraw();
    EXPECT_TRUE(adapter().last());
    return *adapter().last();
  }
  // A request, then the frame that follows it.
  void act(NodeId id, Action a) {
    adapter().request_action(id, a);
    pump();
    redraw();
  }
  // A linear search of the last published update. On a miss, it records a failure and returns a
  // default-constructed static node, so the test goes on.
  const a11y::Node& node(NodeId id) {
    for (const auto& [i, n] : adapter().last()->nodes)
      if (i == id) return n;
    ADD_FAILURE() << "no node " << id;
    static const a11y::Node none;
    return none;
  }

  A11yScript script;
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<A11yApp> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
};

// With nothing mounted, the update holds only id 1, the window labelled "Glimra". That root has no
// children and also takes the focus.
TEST(A11yTree, AnEmptyTreePublishesOnlyTheFocusedRoot) {
  const auto u = a11y::build_tree_update({}, {}, std::uint64_t{5}, 1);
  ASSERT_EQ(u.nodes.size(), 1u);
  EXPECT_EQ(u.nodes[0].first, 1u);
  EXPECT_EQ(u.nodes[0].second.role, a11y::Role::Window);
  EXPECT_EQ(u.nodes[0].second.label, "Glimra");
  EXPECT_TRUE(u.nodes[0].second.children.empty());
  EXPECT_EQ(u.focus, 1u);
  ASSERT_TRUE(u.tree);
  EXPECT_EQ(u.tree->root, 1u);
  EXPECT_FALSE(u.tree->toolkit_name);
}

TEST(A11yTree, RolesFollowTheTable) {
  EXPECT_EQ(a11y::role_of(Role::Button), a11y::Role::Button);
  EXPECT_EQ(a11y::role_of(Role::Dialog), a11y::Role::Dialog);
  EXPECT_EQ(a11y::role_of(Role::Splitter), a11y::Role::Splitter);
  EXPECT_EQ(a11y::role_of(Role::GenericContainer), a11y::Role::GenericContainer);
}

// updates() counts published trees. A redraw before activation publishes none. Activating after a
// frame has already been drawn publishes on the next pump. After deactivation, frames publish
// nothing more.
TEST_F(A11y, NothingIsBuiltUntilAnAssistiveTechnologyConnects) {
  redraw();
  EXPECT_EQ(adapter().updates(), 0);
  // With a frame already drawn the initial tree is pushed at once.
  adapter().activate();
  pump();
  EXPECT_EQ(adapter().updates(), 1);
  redraw();
  EXPECT_EQ(adapter().updates(), 2);  // and again after every frame
  adapter().deactivate();
  pump();
  redraw();
  EXPECT_EQ(adapter().updates(), 2);
}

// Ids: the window is 1, and mounted nodes count from 1000 in tree order. Here 1000 is the outer
// box and 1001 to 1006 are its six children, so there are 8 nodes.
TEST_F(A11y, TreeShapeLabelsBoundsAndStates) {
  script.view = [] {
    V tip = box(10, 10).role(Role::Image).tooltip("consejo");
    V plain_tip = box(10, 10).tooltip("solo consejo");
    V check = box(10, 10).role(Role::CheckBox).aria_checked(false).aria_pressed(true).aria_disabled(true);
    V toggle = box(10, 10).role(Role::Switch).aria_pressed(true).aria_expanded(false);
    V named = box(10, 10).role(Role::Heading).aria_label("Título").text("texto", 12, {});
    return box(300, 200)
        .child(box(100, 30).role(Role::Label).text("Carta natal", 12, {}))
        .child(std::move(tip))
        .child(std::move(plain_tip))
        .child(std::move(check))
        .child(std::move(toggle))
        .child(std::move(named));
  };
  const auto& u = connect();
  ASSERT_EQ(u.nodes.size(), 8u);
  EXPECT_EQ(node(1).children, std::vector<NodeId>{1000});
  EXPECT_EQ(node(1000).children, (std::vector<NodeId>{1001, 1002, 1003, 1004, 1005, 1006}));
  EXPECT_EQ(node(1000).role, a11y::Role::GenericContainer);
  EXPECT_EQ(node(1000).bounds, (a11y::Bounds{0, 0, 300, 200}));
  EXPECT_EQ(node(1001).role, a11y::Role::Label);
  EXPECT_EQ(node(1001).label, "Carta natal");
  EXPECT_EQ(node(1002).label, "consejo");  // semantics without label or text: the tooltip
  EXPECT_FALSE(node(1003).label);          // no semantics: a tooltip alone names nothing
  EXPECT_EQ(node(1004).toggled, false);    // checked false wins over pressed
  EXPECT_TRUE(node(1004).disabled);
  EXPECT_EQ(node(1005).toggled, true);
  EXPECT_EQ(node(1005).expanded, false);
  EXPECT_EQ(node(1006).label, "Título");
  EXPECT_FALSE(node(1001).click);
}

// Ids in tree order: 1001 is one and 1002 its clickable row. 1003 is two, with rows 1004 and 1005.
// 1006 is nested, 1007 its group and 1008 the deep row. 1003 has two clickable rows, so it gets no
// click. Acting on 1003 logs nothing, while acting on 1001 and 1006 logs "aceptar" and "hondo".
TEST_F(A11y, ARoleGetsTheClickOfItsOneClickableDescendant) {
  script.view = [] {
    V one = box(100, 30).role(Role::Button).child(box(100, 30).text("Aceptar", 12, {}).on_click("aceptar"));
    V two = box(100, 30).role(Role::Button).child(box(50, 30).on_click("a")).child(box(50, 30).on_click("b"));
    // A clickable row inside a descendant with a role of its own still counts for the outer node.
    V nested =
        box(100, 30).role(Role::ListItem).child(box(100, 30).role(Role::Group).child(box(10, 10).on_click("hondo")));
    return box(300, 200).child(std::move(one)).child(std::move(two)).child(std::move(nested));
  };
  connect();
  EXPECT_TRUE(node(1001).click);
  EXPECT_TRUE(node(1002).click);  // the row itself
  EXPECT_FALSE(node(1003).click);
  EXPECT_TRUE(node(1006).click);
  EXPECT_TRUE(node(1007).click);
  act(1001, Action::Click);
  act(1003, Action::Click);
  act(1006, Action::Click);
  EXPECT_EQ(script.log, (std::vector<std::string>{"aceptar", "hondo"}));
}

// The 80×40 box's handler gets its centre, 40,20.
TEST_F(A11y, ClickAtGetsTheCentreAndUnknownRequestsAreIgnored) {
  script.view = [] {
    return box(300, 200).child(box(80, 40).on_click_at([](float x, float y) -> std::optional<std::string> {
      return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }));
  };
  connect();
  act(1001, Action::Click);
  EXPECT_EQ(script.log, std::vector<std::string>{"40,20"});
  // None of these log anything: the root without a handler, ids never mounted, and the largest id.
  for (NodeId id : {NodeId{1}, NodeId{999}, NodeId{1002}, NodeId{~0ull}}) act(id, Action::Click);
  // A known node with an action it does not support is ignored too.
  act(1001, Action::Expand);
  EXPECT_EQ(script.log, std::vector<std::string>{"40,20"});
}

// Node 1001 (a) and node 1002 (b) both carry key 7, 1003 (c) carries 9, and 1004 has none. With no
// runtime focus, the tree focus is the root, 1. Acting on 1002 sets the runtime focus to 7, yet
// the tree reports 1001, the first carrier of 7.
TEST_F(A11y, FocusFollowsTheRuntimeAndRequestsMoveIt) {
  script.view = [] {
    V a = box(50, 20);
    a.rare().focus_id = 7;
    V b = box(50, 20);
    b.rare().focus_id = 7;  // a second carrier of the same key: the first wins
    V c = box(50, 20);
    c.rare().focus_id = 9;
    return box(300, 200).child(std::move(a)).child(std::move(b)).child(std::move(c)).child(box(10, 10));
  };
  EXPECT_EQ(connect().focus, 1u);
  EXPECT_TRUE(node(1001).focus);
  EXPECT_FALSE(node(1004).focus);
  act(1002, Action::Focus);
  EXPECT_EQ(rt.state()->input.focus, std::uint64_t{7});
  EXPECT_EQ(adapter().last()->focus, 1001u);
  act(1003, Action::Focus);
  EXPECT_EQ(adapter().last()->focus, 1003u);
  // A node without a focus key clears the focus.
  act(1004, Action::Focus);
  EXPECT_FALSE(rt.state()->input.focus);
  EXPECT_EQ(adapter().last()->focus, 1u);
  // A key no longer in the tree focuses the root.
  rt.state()->input.focus = 42;
  rt.state()->invalidar_render();
  redraw();
  EXPECT_EQ(adapter().last()->focus, 1u);
}

// The message goes straight to the runtime, and the assertion checks that the render cache is
// gone. The click is requested and pumped with no frame in between, and the log still shows it
// after "tic".
TEST_F(A11y, AClickAfterAMessageBeforeTheNextFrameIsNotLost) {
  script.view = [] { return box(300, 200).child(box(100, 30).text("Guardar", 12, {}).on_click("guardar")); };
  connect();
  rt.handle_user_event(loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(std::string("tic"))});
  ASSERT_FALSE(rt.state()->render_cache);
  adapter().request_action(1001, Action::Click);
  pump();  // no frame in between
  EXPECT_EQ(script.log, (std::vector<std::string>{"tic", "guardar"}));
}

// The overlay dialog is left out of the tree. There are 3 nodes: the root, the main box and its
// "Guardar" row. Acting on 1001 reaches the main view's handler, not the dialog's.
TEST_F(A11y, WithADialogOpenTheTreeStillShowsTheMainView) {
  script.view = [] { return box(300, 200).child(box(100, 30).text("Guardar", 12, {}).on_click("guardar")); };
  script.overlay = [] { return std::optional<V>(box(300, 200).role(Role::Dialog).child(box(10, 10).on_click("x"))); };
  connect();
  ASSERT_EQ(adapter().last()->nodes.size(), 3u);
  EXPECT_EQ(node(1001).label, "Guardar");
  act(1001, Action::Click);
  EXPECT_EQ(script.log, std::vector<std::string>{"guardar"});
}

}  // namespace
