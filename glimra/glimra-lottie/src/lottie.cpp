/*
 * Loads a Lottie document by reading its header with the project's JSON reader and handing the
 * full text to rlottie. Frames are painted by asking rlottie for a render tree and replaying it
 * into a scene2d::Scene. Composition holds the player and the header values behind a shared
 * pointer, so copies of a LottieAsset share one player, and its mutex serialises render-tree
 * builds. Painting clamps and rounds the frame, then pushes an outer opacity layer carrying the
 * contain fit. It walks the layers recursively, turning masks, clip paths and layer alpha into
 * pushed layers and each node into one fill or one stroke.
 */
#include "glimra_lottie/lottie.hpp"

#include <rlottie.h>
#include <rlottiecommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "base/json.hpp"

namespace glimra_lottie {

// The player's animation with the values we read ourselves: rlottie counts frames from the
// in-point and does not say where that lies.
class Composition {
 public:
  // Owned player; from_str never returns an asset whose player is null.
  std::unique_ptr<rlottie::Animation> anim;
  // Header values as written in the document; the player's frame numbers are offsets from
  // in_point.
  double in_point = 0, out_point = 0, frame_rate = 0;
  std::uint32_t width = 0, height = 0;
  // rlottie builds its render tree inside the animation object, const or not.
  mutable std::mutex render_mutex;
};

namespace {

struct Header {
  double ip = 0, op = 0, fr = 0;
  std::uint32_t w = 0, h = 0;
};

// Reads the five numeric header fields. The callback receives each field's index in fields, so the
// switch order must match that array, with default taking index 4, h. Width and height are read as
// uint32, so negative or too-large values become errors.
std::expected<Header, base::json::Error> read_header(const base::json::Value& doc) {
  if (!doc.is_object()) return std::unexpected(base::json::invalid_type(doc, "struct Lottie"));
  static constexpr std::array<base::json::FieldSpec, 5> fields{
      {{"ip", true}, {"op", true}, {"fr", true}, {"w", true}, {"h", true}}};
  Header h;
  auto r = base::json::StructReader("Lottie", fields)
               .read(doc, [&](std::size_t i, const base::json::Value& v) -> std::expected<void, base::json::Error> {
                 switch (i) {
                   case 0: h.ip = BASE_TRY(base::json::read_f64(v)); break;
                   case 1: h.op = BASE_TRY(base::json::read_f64(v)); break;
                   case 2: h.fr = BASE_TRY(base::json::read_f64(v)); break;
                   case 3: h.w = BASE_TRY(base::json::read_integer<std::uint32_t>(v)); break;
                   default: h.h = BASE_TRY(base::json::read_integer<std::uint32_t>(v)); break;
                 }
                 return {};
               });
  if (!r) return std::unexpected(r.error());
  return h;
}

// Decodes rlottie's flat path arrays: element code 0 (move) and 1 (line) take two floats, 2
// (cubic) takes six and 3 (close) takes none. For elements {0, 2, 3} and 8 floats, the move reads
// floats 0–1 and the cubic reads 2–7. An element that needs floats past the end, or an unknown
// code, ends decoding and returns the path built so far.
scene2d::BezPath to_path(const float* pts, std::size_t n_floats, const char* elms, std::size_t n_elms) {
  scene2d::BezPath p;
  std::size_t i = 0;
  auto pt = [&](std::size_t k) { return scene2d::Point{pts[k], pts[k + 1]}; };
  for (std::size_t e = 0; e < n_elms; ++e) {
    switch (elms[e]) {
      case 0:  // move
        if (i + 2 > n_floats) return p;
        p.move_to(pt(i));
        i += 2;
        break;
      case 1:  // line
        if (i + 2 > n_floats) return p;
        p.line_to(pt(i));
        i += 2;
        break;
      case 2:  // cubic
        if (i + 6 > n_floats) return p;
        p.curve_to(pt(i), pt(i + 2), pt(i + 4));
        i += 6;
        break;
      case 3: p.close_path(); break;
      default: return p;
    }
  }
  return p;
}

scene2d::Color color8(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  return scene2d::Color::rgba8(r, g, b, a);
}

// A gradient is used only when it has stops; any other node, including a gradient with no stops,
// falls back to the solid colour. Stop and colour channels are 8-bit.
scene2d::Brush brush_of(const LOTNode& n) {
  if (n.mBrushType == BrushGradient && n.mGradient.stopPtr && n.mGradient.stopCount > 0) {
    std::vector<scene2d::ColorStop> stops;
    stops.reserve(n.mGradient.stopCount);
    for (std::size_t k = 0; k < n.mGradient.stopCount; ++k) {
      const LOTGradientStop& s = n.mGradient.stopPtr[k];
      stops.push_back({s.pos, color8(s.r, s.g, s.b, s.a)});
    }
    const auto& g = n.mGradient;
    if (g.type == GradientRadial)
      return scene2d::Gradient::radial({g.focal.x, g.focal.y}, g.fradius, {g.center.x, g.center.y}, g.cradius,
                                       std::move(stops));
    return scene2d::Gradient::linear({g.start.x, g.start.y}, {g.end.x, g.end.y}, std::move(stops));
  }
  return color8(n.mColor.r, n.mColor.g, n.mColor.b, n.mColor.a);
}

scene2d::Stroke stroke_of(const LOTNode& n) {
  scene2d::Stroke s(n.mStroke.width);
  s.with_caps(n.mStroke.cap == CapRound    ? scene2d::Cap::Round
              : n.mStroke.cap == CapSquare ? scene2d::Cap::Square
                                           : scene2d::Cap::Butt);
  s.with_join(n.mStroke.join == JoinRound   ? scene2d::Join::Round
              : n.mStroke.join == JoinBevel ? scene2d::Join::Bevel
                                            : scene2d::Join::Miter);
  s.with_miter_limit(n.mStroke.miterLimit);
  // Dash and gap pairs, then the offset when the count is odd.
  if (n.mStroke.dashArray && n.mStroke.dashArraySize >= 2) {
    const auto size = static_cast<std::size_t>(n.mStroke.dashArraySize);
    // For 5 entries the pattern is the first 4 and entry 4 is the offset; for 4 entries all four
    // form the pattern and the offset is 0.
    std::vector<double> pattern(n.mStroke.dashArray, n.mStroke.dashArray + (size / 2) * 2);
    s.with_dashes(size % 2 ? n.mStroke.dashArray[size - 1] : 0.0, std::move(pattern));
  }
  return s;
}

// A node is either stroked or filled, never both. A stroke whose width is not positive draws
// nothing. A node with no point or element array, or whose path decodes empty, is skipped.
void emit_node(scene2d::Scene& scene, const scene2d::Affine& xf, const LOTNode& n) {
  if (!n.mPath.ptPtr || !n.mPath.elmPtr) return;
  const auto path = to_path(n.mPath.ptPtr, n.mPath.ptCount, n.mPath.elmPtr, n.mPath.elmCount);
  if (path.empty()) return;
  const auto brush = brush_of(n);
  if (n.mStroke.enable) {
    if (n.mStroke.width > 0) scene.stroke(stroke_of(n), xf, brush, std::nullopt, path);
  } else {
    scene.fill(n.mFillRule == FillEvenOdd ? scene2d::Fill::EvenOdd : scene2d::Fill::NonZero, xf, brush, std::nullopt,
               path);
  }
}

// Each pushed layer is counted, so the same number is popped after the nodes and child layers
// whatever mix of mask, clip and alpha applies. Layers nest in that order, and child layers get
// the same transform and bounds.
void emit_layer(scene2d::Scene& scene, const scene2d::Affine& xf, const scene2d::Rect& bounds, const LOTLayerNode& l) {
  if (!l.mVisible) return;
  int layers = 0;
  // Additive masks clip the layer to their union, faded by the mask's alpha; other mask modes
  // are not drawn (the layer shows unmasked).
  if (l.mMaskList.ptr && l.mMaskList.size > 0) {
    scene2d::BezPath clip;
    unsigned alpha = 0;
    bool additive = true;
    for (std::size_t k = 0; k < l.mMaskList.size; ++k) {
      const LOTMask& m = l.mMaskList.ptr[k];
      if (m.mMode != MaskAdd) additive = false;
      // The mask layer's opacity is the largest alpha among the masks, and all mask paths go into
      // one clip. A single non-additive mask drops the mask layer for the whole layer.
      alpha = std::max<unsigned>(alpha, m.mAlpha);
      if (m.mPath.ptPtr && m.mPath.elmPtr)
        for (const auto& el : to_path(m.mPath.ptPtr, m.mPath.ptCount, m.mPath.elmPtr, m.mPath.elmCount).elements())
          switch (el.verb) {
            case scene2d::PathVerb::MoveTo: clip.move_to(el.p[0]); break;
            case scene2d::PathVerb::LineTo: clip.line_to(el.p[0]); break;
            case scene2d::PathVerb::CurveTo: clip.curve_to(el.p[0], el.p[1], el.p[2]); break;
            case scene2d::PathVerb::QuadTo: clip.quad_to(el.p[0], el.p[1]); break;
            case scene2d::PathVerb::ClosePath: clip.close_path(); break;
          }
    }
    if (additive) {
      scene.push_layer({}, static_cast<float>(alpha) / 255.0f, xf, clip);
      ++layers;
    }
  }
  if (l.mClipPath.ptPtr && l.mClipPath.ptCount > 0) {
    scene.push_layer({}, 1.0f, xf,
                     to_path(l.mClipPath.ptPtr, l.mClipPath.ptCount, l.mClipPath.elmPtr, l.mClipPath.elmCount));
    ++layers;
  }
  // An alpha below 255 gets its own layer, clipped to the composition bounds; full alpha pushes
  // nothing.
  if (l.mAlpha < 255) {
    scene.push_layer({}, static_cast<float>(l.mAlpha) / 255.0f, xf, bounds);
    ++layers;
  }
  if (l.mNodeList.ptr)
    for (std::size_t k = 0; k < l.mNodeList.size; ++k)
      if (l.mNodeList.ptr[k]) emit_node(scene, xf, *l.mNodeList.ptr[k]);
  if (l.mLayerList.ptr)
    for (std::size_t k = 0; k < l.mLayerList.size; ++k)
      if (l.mLayerList.ptr[k]) emit_layer(scene, xf, bounds, *l.mLayerList.ptr[k]);
  while (layers-- > 0) scene.pop_layer();
}

}  // namespace

// The text is parsed and the header read before the player sees it, so malformed JSON or a bad
// header gives a lottie: error without running rlottie. The player gets its own copy of the text.
// Any exception it throws becomes kPlayerFault, and a null result gets its own error.
std::expected<LottieAsset, LottieError> LottieAsset::from_str(std::string_view text) {
  auto doc = base::json::parse(text);
  if (!doc) return std::unexpected(LottieError{doc.error().display()});
  auto header = read_header(*doc);
  if (!header) return std::unexpected(LottieError{header.error().display()});
  auto comp = std::make_shared<Composition>();
  try {
    comp->anim = rlottie::Animation::loadFromData(std::string(text), "", "", false);
  } catch (...) {
    return std::unexpected(LottieError{std::string(kPlayerFault)});
  }
  if (!comp->anim) return std::unexpected(LottieError{"rlottie no pudo convertir el documento en una composición"});
  comp->in_point = header->ip;
  comp->out_point = header->op;
  comp->frame_rate = header->fr;
  comp->width = header->w;
  comp->height = header->h;
  return LottieAsset(std::move(comp));
}

// Views the bytes as characters without copying; from_str then copies them for the player.
std::expected<LottieAsset, LottieError> LottieAsset::from_bytes(std::span<const std::uint8_t> bytes) {
  return from_str(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::pair<double, double> LottieAsset::frames() const { return {comp_->in_point, comp_->out_point}; }
double LottieAsset::frame_rate() const { return comp_->frame_rate; }
std::uint32_t LottieAsset::width() const { return comp_->width; }
std::uint32_t LottieAsset::height() const { return comp_->height; }

// Example: in-point 10, out-point 40, 30 fps and t = 1.5 s give 45 frames; 45 mod 30 = 15, so the
// frame is 25. Negative times count as 0. An infinite time makes fmod return NaN, which falls back
// to the in-point. The !(x > 0) tests also catch a NaN length or rate.
double LottieAsset::frame_at_time(double t) const {
  const double ip = comp_->in_point;
  const double d = comp_->out_point - ip;
  const double f = comp_->frame_rate;
  if (!(d > 0) || !(f > 0)) return ip;
  const double time = std::isnan(t) ? 0.0 : std::max(t, 0.0);
  const double r = std::fmod(time * f, d);
  return ip + (std::isnan(r) ? 0.0 : r);  // an infinite time has no place in the loop
}

// Taking the smaller of the two scales keeps the whole animation visible, and the spare room on
// the other axis is split evenly. For 240 × 240 into 200 × 100, s = 100/240, so the drawing is 100
// wide and moves right by (200 − 100) / 2 = 50.
scene2d::Affine LottieAsset::fit(glimra_layout::LayoutRect r) const {
  const double w = comp_->width, h = comp_->height;
  const double s = std::fmin(r.width / w, r.height / h);
  return scene2d::Affine::translate(r.x + (r.width - s * w) / 2, r.y + (r.height - s * h) / 2) *
         scene2d::Affine::scale(s);
}

// Nothing is drawn for an opacity that is zero, negative or NaN, for an empty composition, or for
// an empty or negative rectangle. These checks also keep fit from dividing by a zero width or
// height.
void LottieAsset::paint_alpha(scene2d::Scene& scene, glimra_layout::LayoutRect r, double frame, double opacity) const {
  if (!(opacity > 0)) return;
  if (comp_->width == 0 || comp_->height == 0) return;
  if (!(r.width > 0) || !(r.height > 0)) return;
  const auto xf = fit(r);
  const double ip = comp_->in_point, op = comp_->out_point;
  // An out-point before the in-point leaves nothing to clamp into: such an animation shows its
  // in-point.
  double f = std::isnan(frame) ? ip : frame;
  f = op >= ip ? std::min(std::max(f, ip), op) : ip;
  // rlottie renders whole frames counted from the in-point.
  const double from_in = std::round(f - ip);
  const auto frame_no = from_in > 0 ? static_cast<std::size_t>(from_in) : std::size_t{0};
  const scene2d::Rect bounds{0, 0, static_cast<double>(comp_->width), static_cast<double>(comp_->height)};

  // The lock is held to the end because the returned tree lives inside the player while emit_layer
  // reads it; a concurrent paint would rebuild it meanwhile.
  std::lock_guard lock(comp_->render_mutex);
  // rlottie renders at the composition's own size; scaling into r comes entirely from xf.
  const LOTLayerNode* tree = comp_->anim->renderTree(frame_no, comp_->width, comp_->height);
  if (!tree) return;
  // A single outer layer carries the opacity, capped at 1, so an opacity of 2 paints exactly like
  // 1.
  scene.push_layer({}, static_cast<float>(std::min(opacity, 1.0)), xf, bounds);
  emit_layer(scene, xf, bounds, *tree);
  scene.pop_layer();
}

// With progress 0 or 1, one clip gets opacity 0, which paint_alpha skips, so only one layer is
// drawn. Each clip converts its own time into its own frame.
void paint_render_frame(scene2d::Scene& scene, glimra_layout::LayoutRect r, const RenderFrame& frame,
                        std::span<const LottieAsset> assets) {
  auto clip = [&](std::uint32_t index, double t, double opacity) {
    if (index >= assets.size()) return;
    const auto& a = assets[index];
    a.paint_alpha(scene, r, a.frame_at_time(t), opacity);
  };
  if (frame.transition) {
    const double p = frame.transition->progress;
    clip(frame.current, frame.time, 1.0 - p);
    clip(frame.transition->next, frame.transition->next_time, p);
  } else {
    clip(frame.current, frame.time, 1.0);
  }
}

}  // namespace glimra_lottie
