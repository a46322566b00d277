/*
 * Records 2D drawing commands into flat word streams and reads them back. Each fill, stroke,
 * layer, blurred rect or glyph run adds a tag to draw_tags and its operands to draw_data. Geometry
 * goes to the path streams as tag bytes plus float-bit coordinate words. Gradients, images, fonts
 * and glyphs go to the resources, with patch records that point back into draw_data. Transforms
 * and styles sit in side tables indexed from draw_data. Scene::append concatenates another
 * encoding and moves every cross-stream index by this scene's prior stream size, and Decoder walks
 * draw_tags in order, consuming draw_data plus one path per Path or BeginLayer tag.
 */
#include <bit>
#include <cmath>

#include "scene2d/scene.hpp"

namespace scene2d {

namespace {
// Narrows to float first, so the stored word holds a float's bits; e.g. 0.1 is kept as the float
// nearest 0.1.
std::uint32_t fbits(double v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); }
std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }
// Inverse of fbits: reads a stored word back as the float whose bits it holds.
float fval(std::uint32_t w) { return std::bit_cast<float>(w); }
constexpr std::uint32_t u32(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Compares the six entries bit for bit rather than by value, so 0.0 and -0.0 differ while a NaN
// matches a NaN with the same bits.
bool same_bits(const Transform32& a, const Transform32& b) {
  for (int i = 0; i < 6; ++i)
    if (fbits(a.m[i]) != fbits(b.m[i])) return false;
  return true;
}
}  // namespace

// Empties every stream and resource list and zeroes the counters; indices handed out earlier no
// longer name anything.
void Encoding::clear() {
  path_tags.clear();
  path_data.clear();
  draw_tags.clear();
  draw_data.clear();
  transforms.clear();
  styles.clear();
  resources.patches.clear();
  resources.color_stops.clear();
  resources.glyphs.clear();
  resources.glyph_runs.clear();
  resources.normalized_coords.clear();
  resources.images.clear();
  resources.fonts.clear();
  counters = {};
}

// ---- encoding ----

std::uint32_t Scene::push_transform(const Affine& a) {
  // Consecutive objects under one transform share its entry.
  const Transform32 t = Transform32::from(a);
  // Only the last entry is checked, so transforms A, B, A store three entries while A, A, B store
  // two; the returned index is what draw_data words use.
  if (!enc_.transforms.empty() && same_bits(enc_.transforms.back(), t)) return u32(enc_.transforms.size() - 1);
  enc_.transforms.push_back(t);
  return u32(enc_.transforms.size() - 1);
}

// Flags hold the fill rule or the stroke join and caps, and the width is stored as float bits; as
// with transforms, only a match with the last entry is reused.
std::uint32_t Scene::push_style(std::uint32_t flags, double width) {
  const StyleWords s{flags, fbits(width)};
  if (!enc_.styles.empty() && enc_.styles.back().flags == s.flags && enc_.styles.back().width == s.width)
    return u32(enc_.styles.size() - 1);
  enc_.styles.push_back(s);
  return u32(enc_.styles.size() - 1);
}

// Writes one tag byte per element and its points as x, y word pairs, then an End tag that
// Decoder::next_path scans for to find where the path stops.
void Scene::encode_path(const BezPath& p) {
  auto pt = [&](Point q) {
    enc_.path_data.push_back(fbits(q.x));
    enc_.path_data.push_back(fbits(q.y));
  };
  for (const PathEl& el : p.elements()) {
    switch (el.verb) {
      // A move starts a subpath but is not counted as a segment; only line, quad and cubic raise
      // path_segments.
      case PathVerb::MoveTo:
        enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::Move));
        pt(el.p[0]);
        break;
      case PathVerb::LineTo:
        enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::Line));
        pt(el.p[0]);
        ++enc_.counters.path_segments;
        break;
      case PathVerb::QuadTo:
        enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::Quad));
        pt(el.p[0]);
        pt(el.p[1]);
        ++enc_.counters.path_segments;
        break;
      case PathVerb::CurveTo:
        enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::Cubic));
        pt(el.p[0]);
        pt(el.p[1]);
        pt(el.p[2]);
        ++enc_.counters.path_segments;
        break;
      // Close carries no points, so it adds a tag but no path_data words.
      case PathVerb::ClosePath: enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::Close)); break;
    }
  }
  enc_.path_tags.push_back(static_cast<std::uint8_t>(PathTag::End));
  ++enc_.counters.paths;
}

// Writes one brush block into draw_data. Its first word is the kind (0 color, 1 linear, 2 radial,
// 3 image, 4 sweep), which fixes its length at 5, 7, 9, 7 or 7 words, the same table rebase_brush
// and Decoder::brush use.
void Scene::encode_brush(const Brush& b, const Affine& shape_xf, const std::optional<Affine>& brush_xf) {
  auto& dd = enc_.draw_data;
  if (const Color* c = std::get_if<Color>(&b)) {
    // A solid color needs no transform or patch: the block is the kind word and four float
    // components.
    dd.insert(dd.end(), {u32(0), fbits(c->r), fbits(c->g), fbits(c->b), fbits(c->a)});
    return;
  }
  // Non-color brushes get a transform entry: the shape transform, composed with the brush
  // transform when one is given; if it equals the last entry it is shared.
  const std::uint32_t xf = push_transform(brush_xf ? shape_xf * *brush_xf : shape_xf);
  // Offset of the kind word that starts this block, recorded in the patch so the block can be
  // found from the resources.
  const std::uint32_t offset = u32(dd.size());
  // Index the patch pushed below will get; the block stores it in its second word and the
  // transform index in its third.
  const std::uint32_t patch = u32(enc_.resources.patches.size());
  if (const Gradient* g = std::get_if<Gradient>(&b)) {
    auto& stops = enc_.resources.color_stops;
    const std::uint32_t begin = u32(stops.size());
    // Stops are copied into the shared list, and the patch keeps the half-open range [begin, end)
    // into it.
    stops.insert(stops.end(), g->stops.begin(), g->stops.end());
    enc_.resources.patches.push_back(RampPatch{offset, begin, u32(stops.size()), g->extend});
    if (const auto* l = std::get_if<LinearGradient>(&g->kind)) {
      dd.insert(dd.end(), {u32(1), patch, xf, fbits(l->start.x), fbits(l->start.y), fbits(l->end.x), fbits(l->end.y)});
    } else if (const auto* r = std::get_if<RadialGradient>(&g->kind)) {
      dd.insert(dd.end(),
                {u32(2), patch, xf, fbits(r->start_center.x), fbits(r->start_center.y), fbits(r->start_radius),
                 fbits(r->end_center.x), fbits(r->end_center.y), fbits(r->end_radius)});
    } else {
      // Any gradient kind other than linear or radial is read as sweep; std::get throws if it is
      // not.
      const auto& w = std::get<SweepGradient>(g->kind);
      dd.insert(dd.end(),
                {u32(4), patch, xf, fbits(w.center.x), fbits(w.center.y), fbits(w.start_angle), fbits(w.end_angle)});
    }
    return;
  }
  // Neither a color nor a gradient, so the brush must hold an ImageBrush, else std::get throws.
  const ImageBrush& ib = std::get<ImageBrush>(b);
  const Image& img = ib.image;
  // The image's index in resources.images is its size before the push on the next line.
  enc_.resources.patches.push_back(ImagePatch{offset, img.id(), img.format(), img.alpha_kind(), img.width(),
                                              img.height(), u32(enc_.resources.images.size())});
  enc_.resources.images.push_back(img);
  // Extend modes and quality are stored as enum values; the decoder reduces each modulo 3.
  dd.insert(dd.end(), {u32(3), patch, xf, fbits(ib.alpha), u32(static_cast<std::uint32_t>(ib.x_extend)),
                       u32(static_cast<std::uint32_t>(ib.y_extend)), u32(static_cast<std::uint32_t>(ib.quality))});
}

// Emits a Path tag whose data is the transform and style indices, then the brush block; the path
// goes to the path streams, which the decoder pairs with this tag by order.
void Scene::fill(Fill rule, const Affine& transform, const Brush& brush, std::optional<Affine> brush_transform,
                 const Shape& shape) {
  const std::uint32_t xf = push_transform(transform);
  // Fills store width 0 and only the even-odd bit; the non-zero rule has no flag.
  const std::uint32_t st = push_style(rule == Fill::EvenOdd ? StyleFlags::kEvenOdd : 0, 0);
  enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::Path));
  enc_.draw_data.insert(enc_.draw_data.end(), {xf, st});
  encode_brush(brush, transform, brush_transform);
  encode_path(shape.path());
}

// Like fill, but between the style index and the brush it writes miter limit, dash offset, dash
// count n and n dash lengths; the style's stroke flag is what tells readers these 3 + n words are
// present.
void Scene::stroke(const Stroke& s, const Affine& transform, const Brush& brush, std::optional<Affine> brush_transform,
                   const Shape& shape) {
  const std::uint32_t xf = push_transform(transform);
  // Join and both caps are shifted into their own bit fields; the decoder reads each back with a
  // two-bit mask.
  const std::uint32_t flags = StyleFlags::kStroke | static_cast<std::uint32_t>(s.join) << StyleFlags::kJoinShift |
                              static_cast<std::uint32_t>(s.start_cap) << StyleFlags::kStartCapShift |
                              static_cast<std::uint32_t>(s.end_cap) << StyleFlags::kEndCapShift;
  const std::uint32_t st = push_style(flags, s.width);
  enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::Path));
  auto& dd = enc_.draw_data;
  dd.insert(dd.end(), {xf, st, fbits(s.miter_limit), fbits(s.dash_offset), u32(s.dash_pattern.size())});
  for (double d : s.dash_pattern) dd.push_back(fbits(d));
  encode_brush(brush, transform, brush_transform);
  encode_path(shape.path());
}

// Opens a layer: a BeginLayer tag with four words (transform index, mix word, compose mode, alpha
// bits) and the clip path in the path streams.
void Scene::push_layer(BlendMode blend, float alpha, const Affine& transform, const Shape& clip, Fill clip_rule) {
  const std::uint32_t xf = push_transform(transform);
  // The mix word holds the blend mix in its low bits plus flag bits for an even-odd clip and, for
  // mask layers, luminance.
  const std::uint32_t mix =
      static_cast<std::uint32_t>(blend.mix) | (clip_rule == Fill::EvenOdd ? kLayerClipEvenOdd : 0u);
  enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::BeginLayer));
  enc_.draw_data.insert(enc_.draw_data.end(), {xf, mix, static_cast<std::uint32_t>(blend.compose), fbits(alpha)});
  encode_path(clip.path());
  ++enc_.counters.clips;
  ++enc_.counters.open_clips;
}

void Scene::push_luminance_mask_layer(float alpha, const Affine& transform, const Shape& clip) {
  push_layer({}, alpha, transform, clip);
  // Of the four words push_layer just wrote, the mix word is three from the end.
  enc_.draw_data[enc_.draw_data.size() - 3] |= kLayerLuminance;  // the mix word
}

void Scene::pop_layer() {
  // With no open layer the call does nothing, so a pop without a matching push adds no EndLayer
  // tag.
  if (enc_.counters.open_clips == 0) return;
  enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::EndLayer));
  --enc_.counters.open_clips;
}

// Has no path or brush block: its 11 words are the transform index, color, rect corners, corner
// radius and standard deviation.
void Scene::draw_blurred_rounded_rect(const Affine& transform, const Rect& r, Color c, double radius, double std_dev) {
  const std::uint32_t xf = push_transform(transform);
  enc_.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::BlurredRoundedRect));
  enc_.draw_data.insert(enc_.draw_data.end(), {xf, fbits(c.r), fbits(c.g), fbits(c.b), fbits(c.a), fbits(r.x0),
                                               fbits(r.y0), fbits(r.x1), fbits(r.y1), fbits(radius), fbits(std_dev)});
}

void Scene::draw_image(const ImageBrush& image, const Affine& transform) {
  // The rectangle spans the image's pixel size, so the transform maps image pixels into the scene
  // and the brush shares it.
  const Rect r{0, 0, static_cast<double>(image.image.width()), static_cast<double>(image.image.height())};
  fill(Fill::NonZero, transform, image, std::nullopt, r);
}

// The font, glyphs and variation coordinates are appended to the resources with [begin, end)
// ranges, and a GlyphRun tag is emitted whose only fixed word is the run's index, followed by the
// brush block.
void GlyphRunBuilder::draw(std::variant<Fill, Stroke> style, std::span<const Glyph> glyphs) {
  Encoding& e = scene_.enc_;
  Resources& res = e.resources;
  GlyphRun run;
  run.font_index = u32(res.fonts.size());
  // Each call stores its own copy of the font; only append_glyph_runs shares equal fonts.
  res.fonts.push_back(font_);
  run.font_id = font_.data_id();
  run.face_index = font_.face_index();
  run.transform = Transform32::from(xf_);
  if (glyph_xf_) run.glyph_transform = Transform32::from(*glyph_xf_);
  run.font_size = size_;
  run.hint = hint_;
  run.glyphs_begin = u32(res.glyphs.size());
  res.glyphs.insert(res.glyphs.end(), glyphs.begin(), glyphs.end());
  run.glyphs_end = u32(res.glyphs.size());
  run.coords_begin = u32(res.normalized_coords.size());
  res.normalized_coords.insert(res.normalized_coords.end(), coords_.begin(), coords_.end());
  run.coords_end = u32(res.normalized_coords.size());
  run.style = std::move(style);
  run.draw_tag_index = u32(e.draw_tags.size());
  const std::uint32_t run_index = u32(res.glyph_runs.size());
  // The patch names the run by index; the run itself is pushed below at that same index.
  res.patches.push_back(GlyphRunPatch{run_index});
  e.draw_tags.push_back(static_cast<std::uint32_t>(DrawTag::GlyphRun));
  e.draw_data.push_back(run_index);
  // Points just past the run index word, where encode_brush below starts the brush block.
  run.draw_data_offset = u32(e.draw_data.size());
  res.glyph_runs.push_back(std::move(run));
  scene_.encode_brush(brush_, xf_, std::nullopt);
}

// ---- append ----

namespace {

// The rebasing of one brush block starting at word `k` of the appended scene's draw data `od`
// into its copy `dd`; returns the index after it (or npos when the block is cut short). Indices are
// read from the source, not from the copy just written, so no load waits on those stores.
[[gnu::always_inline]] inline std::size_t rebase_brush(const std::vector<std::uint32_t>& od, std::uint32_t* dd,
                                                       std::size_t k, std::uint32_t patch_base, std::uint32_t xf_base) {
  // An offset past the end, including one pushed there by a large dash count, yields npos so the
  // caller stops.
  if (k >= od.size()) return std::size_t(-1);
  const std::uint32_t kind = od[k];
  // Same kind-to-length table as encode_brush; an unknown kind gives 0 and ends the walk.
  const std::size_t len = kind == 0 ? 5 : kind == 1 ? 7 : kind == 2 ? 9 : kind == 3 ? 7 : kind == 4 ? 7 : 0;
  if (len == 0 || k + len > od.size()) return std::size_t(-1);
  // Color blocks hold no indices; other kinds keep a patch index at k+1 and a transform index at
  // k+2.
  if (kind != 0) {
    dd[k + 1] = od[k + 1] + patch_base;
    dd[k + 2] = od[k + 2] + xf_base;
  }
  return k + len;
}

// Where the appended scene's streams start in this one: each index the appended scene holds moves
// by its stream's base.
struct AppendBases {
  // Each field is the size of one of this scene's streams before the append, the offset where the
  // other scene's copy begins.
  std::uint32_t xf_base, style_base, dd_base, dt_base, patch_base, stop_base, glyph_base, run_base, coord_base,
      image_base;
};

AppendBases bases_of(const Encoding& e) {
  return {u32(e.transforms.size()),
          u32(e.styles.size()),
          u32(e.draw_data.size()),
          u32(e.draw_tags.size()),
          u32(e.resources.patches.size()),
          u32(e.resources.color_stops.size()),
          u32(e.resources.glyphs.size()),
          u32(e.resources.glyph_runs.size()),
          u32(e.resources.normalized_coords.size()),
          u32(e.resources.images.size())};
}

// Applies the append transform on the left, so it acts after the stored one; without it the entry
// is kept bit for bit.
Transform32 premultiplied(const std::optional<Affine>& transform, const Transform32& t) {
  return transform ? Transform32::from(*transform * t.to_affine()) : t;
}

// draw_data: the words that index other streams move with them.
void append_draw_data(Encoding& e, const Encoding& o, const AppendBases& b) {
  // Words are copied first, then patched in place through dd, which is taken after the insert so
  // the growth cannot leave it dangling.
  e.draw_data.insert(e.draw_data.end(), o.draw_data.begin(), o.draw_data.end());
  const std::vector<std::uint32_t>& od = o.draw_data;
  std::uint32_t* const dd = e.draw_data.data() + b.dd_base;
  constexpr std::size_t kCut = std::size_t(-1);
  std::size_t k = 0;
  // Mirrors Decoder::next: each tag consumes a fixed layout from od, and k tracks where the next
  // tag's words begin.
  for (std::uint32_t tag : o.draw_tags) {
    if (k == kCut) break;
    switch (static_cast<DrawTag>(tag)) {
      case DrawTag::Path: {
        if (k + 2 > od.size()) {
          k = kCut;
          break;
        }
        dd[k] = od[k] + b.xf_base;
        const std::uint32_t st = od[k + 1];  // the index into the other scene's styles
        dd[k + 1] = st + b.style_base;
        k += 2;
        // The stroke test uses the other scene's style table, since the index read from od names
        // an entry there; an out-of-range index is treated as a fill.
        if (st < o.styles.size() && (o.styles[st].flags & StyleFlags::kStroke)) {
          if (k + 3 > od.size()) {
            k = kCut;
            break;
          }
          // Skips miter limit, dash offset, the count at k+2 and that many dash words; e.g. count
          // 2 moves k by 5.
          k += 3 + od[k + 2];
        }
        k = rebase_brush(od, dd, k, b.patch_base, b.xf_base);
        break;
      }
      case DrawTag::BeginLayer:
        if (k + 4 > od.size()) {
          k = kCut;
          break;
        }
        // Only the transform index moves; mix, compose and alpha are plain values.
        dd[k] = od[k] + b.xf_base;
        k += 4;
        break;
      case DrawTag::EndLayer: break;
      case DrawTag::BlurredRoundedRect:
        if (k + 11 > od.size()) {
          k = kCut;
          break;
        }
        dd[k] = od[k] + b.xf_base;
        k += 11;
        break;
      case DrawTag::GlyphRun:
        if (k + 1 > od.size()) {
          k = kCut;
          break;
        }
        // The run index moves by the glyph-run base, then the brush block just after it is
        // rebased.
        dd[k] = od[k] + b.run_base;
        k = rebase_brush(od, dd, k + 1, b.patch_base, b.xf_base);
        break;
      // An unknown tag gives no way to find the next block, so the walk stops.
      default: k = kCut;
    }
  }
}

// The resources but glyph runs and fonts: patches rebased, the rest copied.
void append_resources(Resources& r, const Resources& ro, const AppendBases& b) {
  // Each patch is rebased in a local copy and stored once.
  for (const Patch& src : ro.patches) {
    // Ramp patches move their draw_data offset and stop range, glyph-run patches their run index,
    // and image patches their offset and image index.
    std::visit(
        [&](const auto& from) {
          auto q = from;
          using T = std::decay_t<decltype(q)>;
          if constexpr (std::is_same_v<T, RampPatch>) {
            q.draw_data_offset += b.dd_base;
            q.stops_begin += b.stop_base;
            q.stops_end += b.stop_base;
          } else if constexpr (std::is_same_v<T, GlyphRunPatch>) {
            q.run_index += b.run_base;
          } else {
            q.draw_data_offset += b.dd_base;
            q.image_index += b.image_base;
          }
          r.patches.emplace_back(q);
        },
        src);
  }
  r.color_stops.insert(r.color_stops.end(), ro.color_stops.begin(), ro.color_stops.end());
  r.glyphs.insert(r.glyphs.end(), ro.glyphs.begin(), ro.glyphs.end());
  r.normalized_coords.insert(r.normalized_coords.end(), ro.normalized_coords.begin(), ro.normalized_coords.end());
  r.images.insert(r.images.end(), ro.images.begin(), ro.images.end());
}

// The fonts, then the glyph runs that name them.
void append_glyph_runs(Resources& r, const Resources& ro, const AppendBases& b,
                       const std::optional<Affine>& transform) {
  // A font equal to the last one held is shared rather than copied: most text uses one face, and
  // every copy is a reference-count update now and another when the scene is reset.
  constexpr std::size_t kFew = 32;
  // Maps each of the other scene's font indices to its index here; up to 32 fit on the stack, more
  // use the heap.
  std::uint32_t few[kFew];
  std::vector<std::uint32_t> many;
  std::uint32_t* font_at = few;
  if (ro.fonts.size() > kFew) {
    many.resize(ro.fonts.size());
    font_at = many.data();
  }
  for (std::size_t i = 0; i < ro.fonts.size(); ++i) {
    const Font& f = ro.fonts[i];
    // Compared by data id and face index against the last font held, which may be one just pushed;
    // e.g. this scene [A] and other [A, A, B] give fonts [A, B] and map [0, 0, 1].
    if (r.fonts.empty() || r.fonts.back().data_id() != f.data_id() || r.fonts.back().face_index() != f.face_index())
      r.fonts.push_back(f);
    font_at[i] = u32(r.fonts.size() - 1);
  }
  for (const GlyphRun& from : ro.glyph_runs) {
    GlyphRun& run = r.glyph_runs.emplace_back(from);
    // An index past the other scene's fonts stays past this scene's, so readers still skip it.
    run.font_index = from.font_index < ro.fonts.size() ? font_at[from.font_index] : std::uint32_t(-1);
    // Only the run transform takes the append transform; glyph_transform is copied unchanged.
    run.transform = premultiplied(transform, run.transform);
    run.glyphs_begin += b.glyph_base;
    run.glyphs_end += b.glyph_base;
    run.coords_begin += b.coord_base;
    run.coords_end += b.coord_base;
    // Tag index and brush offset move with draw_tags and draw_data so they still find this run's
    // tag and brush block.
    run.draw_tag_index += b.dt_base;
    run.draw_data_offset += b.dd_base;
  }
}

}  // namespace

// Copies the other scene's streams onto the end of this one, premultiplying every transform, glyph
// run transforms included, when one is given.
void Scene::append(const Scene& other, std::optional<Affine> transform) {
  if (&other == this) {  // the streams below are read while this scene's grow
    const Scene copy = other;
    append(copy, transform);
    return;
  }
  const Encoding& o = other.enc_;
  Encoding& e = enc_;
  // Taken before any stream grows, since every base is a pre-append size.
  const AppendBases b = bases_of(e);
  // Path tags, path data, draw tags and styles hold no cross-stream indices and are copied as they
  // are.
  e.path_tags.insert(e.path_tags.end(), o.path_tags.begin(), o.path_tags.end());
  e.path_data.insert(e.path_data.end(), o.path_data.begin(), o.path_data.end());
  e.draw_tags.insert(e.draw_tags.end(), o.draw_tags.begin(), o.draw_tags.end());
  e.styles.insert(e.styles.end(), o.styles.begin(), o.styles.end());
  for (const Transform32& t : o.transforms) e.transforms.push_back(premultiplied(transform, t));
  append_draw_data(e, o, b);
  append_resources(e.resources, o.resources, b);
  append_glyph_runs(e.resources, o.resources, b, transform);

  e.counters.paths += o.counters.paths;
  e.counters.path_segments += o.counters.path_segments;
  e.counters.clips += o.counters.clips;
  // Open layers carry over, so a pop_layer here after the append can close a layer the other scene
  // left open.
  e.counters.open_clips += o.counters.open_clips;
  e.counters.flags |= o.counters.flags;
}

// ---- decoding ----

BezPath PathView::to_bez_path() const {
  BezPath p;
  std::size_t k = 0;
  // Reads the next x, y pair and advances k; the data must hold the words the tags need, which
  // Decoder::next_path checks.
  auto pt = [&]() {
    const Point q{fval(data_[k]), fval(data_[k + 1])};
    k += 2;
    return q;
  };
  for (std::uint8_t t : tags_) {
    switch (static_cast<PathTag>(t)) {
      case PathTag::Move: p.move_to(pt()); break;
      case PathTag::Line: p.line_to(pt()); break;
      case PathTag::Quad: {
        // Control points are read in separate statements because argument evaluation order is
        // unspecified; in one call they could be read out of order.
        const Point c = pt();
        p.quad_to(c, pt());
        break;
      }
      case PathTag::Cubic: {
        const Point c1 = pt();
        const Point c2 = pt();
        p.curve_to(c1, c2, pt());
        break;
      }
      case PathTag::Close: p.close_path(); break;
      case PathTag::End: break;
    }
  }
  return p;
}

// Checks every coordinate word as a float, so one NaN or infinity rejects the whole path.
bool PathView::all_finite() const {
  for (std::uint32_t w : data_)
    if (!std::isfinite(fval(w))) return false;
  return true;
}

// Scans tags from the cursor to the next End while summing the words each needs, e.g. Move, Cubic,
// Close needs 2 + 6 + 0 = 8; the view covers the tags before End.
bool Decoder::next_path(PathView& out) {
  const auto& tags = e_.path_tags;
  std::size_t j = ptag_i_, words = 0;
  for (; j < tags.size() && tags[j] != static_cast<std::uint8_t>(PathTag::End); ++j) {
    switch (static_cast<PathTag>(tags[j])) {
      case PathTag::Move:
      case PathTag::Line: words += 2; break;
      case PathTag::Quad: words += 4; break;
      case PathTag::Cubic: words += 6; break;
      case PathTag::Close: break;
      // An unknown tag byte fails the call and leaves both cursors where they were.
      default: return false;
    }
  }
  // No End tag left, or fewer data words than the tags need, also fails without moving the
  // cursors.
  if (j >= tags.size() || pdata_i_ + words > e_.path_data.size()) return false;
  out = PathView(std::span(tags).subspan(ptag_i_, j - ptag_i_), std::span(e_.path_data).subspan(pdata_i_, words));
  // Steps past the End tag so the next call starts at the following path.
  ptag_i_ = j + 1;
  pdata_i_ += words;
  return true;
}

// Reads the brush block at the draw_data cursor, advancing it by the block's length before the
// indices it holds are checked.
bool Decoder::brush(DecodedBrush& b) {
  const auto& dd = e_.draw_data;
  if (data_i_ >= dd.size()) return false;
  const std::uint32_t kind = dd[data_i_];
  const std::size_t len = kind == 0 ? 5 : kind == 1 ? 7 : kind == 2 ? 9 : kind == 3 ? 7 : kind == 4 ? 7 : 0;
  if (len == 0 || data_i_ + len > dd.size()) return false;
  const std::uint32_t* w = dd.data() + data_i_;
  data_i_ += len;
  b.kind = static_cast<BrushKind>(kind);
  if (kind == 0) {
    b.color = {fval(w[1]), fval(w[2]), fval(w[3]), fval(w[4])};
    return true;
  }
  const auto& res = e_.resources;
  if (w[1] >= res.patches.size() || w[2] >= e_.transforms.size()) return false;
  b.transform = e_.transforms[w[2]].to_affine();
  const Patch& patch = res.patches[w[1]];
  if (kind == 3) {
    const auto* ip = std::get_if<ImagePatch>(&patch);
    if (!ip || ip->image_index >= res.images.size()) return false;
    b.image = &res.images[ip->image_index];
    b.image_alpha = fval(w[3]);
    // Reducing modulo 3 keeps any stored word within the first three enum values.
    b.x_extend = static_cast<Extend>(w[4] % 3);
    b.y_extend = static_cast<Extend>(w[5] % 3);
    b.quality = static_cast<ImageQuality>(w[6] % 3);
    return true;
  }
  const auto* rp = std::get_if<RampPatch>(&patch);
  // The stop range must be ordered and inside color_stops; an empty range is accepted.
  if (!rp || rp->stops_begin > rp->stops_end || rp->stops_end > res.color_stops.size()) return false;
  b.stops = std::span(res.color_stops).subspan(rp->stops_begin, rp->stops_end - rp->stops_begin);
  b.extend = rp->extend;
  b.p0 = {fval(w[3]), fval(w[4])};
  if (kind == 1) {
    b.p1 = {fval(w[5]), fval(w[6])};
  } else if (kind == 4) {
    b.r0 = fval(w[5]);
    b.r1 = fval(w[6]);
  } else {
    b.r0 = fval(w[5]);
    b.p1 = {fval(w[6]), fval(w[7])};
    b.r1 = fval(w[8]);
  }
  return true;
}

// Reads the next tag's fixed words, then its brush block and/or path; returns nullopt at the end
// or when the item cannot be read.
std::optional<DrawItem> Decoder::next() {
  if (tag_i_ >= e_.draw_tags.size()) return std::nullopt;
  const auto& dd = e_.draw_data;
  DrawItem it;
  it.tag = static_cast<DrawTag>(e_.draw_tags[tag_i_++]);
  const auto need = [&](std::size_t n) { return data_i_ + n <= dd.size(); };
  const auto xf = [&](std::uint32_t idx, Affine& out) {
    if (idx >= e_.transforms.size()) return false;
    out = e_.transforms[idx].to_affine();
    return true;
  };
  bool ok = true;
  switch (it.tag) {
    case DrawTag::Path: {
      if (!need(2) || !xf(dd[data_i_], it.transform) || dd[data_i_ + 1] >= e_.styles.size()) return std::nullopt;
      const StyleWords st = e_.styles[dd[data_i_ + 1]];
      data_i_ += 2;
      it.is_stroke = st.flags & StyleFlags::kStroke;
      it.fill = (st.flags & StyleFlags::kEvenOdd) ? Fill::EvenOdd : Fill::NonZero;
      if (it.is_stroke) {
        it.line_width = fval(st.width);
        // Two bits are taken per field and reduced modulo 3, so a stored 3 decodes as 0.
        it.join = static_cast<Join>((st.flags >> StyleFlags::kJoinShift & 3) % 3);
        it.start_cap = static_cast<Cap>((st.flags >> StyleFlags::kStartCapShift & 3) % 3);
        it.end_cap = static_cast<Cap>((st.flags >> StyleFlags::kEndCapShift & 3) % 3);
        if (!need(3)) return std::nullopt;
        it.miter_limit = fval(dd[data_i_]);
        it.dash_offset = fval(dd[data_i_ + 1]);
        const std::uint32_t n = dd[data_i_ + 2];
        data_i_ += 3;
        // The dash count comes from the data, so it is bounds-checked before the dashes are read.
        if (!need(n)) return std::nullopt;
        it.dashes.reserve(n);
        for (std::uint32_t k = 0; k < n; ++k) it.dashes.push_back(fval(dd[data_i_ + k]));
        data_i_ += n;
      }
      ok = brush(it.brush) && next_path(it.path);
      break;
    }
    case DrawTag::BeginLayer:
      if (!need(4) || !xf(dd[data_i_], it.transform)) return std::nullopt;
      // The low eight bits are the mix mode, reduced modulo 16; the flag bits above them are read
      // separately.
      it.blend.mix = static_cast<Mix>((dd[data_i_ + 1] & 0xff) % 16);
      it.luminance_mask = dd[data_i_ + 1] & kLayerLuminance;
      it.clip_fill = (dd[data_i_ + 1] & kLayerClipEvenOdd) ? Fill::EvenOdd : Fill::NonZero;
      it.blend.compose = static_cast<Compose>(dd[data_i_ + 2] % 13);
      it.alpha = fval(dd[data_i_ + 3]);
      data_i_ += 4;
      ok = next_path(it.path);
      break;
    case DrawTag::EndLayer: break;
    case DrawTag::BlurredRoundedRect: {
      if (!need(11) || !xf(dd[data_i_], it.transform)) return std::nullopt;
      const std::uint32_t* w = dd.data() + data_i_;
      it.color = {fval(w[1]), fval(w[2]), fval(w[3]), fval(w[4])};
      it.rect = {fval(w[5]), fval(w[6]), fval(w[7]), fval(w[8])};
      it.radius = fval(w[9]);
      it.std_dev = fval(w[10]);
      data_i_ += 11;
      break;
    }
    case DrawTag::GlyphRun:
      // The run index must name an existing glyph run; its transform comes from the run, not the
      // transform table.
      if (!need(1) || dd[data_i_] >= e_.resources.glyph_runs.size()) return std::nullopt;
      it.glyph_run = dd[data_i_++];
      it.transform = e_.resources.glyph_runs[it.glyph_run].transform.to_affine();
      ok = brush(it.brush);
      break;
    default: ok = false;
  }
  // A failed brush or path leaves the data cursor out of step with the tags, so the tag cursor
  // jumps to the end and later calls return nullopt.
  if (!ok) {
    tag_i_ = e_.draw_tags.size();
    return std::nullopt;
  }
  return it;
}

}  // namespace scene2d
