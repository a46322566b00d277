// CSS flexbox: items sized by basis, grow and shrink along the main axis, lines stretched or
// aligned along the cross axis.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine.hpp"

namespace glimra_layout::engine {
namespace {

// Maps the logical main and cross axes onto physical width and height. `row` is true for row and
// row-reverse, where the main axis is horizontal; for column directions every accessor swaps, so
// the algorithm below is written once for both orientations.
struct Axes {
  bool row = true;
  template <class T>
  T& main(Size<T>& s) const {
    return row ? s.width : s.height;
  }
  template <class T>
  T& cross(Size<T>& s) const {
    return row ? s.height : s.width;
  }
  template <class T>
  const T& main(const Size<T>& s) const {
    return row ? s.width : s.height;
  }
  template <class T>
  const T& cross(const Size<T>& s) const {
    return row ? s.height : s.width;
  }
  template <class T>
  Size<T> make(T main_v, T cross_v) const {
    return row ? Size<T>{main_v, cross_v} : Size<T>{cross_v, main_v};
  }
  // Leading and trailing edges of a box on each axis.
  template <class T>
  T main_start(const Edges<T>& e) const {
    return row ? e.left : e.top;
  }
  template <class T>
  T main_end(const Edges<T>& e) const {
    return row ? e.right : e.bottom;
  }
  template <class T>
  T cross_start(const Edges<T>& e) const {
    return row ? e.top : e.left;
  }
  template <class T>
  T cross_end(const Edges<T>& e) const {
    return row ? e.bottom : e.right;
  }
};

// One in-flow child's state across the phases. The main sizes flex_basis, min_main, max_main,
// hyp_main and target_main are all border-box lengths. hyp_main is the basis clamped to the
// limits, and target_main is what flexing settles on. hyp_cross is the measured cross size, and
// target_cross is the cross size after stretching.
struct Item {
  NodeId id;
  BoxModel b;
  SizeConstraints sc;
  AlignItems align = AlignItems::Stretch;
  float grow = 0, shrink = 1;
  float flex_basis = 0;
  float min_main = 0;
  OptF max_main;
  float hyp_main = 0;
  float target_main = 0;
  OptF hyp_cross;
  float target_cross = 0;
  bool frozen = false;
  // Set when the automatic minimum is needed but has been put off; flex_lines computes it only if
  // the item's line shrinks.
  bool min_pending = false;
  // A cross size known before measuring: the style's own size, or the stretched size in a single
  // line of definite cross size. It is handed to content measurement and the aspect-ratio basis.
  OptF cross_known;
  float violation = 0;
  float pos_main = 0, pos_cross = 0;  // margin-box offsets from the content box start
  // Resolved against the container's content box and applied only as relative offsets in
  // place_flex_items, after all alignment.
  Edges<OptF> inset;
};

// A half-open range [begin, end) into the items vector. `cross` is the line's cross size and
// `offset` is its position from the content box's cross start.
struct Line {
  std::size_t begin = 0, end = 0;
  float cross = 0;
  float offset = 0;
};

struct Scratch {
  std::vector<Item> items;
  std::vector<NodeId> absolutes;
  std::vector<Line> lines;
};

// NaN, infinities, zero and negative factors all become 0, so an item with a non-finite
// flex-shrink does not shrink.
float sanitize_factor(float f) { return std::isfinite(f) && f > 0.0f ? f : 0.0f; }

// Stretching applies only when the item's cross size is auto and neither cross margin is auto; an
// auto margin takes the free space instead.
bool is_stretch(const Item& it, const Axes& ax) {
  return it.align == AlignItems::Stretch && !ax.cross(it.sc.size) && !ax.cross_start(it.b.margin_auto) &&
         !ax.cross_end(it.b.margin_auto);
}

}  // namespace

// Stretch is placed like start here, because container_cross_size has already grown the lines.
// Worked numbers: SpaceBetween with free 30 over 4 boxes gives between 10 and first 0. SpaceAround
// with 30 over 3 gives between 10 and first 5. SpaceEvenly with 30 over 2 gives 10 and 10. With
// negative free space, SpaceBetween falls back to start, and SpaceAround and SpaceEvenly centre
// the overflow.
void distribute(AlignContent mode, float free, std::size_t n, float& first, float& between) {
  first = 0;
  between = 0;
  if (n == 0) return;
  switch (mode) {
    case AlignContent::Start:
    case AlignContent::FlexStart:
    case AlignContent::Stretch: break;
    case AlignContent::End:
    case AlignContent::FlexEnd: first = free; break;
    case AlignContent::Center: first = free / 2; break;
    case AlignContent::SpaceBetween:
      if (free > 0 && n > 1) between = free / static_cast<float>(n - 1);
      break;
    case AlignContent::SpaceAround:
      if (free > 0) {
        between = free / static_cast<float>(n);
        first = between / 2;
      } else {
        first = free / 2;
      }
      break;
    case AlignContent::SpaceEvenly:
      if (free > 0) {
        between = free / static_cast<float>(n + 1);
        first = between;
      } else {
        first = free / 2;
      }
      break;
  }
}

namespace {

// In a reversed axis `start` and `end` (physical) swap with flex-start and flex-end.
AlignContent flip(AlignContent a, bool reversed) {
  if (!reversed) return a;
  if (a == AlignContent::Start) return AlignContent::FlexEnd;
  if (a == AlignContent::End) return AlignContent::FlexStart;
  return a;
}
// The same swap for item alignment. It is applied with the wrap-reverse cross axis, while the
// AlignContent version is also used with main_reversed for justify-content.
AlignItems flip(AlignItems a, bool reversed) {
  if (!reversed) return a;
  if (a == AlignItems::Start) return AlignItems::FlexEnd;
  if (a == AlignItems::End) return AlignItems::FlexStart;
  return a;
}

// Scratch lists per nesting level, reused across calls so a steady tree does not allocate.
class ScratchLease {
 public:
  // depth_ is the nesting level. Each nested compute_flexbox call, reached through Engine::compute
  // on a child, takes the next Scratch, so an outer call's items are not overwritten. A deque
  // keeps references to existing elements valid when emplace_back grows it. clear() keeps the
  // vectors' capacity.
  ScratchLease() {
    if (pool_.size() <= depth_) pool_.emplace_back();
    scratch_ = &pool_[depth_++];
    scratch_->items.clear();
    scratch_->absolutes.clear();
    scratch_->lines.clear();
  }
  // Leases must be released in reverse order of creation; as stack locals in compute_flexbox they
  // are.
  ~ScratchLease() { --depth_; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& get() { return *scratch_; }

 private:
  // One pool per thread, so layouts on separate threads never share scratch lists.
  static inline thread_local std::deque<Scratch> pool_;
  static inline thread_local std::size_t depth_ = 0;
  Scratch* scratch_;
};

// One flexbox layout call: the container, its items and lines, and what is decided so far.
struct FlexWork {
  // The vectors are references into the lease's Scratch, so a FlexWork must not outlive the
  // ScratchLease it was built from.
  FlexWork(Engine& engine, const Style& style, const ContainerBox& c, Scratch& scratch)
      : e(engine), s(style), box(c), items(scratch.items), absolutes(scratch.absolutes), lines(scratch.lines) {}

  Engine& e;
  const Style& s;
  const ContainerBox& box;
  std::vector<Item>& items;
  std::vector<NodeId>& absolutes;
  std::vector<Line>& lines;

  Axes ax;
  // These are filled by read_flex_container. inner_main and inner_cross are filled later by
  // container_main_size and container_cross_size.
  bool main_reversed = false, wrap = false, cross_reversed = false;
  float main_gap = 0, cross_gap = 0;
  Avail avail_main, avail_cross;
  // One line whose cross size is the container's definite one.
  bool single_line_definite_cross = false;
  AlignContent align_content = AlignContent::Stretch;
  float inner_main = 0, inner_cross = 0;
  float lines_total = 0;  // the lines' cross sizes and the gaps between them
};

// Builds the horizontal and vertical padding-plus-border totals and picks the main-axis one.
float main_pb(const Axes& ax, const BoxModel& b) { return ax.main(Size<float>{b.pb_h(), b.pb_v()}); }
float cross_pb(const Axes& ax, const BoxModel& b) { return ax.cross(Size<float>{b.pb_h(), b.pb_v()}); }

// The item's main size plus its margins, as the line takes it before flexing.
float outer_hyp_main(const Axes& ax, const Item& it) {
  return it.hyp_main + ax.main_start(it.b.margin) + ax.main_end(it.b.margin);
}

// A percentage gap resolves against the content box on its own axis; where that axis is indefinite
// it counts as 0 through resolve_nonneg. Only a nowrap container can treat its single line as
// having the container's definite cross size.
void read_flex_container(FlexWork& w) {
  const Style& s = w.s;
  w.ax = Axes{s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse};
  w.main_reversed = s.flex_direction == FlexDirection::RowReverse || s.flex_direction == FlexDirection::ColumnReverse;
  w.wrap = s.flex_wrap != FlexWrap::NoWrap;
  w.cross_reversed = s.flex_wrap == FlexWrap::WrapReverse;
  const Axes& ax = w.ax;
  w.main_gap = resolve_nonneg(ax.row ? s.gap.width : s.gap.height, ax.main(w.box.inner));
  w.cross_gap = resolve_nonneg(ax.row ? s.gap.height : s.gap.width, ax.cross(w.box.inner));
  w.avail_main = ax.main(w.box.avail);
  w.avail_cross = ax.cross(w.box.avail);
  w.single_line_definite_cross = !w.wrap && ax.cross(w.box.inner).has_value();
  w.align_content = flip(s.align_content.value_or(AlignContent::Stretch), w.cross_reversed);
}

// Items keep document order, and their percentages resolve against the container's content box.
// align-self wins over the container's align-items, and the result is flipped for wrap-reverse.
void gather_flex_items(FlexWork& w, NodeId id) {
  const OptSize& inner = w.box.inner;
  w.items.reserve(w.e.at_fast(id).children.size());
  sort_children(w.e, id, w.absolutes, [&](NodeId c, const Style& cs) {
    Item it;
    it.id = c;
    it.b = box_model(cs, inner.width);
    it.sc = size_constraints(cs, it.b, inner);
    it.sc.size = apply_aspect(it.sc.size, aspect_ratio(cs));
    it.align = cs.align_self ? *cs.align_self : w.s.align_items.value_or(AlignItems::Stretch);
    it.align = flip(it.align, w.cross_reversed);
    it.grow = sanitize_factor(cs.flex_grow);
    it.shrink = sanitize_factor(cs.flex_shrink);
    it.inset = {resolve(cs.inset.left, inner.width), resolve(cs.inset.right, inner.width),
                resolve(cs.inset.top, inner.height), resolve(cs.inset.bottom, inner.height)};
    w.items.push_back(it);
  });
}

// The item's main size from its content, its cross size fixed where known.
float content_main(FlexWork& w, const Item& it, Avail main_space, bool content_only = false) {
  const Axes& ax = w.ax;
  LayoutInput ci;
  ci.content_only = ax.make<bool>(content_only, false);
  ci.known = ax.make<OptF>(std::nullopt, it.cross_known);
  ci.avail = ax.make(main_space, avail_sub(w.avail_cross, ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin)));
  ci.parent_size = w.box.inner;
  ci.mode = RunMode::ComputeSize;
  return ax.main(w.e.compute(it.id, ci));
}

// Automatic minimum: an item does not shrink below its content unless told so.
void automatic_min(FlexWork& w, Item& it) {
  // This uses the min-content main size, capped by the item's specified main size and its max. For
  // example, with content 120, a size of 80 and no max, the minimum is 80. The result is never
  // below padding plus border.
  const Axes& ax = w.ax;
  float m = content_main(w, it, Avail::min_content(), true);
  if (ax.main(it.sc.size)) m = std::fmin(m, *ax.main(it.sc.size));
  if (it.max_main) m = std::fmin(m, *it.max_main);
  it.min_main = std::fmax(m, main_pb(ax, it.b));
  it.min_pending = false;
}

// Sets the item's flex base size; returns whether it came from the item's size or content.
bool flex_base_size(FlexWork& w, Item& it, const Style& cs) {
  // The basis comes from the first source present, in this order: flex-basis, the main size, the
  // aspect ratio with a known cross size, then content. With the aspect ratio, a row with
  // cross_known 50 and ratio 2 gives 100, and a column gives 25. A basis from flex-basis or the
  // aspect ratio reports false, so the caller computes the automatic minimum at once.
  const Axes& ax = w.ax;
  const float item_pb_main = main_pb(ax, it.b);
  OptF basis = resolve(cs.flex_basis, ax.main(w.box.inner));
  if (basis && *basis < 0) basis = 0.0f;
  // flex_basis is kept as a border-box length, so a content-box basis gets the item's main padding
  // and border added.
  if (basis && cs.box_sizing == BoxSizing::ContentBox) *basis += item_pb_main;
  bool from_size_or_content = false;
  if (basis) {
    it.flex_basis = *basis;
  } else if (ax.main(it.sc.size)) {
    it.flex_basis = *ax.main(it.sc.size);
    from_size_or_content = true;
  } else if (const OptF r = aspect_ratio(cs); r && it.cross_known) {
    it.flex_basis = ax.row ? *it.cross_known * *r : *it.cross_known / *r;
  } else {
    // Content is measured at min-content only when the container itself is offered min-content
    // space; otherwise at max-content.
    it.flex_basis =
        content_main(w, it, w.avail_main.kind == Avail::Kind::MinContent ? Avail::min_content() : Avail::max_content());
    from_size_or_content = true;
  }
  it.flex_basis = std::fmax(it.flex_basis, item_pb_main);
  return from_size_or_content;
}

// Flex base sizes, main-size limits and hypothetical main sizes.
void flex_base_sizes(FlexWork& w) {
  // cross_known must be set before the base size, because both the aspect-ratio basis and the
  // content measurement read it. For example, a stretched item in an inner cross of 200 with
  // margins 10 and 10 gets 180, then its min and max apply.
  const Axes& ax = w.ax;
  for (Item& it : w.items) {
    const Style& cs = w.e.at_fast(it.id).style;
    const float item_pb_main = main_pb(ax, it.b);
    const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
    // A stretched item in a single line of definite cross size has a definite cross size.
    it.cross_known = ax.cross(it.sc.size);
    if (!it.cross_known && w.single_line_definite_cross && is_stretch(it, ax))
      it.cross_known =
          clampf(std::fmax(*ax.cross(w.box.inner) - margin_cross, 0.0f), ax.cross(it.sc.min), ax.cross(it.sc.max));
    const bool basis_from_size_or_content = flex_base_size(w, it, cs);

    it.max_main = ax.main(it.sc.max);
    it.min_main = item_pb_main;
    if (ax.main(it.sc.min)) {
      it.min_main = std::fmax(*ax.main(it.sc.min), item_pb_main);
    } else if (ax.main(cs.overflow) == Overflow::Visible) {
      // With a basis from the item's size or content this minimum cannot exceed the basis,
      // so it is only needed once the line shrinks.
      if (basis_from_size_or_content)
        it.min_pending = true;
      else
        automatic_min(w, it);
    }
    it.hyp_main = clampf(it.flex_basis, it.min_main, it.max_main);
  }
}

// A nowrap container, or one with no items, gets a single line covering all items. Otherwise
// max-content space never breaks, and min-content space uses limit 0. Because a line always
// accepts its first item, min-content puts each item on its own line. Example: limit 100, gap 10,
// outer sizes 40, 40, 40 give 40, then 90, then 140 > 100, so the third item starts a second line.
void break_into_lines(FlexWork& w) {
  std::vector<Item>& items = w.items;
  if (!w.wrap || items.empty()) {
    w.lines.push_back({0, items.size()});
    return;
  }
  const Avail avail_main = w.avail_main;
  const float limit = avail_main.kind == Avail::Kind::Definite     ? avail_main.px
                      : avail_main.kind == Avail::Kind::MaxContent ? kInf
                                                                   : 0.0f;
  Line cur{0, 0};
  float used = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float outer = outer_hyp_main(w.ax, items[i]);
    if (cur.end > cur.begin && used + w.main_gap + outer > limit) {
      w.lines.push_back(cur);
      cur = {i, i};
      used = 0;
    }
    used += (cur.end > cur.begin ? w.main_gap : 0.0f) + outer;
    cur.end = i + 1;
  }
  w.lines.push_back(cur);
}

// A definite content-box main size wins. Otherwise the longest line's outer hypothetical sizes
// plus gaps are used, then the container's min and max through fit_inner. A wrapped container with
// definite space takes at least all of it.
void container_main_size(FlexWork& w) {
  if (w.ax.main(w.box.inner)) {
    w.inner_main = *w.ax.main(w.box.inner);
    return;
  }
  float longest = 0;
  for (const Line& l : w.lines) {
    float sum = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) sum += outer_hyp_main(w.ax, w.items[i]);
    if (l.end > l.begin) sum += w.main_gap * static_cast<float>(l.end - l.begin - 1);
    longest = std::fmax(longest, sum);
  }
  if (w.lines.size() > 1 && w.avail_main.is_definite()) longest = std::fmax(longest, w.avail_main.px);
  w.inner_main = w.box.fit_inner(longest, w.ax.row);
}

// Whether the line grows; items that cannot flex that way freeze at their hypothetical size.
bool freeze_inflexible(FlexWork& w, const Line& line) {
  const Axes& ax = w.ax;
  const std::size_t n = line.end - line.begin;
  float used = w.main_gap * static_cast<float>(n > 0 ? n - 1 : 0);
  for (std::size_t i = line.begin; i < line.end; ++i) used += outer_hyp_main(ax, w.items[i]);
  const bool growing = used < w.inner_main;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = w.items[i];
    it.target_main = it.hyp_main;
    it.frozen = (growing ? it.grow == 0 : it.shrink == 0) || (growing && it.flex_basis > it.hyp_main) ||
                (!growing && it.flex_basis < it.hyp_main);
  }
  return growing;
}

// The space the line leaves: frozen items at their target main size, the rest at their base.
float line_free_space(const FlexWork& w, const Line& line) {
  const Axes& ax = w.ax;
  const std::size_t n = line.end - line.begin;
  float s = w.main_gap * static_cast<float>(n > 0 ? n - 1 : 0);
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const Item& it = w.items[i];
    s += (it.frozen ? it.target_main : it.flex_basis) + ax.main_start(it.b.margin) + ax.main_end(it.b.margin);
  }
  return w.inner_main - s;
}

// Shares `remaining` among the unfrozen items: by grow factor, or by shrink factor scaled by
// the inner base size.
void share_free_space(FlexWork& w, const Line& line, bool growing, float remaining, float sum_factor) {
  const Axes& ax = w.ax;
  std::vector<Item>& items = w.items;
  if (!std::isfinite(remaining) || remaining == 0.0f) {
    for (std::size_t i = line.begin; i < line.end; ++i)
      if (!items[i].frozen) items[i].target_main = items[i].flex_basis;
    return;
  }
  if (growing) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (!it.frozen) it.target_main = it.flex_basis + remaining * it.grow / sum_factor;
    }
    return;
  }
  float sum_scaled = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const Item& it = items[i];
    if (!it.frozen) sum_scaled += it.shrink * std::fmax(it.flex_basis - main_pb(ax, it.b), 0.0f);
  }
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    const float inner_basis = std::fmax(it.flex_basis - main_pb(ax, it.b), 0.0f);
    const float scaled = it.shrink * inner_basis;
    it.target_main = sum_scaled > 0 ? it.flex_basis + remaining * scaled / sum_scaled : it.flex_basis;
  }
}

// Clamps the unfrozen items to their min and max; freezes those the total violation points at.
void freeze_violations(FlexWork& w, const Line& line) {
  std::vector<Item>& items = w.items;
  float total = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    const float clamped = clampf(it.target_main, it.min_main, it.max_main);
    it.violation = clamped - it.target_main;
    it.target_main = clamped;
    total += it.violation;
  }
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    if (total == 0 || (total > 0 && it.violation > 0) || (total < 0 && it.violation < 0)) it.frozen = true;
  }
}

// Each round freezes at least one unfrozen item, because a nonzero total has an item of the same
// sign. So the loop ends within as many rounds as the line has items, and `guard` caps it as well.
void resolve_flexible_lengths(FlexWork& w, const Line& line) {
  const bool growing = freeze_inflexible(w, line);
  const float initial_free = line_free_space(w, line);
  for (int guard = 0; guard < 1000; ++guard) {
    bool any = false;
    float sum_factor = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = w.items[i];
      if (it.frozen) continue;
      any = true;
      sum_factor += growing ? it.grow : it.shrink;
    }
    if (!any) break;
    float remaining = line_free_space(w, line);
    // With factors summing below 1 only that fraction of the initial free space is handed out.
    // Example: initial free 100 and one unfrozen item with grow 0.5 cap remaining at 50, so the
    // item grows by 50.
    if (sum_factor < 1.0f) {
      const float scaled = initial_free * sum_factor;
      if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
    }
    share_free_space(w, line, growing, remaining, sum_factor);
    freeze_violations(w, line);
  }
}

// Main sizes line by line; automatic minimums left for later are taken where a line shrinks.
void flex_lines(FlexWork& w) {
  // A pending automatic minimum costs a min-content measurement, so it is only taken on a line
  // whose hypothetical sizes overflow, and only for items that can shrink.
  for (const Line& l : w.lines) {
    float used = w.main_gap * static_cast<float>(l.end > l.begin ? l.end - l.begin - 1 : 0);
    for (std::size_t i = l.begin; i < l.end; ++i) used += outer_hyp_main(w.ax, w.items[i]);
    if (used > w.inner_main) {
      for (std::size_t i = l.begin; i < l.end; ++i) {
        if (w.items[i].min_pending && w.items[i].shrink > 0) automatic_min(w, w.items[i]);
      }
    }
    resolve_flexible_lengths(w, l);
  }
}

// Items are measured with the main size fixed to target_main. A stretched item in a single line of
// definite cross size skips measurement and the padding floor below, and keeps hyp_cross empty.
void hypothetical_cross_sizes(FlexWork& w) {
  const Axes& ax = w.ax;
  for (Item& it : w.items) {
    const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
    if (ax.cross(it.sc.size)) {
      it.hyp_cross = clampf(*ax.cross(it.sc.size), ax.cross(it.sc.min), ax.cross(it.sc.max));
    } else if (w.single_line_definite_cross && is_stretch(it, ax)) {
      continue;  // its cross size is the line's; no need to measure it
    } else {
      LayoutInput ci;
      ci.known = ax.make<OptF>(it.target_main, std::nullopt);
      ci.avail = ax.make(Avail::definite(it.target_main), avail_sub(w.avail_cross, margin_cross));
      ci.parent_size = w.box.inner;
      ci.mode = RunMode::ComputeSize;
      it.hyp_cross = clampf(ax.cross(w.e.compute(it.id, ci)), ax.cross(it.sc.min), ax.cross(it.sc.max));
    }
    it.hyp_cross = std::fmax(*it.hyp_cross, cross_pb(ax, it.b));
  }
}

void line_cross_sizes(FlexWork& w) {
  const Axes& ax = w.ax;
  if (w.single_line_definite_cross) {
    w.lines[0].cross = *ax.cross(w.box.inner);
    return;
  }
  for (Line& l : w.lines) {
    float m = 0;
    for (std::size_t i = l.begin; i < l.end; ++i)
      m = std::fmax(m, w.items[i].hyp_cross.value_or(0) + ax.cross_start(w.items[i].b.margin) +
                           ax.cross_end(w.items[i].b.margin));
    l.cross = m;
  }
  if (!w.wrap) {
    const float pbc = ax.cross(w.box.pb);
    const float clamped = clampf(w.lines[0].cross + pbc, ax.cross(w.box.sc.min), ax.cross(w.box.sc.max));
    w.lines[0].cross = std::fmax(clamped - pbc, 0.0f);
  }
}

// The container's cross size; stretched lines share what the lines leave of it.
void container_cross_size(FlexWork& w) {
  w.lines_total = w.cross_gap * static_cast<float>(w.lines.size() - 1);
  for (const Line& l : w.lines) w.lines_total += l.cross;
  if (w.ax.cross(w.box.inner))
    w.inner_cross = *w.ax.cross(w.box.inner);
  else
    w.inner_cross = w.box.fit_inner(w.lines_total, !w.ax.row);
  if (w.wrap && w.align_content == AlignContent::Stretch && w.inner_cross > w.lines_total) {
    const float extra = (w.inner_cross - w.lines_total) / static_cast<float>(w.lines.size());
    for (Line& l : w.lines) l.cross += extra;
    w.lines_total = w.inner_cross;
  }
}

// A stretched item fills the line minus its cross margins within its min and max, and never below
// padding plus border. Other items keep their hypothetical cross size.
void stretch_items(FlexWork& w, const Line& l) {
  const Axes& ax = w.ax;
  for (std::size_t i = l.begin; i < l.end; ++i) {
    Item& it = w.items[i];
    const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
    if (is_stretch(it, ax))
      it.target_cross =
          std::fmax(clampf(l.cross - margin_cross, ax.cross(it.sc.min), ax.cross(it.sc.max)), cross_pb(ax, it.b));
    else
      it.target_cross = it.hyp_cross.value_or(0);
  }
}

// Main axis: auto margins take the free space first, then justify-content.
void justify_line(FlexWork& w, const Line& l) {
  const Axes& ax = w.ax;
  // The ternary keeps an empty line from wrapping the unsigned count below zero.
  float free = w.inner_main - w.main_gap * static_cast<float>(l.end - l.begin ? l.end - l.begin - 1 : 0);
  int auto_margins = 0;
  for (std::size_t i = l.begin; i < l.end; ++i) {
    const Item& it = w.items[i];
    free -= it.target_main + ax.main_start(it.b.margin) + ax.main_end(it.b.margin);
    auto_margins += ax.main_start(it.b.margin_auto) + ax.main_end(it.b.margin_auto);
  }
  float first = 0, between = 0, per_auto = 0;
  if (auto_margins > 0 && free > 0) {
    per_auto = free / static_cast<float>(auto_margins);
  } else {
    AlignContent jc = flip(w.s.justify_content.value_or(AlignContent::FlexStart), w.main_reversed);
    distribute(jc, free, l.end - l.begin, first, between);
  }
  float cursor = first;
  for (std::size_t i = l.begin; i < l.end; ++i) {
    Item& it = w.items[i];
    const float lead = ax.main_start(it.b.margin) + (ax.main_start(it.b.margin_auto) ? per_auto : 0);
    const float trail = ax.main_end(it.b.margin) + (ax.main_end(it.b.margin_auto) ? per_auto : 0);
    it.pos_main = cursor + lead;
    cursor += lead + it.target_main + trail + w.main_gap + between;
  }
}

// Cross axis within the line: auto margins, else the item's alignment.
void align_in_line(FlexWork& w, const Line& l) {
  const Axes& ax = w.ax;
  for (std::size_t i = l.begin; i < l.end; ++i) {
    Item& it = w.items[i];
    const float fc = l.cross - it.target_cross - ax.cross_start(it.b.margin) - ax.cross_end(it.b.margin);
    const bool as = ax.cross_start(it.b.margin_auto), ae = ax.cross_end(it.b.margin_auto);
    float off = 0;
    if (as || ae) {
      if (fc > 0) off = as && ae ? fc / 2 : as ? fc : 0;
    } else {
      switch (it.align) {
        case AlignItems::End:
        case AlignItems::FlexEnd: off = fc; break;
        case AlignItems::Center: off = fc / 2; break;
        default: break;
      }
    }
    it.pos_cross = off + ax.cross_start(it.b.margin);
  }
}

// Lines along the cross axis (a single-line container ignores align-content).
void position_lines(FlexWork& w) {
  float first = 0, between = 0;
  if (w.wrap) distribute(w.align_content, w.inner_cross - w.lines_total, w.lines.size(), first, between);
  float cursor = first;
  for (Line& l : w.lines) {
    l.offset = cursor;
    cursor += l.cross + w.cross_gap + between;
  }
}

// Final layout of each item, mirrored on reversed axes.
void place_flex_items(FlexWork& w) {
  const Axes& ax = w.ax;
  const Point content = w.box.content_origin();
  for (const Line& l : w.lines) {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = w.items[i];
      LayoutInput ci;
      ci.known = ax.make<OptF>(it.target_main, it.target_cross);
      ci.avail = ax.make(Avail::definite(it.target_main), Avail::definite(it.target_cross));
      ci.parent_size = w.box.inner;
      ci.mode = RunMode::PerformLayout;
      const Size<float> size = w.e.compute(it.id, ci);
      float main_pos = it.pos_main;
      if (w.main_reversed) main_pos = w.inner_main - it.pos_main - ax.main(size);
      float cross_pos = l.offset + it.pos_cross;
      if (w.cross_reversed) cross_pos = w.inner_cross - cross_pos - ax.cross(size);
      const Size<float> pos = ax.make(main_pos, cross_pos);
      float x = content.x + pos.width, y = content.y + pos.height;
      // Relative offsets: left wins over right, top over bottom.
      if (it.inset.left)
        x += *it.inset.left;
      else if (it.inset.right)
        x -= *it.inset.right;
      if (it.inset.top)
        y += *it.inset.top;
      else if (it.inset.bottom)
        y -= *it.inset.bottom;
      w.e.set_layout(it.id, x, y, size);
    }
  }
}

// Absolutely positioned children: the containing block is the padding box.
void place_flex_absolutes(FlexWork& w, Size<float> outer) {
  const BoxModel& b = w.box.b;
  for (NodeId c : w.absolutes)
    layout_absolute_child(w.e, c, b.border.left, b.border.top,
                          std::fmax(outer.width - b.border.left - b.border.right, 0.0f),
                          std::fmax(outer.height - b.border.top - b.border.bottom, 0.0f), w.box.content_origin());
}

}  // namespace

// The phases depend on this order: base sizes feed line breaking, and the container's main size
// must precede flexing, which reads inner_main. Cross measurement needs the flexed main sizes, and
// line sizes feed the container's cross size.
Size<float> compute_flexbox(Engine& e, NodeId id, const LayoutInput& in) {
  const Style& s = e.at_fast(id).style;
  const ContainerBox box = resolve_container(s, in);
  // A size-only call whose border-box size is already decided returns without visiting any child.
  if (in.mode == RunMode::ComputeSize && box.size_known()) return box.known_size();

  // The lease must exist before FlexWork, which holds references into its scratch lists.
  ScratchLease lease;
  FlexWork w(e, s, box, lease.get());
  read_flex_container(w);
  gather_flex_items(w, id);
  flex_base_sizes(w);
  break_into_lines(w);
  container_main_size(w);
  flex_lines(w);
  hypothetical_cross_sizes(w);
  line_cross_sizes(w);
  container_cross_size(w);
  const Size<float> outer = w.ax.make(w.inner_main + w.ax.main(box.pb), w.inner_cross + w.ax.cross(box.pb));
  // A size-only call stops here; item positions and child layouts are needed only for
  // PerformLayout.
  if (in.mode == RunMode::ComputeSize) return outer;

  for (const Line& l : w.lines) {
    // Stretching must come first, since cross alignment reads target_cross.
    stretch_items(w, l);
    justify_line(w, l);
    align_in_line(w, l);
  }
  // Needs every line's final cross size, so it runs after the per-line loop.
  position_lines(w);
  place_flex_items(w);
  place_flex_absolutes(w, outer);
  return outer;
}

}  // namespace glimra_layout::engine
