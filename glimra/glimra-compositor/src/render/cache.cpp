// The repaint cache: boundaries found in one pass, hashed relative to their origin, and either
// appended from the last frame or painted into a fresh fragment.
#include "glimra_compositor/cache.hpp"

#include <variant>

#include "glimra_compositor/paint.hpp"

namespace glimra_compositor {

namespace {

using scene2d::Affine;

void hash_affine(const Affine& a, base::StableHasher& h) {
  for (double v : {a.a, a.b, a.c, a.d, a.e, a.f}) h.write_f64(v);
}

void hash_opt_f32(const std::optional<float>& v, base::StableHasher& h) {
  h.write(v.has_value());
  if (v) h.write_f32(*v);
}

void hash_gradient(const scene2d::Gradient& g, base::StableHasher& h) {
  h.write(g.kind.index());
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, scene2d::LinearGradient>) {
          for (double v : {k.start.x, k.start.y, k.end.x, k.end.y}) h.write_f64(v);
        } else if constexpr (std::is_same_v<K, scene2d::RadialGradient>) {
          for (double v :
               {k.start_center.x, k.start_center.y, k.start_radius, k.end_center.x, k.end_center.y, k.end_radius})
            h.write_f64(v);
        } else {
          for (double v : {k.center.x, k.center.y, k.start_angle, k.end_angle}) h.write_f64(v);
        }
      },
      g.kind);
  h.write(static_cast<std::uint8_t>(g.extend));
  h.write(g.stops.size());
  for (const scene2d::ColorStop& s : g.stops) {
    h.write_f32(s.offset);
    hash_color(s.color, h);
  }
}

void hash_image(const scene2d::Image& img, base::StableHasher& h) {
  h.write(img.id());
  h.write(static_cast<std::uint8_t>(img.format()));
  h.write(img.width());
  h.write(img.height());
  h.write(static_cast<std::uint8_t>(img.alpha_kind()));
}

// An underlay scene by its content: the encoded streams, with images and fonts by identity.
void hash_scene(const scene2d::Scene& s, base::StableHasher& h) {
  const scene2d::Encoding& e = s.encoding();
  const auto bytes = [&](const auto& v) {
    h.write(v.size());
    h.write_bytes(std::as_bytes(std::span(v.data(), v.size())));
  };
  bytes(e.path_tags);
  bytes(e.path_data);
  bytes(e.draw_tags);
  bytes(e.draw_data);
  for (const scene2d::Transform32& t : e.transforms)
    for (float v : t.m) h.write_f32(v);
  for (const scene2d::StyleWords& w : e.styles) {
    h.write(w.flags);
    h.write(w.width);
  }
  for (const scene2d::ColorStop& c : e.resources.color_stops) {
    h.write_f32(c.offset);
    hash_color(c.color, h);
  }
  for (const scene2d::Image& i : e.resources.images) h.write(i.id());
  for (const scene2d::Font& f : e.resources.fonts) h.write(f.data_id());
  for (const scene2d::Glyph& g : e.resources.glyphs) {
    h.write(g.id);
    h.write_f32(g.x);
    h.write_f32(g.y);
  }
}

void hash_insets(const std::optional<Insets>& v, base::StableHasher& h) {
  h.write(v.has_value());
  if (v)
    for (float f : *v) h.write_f32(f);
}

void hash_radius_spec(const ShapeRadius& r, base::StableHasher& h) {
  h.write(r.kind);
  for (float f : {r.px, r.pct_width, r.pct_height, r.pct_diagonal}) h.write_f32(f);
}

// The 14 fields every node feeds, in their fixed order.
void hash_core(const MountedNode& n, const ViewRare& r, const std::optional<LayoutRect>& rect, float ox, float oy,
               base::StableHasher& h) {
  if (rect) {
    h.write_f32(rect->x - ox);
    h.write_f32(rect->y - oy);
    h.write_f32(rect->width);
    h.write_f32(rect->height);
  } else {
    h.write(std::uint32_t{0xFFFFFFFFu});
  }
  h.write(std::uint32_t{n.background.has_value()});
  if (n.background) hash_color(*n.background, h);
  h.write_f64(n.radius);
  if (r.radius_corners)
    for (double v : *r.radius_corners) h.write_f64(v);
  if (r.border) {
    h.write_f64(r.border->second);
    hash_color(r.border->first, h);
  }
  if (r.shadow) {
    hash_color(r.shadow->color, h);
    for (double v : {r.shadow->blur, r.shadow->spread, r.shadow->offset_x, r.shadow->offset_y}) h.write_f64(v);
  }
  if (n.opacity) h.write_f32(*n.opacity);
  h.write(std::uint8_t{n.clip});
  if (r.transform) hash_affine(*r.transform, h);
  if (r.translate_frac) {
    h.write_f64(r.translate_frac->first);
    h.write_f64(r.translate_frac->second);
  }
  if (r.gradient) hash_gradient(*r.gradient, h);
  if (r.image) hash_image(*r.image, h);
  h.write(std::uint32_t{n.rare != nullptr && n.rare->image_fit != 4});
  if (n.rare && n.rare->image_fit != 4) h.write(n.rare->image_fit);
  if (n.text) {
    const TextSpec& t = *n.text;
    h.write_str(t.text);
    h.write(std::uint8_t{0xFF});
    h.write_f32(t.size);
    hash_color(t.color, h);
    h.write_f32(t.weight);
    h.write_f32(t.line_height);
    h.write(std::uint8_t{t.italic});
    h.write(t.align);
  }
}

// Every other painted attribute, so that a change confined to one of them is not hidden behind
// the old fragment.
void hash_rest(const MountedNode& n, const ViewRare& r, base::StableHasher& h) {
  h.write(n.underlay.has_value());
  if (n.underlay) hash_scene(*n.underlay, h);
  h.write(n.over_layer);
  h.write(r.blend.has_value());
  if (r.blend) {
    h.write(static_cast<std::uint8_t>(r.blend->mix));
    h.write(static_cast<std::uint8_t>(r.blend->compose));
  }
  h.write(r.shadows.size());
  for (const ShadowLayer& s : r.shadows) {
    h.write(static_cast<std::uint8_t>(s.kind));
    hash_color(s.color, h);
    for (double v : {s.blur, s.offset_x, s.offset_y, s.spread}) h.write_f64(v);
  }
  h.write(r.transform_origin.has_value());
  if (r.transform_origin)
    for (double v : *r.transform_origin) h.write_f64(v);
  h.write(r.sticky.has_value());
  if (r.sticky)
    for (const auto& s : {r.sticky->top, r.sticky->right, r.sticky->bottom, r.sticky->left}) hash_opt_f32(s, h);
  hash_insets(r.clip_inset, h);
  h.write(r.clip_ellipse.has_value());
  if (r.clip_ellipse) {
    for (float f : {r.clip_ellipse->cx.px, r.clip_ellipse->cx.pct, r.clip_ellipse->cy.px, r.clip_ellipse->cy.pct})
      h.write_f32(f);
    hash_radius_spec(r.clip_ellipse->rx, h);
    hash_radius_spec(r.clip_ellipse->ry, h);
  }
  h.write(r.clip_polygon.has_value());
  if (r.clip_polygon) {
    h.write(static_cast<std::uint8_t>(r.clip_polygon->rule));
    h.write(r.clip_polygon->points.size());
    for (const PolygonPoint& p : r.clip_polygon->points)
      for (float f : {p.x_px, p.x_pct, p.y_px, p.y_pct}) h.write_f32(f);
  }
  h.write(r.clip_svg.has_value());
  if (r.clip_svg) {
    h.write(static_cast<std::uint8_t>(r.clip_svg->rule));
    h.write(r.clip_svg->data.size());
    h.write_str(r.clip_svg->data);
  }
  hash_insets(r.clip_margin, h);
  if (n.text) {
    const TextSpec& t = *n.text;
    h.write(t.family.has_value());
    if (t.family) {
      h.write(t.family->size());
      h.write_str(*t.family);
    }
    for (const std::string* s : {&t.features, &t.variations}) {
      h.write(s->size());
      h.write_str(*s);
    }
    for (float f : {t.letter_spacing, t.word_spacing, t.stretch}) h.write_f32(f);
    for (bool b : {t.ellipsis, t.underline, t.strikethrough, t.no_wrap, t.break_anywhere}) h.write(b);
    h.write(t.max_lines.has_value());
    if (t.max_lines) h.write(*t.max_lines);
    h.write(t.spans.has_value());
    if (t.spans) {
      h.write(t.spans->size());
      for (const glimra_text::TextSpan& s : *t.spans) {
        h.write(s.start);
        h.write(s.end);
        h.write(s.family.has_value());
        if (s.family) {
          h.write(s.family->size());
          h.write_str(*s.family);
        }
        hash_opt_f32(s.size, h);
        hash_opt_f32(s.weight, h);
        h.write(s.color.has_value());
        if (s.color)
          for (float f : *s.color) h.write_f32(f);
        for (const auto& b : {s.italic, s.underline, s.strikethrough}) h.write(b ? 1 + int(*b) : 0);
      }
    }
    h.write(t.runs.has_value());
    if (t.runs) {
      h.write(t.runs->size());
      for (const TextRun& run : *t.runs) {
        h.write(run.start);
        h.write(run.end);
        hash_color(run.color, h);
      }
    }
  }
}

}  // namespace

void hash_color(const scene2d::Color& c, base::StableHasher& h) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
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

std::uint64_t boundary_hash(const std::vector<MountedNode>& nodes, const glimra_layout::ComputedLayout& layout,
                            std::size_t start, std::size_t end, float ox, float oy) {
  base::StableHasher h;
  end = std::min(end, nodes.size());
  h.write_u64(end > start ? end - start : 0);
  for (std::size_t i = start; i < end; ++i) {
    const MountedNode& n = nodes[i];
    const ViewRare& r = n.r();
    hash_core(n, r, layout.get(n.layout_node), ox, oy, h);
    hash_rest(n, r, h);
  }
  return h.finish();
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
  struct Boundary {
    std::size_t start, end;
    std::uint64_t key;
  };
  cache.begin_frame();
  std::vector<Boundary> boundaries;
  std::vector<std::size_t> scopes;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!scopes.empty() && scopes.back() <= i) scopes.pop_back();
    const MountedNode& n = nodes[i];
    if (scopes.empty() && n.rare && n.rare->repaint_boundary)
      boundaries.push_back({i, n.subtree_end, *n.rare->repaint_boundary});
    if (has_scope_attribute(n)) scopes.push_back(n.subtree_end);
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
  for (const Boundary& bd : boundaries) {
    if (bd.start < c) continue;
    if (c < bd.start) paint(scene, c, bd.start, identity);
    const std::size_t e = std::min(bd.end, nodes.size());
    float ox = 0, oy = 0;
    if (auto r = layout.get(nodes[bd.start].layout_node)) ox = r->x, oy = r->y;
    bool direct = inside(hovered, bd.start, e) || inside(drop_target, bd.start, e);
    for (std::size_t j = bd.start; !direct && j < e; ++j) direct = has_live_attribute(nodes[j]);
    if (direct) {
      paint(scene, bd.start, e, identity);
    } else {
      const std::uint64_t h = boundary_hash(nodes, layout, bd.start, e, ox, oy);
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
