// The tree as the accessibility bus publishes it: states, extents on the screen, and the change
// events between two published trees. The bus itself is exercised by the window tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "a11y/atspi.hpp"

namespace atspi_test {

namespace a11y = glimra_ui::a11y;
namespace atspi = glimra_ui::a11y::atspi;
using a11y::NodeId;
using a11y::Role;
using atspi::Change;
using atspi::Coords;
using atspi::Extents;
using atspi::State;
using Kind = Change::Kind;

a11y::Node node(Role role, a11y::Bounds b, std::vector<NodeId> children = {}) {
  a11y::Node n;
  n.role = role;
  n.bounds = b;
  n.children = std::move(children);
  return n;
}

// The window (id 1) over mounted nodes 1000, 1001, ... in tree order.
atspi::Snapshot snapshot(std::vector<a11y::Node> nodes, NodeId focus = 1, atspi::Geometry g = {100, 50, 800, 600}) {
  a11y::TreeUpdate u;
  a11y::Node root;
  root.role = Role::Window;
  root.label = "Glimra";
  if (!nodes.empty()) root.children = {1000};
  u.nodes.emplace_back(1, std::move(root));
  for (std::size_t i = 0; i < nodes.size(); ++i) u.nodes.emplace_back(1000 + i, std::move(nodes[i]));
  u.focus = focus;
  return atspi::Snapshot(std::move(u), g);
}

// A panel holding a label, a text field and a button.
std::vector<a11y::Node> form() {
  std::vector<a11y::Node> n{node(Role::GenericContainer, {0, 0, 800, 600}, {1001, 1002, 1003}),
                            node(Role::Label, {10, 10, 110, 30}), node(Role::TextInput, {10, 40, 210, 72}),
                            node(Role::Button, {220, 40, 300, 72})};
  n[1].label = "Cuenta: 0";
  n[2].focus = true;
  n[3].label = "Sumar";
  n[3].click = true;
  return n;
}

bool has(std::uint64_t states, State s) { return (states & atspi::bit(s)) != 0; }

TEST(AtspiSnapshot, StatesFollowTheNodeAndItsPlaceInTheWindow) {
  auto nodes = form();
  nodes[3].disabled = true;
  nodes[3].toggled = false;
  nodes[1].expanded = false;
  nodes[1].bounds = a11y::Bounds{900, 10, 950, 30};  // right of the window: not showing
  nodes[2].required = true;
  const auto s = snapshot(std::move(nodes), 1002);
  const std::uint64_t field = s.states(3), button = s.states(4), label = s.states(2);
  EXPECT_TRUE(has(field, State::Focused));
  EXPECT_TRUE(has(field, State::Focusable));
  EXPECT_TRUE(has(field, State::Editable));
  EXPECT_TRUE(has(field, State::SingleLine));
  EXPECT_TRUE(has(field, State::Required));
  EXPECT_TRUE(has(field, State::Showing) && has(field, State::Visible));
  EXPECT_TRUE(has(field, State::Enabled) && has(field, State::Sensitive));
  EXPECT_FALSE(has(button, State::Enabled) || has(button, State::Sensitive));  // disabled
  EXPECT_TRUE(has(button, State::Checkable));
  EXPECT_FALSE(has(button, State::Checked));
  EXPECT_FALSE(has(button, State::Focused));
  EXPECT_TRUE(has(label, State::Expandable) && has(label, State::Collapsed));
  EXPECT_FALSE(has(label, State::Expanded));
  EXPECT_FALSE(has(label, State::Showing));
  EXPECT_TRUE(has(label, State::Visible));
  // A read-only field is not editable; a multi-line one says so.
  auto more = form();
  more[2].read_only = true;
  more[3].role = Role::MultilineTextInput;
  const auto t = snapshot(std::move(more));
  EXPECT_TRUE(has(t.states(3), State::ReadOnly));
  EXPECT_FALSE(has(t.states(3), State::Editable));
  EXPECT_TRUE(has(t.states(4), State::MultiLine) && has(t.states(4), State::Editable));
}

TEST(AtspiSnapshot, ExtentsOnTheScreenInTheWindowAndInTheParent) {
  auto nodes = form();
  nodes[0].bounds = a11y::Bounds{5, 5, 400, 300};
  nodes[3].bounds = a11y::Bounds{220.4, 40.6, 300.4, 72.5};
  const auto s = snapshot(std::move(nodes));
  EXPECT_EQ(s.extents(0, Coords::Screen), (Extents{100, 50, 800, 600}));  // the window itself
  EXPECT_EQ(s.extents(4, Coords::Screen), (Extents{320, 91, 80, 32}));
  EXPECT_EQ(s.extents(4, Coords::Window), (Extents{220, 41, 80, 32}));
  EXPECT_EQ(s.extents(4, Coords::Parent), (Extents{215, 36, 80, 32}));
  EXPECT_EQ(s.parent(4), 1u);
  EXPECT_EQ(s.index_in_parent(4), 2);
  EXPECT_FALSE(s.parent(0));
  // The child under a point: the last one whose extents hold it.
  EXPECT_EQ(s.child_at(1, 330, 100, Coords::Screen), 4u);
  EXPECT_EQ(s.child_at(1, 230, 50, Coords::Window), 4u);
  EXPECT_FALSE(s.child_at(1, 5, 5, Coords::Window));
  // Ids outside the tree name nothing.
  EXPECT_FALSE(s.index_of(2));
  EXPECT_FALSE(s.index_of(1004));
  EXPECT_EQ(s.index_of(1003), 4u);
}

TEST(AtspiDiff, OnlyWhatChangedIsTold) {
  const auto base = snapshot(form());
  EXPECT_TRUE(atspi::diff(base, snapshot(form())).empty());

  auto renamed = form();
  renamed[1].label = "Cuenta: 1";
  EXPECT_EQ(atspi::diff(base, snapshot(std::move(renamed))), (std::vector<Change>{{Kind::Name, 1001}}));

  auto checked = form();
  checked[3].toggled = true;
  EXPECT_EQ(atspi::diff(base, snapshot(std::move(checked))),
            (std::vector<Change>{{Kind::State, 1003, 0, 0, static_cast<unsigned>(State::Checked), true},
                                 {Kind::State, 1003, 0, 0, static_cast<unsigned>(State::Checkable), true}}));

  auto grown = form();
  grown[3].bounds = a11y::Bounds{220, 40, 320, 72};
  EXPECT_EQ(atspi::diff(base, snapshot(std::move(grown))), (std::vector<Change>{{Kind::Bounds, 1003}}));

  // Moving the window moves every node on the screen, but only the window is told.
  EXPECT_EQ(atspi::diff(base, snapshot(form(), 1, {300, 200, 800, 600})), (std::vector<Change>{{Kind::Bounds, 1}}));
}

TEST(AtspiDiff, FocusLeavesOneNodeThenReachesTheNext) {
  const unsigned focused = static_cast<unsigned>(State::Focused);
  auto two_fields = [] {
    auto n = form();
    n[3].focus = true;
    return n;
  };
  const auto on_field = snapshot(two_fields(), 1002);
  EXPECT_EQ(atspi::diff(snapshot(two_fields()), on_field),
            (std::vector<Change>{{Kind::State, 1002, 0, 0, focused, true}}));
  EXPECT_EQ(atspi::diff(on_field, snapshot(two_fields(), 1003)),
            (std::vector<Change>{{Kind::State, 1002, 0, 0, focused, false}, {Kind::State, 1003, 0, 0, focused, true}}));
  EXPECT_EQ(atspi::diff(on_field, snapshot(two_fields())),
            (std::vector<Change>{{Kind::State, 1002, 0, 0, focused, false}}));
}

TEST(AtspiDiff, ChildrenRemovedLastFirstThenAddedFirstFirst) {
  // Before: the panel holds 1001, 1002, 1003. After: a row was put in at 1002, so the field and
  // the button move to 1003 and 1004 (ids name places), and the panel holds 1001, 1002, 1004.
  auto after = form();
  after[0].children = {1001, 1002, 1004};
  after.insert(after.begin() + 2, node(Role::Group, {10, 35, 300, 80}, {1003}));
  after[3] = node(Role::TextInput, {10, 40, 210, 72});
  after[3].focus = true;
  after[4] = form()[3];
  const auto changes = atspi::diff(snapshot(form()), snapshot(std::move(after)));
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes.front(), (Change{Kind::ChildRemoved, 1000, 1003, 2}));
  // 1002 was the field and is now the row (with the field as its child); 1003 was the button.
  EXPECT_EQ(changes[changes.size() - 2], (Change{Kind::ChildAdded, 1000, 1004, 2}));
  EXPECT_EQ(changes.back(), (Change{Kind::ChildAdded, 1002, 1003, 0}));
  EXPECT_NE(std::find(changes.begin(), changes.end(), Change{Kind::Role, 1002}), changes.end());
  EXPECT_NE(std::find(changes.begin(), changes.end(), Change{Kind::Name, 1003}), changes.end());
}

TEST(AtspiValue, TheNumberAtTheStartOfTheShownValue) {
  const std::vector<std::pair<std::optional<std::string>, double>> cases{
      {"12", 12},   {"0.5 %", 0.5},    {"-3°", -3},       {" 7 días", 7},
      {"2,5", 2.5}, {"sin número", 0}, {std::nullopt, 0}, {"", 0}};
  for (const auto& [text, v] : cases) EXPECT_DOUBLE_EQ(atspi::numeric_value(text), v) << text.value_or("(none)");
}

}  // namespace atspi_test
