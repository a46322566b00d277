// The painter: one forward pass over a range of mounted nodes with four small stacks.
#include <algorithm>
#include <cmath>
#include <limits>

#include "glimra_compositor/medicion.hpp"
#include "glimra_compositor/paint.hpp"
#include "texto.hpp"

namespace glimra_compositor {

using scene2d::Rect;

namespace {

// A layer stays open until the pass reaches index end, the subtree_end of the node that pushed it.
// A mask is painted just before its layer closes.
struct LayerEntry {
  std::size_t end;
  bool is_clip;
  std::optional<MaskState> mask;
};
// The transform that was current before the push, restored when the entry pops.
struct TransformEntry {
  std::size_t end;
  Affine saved;
};
// The rectangle of the nearest clipping ancestor, used as the bounds for sticky nodes inside it.
struct StickyContainer {
  std::size_t end;
  LayoutRect rect;
};

// A NaN becomes 0.
double clamp01(double v) { return std::fmin(std::fmax(v, 0.0), 1.0); }

// Paints a preorder range in a single pass. Layers, transforms and sticky containers pushed for
// node j end at its subtree_end. Since subtrees nest, each stack closes innermost first.
class RangePainter {
 public:
  RangePainter(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
               const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* ts,
               std::optional<std::size_t> hovered, std::optional<std::size_t> drop, const Affine& base)
      : scene_(scene), nodes_(nodes), layout_(layout), ts_(ts), hovered_(hovered), drop_(drop), current_(base) {}

  void run(std::size_t start, std::size_t end) {
    end = std::min(end, nodes_.size());
    for (std::size_t j = start; j < end; ++j) {
      // Nodes inside a skipped subtree are passed over before anything is popped for them.
      if (j < skip_until_) continue;
      pop_finished(j);
      const MountedNode& n = nodes_[j];
      // Except at the range start, an over_layer node is skipped along with its whole subtree.
      if (j != start && n.over_layer) {
        skip_until_ = n.subtree_end;
        continue;
      }
      const std::optional<LayoutRect> rect = layout_.get(n.layout_node);
      // A node without a rectangle paints nothing, but its children are still visited.
      if (!rect) continue;
      paint_node(j, n, *rect);
    }
    while (!layers_.empty()) pop_layer();
    // The probe records the range length, the deepest layer stack and the image counts.
    if (sonda_capas_activa()) reportar_capas(deepest_, images_, image_nodes_, end > start ? end - start : 0);
  }

 private:
  void pop_layer() {
    LayerEntry& e = layers_.back();
    // Closing the mask here draws it over the node's finished subtree, inside the node's layer.
    if (e.mask) paint_mask_close(scene_, *e.mask);
    scene_.pop_layer();
    if (e.is_clip && clip_depth_ > 0) --clip_depth_;
    layers_.pop_back();
  }

  void pop_finished(std::size_t j) {
    while (!layers_.empty() && layers_.back().end <= j) pop_layer();
    while (!transforms_.empty() && transforms_.back().end <= j) {
      current_ = transforms_.back().saved;
      transforms_.pop_back();
    }
    while (!sticky_.empty() && sticky_.back().end <= j) sticky_.pop_back();
  }

  void push_transform(std::size_t end, const Affine& by) {
    transforms_.push_back({end, current_});
    // The new transform is post-multiplied, so it acts in the node's coordinates before the
    // existing one.
    current_ = current_ * by;
  }

  void push_layer(std::size_t end, scene2d::BlendMode blend, float alpha, const scene2d::Shape& clip, bool is_clip,
                  std::optional<MaskState> mask = std::nullopt, scene2d::Fill rule = scene2d::Fill::NonZero) {
    scene_.push_layer(blend, alpha, current_, clip, rule);
    layers_.push_back({end, is_clip, std::move(mask)});
    deepest_ = std::max<std::uint64_t>(deepest_, layers_.size());
    // clip_depth_ counts open clip layers; pop_layer decrements it.
    if (is_clip) ++clip_depth_;
  }

  void sticky_offset(const MountedNode& n, const Sticky& s, LayoutRect r) {
    constexpr double kFar = std::numeric_limits<float>::max();
    // Without a clipping ancestor, the bounds run from 0,0 to the float maximum.
    double cx = 0, cy = 0, right = kFar, bottom = kFar;
    if (!sticky_.empty()) {
      const LayoutRect& c = sticky_.back().rect;
      cx = c.x, cy = c.y, right = double(c.x) + c.width, bottom = double(c.y) + c.height;
    }
    double dy = 0, dx = 0;
    // Top takes precedence over bottom, and left over right. Example: container y=0, top=10, node
    // at y=-30 gives dy=40. The offset applies to the node's whole subtree.
    if (s.top && cy + *s.top - r.y > 0) dy = cy + *s.top - r.y;
    if (dy == 0 && s.bottom && double(r.y) + r.height > bottom - *s.bottom)
      dy = (bottom - *s.bottom) - (double(r.y) + r.height);
    if (s.left && cx + *s.left - r.x > 0) dx = cx + *s.left - r.x;
    if (dx == 0 && s.right && double(r.x) + r.width > right - *s.right)
      dx = (right - *s.right) - (double(r.x) + r.width);
    if (dx != 0 || dy != 0) push_transform(n.subtree_end, Affine::translate(dx, dy));
  }

  void paint_node(std::size_t j, const MountedNode& n, LayoutRect r) {
    const ViewRare& rare = n.r();
    const double x = r.x, y = r.y, w = r.width, h = r.height;
    const Rect box{x, y, x + w, y + h};
    if (n.underlay) scene_.append(*n.underlay, current_);
    // The offset is computed before this node registers itself as a container, so it is measured
    // against its ancestor.
    if (rare.sticky) sticky_offset(n, *rare.sticky, r);
    if (n.clip) sticky_.push_back({n.subtree_end, r});
    if (auto t = resolve_node_transform(rare.transform, rare.translate_frac, rare.transform_origin, r))
      push_transform(n.subtree_end, *t);
    if (rare.blend) push_layer(n.subtree_end, *rare.blend, 1.0f, box, false);
    if (n.opacity) push_layer(n.subtree_end, {}, static_cast<float>(clamp01(*n.opacity)), box, false);
    // The mask keeps the current transform and box, and is painted when the subtree ends.
    if (rare.mask_image)
      push_layer(n.subtree_end, {}, 1.0f, box, false,
                 MaskState{*rare.mask_image, rare.masks, current_, box, rare.mask_placement});

    const bool has_area = w > 0 && h > 0;
    if (rare.shadow && rare.shadow->color.a > 0 && has_area) {
      const Shadow& s = *rare.shadow;
      shadow(box, n.radius, s.color, s.blur, s.offset_x, s.offset_y, s.spread);
    }
    if (has_area) {
      // The list is drawn from last to first, so earlier shadows end up on top. Only outer shadows
      // with visible colour are drawn.
      for (auto it = rare.shadows.rbegin(); it != rare.shadows.rend(); ++it)
        if (it->kind == ShadowKind::Outer && it->color.a > 0)
          shadow(box, n.radius, it->color, it->blur, it->offset_x, it->offset_y, it->spread);
    }

    fill(j, n, rare, box);

    if (rare.border && rare.border->second > 0 && rare.border->first.a > 0 && has_area) {
      const double bw = rare.border->second;
      // The stroke path is inset by half its width, so the border stays inside the box.
      scene_.stroke(
          scene2d::Stroke(bw).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4),
          current_, rare.border->first, std::nullopt, node_rrect(box, n.radius, rare.radius_corners, bw / 2));
    }
    if (rare.image) {
      ++image_nodes_;
      image(*rare.image, rare.image_fit, n, rare, box);
    }
    // Callbacks draw in layout coordinates: the current transform is not theirs.
    if (n.paint && ts_) (*n.paint)(scene_, *ts_, r);
    if (n.text && ts_) paint_text(scene_, *ts_, *n.text, r, current_);

    // The clip is pushed after the node's own drawing, so it clips only descendants. Once three
    // clip layers are open, further clips are not pushed.
    if (n.clip && clip_depth_ < 3) {
      if (std::optional<ClipShape> shape = clip_shape(r, rare))
        push_layer(n.subtree_end, {}, 1.0f, shape->path, true, std::nullopt, shape->rule);
    }
  }

  void shadow(const Rect& box, double radius, Color c, double blur, double ox, double oy, double spread) {
    // The box moves by the offset and grows by spread on every side; the radius grows by spread
    // too, floored at 0.
    const Rect moved{box.x0 + ox - spread, box.y0 + oy - spread, box.x1 + ox + spread, box.y1 + oy + spread};
    scene_.draw_blurred_rounded_rect(current_, moved, c, std::fmax(radius + spread, 0.0), blur);
  }

  void fill(std::size_t j, const MountedNode& n, const ViewRare& rare, const Rect& box) {
    std::optional<Color> over;
    if (drop_ == j) {
      // For the drop target, the drop-hover fill is used first, then the hover fill, then the
      // background. Any of these replaces a gradient.
      over = rare.drop_hover_fill ? rare.drop_hover_fill : n.hover_fill ? n.hover_fill : n.background;
    } else if (hovered_ == j) {
      over = n.hover_fill ? n.hover_fill : n.background;
    }
    const scene2d::RoundedRect shape = node_rrect(box, n.radius, rare.radius_corners, 0);
    if (over) {
      scene_.fill(scene2d::Fill::NonZero, current_, *over, std::nullopt, shape);
    } else if (rare.gradient) {
      // The gradient is mapped from the unit square onto the box.
      const Affine unit = Affine::translate(box.x0, box.y0) * Affine::scale_non_uniform(box.width(), box.height());
      scene_.fill(scene2d::Fill::NonZero, current_, *rare.gradient, unit, shape);
    } else if (n.background) {
      scene_.fill(scene2d::Fill::NonZero, current_, *n.background, std::nullopt, shape);
    }
  }

  void image(const scene2d::Image& img, std::uint8_t fit, const MountedNode& n, const ViewRare& rare, const Rect& box) {
    const double iw = img.width(), ih = img.height(), w = box.width(), h = box.height();
    // An empty image or a box with no area draws nothing.
    if (iw == 0 || ih == 0 || !(w > 0) || !(h > 0)) return;
    const double sx = w / iw, sy = h / ih;
    Affine place;
    const auto centred = [&](double s) {
      if (std::isnan(s)) s = sx;
      return Affine::translate(box.x0 + (w - s * iw) / 2, box.y0 + (h - s * ih) / 2) * Affine::scale(s);
    };
    // Case 1 scales by the larger ratio, case 2 stretches, case 3 keeps the natural size, and the
    // default scales by the smaller ratio. All but case 2 are centred. Example: box 200×100 and
    // image 100×100: case 1 gives 200×200 drawn 50 above the box, while the default gives 100×100
    // drawn 50 in from the left.
    switch (fit) {
      case 1: place = centred(std::max(sx, sy)); break;
      case 2: place = Affine::translate(box.x0, box.y0) * Affine::scale_non_uniform(sx, sy); break;
      case 3: place = Affine::translate(box.x0 + (w - iw) / 2, box.y0 + (h - ih) / 2); break;
      default: place = centred(std::min(sx, sy));
    }
    // The rounded clip for the image is skipped at the same depth limit as node clips.
    const bool clipped = clip_depth_ < 3;
    if (clipped) scene_.push_layer({}, 1.0f, current_, node_rrect(box, n.radius, rare.radius_corners, 0));
    scene_.draw_image(img, current_ * place);
    ++images_;
    // The temporary clip layer counts toward the probe's depth.
    deepest_ = std::max<std::uint64_t>(deepest_, layers_.size() + (clipped ? 1 : 0));
    if (clipped) scene_.pop_layer();
  }

  scene2d::Scene& scene_;
  const std::vector<MountedNode>& nodes_;
  const glimra_layout::ComputedLayout& layout_;
  glimra_text::Typesetter* ts_;
  std::optional<std::size_t> hovered_, drop_;
  Affine current_;
  std::vector<TransformEntry> transforms_;
  std::vector<LayerEntry> layers_;
  std::vector<StickyContainer> sticky_;
  int clip_depth_ = 0;
  // The index at which skipping ends, one past a skipped over_layer subtree.
  std::size_t skip_until_ = 0;
  std::uint64_t deepest_ = 0, images_ = 0, image_nodes_ = 0;  // for the layer probe
};

}  // namespace

void paint_range(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
                 const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                 std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, std::size_t start,
                 std::size_t end, const Affine& base) {
  // A new painter per call, so no stack or probe count carries over between ranges.
  RangePainter(scene, nodes, layout, typesetter, hovered, drop_target, base).run(start, end);
}

}  // namespace glimra_compositor
