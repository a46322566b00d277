#pragma once
// The accessibility tree of the main window: node types, the tree update built from the last
// mounted tree, and the adapters that publish it. The program's adapter speaks to the desktop's
// accessibility bus (a11y_bus.hpp); the RecordingAdapter keeps the last update and is active only
// when a test activates it. Either sends its requests back through the event loop's user-event
// channel.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/function_ref.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_ui/handle.hpp"

namespace glimra_ui::a11y {

using NodeId = std::uint64_t;

inline constexpr NodeId kRootId = 1;
inline constexpr NodeId kFirstNodeId = 1000;  // mounted node i is 1000 + i

enum class Role : std::uint8_t {
  Window,
  Button,
  TextInput,
  Heading,
  CheckBox,
  Label,
  Link,
  MenuItem,
  Tab,
  Image,
  Slider,
  Group,
  TabList,
  Toolbar,
  MenuBar,
  Menu,
  List,
  ListItem,
  Tree,
  TreeItem,
  Table,
  Row,
  Cell,
  ColumnHeader,
  ProgressIndicator,
  Alert,
  Status,
  Tooltip,
  Switch,
  Dialog,
  MultilineTextInput,
  Terminal,
  Splitter,
  GenericContainer,
};

// What an assistive technology can ask of a node; the runtime answers Click and Focus.
enum class Action : std::uint8_t {
  Click,
  Focus,
  Blur,
  Collapse,
  Expand,
  Increment,
  Decrement,
  SetValue,
  ScrollIntoView,
  ShowContextMenu,
};

struct Bounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Node {
  Role role = Role::GenericContainer;
  std::optional<Bounds> bounds;
  std::optional<std::string> label, description, value;
  std::optional<bool> toggled, expanded;
  bool disabled = false, read_only = false, required = false;
  bool click = false, focus = false;  // the actions offered
  std::vector<NodeId> children;
};

struct TreeInfo {
  NodeId root = kRootId;
  std::optional<std::string> toolkit_name, toolkit_version;
};

struct TreeUpdate {
  std::vector<std::pair<NodeId, Node>> nodes;  // root first, then the mounted nodes in tree order
  std::optional<TreeInfo> tree;
  std::uint64_t tree_id = 0;  // the main window's id: its only tree
  NodeId focus = kRootId;
};

// The published role of a semantics role (the same order, shifted past Window).
Role role_of(glimra_compositor::semantics::Role r);
void apply_semantics(Node& node, const glimra_compositor::semantics::SemanticsSpec& spec);
// The node a click on `index` acts on: itself when it has a click of its own; for a node with a
// non-generic role, its one clickable descendant without a role of its own (none when there are
// none or several).
std::optional<std::size_t> click_target(const std::vector<glimra_compositor::MountedNode>& tree, std::size_t index);
// The whole tree of the main view; `focus_key` is the runtime's focus.
TreeUpdate build_tree_update(const glimra_compositor::Mounted& tree, const glimra_layout::ComputedLayout& layout,
                             std::optional<std::uint64_t> focus_key, std::uint64_t tree_id);

class Adapter {
 public:
  virtual ~Adapter() = default;
  // Calls `build` and publishes its tree, only while an assistive technology is connected.
  virtual void update_if_active(base::FunctionRef<TreeUpdate()> build) = 0;
};

// Makes the main window's adapter, with the loop's proxy, before the window is first shown.
using AdapterMaker = std::unique_ptr<Adapter> (*)(HandleCore proxy, const std::shared_ptr<winlayer::Window>& window);

class RecordingAdapter final : public Adapter {
 public:
  RecordingAdapter(HandleCore proxy, std::uint64_t window) : proxy_(std::move(proxy)), window_(window) {}

  void update_if_active(base::FunctionRef<TreeUpdate()> build) override;

  // What a connecting assistive technology does: become active and ask for the initial tree.
  void activate();
  // Disconnecting: inactive, and the runtime is told.
  void deactivate();
  // An action request on a node, as the platform would send it.
  void request_action(NodeId target, Action action, std::optional<std::string> data = std::nullopt);

  bool active() const { return active_; }
  const std::optional<TreeUpdate>& last() const { return last_; }
  int updates() const { return updates_; }

 private:
  HandleCore proxy_;
  std::uint64_t window_;
  bool active_ = false;
  std::optional<TreeUpdate> last_;
  int updates_ = 0;
};

}  // namespace glimra_ui::a11y
