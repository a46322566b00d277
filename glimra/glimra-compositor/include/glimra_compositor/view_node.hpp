#pragma once
// The non-template View: every field of a declarative node with messages erased into MsgBox.
// `View<Msg>` (view.hpp) is a typed face over it; mounting, layout and painting work on this.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/msg_box.hpp"
#include "glimra_layout/layout.hpp"
#include "glimra_layout/style.hpp"
#include "glimra_text/typesetter.hpp"
#include "scene2d/brush.hpp"
#include "scene2d/geometry.hpp"
#include "scene2d/scene.hpp"

namespace gpu {
class Device;
class Queue;
class CommandEncoder;
class TextureView;
}  // namespace gpu

namespace glimra_compositor {

using Color = scene2d::Color;
using glimra_layout::LayoutRect;

// A reference-counted, immutable callable: copies are cheap, captures may be move-only, and the
// callable is released with its last holder.
template <class Sig>
struct SharedFnOf;
template <class R, class... A>
struct SharedFnOf<R(A...)> {
  using type = std::shared_ptr<const std::move_only_function<R(A...) const>>;
};
template <class Sig>
using Shared = typename SharedFnOf<Sig>::type;

template <class Sig, class F>
Shared<Sig> make_shared_fn(F f) {
  return std::make_shared<typename Shared<Sig>::element_type>(std::move(f));
}

using SharedStr = std::shared_ptr<const std::string>;
inline SharedStr shared_str(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

struct ViewNode;

// What a GPU painter is handed; the compositor only stores and forwards it.
struct GpuPaintArgs {
  gpu::Device& device;
  gpu::Queue& queue;
  gpu::CommandEncoder& encoder;
  const gpu::TextureView& target;
  LayoutRect rect;                      // in the target's pixels
  std::uint32_t width = 0, height = 0;  // of the target
  float scale = 1;                      // target pixels per layout pixel
};

enum class GesturePhase : std::uint8_t { Started, Moved, Ended, Cancelled };

using PaintFn = Shared<void(scene2d::Scene&, glimra_text::Typesetter&, LayoutRect)>;
using GpuPaintFn = Shared<void(const GpuPaintArgs&)>;
using PointFn = Shared<MsgBox(float x, float y)>;
using RectFn = Shared<MsgBox(LayoutRect)>;
using MoveFn = Shared<MsgBox(float x, float y, float width, float height)>;
using DragFn = Shared<MsgBox(bool finished, float x, float y)>;
using DropFn = Shared<MsgBox(std::uint64_t payload)>;
using ScrollFn = Shared<MsgBox(float dx, float dy)>;
// The message, and the part of (dx, dy) not taken, passed on to the next ancestor.
using ScrollTakeFn = Shared<std::pair<MsgBox, std::array<float, 2>>(float dx, float dy)>;
using GestureFn = Shared<MsgBox(GesturePhase, float amount, float x, float y)>;
using LayoutBuildFn = Shared<ViewNode(float width, float height)>;
using MemoBuildFn = Shared<ViewNode()>;

struct TextRun {
  std::size_t start = 0, end = 0;
  Color color;
  bool operator==(const TextRun&) const = default;
};

struct TextSpec {
  std::optional<std::size_t> max_lines;
  std::string text;
  std::string features;
  std::string variations;
  std::optional<std::string> family;
  std::optional<std::vector<TextRun>> runs;
  std::optional<std::vector<glimra_text::TextSpan>> spans;
  Color color;
  float size = 14.0f;
  float weight = 400.0f;
  float line_height = 1.2f;
  float letter_spacing = 0.0f;
  float word_spacing = 0.0f;
  float stretch = 100.0f;
  bool italic = false;
  bool ellipsis = false;
  bool underline = false;
  bool strikethrough = false;
  bool no_wrap = false;
  bool break_anywhere = false;
  std::uint8_t align = 1;
  // Spans are present when the list is given and not empty (an empty list styles nothing).
  bool has_spans() const;
};

namespace semantics {

enum class Role : std::uint8_t {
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
  GenericContainer
};

struct SemanticsSpec {
  SharedStr label;
  SharedStr description;
  SharedStr value;
  Role role = Role::GenericContainer;
  std::optional<bool> checked;
  std::optional<bool> pressed;
  std::optional<bool> expanded;
  std::optional<bool> disabled;
  std::optional<bool> read_only;
  std::optional<bool> required;
};

}  // namespace semantics

enum class CursorShape : std::uint8_t {
  Default,
  Pointer,
  Text,
  Crosshair,
  Move,
  Grab,
  Grabbing,
  NotAllowed,
  Wait,
  Progress,
  Help,
  ColResize,
  RowResize,
  EwResize,
  NsResize,
  NeswResize,
  NwseResize,
  ZoomIn,
  ZoomOut
};

struct Shadow {
  Color color;
  double blur = 0, offset_x = 0, offset_y = 0, spread = 0;
};
enum class ShadowKind : std::uint8_t { Outer, Inner };
struct ShadowLayer {
  ShadowKind kind = ShadowKind::Outer;
  Color color;
  double blur = 0, offset_x = 0, offset_y = 0, spread = 0;
};

// A GPU pass over the node's rectangle once the scene is on the frame: a blur, or a colour matrix
// of four rows of four coefficients and an offset. An empty entry does nothing.
struct Effect {
  enum class Kind : std::uint8_t { None, Blur, ColorFilter };
  Kind kind = Kind::None;
  float radius = 0;
  std::array<float, 20> matrix{};

  // A negative or NaN radius is no blur.
  static Effect blur(float radius);
  static Effect color_filter(const std::array<float, 16>& m, const std::array<float, 4>& bias);
};

struct Sticky {
  std::optional<float> top, right, bottom, left;
};

// Top, right, bottom, left.
using Insets = std::array<float, 4>;

// A length: pixels plus a percentage of the clip box's width (x) or height (y).
struct ClipLength {
  float px = 0, pct = 0;
};
// Kinds: 0 length, 1 closest side, 2 farthest side, 3 closest side on its own axis, 4 farthest
// side on its own axis.
struct ShapeRadius {
  std::uint8_t kind = 0;
  float px = 0, pct_width = 0, pct_height = 0, pct_diagonal = 0;
};
struct ClipEllipse {
  ClipLength cx, cy;
  ShapeRadius rx, ry;
};
struct PolygonPoint {
  float x_px = 0, x_pct = 0, y_px = 0, y_pct = 0;
};
struct ClipPolygon {
  scene2d::Fill rule = scene2d::Fill::NonZero;
  std::vector<PolygonPoint> points;
};
struct ClipSvg {
  scene2d::Fill rule = scene2d::Fill::NonZero;
  std::string data;
};

enum class MaskCompose : std::uint8_t { Add, Subtract, Intersect, Exclude };
struct MaskLayer {
  scene2d::Image image;
  MaskCompose compose = MaskCompose::Add;
};
struct MaskPosition {
  enum class Kind : std::uint8_t { None, Pixels, Percent };
  Kind kind = Kind::None;
  float value = 0;
};
struct MaskLength {
  enum class Kind : std::uint8_t { Auto, Pixels, Percent };
  Kind kind = Kind::Auto;
  float value = 0;
};
struct MaskSize {
  enum class Kind : std::uint8_t { Natural, Cover, Contain, Explicit };
  Kind kind = Kind::Natural;
  MaskLength width, height;  // Explicit
};
struct MaskPlacement {
  std::optional<Insets> clip_insets;
  std::optional<Insets> origin_insets;
  MaskPosition position_x, position_y;
  MaskSize size;
  bool repeat_x = false, repeat_y = false;
  bool alpha_mode = false;  // false: luminance masks
};

using Easing = float (*)(float);

// A keyed enter, exit and content-change animation; a null easing is linear.
struct AnimSpec {
  std::uint64_t key = 0;
  bool enter = false;
  std::optional<scene2d::Affine> from_transform;  // where the node starts when it enters or changes version
  std::optional<std::uint64_t> version;           // a different value starts a content transition
  bool exit = false;                              // the last picture leaves as a ghost
  std::optional<scene2d::Affine> exit_transform;  // where the ghost moves to
  std::uint32_t duration_ms = 0;
  Easing easing = nullptr;
  bool fade_on_change = false;  // a content transition fades the new content in
  bool under = false;           // the ghost of a present node is drawn beneath it
  bool hold = false;            // the ghost stays opaque until its duration ends
};
struct SizeAnimSpec {
  std::uint64_t key = 0;
  Easing easing = nullptr;
  std::uint32_t duration_ms = 0;
};
struct HeroSpec {
  std::uint64_t key = 0;
  Easing easing = nullptr;
  std::uint32_t duration_ms = 0;
};
struct RippleSpec {
  Color color;
  std::uint64_t key = 0;
  std::uint32_t duration_ms = 0;
};

struct MemoNode {
  std::uint64_t key = 0;
  std::uint64_t version = 0;
  MemoBuildFn build;
};

struct IntrinsicSize {
  float width = 0, height = 0;
  bool operator==(const IntrinsicSize&) const = default;
};

// Attributes few nodes use, boxed so that plain nodes stay small.
struct ViewRare {
  // What painting and the repaint cache read, first and together: a cached frame's walk over a
  // node's record then touches few cache lines.
  GpuPaintFn gpu_painter;
  // What the GPU painter's output depends on, as the view computes it: with the same key and
  // rectangle it draws the same pixels. None: unknown, it draws anew in every frame.
  std::optional<std::uint64_t> gpu_key;
  PaintFn over_painter;
  std::vector<ShadowLayer> shadows;
  std::uint8_t image_fit = 4;  // 1 cover, 2 stretch, 3 natural size centred, otherwise contain
  std::optional<scene2d::BlendMode> blend;
  std::optional<std::pair<Color, double>> border;       // colour, width
  std::optional<scene2d::Image> image;
  std::optional<scene2d::Image> mask_image;
  std::optional<Insets> clip_inset;
  std::optional<Insets> clip_margin;
  std::optional<std::pair<double, double>> translate_frac;
  std::optional<std::uint64_t> repaint_boundary;
  std::optional<HeroSpec> hero;
  std::optional<Sticky> sticky;
  std::optional<std::array<double, 4>> radius_corners;  // top-left, top-right, bottom-right, bottom-left
  std::optional<std::array<double, 4>> transform_origin;  // offset x, offset y, fraction x, fraction y
  std::optional<ClipPolygon> clip_polygon;
  std::optional<RippleSpec> ripple;
  std::optional<ClipSvg> clip_svg;
  std::optional<Shadow> shadow;
  std::optional<scene2d::Affine> transform;
  std::optional<ClipEllipse> clip_ellipse;
  std::optional<scene2d::Gradient> gradient;            // in unit coordinates of the node box
  std::optional<AnimSpec> anim;
  MsgBox on_right_click, on_middle_click, on_pointer_enter, on_pointer_leave, on_double_tap, on_long_press;
  PointFn on_click_at;
  RectFn on_press_rect;
  PointFn on_right_click_at;
  PointFn on_right_click_screen;
  MoveFn on_pointer_move;
  PointFn on_double_tap_at;
  PointFn on_long_press_at;
  bool double_tap_exclusive = false;
  DragFn on_drag, on_drag_at, on_drag_fling;
  std::optional<std::uint64_t> drag_payload;
  DropFn on_drop;
  std::optional<Color> drop_hover_fill;
  ScrollFn on_scroll;
  ScrollTakeFn on_scroll_take;
  GestureFn on_scale, on_rotate;
  std::optional<std::uint64_t> focus_id;
  std::optional<std::uint64_t> selectable_id;
  std::optional<std::string> tooltip;
  std::optional<CursorShape> cursor;
  std::optional<float> backdrop_blur;
  std::vector<Effect> effects;
  std::vector<MaskLayer> masks;
  std::optional<MaskPlacement> mask_placement;
  std::optional<IntrinsicSize> intrinsic_size;
  std::optional<SizeAnimSpec> size_anim;
  std::optional<MemoNode> memo;
  LayoutBuildFn layout_builder;
};

// The fields shared by a View and a mounted node.
struct NodeCommon {
  std::unique_ptr<TextSpec> text;
  MsgBox on_click;
  PaintFn paint;
  std::optional<float> opacity;
  std::unique_ptr<semantics::SemanticsSpec> semantics;
  double radius = 0;
  std::unique_ptr<ViewRare> rare;
  std::optional<Color> background;
  std::optional<Color> hover_fill;
  bool over_layer = false;
  bool clip = false;

  // The rare record, created with its defaults when absent.
  ViewRare& rare_mut();
  // The rare record, or one with every default when absent.
  const ViewRare& rare_or_default() const;
  semantics::SemanticsSpec& semantics_mut();
};

struct ViewNode : NodeCommon {
  glimra_layout::Style style;
  std::vector<ViewNode> children;

  // The builder effects, once, for every View<Msg>.
  void set_text(std::string t, float size, Color c, std::uint8_t align);
  void set_ellipsis(std::size_t lines);
  void set_backdrop_blur(float radius);
  void set_effects(std::vector<Effect> effects);
  void set_border(double width, Color c);
  void set_radius_corners(double tl, double tr, double br, double bl);
  void set_tooltip(std::string t);
};

}  // namespace glimra_compositor
