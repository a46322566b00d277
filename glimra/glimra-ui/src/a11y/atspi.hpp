#pragma once
// The main window's tree as the desktop's accessibility bus (AT-SPI 2) sees it: role and state
// numbers, the published snapshot with its screen geometry, and the change events between two
// snapshots. Plain code, without the bus, so that the bus thread and the tests share it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra_ui/a11y.hpp"

namespace glimra_ui::a11y::atspi {

// The AT-SPI role a published role becomes, with its name (what GetRoleName answers).
struct RoleInfo {
  std::uint32_t number;
  std::string_view name;
};
RoleInfo role_info(Role r);
inline constexpr RoleInfo kApplicationRole{75, "application"};

// AT-SPI state bits (the position of each in the 64-bit state set).
enum class State : std::uint8_t {
  Active = 1,
  Checked = 4,
  Collapsed = 5,
  Editable = 7,
  Enabled = 8,
  Expandable = 9,
  Expanded = 10,
  Focusable = 11,
  Focused = 12,
  MultiLine = 17,
  Resizable = 21,
  Sensitive = 24,
  Showing = 25,
  SingleLine = 26,
  Visible = 30,
  Required = 33,
  Checkable = 41,
  ReadOnly = 43,
};
inline constexpr std::uint64_t bit(State s) { return std::uint64_t{1} << static_cast<unsigned>(s); }
// The name a state has in a StateChanged event ("focused", "checked", ...); empty for other bits.
std::string_view state_name(unsigned bit);

// The window's inner area on the screen, in physical pixels.
struct Geometry {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// x, y, width, height as AT-SPI's Component interface gives them.
struct Extents {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Extents&, const Extents&) = default;
};
enum class Coords : std::uint32_t { Screen = 0, Window = 1, Parent = 2 };
bool contains(const Extents& e, std::int32_t x, std::int32_t y);

// Nodes a click or focus request can reach, in the order the Action interface lists them.
std::vector<std::string_view> actions_of(const Node& n);
// Whether the node carries a number (the Value interface).
bool has_value_interface(const Node& n);
// The number of a value text ("12", "0.5 %", "-3°"); 0 when it starts with none.
double numeric_value(const std::optional<std::string>& text);

// One published tree: the update the runtime built, where the window was, and what the bus
// needs to answer about any node without walking the tree.
class Snapshot {
 public:
  Snapshot();  // the window alone, nowhere
  Snapshot(TreeUpdate tree, Geometry window);

  std::size_t size() const { return tree_.nodes.size(); }
  // The index of a node id; none for ids that name no node of this tree.
  std::optional<std::size_t> index_of(NodeId id) const;
  NodeId id(std::size_t i) const { return tree_.nodes[i].first; }
  const Node& node(std::size_t i) const { return tree_.nodes[i].second; }
  // The parent's index (none for the window, whose parent is the application) and the node's
  // place among its siblings.
  std::optional<std::size_t> parent(std::size_t i) const;
  std::int32_t index_in_parent(std::size_t i) const { return index_in_parent_[i]; }
  std::uint64_t states(std::size_t i) const { return states_[i]; }
  RoleInfo role(std::size_t i) const { return role_info(node(i).role); }
  NodeId focus() const { return tree_.focus; }
  const Geometry& window() const { return window_; }

  // Extents of node i in the given coordinates; the window's are its inner area.
  Extents extents(std::size_t i, Coords coords) const;
  // The last child of node i (in tree order) whose extents hold the point.
  std::optional<std::size_t> child_at(std::size_t i, std::int32_t x, std::int32_t y, Coords coords) const;

 private:
  TreeUpdate tree_;
  Geometry window_;
  std::vector<std::uint32_t> parent_;  // index + 1; 0 for none
  std::vector<std::int32_t> index_in_parent_;
  std::vector<std::uint64_t> states_;
};

// Window coordinates to screen coordinates: the one place where the window's position (and,
// once the window layer has one, its scale) enters.
Extents screen_extents(const Bounds& b, const Geometry& window);

// A change a screen reader is told about, on the node `source`.
struct Change {
  enum class Kind : std::uint8_t { ChildRemoved, ChildAdded, Name, Description, Value, Role, State, Bounds };
  Kind kind;
  NodeId source;
  NodeId child = 0;            // ChildRemoved, ChildAdded
  std::int32_t index = 0;      // ChildRemoved, ChildAdded: the place among the children
  unsigned state = 0;          // State: the bit
  bool on = false;             // State: set or cleared
  friend bool operator==(const Change&, const Change&) = default;
};

// What changed from `before` to `after`, in the order the events are sent: removed children
// (last first), then per node its name, description, value, role, states other than focus and
// bounds, then added children, then the focus leaving one node and reaching another. Equal trees
// give nothing; bounds are compared in window coordinates, so moving the window changes only the
// window's own bounds.
std::vector<Change> diff(const Snapshot& before, const Snapshot& after);

}  // namespace glimra_ui::a11y::atspi
