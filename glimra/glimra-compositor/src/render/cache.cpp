// The repaint cache: boundaries found in one pass, hashed relative to their origin, and either
// appended from the last frame or painted into a fresh fragment.
#include "glimra_compositor/cache.hpp"

#include <bit>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "glimra_compositor/paint.hpp"

namespace glimra_compositor {

namespace {

using scene2d::Affine;

// Gathers the walk's words and short texts in a local buffer: a boundary that fits is hashed in
// one pass when the walk ends, a larger one streams through a hasher block by block. Both give the
// hash of the same bytes. A hit costs one walk over the subtree's attributes, so per-field work
// in the hasher would otherwise dominate it.
class Feed {
 public:
  Feed() = default;
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;
  // A group of words behind one bounds check. Each is stored straight into the buffer: a record
  // assembled elsewhere and copied in as a block would make the copy wait on its field stores.
  template <class... W>
  void words(W... v) {
    static_assert(((std::is_same_v<W, std::uint32_t> || std::is_same_v<W, std::uint64_t>) && ...));
    constexpr std::size_t n = (sizeof(W) + ...);
    if (n > static_cast<std::size_t>(buf_ + kBytes - p_)) flush();
    unsigned char* q = p_;
    ((std::memcpy(q, &v, sizeof v), q += sizeof v), ...);
    p_ = q;
  }
  void u32(std::uint32_t v) { words(v); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  void u64(std::uint64_t v) { words(v); }
  // Raw bytes; callers write the length first where framing is needed.
  void bytes(std::string_view v) {
    if (v.size() <= kBytes / 4) {
      if (v.size() > static_cast<std::size_t>(buf_ + kBytes - p_)) flush();
      std::memcpy(p_, v.data(), v.size());
      p_ += v.size();
    } else {
      hasher().write_str(v);
    }
  }
  void str(std::string_view v) {
    u64(v.size());
    bytes(v);
  }
  void color(const scene2d::Color& c) {
    words(std::bit_cast<std::uint32_t>(c.r), std::bit_cast<std::uint32_t>(c.g), std::bit_cast<std::uint32_t>(c.b),
          std::bit_cast<std::uint32_t>(c.a));
  }
  void flush() {
    if (!h_) h_.emplace();
    if (p_ != buf_) h_->write_bytes(std::as_bytes(std::span<const unsigned char>(buf_, p_)));
    p_ = buf_;
  }
  base::StableHasher& hasher() {
    flush();
    return *h_;
  }
  std::uint64_t finish() {
    const std::span<const unsigned char> rest(buf_, p_);
    if (!h_) return base::StableHasher::of_bytes(std::as_bytes(rest));
    flush();
    return h_->finish();
  }

 private:
  static constexpr std::size_t kBytes = 16384;  // a typical boundary fits
  std::optional<base::StableHasher> h_;        // once the walk outgrows the buffer
  unsigned char buf_[kBytes];
  unsigned char* p_ = buf_;
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void hash_affine(const Affine& a, Feed& f) {
  for (double v : {a.a, a.b, a.c, a.d, a.e, a.f}) f.f64(v);
}

void hash_opt_f32(const std::optional<float>& v, Feed& f) {
  f.u64(v.has_value());
  if (v) f.f32(*v);
}

void hash_gradient(const scene2d::Gradient& g, Feed& f) {
  f.u64(g.kind.index());
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, scene2d::LinearGradient>) {
          for (double v : {k.start.x, k.start.y, k.end.x, k.end.y}) f.f64(v);
        } else if constexpr (std::is_same_v<K, scene2d::RadialGradient>) {
          for (double v :
               {k.start_center.x, k.start_center.y, k.start_radius, k.end_center.x, k.end_center.y, k.end_radius})
            f.f64(v);
        } else {
          for (double v : {k.center.x, k.center.y, k.start_angle, k.end_angle}) f.f64(v);
        }
      },
      g.kind);
  f.u64(static_cast<std::uint8_t>(g.extend));
  f.u64(g.stops.size());
  for (const scene2d::ColorStop& s : g.stops) {
    f.f32(s.offset);
    f.color(s.color);
  }
}

void hash_image(const scene2d::Image& img, Feed& f) {
  f.u64(img.id());
  f.u64(static_cast<std::uint8_t>(img.format()));
  f.u64(img.width());
  f.u64(img.height());
  f.u64(static_cast<std::uint8_t>(img.alpha_kind()));
}

// An underlay scene by its content: the encoded streams, with images and fonts by identity.
void hash_scene(const scene2d::Scene& s, Feed& f) {
  const scene2d::Encoding& e = s.encoding();
  const auto bytes = [&](const auto& v) {
    f.u64(v.size());
    f.hasher().write_bytes(std::as_bytes(std::span(v.data(), v.size())));
  };
  bytes(e.path_tags);
  bytes(e.path_data);
  bytes(e.draw_tags);
  bytes(e.draw_data);
  for (const scene2d::Transform32& t : e.transforms)
    for (float v : t.m) f.f32(v);
  for (const scene2d::StyleWords& w : e.styles) {
    f.u64(w.flags);
    f.u64(w.width);
  }
  for (const scene2d::ColorStop& c : e.resources.color_stops) {
    f.f32(c.offset);
    f.color(c.color);
  }
  for (const scene2d::Image& i : e.resources.images) f.u64(i.id());
  for (const scene2d::Font& font : e.resources.fonts) f.u64(font.data_id());
  for (const scene2d::Glyph& g : e.resources.glyphs) {
    f.u64(g.id);
    f.f32(g.x);
    f.f32(g.y);
  }
}

void hash_insets(const std::optional<Insets>& v, Feed& f) {
  if (v)
    for (float x : *v) f.f32(x);
}

void hash_radius_spec(const ShapeRadius& r, Feed& f) {
  f.u64(r.kind);
  for (float v : {r.px, r.pct_width, r.pct_height, r.pct_diagonal}) f.f32(v);
}

// The rarely used attributes of the rare record, in their fixed order.
void hash_rare_rest(const ViewRare& r, Feed& f) {
  if (r.blend) {
    f.u64(static_cast<std::uint8_t>(r.blend->mix));
    f.u64(static_cast<std::uint8_t>(r.blend->compose));
  }
  if (!r.shadows.empty()) f.u64(r.shadows.size());
  for (const ShadowLayer& s : r.shadows) {
    f.u64(static_cast<std::uint8_t>(s.kind));
    f.color(s.color);
    for (double v : {s.blur, s.offset_x, s.offset_y, s.spread}) f.f64(v);
  }
  if (r.transform_origin)
    for (double v : *r.transform_origin) f.f64(v);
  if (r.sticky)
    for (const auto& s : {r.sticky->top, r.sticky->right, r.sticky->bottom, r.sticky->left}) hash_opt_f32(s, f);
  hash_insets(r.clip_inset, f);
  if (r.clip_ellipse) {
    for (float v : {r.clip_ellipse->cx.px, r.clip_ellipse->cx.pct, r.clip_ellipse->cy.px, r.clip_ellipse->cy.pct})
      f.f32(v);
    hash_radius_spec(r.clip_ellipse->rx, f);
    hash_radius_spec(r.clip_ellipse->ry, f);
  }
  if (r.clip_polygon) {
    f.u64(static_cast<std::uint8_t>(r.clip_polygon->rule));
    f.u64(r.clip_polygon->points.size());
    for (const PolygonPoint& p : r.clip_polygon->points)
      for (float v : {p.x_px, p.x_pct, p.y_px, p.y_pct}) f.f32(v);
  }
  if (r.clip_svg) {
    f.u64(static_cast<std::uint8_t>(r.clip_svg->rule));
    f.str(r.clip_svg->data);
  }
  hash_insets(r.clip_margin, f);
}

// The 14 fields every node feeds, in their fixed order. Which optional ones are present goes in
// ahead of their values, in the group that precedes them.
void hash_core(const MountedNode& n, const std::optional<LayoutRect>& rect, float ox, float oy, Feed& f) {
  const ViewRare* r = n.rare.get();  // most nodes have none: their rare fields are all absent
  std::uint32_t x = 0, y = 0, w = 0, h = 0;
  if (rect) x = bits(rect->x - ox), y = bits(rect->y - oy), w = bits(rect->width), h = bits(rect->height);
  std::uint32_t has = (rect ? 1u : 0u) | (n.background ? 2u : 0u);
  if (r) has |= (r->radius_corners ? 4u : 0u) | (r->border ? 8u : 0u) | (r->shadow ? 16u : 0u);
  f.words(x, y, w, h, bits(n.radius), has);
  if (n.background) f.color(*n.background);
  if (r) {
    if (r->radius_corners)
      for (double v : *r->radius_corners) f.f64(v);
    if (r->border) {
      const scene2d::Color& c = r->border->first;
      f.words(bits(r->border->second), bits(c.r), bits(c.g), bits(c.b), bits(c.a));
    }
    if (r->shadow) {
      const Shadow& s = *r->shadow;
      f.words(bits(s.color.r), bits(s.color.g), bits(s.color.b), bits(s.color.a), bits(s.blur), bits(s.spread),
              bits(s.offset_x), bits(s.offset_y));
    }
  }
  has = (n.opacity ? 1u : 0u) | (n.clip ? 2u : 0u) | (n.text ? 64u : 0u);
  if (r)
    has |= (r->transform ? 4u : 0u) | (r->translate_frac ? 8u : 0u) | (r->gradient ? 16u : 0u) | (r->image ? 32u : 0u);
  f.words(has, n.opacity ? bits(*n.opacity) : 0u);
  if (r) {
    if (r->transform) hash_affine(*r->transform, f);
    if (r->translate_frac) {
      f.f64(r->translate_frac->first);
      f.f64(r->translate_frac->second);
    }
    if (r->gradient) hash_gradient(*r->gradient, f);
    if (r->image) hash_image(*r->image, f);
  }
  f.u32(r ? r->image_fit : 4u);
  if (n.text) {
    const TextSpec& t = *n.text;
    f.str(t.text);
    f.words(bits(t.size), bits(t.color.r), bits(t.color.g), bits(t.color.b), bits(t.color.a), bits(t.weight),
            bits(t.line_height), std::uint32_t{t.italic} | std::uint32_t{t.align} << 8);
  }
}

// Every other painted attribute, so that a change confined to one of them is not hidden behind
// the old fragment.
void hash_rest(const MountedNode& n, Feed& f) {
  // Which of the rarely used attributes are present, in one word; only those are fed below.
  std::uint32_t present = (n.underlay ? 1u : 0u) | (n.over_layer ? 2u : 0u);
  if (const ViewRare* r = n.rare.get())
    present |= (r->blend ? 4u : 0u) | (!r->shadows.empty() ? 8u : 0u) | (r->transform_origin ? 16u : 0u) |
               (r->sticky ? 32u : 0u) | (r->clip_inset ? 64u : 0u) | (r->clip_ellipse ? 128u : 0u) |
               (r->clip_polygon ? 256u : 0u) | (r->clip_svg ? 512u : 0u) | (r->clip_margin ? 1024u : 0u);
  f.u32(present);
  if (n.underlay) hash_scene(*n.underlay, f);
  if (present & ~3u) hash_rare_rest(*n.rare, f);
  if (n.text) {
    const TextSpec& t = *n.text;
    // Its flags and spacings, then the line limit and the lengths of the strings that follow.
    const std::uint32_t flags = (t.family ? 1u : 0u) | (t.ellipsis ? 2u : 0u) | (t.underline ? 4u : 0u) |
                                (t.strikethrough ? 8u : 0u) | (t.no_wrap ? 16u : 0u) | (t.break_anywhere ? 32u : 0u) |
                                (t.max_lines ? 64u : 0u) | (t.spans ? 128u : 0u) | (t.runs ? 256u : 0u);
    f.words(flags, bits(t.letter_spacing), bits(t.word_spacing), bits(t.stretch), std::uint64_t{t.features.size()},
            std::uint64_t{t.variations.size()});
    if (t.max_lines) f.u64(*t.max_lines);
    if (t.family) f.u64(t.family->size());
    if (t.family) f.bytes(*t.family);
    f.bytes(t.features);
    f.bytes(t.variations);
    if (t.spans) {
      f.u64(t.spans->size());
      for (const glimra_text::TextSpan& s : *t.spans) {
        f.u64(s.start);
        f.u64(s.end);
        f.u64(s.family.has_value());
        if (s.family) f.str(*s.family);
        hash_opt_f32(s.size, f);
        hash_opt_f32(s.weight, f);
        f.u64(s.color.has_value());
        if (s.color)
          for (float v : *s.color) f.f32(v);
        for (const auto& b : {s.italic, s.underline, s.strikethrough}) f.u64(b ? 1 + int(*b) : 0);
      }
    }
    if (t.runs) {
      f.u64(t.runs->size());
      for (const TextRun& run : *t.runs) {
        f.u64(run.start);
        f.u64(run.end);
        f.color(run.color);
      }
    }
  }
}

}  // namespace

void hash_color(const scene2d::Color& c, base::StableHasher& h) {
  const std::uint32_t w[4] = {bits(c.r), bits(c.g), bits(c.b), bits(c.a)};
  h.write_bytes(std::as_bytes(std::span(w)));
}

bool has_scope_attribute(const MountedNode& n) {
  if (n.clip || n.opacity || n.over_layer) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.blend || r.transform || r.translate_frac || r.mask_image || r.sticky || r.clip_inset || r.clip_ellipse ||
         r.clip_polygon || r.clip_svg || r.clip_margin;
}

bool has_live_attribute(const MountedNode& n) {
  if (n.paint) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.gpu_painter || r.over_painter || r.mask_image || r.anim || r.ripple || r.hero;
}

namespace {

// The walk behind `boundary_hash`. With `stop_at_live` it gives up at the first node that must be
// painted directly, so a boundary's nodes are visited once whether it hits or not.
std::optional<std::uint64_t> hash_range(const std::vector<MountedNode>& nodes,
                                        const glimra_layout::ComputedLayout& layout, std::size_t start, std::size_t end,
                                        float ox, float oy, bool stop_at_live) {
  Feed f;
  end = std::min(end, nodes.size());
  f.u64(end > start ? end - start : 0);
  for (std::size_t i = start; i < end; ++i) {
    const MountedNode& n = nodes[i];
    if (stop_at_live && has_live_attribute(n)) return std::nullopt;
    hash_core(n, layout.get(n.layout_node), ox, oy, f);
    hash_rest(n, f);
  }
  return f.finish();
}

}  // namespace

std::uint64_t boundary_hash(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout,
                            std::size_t start, std::size_t end, float ox, float oy) {
  return *hash_range(nodes, layout, start, end, ox, oy, false);
}

void RepaintCache::gc() {
  drop_.clear();
  fragments_.for_each([&](std::uint64_t key, const Fragment&) {
    if (!seen_.contains(key)) drop_.push_back(key);
  });
  for (std::uint64_t k : drop_) fragments_.erase(k);
}

void paint_cached(scene2d::Scene& scene, const std::vector<MountedNode>& nodes,
                  const glimra_layout::ComputedLayout& layout, glimra_text::Typesetter* typesetter,
                  std::optional<std::size_t> hovered, std::optional<std::size_t> drop_target, RepaintCache& cache) {
  cache.begin_frame();
  // The outermost boundaries outside any scope; a boundary's subtree is skipped, since boundaries
  // nested in it are painted with it.
  std::vector<RepaintCache::Span>& boundaries = cache.boundaries_;
  std::vector<std::size_t>& scopes = cache.scopes_;
  boundaries.clear();
  scopes.clear();
  for (std::size_t i = 0; i < nodes.size();) {
    while (!scopes.empty() && scopes.back() <= i) scopes.pop_back();
    const MountedNode& n = nodes[i];
    if (scopes.empty() && n.rare && n.rare->repaint_boundary) {
      boundaries.push_back({i, n.subtree_end, *n.rare->repaint_boundary});
      i = std::max(n.subtree_end, i + 1);
      continue;
    }
    if (has_scope_attribute(n)) scopes.push_back(n.subtree_end);
    ++i;
  }
  const Affine identity;
  const auto paint = [&](scene2d::Scene& into, std::size_t a, std::size_t b, const Affine& base) {
    paint_range(into, nodes, layout, typesetter, hovered, drop_target, a, b, base);
  };
  if (boundaries.empty()) {
    cache.gc();
    paint(scene, 0, nodes.size(), identity);
    return;
  }
  const auto inside = [](std::optional<std::size_t> k, std::size_t a, std::size_t b) { return k && *k >= a && *k < b; };
  std::size_t c = 0;
  for (const RepaintCache::Span& bd : boundaries) {
    if (bd.start < c) continue;
    if (c < bd.start) paint(scene, c, bd.start, identity);
    const std::size_t e = std::min(bd.end, nodes.size());
    float ox = 0, oy = 0;
    if (auto r = layout.get(nodes[bd.start].layout_node)) ox = r->x, oy = r->y;
    std::optional<std::uint64_t> hashed;
    if (!inside(hovered, bd.start, e) && !inside(drop_target, bd.start, e))
      hashed = hash_range(nodes, layout, bd.start, e, ox, oy, true);
    if (!hashed) {
      paint(scene, bd.start, e, identity);
    } else {
      const std::uint64_t h = *hashed;
      Fragment* f = cache.fragments_.find(bd.key);
      if (f && f->hash == h) {
        ++cache.hits_;
      } else {
        ++cache.misses_;
        if (!f) {
          cache.fragments_.insert_or_assign(bd.key, Fragment{});
          f = cache.fragments_.find(bd.key);
        }
        f->scene.reset();
        f->hash = h;
        paint(f->scene, bd.start, e, Affine::translate(-double(ox), -double(oy)));
      }
      cache.seen_.insert_or_assign(bd.key, true);
      scene.append(f->scene, Affine::translate(ox, oy));
    }
    c = e;
  }
  if (c < nodes.size()) paint(scene, c, nodes.size(), identity);
  cache.gc();
}

}  // namespace glimra_compositor
