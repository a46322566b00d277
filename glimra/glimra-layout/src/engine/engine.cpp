/*
 * Holds the layout nodes in a slot store and lays them out. `add` takes a slot from the free list
 * or appends one; `clear` bumps versions so old ids fail `contains`. `layout_root` is the entry
 * point: it sets the `measure_` pointer for one run, calls `compute`, places the root, and then
 * `round` walks the tree. `compute` normalises its input into a cache key, answers from the node's
 * cache when it can, and otherwise dispatches through `compute_uncached` to grid, flexbox,
 * `measure_leaf` or `hide_subtree`. `mark_dirty` clears those caches up the parent chain.
 */
#include "engine.hpp"

#include <fmt/format.h>

#include <limits>

#include "base/log.hpp"

namespace glimra_layout::engine {

// Reserves room for 16 slots and 16 free indices, so a small tree does not reallocate while it is
// built.
Engine::Engine() {
  slots_.reserve(16);
  free_.reserve(16);
}

// Checks every child before taking a slot, so a rejected call leaves the store as it was. Each
// child must be live (checked by `at`), have no parent, and appear once. For {a, b, a} the inner
// loop finds a match at i = 2, j = 0.
std::expected<NodeId, LayoutError> Engine::add(const Style& style, std::span<const NodeId> children) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Node& c = at(children[i]);
    if (c.parent != kNone)
      return std::unexpected(
          LayoutError{LayoutError::Kind::Engine, fmt::format("node {:#x} already has a parent", children[i].v)});
    for (std::size_t j = 0; j < i; ++j)
      if (children[j] == children[i])
        return std::unexpected(LayoutError{LayoutError::Kind::Engine,
                                           fmt::format("node {:#x} is listed twice as a child", children[i].v)});
  }
  std::uint32_t index;
  // `clear` pushes indices here after bumping the version of each live slot, so an id made from a
  // reused slot does not equal the stale ids of that slot.
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    // The index must fit in the low 32 bits of a NodeId.
    if (slots_.size() >= std::numeric_limits<std::uint32_t>::max())
      return std::unexpected(LayoutError{LayoutError::Kind::Engine, "node store is full"});
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // A reused slot can still hold style, children, cache and layout from before `clear`, so each of
  // these is reset; `assign` reuses the children vector's storage.
  Slot& slot = slots_[index];
  slot.live = true;
  slot.node.style = style;
  // `compute` reads the derived flags to merge cache keys, so they must be refreshed whenever the
  // style is stored.
  slot.node.refresh_flags();
  slot.node.children.assign(children.begin(), children.end());
  slot.node.parent = kNone;
  slot.node.cache.clear();
  slot.node.unrounded = {};
  slot.node.rounded = {};
  // Parent links hold the bare slot index, not the versioned id.
  for (NodeId c : children) at_fast(c).parent = index;
  ++live_;
  return NodeId::make(index, slot.version);
}

void Engine::clear() {
  // Slots are kept (with their vectors' storage); bumping every version kills the old ids.
  free_.clear();
  // Walks from the back, so index 0 ends up at `free_.back()`. With three slots, `free_` becomes
  // {2, 1, 0} and later adds fill slots 0, 1, 2 in that order.
  for (std::size_t i = slots_.size(); i-- > 0;) {
    Slot& s = slots_[i];
    if (s.live) ++s.version;
    s.live = false;
    // Only the contents go; each vector keeps its capacity.
    s.node.children.clear();
    free_.push_back(static_cast<std::uint32_t>(i));
  }
  live_ = 0;
}

// Needs all three: the index in range, the slot live, and a matching version. An id from before
// `clear` fails on the version.
bool Engine::contains(NodeId id) const {
  return id.index() < slots_.size() && slots_[id.index()].live && slots_[id.index()].version == id.version();
}

// An invalid id goes to `base::fatal` instead of coming back as an error value, as it does in
// `add`.
Node& Engine::at(NodeId id) {
  if (!contains(id)) base::fatal(fmt::format("glimra-layout: stale or foreign node id {:#x}", id.v));
  return slots_[id.index()].node;
}

const Node& Engine::at(NodeId id) const { return const_cast<Engine*>(this)->at(id); }

void Engine::mark_dirty(NodeId id) {
  // Every ancestor's sizes depend on this node's, so the whole chain up is cleared.
  std::uint32_t i = at(id).parent;
  at_fast(id).cache.clear();
  // Follows parent indices up to the root, whose parent is kNone. Siblings and descendants keep
  // their caches.
  while (i != kNone) {
    Node& n = slots_[i].node;
    n.cache.clear();
    i = n.parent;
  }
}

// A size counts as fixed only when it is a finite pixel length. `uses_percent` covers size, min,
// max, margin, padding and border. Inset, gap and flex basis are not included, so `compute` keeps
// `parent_size` in the key only when one of the covered fields is a percentage.
void Node::refresh_flags() {
  auto fixed = [](const Dimension& d) { return d.kind == Dimension::Kind::Length && std::isfinite(d.value); };
  fixed_width = fixed(style.size.width);
  fixed_height = fixed(style.size.height);
  auto pct = [](const Dimension& d) { return d.kind == Dimension::Kind::Percent; };
  auto pct4 = [&](const Edges<Dimension>& e) { return pct(e.left) || pct(e.right) || pct(e.top) || pct(e.bottom); };
  uses_percent = pct(style.size.width) || pct(style.size.height) || pct(style.min_size.width) ||
                 pct(style.min_size.height) || pct(style.max_size.width) || pct(style.max_size.height) ||
                 pct4(style.margin) || pct4(style.padding) || pct4(style.border);
}

// Recurses through the whole subtree, so nothing under a display:none node keeps a rectangle from
// an earlier run.
void Engine::hide_subtree(NodeId id) {
  Node& n = at_fast(id);
  n.unrounded = {};
  n.cache.clear();  // its children's layouts are overwritten here, so no cached layout holds
  for (NodeId c : n.children) hide_subtree(c);
}

namespace {

// Packs a LayoutInput into a comparable key. Slots 0, 1, 4 and 5 hold the known and parent sizes,
// and a presence bit in bits 0 to 5 tells an absent value from a present one. Slots 2 and 3 hold
// the available pixels, bits 8 to 11 the two Avail kinds, and bits 12 and 13 `content_only`. For
// example, known width 100 with no known height sets v[0] = 100 and bit 0, and leaves bit 1 clear.
// The run mode is not in the key; it picks which cache is used.
CacheKey key_of(const LayoutInput& in) {
  CacheKey k;
  std::uint32_t bits = 0;
  auto opt = [&](int i, OptF v) {
    if (v) {
      k.v[i] = *v;
      bits |= 1u << i;
    }
  };
  opt(0, in.known.width);
  opt(1, in.known.height);
  opt(4, in.parent_size.width);
  opt(5, in.parent_size.height);
  k.v[2] = in.avail.width.px;
  k.v[3] = in.avail.height.px;
  bits |= static_cast<std::uint32_t>(in.avail.width.kind) << 8;
  bits |= static_cast<std::uint32_t>(in.avail.height.kind) << 10;
  bits |= static_cast<std::uint32_t>(in.content_only.width) << 12;
  bits |= static_cast<std::uint32_t>(in.content_only.height) << 13;
  k.kinds = bits;
  return k;
}

// NaN or infinity becomes absent, and a negative value becomes 0, so -5 turns into 0.
OptF sane_opt(OptF v) {
  if (v && !std::isfinite(*v)) return std::nullopt;
  if (v && *v < 0.0f) return 0.0f;
  return v;
}
// A non-finite definite space becomes max-content. Content constraints have their unused px
// zeroed, so a stray value cannot split cache entries.
Avail sane_avail(Avail a) {
  if (a.kind == Avail::Kind::Definite && !std::isfinite(a.px)) return Avail::max_content();
  if (a.kind == Avail::Kind::Definite && a.px < 0.0f) return Avail::definite(0.0f);
  if (a.kind != Avail::Kind::Definite) a.px = 0.0f;
  return a;
}

}  // namespace

Size<float> Engine::compute(NodeId id, const LayoutInput& raw) {
  LayoutInput in = raw;
  in.known = {sane_opt(in.known.width), sane_opt(in.known.height)};
  in.avail = {sane_avail(in.avail.width), sane_avail(in.avail.height)};
  in.parent_size = {sane_opt(in.parent_size.width), sane_opt(in.parent_size.height)};

  // Inputs that cannot change the result are made equal, so that they share cache entries.
  const Node& n = at_fast(id);
  if (n.style.size.width.is_auto()) in.content_only.width = false;
  if (n.style.size.height.is_auto()) in.content_only.height = false;
  // A known size makes the offered space irrelevant: known width 100 under a min-content
  // constraint becomes definite 100. A node with a fixed pixel width that is not sized by content
  // ignores the space, so it is set to definite 0.
  if (in.known.width)
    in.avail.width = Avail::definite(*in.known.width);
  else if (n.fixed_width && !in.content_only.width)
    in.avail.width = Avail::definite(0.0f);
  if (in.known.height)
    in.avail.height = Avail::definite(*in.known.height);
  else if (n.fixed_height && !in.content_only.height)
    in.avail.height = Avail::definite(0.0f);
  // The parent size matters only through percentages, so without any it is dropped from the key.
  if (!n.uses_percent) in.parent_size = {std::nullopt, std::nullopt};
  // Heights do not depend on a min-content versus max-content constraint on the block axis
  // (text wraps by width only), so both share one entry.
  if (in.avail.height.kind == Avail::Kind::MinContent) in.avail.height = Avail::max_content();
  // A single-line flex container of indefinite main size sizes to its content: a definite
  // space on that axis acts as max-content.
  if (n.style.display == Display::Flex && n.style.flex_wrap == FlexWrap::NoWrap && !n.children.empty()) {
    const bool row =
        n.style.flex_direction == FlexDirection::Row || n.style.flex_direction == FlexDirection::RowReverse;
    // Example: a row container with no known or fixed width, offered definite 800, gets
    // max-content; offers of 800 and 1000 then share one entry.
    Avail& main = row ? in.avail.width : in.avail.height;
    const bool main_known = row ? (in.known.width || (n.fixed_width && !in.content_only.width))
                                : (in.known.height || (n.fixed_height && !in.content_only.height));
    if (!main_known && main.is_definite()) main = Avail::max_content();
  }

  const CacheKey key = key_of(in);
  Cache& c = at_fast(id).cache;
  // The layout entry answers either mode. The ring of size entries is searched only in
  // ComputeSize, because a hit there would leave the children unpositioned in a PerformLayout run.
  if (c.layout && c.layout->key == key) return c.layout->size;
  if (in.mode == RunMode::ComputeSize) {
    for (int i = 0; i < c.used; ++i)
      if (c.sizes[i].key == key) return c.sizes[i].size;
  }
  const Size<float> size = compute_uncached(id, in);
  CacheEntry entry{key, size};
  Cache& c2 = at_fast(id).cache;  // the node store does not move during a run, but be exact
  // PerformLayout replaces the single layout entry. Sizes go into a ring of `kSizeSlots` entries
  // that overwrites the oldest once full, while `used` counts up to `kSizeSlots`.
  if (in.mode == RunMode::PerformLayout) {
    c2.layout = entry;
  } else {
    c2.sizes[c2.next] = entry;
    c2.next = static_cast<std::uint8_t>((c2.next + 1) % Cache::kSizeSlots);
    if (c2.used < Cache::kSizeSlots) ++c2.used;
  }
  return size;
}

Size<float> Engine::compute_uncached(NodeId id, const LayoutInput& in) {
  const Node& n = at_fast(id);
  switch (n.style.display) {
    // The hidden subtree reports a zero size to its parent.
    case Display::None: hide_subtree(id); return {0.0f, 0.0f};
    case Display::Grid: return compute_grid(*this, id, in);
    case Display::Flex: break;
  }
  // A flex node without children is measured as a leaf; a grid node goes to the grid code even
  // when it has no children.
  if (n.children.empty()) return measure_leaf(id, in);
  return compute_flexbox(*this, id, in);
}

// Margins, padding and border resolve against the containing block's width on all four sides. An
// auto margin counts as 0 and is flagged in `margin_auto`; a value that `resolve` leaves empty
// also becomes 0.
BoxModel box_model(const Style& s, OptF cb_width) {
  BoxModel b;
  auto m = [&](const Dimension& d, float& out, bool& is_auto) {
    is_auto = d.is_auto();
    const OptF v = resolve(d, cb_width);
    out = v ? *v : 0.0f;
  };
  m(s.margin.left, b.margin.left, b.margin_auto.left);
  m(s.margin.right, b.margin.right, b.margin_auto.right);
  m(s.margin.top, b.margin.top, b.margin_auto.top);
  m(s.margin.bottom, b.margin.bottom, b.margin_auto.bottom);
  b.padding = {resolve_nonneg(s.padding.left, cb_width), resolve_nonneg(s.padding.right, cb_width),
               resolve_nonneg(s.padding.top, cb_width), resolve_nonneg(s.padding.bottom, cb_width)};
  b.border = {resolve_nonneg(s.border.left, cb_width), resolve_nonneg(s.border.right, cb_width),
              resolve_nonneg(s.border.top, cb_width), resolve_nonneg(s.border.bottom, cb_width)};
  return b;
}

// A negative size or minimum becomes 0, and a negative maximum means no maximum. Content-box
// values get padding and border added, so every result is a border-box size: width px(100) with
// padding 10 on each side gives 120.
SizeConstraints size_constraints(const Style& s, const BoxModel& b, OptSize cb) {
  const bool content_box = s.box_sizing == BoxSizing::ContentBox;
  auto one = [&](const Dimension& d, OptF ref, float pb, bool is_max) -> OptF {
    OptF v = resolve(d, ref);
    if (!v) return v;
    if (*v < 0.0f) {
      if (is_max) return std::nullopt;  // a negative maximum means no maximum
      v = 0.0f;
    }
    return content_box ? *v + pb : *v;
  };
  SizeConstraints c;
  c.size = {one(s.size.width, cb.width, b.pb_h(), false), one(s.size.height, cb.height, b.pb_v(), false)};
  c.min = {one(s.min_size.width, cb.width, b.pb_h(), false), one(s.min_size.height, cb.height, b.pb_v(), false)};
  c.max = {one(s.max_size.width, cb.width, b.pb_h(), true), one(s.max_size.height, cb.height, b.pb_v(), true)};
  return c;
}

// `content_only` drops the node's own size on that axis so it sizes by content; min and max still
// apply.
SizeConstraints own_size_constraints(const Style& s, const BoxModel& b, const LayoutInput& in) {
  SizeConstraints c = size_constraints(s, b, in.parent_size);
  if (in.content_only.width) c.size.width = std::nullopt;
  if (in.content_only.height) c.size.height = std::nullopt;
  return c;
}

// Order: box model, then constraints, then the known size (from the input, else the clamped style
// size), then the aspect ratio for a missing axis, then a floor at padding plus border. Width
// px(10) with padding 8 on each side becomes 16, leaving an inner width of 0.
ContainerBox resolve_container(const Style& s, const LayoutInput& in) {
  ContainerBox c;
  c.b = box_model(s, in.parent_size.width);
  c.sc = own_size_constraints(s, c.b, in);
  c.pb = {c.b.pb_h(), c.b.pb_v()};
  const SizeConstraints& sc = c.sc;
  OptSize& known = c.known;
  known = in.known;
  if (!known.width) known.width = oclamp(sc.size.width, sc.min.width, sc.max.width);
  if (!known.height) known.height = oclamp(sc.size.height, sc.min.height, sc.max.height);
  if (!in.known.width || !in.known.height) {
    const OptSize r = apply_aspect(known, aspect_ratio(s));
    if (!in.known.width) known.width = oclamp(r.width, sc.min.width, sc.max.width);
    if (!in.known.height) known.height = oclamp(r.height, sc.min.height, sc.max.height);
  }
  if (known.width) known.width = std::fmax(*known.width, c.pb.width);
  if (known.height) known.height = std::fmax(*known.height, c.pb.height);

  c.inner = {osub(known.width, c.pb.width), osub(known.height, c.pb.height)};
  // Content space is definite when the inner size is known. Otherwise it is the offered space
  // minus margins and then minus padding and border.
  auto content_avail = [](OptF inner_v, Avail a, float margins, float pbv) {
    if (inner_v) return Avail::definite(*inner_v);
    return avail_sub(avail_sub(a, margins), pbv);
  };
  c.avail = {content_avail(c.inner.width, in.avail.width, c.b.m_h(), c.pb.width),
             content_avail(c.inner.height, in.avail.height, c.b.m_v(), c.pb.height)};
  return c;
}

Size<float> Engine::measure_leaf(NodeId id, const LayoutInput& in) {
  const Style& s = at_fast(id).style;
  const BoxModel b = box_model(s, in.parent_size.width);
  const SizeConstraints sc = own_size_constraints(s, b, in);
  const OptF ratio = aspect_ratio(s);

  OptSize node_size = in.known;
  if (!node_size.width) node_size.width = oclamp(sc.size.width, sc.min.width, sc.max.width);
  if (!node_size.height) node_size.height = oclamp(sc.size.height, sc.min.height, sc.max.height);
  if (!in.known.width || !in.known.height) {
    const OptSize r = apply_aspect(node_size, ratio);
    if (!in.known.width) node_size.width = oclamp(r.width, sc.min.width, sc.max.width);
    if (!in.known.height) node_size.height = oclamp(r.height, sc.min.height, sc.max.height);
  }
  const float pb_h = b.pb_h(), pb_v = b.pb_v();
  // When both axes are settled, the measure function is not called.
  if (node_size.width && node_size.height)
    return {std::fmax(*node_size.width, pb_h), std::fmax(*node_size.height, pb_v)};

  // A settled axis passes its content size. Otherwise it passes the space minus margins, clamped
  // to min and max, minus padding and border, floored at 0. Offered 300 with margins 20, max 200
  // and padding 10 gives clamp(280) = 200, then 190.
  auto content_avail = [&](OptF fixed, Avail a, float margins, OptF lo, OptF hi, float pb) {
    if (fixed) return Avail::definite(std::fmax(*fixed - pb, 0.0f));
    a = avail_sub(a, margins);
    if (a.is_definite()) a.px = std::fmax(clampf(a.px, lo, hi) - pb, 0.0f);
    return a;
  };
  const Size<Avail> avail{
      content_avail(node_size.width, in.avail.width, b.m_h(), sc.min.width, sc.max.width, pb_h),
      content_avail(node_size.height, in.avail.height, b.m_v(), sc.min.height, sc.max.height, pb_v)};
  const OptSize known_content{node_size.width ? OptF(std::fmax(*node_size.width - pb_h, 0.0f)) : std::nullopt,
                              node_size.height ? OptF(std::fmax(*node_size.height - pb_v, 0.0f)) : std::nullopt};

  Size<float> measured{0.0f, 0.0f};
  if (measure_) {
    measured = (*measure_)(known_content, avail, id);
    // Whatever a measure function returns, only finite non-negative sizes go on.
    measured.width = std::isfinite(measured.width) ? std::fmax(measured.width, 0.0f) : 0.0f;
    measured.height = std::isfinite(measured.height) ? std::fmax(measured.height, 0.0f) : 0.0f;
  }
  // With only an aspect ratio, the height follows the measured width: width 80 with ratio 2 gives
  // height 40.
  float w = node_size.width ? *node_size.width : clampf(measured.width + pb_h, sc.min.width, sc.max.width);
  float h;
  if (node_size.height)
    h = *node_size.height;
  else if (ratio && !node_size.width)
    h = clampf(w / *ratio, sc.min.height, sc.max.height);
  else
    h = clampf(measured.height + pb_v, sc.min.height, sc.max.height);
  return {std::fmax(w, pb_h), std::fmax(h, pb_v)};
}

// Lays out an absolutely positioned child against the given containing-block rectangle. An unset
// width comes from the left and right insets: cb_w 400, left 10, right 30 and no margins give 360.
// Left takes precedence over right and top over bottom; with neither set, the static position is
// used.
void layout_absolute_child(Engine& e, NodeId child, float cb_x, float cb_y, float cb_w, float cb_h, Point static_pos) {
  const Style& s = e.at_fast(child).style;
  if (s.display == Display::None) {
    e.hide_subtree(child);
    return;
  }
  const OptSize cb{cb_w, cb_h};
  const BoxModel b = box_model(s, cb_w);
  const SizeConstraints sc = size_constraints(s, b, cb);
  const OptF left = resolve(s.inset.left, cb_w), right = resolve(s.inset.right, cb_w);
  const OptF top = resolve(s.inset.top, cb_h), bottom = resolve(s.inset.bottom, cb_h);

  OptSize known = sc.size;
  if (!known.width && left && right) known.width = std::fmax(cb_w - *left - *right - b.m_h(), 0.0f);
  if (!known.height && top && bottom) known.height = std::fmax(cb_h - *top - *bottom - b.m_v(), 0.0f);
  known = apply_aspect(known, aspect_ratio(s));
  known.width = oclamp(known.width, sc.min.width, sc.max.width);
  known.height = oclamp(known.height, sc.min.height, sc.max.height);

  LayoutInput in;
  in.known = known;
  // The offered space is the containing block minus whichever insets are set.
  in.avail = {Avail::definite(std::fmax(cb_w - left.value_or(0) - right.value_or(0), 0.0f)),
              Avail::definite(std::fmax(cb_h - top.value_or(0) - bottom.value_or(0), 0.0f))};
  in.parent_size = cb;
  in.mode = RunMode::PerformLayout;
  const Size<float> size = e.compute(child, in);

  float x, y;
  if (left)
    x = cb_x + *left + b.margin.left;
  else if (right)
    x = cb_x + cb_w - *right - b.margin.right - size.width;
  else
    x = static_pos.x + b.margin.left;
  if (top)
    y = cb_y + *top + b.margin.top;
  else if (bottom)
    y = cb_y + cb_h - *bottom - b.margin.bottom - size.height;
  else
    y = static_pos.y + b.margin.top;
  e.set_layout(child, x, y, size);
}

// Each child gets its unrounded absolute position and its parent's rounded one. With a parent at
// absolute 0.4 (rounded 0) and a child at x 0.3 with width 1.0, the absolute x is 0.7: x rounds to
// 1 and the right edge round(1.7) = 2. The child is stored at x 1 with width 1, relative to the
// parent's rounded position.
void Engine::round(NodeId id, float parent_abs_x, float parent_abs_y, float parent_rx, float parent_ry) {
  Node& n = at_fast(id);
  // Edges are rounded where they are on screen, so neighbours meet without gaps or overlaps.
  const float abs_x = parent_abs_x + n.unrounded.x;
  const float abs_y = parent_abs_y + n.unrounded.y;
  const float rx = std::round(abs_x), ry = std::round(abs_y);
  n.rounded = {rx - parent_rx, ry - parent_ry, std::round(abs_x + n.unrounded.width) - rx,
               std::round(abs_y + n.unrounded.height) - ry};
  for (NodeId c : n.children) round(c, abs_x, abs_y, rx, ry);
}

// `at(root)` rejects an invalid root before anything else. A non-finite or non-positive viewport
// axis becomes 0.
void Engine::layout_root(NodeId root, float width, float height, MeasureFn* measure) {
  at(root);
  const float w = std::isfinite(width) && width > 0.0f ? width : 0.0f;
  const float h = std::isfinite(height) && height > 0.0f ? height : 0.0f;
  measure_ = measure;
  const Style& s = at_fast(root).style;
  const OptSize viewport{w, h};
  const BoxModel b = box_model(s, w);
  const SizeConstraints sc = size_constraints(s, b, viewport);

  // The root's size resolves against the viewport; an auto width fills it, as a block would.
  OptSize known = sc.size;
  if (!known.width) known.width = std::fmax(w - b.m_h(), 0.0f);
  // The aspect ratio fills the height only when the style leaves it unset.
  if (!sc.size.height) known = apply_aspect({known.width, std::nullopt}, aspect_ratio(s));
  known.width = oclamp(known.width, sc.min.width, sc.max.width);
  known.height = oclamp(known.height, sc.min.height, sc.max.height);

  LayoutInput in;
  in.known = known;
  in.avail = {Avail::definite(w), Avail::definite(h)};
  in.parent_size = viewport;
  in.mode = RunMode::PerformLayout;
  const Size<float> size = compute(root, in);
  // The root sits at its own margin offset inside the viewport.
  set_layout(root, b.margin.left, b.margin.top, size);
  round(root, 0.0f, 0.0f, 0.0f, 0.0f);
  // `measure_` points at the caller's function only for this run.
  measure_ = nullptr;
}

}  // namespace glimra_layout::engine
