#pragma once
// Pointer, wheel and keyboard input of the main window: the state of a press (pending click,
// long press, drag with its velocity samples, last tap), hover, focus, the text selection, the
// held key of the synthetic repeat, and the operations that turn window events into messages by
// hit testing the last frame's trees. Everything runs on the UI thread.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "glimra_compositor/hit.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_entrada/key.hpp"
#include "glimra_text/layout.hpp"
#include "glimra_text/typesetter.hpp"
#include "scene2d/brush.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_ui {

struct RuntimeState;
struct RenderCache;
class ErasedApp;

using Instant = winlayer::Clock::time_point;
using glimra_compositor::MsgBox;

struct DragSample {
  Instant time;
  double dx = 0, dy = 0;
};

inline constexpr std::size_t kDragSamples = 8;

struct DragState {
  enum class Kind : std::uint8_t { Plain, AtPoint, Velocity };
  std::optional<std::uint64_t> payload;
  std::vector<DragSample> samples;  // velocity kind only; the newest 8
  Kind kind = Kind::Plain;
  glimra_compositor::DragFn handler;
  float press_x = 0, press_y = 0;        // at-point kind: the press point in node coordinates
  double moved_x = 0, moved_y = 0;       // at-point kind: movement since the press
  std::pair<double, double> last{0, 0};  // pointer position at the press, then at each move
};

struct PendingClick {
  MsgBox msg;
  std::optional<Instant> deadline;
  std::pair<double, double> position{0, 0};
  bool released = false;
};

// A ready message, or a handler with the node-relative press point (and the node's size).
struct GestureResolved {
  MsgBox msg;
  glimra_compositor::PointFn handler;
  float x = 0, y = 0, w = 0, h = 0;
  MsgBox resolve() const { return handler ? (*handler)(x, y) : msg; }
};

struct PendingLongPress {
  GestureResolved gesture;
  Instant deadline;
  std::pair<double, double> position{0, 0};
};

struct LastTap {
  Instant time;
  std::pair<double, double> position{0, 0};
};

// Byte positions in the selectable node's text.
struct TextSelection {
  std::uint64_t key = 0;
  std::size_t anchor = 0, focus = 0;
  bool dragging = false;
  std::pair<std::size_t, std::size_t> range() const { return std::minmax(anchor, focus); }
};

// The key press that arms the synthetic repeat.
struct HeldKey {
  winlayer::KeyboardInput event;
  Instant deadline;
  bool armed = false;
};

// A node the pointer is over that carries an enter or leave message: its place in the tree
// (hit::enter_leave_nodes), whether it is in the overlay tree, and its leave message as last seen.
struct EnteredNode {
  std::uint64_t id = 0;
  bool overlay = false;
  MsgBox leave;
};

inline constexpr auto kRepeatDelay = std::chrono::milliseconds(600);
inline constexpr auto kRepeatInterval = std::chrono::milliseconds(40);
inline constexpr auto kDoubleTapWindow = std::chrono::milliseconds(400);
inline constexpr auto kLongPressDelay = std::chrono::milliseconds(500);

struct InputState {
  glimra_entrada::Modifiers modifiers;
  std::optional<std::uint64_t> focus;
  std::optional<std::size_t> hovered;  // into the active tree
  std::vector<EnteredNode> entered;    // outermost first
  std::optional<TextSelection> selection;
  std::optional<DragState> drag;
  std::optional<PendingClick> click;
  std::optional<PendingLongPress> long_press;
  std::optional<LastTap> last_tap;
  std::optional<std::pair<float, float>> pending_wheel;
  std::optional<HeldKey> held_key;
  bool system_repeat = false;
};

// Free helpers of the gesture code.
bool double_tap_qualifies(const std::optional<LastTap>& last, Instant now, double x, double y);
std::pair<float, float> compute_drag_velocity(const DragState& drag, Instant now);
// The handler's call for a pointer step of (dx, dy) while a drag lasts; a velocity drag keeps its
// last samples for the release.
glimra_compositor::MsgBox drag_moved_message(DragState& drag, float dx, float dy, Instant now);
// The handler's last call when the button comes up: finished, with the drag's own arguments.
glimra_compositor::MsgBox drag_finished_message(const DragState& drag, Instant now);
bool click_diag_enabled();
// A line delta gives (x, −y), a pixel delta (x/20, −y/20); reversed when the policy makes that
// kind of device natural. Non-finite components become 0.
std::pair<float, float> wheel_lines(const winlayer::MouseWheel& w, std::pair<bool, bool> natural);

// The logical key of a window-layer key.
glimra_entrada::LogicalKey tecla_de_evento(const winlayer::Key& key);
// A character key whose first character is `c` (ASCII letters in either case).
bool key_is_char(const glimra_entrada::LogicalKey& key, char c);

namespace eventloop {

// Lookups in the render cache (the overlay tree when there is one, else the main tree).
const glimra_compositor::Mounted& active_tree(const RenderCache& cache);
const glimra_layout::ComputedLayout& active_layout(const RenderCache& cache);

struct ClickHit {
  std::optional<std::uint64_t> payload;
  MsgBox on_click;
  glimra_compositor::DragFn drag, drag_at, drag_fling;
  glimra_compositor::PointFn click_at;
  std::optional<glimra_layout::LayoutRect> rect;
};
std::optional<ClickHit> lookup_click_hit(const glimra_compositor::Mounted& tree,
                                         const glimra_layout::ComputedLayout& layout, float x, float y);

struct SelectableHit {
  glimra_compositor::TextSpec text;
  std::uint64_t key = 0;
  glimra_layout::LayoutRect rect;
};
std::optional<SelectableHit> selectable_hit_from_cache(const RenderCache& cache, float x, float y);
std::optional<SelectableHit> selectable_by_key(const RenderCache& cache, std::uint64_t key);
std::optional<SelectableHit> selectable_node_in(const glimra_compositor::Mounted& tree,
                                                const glimra_layout::ComputedLayout& layout, std::uint64_t key);
glimra_text::Layout build_selectable_layout(glimra_text::Typesetter& ts, const glimra_compositor::TextSpec& text,
                                            float width);
// Where the painter puts the layout's top inside the node: centred vertically for alignment 1.
float text_top(const glimra_text::Layout& layout, const glimra_compositor::TextSpec& text,
               const glimra_layout::LayoutRect& rect);
// The text position (a character boundary) nearest to a point of the layout.
std::size_t text_position_at(const glimra_text::Layout& layout, float x, float y);
// The rectangles a selected byte range covers, line by line, in layout coordinates.
std::vector<glimra_layout::LayoutRect> selection_rects(const glimra_text::Layout& layout, std::size_t start,
                                                       std::size_t end);

// The pointer now at (x, y) over `tree`, the active tree (the overlay's when `overlay`): the
// leave messages of the nodes it has left, innermost first, then the enter messages of the nodes
// it has come over, outermost first; `entered` becomes the nodes it is over. A node stays entered
// while the pointer is over any of its descendants. While an overlay is shown the main tree's
// entries wait unchanged; once it is gone the overlay's are dropped without a message.
std::vector<MsgBox> pointer_crossings(std::vector<EnteredNode>& entered, const glimra_compositor::Mounted& tree,
                                      const glimra_layout::ComputedLayout& layout, float x, float y, bool overlay);

// Builds the render cache from the current model without painting.
void build_hit_cache(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop);
// The view and overlay of the current model mounted and laid out in the given trees; with
// `recycle` the main tree reuses the last frame's storage.
RenderCache build_render_cache(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop,
                               glimra_layout::LayoutTree& main_tree, glimra_layout::LayoutTree& overlay_tree,
                               bool recycle);

// Rgba 86, 148, 246, 80.
inline const scene2d::Color kSelectionColor = scene2d::Color::rgba8(86, 148, 246, 80);

// The frame's hover and drop target at the last pointer position (both none without one).
void hover_and_drop_for_frame(RuntimeState& s, std::optional<std::size_t>& main_hovered,
                              std::optional<std::size_t>& overlay_hovered, std::optional<std::size_t>& drop_target,
                              const glimra_compositor::Mounted& main, const glimra_layout::ComputedLayout& main_layout,
                              const glimra_compositor::Mounted* overlay,
                              const glimra_layout::ComputedLayout* overlay_layout);
// The selection highlight of the frame, into its scene.
void paint_selection(RuntimeState& s, scene2d::Scene& scene, const glimra_compositor::Mounted& main,
                     const glimra_layout::ComputedLayout& layout);

}  // namespace eventloop
}  // namespace glimra_ui
