// CSS flexbox: items sized by basis, grow and shrink along the main axis, lines stretched or
// aligned along the cross axis.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine.hpp"

namespace glimra_layout::engine {
namespace {

struct Axes {
  bool row = true;
  template <class T>
  T& main(Size<T>& s) const { return row ? s.width : s.height; }
  template <class T>
  T& cross(Size<T>& s) const { return row ? s.height : s.width; }
  template <class T>
  const T& main(const Size<T>& s) const { return row ? s.width : s.height; }
  template <class T>
  const T& cross(const Size<T>& s) const { return row ? s.height : s.width; }
  template <class T>
  Size<T> make(T main_v, T cross_v) const {
    return row ? Size<T>{main_v, cross_v} : Size<T>{cross_v, main_v};
  }
  // Leading and trailing edges of a box on each axis.
  template <class T>
  T main_start(const Edges<T>& e) const { return row ? e.left : e.top; }
  template <class T>
  T main_end(const Edges<T>& e) const { return row ? e.right : e.bottom; }
  template <class T>
  T cross_start(const Edges<T>& e) const { return row ? e.top : e.left; }
  template <class T>
  T cross_end(const Edges<T>& e) const { return row ? e.bottom : e.right; }
};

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
  bool min_pending = false;
  OptF cross_known;
  float violation = 0;
  float pos_main = 0, pos_cross = 0;  // margin-box offsets from the content box start
  Edges<OptF> inset;
};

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

float sanitize_factor(float f) { return std::isfinite(f) && f > 0.0f ? f : 0.0f; }

bool is_stretch(const Item& it, const Axes& ax) {
  return it.align == AlignItems::Stretch && !ax.cross(it.sc.size) &&
         !ax.cross_start(it.b.margin_auto) && !ax.cross_end(it.b.margin_auto);
}

}  // namespace

void distribute(AlignContent mode, float free, std::size_t n, float& first, float& between) {
  first = 0;
  between = 0;
  if (n == 0) return;
  switch (mode) {
    case AlignContent::Start:
    case AlignContent::FlexStart:
    case AlignContent::Stretch:
      break;
    case AlignContent::End:
    case AlignContent::FlexEnd:
      first = free;
      break;
    case AlignContent::Center:
      first = free / 2;
      break;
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
AlignItems flip(AlignItems a, bool reversed) {
  if (!reversed) return a;
  if (a == AlignItems::Start) return AlignItems::FlexEnd;
  if (a == AlignItems::End) return AlignItems::FlexStart;
  return a;
}

void resolve_flexible_lengths(std::vector<Item>& items, const Line& line, float inner_main,
                              float gap, const Axes& ax) {
  const std::size_t n = line.end - line.begin;
  float used = gap * static_cast<float>(n > 0 ? n - 1 : 0);
  for (std::size_t i = line.begin; i < line.end; ++i)
    used += items[i].hyp_main + ax.main_start(items[i].b.margin) + ax.main_end(items[i].b.margin);
  const bool growing = used < inner_main;

  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    it.target_main = it.hyp_main;
    it.frozen = (growing ? it.grow == 0 : it.shrink == 0) ||
                (growing && it.flex_basis > it.hyp_main) ||
                (!growing && it.flex_basis < it.hyp_main);
  }

  auto free_space = [&] {
    float s = gap * static_cast<float>(n > 0 ? n - 1 : 0);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items[i];
      s += (it.frozen ? it.target_main : it.flex_basis) + ax.main_start(it.b.margin) +
           ax.main_end(it.b.margin);
    }
    return inner_main - s;
  };
  const float initial_free = free_space();

  for (int guard = 0; guard < 1000; ++guard) {
    bool any = false;
    float sum_factor = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items[i];
      if (it.frozen) continue;
      any = true;
      sum_factor += growing ? it.grow : it.shrink;
    }
    if (!any) break;
    float remaining = free_space();
    if (sum_factor < 1.0f) {
      const float scaled = initial_free * sum_factor;
      if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
    }
    if (std::isfinite(remaining) && remaining != 0.0f) {
      if (growing) {
        for (std::size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (!it.frozen) it.target_main = it.flex_basis + remaining * it.grow / sum_factor;
        }
      } else {
        float sum_scaled = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
          const Item& it = items[i];
          if (!it.frozen)
            sum_scaled += it.shrink * std::fmax(it.flex_basis - ax.main(Size<float>{it.b.pb_h(), it.b.pb_v()}), 0.0f);
        }
        for (std::size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (it.frozen) continue;
          const float inner_basis =
              std::fmax(it.flex_basis - ax.main(Size<float>{it.b.pb_h(), it.b.pb_v()}), 0.0f);
          const float scaled = it.shrink * inner_basis;
          it.target_main = sum_scaled > 0 ? it.flex_basis + remaining * scaled / sum_scaled
                                          : it.flex_basis;
        }
      }
    } else {
      for (std::size_t i = line.begin; i < line.end; ++i)
        if (!items[i].frozen) items[i].target_main = items[i].flex_basis;
    }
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
      if (total == 0 || (total > 0 && it.violation > 0) || (total < 0 && it.violation < 0))
        it.frozen = true;
    }
  }
}

}  // namespace

Size<float> compute_flexbox(Engine& e, NodeId id, const LayoutInput& in) {
  const Style& s = e.at_fast(id).style;
  const Axes ax{s.flex_direction == FlexDirection::Row ||
                s.flex_direction == FlexDirection::RowReverse};
  const bool main_reversed = s.flex_direction == FlexDirection::RowReverse ||
                             s.flex_direction == FlexDirection::ColumnReverse;
  const bool wrap = s.flex_wrap != FlexWrap::NoWrap;
  const bool cross_reversed = s.flex_wrap == FlexWrap::WrapReverse;

  const BoxModel b = box_model(s, in.parent_size.width);
  const SizeConstraints sc = own_size_constraints(s, b, in);
  const OptF ratio = aspect_ratio(s);
  const Size<float> pb{b.pb_h(), b.pb_v()};

  OptSize known = in.known;
  {
    OptSize style_sz{oclamp(sc.size.width, sc.min.width, sc.max.width),
                     oclamp(sc.size.height, sc.min.height, sc.max.height)};
    if (!known.width) known.width = style_sz.width;
    if (!known.height) known.height = style_sz.height;
    if (!in.known.width || !in.known.height) {
      const OptSize r = apply_aspect(known, ratio);
      if (!in.known.width) known.width = oclamp(r.width, sc.min.width, sc.max.width);
      if (!in.known.height) known.height = oclamp(r.height, sc.min.height, sc.max.height);
    }
    if (known.width) known.width = std::fmax(*known.width, pb.width);
    if (known.height) known.height = std::fmax(*known.height, pb.height);
  }
  if (in.mode == RunMode::ComputeSize && known.width && known.height)
    return {*known.width, *known.height};

  const OptSize inner{osub(known.width, pb.width), osub(known.height, pb.height)};
  auto content_avail = [&](OptF inner_v, Avail a, float margins, float pbv) {
    if (inner_v) return Avail::definite(*inner_v);
    return avail_sub(avail_sub(a, margins), pbv);
  };
  const Size<Avail> avail{content_avail(inner.width, in.avail.width, b.m_h(), pb.width),
                          content_avail(inner.height, in.avail.height, b.m_v(), pb.height)};
  const float main_gap = resolve_nonneg(ax.row ? s.gap.width : s.gap.height, ax.main(inner));
  const float cross_gap = resolve_nonneg(ax.row ? s.gap.height : s.gap.width, ax.cross(inner));
  const Avail avail_main = ax.main(avail);
  const Avail avail_cross = ax.cross(avail);

  // Items
  // Scratch lists per nesting level, reused across calls so a steady tree does not allocate.
  thread_local std::deque<Scratch> pool;
  thread_local std::size_t depth = 0;
  if (pool.size() <= depth) pool.emplace_back();
  Scratch& scratch = pool[depth];
  struct DepthGuard {
    std::size_t& d;
    ~DepthGuard() { --d; }
  } guard{++depth};
  std::vector<Item>& items = scratch.items;
  std::vector<NodeId>& absolutes = scratch.absolutes;
  std::vector<Line>& lines = scratch.lines;
  items.clear();
  absolutes.clear();
  lines.clear();
  const std::vector<NodeId>& children = e.at_fast(id).children;
  items.reserve(children.size());
  for (NodeId c : children) {
    const Style& cs = e.at_fast(c).style;
    if (cs.display == Display::None) {
      e.hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolutes.push_back(c);
      continue;
    }
    Item it;
    it.id = c;
    it.b = box_model(cs, inner.width);
    it.sc = size_constraints(cs, it.b, inner);
    it.sc.size = apply_aspect(it.sc.size, aspect_ratio(cs));
    it.align = cs.align_self ? *cs.align_self : s.align_items.value_or(AlignItems::Stretch);
    it.align = flip(it.align, cross_reversed);
    it.grow = sanitize_factor(cs.flex_grow);
    it.shrink = sanitize_factor(cs.flex_shrink);
    it.inset = {resolve(cs.inset.left, inner.width), resolve(cs.inset.right, inner.width),
                resolve(cs.inset.top, inner.height), resolve(cs.inset.bottom, inner.height)};
    items.push_back(it);
  }

  // Flex base size and hypothetical main size
  const bool single_line_definite_cross = !wrap && ax.cross(inner).has_value();
  // The item's main size from its content, its cross size fixed where known.
  auto content_main = [&](const Item& it, Avail main_space, bool content_only = false) {
    LayoutInput ci;
    ci.content_only = ax.make<bool>(content_only, false);
    ci.known = ax.make<OptF>(std::nullopt, it.cross_known);
    ci.avail = ax.make(main_space, avail_sub(avail_cross, ax.cross_start(it.b.margin) +
                                                              ax.cross_end(it.b.margin)));
    ci.parent_size = inner;
    ci.mode = RunMode::ComputeSize;
    return ax.main(e.compute(it.id, ci));
  };
  // Automatic minimum: an item does not shrink below its content unless told so.
  auto automatic_min = [&](Item& it) {
    float m = content_main(it, Avail::min_content(), true);
    if (ax.main(it.sc.size)) m = std::fmin(m, *ax.main(it.sc.size));
    if (it.max_main) m = std::fmin(m, *it.max_main);
    it.min_main = std::fmax(m, ax.main(Size<float>{it.b.pb_h(), it.b.pb_v()}));
    it.min_pending = false;
  };
  for (Item& it : items) {
    const Style& cs = e.at_fast(it.id).style;
    const float item_pb_main = ax.main(Size<float>{it.b.pb_h(), it.b.pb_v()});
    const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
    // A stretched item in a single line of definite cross size has a definite cross size.
    it.cross_known = ax.cross(it.sc.size);
    if (!it.cross_known && single_line_definite_cross && is_stretch(it, ax))
      it.cross_known = clampf(std::fmax(*ax.cross(inner) - margin_cross, 0.0f),
                              ax.cross(it.sc.min), ax.cross(it.sc.max));

    const OptF basis = [&]() -> OptF {
      OptF v = resolve(cs.flex_basis, ax.main(inner));
      if (v && *v < 0) v = 0.0f;
      if (v && cs.box_sizing == BoxSizing::ContentBox) *v += item_pb_main;
      return v;
    }();
    bool basis_from_size_or_content = false;
    if (basis) {
      it.flex_basis = *basis;
    } else if (ax.main(it.sc.size)) {
      it.flex_basis = *ax.main(it.sc.size);
      basis_from_size_or_content = true;
    } else if (const OptF r = aspect_ratio(cs); r && it.cross_known) {
      it.flex_basis = ax.row ? *it.cross_known * *r : *it.cross_known / *r;
    } else {
      it.flex_basis = content_main(it, avail_main.kind == Avail::Kind::MinContent
                                           ? Avail::min_content()
                                           : Avail::max_content());
      basis_from_size_or_content = true;
    }
    it.flex_basis = std::fmax(it.flex_basis, item_pb_main);

    it.max_main = ax.main(it.sc.max);
    it.min_main = item_pb_main;
    if (ax.main(it.sc.min)) {
      it.min_main = std::fmax(*ax.main(it.sc.min), item_pb_main);
    } else if (ax.main(cs.overflow) == Overflow::Visible) {
      // With a basis from the item's size or content this minimum cannot exceed the basis,
      // so it is only needed once the line shrinks.
      if (basis_from_size_or_content) it.min_pending = true;
      else automatic_min(it);
    }
    it.hyp_main = clampf(it.flex_basis, it.min_main, it.max_main);
  }

  // Lines
  if (!wrap || items.empty()) {
    lines.push_back({0, items.size()});
  } else {
    const float limit = avail_main.kind == Avail::Kind::Definite ? avail_main.px
                        : avail_main.kind == Avail::Kind::MaxContent ? kInf
                                                                     : 0.0f;
    Line cur{0, 0};
    float used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const float outer = items[i].hyp_main + ax.main_start(items[i].b.margin) +
                          ax.main_end(items[i].b.margin);
      if (cur.end > cur.begin && used + main_gap + outer > limit) {
        lines.push_back(cur);
        cur = {i, i};
        used = 0;
      }
      used += (cur.end > cur.begin ? main_gap : 0.0f) + outer;
      cur.end = i + 1;
    }
    lines.push_back(cur);
  }

  // Container main size
  float inner_main;
  if (ax.main(inner)) {
    inner_main = *ax.main(inner);
  } else {
    float longest = 0;
    for (const Line& l : lines) {
      float sum = 0;
      for (std::size_t i = l.begin; i < l.end; ++i)
        sum += items[i].hyp_main + ax.main_start(items[i].b.margin) + ax.main_end(items[i].b.margin);
      if (l.end > l.begin) sum += main_gap * static_cast<float>(l.end - l.begin - 1);
      longest = std::fmax(longest, sum);
    }
    if (lines.size() > 1 && avail_main.is_definite()) longest = std::fmax(longest, avail_main.px);
    const float pbm = ax.main(pb);
    inner_main = clampf(longest + pbm, ax.main(sc.min), ax.main(sc.max));
    inner_main = std::fmax(inner_main, pbm) - pbm;
  }

  for (const Line& l : lines) {
    float used = main_gap * static_cast<float>(l.end > l.begin ? l.end - l.begin - 1 : 0);
    for (std::size_t i = l.begin; i < l.end; ++i)
      used += items[i].hyp_main + ax.main_start(items[i].b.margin) + ax.main_end(items[i].b.margin);
    if (used > inner_main) {
      for (std::size_t i = l.begin; i < l.end; ++i) {
        if (items[i].min_pending && items[i].shrink > 0) automatic_min(items[i]);
      }
    }
    resolve_flexible_lengths(items, l, inner_main, main_gap, ax);
  }

  // Hypothetical cross sizes
  for (Item& it : items) {
    const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
    if (ax.cross(it.sc.size)) {
      it.hyp_cross = clampf(*ax.cross(it.sc.size), ax.cross(it.sc.min), ax.cross(it.sc.max));
    } else if (single_line_definite_cross && is_stretch(it, ax)) {
      continue;  // its cross size is the line's; no need to measure it
    } else {
      LayoutInput ci;
      ci.known = ax.make<OptF>(it.target_main, std::nullopt);
      ci.avail = ax.make(Avail::definite(it.target_main), avail_sub(avail_cross, margin_cross));
      ci.parent_size = inner;
      ci.mode = RunMode::ComputeSize;
      it.hyp_cross =
          clampf(ax.cross(e.compute(it.id, ci)), ax.cross(it.sc.min), ax.cross(it.sc.max));
    }
    it.hyp_cross = std::fmax(*it.hyp_cross, ax.cross(Size<float>{it.b.pb_h(), it.b.pb_v()}));
  }

  // Line cross sizes and the container's cross size
  const float pbc = ax.cross(pb);
  if (single_line_definite_cross) {
    lines[0].cross = *ax.cross(inner);
  } else {
    for (Line& l : lines) {
      float m = 0;
      for (std::size_t i = l.begin; i < l.end; ++i)
        m = std::fmax(m, items[i].hyp_cross.value_or(0) + ax.cross_start(items[i].b.margin) +
                             ax.cross_end(items[i].b.margin));
      l.cross = m;
    }
    if (!wrap) {
      const float clamped = clampf(lines[0].cross + pbc, ax.cross(sc.min), ax.cross(sc.max));
      lines[0].cross = std::fmax(clamped - pbc, 0.0f);
    }
  }
  float lines_total = cross_gap * static_cast<float>(lines.size() - 1);
  for (const Line& l : lines) lines_total += l.cross;
  float inner_cross;
  if (ax.cross(inner)) {
    inner_cross = *ax.cross(inner);
  } else {
    inner_cross = clampf(lines_total + pbc, ax.cross(sc.min), ax.cross(sc.max));
    inner_cross = std::fmax(inner_cross, pbc) - pbc;
  }
  const AlignContent align_content = flip(s.align_content.value_or(AlignContent::Stretch), cross_reversed);
  if (wrap && align_content == AlignContent::Stretch && inner_cross > lines_total) {
    const float extra = (inner_cross - lines_total) / static_cast<float>(lines.size());
    for (Line& l : lines) l.cross += extra;
    lines_total = inner_cross;
  }

  const Size<float> outer_size = ax.make(inner_main + ax.main(pb), inner_cross + pbc);
  if (in.mode == RunMode::ComputeSize) return outer_size;

  // Stretch, then align on both axes
  for (const Line& l : lines) {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      const float margin_cross = ax.cross_start(it.b.margin) + ax.cross_end(it.b.margin);
      if (is_stretch(it, ax))
        it.target_cross = std::fmax(
            clampf(l.cross - margin_cross, ax.cross(it.sc.min), ax.cross(it.sc.max)),
            ax.cross(Size<float>{it.b.pb_h(), it.b.pb_v()}));
      else
        it.target_cross = it.hyp_cross.value_or(0);
    }
    // Main axis: auto margins take the free space first, then justify-content.
    float free = inner_main - main_gap * static_cast<float>(l.end - l.begin ? l.end - l.begin - 1 : 0);
    int auto_margins = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const Item& it = items[i];
      free -= it.target_main + ax.main_start(it.b.margin) + ax.main_end(it.b.margin);
      auto_margins += ax.main_start(it.b.margin_auto) + ax.main_end(it.b.margin_auto);
    }
    float first = 0, between = 0, per_auto = 0;
    if (auto_margins > 0 && free > 0) {
      per_auto = free / static_cast<float>(auto_margins);
    } else {
      AlignContent jc = flip(s.justify_content.value_or(AlignContent::FlexStart), main_reversed);
      distribute(jc, free, l.end - l.begin, first, between);
    }
    float cursor = first;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      const float lead = ax.main_start(it.b.margin) + (ax.main_start(it.b.margin_auto) ? per_auto : 0);
      const float trail = ax.main_end(it.b.margin) + (ax.main_end(it.b.margin_auto) ? per_auto : 0);
      it.pos_main = cursor + lead;
      cursor += lead + it.target_main + trail + main_gap + between;
    }
    // Cross axis within the line
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      const float fc = l.cross - it.target_cross - ax.cross_start(it.b.margin) - ax.cross_end(it.b.margin);
      const bool as = ax.cross_start(it.b.margin_auto), ae = ax.cross_end(it.b.margin_auto);
      float off = 0;
      if (as || ae) {
        if (fc > 0) off = as && ae ? fc / 2 : as ? fc : 0;
      } else {
        switch (it.align) {
          case AlignItems::End:
          case AlignItems::FlexEnd:
            off = fc;
            break;
          case AlignItems::Center:
            off = fc / 2;
            break;
          default:
            break;
        }
      }
      it.pos_cross = off + ax.cross_start(it.b.margin);
    }
  }
  // Lines along the cross axis (a single-line container ignores align-content)
  {
    float first = 0, between = 0;
    if (wrap) distribute(align_content, inner_cross - lines_total, lines.size(), first, between);
    float cursor = first;
    for (Line& l : lines) {
      l.offset = cursor;
      cursor += l.cross + cross_gap + between;
    }
  }

  // Final layout of each item, mirrored on reversed axes
  const float content_x = b.padding.left + b.border.left;
  const float content_y = b.padding.top + b.border.top;
  for (const Line& l : lines) {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      LayoutInput ci;
      ci.known = ax.make<OptF>(it.target_main, it.target_cross);
      ci.avail = ax.make(Avail::definite(it.target_main), Avail::definite(it.target_cross));
      ci.parent_size = inner;
      ci.mode = RunMode::PerformLayout;
      const Size<float> size = e.compute(it.id, ci);
      float main_pos = it.pos_main;
      if (main_reversed) main_pos = inner_main - it.pos_main - ax.main(size);
      float cross_pos = l.offset + it.pos_cross;
      if (cross_reversed) cross_pos = inner_cross - cross_pos - ax.cross(size);
      const Size<float> pos = ax.make(main_pos, cross_pos);
      float x = content_x + pos.width, y = content_y + pos.height;
      // Relative offsets: left wins over right, top over bottom.
      if (it.inset.left) x += *it.inset.left;
      else if (it.inset.right) x -= *it.inset.right;
      if (it.inset.top) y += *it.inset.top;
      else if (it.inset.bottom) y -= *it.inset.bottom;
      e.set_layout(it.id, x, y, size);
    }
  }

  // Absolutely positioned children: containing block is the padding box.
  const Size<float> final_size = outer_size;
  for (NodeId c : absolutes)
    layout_absolute_child(e, c, b.border.left, b.border.top,
                          std::fmax(final_size.width - b.border.left - b.border.right, 0.0f),
                          std::fmax(final_size.height - b.border.top - b.border.bottom, 0.0f),
                          Point{content_x, content_y});
  return final_size;
}

}  // namespace glimra_layout::engine
