/*
 * Turns a RangedBuilder's text and style runs into a Layout through a fixed pipeline over one
 * shared engine::Work. Styles are resolved to family lists, the text is split into grapheme
 * clusters, and bidi levels and shaping scripts are assigned. Each cluster then gets a face, and
 * runs of clusters sharing face, style, level and script become items, each shaped once with
 * HarfBuzz. The glyphs are mapped back to clusters, measured, broken into lines, reordered
 * visually and placed as glyph runs in Layout::Data. Each step reads what earlier steps filled in,
 * so build_layout's order must be kept.
 */
#include "engine.hpp"

#include <hb-ot.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text.hpp"
#include "breaks.hpp"
#include "engine_steps.hpp"

namespace glimra_text {

namespace {

// These are the CSS generic keywords. add_families maps system-ui and the ui-* names onto the
// stored generics. The constructor fills only sans-serif, serif, monospace and emoji, so cursive,
// fantasy and math resolve only after set_generic.
bool is_generic(std::string_view name) {
  return name == "sans-serif" || name == "serif" || name == "monospace" || name == "emoji" || name == "system-ui" ||
         name == "ui-sans-serif" || name == "ui-serif" || name == "ui-monospace" || name == "cursive" ||
         name == "fantasy" || name == "math";
}

// Appends families without duplicates, compared by pointer. A name that is neither generic nor a
// known family adds nothing.
void add_families(const FontContext::Impl& fonts, std::string_view name, std::vector<const Family*>& out) {
  auto push = [&](const Family* f) {
    if (f && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  if (is_generic(name)) {
    std::string key(name);
    if (key == "system-ui" || key == "ui-sans-serif") key = "sans-serif";
    if (key == "ui-serif") key = "serif";
    if (key == "ui-monospace") key = "monospace";
    if (auto it = fonts.generics.find(key); it != fonts.generics.end())
      for (const std::string& m : it->second) push(fonts.find(m));
    return;
  }
  push(fonts.find(name));
}

// Characters that never decide the font of their cluster (controls, joiners, selectors, tags).
bool ignorable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Used on each cluster's first code point; a newline cluster ends its item and forces a hard
// break.
bool is_newline(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

void parse_features(std::string_view s, std::vector<hb_feature_t>& out) {
  // CSS font-feature-settings: comma-separated items; an item that does not parse is skipped.
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t comma = s.find(',', i);
    if (comma == std::string_view::npos) comma = s.size();
    std::string_view item = s.substr(i, comma - i);
    hb_feature_t f;
    if (!item.empty() && hb_feature_from_string(item.data(), static_cast<int>(item.size()), &f)) out.push_back(f);
    // Moving past the end stops the loop, so a trailing comma yields no empty item.
    i = comma + 1;
  }
}

void parse_variations(std::string_view s, std::vector<hb_variation_t>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t comma = s.find(',', i);
    if (comma == std::string_view::npos) comma = s.size();
    std::string_view item = s.substr(i, comma - i);
    // Items that do not parse, or that have a non-finite value, are skipped, e.g. "wght 700, wdth
    // inf" keeps only wght.
    hb_variation_t v;
    if (!item.empty() && hb_variation_from_string(item.data(), static_cast<int>(item.size()), &v) &&
        std::isfinite(v.value))
      out.push_back(v);
    i = comma + 1;
  }
}

// Each thread gets one HarfBuzz buffer, reused by every layout on that thread and destroyed when
// the thread exits. shape_item clears it before each item.
hb_buffer_t* thread_buffer() {
  thread_local struct Holder {
    hb_buffer_t* b = hb_buffer_create();
    ~Holder() { hb_buffer_destroy(b); }
  } h;
  return h.b;
}

float sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

namespace engine {

// A style size that is non-finite or not positive falls back to the base style's size, which
// build_layout has already checked.
float Work::size_of(std::uint32_t s) const {
  const float v = styles[s].style->size;
  return std::isfinite(v) && v > 0 ? v : base().size;
}

// The sans-serif list is resolved once and reused by styles with no family and by the empty-text
// item. A font_width is fed to the wdth axis times 100, so 0.75 becomes 75.
void resolve_styles(Work& w) {
  const auto& runs = *w.style_runs;
  w.styles.resize(runs.size());
  add_families(*w.fonts, "sans-serif", w.sans);
  for (std::size_t s = 0; s < runs.size(); ++s) {
    StyleInfo& si = w.styles[s];
    si.style = &runs[s].second;
    // A family list naming nothing known leaves the style's list empty; fallback_families still
    // gives its clusters a face.
    if (si.style->family)
      for (const std::string& name : parse_family_list(*si.style->family)) add_families(*w.fonts, name, si.families);
    else
      si.families = w.sans;
    parse_features(si.style->features, si.features);
    parse_variations(si.style->variations, si.variations);
    if (si.style->font_width)
      si.variations.push_back(hb_variation_t{HB_TAG('w', 'd', 't', 'h'), *si.style->font_width * 100});
  }
}

// One Cluster per grapheme, with byte offsets. The style run index only moves forward, so style
// runs are expected in ascending start order.
void split_clusters(Work& w) {
  std::vector<std::size_t> bounds;
  grapheme_boundaries(w.text, bounds);
  const std::size_t n = bounds.size() - 1;
  const auto& runs = *w.style_runs;
  w.clusters.resize(n);
  std::size_t s = 0;
  for (std::size_t k = 0; k < n; ++k) {
    Cluster& c = w.clusters[k];
    c.start = static_cast<std::uint32_t>(bounds[k]);
    c.end = static_cast<std::uint32_t>(bounds[k + 1]);
    while (s + 1 < runs.size() && runs[s + 1].first <= c.start) ++s;
    c.style = static_cast<std::uint32_t>(s);
    bool all_ws = true;
    bool first = true;
    for (std::size_t p = c.start; p < c.end;) {
      const char32_t ch = base::next_code_point(w.text, p);
      // The script and the newline flag come from the cluster's first code point only.
      if (first) {
        UErrorCode err = U_ZERO_ERROR;
        c.script = uscript_getScript(static_cast<UChar32>(ch), &err);
        if (U_FAILURE(err)) c.script = USCRIPT_COMMON;
        c.newline = is_newline(ch);
        first = false;
      }
      all_ws = all_ws && base::is_unicode_whitespace(ch);
      // any_rtl turns on for strong right-to-left characters and for RTL embeddings, overrides and
      // isolates. Without any of these, the bidi pass and visual reordering are skipped.
      const auto dir = u_charDirection(static_cast<UChar32>(ch));
      w.any_rtl = w.any_rtl || dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC ||
                  dir == U_RIGHT_TO_LEFT_EMBEDDING || dir == U_RIGHT_TO_LEFT_OVERRIDE || dir == U_RIGHT_TO_LEFT_ISOLATE;
    }
    c.ws = all_ws;
  }
}

// ICU works on UTF-16, so the text is re-encoded and each cluster records the index of its first
// unit, whose level it takes. UBIDI_DEFAULT_LTR takes the paragraph direction from the first
// strong character, or left-to-right when there is none. On any ICU failure the clusters keep the
// levels they had.
void resolve_bidi_levels(Work& w) {
  if (!w.any_rtl) return;
  const std::size_t n = w.clusters.size();
  std::vector<UChar> u16;
  std::vector<std::uint32_t> cl_u16(n);
  for (std::size_t k = 0; k < n; ++k) {
    cl_u16[k] = static_cast<std::uint32_t>(u16.size());
    for (std::size_t p = w.clusters[k].start; p < w.clusters[k].end;) {
      const char32_t ch = base::next_code_point(w.text, p);
      UChar buf[2];
      int32_t len = 0;
      U16_APPEND_UNSAFE(buf, len, static_cast<UChar32>(ch));
      u16.insert(u16.end(), buf, buf + len);
    }
  }
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &err);
  if (U_SUCCESS(err))
    ubidi_setPara(bidi, u16.data(), static_cast<int32_t>(u16.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
  const UBiDiLevel* levels = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
  if (U_SUCCESS(err) && levels)
    for (std::size_t k = 0; k < n; ++k) w.clusters[k].level = levels[cl_u16[k]];
  if (bidi) ubidi_close(bidi);
}

// Common and Inherited clusters take the script of the previous real cluster; the backward pass
// then fills leading ones from the next. For a quote, Arabic, space, Latin: the space becomes
// Arabic going forward, and the quote becomes Arabic going back.
void resolve_shaping_scripts(Work& w) {
  auto take_last = [](Cluster& c, UScriptCode& last) {
    if (c.shaping_script == USCRIPT_COMMON || c.shaping_script == USCRIPT_INHERITED)
      c.shaping_script = last;
    else
      last = c.shaping_script;
  };
  for (Cluster& c : w.clusters) c.shaping_script = c.script;
  UScriptCode last = USCRIPT_COMMON;
  for (Cluster& c : w.clusters) take_last(c, last);
  last = USCRIPT_COMMON;
  for (std::size_t k = w.clusters.size(); k-- > 0;) take_last(w.clusters[k], last);
}

namespace {

// After the style's own families: the script's fallbacks, the Common ones, the generic
// sans-serif and emoji families.
std::vector<const Family*> fallback_families(const Work& w, UScriptCode script) {
  std::vector<const Family*> fallback;
  // Zyyy is the short name of Common, whose list is appended after the cluster's own script. A
  // script without a short name gets only the Common, sans-serif and emoji lists.
  const char* script_name = uscript_getShortName(script);
  if (script_name && std::string_view(script_name) != "Zyyy")
    for (const std::string& m : w.fonts->script_list(script_name)) add_families(*w.fonts, m, fallback);
  for (const std::string& m : w.fonts->script_list("Zyyy")) add_families(*w.fonts, m, fallback);
  add_families(*w.fonts, "sans-serif", fallback);
  add_families(*w.fonts, "emoji", fallback);
  return fallback;
}

// The first face that covers the whole cluster; a cluster nobody covers keeps the first face
// found (tofu), one of only ignorable characters the face before it.
const LoadedFace* face_for_cluster(const Work& w, const Cluster& c, const LoadedFace* prev) {
  const StyleInfo& si = w.styles[c.style];
  const bool italic = si.style->italic;
  const float weight = sane(si.style->weight, 400);
  // Only characters that decide the face are checked for coverage.
  std::vector<char32_t> cps;
  for (std::size_t p = c.start; p < c.end;) {
    const char32_t ch = base::next_code_point(w.text, p);
    if (!ignorable(ch)) cps.push_back(ch);
  }
  const LoadedFace* first_face = nullptr;
  // best_face may load faces from disk here. The first loadable face found is remembered even if
  // it does not cover the cluster.
  auto try_family = [&](const Family* f) -> const LoadedFace* {
    const LoadedFace* face = w.fonts->best_face(*f, italic, weight);
    if (!face) return nullptr;
    if (!first_face) first_face = face;
    for (char32_t ch : cps)
      if (!face->covers(ch)) return nullptr;
    return face;
  };
  // A cluster of only ignorable characters stays with the previous face, so it does not split an
  // item.
  if (cps.empty() && prev) return prev;
  for (const Family* f : si.families)
    if (auto face = try_family(f)) return face;
  for (const Family* f : fallback_families(w, c.script))
    if (auto face = try_family(f)) return face;
  // When no face covers everything, the first loadable one draws missing glyphs. Null is returned
  // only when no face loads at all and there is no previous face.
  if (first_face) return first_face;
  return prev;
}

// An empty text still has one item, for the metrics of its one empty line.
bool add_empty_text_item(Work& w) {
  // Picks the first loadable face of the base style's families, then of sans-serif at weight 400.
  // This gives an empty text a line height.
  const Style& base_style = w.base();
  const LoadedFace* face = nullptr;
  for (const Family* f : w.styles[0].families)
    if ((face = w.fonts->best_face(*f, base_style.italic, sane(base_style.weight, 400)))) break;
  if (!face)
    for (const Family* f : w.sans)
      if ((face = w.fonts->best_face(*f, base_style.italic, 400))) break;
  if (!face) return false;
  Item it;
  it.face = face;
  w.items.push_back(std::move(it));
  return true;
}

}  // namespace

// Returns false when some cluster gets no face, or when the text is empty and no face loads.
bool choose_fonts(Work& w) {
  const LoadedFace* prev = nullptr;
  for (std::size_t k = 0; k < w.clusters.size(); ++k) {
    Cluster& c = w.clusters[k];
    const LoadedFace* face = face_for_cluster(w, c, prev);
    if (!face) return false;
    prev = face;
    // For the first cluster the item list is still empty, so the check stops before looking at the
    // cluster before it. A newline cluster always ends its item.
    const bool same = !w.items.empty() && w.items.back().face == face && w.items.back().style == c.style &&
                      w.items.back().level == c.level && w.items.back().script == c.shaping_script &&
                      !w.clusters[k - 1].newline;
    if (!same) {
      Item it;
      it.start = c.start;
      it.style = c.style;
      it.face = face;
      it.level = c.level;
      it.script = c.shaping_script;
      w.items.push_back(std::move(it));
    }
    w.items.back().end = c.end;
    c.item = static_cast<std::uint32_t>(w.items.size() - 1);
  }
  // Text with clusters already has its items; only empty text needs the metrics-only item.
  return !w.clusters.empty() || add_empty_text_item(w);
}

namespace {

// Shapes one item into `buf`, with the style's variations on a sub-font when the face has axes.
void shape_item(Work& w, Item& it, hb_buffer_t* buf) {
  const StyleInfo& si = w.styles[it.style];
  hb_buffer_clear_contents(buf);
  // The whole text is added as context with the item's offset and length. Shaping sees the
  // neighbouring characters, and each glyph's cluster value is a byte offset into the whole text.
  hb_buffer_add_utf8(buf, w.text.data(), static_cast<int>(w.text.size()), it.start,
                     static_cast<int>(it.end - it.start));
  // An odd bidi level means right to left.
  hb_buffer_set_direction(buf, (it.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const char* sn = uscript_getShortName(it.script);
  hb_buffer_set_script(buf, sn ? hb_script_from_string(sn, -1) : HB_SCRIPT_COMMON);
  hb_buffer_set_language(buf, hb_language_get_default());
  hb_font_t* font = it.face->hb_font;
  hb_font_t* sub = nullptr;
  // Variations apply on a throwaway sub-font, so the shared font stays unchanged. The resulting
  // normalized coordinates are kept on the item for drawing.
  if (it.face->has_variations && !si.variations.empty()) {
    sub = hb_font_create_sub_font(font);
    hb_font_set_variations(sub, si.variations.data(), static_cast<unsigned>(si.variations.size()));
    unsigned len = 0;
    const int* coords = hb_font_get_var_coords_normalized(sub, &len);
    // HarfBuzz normalized coordinates are 2.14 fixed point, so they fit in 16 bits.
    for (unsigned i = 0; i < len; ++i) it.coords.push_back(static_cast<std::int16_t>(coords[i]));
    font = sub;
  }
  hb_shape(font, buf, si.features.data(), static_cast<unsigned>(si.features.size()));
  if (sub) hb_font_destroy(sub);
}

// Appends the shaped glyphs in logical order. Glyph clusters are monotone in logical order; a
// glyph maps to the grapheme holding its cluster's first byte (a ligature over several graphemes
// belongs to the first).
void take_glyphs(Work& w, const Item& it, hb_buffer_t* buf) {
  // Glyph advances and offsets are in font units because the font's scale is upem; it.scale
  // converts them to pixels.
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  const bool rtl = it.level & 1;
  std::uint32_t cur = UINT32_MAX;
  for (unsigned j = 0; j < count; ++j) {
    // A right-to-left buffer comes back in visual order, so it is walked backwards to read glyphs
    // in logical order.
    const unsigned g = rtl ? count - 1 - j : j;
    // byte_to_cluster has one entry more than the text, so the clamp keeps the index in range.
    std::uint32_t k = w.byte_to_cluster[std::min<std::size_t>(info[g].cluster, w.text.size())];
    // A cluster index lower than the current one is raised to it. This keeps each cluster's glyphs
    // one contiguous span and its g_begin from being reset.
    if (cur != UINT32_MAX && k < cur) k = cur;
    Cluster& c = w.clusters[k];
    if (k != cur) {
      c.g_begin = c.g_end = static_cast<std::uint32_t>(w.glyphs.size());
      cur = k;
    }
    c.g_end++;
    w.glyphs.push_back(
        {info[g].codepoint, pos[g].x_advance * it.scale, pos[g].x_offset * it.scale, pos[g].y_offset * it.scale});
  }
}

}  // namespace

// Maps every byte to its cluster for take_glyphs and the line breaker. Items are shaped one by one
// into the same thread buffer.
void shape_items(Work& w) {
  w.byte_to_cluster.assign(w.text.size() + 1, 0);
  for (std::size_t k = 0; k < w.clusters.size(); ++k)
    for (std::uint32_t b = w.clusters[k].start; b < w.clusters[k].end; ++b)
      w.byte_to_cluster[b] = static_cast<std::uint32_t>(k);
  hb_buffer_t* buf = thread_buffer();
  for (Item& it : w.items) {
    // For example, size 16 at 2048 upem gives a scale of 0.0078125, so an advance of 1229 units
    // becomes about 9.6 px.
    it.scale = w.size_of(it.style) / it.face->upem;
    // The empty-text item has no bytes; it gets its scale for line metrics but nothing is shaped.
    if (it.end <= it.start) continue;
    shape_item(w, it, buf);
    take_glyphs(w, it, buf);
  }
}

void measure_advances(Work& w) {
  for (Cluster& c : w.clusters) {
    // A newline cluster keeps no glyphs and takes no width.
    if (c.newline) {
      c.g_end = c.g_begin;
      c.adv = 0;
      continue;
    }
    for (std::uint32_t g = c.g_begin; g < c.g_end; ++g) c.adv += w.glyphs[g].adv;
    const Style& st = *w.styles[c.style].style;
    // Letter spacing is added once per grapheme, spaces included. Word spacing is added only when
    // the cluster starts with a space separator.
    if (std::isfinite(st.letter_spacing)) c.extra += st.letter_spacing;
    if (std::isfinite(st.word_spacing) && st.word_spacing != 0) {
      std::size_t p = c.start;
      const char32_t ch = base::next_code_point(w.text, p);
      if (u_charType(static_cast<UChar32>(ch)) == U_SPACE_SEPARATOR) c.extra += st.word_spacing;
    }
    // extra stays stored apart from the glyph advances because place_runs adds it after the
    // cluster's glyphs.
    c.adv += c.extra;
  }
}

void mark_break_opportunities(Work& w) {
  std::vector<BreakOpportunity> opps;
  line_breaks(w.text, opps);
  for (const BreakOpportunity& o : opps) {
    // A break before byte 0 is meaningless, and one past the text cannot be mapped.
    if (o.pos == 0 || o.pos > w.text.size()) continue;
    // An opportunity at byte pos means a break before pos, so it belongs to the cluster holding
    // pos − 1. Positions inside a cluster are dropped because that cluster does not end there.
    Cluster& c = w.clusters[w.byte_to_cluster[o.pos - 1]];
    // brk is 1 for a soft opportunity and 2 for a hard break.
    if (c.end == o.pos) c.brk = o.hard ? 2 : 1;
  }
  for (Cluster& c : w.clusters)
    if (c.newline) c.brk = 2;
}

namespace {

// Where the line from `start` ends, and whether at a hard break: before the cluster that overflows
// the wrap width, at the last soft opportunity before it, or anywhere when the style allows it.
// Trailing white space hangs past the width.
std::pair<std::size_t, bool> line_end(const Work& w, std::size_t start) {
  constexpr float kEps = 1e-3f;
  const bool anywhere = w.base().break_anywhere;
  const std::size_t n = w.clusters.size();
  float width = 0;
  std::ptrdiff_t brk = -1;
  for (std::size_t i = start; i < n; ++i) {
    const Cluster& c = w.clusters[i];
    // White space never overflows, so it hangs past the width. The first cluster of a line is
    // always taken, so every line advances by at least one cluster.
    if (w.wrap && !c.ws && i > start && width + c.adv > w.max_width + kEps) {
      // The line breaks after the last soft opportunity. With max width 100 and three 40-wide
      // clusters, soft after the first, the third overflows at 120 and the line ends after cluster
      // 0.
      if (brk >= 0) return {static_cast<std::size_t>(brk) + 1, false};
      // Without any opportunity and without break_anywhere, the line simply runs past the width.
      if (anywhere) return {i, false};
    }
    width += c.adv;
    if (c.brk == 2) return {i + 1, true};
    if (c.brk == 1) brk = static_cast<std::ptrdiff_t>(i);
  }
  return {n, false};
}

}  // namespace

// width stops at the last non-white-space cluster, while full_width counts trailing spaces too.
void break_lines(Work& w) {
  const std::size_t n = w.clusters.size();
  for (std::size_t start = 0; start < n;) {
    const auto [end, hard] = line_end(w, start);
    LineInfo li{start, end, hard, 0, 0};
    for (std::size_t i = start; i < end; ++i) {
      li.full_width += w.clusters[i].adv;
      if (!w.clusters[i].ws) li.width = li.full_width;
    }
    w.lines.push_back(li);
    start = end;
  }
  // An empty text, or one ending in a hard break, gets an empty last line; "a\n" gives two lines.
  if (n == 0 || w.lines.back().hard_end) w.lines.push_back(LineInfo{n, n, false, 0, 0});
}

// Reverses segments level by level, as in the Unicode bidi algorithm. From the highest level down
// to the lowest odd one, each maximal stretch at or above the level is reversed. Levels [0,1,2,1]
// give [s0,s3,s2,s1].
void reorder_by_level(std::vector<Segment>& segs) {
  std::uint8_t max_level = 0, min_odd = 255;
  for (const Segment& s : segs) {
    max_level = std::max(max_level, s.level);
    if (s.level & 1) min_odd = std::min(min_odd, s.level);
  }
  for (int lv = max_level; lv >= min_odd && lv > 0; --lv) {
    for (std::size_t a = 0; a < segs.size();) {
      if (segs[a].level < lv) {
        ++a;
        continue;
      }
      std::size_t b = a;
      while (b < segs.size() && segs[b].level >= lv) ++b;
      std::reverse(segs.begin() + static_cast<std::ptrdiff_t>(a), segs.begin() + static_cast<std::ptrdiff_t>(b));
      a = b;
    }
  }
}

namespace {

// The line's text range and vertical metrics over the items on it (an empty line takes the item
// before it); `y` moves down past the line.
Line line_box(const Work& w, const LineInfo& li, float& y) {
  const std::size_t n = w.clusters.size();
  Line line;
  line.width = li.width;
  line.full_width = li.full_width;
  // An empty final line starts and ends at the text's end.
  line.text_start = li.c_begin < n ? w.clusters[li.c_begin].start : w.text.size();
  line.text_end =
      li.c_end > 0 && li.c_end <= n && li.c_end > li.c_begin ? w.clusters[li.c_end - 1].end : line.text_start;
  float above = 0, below = 0;
  auto take = [&](const Item& it) {
    const float size = w.size_of(it.style);
    const float lh = size * sane(w.styles[it.style].style->line_height, 1.2f);
    const float asc = it.face->ascent * it.scale, desc = it.face->descent * it.scale;
    // Half-leading: the space between the line height and the face's ascent plus descent is split
    // evenly. Size 16 with line height 1.2, ascent 12.8 and descent 3.2 gives 1.6 each side: 14.4
    // above, 4.8 below, 19.2 tall.
    const float half = (lh - (asc + desc)) / 2;
    above = std::max(above, asc + half);
    below = std::max(below, desc + half);
  };
  if (li.c_begin == li.c_end) {
    // An empty line uses the item of the cluster before it, or item 0 when there are no clusters.
    // That item 0 is the one add_empty_text_item made.
    take(w.items[n == 0 ? 0 : w.clusters[std::min(li.c_begin, n) - 1].item]);
  } else {
    std::uint32_t last = UINT32_MAX;
    for (std::size_t i = li.c_begin; i < li.c_end; ++i)
      if (w.clusters[i].item != last) take(w.items[last = w.clusters[i].item]);
  }
  line.top = y;
  line.height = above + below;
  line.baseline = y + above;
  y += line.height;
  return line;
}

// The line's segments, one item each, in visual order.
std::vector<Segment> visual_segments(const Work& w, const LineInfo& li) {
  std::vector<Segment> segs;
  for (std::size_t i = li.c_begin; i < li.c_end; ++i) {
    // Consecutive clusters of one item form one segment, which takes that item's level.
    if (segs.empty() || w.clusters[segs.back().e - 1].item != w.clusters[i].item)
      segs.push_back({i, i + 1, w.items[w.clusters[i].item].level});
    else
      segs.back().e = i + 1;
  }
  if (w.any_rtl && !segs.empty()) reorder_by_level(segs);
  return segs;
}

struct LineAlignment {
  float offset = 0;
  // The index of the last cluster that is not white space; gaps are counted only before it.
  float justify_extra = 0;  // added after each inner white-space cluster
  std::size_t last_ink = 0;
};

// Within the wrap width (or the layout's width); a line wider keeps the start. A justified
// paragraph's last line stays at the start.
LineAlignment align_line(const Work& w, std::size_t index, float free) {
  const LineInfo& li = w.lines[index];
  LineAlignment a;
  a.last_ink = li.c_begin;
  // last_ink stays at the line's first cluster when the line is all white space.
  for (std::size_t i = li.c_begin; i < li.c_end; ++i)
    if (!w.clusters[i].ws) a.last_ink = i;
  if (free > 0) {
    // Alignment 1 centres, 2 aligns to the end, 3 justifies, and any other value keeps the start.
    // A negative free width leaves the offset at 0.
    switch (w.alignment) {
      case 1: a.offset = free / 2; break;
      case 2: a.offset = free; break;
      case 3: {
        const bool last_of_paragraph = li.hard_end || index + 1 == w.lines.size();
        if (!last_of_paragraph) {
          std::size_t gaps = 0;
          // Newline clusters are not gaps. For example, 30 px free over 3 gaps gives 10 px after
          // each.
          for (std::size_t i = li.c_begin; i < a.last_ink; ++i) gaps += w.clusters[i].ws && !w.clusters[i].newline;
          if (gaps > 0) a.justify_extra = free / static_cast<float>(gaps);
        }
        break;
      }
      default: break;
    }
  }
  return a;
}

// A run's face, size, style and decorations; its glyphs come from `place_runs`.
GlyphRun run_for(const Work& w, const Segment& s, const Line& line, float pen) {
  const Item& it = w.items[w.clusters[s.b].item];
  const Style& st = *w.styles[it.style].style;
  GlyphRun run;
  run.font = it.face->font;
  run.font_size = w.size_of(it.style);
  run.normalized_coords = it.coords;
  run.offset = pen;
  run.baseline = line.baseline;
  run.rtl = it.level & 1;
  run.text_start = w.clusters[s.b].start;
  run.text_end = w.clusters[s.e - 1].end;
  run.underline = st.underline;
  run.strikethrough = st.strikethrough;
  // Face metrics are in font units; the item's scale turns them into pixels.
  run.underline_offset = it.face->underline_offset * it.scale;
  run.underline_size = it.face->underline_size * it.scale;
  run.strikethrough_offset = it.face->strikeout_offset * it.scale;
  run.strikethrough_size = it.face->strikeout_size * it.scale;
  run.brush = st.brush;
  run.family = st.family.value_or(std::string());
  return run;
}

// One glyph run per segment, left to right from the line's offset.
void place_runs(Work& w, const std::vector<Segment>& segs, const Line& line, const LineAlignment& a) {
  // Each run starts where the previous one ended, so the runs tile the line from its alignment
  // offset.
  float pen = a.offset;
  for (const Segment& s : segs) {
    GlyphRun run = run_for(w, s, line, pen);
    for (std::size_t j = 0; j < s.e - s.b; ++j) {
      // In a right-to-left segment, clusters and their glyphs are walked backwards so the pen
      // still moves left to right.
      const std::size_t i = run.rtl ? s.e - 1 - j : s.b + j;
      const Cluster& c = w.clusters[i];
      for (std::uint32_t q = 0; q < c.g_end - c.g_begin; ++q) {
        const ShapedGlyph& g = w.glyphs[run.rtl ? c.g_end - 1 - q : c.g_begin + q];
        // The y offset is subtracted because HarfBuzz measures upwards while the scene's y grows
        // downwards.
        run.glyphs.push_back({g.id, pen + g.x_off, line.baseline - g.y_off});
        pen += g.adv;
      }
      pen += c.extra;
      // Justification space goes only after inner white space, so trailing spaces are not
      // stretched.
      if (a.justify_extra > 0 && c.ws && !c.newline && i < a.last_ink) pen += a.justify_extra;
    }
    run.advance = pen - run.offset;
    w.out->runs.push_back(std::move(run));
  }
}

}  // namespace

void position_lines(Work& w) {
  Layout::Data& out = *w.out;
  for (const LineInfo& li : w.lines) {
    out.width = std::max(out.width, li.width);
    out.full_width = std::max(out.full_width, li.full_width);
  }
  // Without wrapping, lines align within the widest line's ink width.
  const float container = w.wrap ? w.max_width : out.width;
  float y = 0;
  for (std::size_t index = 0; index < w.lines.size(); ++index) {
    const LineInfo& li = w.lines[index];
    Line line = line_box(w, li, y);
    const std::vector<Segment> segs = visual_segments(w, li);
    const LineAlignment a = align_line(w, index, container - line.width);
    line.offset = a.offset;
    // runs_begin and runs_end index the line's runs in out.runs.
    line.runs_begin = out.runs.size();
    place_runs(w, segs, line, a);
    line.runs_end = out.runs.size();
    out.lines.push_back(line);
  }
  out.height = y;
}

}  // namespace engine

Layout build_layout(const FontContext::Impl& fonts, const RangedBuilder& builder, std::optional<float> wrap_width,
                    std::uint8_t alignment) {
  auto data = std::make_shared<Layout::Data>();
  data->text = builder.text();
  const Style& base_style = builder.runs().front().second;
  // A base size that is invalid or text longer than the largest int returns a Layout with text but
  // no lines. HarfBuzz takes int lengths.
  if (!std::isfinite(base_style.size) || base_style.size <= 0 || data->text.size() > 0x7FFFFFFF) return Layout(data);
  engine::Work w;
  w.fonts = &fonts;
  w.text = data->text;
  w.style_runs = &builder.runs();
  // A NaN wrap width means none; a negative one, as narrow as can be.
  w.wrap = wrap_width.has_value() && !std::isnan(*wrap_width);
  // A negative wrap width becomes 0, so every non-white-space cluster after a line's first
  // overflows.
  w.max_width = w.wrap ? std::max(*wrap_width, 0.0f) : 0.0f;
  w.alignment = alignment;
  w.out = data.get();

  engine::resolve_styles(w);
  engine::split_clusters(w);
  engine::resolve_bidi_levels(w);
  engine::resolve_shaping_scripts(w);
  // No face at all (no font data anywhere): nothing can be set.
  if (!engine::choose_fonts(w)) return Layout(data);
  engine::shape_items(w);
  engine::measure_advances(w);
  engine::mark_break_opportunities(w);
  engine::break_lines(w);
  engine::position_lines(w);
  return Layout(data);
}

}  // namespace glimra_text
