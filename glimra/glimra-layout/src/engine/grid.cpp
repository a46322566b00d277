// CSS grid: explicit and implicit tracks, line/span placement with row or column auto-flow
// (sparse or dense), the track sizing algorithm, content and self alignment.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine.hpp"

namespace glimra_layout::engine {
namespace {

constexpr int kMaxTracks = 10000;  // a bound on repeat(): never hang
constexpr int kMaxLine = 1000;     // line numbers and spans are clamped to this, as browsers do

enum class Fn : std::uint8_t { Fixed, MinContent, MaxContent, Auto, Fr, FitContent };

struct Track {
  Fn min = Fn::Auto, max = Fn::Auto;
  float min_px = 0, max_px = 0;  // Fixed values; fit-content limit in max_px
  float flex = 0;
  float base = 0, limit = 0;
  bool collapsed = false;  // an empty auto-fit repetition
  float offset = 0;        // start, from the content box edge
  bool intrinsic_min() const { return min != Fn::Fixed; }
  bool intrinsic_max() const { return max != Fn::Fixed && max != Fn::Fr; }
};

Track resolve_track(const TrackSize& t, OptF inner) {
  Track r;
  auto fixed = [&](const TrackBound& b, float& out) -> bool {
    if (!std::isfinite(b.value)) return false;
    if (b.kind == TrackBound::Kind::Length) {
      out = std::fmax(b.value, 0.0f);
      return true;
    }
    if (b.kind == TrackBound::Kind::Percent && inner) {
      out = std::fmax(*inner * b.value / 100.0f, 0.0f);
      return true;
    }
    return false;
  };
  if (fixed(t.min, r.min_px)) r.min = Fn::Fixed;
  else if (t.min.kind == TrackBound::Kind::MinContent) r.min = Fn::MinContent;
  else if (t.min.kind == TrackBound::Kind::MaxContent) r.min = Fn::MaxContent;
  else r.min = Fn::Auto;

  if (fixed(t.max, r.max_px)) {
    r.max = Fn::Fixed;
  } else {
    switch (t.max.kind) {
      case TrackBound::Kind::MinContent: r.max = Fn::MinContent; break;
      case TrackBound::Kind::MaxContent: r.max = Fn::MaxContent; break;
      case TrackBound::Kind::Fr:
        r.max = Fn::Fr;
        r.flex = std::isfinite(t.max.value) && t.max.value > 0 ? t.max.value : 0.0f;
        break;
      case TrackBound::Kind::FitContent: {
        const bool ok = std::isfinite(t.max.value) && (!t.max.is_percent_limit || inner);
        if (ok) {
          r.max = Fn::FitContent;
          r.max_px = std::fmax(t.max.is_percent_limit ? *inner * t.max.value / 100.0f : t.max.value, 0.0f);
        } else {
          r.max = Fn::MaxContent;
        }
        break;
      }
      default: r.max = Fn::Auto; break;
    }
  }
  return r;
}

// The definite size a track of an auto repetition stands for when counting repetitions.
float repeat_size(const TrackSize& t, OptF inner) {
  const Track r = resolve_track(t, inner);
  if (r.max == Fn::Fixed) return std::fmax(r.max_px, r.min == Fn::Fixed ? r.min_px : 0.0f);
  if (r.min == Fn::Fixed) return r.min_px;
  return 0.0f;
}

struct Template {
  std::vector<TrackSize> tracks;
  std::vector<bool> auto_fit;  // per track: part of an auto-fit repetition
};

Template expand(const std::vector<TrackEntry>& tpl, OptF space, float gap, OptF inner) {
  Template out;
  int fixed_count = 0;
  float fixed_sum = 0;
  for (const TrackEntry& e : tpl) {
    if (e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit) continue;
    const int n = e.repeat == TrackEntry::Repeat::Count ? e.count : 1;
    for (int i = 0; i < n && fixed_count < kMaxTracks; ++i)
      for (const TrackSize& t : e.tracks) {
        fixed_sum += repeat_size(t, inner);
        ++fixed_count;
      }
  }
  for (const TrackEntry& e : tpl) {
    int n = 1;
    const bool auto_rep = e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit;
    if (e.repeat == TrackEntry::Repeat::Count) n = e.count;
    if (auto_rep && space && !e.tracks.empty()) {
      float one = 0;
      for (const TrackSize& t : e.tracks) one += repeat_size(t, inner) + gap;
      const float room = *space - fixed_sum - gap * static_cast<float>(fixed_count - 1);
      if (one > 0 && std::isfinite(room)) {
        const float k = std::floor(room / one);
        n = k >= 1 ? static_cast<int>(std::fmin(k, static_cast<float>(kMaxTracks))) : 1;
      }
    }
    for (int i = 0; i < n; ++i) {
      for (const TrackSize& t : e.tracks) {
        if (static_cast<int>(out.tracks.size()) >= kMaxTracks) return out;
        out.tracks.push_back(t);
        out.auto_fit.push_back(e.repeat == TrackEntry::Repeat::AutoFit);
      }
    }
  }
  return out;
}

// One axis of an item's placement in origin-zero lines (explicit line 1 is 0).
struct AxisPlace {
  bool definite = false;
  int start = 0, end = 0;
  int span = 1;
};

AxisPlace resolve_place(const GridLine& g, int explicit_tracks) {
  auto line = [&](const GridPlacement& p, std::optional<int>& out) {
    if (p.kind == GridPlacement::Kind::Line && p.value != 0) {
      const int v = std::clamp<int>(p.value, -kMaxLine, kMaxLine);
      out = v > 0 ? v - 1 : explicit_tracks + 1 + v;
    }
  };
  auto span_of = [](const GridPlacement& p) {
    return p.kind == GridPlacement::Kind::Span && p.value > 0 ? std::min<int>(p.value, kMaxLine) : 0;
  };
  std::optional<int> s, e;
  line(g.start, s);
  line(g.end, e);
  AxisPlace r;
  if (s && e) {
    r.definite = true;
    r.start = std::min(*s, *e);
    r.end = std::max(*s, *e);
    if (r.start == r.end) ++r.end;
  } else if (s) {
    r.definite = true;
    r.start = *s;
    r.end = *s + std::max(span_of(g.end), 1);
  } else if (e) {
    r.definite = true;
    r.end = *e;
    r.start = *e - std::max(span_of(g.start), 1);
  } else {
    r.span = std::max(span_of(g.start) ? span_of(g.start) : span_of(g.end), 1);
  }
  if (r.definite) r.span = r.end - r.start;
  return r;
}

struct GItem {
  NodeId id;
  AxisPlace col, row;
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;  // track indices after placement
  BoxModel b;
  SizeConstraints sc;
  AlignItems justify = AlignItems::Stretch, align = AlignItems::Stretch;
  Overflow overflow[2] = {Overflow::Visible, Overflow::Visible};
  // Contributions per axis (0 columns, 1 rows): min-content, max-content, minimum.
  float minc[2] = {0, 0}, maxc[2] = {0, 0}, minimum[2] = {0, 0};
};

// Occupancy of placed areas: rows of cells along the flow axis, growing on the other.
class Occupancy {
 public:
  Occupancy(int p_min, int p_max, int s_min) : p_min_(p_min), p_max_(p_max), s_min_(s_min) {}
  bool free(int s0, int s1, int p0, int p1) const {
    for (int s = s0; s < s1; ++s) {
      const int si = s - s_min_;
      if (si < 0 || si >= static_cast<int>(rows_.size())) continue;
      for (int p = p0; p < p1; ++p)
        if (rows_[si][p - p_min_]) return false;
    }
    return true;
  }
  void mark(int s0, int s1, int p0, int p1) {
    for (int s = s0; s < s1; ++s) {
      const int si = s - s_min_;
      while (static_cast<int>(rows_.size()) <= si)
        rows_.emplace_back(static_cast<std::size_t>(p_max_ - p_min_), false);
      for (int p = p0; p < p1; ++p) rows_[si][p - p_min_] = true;
    }
  }

 private:
  int p_min_, p_max_, s_min_;
  std::vector<std::vector<bool>> rows_;
};

void place_items(std::vector<GItem>& items, bool row_flow, bool dense, int explicit_cols,
                 int explicit_rows, int& col_min, int& col_max, int& row_min, int& row_max) {
  // Primary axis: where the cursor walks (columns in row flow); secondary grows.
  auto P = [&](GItem& it) -> AxisPlace& { return row_flow ? it.col : it.row; };
  auto S = [&](GItem& it) -> AxisPlace& { return row_flow ? it.row : it.col; };
  int p_min = 0, p_max = row_flow ? explicit_cols : explicit_rows;
  int s_min = 0, s_max = row_flow ? explicit_rows : explicit_cols;
  for (GItem& it : items) {
    const AxisPlace& p = P(it);
    const AxisPlace& s = S(it);
    if (p.definite) {
      p_min = std::min(p_min, p.start);
      p_max = std::max(p_max, p.end);
    } else {
      p_max = std::max(p_max, p_min + p.span);
    }
    if (s.definite) {
      s_min = std::min(s_min, s.start);
      s_max = std::max(s_max, s.end);
    }
  }
  // Auto items may need more primary tracks than the explicit grid has.
  for (GItem& it : items)
    if (!P(it).definite) p_max = std::max(p_max, p_min + P(it).span);

  Occupancy occ(p_min, p_max, s_min);
  auto place = [&](GItem& it, int s0, int p0) {
    AxisPlace& p = P(it);
    AxisPlace& s = S(it);
    p.start = p0;
    p.end = p0 + p.span;
    s.start = s0;
    s.end = s0 + s.span;
    p.definite = s.definite = true;
    occ.mark(s.start, s.end, p.start, p.end);
    s_max = std::max(s_max, s.end);
  };
  // 1. Fully placed items.
  for (GItem& it : items)
    if (P(it).definite && S(it).definite) occ.mark(S(it).start, S(it).end, P(it).start, P(it).end);
  // 2. Items locked to a secondary track.
  std::map<int, int> lane_cursor;
  for (GItem& it : items) {
    if (P(it).definite || !S(it).definite) continue;
    const int s0 = S(it).start;
    int p0 = dense ? p_min : (lane_cursor.count(s0) ? lane_cursor[s0] : p_min);
    const int span = std::min(P(it).span, p_max - p_min);
    while (p0 + span <= p_max && !occ.free(s0, S(it).end, p0, p0 + span)) ++p0;
    if (p0 + span > p_max) p0 = p_max - span;  // no room: overlap at the end
    S(it).definite = false;
    S(it).span = S(it).end - S(it).start;
    place(it, s0, p0);
    lane_cursor[s0] = p0 + span;
  }
  // 3. Everything else, with the auto-placement cursor.
  int cur_s = s_min, cur_p = p_min;
  for (GItem& it : items) {
    if (P(it).definite && S(it).definite) continue;
    if (dense) {
      cur_s = s_min;
      cur_p = p_min;
    }
    const int ss = S(it).span;
    if (P(it).definite) {
      const int p0 = P(it).start;
      if (!dense && p0 < cur_p) ++cur_s;
      cur_p = p0;
      while (!occ.free(cur_s, cur_s + ss, p0, P(it).end)) ++cur_s;
      S(it).start = cur_s;
      S(it).end = cur_s + ss;
      S(it).definite = true;
      occ.mark(S(it).start, S(it).end, P(it).start, P(it).end);
      s_max = std::max(s_max, S(it).end);
    } else {
      const int span = std::min(P(it).span, p_max - p_min);
      for (;;) {
        while (cur_p + span <= p_max && !occ.free(cur_s, cur_s + ss, cur_p, cur_p + span)) ++cur_p;
        if (cur_p + span <= p_max) break;
        ++cur_s;
        cur_p = p_min;
      }
      P(it).span = span;
      place(it, cur_s, cur_p);
      cur_p += span;
    }
  }
  if (row_flow) {
    col_min = p_min, col_max = p_max, row_min = s_min, row_max = s_max;
  } else {
    col_min = s_min, col_max = s_max, row_min = p_min, row_max = p_max;
  }
}

// Tracks of one axis: implicit ones before, the explicit template, implicit ones after.
std::vector<Track> build_tracks(const Template& tpl, const std::vector<TrackSize>& auto_tracks,
                                int line_min, int line_max, OptF inner) {
  std::vector<Track> out;
  const int n_explicit = static_cast<int>(tpl.tracks.size());
  const int n_auto = static_cast<int>(auto_tracks.size());
  for (int l = line_min; l < line_max; ++l) {
    if (l >= 0 && l < n_explicit) {
      out.push_back(resolve_track(tpl.tracks[l], inner));
    } else if (n_auto == 0) {
      out.push_back(resolve_track(TrackSize::auto_(), inner));
    } else {
      // After the grid the pattern runs forwards; before it, backwards from its last entry.
      const int k = l >= n_explicit ? (l - n_explicit) % n_auto : ((l % n_auto) + n_auto) % n_auto;
      out.push_back(resolve_track(auto_tracks[k], inner));
    }
  }
  return out;
}

float span_gaps(const std::vector<Track>& t, int a, int b, float gap) {
  int n = 0;
  for (int i = a; i < b; ++i)
    if (!t[i].collapsed) ++n;
  return gap * static_cast<float>(std::max(n - 1, 0));
}
float total_gaps(const std::vector<Track>& t, float gap) {
  return span_gaps(t, 0, static_cast<int>(t.size()), gap);
}

// Spreads `extra` over the chosen tracks: equally up to their limits first, then past them.
void distribute_extra(std::vector<Track>& t, const std::vector<int>& idx, float extra,
                      bool to_limit, std::vector<float>& planned, bool past_limits) {
  if (extra <= 0 || idx.empty()) return;
  std::vector<float> add(idx.size(), 0.0f);
  auto current = [&](std::size_t k) {
    const Track& tr = t[idx[k]];
    return (to_limit ? (std::isfinite(tr.limit) ? tr.limit : tr.base) : tr.base) + add[k];
  };
  auto cap = [&](std::size_t k) {
    const Track& tr = t[idx[k]];
    if (to_limit) return tr.max == Fn::FitContent ? tr.max_px : kInf;
    return std::isfinite(tr.limit) ? tr.limit : kInf;
  };
  for (int guard = 0; guard < 64 && extra > 1e-4f; ++guard) {
    std::size_t open = 0;
    for (std::size_t k = 0; k < idx.size(); ++k)
      if (current(k) < cap(k)) ++open;
    if (open == 0) break;
    const float share = extra / static_cast<float>(open);
    for (std::size_t k = 0; k < idx.size(); ++k) {
      const float room = cap(k) - current(k);
      if (room <= 0) continue;
      const float d = std::fmin(share, room);
      add[k] += d;
      extra -= d;
    }
  }
  if (extra > 1e-4f && past_limits) {
    const float share = extra / static_cast<float>(idx.size());
    for (float& a : add) a += share;
  }
  for (std::size_t k = 0; k < idx.size(); ++k) planned[idx[k]] = std::fmax(planned[idx[k]], add[k]);
}

float find_fr_size(const std::vector<Track>& t, int a, int b, float space, float gap) {
  std::vector<bool> inflexible(t.size(), false);
  for (int guard = 0; guard <= b - a; ++guard) {
    float leftover = space - span_gaps(t, a, b, gap);
    float flex_sum = 0;
    for (int i = a; i < b; ++i) {
      if (t[i].collapsed) continue;
      if (t[i].max == Fn::Fr && !inflexible[i]) flex_sum += t[i].flex;
      else leftover -= t[i].base;
    }
    const float fr = leftover / std::fmax(flex_sum, 1.0f);
    bool again = false;
    for (int i = a; i < b; ++i) {
      if (t[i].max == Fn::Fr && !t[i].collapsed && !inflexible[i] && t[i].base > fr * t[i].flex) {
        inflexible[i] = true;
        again = true;
      }
    }
    if (!again) return std::fmax(fr, 0.0f);
  }
  return 0.0f;
}

// The track sizing algorithm for one axis. `space` is the content-box size when known;
// `avail` says how the axis is being sized otherwise.
void size_tracks(std::vector<Track>& t, std::vector<GItem>& items, int axis, OptF inner,
                 Avail avail, float gap, bool stretch_auto) {
  auto first = [&](const GItem& it) { return axis == 0 ? it.c0 : it.r0; };
  auto last = [&](const GItem& it) { return axis == 0 ? it.c1 : it.r1; };
  const bool min_constraint = !inner && avail.kind == Avail::Kind::MinContent;

  for (Track& tr : t) {
    tr.base = tr.min == Fn::Fixed ? tr.min_px : 0.0f;
    tr.limit = tr.max == Fn::Fixed ? tr.max_px : kInf;
    if (tr.collapsed) tr.base = tr.limit = 0;
    if (tr.limit < tr.base) tr.limit = tr.base;
  }
  auto crosses_flex = [&](const GItem& it) {
    for (int i = first(it); i < last(it); ++i)
      if (t[i].max == Fn::Fr) return true;
    return false;
  };
  auto min_contrib = [&](const GItem& it) {
    return min_constraint ? it.minc[axis] : it.minimum[axis];
  };

  // Items spanning one track.
  std::vector<float> item_limit(t.size(), -1.0f);
  for (const GItem& it : items) {
    if (last(it) - first(it) != 1 || crosses_flex(it)) continue;
    Track& tr = t[first(it)];
    if (tr.collapsed) continue;
    if (tr.min == Fn::MinContent) tr.base = std::fmax(tr.base, it.minc[axis]);
    else if (tr.min == Fn::MaxContent) tr.base = std::fmax(tr.base, it.maxc[axis]);
    else if (tr.min == Fn::Auto) tr.base = std::fmax(tr.base, min_contrib(it));
    float& l = item_limit[first(it)];
    if (tr.max == Fn::MinContent) l = std::fmax(l, it.minc[axis]);
    else if (tr.max == Fn::MaxContent || tr.max == Fn::Auto) l = std::fmax(l, it.maxc[axis]);
    else if (tr.max == Fn::FitContent) l = std::fmax(l, std::fmin(it.maxc[axis], std::fmax(tr.max_px, it.minc[axis])));
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (item_limit[i] >= 0 && t[i].intrinsic_max()) t[i].limit = item_limit[i];
    if (t[i].limit < t[i].base) t[i].limit = t[i].base;
  }

  // Items spanning several tracks, none flexible, by increasing span.
  int max_span = 1;
  for (const GItem& it : items) max_span = std::max(max_span, last(it) - first(it));
  for (int span = 2; span <= max_span; ++span) {
    auto pass = [&](auto eligible, auto contribution, bool to_limit) {
      std::vector<float> planned(t.size(), 0.0f);
      for (const GItem& it : items) {
        if (last(it) - first(it) != span || crosses_flex(it)) continue;
        std::vector<int> idx;
        float have = span_gaps(t, first(it), last(it), gap);
        for (int i = first(it); i < last(it); ++i) {
          have += to_limit ? (std::isfinite(t[i].limit) ? t[i].limit : t[i].base) : t[i].base;
          if (!t[i].collapsed && eligible(t[i])) idx.push_back(i);
        }
        distribute_extra(t, idx, contribution(it) - have, to_limit, planned, true);
      }
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (planned[i] <= 0) continue;
        if (to_limit) t[i].limit = (std::isfinite(t[i].limit) ? t[i].limit : t[i].base) + planned[i];
        else t[i].base += planned[i];
        if (t[i].limit < t[i].base) t[i].limit = t[i].base;
      }
    };
    pass([](const Track& tr) { return tr.intrinsic_min(); }, min_contrib, false);
    pass([](const Track& tr) { return tr.min == Fn::MaxContent; },
         [&](const GItem& it) { return it.maxc[axis]; }, false);
    pass([](const Track& tr) { return tr.intrinsic_max(); },
         [&](const GItem& it) { return it.minc[axis]; }, true);
    pass([](const Track& tr) { return tr.max == Fn::MaxContent || tr.max == Fn::Auto || tr.max == Fn::FitContent; },
         [&](const GItem& it) { return it.maxc[axis]; }, true);
  }

  // Items crossing flexible tracks: their minimum goes to the flexible tracks with an
  // intrinsic minimum, in proportion to the flex factors.
  {
    std::vector<float> planned(t.size(), 0.0f);
    for (const GItem& it : items) {
      if (!crosses_flex(it)) continue;
      float have = span_gaps(t, first(it), last(it), gap);
      float flex_sum = 0;
      std::vector<int> idx;
      for (int i = first(it); i < last(it); ++i) {
        have += t[i].base;
        if (t[i].max == Fn::Fr && t[i].intrinsic_min() && !t[i].collapsed) {
          idx.push_back(i);
          flex_sum += t[i].flex;
        }
      }
      const float extra = min_contrib(it) - have;
      if (extra <= 0 || idx.empty()) continue;
      for (int i : idx) {
        const float share = flex_sum > 0 ? extra * t[i].flex / flex_sum
                                         : extra / static_cast<float>(idx.size());
        planned[i] = std::fmax(planned[i], share);
      }
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
      t[i].base += planned[i];
      if (t[i].limit < t[i].base) t[i].limit = t[i].base;
    }
  }
  for (Track& tr : t)
    if (!std::isfinite(tr.limit)) tr.limit = tr.base;

  // Maximize tracks.
  auto used = [&] {
    float s = total_gaps(t, gap);
    for (const Track& tr : t) s += tr.base;
    return s;
  };
  const OptF space = inner ? inner : avail_opt(avail);
  if (space) {
    float free = *space - used();
    for (int guard = 0; guard < 64 && free > 1e-4f; ++guard) {
      int open = 0;
      for (const Track& tr : t)
        if (tr.base < tr.limit && !tr.collapsed) ++open;
      if (open == 0) break;
      const float share = free / static_cast<float>(open);
      for (Track& tr : t) {
        if (tr.base >= tr.limit || tr.collapsed) continue;
        const float d = std::fmin(share, tr.limit - tr.base);
        tr.base += d;
        free -= d;
      }
    }
  } else if (avail.kind == Avail::Kind::MaxContent) {
    for (Track& tr : t) tr.base = std::fmax(tr.base, tr.limit);
  }

  // Expand flexible tracks.
  bool any_flex = false;
  for (const Track& tr : t) any_flex |= tr.max == Fn::Fr && !tr.collapsed;
  if (any_flex && !min_constraint) {
    float fr = 0;
    const int n = static_cast<int>(t.size());
    if (space) {
      fr = find_fr_size(t, 0, n, *space, gap);
    } else {
      for (const Track& tr : t)
        if (tr.max == Fn::Fr) fr = std::fmax(fr, tr.flex > 1 ? tr.base / tr.flex : tr.base);
      for (const GItem& it : items)
        if (crosses_flex(it)) fr = std::fmax(fr, find_fr_size(t, first(it), last(it), it.maxc[axis], gap));
    }
    for (Track& tr : t)
      if (tr.max == Fn::Fr && !tr.collapsed) tr.base = std::fmax(tr.base, fr * tr.flex);
  }

  // Stretch auto tracks over what is left.
  if (stretch_auto && inner) {
    const float free = *inner - used();
    int n = 0;
    for (const Track& tr : t) n += tr.max == Fn::Auto && !tr.collapsed;
    if (free > 0 && n > 0)
      for (Track& tr : t)
        if (tr.max == Fn::Auto && !tr.collapsed) tr.base += free / static_cast<float>(n);
  }
}

float tracks_total(const std::vector<Track>& t, float gap) {
  float s = total_gaps(t, gap);
  for (const Track& tr : t) s += tr.base;
  return s;
}

// Places the tracks along the content box; returns nothing, sets offsets.
void position_tracks(std::vector<Track>& t, float inner, float gap, AlignContent mode) {
  std::size_t open = 0;
  for (const Track& tr : t) open += !tr.collapsed;
  float first = 0, between = 0;
  distribute(mode, inner - tracks_total(t, gap), open, first, between);
  float cursor = first;
  for (Track& tr : t) {
    tr.offset = cursor;
    if (tr.collapsed) continue;
    cursor += tr.base + gap + between;
  }
}

float area_size(const std::vector<Track>& t, int a, int b, float gap) {
  float s = span_gaps(t, a, b, gap);
  for (int i = a; i < b; ++i) s += t[i].base;
  return s;
}

// The item's alignment offset and size in an area of `area` on one axis.
void align_in_area(AlignItems a, float area, float m_start, float m_end, bool auto_s, bool auto_e,
                   float size, float& offset) {
  const float free = area - size - m_start - m_end;
  if (auto_s || auto_e) {
    offset = m_start + (free > 0 ? (auto_s && auto_e ? free / 2 : auto_s ? free : 0) : 0);
    return;
  }
  switch (a) {
    case AlignItems::End:
    case AlignItems::FlexEnd:
      offset = m_start + free;
      break;
    case AlignItems::Center:
      offset = m_start + free / 2;
      break;
    default:
      offset = m_start;
      break;
  }
}

}  // namespace

Size<float> compute_grid(Engine& e, NodeId id, const LayoutInput& in) {
  const Style& s = e.at_fast(id).style;
  const BoxModel b = box_model(s, in.parent_size.width);
  const SizeConstraints sc = own_size_constraints(s, b, in);
  const OptF ratio = aspect_ratio(s);
  const Size<float> pb{b.pb_h(), b.pb_v()};

  OptSize known = in.known;
  {
    if (!known.width) known.width = oclamp(sc.size.width, sc.min.width, sc.max.width);
    if (!known.height) known.height = oclamp(sc.size.height, sc.min.height, sc.max.height);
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
  const float col_gap = resolve_nonneg(s.gap.width, inner.width);
  const float row_gap = resolve_nonneg(s.gap.height, inner.height);

  // Explicit grid; auto repetitions fill the content box, or the maximum size when auto.
  auto repeat_space = [&](OptF inner_v, OptF max_v, float pbv) -> OptF {
    if (inner_v) return inner_v;
    if (max_v) return std::fmax(*max_v - pbv, 0.0f);
    return std::nullopt;
  };
  const Template cols_tpl = expand(s.grid_template_columns,
                                   repeat_space(inner.width, sc.max.width, pb.width), col_gap, inner.width);
  const Template rows_tpl = expand(s.grid_template_rows,
                                   repeat_space(inner.height, sc.max.height, pb.height), row_gap, inner.height);
  const int explicit_cols = static_cast<int>(cols_tpl.tracks.size());
  const int explicit_rows = static_cast<int>(rows_tpl.tracks.size());

  std::vector<GItem> items;
  std::vector<NodeId> absolutes;
  for (NodeId c : e.at_fast(id).children) {
    const Style& cs = e.at_fast(c).style;
    if (cs.display == Display::None) {
      e.hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolutes.push_back(c);
      continue;
    }
    GItem it;
    it.id = c;
    it.col = resolve_place(cs.grid_column, explicit_cols);
    it.row = resolve_place(cs.grid_row, explicit_rows);
    it.b = box_model(cs, inner.width);
    it.sc = size_constraints(cs, it.b, inner);
    it.sc.size = apply_aspect(it.sc.size, aspect_ratio(cs));
    it.justify = cs.justify_self ? *cs.justify_self : s.justify_items.value_or(AlignItems::Stretch);
    it.align = cs.align_self ? *cs.align_self : s.align_items.value_or(AlignItems::Stretch);
    it.overflow[0] = cs.overflow.width;
    it.overflow[1] = cs.overflow.height;
    items.push_back(it);
  }

  const bool row_flow = s.grid_auto_flow == GridAutoFlow::Row || s.grid_auto_flow == GridAutoFlow::RowDense;
  const bool dense = s.grid_auto_flow == GridAutoFlow::RowDense || s.grid_auto_flow == GridAutoFlow::ColumnDense;
  int col_min, col_max, row_min, row_max;
  place_items(items, row_flow, dense, explicit_cols, explicit_rows, col_min, col_max, row_min, row_max);
  for (GItem& it : items) {
    it.c0 = it.col.start - col_min;
    it.c1 = it.col.end - col_min;
    it.r0 = it.row.start - row_min;
    it.r1 = it.row.end - row_min;
  }
  std::vector<Track> cols = build_tracks(cols_tpl, s.grid_auto_columns, col_min, col_max, inner.width);
  std::vector<Track> rows = build_tracks(rows_tpl, s.grid_auto_rows, row_min, row_max, inner.height);
  // Empty auto-fit repetitions collapse.
  auto collapse = [&](std::vector<Track>& t, const Template& tpl, int line_min, bool columns) {
    for (int l = 0; l < static_cast<int>(tpl.tracks.size()); ++l) {
      if (!tpl.auto_fit[l]) continue;
      const int ti = l - line_min;
      bool used = false;
      for (const GItem& it : items)
        used |= columns ? (it.c0 <= ti && ti < it.c1) : (it.r0 <= ti && ti < it.r1);
      if (!used) t[ti].collapsed = true;
    }
  };
  collapse(cols, cols_tpl, col_min, true);
  collapse(rows, rows_tpl, row_min, false);

  const AlignContent justify_content = s.justify_content.value_or(AlignContent::Stretch);
  const AlignContent align_content = s.align_content.value_or(AlignContent::Stretch);

  auto stretched = [](AlignItems a, OptF size, bool auto_s, bool auto_e) {
    return a == AlignItems::Stretch && !size && !auto_s && !auto_e;
  };

  // Column contributions, then column sizes.
  for (GItem& it : items) {
    LayoutInput ci;
    ci.parent_size = inner;
    ci.mode = RunMode::ComputeSize;
    ci.known = {std::nullopt, std::nullopt};
    ci.avail = {Avail::min_content(), Avail::max_content()};
    it.minc[0] = e.compute(it.id, ci).width + it.b.m_h();
    ci.avail.width = Avail::max_content();
    it.maxc[0] = e.compute(it.id, ci).width + it.b.m_h();
    it.minimum[0] = it.sc.min.width ? *it.sc.min.width + it.b.m_h()
                    : it.overflow[0] == Overflow::Visible ? it.minc[0]
                                                          : it.b.m_h();
  }
  size_tracks(cols, items, 0, inner.width, avail.width, col_gap,
              justify_content == AlignContent::Stretch);

  // Row contributions at the widths the columns give, then row sizes.
  for (GItem& it : items) {
    const float area_w = area_size(cols, it.c0, it.c1, col_gap);
    LayoutInput ci;
    ci.parent_size = inner;
    ci.mode = RunMode::ComputeSize;
    ci.known = {std::nullopt, std::nullopt};
    if (stretched(it.justify, it.sc.size.width, it.b.margin_auto.left, it.b.margin_auto.right))
      ci.known.width = clampf(std::fmax(area_w - it.b.m_h(), 0.0f), it.sc.min.width, it.sc.max.width);
    ci.avail = {Avail::definite(area_w), Avail::min_content()};
    it.minc[1] = e.compute(it.id, ci).height + it.b.m_v();
    ci.avail.height = Avail::max_content();
    it.maxc[1] = e.compute(it.id, ci).height + it.b.m_v();
    it.minimum[1] = it.sc.min.height ? *it.sc.min.height + it.b.m_v()
                    : it.overflow[1] == Overflow::Visible ? it.minc[1]
                                                          : it.b.m_v();
  }
  size_tracks(rows, items, 1, inner.height, avail.height, row_gap,
              align_content == AlignContent::Stretch);

  auto container_inner = [&](OptF inner_v, const std::vector<Track>& t, float gap, OptF lo,
                             OptF hi, float pbv) {
    if (inner_v) return *inner_v;
    const float v = clampf(tracks_total(t, gap) + pbv, lo, hi);
    return std::fmax(v, pbv) - pbv;
  };
  const float inner_w = container_inner(inner.width, cols, col_gap, sc.min.width, sc.max.width, pb.width);
  const float inner_h = container_inner(inner.height, rows, row_gap, sc.min.height, sc.max.height, pb.height);
  const Size<float> outer{inner_w + pb.width, inner_h + pb.height};
  if (in.mode == RunMode::ComputeSize) return outer;

  position_tracks(cols, inner_w, col_gap, justify_content);
  position_tracks(rows, inner_h, row_gap, align_content);

  const float content_x = b.padding.left + b.border.left;
  const float content_y = b.padding.top + b.border.top;
  const OptSize inner_final{inner_w, inner_h};
  for (GItem& it : items) {
    const float area_x = cols[it.c0].offset, area_y = rows[it.r0].offset;
    const float area_w = area_size(cols, it.c0, it.c1, col_gap);
    const float area_h = area_size(rows, it.r0, it.r1, row_gap);
    const Style& cs = e.at_fast(it.id).style;
    const Edges<bool>& ma = it.b.margin_auto;
    // Sizes: stretched items fill the area; others take their content size within it.
    OptSize k{it.sc.size.width, it.sc.size.height};
    if (stretched(it.justify, k.width, ma.left, ma.right))
      k.width = clampf(std::fmax(area_w - it.b.m_h(), 0.0f), it.sc.min.width, it.sc.max.width);
    if (stretched(it.align, k.height, ma.top, ma.bottom))
      k.height = clampf(std::fmax(area_h - it.b.m_v(), 0.0f), it.sc.min.height, it.sc.max.height);
    if (!k.width || !k.height) {
      LayoutInput ci;
      ci.known = k;
      ci.avail = {Avail::definite(area_w), Avail::definite(area_h)};
      ci.parent_size = inner_final;
      ci.mode = RunMode::ComputeSize;
      const Size<float> sz = e.compute(it.id, ci);
      if (!k.width) k.width = std::fmin(sz.width, std::fmax(area_w - it.b.m_h(), 0.0f));
      if (!k.height) k.height = sz.height;
    }
    LayoutInput ci;
    ci.known = k;
    ci.avail = {Avail::definite(area_w), Avail::definite(area_h)};
    ci.parent_size = inner_final;
    ci.mode = RunMode::PerformLayout;
    const Size<float> size = e.compute(it.id, ci);
    float ox, oy;
    align_in_area(it.justify, area_w, it.b.margin.left, it.b.margin.right, ma.left, ma.right, size.width, ox);
    align_in_area(it.align, area_h, it.b.margin.top, it.b.margin.bottom, ma.top, ma.bottom, size.height, oy);
    float x = content_x + area_x + ox, y = content_y + area_y + oy;
    if (const OptF l = resolve(cs.inset.left, inner_w)) x += *l;
    else if (const OptF r = resolve(cs.inset.right, inner_w)) x -= *r;
    if (const OptF t = resolve(cs.inset.top, inner_h)) y += *t;
    else if (const OptF bt = resolve(cs.inset.bottom, inner_h)) y -= *bt;
    e.set_layout(it.id, x, y, size);
  }

  // Absolute children: their lines give the containing block; auto lines the padding edges.
  for (NodeId c : absolutes) {
    const Style& cs = e.at_fast(c).style;
    auto edges = [&](const GridLine& g, int explicit_n, int line_min, const std::vector<Track>& t,
                     float pad_start, float pad_end, float content_start, float& lo, float& hi) {
      lo = pad_start;
      hi = pad_end;
      const int n = static_cast<int>(t.size());
      auto line_of = [&](const GridPlacement& p) -> std::optional<int> {
        if (p.kind != GridPlacement::Kind::Line || p.value == 0) return std::nullopt;
        const int oz = p.value > 0 ? p.value - 1 : explicit_n + 1 + p.value;
        const int ti = oz - line_min;
        if (ti < 0 || ti > n) return std::nullopt;
        return ti;
      };
      std::optional<int> s0 = line_of(g.start), s1 = line_of(g.end);
      if (s0 && !s1 && g.end.kind == GridPlacement::Kind::Span && g.end.value > 0)
        s1 = std::min(*s0 + g.end.value, n);
      if (s1 && !s0 && g.start.kind == GridPlacement::Kind::Span && g.start.value > 0)
        s0 = std::max(*s1 - g.start.value, 0);
      if (s0) lo = content_start + (*s0 < n ? t[*s0].offset : t[n - 1].offset + t[n - 1].base);
      if (s1) hi = content_start + (*s1 > 0 ? t[*s1 - 1].offset + t[*s1 - 1].base : t[0].offset);
      if (hi < lo) hi = lo;
    };
    float x0, x1, y0, y1;
    if (cols.empty()) {
      x0 = b.border.left;
      x1 = outer.width - b.border.right;
    } else {
      edges(cs.grid_column, explicit_cols, col_min, cols, b.border.left, outer.width - b.border.right,
            content_x, x0, x1);
    }
    if (rows.empty()) {
      y0 = b.border.top;
      y1 = outer.height - b.border.bottom;
    } else {
      edges(cs.grid_row, explicit_rows, row_min, rows, b.border.top, outer.height - b.border.bottom,
            content_y, y0, y1);
    }
    layout_absolute_child(e, c, x0, y0, std::fmax(x1 - x0, 0.0f), std::fmax(y1 - y0, 0.0f), Point{x0, y0});
  }
  return outer;
}

}  // namespace glimra_layout::engine
