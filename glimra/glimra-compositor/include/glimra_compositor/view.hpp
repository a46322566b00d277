#pragma once
// View<Msg>: the declarative node every screen is written in. A typed face over ViewNode: each
// builder forwards to ViewNode in one line, so the exact effects live once, in view_node.cpp.
//
// Views are move-only and consumed by mounting. Builders exist in a `&&` form (chains on
// temporaries) and a `&` form (named variables). Write `View<M> v = View<M>{}.text(…);` — binding
// the chain to `auto&&` would dangle.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "glimra_compositor/view_node.hpp"

namespace glimra_compositor {

// Both forms of one builder: `params` is the parenthesised parameter list, the rest the body.
#define GLIMRA_VIEW_BUILDER(name, params, ...) \
  View& name params& {                         \
    __VA_ARGS__;                               \
    return *this;                              \
  }                                            \
  [[nodiscard]] View&& name params&& {         \
    __VA_ARGS__;                               \
    return std::move(*this);                   \
  }
// The same for a builder that takes a callable of any type F.
#define GLIMRA_VIEW_BUILDER_F(name, params, ...) \
  template <class F>                             \
  View& name params& {                           \
    __VA_ARGS__;                                 \
    return *this;                                \
  }                                              \
  template <class F>                             \
  [[nodiscard]] View&& name params&& {           \
    __VA_ARGS__;                                 \
    return std::move(*this);                     \
  }

template <class Msg>
class View {
  static_assert(std::is_copy_constructible_v<Msg>, "the toolkit clones messages when they fire");
  static_assert(std::is_move_constructible_v<Msg>, "messages travel between threads by move");

 public:
  View() = default;
  View(View&&) noexcept = default;
  View& operator=(View&&) noexcept = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  explicit View(ViewNode n) : n_(std::move(n)) {}

  // The fields callers set directly.
  ViewNode& node() { return n_; }
  const ViewNode& node() const { return n_; }
  glimra_layout::Style& style() { return n_.style; }
  std::optional<Color>& background() { return n_.background; }
  std::optional<Color>& hover_fill() { return n_.hover_fill; }
  double& radius() { return n_.radius; }
  std::optional<float>& opacity() { return n_.opacity; }
  bool& over_layer() { return n_.over_layer; }
  bool& clip() { return n_.clip; }
  ViewRare& rare() { return n_.rare_mut(); }
  TextSpec* text_spec() { return n_.text.get(); }
  semantics::SemanticsSpec& semantics() { return n_.semantics_mut(); }

  ViewNode into_node() && { return std::move(n_); }

  GLIMRA_VIEW_BUILDER(text, (std::string t, float size, Color c), n_.set_text(std::move(t), size, c, 1))
  GLIMRA_VIEW_BUILDER(text_aligned, (std::string t, float size, Color c, std::uint8_t align),
                      n_.set_text(std::move(t), size, c, align))
  GLIMRA_VIEW_BUILDER(ellipsis, (std::size_t lines), n_.set_ellipsis(lines))
  GLIMRA_VIEW_BUILDER(children, (std::vector<View> kids), set_children(std::move(kids)))
  GLIMRA_VIEW_BUILDER(child, (View kid), n_.children.push_back(std::move(kid).into_node()))
  GLIMRA_VIEW_BUILDER(style, (glimra_layout::Style s), n_.style = std::move(s))
  GLIMRA_VIEW_BUILDER(background, (Color c), n_.background = c)
  GLIMRA_VIEW_BUILDER(radius, (double r), n_.radius = r)
  GLIMRA_VIEW_BUILDER(on_click, (Msg m), n_.on_click = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(on_right_click, (Msg m), n_.rare_mut().on_right_click = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(on_middle_click, (Msg m), n_.rare_mut().on_middle_click = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(on_pointer_enter, (Msg m), n_.rare_mut().on_pointer_enter = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(on_pointer_leave, (Msg m), n_.rare_mut().on_pointer_leave = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(on_double_tap, (Msg m), n_.rare_mut().on_double_tap = MsgBox::of(std::move(m)))
  GLIMRA_VIEW_BUILDER(double_tap_exclusive, (), n_.rare_mut().double_tap_exclusive = true)
  GLIMRA_VIEW_BUILDER(drag_payload, (std::uint64_t p), n_.rare_mut().drag_payload = p)
  GLIMRA_VIEW_BUILDER(drop_hover_fill, (Color c), n_.rare_mut().drop_hover_fill = c)
  GLIMRA_VIEW_BUILDER(tooltip, (std::string t), n_.set_tooltip(std::move(t)))
  GLIMRA_VIEW_BUILDER(cursor, (CursorShape c), n_.rare_mut().cursor = c)
  GLIMRA_VIEW_BUILDER(border, (double width, Color c), n_.set_border(width, c))
  GLIMRA_VIEW_BUILDER(radius_corners, (double tl, double tr, double br, double bl),
                      n_.set_radius_corners(tl, tr, br, bl))
  GLIMRA_VIEW_BUILDER(backdrop_blur, (float r), n_.set_backdrop_blur(r))
  GLIMRA_VIEW_BUILDER(effects, (std::vector<Effect> e), n_.set_effects(std::move(e)))
  GLIMRA_VIEW_BUILDER(role, (semantics::Role r), n_.semantics_mut().role = r)
  GLIMRA_VIEW_BUILDER(aria_label, (std::string t), n_.semantics_mut().label = shared_str(std::move(t)))
  GLIMRA_VIEW_BUILDER(aria_value, (std::string t), n_.semantics_mut().value = shared_str(std::move(t)))
  GLIMRA_VIEW_BUILDER(aria_checked, (bool v), n_.semantics_mut().checked = v)
  GLIMRA_VIEW_BUILDER(aria_pressed, (bool v), n_.semantics_mut().pressed = v)
  GLIMRA_VIEW_BUILDER(aria_expanded, (bool v), n_.semantics_mut().expanded = v)
  GLIMRA_VIEW_BUILDER(aria_disabled, (bool v), n_.semantics_mut().disabled = v)
  GLIMRA_VIEW_BUILDER(intrinsic_size, (float w, float h), n_.rare_mut().intrinsic_size = IntrinsicSize{w, h})
  GLIMRA_VIEW_BUILDER(repaint_boundary, (std::uint64_t key), n_.rare_mut().repaint_boundary = key)
  GLIMRA_VIEW_BUILDER(anim, (AnimSpec spec), n_.rare_mut().anim = spec)
  GLIMRA_VIEW_BUILDER(size_anim, (SizeAnimSpec spec), n_.rare_mut().size_anim = spec)
  GLIMRA_VIEW_BUILDER(hero, (HeroSpec spec), n_.rare_mut().hero = spec)
  GLIMRA_VIEW_BUILDER(ripple, (RippleSpec spec), n_.rare_mut().ripple = spec)

  // Callables. Handlers return std::optional<Msg>; painters return nothing.
  GLIMRA_VIEW_BUILDER_F(
      paint_with, (F f),
      n_.paint = make_shared_fn<void(scene2d::Scene&, glimra_text::Typesetter&, LayoutRect)>(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(paint_over, (F f),
                        n_.rare_mut().over_painter =
                            make_shared_fn<void(scene2d::Scene&, glimra_text::Typesetter&, LayoutRect)>(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(gpu_paint_with, (F f),
                        n_.rare_mut().gpu_painter = make_shared_fn<void(const GpuPaintArgs&)>(std::move(f)))
  // A GPU painter whose output depends only on `key` and its rectangle: a frame whose scene and
  // GPU work come to those on screen is neither drawn nor presented.
  GLIMRA_VIEW_BUILDER_F(gpu_paint_keyed, (std::uint64_t key, F f),
                        n_.rare_mut().gpu_painter = make_shared_fn<void(const GpuPaintArgs&)>(std::move(f));
                        n_.rare_mut().gpu_key = key)
  GLIMRA_VIEW_BUILDER_F(on_click_at, (F f), n_.rare_mut().on_click_at = point_fn(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(on_right_click_at, (F f), n_.rare_mut().on_right_click_at = point_fn(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(on_right_click_screen, (F f), n_.rare_mut().on_right_click_screen = point_fn(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(
      on_scroll_take, (F f),
      n_.rare_mut().on_scroll_take =
          make_shared_fn<std::pair<MsgBox, std::array<float, 2>>(float, float)>([f = std::move(f)](float dx, float dy) {
            auto [m, rest] = f(dx, dy);
            return std::pair<MsgBox, std::array<float, 2>>{box(std::move(m)), rest};
          }))
  GLIMRA_VIEW_BUILDER_F(draggable, (F f), n_.rare_mut().on_drag = drag_fn(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(draggable_at, (F f), n_.rare_mut().on_drag_at = drag_fn(std::move(f)))
  GLIMRA_VIEW_BUILDER_F(on_drop, (F f),
                        n_.rare_mut().on_drop = make_shared_fn<MsgBox(std::uint64_t)>(
                            [f = std::move(f)](std::uint64_t p) { return box(f(p)); }))
  // The subtree `build` returns is built, mounted and laid out only when `version` or the
  // placeholder's size changes; the placeholder is laid out as a leaf.
  GLIMRA_VIEW_BUILDER_F(memo, (std::uint64_t key, std::uint64_t version, F build),
                        n_.rare_mut().memo = MemoNode{key, version, make_shared_fn<ViewNode()>([b = std::move(build)] {
                                                        return b().into_node();
                                                      })})
  // The single child is built from this node's computed size (two layout passes per frame).
  GLIMRA_VIEW_BUILDER_F(layout_builder, (F build),
                        n_.rare_mut().layout_builder = make_shared_fn<ViewNode(float, float)>(
                            [b = std::move(build)](float w, float h) { return b(w, h).into_node(); }))

 private:
  static MsgBox box(std::optional<Msg> m) { return m ? MsgBox::of(std::move(*m)) : MsgBox{}; }
  template <class F>
  static PointFn point_fn(F f) {
    return make_shared_fn<MsgBox(float, float)>([f = std::move(f)](float x, float y) { return box(f(x, y)); });
  }
  template <class F>
  static DragFn drag_fn(F f) {
    return make_shared_fn<MsgBox(bool, float, float)>(
        [f = std::move(f)](bool done, float x, float y) { return box(f(done, x, y)); });
  }
  void set_children(std::vector<View> kids) {
    n_.children.clear();
    n_.children.reserve(kids.size());
    for (View& k : kids) n_.children.push_back(std::move(k.n_));
  }

  ViewNode n_;
};

#undef GLIMRA_VIEW_BUILDER
#undef GLIMRA_VIEW_BUILDER_F

}  // namespace glimra_compositor
