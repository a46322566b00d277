/*
 * Turns the mounted view tree into an accessibility tree update, and carries a recording adapter's
 * requests to the event loop. The mounted nodes form a flat list in which each node's descendants
 * follow it, up to its subtree_end. build_tree_update walks that list once and gives node i the id
 * kFirstNodeId + i, under a Window root at kRootId. It uses role_of and apply_semantics for role
 * and state, and click_target to decide whether a click can be routed. RecordingAdapter stores a
 * tree only while active, and posts user_event::Accessibility requests through its proxy.
 */
#include "glimra_ui/a11y.hpp"

#include <algorithm>

#include "../enum_names.hpp"
#include "glimra_ui/user_event.hpp"

namespace glimra_ui::a11y {

namespace sem = glimra_compositor::semantics;
using glimra_compositor::MountedNode;

namespace {

// Each semantic role as the accessibility role of the same name; Window, which no view can take,
// is the root's alone.
constexpr Role accessible_role(sem::Role r) {
  switch (r) {
    case sem::Role::Button: return Role::Button;
    case sem::Role::TextInput: return Role::TextInput;
    case sem::Role::Heading: return Role::Heading;
    case sem::Role::CheckBox: return Role::CheckBox;
    case sem::Role::Label: return Role::Label;
    case sem::Role::Link: return Role::Link;
    case sem::Role::MenuItem: return Role::MenuItem;
    case sem::Role::Tab: return Role::Tab;
    case sem::Role::Image: return Role::Image;
    case sem::Role::Slider: return Role::Slider;
    case sem::Role::Group: return Role::Group;
    case sem::Role::TabList: return Role::TabList;
    case sem::Role::Toolbar: return Role::Toolbar;
    case sem::Role::MenuBar: return Role::MenuBar;
    case sem::Role::Menu: return Role::Menu;
    case sem::Role::List: return Role::List;
    case sem::Role::ListItem: return Role::ListItem;
    case sem::Role::Tree: return Role::Tree;
    case sem::Role::TreeItem: return Role::TreeItem;
    case sem::Role::Table: return Role::Table;
    case sem::Role::Row: return Role::Row;
    case sem::Role::Cell: return Role::Cell;
    case sem::Role::ColumnHeader: return Role::ColumnHeader;
    case sem::Role::ProgressIndicator: return Role::ProgressIndicator;
    case sem::Role::Alert: return Role::Alert;
    case sem::Role::Status: return Role::Status;
    case sem::Role::Tooltip: return Role::Tooltip;
    case sem::Role::Switch: return Role::Switch;
    case sem::Role::Dialog: return Role::Dialog;
    case sem::Role::MultilineTextInput: return Role::MultilineTextInput;
    case sem::Role::Terminal: return Role::Terminal;
    case sem::Role::Splitter: return Role::Splitter;
    case sem::Role::GenericContainer: return Role::GenericContainer;
  }
  // Only reached for a value outside the enumerators, because every listed case returns.
  return Role::GenericContainer;  // a value outside the list
}

// A role added to, or removed from, either list must be mapped here first.
static_assert(enum_names::count<sem::Role>() == 33);
static_assert(enum_names::count<Role>() == 33 + 1);
static_assert(enum_names::maps_by_name<sem::Role, accessible_role>());
static_assert(enum_names::name_of<Role{}>() == "Window");

}  // namespace

Role role_of(sem::Role r) { return accessible_role(r); }

// Copies only what the spec sets. The disabled, read-only and required flags can only be raised
// here, so a flag already true on the node stays true even when the spec says false.
void apply_semantics(Node& node, const sem::SemanticsSpec& spec) {
  if (spec.label) node.label = *spec.label;
  if (spec.description) node.description = *spec.description;
  if (spec.value) node.value = *spec.value;
  // Checked wins over pressed, even when checked is false.
  if (spec.checked) {
    // The whole optional is copied, so checked=false with pressed=true leaves toggled holding
    // false.
    node.toggled = spec.checked;
  } else if (spec.pressed) {
    node.toggled = spec.pressed;
  }
  if (spec.expanded) node.expanded = spec.expanded;
  // An explicit false leaves the node's flag as it was.
  if (spec.disabled.value_or(false)) node.disabled = true;
  if (spec.read_only.value_or(false)) node.read_only = true;
  if (spec.required.value_or(false)) node.required = true;
}

namespace {

// A node counts as clickable with either a plain click handler or a positional one.
bool clickable(const MountedNode& n) { return static_cast<bool>(n.on_click) || static_cast<bool>(n.r().on_click_at); }

// GenericContainer is treated like no semantics at all, so such a node never forwards a click to a
// descendant.
bool has_role(const MountedNode& n) { return n.semantics && n.semantics->role != sem::Role::GenericContainer; }

}  // namespace

// Returns the node itself when it is clickable. For a node with a role, it returns the one
// clickable descendant that has no role of its own. It returns none for a node without a role, and
// when there are zero or several such descendants. Example: a button with no handler and one
// clickable label gives the label's index; two clickable labels give none.
std::optional<std::size_t> click_target(const std::vector<MountedNode>& tree, std::size_t index) {
  if (index >= tree.size()) return std::nullopt;
  const MountedNode& n = tree[index];
  if (clickable(n)) return index;
  if (!has_role(n)) return std::nullopt;
  // Bounds the scan by the vector size even if subtree_end reaches past it.
  const std::size_t end = std::min(n.subtree_end, tree.size());
  std::optional<std::size_t> found;
  for (std::size_t j = index + 1; j < end; ++j) {
    // Descendants with a role of their own are no candidates; their descendants still are.
    if (has_role(tree[j]) || !clickable(tree[j])) continue;
    if (found) return std::nullopt;
    found = j;
  }
  return found;
}

TreeUpdate build_tree_update(const glimra_compositor::Mounted& tree, const glimra_layout::ComputedLayout& layout,
                             std::optional<std::uint64_t> focus_key, std::uint64_t tree_id) {
  const auto& nodes = tree.nodes;
  TreeUpdate u;
  u.tree = TreeInfo{};
  u.tree_id = tree_id;
  u.nodes.reserve(nodes.size() + 1);

  Node root;
  root.role = Role::Window;
  root.label = "Glimra";
  if (!nodes.empty()) root.children.push_back(kFirstNodeId);
  u.nodes.emplace_back(kRootId, std::move(root));

  std::optional<std::size_t> focused;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MountedNode& n = nodes[i];
    const auto& rare = n.r();
    // The first node carrying the focus key wins; later nodes with the same focus id are ignored.
    if (focus_key && !focused && rare.focus_id == focus_key) focused = i;

    Node a;
    if (auto r = layout.get(n.layout_node)) {
      // Bounds are stored as corners, widened to double before adding the size: x=10 with width=5
      // gives 10 to 15. A node with no layout rect keeps default bounds.
      a.bounds = Bounds{r->x, r->y, static_cast<double>(r->x) + r->width, static_cast<double>(r->y) + r->height};
    }
    if (n.semantics) {
      a.role = role_of(n.semantics->role);
      apply_semantics(a, *n.semantics);
      // The name comes from the semantic label, else the node's text, else its tooltip.
      if (!a.label) {
        if (n.text) {
          a.label = n.text->text;
        } else if (rare.tooltip) {
          a.label = *rare.tooltip;
        }
      }
    } else if (n.text) {
      a.label = n.text->text;  // a tooltip alone names nothing
    }
    a.focus = rare.focus_id.has_value();
    a.click = click_target(nodes, i).has_value();
    const std::size_t end = std::min(n.subtree_end, nodes.size());
    // Each step jumps past the child's whole subtree, so only direct children are listed. The max
    // keeps the loop moving if a subtree_end is not past c. Example: node 0 ends at 4, node 1 ends
    // at 3, node 3 ends at 4: the children of node 0 are nodes 1 and 3.
    for (std::size_t c = i + 1; c < end; c = std::max(nodes[c].subtree_end, c + 1))
      a.children.push_back(kFirstNodeId + c);
    u.nodes.emplace_back(kFirstNodeId + i, std::move(a));
  }
  // With no focus key, or no node carrying it, focus rests on the root.
  u.focus = focused ? kFirstNodeId + *focused : kRootId;
  return u;
}

// The builder is only invoked while active, so an inactive adapter costs no tree build. updates_
// counts the trees stored.
void RecordingAdapter::update_if_active(base::FunctionRef<TreeUpdate()> build) {
  if (!active_) return;
  last_ = build();
  ++updates_;
}

// Posts an InitialTree request for this window through the proxy, asking the runtime for a first
// tree.
void RecordingAdapter::activate() {
  active_ = true;
  user_event::Accessibility e;
  e.window = window_;
  e.kind = user_event::Accessibility::Kind::InitialTree;
  proxy_.send(std::move(e));
}

void RecordingAdapter::deactivate() {
  active_ = false;
  user_event::Accessibility e;
  e.window = window_;
  e.kind = user_event::Accessibility::Kind::Deactivated;
  proxy_.send(std::move(e));
}

void RecordingAdapter::request_action(NodeId target, Action action, std::optional<std::string> data) {
  user_event::Accessibility e;
  e.window = window_;
  e.kind = user_event::Accessibility::Kind::Action;
  e.action = static_cast<std::uint8_t>(action);
  e.target = target;
  e.data = std::move(data);
  proxy_.send(std::move(e));
}

}  // namespace glimra_ui::a11y
