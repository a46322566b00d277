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

// Track sizing functions after resolution: Fixed holds a pixel value. A percentage that cannot be
// resolved never reaches Fixed. It falls through to Auto, or to MaxContent for a fit-content
// limit.
enum class Fn : std::uint8_t { Fixed, MinContent, MaxContent, Auto, Fr, FitContent };

struct Track {
  Fn min = Fn::Auto, max = Fn::Auto;
  float min_px = 0, max_px = 0;  // Fixed values; fit-content limit in max_px
  float flex = 0;
  // Working sizes of the sizing algorithm: base is the base size and limit the growth limit, kInf
  // while unbounded. Collapsed tracks keep both at zero.
  float base = 0, limit = 0;
  bool collapsed = false;  // an empty auto-fit repetition
  float offset = 0;        // start, from the content box edge
  // Auto, MinContent and MaxContent minimums all count as intrinsic. Only a resolved length or
  // percentage does not.
  bool intrinsic_min() const { return min != Fn::Fixed; }
  // A flexible (fr) maximum is not intrinsic. Tracks with it are left to
  // size_flexible_spanning_items and expand_flexible_tracks.
  bool intrinsic_max() const { return max != Fn::Fixed && max != Fn::Fr; }
};

// `inner` is the content-box size of this axis, when definite. It is needed to turn percentages
// into pixels. Without it, percentages stay unresolved.
Track resolve_track(const TrackSize& t, OptF inner) {
  Track r;
  auto fixed = [&](const TrackBound& b, float& out) -> bool {
    // A non-finite value never becomes Fixed. Negative lengths and percentages are floored at
    // zero.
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
  // The minimum is taken as Fixed when it resolves. Otherwise its kind picks the intrinsic
  // function. Every other kind, fr included, ends as Auto.
  if (fixed(t.min, r.min_px))
    r.min = Fn::Fixed;
  else if (t.min.kind == TrackBound::Kind::MinContent)
    r.min = Fn::MinContent;
  else if (t.min.kind == TrackBound::Kind::MaxContent)
    r.min = Fn::MaxContent;
  else
    r.min = Fn::Auto;

  if (fixed(t.max, r.max_px)) {
    r.max = Fn::Fixed;
  } else {
    switch (t.max.kind) {
      case TrackBound::Kind::MinContent: r.max = Fn::MinContent; break;
      case TrackBound::Kind::MaxContent: r.max = Fn::MaxContent; break;
      // A non-finite or non-positive fr factor becomes 0. The track stays Fr, but it receives no
      // share of the free space.
      case TrackBound::Kind::Fr:
        r.max = Fn::Fr;
        r.flex = std::isfinite(t.max.value) && t.max.value > 0 ? t.max.value : 0.0f;
        break;
      // A percentage fit-content limit needs `inner`; without it the track acts as max-content.
      // Example: fit-content(50%) in a 400 px box gives a max_px of 200.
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
  // Fixed max and fixed min give the larger of the two, e.g. minmax(120px, 80px) counts 120. A
  // fixed min alone counts its value. A purely intrinsic track counts 0.
  if (r.max == Fn::Fixed) return std::fmax(r.max_px, r.min == Fn::Fixed ? r.min_px : 0.0f);
  if (r.min == Fn::Fixed) return r.min_px;
  return 0.0f;
}

struct Template {
  std::vector<TrackSize> tracks;
  std::vector<bool> auto_fit;  // per track: part of an auto-fit repetition
};

// Expands repeat() entries into a flat track list. The first loop sums the tracks outside auto
// repetitions. The second loop decides how many times each auto-fill or auto-fit entry repeats,
// then copies the tracks. `space` is the length the repetitions must fit in. Without it an auto
// repetition occurs once.
Template expand(const std::vector<TrackEntry>& tpl, OptF space, float gap, OptF inner) {
  Template out;
  int fixed_count = 0;
  float fixed_sum = 0;
  // Count repetitions are summed up to kMaxTracks tracks, so a huge count cannot make this loop
  // run unbounded.
  for (const TrackEntry& e : tpl) {
    if (e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit) continue;
    const int n = e.repeat == TrackEntry::Repeat::Count ? e.count : 1;
    for (int i = 0; i < n && fixed_count < kMaxTracks; ++i)
      for (const TrackSize& t : e.tracks) {
        fixed_sum += repeat_size(t, inner);
        ++fixed_count;
      }
  }
  // Every entry is emitted in template order. Plain entries are emitted once and Count entries
  // `count` times. The result is cut off once it holds kMaxTracks tracks.
  for (const TrackEntry& e : tpl) {
    int n = 1;
    const bool auto_rep = e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit;
    if (e.repeat == TrackEntry::Repeat::Count) n = e.count;
    if (auto_rep && space && !e.tracks.empty()) {
      float one = 0;
      for (const TrackSize& t : e.tracks) one += repeat_size(t, inner) + gap;
      // `one` already holds a gap per repetition, so gap * (fixed_count - 1) gives back the one
      // gap too many. Example: 500 px space, no other tracks, repeat(auto-fill, 100px), gap 10.
      // Here one = 110 and room = 510, so k = 4, which is 4*100 + 3*10 = 430 ≤ 500.
      const float room = *space - fixed_sum - gap * static_cast<float>(fixed_count - 1);
      if (one > 0 && std::isfinite(room)) {
        // At least one repetition is always kept, even when none fits. Otherwise the count is
        // floor(room / one), capped at kMaxTracks.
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
    // With only a start line, a span on the end side sets the length, and any other end counts as
    // span 1. The start-only-end case below mirrors this.
    r.end = *s + std::max(span_of(g.end), 1);
  } else if (e) {
    r.definite = true;
    r.end = *e;
    r.start = *e - std::max(span_of(g.start), 1);
  } else {
    // Fully auto: the span comes from the start side when it has one, else from the end side, and
    // is at least 1. Placement later fills in start and end.
    r.span = std::max(span_of(g.start) ? span_of(g.start) : span_of(g.end), 1);
  }
  if (r.definite) r.span = r.end - r.start;
  return r;
}

// One in-flow grid item. `col` and `row` hold lines during placement. Once every item is placed,
// c0..c1 and r0..r1 hold the track indices the sizing passes read.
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
  // Rows of cells are indexed by secondary line minus s_min. Each row covers primary lines p_min
  // to p_max, and rows are created only when marked.
  Occupancy(int p_min, int p_max, int s_min) : p_min_(p_min), p_max_(p_max), s_min_(s_min) {}
  // Rows never marked count as free. The search below can therefore step the secondary cursor past
  // the last row and always find room.
  bool free(int s0, int s1, int p0, int p1) const {
    for (int s = s0; s < s1; ++s) {
      const int si = s - s_min_;
      if (si < 0 || si >= static_cast<int>(rows_.size())) continue;
      for (int p = p0; p < p1; ++p)
        if (rows_[si][p - p_min_]) return false;
    }
    return true;
  }
  // Growing rows_ on demand lets auto placement add implicit tracks on the secondary axis without
  // a fixed upper bound.
  void mark(int s0, int s1, int p0, int p1) {
    for (int s = s0; s < s1; ++s) {
      const int si = s - s_min_;
      while (static_cast<int>(rows_.size()) <= si) rows_.emplace_back(static_cast<std::size_t>(p_max_ - p_min_), false);
      for (int p = p0; p < p1; ++p) rows_[si][p - p_min_] = true;
    }
  }

 private:
  int p_min_, p_max_, s_min_;
  std::vector<std::vector<bool>> rows_;
};

// Item placement along the auto-flow. The primary axis is where the cursor walks (columns in
// row flow); the secondary one grows.
struct Placement {
  // Holds a reference to the caller's item vector. Placement writes resolved lines straight into
  // those items.
  Placement(std::vector<GItem>& placed, bool row, bool dense_flow) : items(placed), row_flow(row), dense(dense_flow) {}

  std::vector<GItem>& items;
  bool row_flow, dense;
  int p_min = 0, p_max = 0, s_min = 0, s_max = 0;
  Occupancy occ{0, 0, 0};

  // P and S select the primary and secondary axis of an item. In row flow, P is the column axis
  // and S the row axis; column flow swaps them.
  AxisPlace& P(GItem& it) const { return row_flow ? it.col : it.row; }
  AxisPlace& S(GItem& it) const { return row_flow ? it.row : it.col; }
  // Fixes an item at secondary line s0 and primary line p0, using its stored spans. The cells are
  // marked occupied. The secondary extent is widened to cover the item.
  void place(GItem& it, int s0, int p0) {
    AxisPlace& p = P(it);
    AxisPlace& s = S(it);
    p.start = p0;
    p.end = p0 + p.span;
    s.start = s0;
    s.end = s0 + s.span;
    p.definite = s.definite = true;
    occ.mark(s.start, s.end, p.start, p.end);
    s_max = std::max(s_max, s.end);
  }
};

// The lines the explicit grid and the definite placements reach; fully placed items taken.
void placement_bounds(Placement& pl, int explicit_cols, int explicit_rows) {
  // The extents start from the explicit grid. Definite placements, including negative lines before
  // it, then widen them. The primary axis is not grown afterwards, so the cursor searches within
  // p_min..p_max.
  pl.p_max = pl.row_flow ? explicit_cols : explicit_rows;
  pl.s_max = pl.row_flow ? explicit_rows : explicit_cols;
  for (GItem& it : pl.items) {
    const AxisPlace& p = pl.P(it);
    const AxisPlace& s = pl.S(it);
    // A definite primary range can push p_min below 0 when a line lies before the explicit grid.
    // An auto primary range only needs p_min + span lines to exist.
    if (p.definite) {
      pl.p_min = std::min(pl.p_min, p.start);
      pl.p_max = std::max(pl.p_max, p.end);
    } else {
      pl.p_max = std::max(pl.p_max, pl.p_min + p.span);
    }
    if (s.definite) {
      pl.s_min = std::min(pl.s_min, s.start);
      pl.s_max = std::max(pl.s_max, s.end);
    }
  }
  // Auto items may need more primary tracks than the explicit grid has.
  for (GItem& it : pl.items)
    if (!pl.P(it).definite) pl.p_max = std::max(pl.p_max, pl.p_min + pl.P(it).span);
  // The occupancy grid is built only now, once the primary width is final. Items definite on both
  // axes are marked first so that later searches avoid them.
  pl.occ = Occupancy(pl.p_min, pl.p_max, pl.s_min);
  for (GItem& it : pl.items)
    if (pl.P(it).definite && pl.S(it).definite) pl.occ.mark(pl.S(it).start, pl.S(it).end, pl.P(it).start, pl.P(it).end);
}

// Items locked to a secondary track.
void place_in_locked_lanes(Placement& pl) {
  // Per secondary line, where the next sparse search in that lane starts. Items locked to the same
  // row in row flow then stay in document order.
  std::map<int, int> lane_cursor;
  for (GItem& it : pl.items) {
    AxisPlace& p = pl.P(it);
    AxisPlace& s = pl.S(it);
    if (p.definite || !s.definite) continue;
    const int s0 = s.start;
    // Dense flow always searches from the first primary line. Sparse flow starts after the last
    // item placed in this lane.
    int p0 = pl.dense ? pl.p_min : (lane_cursor.count(s0) ? lane_cursor[s0] : pl.p_min);
    // A span wider than the primary axis is cut to its width. The item can then never run past
    // p_max.
    const int span = std::min(p.span, pl.p_max - pl.p_min);
    while (p0 + span <= pl.p_max && !pl.occ.free(s0, s.end, p0, p0 + span)) ++p0;
    // When no free slot exists, the item is pushed against the end. It may then overlap items
    // already there.
    if (p0 + span > pl.p_max) p0 = pl.p_max - span;  // no room: overlap at the end
    // The secondary range is reset and given to place(), which rebuilds it from s0 and the span
    // and marks it definite again.
    s.definite = false;
    s.span = s.end - s.start;
    pl.place(it, s0, p0);
    lane_cursor[s0] = p0 + span;
  }
}

// Everything else, with the auto-placement cursor.
void place_with_cursor(Placement& pl) {
  // A single cursor walks the primary axis within each secondary line and advances the secondary
  // line when a line is full. Items already definite on both axes are skipped. Dense flow restarts
  // it at the origin for every item so that earlier holes are filled.
  int cur_s = pl.s_min, cur_p = pl.p_min;
  for (GItem& it : pl.items) {
    AxisPlace& p = pl.P(it);
    AxisPlace& s = pl.S(it);
    if (p.definite && s.definite) continue;
    if (pl.dense) {
      cur_s = pl.s_min;
      cur_p = pl.p_min;
    }
    const int ss = s.span;
    if (p.definite) {
      const int p0 = p.start;
      // Sparse flow never moves backwards. An item whose fixed primary start lies before the
      // cursor goes to the next secondary line.
      if (!pl.dense && p0 < cur_p) ++cur_s;
      cur_p = p0;
      while (!pl.occ.free(cur_s, cur_s + ss, p0, p.end)) ++cur_s;
      s.start = cur_s;
      s.end = cur_s + ss;
      s.definite = true;
      pl.occ.mark(s.start, s.end, p.start, p.end);
      pl.s_max = std::max(pl.s_max, s.end);
    } else {
      // The span is capped to the primary width, so some position on a fresh secondary line always
      // fits. This keeps the loop below finite.
      const int span = std::min(p.span, pl.p_max - pl.p_min);
      // The primary position is scanned first. When nothing fits on the current secondary line,
      // the search moves to the next line from the primary start.
      for (;;) {
        while (cur_p + span <= pl.p_max && !pl.occ.free(cur_s, cur_s + ss, cur_p, cur_p + span)) ++cur_p;
        if (cur_p + span <= pl.p_max) break;
        ++cur_s;
        cur_p = pl.p_min;
      }
      p.span = span;
      pl.place(it, cur_s, cur_p);
      cur_p += span;
    }
  }
}

// Runs the three placement steps in this order: bounds and fixed items, then locked lanes, then
// the cursor. The primary and secondary extents are mapped back to column and row lines.
void place_items(std::vector<GItem>& items, bool row_flow, bool dense, int explicit_cols, int explicit_rows,
                 int& col_min, int& col_max, int& row_min, int& row_max) {
  Placement pl(items, row_flow, dense);
  placement_bounds(pl, explicit_cols, explicit_rows);
  place_in_locked_lanes(pl);
  place_with_cursor(pl);
  if (row_flow) {
    col_min = pl.p_min, col_max = pl.p_max, row_min = pl.s_min, row_max = pl.s_max;
  } else {
    col_min = pl.s_min, col_max = pl.s_max, row_min = pl.p_min, row_max = pl.p_max;
  }
}

// Tracks of one axis: implicit ones before, the explicit template, implicit ones after.
std::vector<Track> build_tracks(const Template& tpl, const std::vector<TrackSize>& auto_tracks, int line_min,
                                int line_max, OptF inner) {
  std::vector<Track> out;
  const int n_explicit = static_cast<int>(tpl.tracks.size());
  const int n_auto = static_cast<int>(auto_tracks.size());
  // Each line l gives the track from l to l + 1. Implicit tracks after the grid repeat grid-auto-*
  // forwards. Tracks before it repeat the pattern backwards: with 3 auto entries, l = -1 takes
  // entry 2 and l = -3 takes entry 0.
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

// Only tracks that are not collapsed take a gap. Example: three open tracks with gap 10 give 20,
// and a collapsed one among them adds nothing.
float span_gaps(const std::vector<Track>& t, int a, int b, float gap) {
  int n = 0;
  for (int i = a; i < b; ++i)
    if (!t[i].collapsed) ++n;
  return gap * static_cast<float>(std::max(n - 1, 0));
}
float total_gaps(const std::vector<Track>& t, float gap) { return span_gaps(t, 0, static_cast<int>(t.size()), gap); }

// Spreads `extra` over the chosen tracks: equally up to their limits first, then past them.
void distribute_extra(std::vector<Track>& t, const std::vector<int>& idx, float extra, bool to_limit,
                      std::vector<float>& planned, bool past_limits) {
  // `planned` is kept per track across items and takes the largest amount any item asked for, not
  // the sum. `add` is this item's share only. When to_limit is set, the growth limit is measured
  // and fit-content max_px caps it. Otherwise the base is measured and capped by the limit.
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
  // Equal shares go to tracks still below their cap. A track that hits its cap drops out of the
  // next round. Example: 30 over two tracks, one with room 10: round one gives 10 and 15, round
  // two gives the last 5 to the other track. The 64-round guard bounds float leftovers.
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
  // Whatever remains after every track has reached its cap is split equally over all chosen
  // tracks, caps ignored.
  if (extra > 1e-4f && past_limits) {
    const float share = extra / static_cast<float>(idx.size());
    for (float& a : add) a += share;
  }
  for (std::size_t k = 0; k < idx.size(); ++k) planned[idx[k]] = std::fmax(planned[idx[k]], add[k]);
}

// Finds the size of one fr over tracks a..b in `space`. Flexible tracks whose base exceeds their
// share are treated as inflexible, and their base is subtracted. This repeats until no such track
// is left. Example: 300 px, two 1fr tracks, bases 200 and 0: fr 150 first, then the 200 track is
// frozen and fr becomes 100.
float find_fr_size(const std::vector<Track>& t, int a, int b, float space, float gap) {
  std::vector<bool> inflexible(t.size(), false);
  // Each extra round freezes at least one more track, so b - a + 1 rounds suffice. When the guard
  // runs out, 0 is returned.
  for (int guard = 0; guard <= b - a; ++guard) {
    float leftover = space - span_gaps(t, a, b, gap);
    float flex_sum = 0;
    for (int i = a; i < b; ++i) {
      if (t[i].collapsed) continue;
      if (t[i].max == Fn::Fr && !inflexible[i])
        flex_sum += t[i].flex;
      else
        leftover -= t[i].base;
    }
    // A flex sum below 1 counts as 1. Example: a lone 0.5fr track in 100 px gets fr 100, and so a
    // size of 50.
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

// Sum of the bases and the gaps of the open tracks. Several steps use it to measure the free space
// left.
float tracks_total(const std::vector<Track>& t, float gap) {
  float s = total_gaps(t, gap);
  for (const Track& tr : t) s += tr.base;
  return s;
}

// The track sizing algorithm for one axis, over the tracks and the items placed on them.
// `inner` is the content-box size when known; `avail` says how the axis is sized otherwise.
struct TrackSizing {
  // `space` falls back to the definite size offered by `avail` when the box has no definite size
  // of its own. A min-content constraint is assumed only when neither is definite.
  TrackSizing(std::vector<Track>& tracks, const std::vector<GItem>& placed, int ax, OptF inner_v, Avail av, float g)
      : t(tracks),
        items(placed),
        axis(ax),
        inner(inner_v),
        avail(av),
        gap(g),
        min_constraint(!inner_v && av.kind == Avail::Kind::MinContent),
        space(inner_v ? inner_v : avail_opt(av)) {}

  std::vector<Track>& t;
  const std::vector<GItem>& items;
  int axis;  // 0 columns, 1 rows
  OptF inner;
  Avail avail;
  float gap;
  bool min_constraint;  // sized under a min-content constraint
  OptF space;           // the content box, else the definite space offered

  int first(const GItem& it) const { return axis == 0 ? it.c0 : it.r0; }
  int last(const GItem& it) const { return axis == 0 ? it.c1 : it.r1; }
  bool crosses_flex(const GItem& it) const {
    for (int i = first(it); i < last(it); ++i)
      if (t[i].max == Fn::Fr) return true;
    return false;
  }
  // Under a min-content constraint, auto minimums take the min-content contribution. Otherwise
  // they take the item's minimum contribution (see size_columns).
  float min_contrib(const GItem& it) const { return min_constraint ? it.minc[axis] : it.minimum[axis]; }
};

// Starting point: base is the fixed minimum or 0, and limit is the fixed maximum or infinite.
// Collapsed tracks are pinned at 0. The limit is never left below the base.
void init_track_sizes(TrackSizing& ts) {
  for (Track& tr : ts.t) {
    tr.base = tr.min == Fn::Fixed ? tr.min_px : 0.0f;
    tr.limit = tr.max == Fn::Fixed ? tr.max_px : kInf;
    if (tr.collapsed) tr.base = tr.limit = 0;
    if (tr.limit < tr.base) tr.limit = tr.base;
  }
}

// Items in exactly one track and no flexible track set that track's base from the contribution its
// minimum function asks for. They raise the growth limit of intrinsic maximums.
void size_single_span_items(TrackSizing& ts) {
  std::vector<Track>& t = ts.t;
  const int axis = ts.axis;
  // -1 marks tracks that no item touched. Their limits stay unchanged here, and infinite ones
  // become the base in maximize_tracks.
  std::vector<float> item_limit(t.size(), -1.0f);
  for (const GItem& it : ts.items) {
    // Items crossing a flexible track are sized only by size_flexible_spanning_items.
    if (ts.last(it) - ts.first(it) != 1 || ts.crosses_flex(it)) continue;
    Track& tr = t[ts.first(it)];
    if (tr.collapsed) continue;
    if (tr.min == Fn::MinContent)
      tr.base = std::fmax(tr.base, it.minc[axis]);
    else if (tr.min == Fn::MaxContent)
      tr.base = std::fmax(tr.base, it.maxc[axis]);
    else if (tr.min == Fn::Auto)
      tr.base = std::fmax(tr.base, ts.min_contrib(it));
    float& l = item_limit[ts.first(it)];
    if (tr.max == Fn::MinContent)
      l = std::fmax(l, it.minc[axis]);
    else if (tr.max == Fn::MaxContent || tr.max == Fn::Auto)
      l = std::fmax(l, it.maxc[axis]);
    else if (tr.max == Fn::FitContent)
      l = std::fmax(l, std::fmin(it.maxc[axis], std::fmax(tr.max_px, it.minc[axis])));
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    // For an intrinsic maximum, the largest item limit replaces an infinite limit. Fit-content
    // caps it between min- and max-content: limit 100, minc 40, maxc 300 gives 100, while minc 150
    // gives 150.
    if (item_limit[i] >= 0 && t[i].intrinsic_max()) t[i].limit = item_limit[i];
    if (t[i].limit < t[i].base) t[i].limit = t[i].base;
  }
}

// One pass over the items of `span` tracks: what `contribution` asks beyond what the tracks
// have goes to the `eligible` ones, into base sizes or (to_limit) growth limits.
template <class Eligible, class Contribution>
void spanning_pass(TrackSizing& ts, int span, Eligible eligible, Contribution contribution, bool to_limit) {
  std::vector<Track>& t = ts.t;
  // Amounts are collected per track for all items of this span and applied only at the end. Every
  // item of the same span therefore sees the same starting sizes.
  std::vector<float> planned(t.size(), 0.0f);
  for (const GItem& it : ts.items) {
    if (ts.last(it) - ts.first(it) != span || ts.crosses_flex(it)) continue;
    std::vector<int> idx;
    // What the tracks already give includes the gaps between them. An infinite limit counts as the
    // base when growth limits are measured.
    float have = span_gaps(t, ts.first(it), ts.last(it), ts.gap);
    for (int i = ts.first(it); i < ts.last(it); ++i) {
      have += to_limit ? (std::isfinite(t[i].limit) ? t[i].limit : t[i].base) : t[i].base;
      if (!t[i].collapsed && eligible(t[i])) idx.push_back(i);
    }
    // Only a positive shortfall is spread. Surplus may pass the limits, since past_limits is
    // always true here.
    distribute_extra(t, idx, contribution(it) - have, to_limit, planned, true);
  }
  // Applied amounts raise the base, or raise the growth limit starting from the base when the
  // limit was infinite. The limit is then kept at least at the base.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (planned[i] <= 0) continue;
    if (to_limit)
      t[i].limit = (std::isfinite(t[i].limit) ? t[i].limit : t[i].base) + planned[i];
    else
      t[i].base += planned[i];
    if (t[i].limit < t[i].base) t[i].limit = t[i].base;
  }
}

// Items spanning several tracks, none flexible, by increasing span.
void size_spanning_items(TrackSizing& ts) {
  const int axis = ts.axis;
  int max_span = 1;
  for (const GItem& it : ts.items) max_span = std::max(max_span, ts.last(it) - ts.first(it));
  auto minimum = [&](const GItem& it) { return ts.min_contrib(it); };
  auto min_content = [&](const GItem& it) { return it.minc[axis]; };
  auto max_content = [&](const GItem& it) { return it.maxc[axis]; };
  // Each span, smallest first, runs four passes: intrinsic minimums from the minimum contribution,
  // then max-content minimums from max-content, then intrinsic maximums from min-content, then
  // max-content, auto and fit-content maximums from max-content. Later spans see the sizes the
  // earlier ones set.
  for (int span = 2; span <= max_span; ++span) {
    spanning_pass(ts, span, [](const Track& tr) { return tr.intrinsic_min(); }, minimum, false);
    spanning_pass(ts, span, [](const Track& tr) { return tr.min == Fn::MaxContent; }, max_content, false);
    spanning_pass(ts, span, [](const Track& tr) { return tr.intrinsic_max(); }, min_content, true);
    spanning_pass(
        ts, span,
        [](const Track& tr) { return tr.max == Fn::MaxContent || tr.max == Fn::Auto || tr.max == Fn::FitContent; },
        max_content, true);
  }
}

// Items crossing flexible tracks: their minimum goes to the flexible tracks with an
// intrinsic minimum, in proportion to the flex factors.
void size_flexible_spanning_items(TrackSizing& ts) {
  // Only the minimum contribution is considered here, and only tracks with an fr maximum and an
  // intrinsic minimum grow. Tracks with a fixed minimum are left alone.
  std::vector<Track>& t = ts.t;
  std::vector<float> planned(t.size(), 0.0f);
  for (const GItem& it : ts.items) {
    if (!ts.crosses_flex(it)) continue;
    float have = span_gaps(t, ts.first(it), ts.last(it), ts.gap);
    float flex_sum = 0;
    std::vector<int> idx;
    for (int i = ts.first(it); i < ts.last(it); ++i) {
      have += t[i].base;
      if (t[i].max == Fn::Fr && t[i].intrinsic_min() && !t[i].collapsed) {
        idx.push_back(i);
        flex_sum += t[i].flex;
      }
    }
    const float extra = ts.min_contrib(it) - have;
    if (extra <= 0 || idx.empty()) continue;
    for (int i : idx) {
      // Example: a shortfall of 90 over 1fr and 2fr tracks gives 30 and 60. A zero flex sum splits
      // it equally. Per track, the largest share of any item wins.
      const float share = flex_sum > 0 ? extra * t[i].flex / flex_sum : extra / static_cast<float>(idx.size());
      planned[i] = std::fmax(planned[i], share);
    }
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i].base += planned[i];
    if (t[i].limit < t[i].base) t[i].limit = t[i].base;
  }
}

// Growth limits still infinite become the base sizes; then free space raises the bases
// towards the limits.
void maximize_tracks(TrackSizing& ts) {
  // Any growth limit still infinite becomes the base size, so every limit below is finite.
  std::vector<Track>& t = ts.t;
  for (Track& tr : t)
    if (!std::isfinite(tr.limit)) tr.limit = tr.base;
  if (ts.space) {
    // Free space is the definite space minus the tracks and gaps. It is handed out in equal shares
    // to open tracks up to their limits, over at most 64 rounds, and never pushes past a limit.
    float free = *ts.space - tracks_total(t, ts.gap);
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
  } else if (ts.avail.kind == Avail::Kind::MaxContent) {
    // Under a max-content size with no definite space, every track simply grows to its limit.
    for (Track& tr : t) tr.base = std::fmax(tr.base, tr.limit);
  }
}

// Sets every fr track's base to the larger of its base and fr * flex. Nothing happens under a
// min-content constraint or when every flexible track is collapsed.
void expand_flexible_tracks(TrackSizing& ts) {
  std::vector<Track>& t = ts.t;
  bool any_flex = false;
  for (const Track& tr : t) any_flex |= tr.max == Fn::Fr && !tr.collapsed;
  if (!any_flex || ts.min_constraint) return;
  float fr = 0;
  const int n = static_cast<int>(t.size());
  if (ts.space) {
    fr = find_fr_size(t, 0, n, *ts.space, ts.gap);
  } else {
    // With no definite space, the fr size is the largest of each flexible track's base per flex
    // unit, a factor up to 1 counting as 1. Each item crossing flexible tracks adds the fr that
    // fits its max-content contribution over its own tracks.
    for (const Track& tr : t)
      if (tr.max == Fn::Fr) fr = std::fmax(fr, tr.flex > 1 ? tr.base / tr.flex : tr.base);
    for (const GItem& it : ts.items)
      if (ts.crosses_flex(it)) fr = std::fmax(fr, find_fr_size(t, ts.first(it), ts.last(it), it.maxc[ts.axis], ts.gap));
  }
  for (Track& tr : t)
    if (tr.max == Fn::Fr && !tr.collapsed) tr.base = std::fmax(tr.base, fr * tr.flex);
}

// Auto tracks share what is left of a definite content box.
void stretch_auto_tracks(TrackSizing& ts) {
  // Runs only with a definite content box, and after flexible tracks have grown. Any positive
  // space left is split equally among tracks whose maximum is auto.
  if (!ts.inner) return;
  std::vector<Track>& t = ts.t;
  const float free = *ts.inner - tracks_total(t, ts.gap);
  int n = 0;
  for (const Track& tr : t) n += tr.max == Fn::Auto && !tr.collapsed;
  if (free > 0 && n > 0)
    for (Track& tr : t)
      if (tr.max == Fn::Auto && !tr.collapsed) tr.base += free / static_cast<float>(n);
}

// The steps run in the order the algorithm needs. Bases and limits from items come first. Free
// space is spent next, then fr tracks expand, and auto stretch comes last, once no other track
// will grow.
void size_tracks(std::vector<Track>& t, const std::vector<GItem>& items, int axis, OptF inner, Avail avail, float gap,
                 bool stretch_auto) {
  TrackSizing ts(t, items, axis, inner, avail, gap);
  init_track_sizes(ts);
  size_single_span_items(ts);
  size_spanning_items(ts);
  size_flexible_spanning_items(ts);
  maximize_tracks(ts);
  expand_flexible_tracks(ts);
  if (stretch_auto) stretch_auto_tracks(ts);
}

// Places the tracks along the content box; returns nothing, sets offsets.
void position_tracks(std::vector<Track>& t, float inner, float gap, AlignContent mode) {
  // Only open tracks count for the alignment. distribute turns the free space and that count into
  // a leading offset and an extra between tracks.
  std::size_t open = 0;
  for (const Track& tr : t) open += !tr.collapsed;
  float first = 0, between = 0;
  distribute(mode, inner - tracks_total(t, gap), open, first, between);
  float cursor = first;
  for (Track& tr : t) {
    // A collapsed track gets the current cursor as its offset but does not move it, so it sits at
    // the start of the next track.
    tr.offset = cursor;
    if (tr.collapsed) continue;
    cursor += tr.base + gap + between;
  }
}

// Size of the area over tracks a..b: their bases plus the gaps between open tracks.
float area_size(const std::vector<Track>& t, int a, int b, float gap) {
  float s = span_gaps(t, a, b, gap);
  for (int i = a; i < b; ++i) s += t[i].base;
  return s;
}

// The item's alignment offset and size in an area of `area` on one axis.
void align_in_area(AlignItems a, float area, float m_start, float m_end, bool auto_s, bool auto_e, float size,
                   float& offset) {
  // Free space after the item and both margins. It may be negative when the item overflows its
  // area.
  const float free = area - size - m_start - m_end;
  // Auto margins take precedence over self alignment. Two auto margins center the item, a start
  // one pushes it to the end, and no positive free space leaves it at the start margin.
  if (auto_s || auto_e) {
    offset = m_start + (free > 0 ? (auto_s && auto_e ? free / 2 : auto_s ? free : 0) : 0);
    return;
  }
  // End, FlexEnd and Center move the item by the free space. Every other value keeps the item at
  // its start margin.
  switch (a) {
    case AlignItems::End:
    case AlignItems::FlexEnd: offset = m_start + free; break;
    case AlignItems::Center: offset = m_start + free / 2; break;
    default: offset = m_start; break;
  }
}

// One grid layout call: the container, its templates, items and tracks, and what is decided
// so far.
struct GridWork {
  GridWork(Engine& engine, const Style& style, const ContainerBox& c) : e(engine), s(style), box(c) {}

  Engine& e;
  const Style& s;
  const ContainerBox& box;

  float col_gap = 0, row_gap = 0;
  Template cols_tpl, rows_tpl;
  int explicit_cols = 0, explicit_rows = 0;
  std::vector<GItem> items;
  std::vector<NodeId> absolutes;
  int col_min = 0, col_max = 0, row_min = 0, row_max = 0;  // lines the grid spans
  std::vector<Track> cols, rows;
  AlignContent justify_content = AlignContent::Stretch, align_content = AlignContent::Stretch;
  float inner_w = 0, inner_h = 0;
  Size<float> outer;
};

// Explicit grid; auto repetitions fill the content box, or the maximum size when auto.
void explicit_grid(GridWork& w) {
  // Gaps resolve against the content box. The two auto-repetition counts use the content box, else
  // the maximum size less padding and border, else a single repetition.
  const OptSize& inner = w.box.inner;
  const Size<float>& pb = w.box.pb;
  w.col_gap = resolve_nonneg(w.s.gap.width, inner.width);
  w.row_gap = resolve_nonneg(w.s.gap.height, inner.height);
  auto repeat_space = [&](OptF inner_v, OptF max_v, float pbv) -> OptF {
    if (inner_v) return inner_v;
    if (max_v) return std::fmax(*max_v - pbv, 0.0f);
    return std::nullopt;
  };
  w.cols_tpl = expand(w.s.grid_template_columns, repeat_space(inner.width, w.box.sc.max.width, pb.width), w.col_gap,
                      inner.width);
  w.rows_tpl = expand(w.s.grid_template_rows, repeat_space(inner.height, w.box.sc.max.height, pb.height), w.row_gap,
                      inner.height);
  w.explicit_cols = static_cast<int>(w.cols_tpl.tracks.size());
  w.explicit_rows = static_cast<int>(w.rows_tpl.tracks.size());
  w.justify_content = w.s.justify_content.value_or(AlignContent::Stretch);
  w.align_content = w.s.align_content.value_or(AlignContent::Stretch);
}

void gather_grid_items(GridWork& w, NodeId id) {
  const OptSize& inner = w.box.inner;
  // sort_children gets w.absolutes for the absolutely positioned children, which
  // place_grid_absolutes lays out later. The callback builds one GItem per child it is given, in
  // the order given. That order is the order placement walks.
  sort_children(w.e, id, w.absolutes, [&](NodeId c, const Style& cs) {
    GItem it;
    it.id = c;
    it.col = resolve_place(cs.grid_column, w.explicit_cols);
    it.row = resolve_place(cs.grid_row, w.explicit_rows);
    it.b = box_model(cs, inner.width);
    it.sc = size_constraints(cs, it.b, inner);
    it.sc.size = apply_aspect(it.sc.size, aspect_ratio(cs));
    // justify-self or align-self wins when set. Otherwise the container's justify-items or
    // align-items applies, defaulting to Stretch.
    it.justify = cs.justify_self ? *cs.justify_self : w.s.justify_items.value_or(AlignItems::Stretch);
    it.align = cs.align_self ? *cs.align_self : w.s.align_items.value_or(AlignItems::Stretch);
    it.overflow[0] = cs.overflow.width;
    it.overflow[1] = cs.overflow.height;
    w.items.push_back(it);
  });
}

// Places the items, then gives each its track indices.
void place_on_grid(GridWork& w) {
  // Only Row and RowDense flow by rows, and only the two Dense values pack densely.
  const GridAutoFlow flow = w.s.grid_auto_flow;
  const bool row_flow = flow == GridAutoFlow::Row || flow == GridAutoFlow::RowDense;
  const bool dense = flow == GridAutoFlow::RowDense || flow == GridAutoFlow::ColumnDense;
  place_items(w.items, row_flow, dense, w.explicit_cols, w.explicit_rows, w.col_min, w.col_max, w.row_min, w.row_max);
  for (GItem& it : w.items) {
    // Lines become track indices relative to the first line of the grid, which may be negative.
    // Every later step uses these indices.
    it.c0 = it.col.start - w.col_min;
    it.c1 = it.col.end - w.col_min;
    it.r0 = it.row.start - w.row_min;
    it.r1 = it.row.end - w.row_min;
  }
}

// The tracks of both axes; empty auto-fit repetitions collapse.
void grid_tracks(GridWork& w) {
  // Build both axes over the lines placement reached, then collapse auto-fit tracks that no item
  // covers.
  w.cols = build_tracks(w.cols_tpl, w.s.grid_auto_columns, w.col_min, w.col_max, w.box.inner.width);
  w.rows = build_tracks(w.rows_tpl, w.s.grid_auto_rows, w.row_min, w.row_max, w.box.inner.height);
  auto collapse = [&](std::vector<Track>& t, const Template& tpl, int line_min, bool columns) {
    for (int l = 0; l < static_cast<int>(tpl.tracks.size()); ++l) {
      if (!tpl.auto_fit[l]) continue;
      // l is an explicit line in origin-zero terms. Subtracting line_min gives its index among the
      // built tracks. A track counts as used when any item's range covers it.
      const int ti = l - line_min;
      bool used = false;
      for (const GItem& it : w.items) used |= columns ? (it.c0 <= ti && ti < it.c1) : (it.r0 <= ti && ti < it.r1);
      if (!used) t[ti].collapsed = true;
    }
  };
  collapse(w.cols, w.cols_tpl, w.col_min, true);
  collapse(w.rows, w.rows_tpl, w.row_min, false);
}

// An item stretches only under Stretch alignment, with no preferred size and no auto margin on
// either side of the axis.
bool stretched(AlignItems a, OptF size, bool auto_s, bool auto_e) {
  return a == AlignItems::Stretch && !size && !auto_s && !auto_e;
}

// Column contributions, then column sizes.
void size_columns(GridWork& w) {
  // Each item is measured twice with no known size: once under a min-content width, once under a
  // max-content width. Margins are added to both results.
  for (GItem& it : w.items) {
    LayoutInput ci;
    ci.parent_size = w.box.inner;
    ci.mode = RunMode::ComputeSize;
    ci.known = {std::nullopt, std::nullopt};
    ci.avail = {Avail::min_content(), Avail::max_content()};
    it.minc[0] = w.e.compute(it.id, ci).width + it.b.m_h();
    ci.avail.width = Avail::max_content();
    it.maxc[0] = w.e.compute(it.id, ci).width + it.b.m_h();
    // The minimum contribution is min-width plus margins when set. Otherwise, visible overflow
    // takes the min-content contribution, and other overflow values take only the margins.
    it.minimum[0] = it.sc.min.width                       ? *it.sc.min.width + it.b.m_h()
                    : it.overflow[0] == Overflow::Visible ? it.minc[0]
                                                          : it.b.m_h();
  }
  // Auto tracks stretch only when justify-content is Stretch.
  size_tracks(w.cols, w.items, 0, w.box.inner.width, w.box.avail.width, w.col_gap,
              w.justify_content == AlignContent::Stretch);
}

// Row contributions at the widths the columns give, then row sizes.
void size_rows(GridWork& w) {
  for (GItem& it : w.items) {
    // Row contributions depend on the final column sizes, so columns must be sized first. Items
    // that stretch horizontally are measured at the area width less margins, clamped to their min
    // and max widths.
    const float area_w = area_size(w.cols, it.c0, it.c1, w.col_gap);
    LayoutInput ci;
    ci.parent_size = w.box.inner;
    ci.mode = RunMode::ComputeSize;
    ci.known = {std::nullopt, std::nullopt};
    if (stretched(it.justify, it.sc.size.width, it.b.margin_auto.left, it.b.margin_auto.right))
      ci.known.width = clampf(std::fmax(area_w - it.b.m_h(), 0.0f), it.sc.min.width, it.sc.max.width);
    ci.avail = {Avail::definite(area_w), Avail::min_content()};
    it.minc[1] = w.e.compute(it.id, ci).height + it.b.m_v();
    ci.avail.height = Avail::max_content();
    it.maxc[1] = w.e.compute(it.id, ci).height + it.b.m_v();
    it.minimum[1] = it.sc.min.height                      ? *it.sc.min.height + it.b.m_v()
                    : it.overflow[1] == Overflow::Visible ? it.minc[1]
                                                          : it.b.m_v();
  }
  // Auto rows stretch only when align-content is Stretch.
  size_tracks(w.rows, w.items, 1, w.box.inner.height, w.box.avail.height, w.row_gap,
              w.align_content == AlignContent::Stretch);
}

void container_grid_size(GridWork& w) {
  const OptSize& inner = w.box.inner;
  // A definite content size is kept. Otherwise the box's fit_inner receives the total of the
  // tracks and gaps. The outer size then adds padding and border.
  w.inner_w = inner.width ? *inner.width : w.box.fit_inner(tracks_total(w.cols, w.col_gap), true);
  w.inner_h = inner.height ? *inner.height : w.box.fit_inner(tracks_total(w.rows, w.row_gap), false);
  w.outer = {w.inner_w + w.box.pb.width, w.inner_h + w.box.pb.height};
}

// An item in its area: stretched items fill it, others take their content size within it.
void layout_in_area(GridWork& w, const GItem& it, Point content) {
  // Area origin from the offsets set by position_tracks, and area size from the track bases and
  // gaps.
  const float area_x = w.cols[it.c0].offset, area_y = w.rows[it.r0].offset;
  const float area_w = area_size(w.cols, it.c0, it.c1, w.col_gap);
  const float area_h = area_size(w.rows, it.r0, it.r1, w.row_gap);
  const OptSize inner_final{w.inner_w, w.inner_h};
  const Style& cs = w.e.at_fast(it.id).style;
  const Edges<bool>& ma = it.b.margin_auto;
  // Stretched axes get the area size less margins, clamped to the min and max sizes. The other
  // axes keep the preferred size or stay unknown.
  OptSize k{it.sc.size.width, it.sc.size.height};
  if (stretched(it.justify, k.width, ma.left, ma.right))
    k.width = clampf(std::fmax(area_w - it.b.m_h(), 0.0f), it.sc.min.width, it.sc.max.width);
  if (stretched(it.align, k.height, ma.top, ma.bottom))
    k.height = clampf(std::fmax(area_h - it.b.m_v(), 0.0f), it.sc.min.height, it.sc.max.height);
  LayoutInput ci;
  ci.avail = {Avail::definite(area_w), Avail::definite(area_h)};
  ci.parent_size = inner_final;
  // An unknown axis is first measured in ComputeSize mode. A width found this way is capped to the
  // area less margins, while a height is kept as measured.
  if (!k.width || !k.height) {
    ci.known = k;
    ci.mode = RunMode::ComputeSize;
    const Size<float> sz = w.e.compute(it.id, ci);
    if (!k.width) k.width = std::fmin(sz.width, std::fmax(area_w - it.b.m_h(), 0.0f));
    if (!k.height) k.height = sz.height;
  }
  // The final layout always runs with both sizes known.
  ci.known = k;
  ci.mode = RunMode::PerformLayout;
  const Size<float> size = w.e.compute(it.id, ci);
  float ox, oy;
  align_in_area(it.justify, area_w, it.b.margin.left, it.b.margin.right, ma.left, ma.right, size.width, ox);
  align_in_area(it.align, area_h, it.b.margin.top, it.b.margin.bottom, ma.top, ma.bottom, size.height, oy);
  float x = content.x + area_x + ox, y = content.y + area_y + oy;
  // Inset offsets the item relatively: left wins over right and top over bottom. A negative side
  // moves the item in the other direction.
  if (const OptF l = resolve(cs.inset.left, w.inner_w))
    x += *l;
  else if (const OptF r = resolve(cs.inset.right, w.inner_w))
    x -= *r;
  if (const OptF t = resolve(cs.inset.top, w.inner_h))
    y += *t;
  else if (const OptF bt = resolve(cs.inset.bottom, w.inner_h))
    y -= *bt;
  w.e.set_layout(it.id, x, y, size);
}

// The start and end of an absolute child's containing block on one axis: the lines it names,
// the padding edges where it names none.
void absolute_edges(const GridLine& g, int explicit_n, int line_min, const std::vector<Track>& t, float pad_start,
                    float pad_end, float content_start, float& lo, float& hi) {
  // Defaults are the padding edges. With no tracks at all, those defaults stay.
  lo = pad_start;
  hi = pad_end;
  if (t.empty()) return;
  const int n = static_cast<int>(t.size());
  auto line_of = [&](const GridPlacement& p) -> std::optional<int> {
    if (p.kind != GridPlacement::Kind::Line || p.value == 0) return std::nullopt;
    // Lines are mapped as in resolve_place. A line outside the built tracks, or an unused Line
    // value, is treated as auto and keeps the padding edge.
    const int oz = p.value > 0 ? p.value - 1 : explicit_n + 1 + p.value;
    const int ti = oz - line_min;
    if (ti < 0 || ti > n) return std::nullopt;
    return ti;
  };
  std::optional<int> s0 = line_of(g.start), s1 = line_of(g.end);
  if (s0 && !s1 && g.end.kind == GridPlacement::Kind::Span && g.end.value > 0) s1 = std::min(*s0 + g.end.value, n);
  if (s1 && !s0 && g.start.kind == GridPlacement::Kind::Span && g.start.value > 0)
    s0 = std::max(*s1 - g.start.value, 0);
  // Line index ti starts at track ti. Index n is the end of the last track.
  if (s0) lo = content_start + (*s0 < n ? t[*s0].offset : t[n - 1].offset + t[n - 1].base);
  // The end line is the far edge of track ti - 1, while index 0 is the start of the first track.
  // An end before the start is raised to it.
  if (s1) hi = content_start + (*s1 > 0 ? t[*s1 - 1].offset + t[*s1 - 1].base : t[0].offset);
  if (hi < lo) hi = lo;
}

// Absolute children: their lines give the containing block; auto lines the padding edges.
void place_grid_absolutes(GridWork& w, Point content) {
  const BoxModel& b = w.box.b;
  for (NodeId c : w.absolutes) {
    const Style& cs = w.e.at_fast(c).style;
    float x0, x1, y0, y1;
    // The padding box runs from the inner border edges. x0..x1 and y0..y1 become the containing
    // block, and its origin is where the child is laid out.
    absolute_edges(cs.grid_column, w.explicit_cols, w.col_min, w.cols, b.border.left, w.outer.width - b.border.right,
                   content.x, x0, x1);
    absolute_edges(cs.grid_row, w.explicit_rows, w.row_min, w.rows, b.border.top, w.outer.height - b.border.bottom,
                   content.y, y0, y1);
    layout_absolute_child(w.e, c, x0, y0, std::fmax(x1 - x0, 0.0f), std::fmax(y1 - y0, 0.0f), Point{x0, y0});
  }
}

}  // namespace

Size<float> compute_grid(Engine& e, NodeId id, const LayoutInput& in) {
  const Style& s = e.at_fast(id).style;
  const ContainerBox box = resolve_container(s, in);
  // A ComputeSize request with both sizes already known returns them at once, without gathering,
  // placing or measuring any child.
  if (in.mode == RunMode::ComputeSize && box.size_known()) return box.known_size();

  GridWork w(e, s, box);
  explicit_grid(w);
  gather_grid_items(w, id);
  place_on_grid(w);
  grid_tracks(w);
  // Columns are sized before rows, because row contributions need the column widths.
  size_columns(w);
  size_rows(w);
  container_grid_size(w);
  // In ComputeSize mode only the container size is needed, so no child is laid out.
  if (in.mode == RunMode::ComputeSize) return w.outer;

  // Tracks are positioned only once the final content size is known, so alignment uses the real
  // free space.
  position_tracks(w.cols, w.inner_w, w.col_gap, w.justify_content);
  position_tracks(w.rows, w.inner_h, w.row_gap, w.align_content);
  const Point content = box.content_origin();
  for (const GItem& it : w.items) layout_in_area(w, it, content);
  place_grid_absolutes(w, content);
  return w.outer;
}

}  // namespace glimra_layout::engine
