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

namespace glimra_text {

namespace {

bool is_generic(std::string_view name) {
  return name == "sans-serif" || name == "serif" || name == "monospace" || name == "emoji" || name == "system-ui" ||
         name == "ui-sans-serif" || name == "ui-serif" || name == "ui-monospace" || name == "cursive" ||
         name == "fantasy" || name == "math";
}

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

bool is_newline(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

struct StyleInfo {
  const Style* style = nullptr;
  std::vector<const Family*> families;
  std::vector<hb_feature_t> features;
  std::vector<hb_variation_t> variations;
};

void parse_features(std::string_view s, std::vector<hb_feature_t>& out) {
  // CSS font-feature-settings: comma-separated items; an item that does not parse is skipped.
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t comma = s.find(',', i);
    if (comma == std::string_view::npos) comma = s.size();
    std::string_view item = s.substr(i, comma - i);
    hb_feature_t f;
    if (!item.empty() && hb_feature_from_string(item.data(), static_cast<int>(item.size()), &f)) out.push_back(f);
    i = comma + 1;
  }
}

void parse_variations(std::string_view s, std::vector<hb_variation_t>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t comma = s.find(',', i);
    if (comma == std::string_view::npos) comma = s.size();
    std::string_view item = s.substr(i, comma - i);
    hb_variation_t v;
    if (!item.empty() && hb_variation_from_string(item.data(), static_cast<int>(item.size()), &v) &&
        std::isfinite(v.value))
      out.push_back(v);
    i = comma + 1;
  }
}

struct Cluster {
  std::uint32_t start = 0, end = 0;
  std::uint32_t item = 0;
  std::uint32_t g_begin = 0, g_end = 0;
  float adv = 0;    // glyph advances plus `extra`
  float extra = 0;  // letter and word spacing
  bool ws = false, newline = false;
  std::uint8_t brk = 0;  // after this cluster: 0 none, 1 soft, 2 hard
};

struct Item {
  std::uint32_t start = 0, end = 0;  // bytes
  std::uint32_t style = 0;
  const LoadedFace* face = nullptr;
  std::uint8_t level = 0;
  UScriptCode script = USCRIPT_COMMON;
  float scale = 0;  // pixels per font unit
  std::vector<std::int16_t> coords;
};

struct ShapedGlyph {
  std::uint32_t id = 0;
  float adv = 0, x_off = 0, y_off = 0;
};

struct LineInfo {
  std::size_t c_begin = 0, c_end = 0;
  bool hard_end = false;
  float width = 0, full_width = 0;
};

hb_buffer_t* thread_buffer() {
  thread_local struct Holder {
    hb_buffer_t* b = hb_buffer_create();
    ~Holder() { hb_buffer_destroy(b); }
  } h;
  return h.b;
}

float sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

Layout build_layout(const FontContext::Impl& fonts, const RangedBuilder& builder, std::optional<float> wrap_width,
                    std::uint8_t alignment) {
  auto data = std::make_shared<Layout::Data>();
  data->text = builder.text();
  const std::string& text = data->text;
  const auto& style_runs = builder.runs();
  const Style& base_style = style_runs.front().second;
  if (!std::isfinite(base_style.size) || base_style.size <= 0 || text.size() > 0x7FFFFFFF) return Layout(data);
  // A NaN wrap width means none; a negative one, as narrow as can be.
  const bool wrap = wrap_width.has_value() && !std::isnan(*wrap_width);
  const float max_w = wrap ? std::max(*wrap_width, 0.0f) : 0.0f;

  // Styles: family lists resolved once per style run.
  std::vector<StyleInfo> styles(style_runs.size());
  std::vector<const Family*> sans;
  add_families(fonts, "sans-serif", sans);
  for (std::size_t s = 0; s < style_runs.size(); ++s) {
    StyleInfo& si = styles[s];
    si.style = &style_runs[s].second;
    if (si.style->family)
      for (const std::string& name : parse_family_list(*si.style->family)) add_families(fonts, name, si.families);
    else
      si.families = sans;
    parse_features(si.style->features, si.features);
    parse_variations(si.style->variations, si.variations);
    if (si.style->font_width)
      si.variations.push_back(hb_variation_t{HB_TAG('w', 'd', 't', 'h'), *si.style->font_width * 100});
  }
  auto size_of = [&](std::uint32_t s) {
    const float v = styles[s].style->size;
    return std::isfinite(v) && v > 0 ? v : base_style.size;
  };

  // Clusters.
  std::vector<std::size_t> bounds;
  grapheme_boundaries(text, bounds);
  const std::size_t n = bounds.size() - 1;
  std::vector<Cluster> cl(n);
  std::vector<UScriptCode> own_script(n, USCRIPT_COMMON);
  std::vector<std::uint32_t> cl_style(n, 0);
  bool any_rtl = false;
  {
    std::size_t s = 0;
    for (std::size_t k = 0; k < n; ++k) {
      Cluster& c = cl[k];
      c.start = static_cast<std::uint32_t>(bounds[k]);
      c.end = static_cast<std::uint32_t>(bounds[k + 1]);
      while (s + 1 < style_runs.size() && style_runs[s + 1].first <= c.start) ++s;
      cl_style[k] = static_cast<std::uint32_t>(s);
      bool all_ws = true;
      bool first = true;
      for (std::size_t p = c.start; p < c.end;) {
        const char32_t ch = base::next_code_point(text, p);
        if (first) {
          UErrorCode err = U_ZERO_ERROR;
          own_script[k] = uscript_getScript(static_cast<UChar32>(ch), &err);
          if (U_FAILURE(err)) own_script[k] = USCRIPT_COMMON;
          c.newline = is_newline(ch);
          first = false;
        }
        all_ws = all_ws && base::is_unicode_whitespace(ch);
        const auto dir = u_charDirection(static_cast<UChar32>(ch));
        any_rtl = any_rtl || dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC ||
                  dir == U_RIGHT_TO_LEFT_EMBEDDING || dir == U_RIGHT_TO_LEFT_OVERRIDE || dir == U_RIGHT_TO_LEFT_ISOLATE;
      }
      c.ws = all_ws;
    }
  }

  // Bidi levels per cluster (all 0 for text without right-to-left characters).
  std::vector<std::uint8_t> level(n, 0);
  if (any_rtl) {
    std::vector<UChar> u16;
    std::vector<std::uint32_t> cl_u16(n);
    for (std::size_t k = 0; k < n; ++k) {
      cl_u16[k] = static_cast<std::uint32_t>(u16.size());
      for (std::size_t p = cl[k].start; p < cl[k].end;) {
        const char32_t ch = base::next_code_point(text, p);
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
      for (std::size_t k = 0; k < n; ++k) level[k] = levels[cl_u16[k]];
    if (bidi) ubidi_close(bidi);
  }

  // Scripts for shaping: Common and Inherited take the script around them.
  std::vector<UScriptCode> run_script(own_script);
  {
    UScriptCode last = USCRIPT_COMMON;
    for (std::size_t k = 0; k < n; ++k) {
      if (run_script[k] == USCRIPT_COMMON || run_script[k] == USCRIPT_INHERITED)
        run_script[k] = last;
      else
        last = run_script[k];
    }
    last = USCRIPT_COMMON;
    for (std::size_t k = n; k-- > 0;) {
      if (run_script[k] == USCRIPT_COMMON || run_script[k] == USCRIPT_INHERITED)
        run_script[k] = last;
      else
        last = run_script[k];
    }
  }

  // Font per cluster: the style's families, then the script's fallbacks, the Common ones, the
  // generic sans-serif and emoji families; a cluster nobody covers keeps the first face (tofu).
  auto face_for = [&](std::size_t k, const LoadedFace* prev) -> const LoadedFace* {
    const StyleInfo& si = styles[cl_style[k]];
    const bool italic = si.style->italic;
    const float weight = sane(si.style->weight, 400);
    std::vector<char32_t> cps;
    for (std::size_t p = cl[k].start; p < cl[k].end;) {
      const char32_t ch = base::next_code_point(text, p);
      if (!ignorable(ch)) cps.push_back(ch);
    }
    const LoadedFace* first_face = nullptr;
    auto try_family = [&](const Family* f) -> const LoadedFace* {
      const LoadedFace* face = fonts.best_face(*f, italic, weight);
      if (!face) return nullptr;
      if (!first_face) first_face = face;
      for (char32_t ch : cps)
        if (!face->covers(ch)) return nullptr;
      return face;
    };
    if (cps.empty() && prev) return prev;
    for (const Family* f : si.families)
      if (auto face = try_family(f)) return face;
    std::vector<const Family*> fallback;
    const char* script_name = uscript_getShortName(own_script[k]);
    if (script_name && std::string_view(script_name) != "Zyyy")
      for (const std::string& m : fonts.script_list(script_name)) add_families(fonts, m, fallback);
    for (const std::string& m : fonts.script_list("Zyyy")) add_families(fonts, m, fallback);
    add_families(fonts, "sans-serif", fallback);
    add_families(fonts, "emoji", fallback);
    for (const Family* f : fallback)
      if (auto face = try_family(f)) return face;
    if (first_face) return first_face;
    return prev;
  };

  std::vector<Item> items;
  {
    const LoadedFace* prev = nullptr;
    for (std::size_t k = 0; k < n; ++k) {
      const LoadedFace* face = face_for(k, prev);
      if (!face) {
        // No face at all (no font data anywhere): nothing can be set.
        return Layout(data);
      }
      prev = face;
      const bool same = !items.empty() && items.back().face == face && items.back().style == cl_style[k] &&
                        items.back().level == level[k] && items.back().script == run_script[k] && !cl[k - 1].newline;
      if (!same) {
        Item it;
        it.start = cl[k].start;
        it.style = cl_style[k];
        it.face = face;
        it.level = level[k];
        it.script = run_script[k];
        items.push_back(std::move(it));
      }
      items.back().end = cl[k].end;
      cl[k].item = static_cast<std::uint32_t>(items.size() - 1);
    }
  }
  if (n == 0) {
    const LoadedFace* face = nullptr;
    for (const Family* f : styles[0].families)
      if ((face = fonts.best_face(*f, base_style.italic, sane(base_style.weight, 400)))) break;
    if (!face)
      for (const Family* f : sans)
        if ((face = fonts.best_face(*f, base_style.italic, 400))) break;
    if (!face) return Layout(data);
    Item it;
    it.face = face;
    items.push_back(std::move(it));
  }

  // Shaping, item by item; glyphs kept in logical order.
  std::vector<ShapedGlyph> glyphs;
  std::vector<std::uint32_t> byte_to_cluster(text.size() + 1, 0);
  for (std::size_t k = 0; k < n; ++k)
    for (std::uint32_t b = cl[k].start; b < cl[k].end; ++b) byte_to_cluster[b] = static_cast<std::uint32_t>(k);
  hb_buffer_t* buf = thread_buffer();
  for (Item& it : items) {
    it.scale = size_of(it.style) / it.face->upem;
    if (it.end <= it.start) continue;
    const StyleInfo& si = styles[it.style];
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), it.start, static_cast<int>(it.end - it.start));
    hb_buffer_set_direction(buf, (it.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    const char* sn = uscript_getShortName(it.script);
    hb_buffer_set_script(buf, sn ? hb_script_from_string(sn, -1) : HB_SCRIPT_COMMON);
    hb_buffer_set_language(buf, hb_language_get_default());
    hb_font_t* font = it.face->hb_font;
    hb_font_t* sub = nullptr;
    if (it.face->has_variations && !si.variations.empty()) {
      sub = hb_font_create_sub_font(font);
      hb_font_set_variations(sub, si.variations.data(), static_cast<unsigned>(si.variations.size()));
      unsigned len = 0;
      const int* coords = hb_font_get_var_coords_normalized(sub, &len);
      for (unsigned i = 0; i < len; ++i) it.coords.push_back(static_cast<std::int16_t>(coords[i]));
      font = sub;
    }
    hb_shape(font, buf, si.features.data(), static_cast<unsigned>(si.features.size()));
    if (sub) hb_font_destroy(sub);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    const bool rtl = it.level & 1;
    // Glyph clusters are monotone in logical order; a glyph maps to the grapheme holding its
    // cluster's first byte (a ligature over several graphemes belongs to the first).
    std::uint32_t cur = UINT32_MAX;
    for (unsigned j = 0; j < count; ++j) {
      const unsigned g = rtl ? count - 1 - j : j;
      std::uint32_t k = byte_to_cluster[std::min<std::size_t>(info[g].cluster, text.size())];
      if (cur != UINT32_MAX && k < cur) k = cur;
      if (k != cur) {
        cl[k].g_begin = cl[k].g_end = static_cast<std::uint32_t>(glyphs.size());
        cur = k;
      }
      cl[k].g_end++;
      glyphs.push_back(
          {info[g].codepoint, pos[g].x_advance * it.scale, pos[g].x_offset * it.scale, pos[g].y_offset * it.scale});
    }
  }
  // Advances, spacing and line-break opportunities.
  for (std::size_t k = 0; k < n; ++k) {
    Cluster& c = cl[k];
    if (c.newline) {
      c.g_end = c.g_begin;
      c.adv = 0;
      continue;
    }
    for (std::uint32_t g = c.g_begin; g < c.g_end; ++g) c.adv += glyphs[g].adv;
    const Style& st = *styles[cl_style[k]].style;
    if (std::isfinite(st.letter_spacing)) c.extra += st.letter_spacing;
    if (std::isfinite(st.word_spacing) && st.word_spacing != 0) {
      std::size_t p = c.start;
      const char32_t ch = base::next_code_point(text, p);
      if (u_charType(static_cast<UChar32>(ch)) == U_SPACE_SEPARATOR) c.extra += st.word_spacing;
    }
    c.adv += c.extra;
  }
  {
    std::vector<BreakOpportunity> opps;
    line_breaks(text, opps);
    for (const BreakOpportunity& o : opps) {
      if (o.pos == 0 || o.pos > text.size()) continue;
      const std::uint32_t k = byte_to_cluster[o.pos - 1];
      if (cl[k].end == o.pos) cl[k].brk = o.hard ? 2 : 1;
    }
    for (Cluster& c : cl)
      if (c.newline) c.brk = 2;
  }

  // Line breaking: greedy, soft opportunities first, any cluster boundary when break-anywhere.
  std::vector<LineInfo> lines;
  const bool anywhere = base_style.break_anywhere;
  constexpr float kEps = 1e-3f;
  for (std::size_t start = 0; start < n;) {
    float w = 0;
    std::ptrdiff_t brk = -1;
    std::size_t end = n;
    bool hard = false;
    for (std::size_t i = start; i < n; ++i) {
      const Cluster& c = cl[i];
      if (wrap && !c.ws && i > start && w + c.adv > max_w + kEps) {
        if (brk >= 0) {
          end = static_cast<std::size_t>(brk) + 1;
          break;
        }
        if (anywhere) {
          end = i;
          break;
        }
      }
      w += c.adv;
      if (c.brk == 2) {
        end = i + 1;
        hard = true;
        break;
      }
      if (c.brk == 1) brk = static_cast<std::ptrdiff_t>(i);
    }
    LineInfo li{start, end, hard, 0, 0};
    for (std::size_t i = start; i < end; ++i) {
      li.full_width += cl[i].adv;
      if (!cl[i].ws) li.width = li.full_width;
    }
    lines.push_back(li);
    start = end;
  }
  if (n == 0 || lines.back().hard_end) lines.push_back(LineInfo{n, n, false, 0, 0});

  for (const LineInfo& li : lines) {
    data->width = std::max(data->width, li.width);
    data->full_width = std::max(data->full_width, li.full_width);
  }
  const float container = wrap ? max_w : data->width;

  // Lines: metrics, visual order, alignment and glyph positions.
  float y = 0;
  for (std::size_t li_index = 0; li_index < lines.size(); ++li_index) {
    const LineInfo& li = lines[li_index];
    Line line;
    line.width = li.width;
    line.full_width = li.full_width;
    line.text_start = li.c_begin < n ? cl[li.c_begin].start : text.size();
    line.text_end = li.c_end > 0 && li.c_end <= n && li.c_end > li.c_begin ? cl[li.c_end - 1].end : line.text_start;
    // Metrics over the items on the line (an empty line takes the item before it).
    float above = 0, below = 0;
    auto take = [&](const Item& it) {
      const float size = size_of(it.style);
      const float lh = size * sane(styles[it.style].style->line_height, 1.2f);
      const float asc = it.face->ascent * it.scale, desc = it.face->descent * it.scale;
      const float half = (lh - (asc + desc)) / 2;
      above = std::max(above, asc + half);
      below = std::max(below, desc + half);
    };
    if (li.c_begin == li.c_end) {
      take(items[n == 0 ? 0 : cl[std::min(li.c_begin, n) - 1].item]);
    } else {
      std::uint32_t last = UINT32_MAX;
      for (std::size_t i = li.c_begin; i < li.c_end; ++i)
        if (cl[i].item != last) take(items[last = cl[i].item]);
    }
    line.top = y;
    line.height = above + below;
    line.baseline = y + above;
    y += line.height;

    // Segments (one item each) in visual order.
    struct Seg {
      std::size_t b, e;
      std::uint8_t level;
    };
    std::vector<Seg> segs;
    for (std::size_t i = li.c_begin; i < li.c_end; ++i) {
      if (segs.empty() || cl[segs.back().e - 1].item != cl[i].item)
        segs.push_back({i, i + 1, items[cl[i].item].level});
      else
        segs.back().e = i + 1;
    }
    if (any_rtl && !segs.empty()) {
      std::uint8_t max_level = 0, min_odd = 255;
      for (const Seg& s : segs) {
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

    // Alignment: within the wrap width (or the layout's width); a line wider keeps the start.
    const float free = container - line.width;
    float offset = 0, justify_extra = 0;
    std::size_t last_ink = li.c_begin;
    for (std::size_t i = li.c_begin; i < li.c_end; ++i)
      if (!cl[i].ws) last_ink = i;
    if (free > 0) {
      switch (alignment) {
        case 1: offset = free / 2; break;
        case 2: offset = free; break;
        case 3: {
          const bool last_of_paragraph = li.hard_end || li_index + 1 == lines.size();
          if (!last_of_paragraph) {
            std::size_t gaps = 0;
            for (std::size_t i = li.c_begin; i < last_ink; ++i) gaps += cl[i].ws && !cl[i].newline;
            if (gaps > 0) justify_extra = free / static_cast<float>(gaps);
          }
          break;
        }
        default: break;
      }
    }
    line.offset = offset;
    line.runs_begin = data->runs.size();
    float pen = offset;
    for (const Seg& s : segs) {
      const Item& it = items[cl[s.b].item];
      const Style& st = *styles[it.style].style;
      GlyphRun run;
      run.font = it.face->font;
      run.font_size = size_of(it.style);
      run.normalized_coords = it.coords;
      run.offset = pen;
      run.baseline = line.baseline;
      run.rtl = it.level & 1;
      run.text_start = cl[s.b].start;
      run.text_end = cl[s.e - 1].end;
      run.underline = st.underline;
      run.strikethrough = st.strikethrough;
      run.underline_offset = it.face->underline_offset * it.scale;
      run.underline_size = it.face->underline_size * it.scale;
      run.strikethrough_offset = it.face->strikeout_offset * it.scale;
      run.strikethrough_size = it.face->strikeout_size * it.scale;
      run.brush = st.brush;
      run.family = st.family.value_or(std::string());
      for (std::size_t j = 0; j < s.e - s.b; ++j) {
        const std::size_t i = run.rtl ? s.e - 1 - j : s.b + j;
        const Cluster& c = cl[i];
        for (std::uint32_t q = 0; q < c.g_end - c.g_begin; ++q) {
          const ShapedGlyph& g = glyphs[run.rtl ? c.g_end - 1 - q : c.g_begin + q];
          run.glyphs.push_back({g.id, pen + g.x_off, line.baseline - g.y_off});
          pen += g.adv;
        }
        pen += c.extra;
        if (justify_extra > 0 && c.ws && !c.newline && i < last_ink) pen += justify_extra;
      }
      run.advance = pen - run.offset;
      data->runs.push_back(std::move(run));
    }
    line.runs_end = data->runs.size();
    data->lines.push_back(line);
  }
  data->height = y;
  return Layout(data);
}

}  // namespace glimra_text
