// Render-cache lookups of the gesture code, the selectable text helpers and the hit cache built
// outside a frame.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "glimra_compositor/measure.hpp"
#include "glimra_ui/eventloop/input.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui::eventloop {

namespace hit = glimra_compositor::hit;
using glimra_compositor::Mounted;
using glimra_compositor::MountedNode;
using glimra_layout::ComputedLayout;
using glimra_layout::LayoutRect;

// While an overlay is open, pointer lookups go only to the overlay's tree and layout, so the main
// view underneath gets no hits.
const Mounted& active_tree(const RenderCache& c) { return c.overlay ? c.overlay->mounted : c.mounted; }
const ComputedLayout& active_layout(const RenderCache& c) { return c.overlay ? c.overlay->layout : c.layout; }

// Runs the Click hit test and gathers, from the winning node, everything a press needs: drag
// payload, click and drag handlers, and its laid-out rectangle. The rectangle is empty when the
// node has none.
std::optional<ClickHit> lookup_click_hit(const Mounted& tree, const ComputedLayout& layout, float x, float y) {
  auto i = hit::hit_test_pred(tree.nodes, layout, x, y, hit::Pred::Click);
  if (!i) return std::nullopt;
  const MountedNode& n = tree.nodes[*i];
  const auto& r = n.r();
  return ClickHit{r.drag_payload,           n.on_click, r.on_drag, r.on_drag_at, r.on_drag_fling, r.on_click_at,
                  layout.get(n.layout_node)};
}

namespace {

// A selectable node qualifies with a plain text leaf and a rectangle.
std::optional<SelectableHit> qualify(const MountedNode& n, const ComputedLayout& layout) {
  auto rect = layout.get(n.layout_node);
  // Text with spans is rejected, as is text with no rectangle or no selectable id. Only plain text
  // with a single style can be turned back into a layout by build_selectable_layout.
  if (!n.text || n.text->has_spans() || !rect || !n.rare || !n.rare->selectable_id) return std::nullopt;
  glimra_compositor::TextSpec copy = *n.text;
  return SelectableHit{std::move(copy), *n.rare->selectable_id, *rect};
}

// The first node in tree order with the key, and whether it decides.
const MountedNode* first_with_key(const Mounted& tree, std::uint64_t key) {
  // The first match in tree order wins, so when two nodes share a key, the later ones are never
  // found.
  for (const MountedNode& n : tree.nodes)
    if (n.rare && n.rare->selectable_id == key) return &n;
  return nullptr;
}

}  // namespace

std::optional<SelectableHit> selectable_hit_from_cache(const RenderCache& c, float x, float y) {
  const Mounted& t = active_tree(c);
  // The hit test picks the Selectable target; qualify() can still reject it, for example when it
  // carries spans.
  auto i = hit::hit_test_pred(t.nodes, active_layout(c), x, y, hit::Pred::Selectable);
  if (!i) return std::nullopt;
  return qualify(t.nodes[*i], active_layout(c));
}

std::optional<SelectableHit> selectable_node_in(const Mounted& tree, const ComputedLayout& layout, std::uint64_t key) {
  const MountedNode* n = first_with_key(tree, key);
  return n ? qualify(*n, layout) : std::nullopt;
}

std::optional<SelectableHit> selectable_by_key(const RenderCache& c, std::uint64_t key) {
  // The overlay is searched first, so a key found there hides a main-tree node with the same key.
  if (c.overlay) {
    if (auto s = selectable_node_in(c.overlay->mounted, c.overlay->layout, key)) return s;
  }
  return selectable_node_in(c.mounted, c.layout, key);
}

// Builds the text layout again from the node's TextSpec and rectangle width. Hit positions and
// selection rectangles are measured on this layout, so every style field that affects placement
// must be copied here.
glimra_text::Layout build_selectable_layout(glimra_text::Typesetter& ts, const glimra_compositor::TextSpec& t,
                                            float width) {
  glimra_text::TextStyle style;
  style.size = t.size;
  style.wrap_width = width;
  style.alignment = t.align;
  style.line_height = t.line_height;
  style.italic = t.italic;
  style.family = t.family;
  style.weight = t.weight;
  style.letter_spacing = t.letter_spacing;
  style.word_spacing = t.word_spacing;
  style.break_anywhere = t.break_anywhere;
  style.features = t.features;
  style.variations = t.variations;
  style.width = t.stretch;
  return ts.layout_cached(t.text, style);
}

float text_top(const glimra_text::Layout& layout, const glimra_compositor::TextSpec& text, const LayoutRect& rect) {
  // When align is 1, the block is pushed down by half the spare height, and never pushed up: a
  // rect of height 40 at y 100 with text 20 high gives 110; text 60 high gives 100.
  return rect.y + (text.align == 1 ? std::fmax(0.0f, (rect.height - layout.height()) / 2) : 0.0f);
}

namespace {

bool is_boundary(const std::string& s, std::size_t i) {
  // A byte of the form 10xxxxxx continues a UTF-8 sequence. Every other byte starts a character,
  // and index 0 and any index at or past the end also count as boundaries.
  return i == 0 || i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// The x of every character boundary of a line, from its runs: a glyph per character places the
// boundary at the glyph; otherwise the run's width is shared evenly among its characters.
std::vector<std::pair<std::size_t, float>> line_boundaries(const glimra_text::Layout& layout,
                                                           const glimra_text::Line& line) {
  const std::string& text = layout.text();
  std::vector<std::pair<std::size_t, float>> out;
  for (const glimra_text::GlyphRun& run : layout.runs(line)) {
    std::vector<std::size_t> starts;
    for (std::size_t i = run.text_start; i < run.text_end && i < text.size(); ++i)
      if (is_boundary(text, i)) starts.push_back(i);
    if (starts.empty()) continue;
    // The glyph x positions are used only when the run has exactly one glyph per character and
    // runs left to right. Otherwise the positions are spread evenly: 4 characters, offset 100,
    // advance 40 give 100, 110, 120 and 130.
    const bool one_each = run.glyphs.size() == starts.size() && !run.rtl;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const float x = one_each ? run.glyphs[k].x
                               : run.offset + run.advance * static_cast<float>(k) / static_cast<float>(starts.size());
      out.emplace_back(starts[k], x);
    }
    // The run's end position, at offset + advance, lets a caret sit after the run's last
    // character.
    out.emplace_back(std::min(run.text_end, text.size()), run.offset + run.advance);
  }
  // Sorting by byte position merges the runs into one ascending list for the line. A position
  // shared by two runs stays in the list twice.
  std::sort(out.begin(), out.end());
  // A line with no runs still gets one boundary, at its start, so callers can always read front().
  if (out.empty()) out.emplace_back(line.text_start, line.offset);
  return out;
}

}  // namespace

std::size_t text_position_at(const glimra_text::Layout& layout, float x, float y) {
  const auto lines = layout.lines();
  if (lines.empty()) return 0;
  std::size_t li = 0;
  while (li + 1 < lines.size() && y >= lines[li].top + lines[li].height) ++li;
  const auto bounds = line_boundaries(layout, lines[li]);
  std::size_t best = bounds.front().first;
  float dist = INFINITY;
  // The nearest boundary wins, and a tie keeps the earlier position.
  for (const auto& [pos, bx] : bounds) {
    const float d = std::fabs(bx - x);
    if (d < dist) {
      dist = d;
      best = pos;
    }
  }
  // The end of a wrapped line is the start of the next one: stay before its trailing break.
  if (li + 1 < lines.size() && best >= lines[li].text_end && lines[li].text_end > lines[li].text_start) {
    // Example: the line is "ab " with text_end 3 and the next line starts at 3. The caret moves
    // back to 2, before the trailing space, so it stays on this line.
    best = lines[li].text_end;
    while (best > lines[li].text_start && !is_boundary(layout.text(), best - 1)) --best;
    best = best > lines[li].text_start ? best - 1 : best;
    while (best > lines[li].text_start && !is_boundary(layout.text(), best)) --best;
  }
  return best;
}

std::vector<LayoutRect> selection_rects(const glimra_text::Layout& layout, std::size_t start, std::size_t end) {
  std::vector<LayoutRect> out;
  // A collapsed or reversed range paints nothing; callers pass the range from range(), already
  // ordered.
  if (start >= end) return out;
  for (const glimra_text::Line& line : layout.lines()) {
    if (line.text_end <= start || line.text_start >= end) continue;
    const auto bounds = line_boundaries(layout, line);
    // Gives the x of the last boundary at or before pos, and the line's first boundary when none
    // comes before it.
    auto x_of = [&](std::size_t pos) {
      float x = bounds.front().second;
      for (const auto& [p, bx] : bounds)
        if (p <= pos) x = bx;
      return x;
    };
    const float x0 = x_of(std::max(start, line.text_start));
    // A selection that runs past this line's end is filled out to the line's full width, so
    // wrapped selections show as solid bands.
    const float x1 = end >= line.text_end ? line.offset + line.full_width : x_of(end);
    if (x1 > x0) out.push_back({x0, line.top, x1 - x0, line.height});
  }
  return out;
}

void build_hit_cache(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop) {
  // Builds a render cache for hit testing outside a frame, from the current model, and drops any
  // cache already held.
  s.invalidar_render();
  s.previous_overlay.reset();  // its tree is cleared for the one built here
  s.render_cache = build_render_cache(s, app, loop, s.main_tree, s.overlay_tree, true);
  const gpu::Size2u size = s.window->inner_size();
  // Records the model version and window size the overlay was built for.
  s.overlay_built = {s.model_version, size.width, size.height};
  s.gpu_post_work = 2;  // the retained scene no longer matches the cache
}

RenderCache build_render_cache(RuntimeState& s, const ErasedApp& app, winlayer::EventLoop& loop,
                               glimra_layout::LayoutTree& main_tree, glimra_layout::LayoutTree& overlay_tree,
                               bool recycle) {
  const auto clock = [&loop] { return loop.now(); };
  const gpu::Size2u size = s.window->inner_size();
  const double k = s.scale_factor();
  // Layout works in logical pixels: a window 1600 pixels wide at scale 2 lays out in 800.
  const float w = static_cast<float>(size.width / k), h = static_cast<float>(size.height / k);
  glimra_compositor::ViewNode view =
      glimra_compositor::resolve_layout_builders([&] { return aplicar_view(app, clock); }, w, h, s.typesetter);
  std::optional<glimra_compositor::ViewNode> overlay_view = aplicar_view_overlay(app, clock);
  std::vector<glimra_compositor::MemoBuilder> builders;
  // Memo builders are taken out of the view before mounting, then spliced into the mounted tree
  // once the layout exists.
  glimra_compositor::take_memo_builders(view, builders);

  Mounted mounted;
  ComputedLayout layout;
  if (recycle) {
    // Recycling moves the retained layout and the previous mounted tree into the incremental
    // mount, leaving previous_mounted empty; the retained layout it returns is stored back.
    auto im = glimra_compositor::mount_incremental_reciclando(main_tree, std::move(view), std::move(s.retained_layout),
                                                              std::exchange(s.previous_mounted, std::nullopt));
    s.retained_layout = std::move(im.retained);
    mounted = std::move(im.mounted);
    auto laid = main_tree.compute_with_measure_reciclando(mounted.root, w, h,
                                                          glimra_compositor::medidor_de(mounted, s.typesetter),
                                                          std::exchange(s.recycled_layout, std::nullopt));
    // A failed layout halts the program rather than producing a cache with no layout.
    if (!laid) glimra_compositor::halt("layout");
    layout = std::move(*laid);
  } else {
    mounted = glimra_compositor::mount(main_tree, std::move(view));
    auto laid = main_tree.compute_with_measure_reciclando(mounted.root, w, h,
                                                          glimra_compositor::medidor_de(mounted, s.typesetter));
    if (!laid) glimra_compositor::halt("layout");
    layout = std::move(*laid);
  }
  if (!builders.empty()) glimra_compositor::splice_memos(mounted, layout, builders, s.memos, s.typesetter);

  std::optional<OverlayCache> overlay;
  if (overlay_view) {
    // The overlay is mounted from scratch every time, on a cleared tree, with no recycling.
    overlay_tree.clear();
    Mounted om = glimra_compositor::mount(overlay_tree, std::move(*overlay_view));
    auto ol =
        overlay_tree.compute_with_measure_reciclando(om.root, w, h, glimra_compositor::medidor_de(om, s.typesetter));
    if (!ol) glimra_compositor::halt("layout overlay");
    // The overlay's hovered node is fixed when the cache is built, from the last known cursor.
    std::optional<std::size_t> hovered;
    if (s.cursor) {
      hovered = hit::hit_test_pred(om.nodes, *ol, static_cast<float>(s.cursor->first),
                                   static_cast<float>(s.cursor->second), hit::Pred::Hover);
    }
    overlay.emplace(OverlayCache{hovered, std::move(om), std::move(*ol)});
  }
  // The drop target starts empty; the drag code fills it in on later pointer events.
  return RenderCache{std::nullopt, std::move(overlay), std::move(mounted), std::move(layout)};
}

std::vector<MsgBox> pointer_crossings(std::vector<EnteredNode>& entered, const Mounted& tree,
                                      const ComputedLayout& layout, float x, float y, bool overlay) {
  // Returns leave messages first, then enter messages, and replaces `entered` with the nodes now
  // under the pointer.
  const std::vector<hit::EnterLeaveNode> nodes = hit::enter_leave_nodes(tree.nodes, layout, x, y);
  const auto find = [&](std::uint64_t id) {
    return std::find_if(nodes.begin(), nodes.end(), [id](const hit::EnterLeaveNode& n) { return n.id == id; });
  };
  std::vector<EnteredNode> next;
  // The other tree's entries: the main tree's wait under an overlay; a closed overlay's go.
  if (overlay)
    std::copy_if(entered.begin(), entered.end(), std::back_inserter(next),
                 [](const EnteredNode& e) { return !e.overlay; });
  const auto was_in = [&](std::uint64_t id) {
    return std::any_of(entered.begin(), entered.end(),
                       [&](const EnteredNode& e) { return e.overlay == overlay && e.id == id; });
  };
  std::vector<MsgBox> out;
  // Walks the entries in reverse, so the most recently entered node is the first to be left.
  for (auto e = entered.rbegin(); e != entered.rend(); ++e) {
    if (e->overlay != overlay) continue;
    const auto n = find(e->id);
    if (n != nodes.end() && n->under) continue;
    // A node still in the tree says what it says now; a vanished one what it said last.
    MsgBox leave = n != nodes.end() ? tree.nodes[n->index].r().on_pointer_leave : e->leave;
    if (leave) out.push_back(std::move(leave));
  }
  for (const hit::EnterLeaveNode& n : nodes) {
    if (!n.under) continue;
    const glimra_compositor::ViewRare& r = tree.nodes[n.index].r();
    if (!was_in(n.id) && r.on_pointer_enter) out.push_back(r.on_pointer_enter);
    // Every node under the pointer is recorded with its current leave message, whether or not it
    // was entered just now.
    next.push_back({n.id, overlay, r.on_pointer_leave});
  }
  entered = std::move(next);
  return out;
}

void hover_and_drop_for_frame(RuntimeState& s, std::optional<std::size_t>& main_hovered,
                              std::optional<std::size_t>& overlay_hovered, std::optional<std::size_t>& drop_target,
                              const Mounted& main, const ComputedLayout& main_layout, const Mounted* overlay,
                              const ComputedLayout* overlay_layout) {
  // All three outputs are cleared first, so a missing cursor leaves nothing hovered and no drop
  // target.
  main_hovered.reset();
  overlay_hovered.reset();
  drop_target.reset();
  if (!s.cursor) return;
  const float x = static_cast<float>(s.cursor->first), y = static_cast<float>(s.cursor->second);
  // With an overlay open, only the overlay is tested for hover; the main tree's hover stays empty.
  if (overlay) {
    overlay_hovered = hit::hit_test_pred(overlay->nodes, *overlay_layout, x, y, hit::Pred::Hover);
  } else {
    main_hovered = hit::hit_test_pred(main.nodes, main_layout, x, y, hit::Pred::Hover);
  }
  // The drop target is always taken from the main tree, and only while the drag carries a payload.
  if (s.input.drag && s.input.drag->payload)
    drop_target = hit::hit_test_pred(main.nodes, main_layout, x, y, hit::Pred::Drop);
}

void paint_selection(RuntimeState& s, scene2d::Scene& scene, const Mounted& main, const ComputedLayout& layout) {
  // Only the main tree is painted. A selection whose key belongs to an overlay node draws nothing
  // here.
  if (!s.input.selection || !s.typesetter) return;
  const TextSelection& sel = *s.input.selection;
  for (const MountedNode& n : main.nodes) {
    if (!n.rare || n.rare->selectable_id != sel.key) continue;
    auto q = qualify(n, layout);
    if (!q) continue;
    // The layout is rebuilt the same way as in the press and move handlers, so the painted
    // rectangles match the stored byte positions.
    const glimra_text::Layout tl = build_selectable_layout(*s.typesetter, q->text, q->rect.width);
    const auto [a, b] = sel.range();
    const double top = text_top(tl, q->text, q->rect);
    for (const LayoutRect& r : selection_rects(tl, a, b)) {
      // Each rectangle is moved from layout space into the node's space: x from the node rect, y
      // from text_top().
      scene.fill(
          scene2d::Fill::NonZero, scene2d::Affine{}, scene2d::Brush(kSelectionColor), std::nullopt,
          scene2d::Rect{double(q->rect.x + r.x), top + r.y, double(q->rect.x + r.x + r.width), top + r.y + r.height});
    }
  }
}

}  // namespace glimra_ui::eventloop
