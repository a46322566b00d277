/*
 * Turns text and styles into Layouts. A Typesetter owns a font context seeded with three embedded
 * fonts and a monospace stack, plus a two-generation cache of finished layouts keyed by text and
 * full style. layout, layout_block and the measuring helpers go through layout_cached, which fills
 * a RangedBuilder's defaults from a TextStyle, marks emoji ranges and hands the builder to
 * build_layout. layout_clamped lays out shortened strings until the text fits a line count.
 * layout_spans and layout_runs build per-range styles and bypass the cache, and handing out the
 * mutable font context empties it.
 */
#include "glimra_text/typesetter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/stable_hasher.hpp"
#include "base/text.hpp"
#include "engine.hpp"

extern "C" {
extern const unsigned char glimra_text_inter_begin[], glimra_text_inter_end[];
extern const unsigned char glimra_text_dejavu_begin[], glimra_text_dejavu_end[];
extern const unsigned char glimra_text_mono_begin[], glimra_text_mono_end[];
}

namespace glimra_text {

namespace {

constexpr std::string_view kMono = "Liberation Mono";

std::span<const std::uint8_t> bytes(const unsigned char* b, const unsigned char* e) {
  return {b, static_cast<std::size_t>(e - b)};
}

// Floats are compared by bit pattern, so a NaN matches itself while 0 and -0 are different keys.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Back to the first byte of the character holding `pos`.
std::size_t char_boundary(std::string_view s, std::size_t pos) {
  // A position at or past the end becomes the size and is returned as is. For "aé" (bytes a, C3,
  // A9), position 2 moves back to 1.
  pos = std::min(pos, s.size());
  while (pos > 0 && pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

void trim_end(std::string& s) {
  // Removes trailing Unicode White_Space.
  for (;;) {
    // start steps back over continuation bytes and then one byte more, landing on the last
    // character's lead byte. For bytes a, C2, A0 it ends at 1; that character decodes as a
    // no-break space, so the string is cut to "a" and checked again.
    std::size_t start = s.size();
    while (start > 0 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0 && s.empty()) return;
    if (start > 0) --start;
    std::size_t p = start;
    const char32_t c = base::next_code_point(s, p);
    if (s.empty() || !base::is_unicode_whitespace(c)) return;
    s.resize(start);
  }
}

void pop_char(std::string& s) {
  if (s.empty()) return;
  // Walks back from the last byte to that character's lead byte and cuts there, so a multi-byte
  // character is removed whole.
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  s.resize(start);
}

// Scrambles a generation number into a hash seed, so each new cache map hashes keys differently
// from the one before it.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  return x;
}

}  // namespace

const std::shared_ptr<const Layout::Data>& Layout::empty() {
  // One shared empty Data serves the whole program; it is made on first use.
  static const std::shared_ptr<const Data> e = std::make_shared<const Data>();
  return e;
}

// ---- shape cache ----

bool ShapeKey::operator==(const ShapeKey& o) const {
  const TextStyle& a = style;
  const TextStyle& b = o.style;
  auto opt_eq = [](const std::optional<float>& x, const std::optional<float>& y) {
    return x.has_value() == y.has_value() && (!x || same_bits(*x, *y));
  };
  // wrap_width matches when both values are absent or both hold the same bits.
  return text == o.text && a.family == b.family && a.features == b.features && a.variations == b.variations &&
         same_bits(a.size, b.size) && opt_eq(a.wrap_width, b.wrap_width) && same_bits(a.line_height, b.line_height) &&
         same_bits(a.weight, b.weight) && same_bits(a.letter_spacing, b.letter_spacing) &&
         same_bits(a.word_spacing, b.word_spacing) && same_bits(a.width, b.width) && a.italic == b.italic &&
         a.underline == b.underline && a.strikethrough == b.strikethrough && a.break_anywhere == b.break_anywhere &&
         a.alignment == b.alignment;
}

std::size_t ShapeKeyHash::operator()(const ShapeKey& k) const {
  base::StableHasher h;
  const TextStyle& s = k.style;
  // Each string's length goes in ahead of its bytes, so text "ab" with family "c" hashes apart
  // from text "a" with family "bc".
  h.write(k.text.size());
  h.write_str(k.text);
  h.write(s.family.has_value());
  if (s.family) {
    h.write(s.family->size());
    h.write_str(*s.family);
  }
  h.write(s.features.size());
  h.write_str(s.features);
  h.write(s.variations.size());
  h.write_str(s.variations);
  h.write_f32(s.size);
  // The presence flag separates a missing wrap width from a width of 0, since both write 0 as the
  // value.
  h.write(s.wrap_width.has_value());
  h.write_f32(s.wrap_width.value_or(0));
  h.write_f32(s.line_height);
  h.write_f32(s.weight);
  h.write_f32(s.letter_spacing);
  h.write_f32(s.word_spacing);
  h.write_f32(s.width);
  // The four flags are packed into bits 0 to 3 of one value.
  h.write(static_cast<unsigned>(s.italic) | static_cast<unsigned>(s.underline) << 1 |
          static_cast<unsigned>(s.strikethrough) << 2 | static_cast<unsigned>(s.break_anywhere) << 3);
  h.write(s.alignment);
  // The map's seed is folded in last, so the same key falls into different buckets in each
  // generation.
  return static_cast<std::size_t>(h.finish() ^ seed);
}

// The two starting maps take seeds from generations 1 and 2; each later map takes the next number.
ShapeCache::ShapeCache() : current_(0, ShapeKeyHash{mix(1)}), previous_(0, ShapeKeyHash{mix(2)}), generation_(2) {}

std::optional<Layout> ShapeCache::get(const ShapeKey& key) {
  if (auto it = current_.find(key); it != current_.end()) return it->second;
  if (auto it = previous_.find(key); it != previous_.end()) {
    // Used again: back into the current generation, whatever its size.
    auto node = previous_.extract(it);
    Layout l = node.mapped();
    current_.insert(std::move(node));
    return l;
  }
  return std::nullopt;
}

void ShapeCache::insert(ShapeKey key, Layout layout) {
  // At capacity, the current map becomes the previous one and the old previous map is dropped
  // whole; a fresh map with a new seed takes over. An entry therefore survives as long as it is
  // looked up within one rotation.
  if (current_.size() >= kCapacity) {
    previous_ = std::move(current_);
    current_ = Map(0, ShapeKeyHash{mix(++generation_)});
  }
  // A key that is already present gets the new layout.
  current_.insert_or_assign(std::move(key), std::move(layout));
}

void ShapeCache::clear() {
  current_.clear();
  previous_.clear();
}

// ---- typesetter ----

Typesetter::Typesetter() : Typesetter(fontconfig_source()) {}

Typesetter::Typesetter(std::unique_ptr<FontSource> source) : fonts_(std::move(source)) {
  // The list is read before Inter is registered, so the old order of preference is kept. Inter
  // goes first and the others follow without it.
  const std::vector<std::string> sans_before = fonts_.generic("sans-serif");
  const auto inter = fonts_.register_font(bytes(glimra_text_inter_begin, glimra_text_inter_end));
  if (!inter.empty()) {
    std::vector<std::string> sans{inter.front()};
    for (const std::string& f : sans_before)
      if (f != inter.front()) sans.push_back(f);
    fonts_.set_generic("sans-serif", sans);
  }
  const auto dejavu = fonts_.register_font(bytes(glimra_text_dejavu_begin, glimra_text_dejavu_end));
  // When the second embedded font registers, its first family joins the fallback list for the
  // script tag Zyyy.
  if (!dejavu.empty()) fonts_.append_fallback("Zyyy", dejavu.front());
  // The family names this registration returns are not used.
  fonts_.register_font(bytes(glimra_text_mono_begin, glimra_text_mono_end));

  // The monospace stack: Liberation Mono, then the first Nerd Font (Mono variants first) for the
  // icon glyphs that terminal-minded users expect.
  std::vector<std::string> nerd;
  for (std::string& f : fonts_.family_names())
    if (f.find("Nerd Font") != std::string::npos) nerd.push_back(std::move(f));
  // Ranks are 0 for names ending in Nerd Font Mono, 1 for names ending in Nerd Font and 2 for any
  // other Nerd Font name. Ties sort alphabetically, and only the first name is used.
  auto rank = [](const std::string& f) {
    return ends_with(f, "Nerd Font Mono") ? 0 : ends_with(f, "Nerd Font") ? 1 : 2;
  };
  std::sort(nerd.begin(), nerd.end(), [&](const std::string& a, const std::string& b) {
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  // This gives, for example, "Liberation Mono, X Nerd Font Mono", or kMono alone when no Nerd Font
  // is installed.
  monospace_stack_ = std::string(kMono);
  if (!nerd.empty()) monospace_stack_ += ", " + nerd.front();
}

Typesetter::~Typesetter() = default;

std::optional<std::string> Typesetter::substitute(std::optional<std::string_view> family) const {
  if (!family) return std::nullopt;
  // Only an exact match of kMono is widened to the stack. Any other name passes through unchanged,
  // and no family stays none.
  if (*family == kMono) return monospace_stack_;
  return std::string(*family);
}

Layout Typesetter::build(RangedBuilder& b, std::optional<float> wrap_width, std::uint8_t alignment) {
  return build_layout(fonts_.impl(), b, wrap_width, alignment);
}

Layout Typesetter::layout_cached(std::string_view text, const TextStyle& style) {
  // The key holds its own copy of the text, so the cache does not depend on the caller's buffer.
  ShapeKey key{std::string(text), style};
  if (auto hit = cache_.get(key)) return *hit;
  RangedBuilder b(text);
  Style& d = b.defaults();
  d.size = style.size;
  d.line_height = style.line_height;
  d.weight = style.weight;
  d.italic = style.italic;
  d.family = substitute(style.family);
  d.underline = style.underline;
  d.strikethrough = style.strikethrough;
  d.letter_spacing = style.letter_spacing;
  d.word_spacing = style.word_spacing;
  d.break_anywhere = style.break_anywhere;
  d.features = style.features;
  d.variations = style.variations;
  d.font_width = font_width_for(style.width);
  // Emoji ranges are marked after the defaults, so there they override the family set above.
  empujar_familia_emoji(b, text);
  // The wrap width and alignment go to the engine, not into the defaults.
  Layout l = build(b, style.wrap_width, style.alignment);
  // A layout is cached only after it has been built; the key is moved in and the layout is copied.
  cache_.insert(std::move(key), l);
  return l;
}

Layout Typesetter::layout(std::string_view text, float size, std::optional<float> wrap_width, std::uint8_t alignment,
                          float line_height, bool italic, std::optional<std::string_view> family, float weight,
                          bool underline, bool strikethrough, float letter_spacing, float word_spacing) {
  // The style's width, features, variations and break_anywhere stay at TextStyle's defaults.
  TextStyle s;
  s.size = size;
  s.wrap_width = wrap_width;
  s.alignment = alignment;
  s.line_height = line_height;
  s.italic = italic;
  if (family) s.family = std::string(*family);
  s.weight = weight;
  s.underline = underline;
  s.strikethrough = strikethrough;
  s.letter_spacing = letter_spacing;
  s.word_spacing = word_spacing;
  return layout_cached(text, s);
}

Layout Typesetter::layout_clamped(std::string_view text, const TextStyle& style, std::optional<std::uint32_t> max_lines,
                                  bool ellipsis) {
  Layout full = layout_cached(text, style);
  // With no limit, a limit of 0, or a layout that already fits, the full layout is returned
  // unchanged.
  if (!max_lines || *max_lines == 0 || full.line_count() <= *max_lines) return full;
  const std::uint32_t m = *max_lines;
  const std::string& laid = full.text();
  // The text is cut at the end of line m, moved back to a character boundary, and then stripped of
  // trailing white space.
  std::string cut = laid.substr(0, char_boundary(laid, full.lines()[m - 1].text_end));
  trim_end(cut);
  if (!ellipsis) return layout_cached(cut, style);
  // Take m = 2, where the ellipsis wraps onto a third line. Characters come off the end one at a
  // time, with white space trimmed after each, until the text plus the ellipsis fits in two lines.
  // An empty cut ends the loop with a lone ellipsis. Each attempt goes through layout_cached, so
  // every string tried gets its own cache entry.
  for (;;) {
    Layout l = layout_cached(cut + "\u2026", style);
    if (cut.empty() || l.line_count() <= m) return l;
    pop_char(cut);
    trim_end(cut);
  }
}

Layout Typesetter::layout_spans(std::string_view text, float size, Rgba color, float weight, float line_height,
                                bool italic, std::optional<std::string_view> family, bool underline, bool strikethrough,
                                const std::vector<TextSpan>& spans, std::optional<float> wrap_width,
                                std::uint8_t alignment) {
  // Built directly, without the shape cache.
  RangedBuilder b(text);
  Style& d = b.defaults();
  d.size = size;
  d.line_height = line_height;
  d.weight = weight;
  d.italic = italic;
  d.family = substitute(family);
  d.brush = RunBrush{color[0], color[1], color[2], color[3]};
  d.underline = underline;
  d.strikethrough = strikethrough;
  for (const TextSpan& sp : spans) {
    // Later spans win where they overlap; a span's own family is used as given.
    b.apply(sp.start, sp.end, [&](Style& st) {
      // A span's size is taken only when it is finite and positive; otherwise the size already
      // there stays.
      if (sp.size && std::isfinite(*sp.size) && *sp.size > 0) st.size = *sp.size;
      if (sp.weight) st.weight = *sp.weight;
      if (sp.italic) st.italic = *sp.italic;
      if (sp.family) st.family = *sp.family;
      if (sp.color) st.brush = RunBrush{(*sp.color)[0], (*sp.color)[1], (*sp.color)[2], (*sp.color)[3]};
      if (sp.underline) st.underline = *sp.underline;
      if (sp.strikethrough) st.strikethrough = *sp.strikethrough;
    });
  }
  // Emoji ranges go on after all spans, so in those ranges they override a span's family.
  empujar_familia_emoji(b, text);
  return build(b, wrap_width, alignment);
}

Layout Typesetter::layout_runs(std::string_view text, float size, Rgba color, const std::vector<TextRun>& runs,
                               std::uint8_t alignment, float line_height, float weight, bool underline,
                               bool strikethrough, std::optional<std::string_view> family) {
  RangedBuilder b(text);
  Style& d = b.defaults();
  d.family = substitute(family);
  d.size = size;
  d.line_height = line_height;
  d.weight = weight;
  d.brush = RunBrush{color[0], color[1], color[2], color[3]};
  d.underline = underline;
  d.strikethrough = strikethrough;
  // Runs change only the brush. No wrap width is passed, so lines break only at hard breaks.
  for (const TextRun& r : runs) b.apply(r.start, r.end, [&](Style& st) { st.brush = r.brush; });
  empujar_familia_emoji(b, text);
  return build(b, std::nullopt, alignment);
}

FontContext& Typesetter::font_context_mut() {
  // Cached layouts were built with the current fonts, so they are dropped before the caller can
  // change those fonts.
  cache_.clear();
  return fonts_;
}

bool Typesetter::hay_familia(std::string_view family) const { return fonts_.has_family(family); }

// True when the generic name emoji resolves to at least one family.
bool Typesetter::hay_fuente_de_emoji() const { return !fonts_.generic("emoji").empty(); }

std::vector<std::string> Typesetter::familias_disponibles() const {
  std::vector<std::string> names = fonts_.family_names();
  // family_names can repeat a name; sorting and then unique leave each name once, in alphabetical
  // order.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void empujar_familia_emoji(RangedBuilder& builder, std::string_view text) {
  // Each range from rangos_emoji gets the family emoji, replacing whatever family the builder held
  // there.
  for (auto [start, end] : rangos_emoji(text)) builder.apply(start, end, [](Style& st) { st.family = "emoji"; });
}

// ---- blocks and measuring ----

Layout layout_block(Typesetter& ts, const TextBlock& block) {
  // Only size, wrap width, line height, italic, alignment and family come from the block. Weight,
  // spacing and decoration stay at their defaults, and the color is used only when drawing.
  TextStyle s;
  s.size = block.size;
  s.wrap_width = block.wrap_width;
  s.line_height = block.line_height;
  s.italic = block.italic;
  s.alignment = block.alignment;
  s.family = block.family;
  return ts.layout_cached(block.text, s);
}

std::pair<float, float> measure(Typesetter& ts, const TextBlock& block) {
  const Layout l = layout_block(ts, block);
  return {l.width(), l.height()};
}

void draw_block(scene2d::Scene& scene, Typesetter& ts, const TextBlock& block) {
  draw_layout(scene, layout_block(ts, block), block.color, block.x, block.y);
}

float text_width_with(Typesetter& ts, std::string_view text, float size) {
  // Empty text gives 0 without building a layout. Other text is laid out as one unwrapped line at
  // weight 400 and line height 1.2, through the cache.
  if (text.empty()) return 0;
  return ts.layout(text, size, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0).width();
}

float text_width(std::string_view text, float size) {
  if (text.empty()) return 0;
  // Each thread measures with its own typesetter, made on its first call.
  thread_local Typesetter MEASURE_TS;
  return text_width_with(MEASURE_TS, text, size);
}

}  // namespace glimra_text
