// The docks' rail clicked through the runtime: a tooth is also a drag source, and its click must
// still arrive (after the double-tap window, since a double tap pins the sidebar).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_ui/runtime.hpp"
#include "glimra_widget_rag_sidebar/view.hpp"
#include "winlayer/fake.hpp"

namespace rail_click_test {

using namespace glimra_widget_rag_sidebar;
using glimra_layout::Dimension;
using Msg = std::string;
using V = glimra_compositor::View<Msg>;

// update is static, so it reaches the test's log through this pointer. The test sets it before
// running and clears it after.
std::vector<std::string>* seen = nullptr;

// Three teeth with ids 0, 1 and 2. Tooth messages map to "tooth N", and a drop maps to "move P to
// K", or to nothing when dropped on its own tooth.
V rail_at_origin() {
  std::vector<RagTooth<Msg>> teeth;
  for (const char* label : {"Biblioteca", "Principal", "Astronomía"}) {
    RagTooth<Msg> t;
    t.id = teeth.size();
    t.label = label;
    teeth.push_back(std::move(t));
  }
  RagSidebarState s;
  s.fixed = true;
  const auto map = map_fn<Msg>([](RagSidebarMsg m) {
    return m.kind == RagSidebarMsg::Kind::Tooth ? "tooth " + std::to_string(m.id) : std::string("other");
  });
  const auto drop = glimra_compositor::make_shared_fn<std::optional<Msg>(std::uint64_t, std::uint64_t)>(
      [](std::uint64_t p, std::uint64_t k) -> std::optional<Msg> {
        return p == k ? std::nullopt : std::optional<Msg>("move " + std::to_string(p) + " to " + std::to_string(k));
      });
  V box;
  box.style().position = glimra_layout::Position::Absolute;
  box.style().size = {Dimension::length(40), Dimension::length(400)};
  // The rail sits in a 40 × 400 box at the origin, so centre_of's headless layout gives the
  // coordinates the runtime sees.
  box.child(unified::build_rail<Msg>(s, teeth, 40, 0, RagPalette{}, map, nullptr, drop, std::nullopt));
  V root;
  root.style().size = {Dimension::percent(100), Dimension::percent(100)};
  root.child(std::move(box));
  return root;
}

// A bare app whose only effect is logging each message update receives.
struct RailApp {
  static constexpr std::string_view title = "rail";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) { return rail_at_origin(); }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    seen->push_back(std::move(msg));
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

// The centre of the tooth labelled `label`, from the same view laid out headless.
std::pair<double, double> centre_of(const std::string& label) {
  glimra_text::Typesetter ts;
  glimra_layout::LayoutTree tree;
  const auto mounted = glimra_compositor::mount(tree, rail_at_origin().into_node());
  const auto layout =
      *tree.compute_with_measure_reciclando(mounted.root, 800, 600, glimra_compositor::medidor_de(mounted, &ts));
  for (const auto& n : mounted.nodes)
    if (n.semantics && n.semantics->label && *n.semantics->label == label) {
      const auto r = *layout.get(n.layout_node);
      return {r.x + r.width / 2, r.y + r.height / 2};
    }
  ADD_FAILURE() << "no tooth " << label;
  // After the recorded failure, (0, 0) lets the test run on to its other checks.
  return {0, 0};
}

TEST(RailClick, AToothClickArrivesThoughTheToothIsADragSourceAndAMoveIsNoClick) {
  const auto [x, y] = centre_of("Astronomía");
  const auto [x1, y1] = centre_of("Biblioteca");
  std::vector<std::string> log;
  seen = &log;
  winlayer::FakeEventLoop loop;
  const auto t0 = loop.now();
  // Queues an event for window 1 at t0 plus ms.
  auto at = [&](int ms, winlayer::WindowEvent e) { loop.push_at(t0 + std::chrono::milliseconds(ms), 1, std::move(e)); };
  at(100, winlayer::CursorMoved{0, x, y});
  at(100, winlayer::MouseInput{0, winlayer::MouseButton::Left, true});
  // The click on tooth 2 is only delivered once the double-tap window has passed; the next press
  // comes at 1000 ms, well after it.
  at(150, winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  // A drag from the first tooth onto the third: a drop, not a click.
  at(1000, winlayer::CursorMoved{0, x1, y1});
  at(1000, winlayer::MouseInput{0, winlayer::MouseButton::Left, true});
  // The cursor passes the midpoint before reaching tooth 2, so the press becomes a drag, and its
  // release drops rather than clicks.
  at(1050, winlayer::CursorMoved{0, x1, (y1 + y) / 2});
  at(1100, winlayer::CursorMoved{0, x, y});
  at(1150, winlayer::MouseInput{0, winlayer::MouseButton::Left, false});
  // Closing the window ends run_with, which returns 0.
  at(2000, winlayer::CloseRequested{});
  ASSERT_EQ(glimra_ui::run_with<RailApp>(loop), 0);
  seen = nullptr;
  // The drag yields only the move, never "tooth 0".
  EXPECT_EQ(log, (std::vector<std::string>{"tooth 2", "move 0 to 2"}));
}

}  // namespace rail_click_test
