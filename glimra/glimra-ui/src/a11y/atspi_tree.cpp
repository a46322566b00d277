/*
 * Turns an accessibility tree into the answers an AT-SPI bridge gives: role and state names,
 * actions, numeric values and pixel extents. Snapshot wraps one TreeUpdate and its window
 * geometry. It works out each node's parent index, position among siblings and state bits once, so
 * later queries are lookups. Index 0 is the root, which stands for the window itself. diff
 * compares two snapshots by node id and yields child removals, then property and state changes,
 * then child additions, then focus moves.
 */
#include <algorithm>
#include <cmath>

#include "atspi.hpp"
#include "base/float_text.hpp"
#include "base/numeric.hpp"

namespace glimra_ui::a11y::atspi {

// Each role maps to a fixed numeric code and a name. GenericContainer, and any value outside the
// listed cases, falls through to panel. TextInput and MultilineTextInput share one code, so
// node_states adds the single-line or multi-line bit to tell them apart.
RoleInfo role_info(Role r) {
  switch (r) {
    case Role::Window: return {23, "frame"};
    case Role::Button: return {43, "push button"};
    case Role::TextInput: return {79, "entry"};
    case Role::Heading: return {83, "heading"};
    case Role::CheckBox: return {7, "check box"};
    case Role::Label: return {29, "label"};
    case Role::Link: return {88, "link"};
    case Role::MenuItem: return {35, "menu item"};
    case Role::Tab: return {37, "page tab"};
    case Role::Image: return {27, "image"};
    case Role::Slider: return {51, "slider"};
    case Role::Group: return {99, "grouping"};
    case Role::TabList: return {38, "page tab list"};
    case Role::Toolbar: return {63, "tool bar"};
    case Role::MenuBar: return {34, "menu bar"};
    case Role::Menu: return {33, "menu"};
    case Role::List: return {31, "list"};
    case Role::ListItem: return {32, "list item"};
    case Role::Tree: return {65, "tree"};
    case Role::TreeItem: return {91, "tree item"};
    case Role::Table: return {55, "table"};
    case Role::Row: return {90, "table row"};
    case Role::Cell: return {56, "table cell"};
    case Role::ColumnHeader: return {10, "column header"};
    case Role::ProgressIndicator: return {42, "progress bar"};
    case Role::Alert: return {2, "alert"};
    case Role::Status: return {54, "status bar"};
    case Role::Tooltip: return {64, "tool tip"};
    // The bus has no switch role: a two-state button is its nearest kin, checked when on.
    case Role::Switch: return {62, "toggle button"};
    case Role::Dialog: return {16, "dialog"};
    case Role::MultilineTextInput: return {79, "entry"};  // with the multi-line state
    case Role::Terminal: return {60, "terminal"};
    case Role::Splitter: return {53, "split pane"};
    case Role::GenericContainer: break;
  }
  return {39, "panel"};
}

// Takes a bit position, not a mask; a position with no State case yields an empty view.
std::string_view state_name(unsigned b) {
  switch (static_cast<State>(b)) {
    case State::Active: return "active";
    case State::Checked: return "checked";
    case State::Collapsed: return "collapsed";
    case State::Editable: return "editable";
    case State::Enabled: return "enabled";
    case State::Expandable: return "expandable";
    case State::Expanded: return "expanded";
    case State::Focusable: return "focusable";
    case State::Focused: return "focused";
    case State::MultiLine: return "multi-line";
    case State::Resizable: return "resizable";
    case State::Sensitive: return "sensitive";
    case State::Showing: return "showing";
    case State::SingleLine: return "single-line";
    case State::Visible: return "visible";
    case State::Required: return "required";
    case State::Checkable: return "checkable";
    case State::ReadOnly: return "read-only";
  }
  return {};
}

// Click, when present, always comes before focus.
std::vector<std::string_view> actions_of(const Node& n) {
  std::vector<std::string_view> a;
  if (n.click) a.emplace_back("click");
  if (n.focus) a.emplace_back("focus");
  return a;
}

// diff reports Value changes for these two roles alone.
bool has_value_interface(const Node& n) { return n.role == Role::Slider || n.role == Role::ProgressIndicator; }

// Reads the leading number of a text such as " -42,5 %". Spaces are skipped only before the first
// accepted character, a sign is taken only in first place, and a comma becomes a dot. The first
// other character ends the scan, giving "-42.5" and so -42.5. Missing text, a prefix that won't
// parse (such as "-" alone) or an infinite result all give 0.
double numeric_value(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::string lead;
  for (char c : *text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || ((c == '-' || c == '+') && lead.empty())) {
      lead.push_back(c == ',' ? '.' : c);
    } else if (!(lead.empty() && c == ' ')) {
      break;
    }
  }
  const auto v = base::parse_f64(lead);
  return v && std::isfinite(*v) ? *v : 0.0;
}

// Each edge is rounded before width and height are taken, so boxes that meet at 20.6 both end at
// 21, with neither gap nor overlap. For example, x0 10.4 and x1 20.6 give x 10 and width 11, then
// x 110 for a window at x 100.
Extents screen_extents(const Bounds& b, const Geometry& w) {
  const auto px = [](double v) { return base::saturating_cast<std::int32_t>(v); };
  const double x0 = std::round(b.x0), y0 = std::round(b.y0), x1 = std::round(b.x1), y1 = std::round(b.y1);
  return {px(w.x + x0), px(w.y + y0), px(x1 - x0), px(y1 - y0)};
}

// Half-open: the right and bottom edges lie outside, and a zero or negative size contains nothing.
// Sums are done in 64 bits so that x plus width cannot overflow.
bool contains(const Extents& e, std::int32_t x, std::int32_t y) {
  const std::int64_t px = x, py = y;
  return px >= e.x && py >= e.y && px < std::int64_t{e.x} + e.width && py < std::int64_t{e.y} + e.height;
}

namespace {

bool is_text_input(Role r) { return r == Role::TextInput || r == Role::MultilineTextInput; }

// Every node is visible; the caller decides showing from the node's extents. Toggled and expanded
// are optional, so a node without them gets neither the checkable nor the expandable bit.
std::uint64_t node_states(const Node& n, bool focused, bool showing) {
  std::uint64_t s = bit(State::Visible);
  if (showing) s |= bit(State::Showing);
  if (!n.disabled) s |= bit(State::Enabled) | bit(State::Sensitive);
  if (n.focus) s |= bit(State::Focusable);
  if (focused) s |= bit(State::Focused);
  if (n.toggled) s |= bit(State::Checkable) | (*n.toggled ? bit(State::Checked) : 0);
  if (n.expanded) s |= bit(State::Expandable) | bit(*n.expanded ? State::Expanded : State::Collapsed);
  if (n.read_only) s |= bit(State::ReadOnly);
  if (n.required) s |= bit(State::Required);
  if (is_text_input(n.role)) {
    s |= bit(n.role == Role::MultilineTextInput ? State::MultiLine : State::SingleLine);
    if (!n.read_only && !n.disabled) s |= bit(State::Editable);
  }
  return s;
}

// The root stands for the window, so its states are fixed rather than derived from a node.
constexpr std::uint64_t kWindowStates = bit(State::Visible) | bit(State::Showing) | bit(State::Enabled) |
                                        bit(State::Sensitive) | bit(State::Active) | bit(State::Resizable);

}  // namespace

// Delegates to the main constructor with an update built from empty inputs and a default geometry.
Snapshot::Snapshot() : Snapshot(build_tree_update({}, {}, std::nullopt, 0), Geometry{}) {}

Snapshot::Snapshot(TreeUpdate tree, Geometry window) : tree_(std::move(tree)), window_(window) {
  const std::size_t n = tree_.nodes.size();
  // parent_ holds the parent's index plus one so that 0 can mean no parent; parent() undoes the
  // shift.
  parent_.assign(n, 0);
  index_in_parent_.assign(n, 0);
  states_.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& node = tree_.nodes[i].second;
    // k counts every child id, even ids index_of cannot resolve, so index_in_parent_ matches the
    // position in the children list.
    std::int32_t k = 0;
    for (NodeId c : node.children) {
      if (auto j = index_of(c)) {
        // A child listed under several parents keeps the last one.
        parent_[*j] = static_cast<std::uint32_t>(i + 1);
        index_in_parent_[*j] = k;
      }
      ++k;
    }
    if (i == 0) {
      states_[i] = kWindowStates;
      continue;
    }
    // A node without bounds gets empty extents and is never showing. Showing needs a positive size
    // that overlaps the window rectangle: a box at x -50 with width 40 ends at -10 and is not
    // showing. The 64-bit copies keep x + width from overflowing.
    const Extents e = node.bounds ? extents(i, Coords::Window) : Extents{};
    const std::int64_t x = e.x, y = e.y;
    const bool showing =
        e.width > 0 && e.height > 0 && x < window_.width && y < window_.height && x + e.width > 0 && y + e.height > 0;
    states_[i] = node_states(node, tree_.nodes[i].first == tree_.focus, showing);
  }
}

std::optional<std::size_t> Snapshot::index_of(NodeId id) const {
  // The root first, then mounted node k as 1000 + k: the index follows from the id.
  std::size_t i = 0;
  if (id == kRootId) {
    i = 0;
  } else if (id >= kFirstNodeId && id - kFirstNodeId < tree_.nodes.size()) {
    i = static_cast<std::size_t>(id - kFirstNodeId) + 1;
  } else {
    return std::nullopt;
  }
  // This catches ids in range whose slot holds another node, and the case where the +1 puts the
  // index one past the end.
  if (i >= tree_.nodes.size() || tree_.nodes[i].first != id) return std::nullopt;
  return i;
}

// Expects i below size(); parent_ is indexed without a check.
std::optional<std::size_t> Snapshot::parent(std::size_t i) const {
  if (parent_[i] == 0) return std::nullopt;
  return parent_[i] - 1;
}

// The root covers the whole window. Screen adds the window origin and Window does not. Parent
// subtracts the parent's window-relative origin, so a node at 30,40 inside one at 10,10 gets
// 20,30. A node with no resolved parent keeps its window extents.
Extents Snapshot::extents(std::size_t i, Coords coords) const {
  const Bounds whole{0, 0, static_cast<double>(window_.width), static_cast<double>(window_.height)};
  const Bounds b = i == 0 ? whole : node(i).bounds.value_or(Bounds{});
  switch (coords) {
    case Coords::Screen: return screen_extents(b, window_);
    case Coords::Window: return screen_extents(b, Geometry{});
    case Coords::Parent: break;
  }
  if (i == 0) return screen_extents(b, window_);  // the application has no extents of its own
  const Extents own = extents(i, Coords::Window);
  const auto p = parent(i);
  if (!p) return own;
  const Extents of_parent = extents(*p, Coords::Window);
  return {own.x - of_parent.x, own.y - of_parent.y, own.width, own.height};
}

// x and y are read in the same coordinates as the children's extents. Every child is tested and
// the last one containing the point wins, so later siblings take precedence where they overlap.
std::optional<std::size_t> Snapshot::child_at(std::size_t i, std::int32_t x, std::int32_t y, Coords coords) const {
  std::optional<std::size_t> found;
  for (NodeId c : node(i).children) {
    const auto j = index_of(c);
    if (!j) continue;
    if (contains(extents(*j, coords), x, y)) found = j;
  }
  return found;
}

// Only nodes in after are visited. A node that is new, or one that is gone, shows up only as a
// child change of a parent present in both.
std::vector<Change> diff(const Snapshot& before, const Snapshot& after) {
  using Kind = Change::Kind;
  std::vector<Change> removed, changed, added, focus;
  constexpr std::uint64_t kFocused = bit(State::Focused);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const NodeId id = after.id(i);
    const auto j = before.index_of(id);
    if (!j) continue;  // a new node: its parent's added child
    const Node& a = after.node(i);
    const Node& b = before.node(*j);

    // Children by id: those of both lists keep their order, so removing the missing ones (last
    // first) and adding the new ones (first first) turns the old list into the new one.
    const auto& oc = b.children;
    const auto& nc = a.children;
    // binary_search needs both children lists sorted by id. For example, old 1,2,3 to new 1,3,4
    // gives removal of 2 at index 1, then addition of 4 at index 2.
    if (oc != nc) {
      for (std::size_t k = oc.size(); k-- > 0;)
        if (!std::binary_search(nc.begin(), nc.end(), oc[k]))
          removed.push_back({Kind::ChildRemoved, id, oc[k], static_cast<std::int32_t>(k)});
      for (std::size_t k = 0; k < nc.size(); ++k)
        if (!std::binary_search(oc.begin(), oc.end(), nc[k]))
          added.push_back({Kind::ChildAdded, id, nc[k], static_cast<std::int32_t>(k)});
    }

    if (a.label != b.label) changed.push_back({Kind::Name, id});
    if (a.description != b.description) changed.push_back({Kind::Description, id});
    if (a.value != b.value && has_value_interface(a)) changed.push_back({Kind::Value, id});
    if (a.role != b.role) changed.push_back({Kind::Role, id});
    const std::uint64_t sa = after.states(i), sb = before.states(*j);
    // Focus is masked out here and handled once below, so a focus move is not reported twice. Each
    // other flipped bit becomes one State change carrying its bit number and new value.
    if (const std::uint64_t d = (sa ^ sb) & ~kFocused) {
      for (unsigned s = 0; s < 64; ++s)
        if (d >> s & 1) changed.push_back({Kind::State, id, 0, 0, s, (sa >> s & 1) != 0});
    }
    // The root tracks the window geometry itself, while other nodes compare window-relative
    // extents. Moving only the window therefore changes only the root.
    const bool moved = i == 0 ? before.window() != after.window()
                              : after.extents(i, Coords::Window) != before.extents(*j, Coords::Window);
    if (moved) changed.push_back({Kind::Bounds, id});
  }
  // The focus: the old node loses it (when it is still there), then the new one gains it.
  const NodeId fb = before.focus(), fa = after.focus();
  const auto focused = [&](const Snapshot& s, NodeId id) {
    const auto i = s.index_of(id);
    return i && (s.states(*i) & kFocused) != 0;
  };
  // The loss is sent only if the old node still exists and is no longer focused. The gain is sent
  // only if the new node is focused now and was not focused before.
  if (fb != fa || focused(before, fb) != focused(after, fa)) {
    if (focused(before, fb) && after.index_of(fb) && !focused(after, fb))
      focus.push_back({Kind::State, fb, 0, 0, static_cast<unsigned>(State::Focused), false});
    if (focused(after, fa) && !(before.index_of(fa) && focused(before, fa)))
      focus.push_back({Kind::State, fa, 0, 0, static_cast<unsigned>(State::Focused), true});
  }
  std::vector<Change> out;
  out.reserve(removed.size() + changed.size() + added.size() + focus.size());
  // Removals come first, then changes, then additions, then focus events.
  for (auto* part : {&removed, &changed, &added, &focus}) out.insert(out.end(), part->begin(), part->end());
  return out;
}

}  // namespace glimra_ui::a11y::atspi
