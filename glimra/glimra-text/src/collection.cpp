/*
 * Keeps the process-wide font state behind the text engine: font bytes read from files or copied
 * from memory, HarfBuzz faces built from them with their metrics, and each context's table of
 * families. A FontContext collects FaceEntry records from its FontSource when it is constructed
 * and from register_font afterwards. Each entry loads its face lazily through load_face, but only
 * when best_face picks it. Files, memory copies and faces each sit in a static map that nothing
 * here empties, all guarded by the one registry_mutex, so the same shared bytes and face index
 * always give back the same LoadedFace.
 */
#include "collection.hpp"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace glimra_text {

// hb_font was created from hb_face, so the font is released before the face it refers to.
LoadedFace::~LoadedFace() {
  hb_font_destroy(hb_font);
  hb_face_destroy(hb_face);
}

namespace {

// One lock guards all three static caches in this file: faces, files and memory copies. As a
// function-local static it is constructed on first use.
std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}

// The font's scale is set to units per em in load_face, so the position comes back in font units.
// A font without this metric yields the fallback instead.
float metric(hb_font_t* f, hb_ot_metrics_tag_t tag, float fallback) {
  hb_position_t v = 0;
  return hb_ot_metrics_get_position(f, tag, &v) ? static_cast<float>(v) : fallback;
}

}  // namespace

// The key is the vector's address, not its contents, so two separate vectors with equal bytes are
// loaded twice. Callers pass the shared vectors from read_font_file or register_font to get reuse.
// The lock is held for the whole load, so two threads never build the same face, and an
// out-of-range index caches null so it is not parsed again.
std::shared_ptr<const LoadedFace> load_face(std::shared_ptr<const std::vector<std::uint8_t>> data, unsigned index) {
  if (!data || data->empty()) return nullptr;
  // Faces live for the process: a handful of fonts, shared by every typesetter and thread, so
  // the rasteriser's per-identity caches stay warm.
  static std::map<std::pair<const void*, unsigned>, std::shared_ptr<const LoadedFace>> faces;
  std::lock_guard lock(registry_mutex());
  auto key = std::pair<const void*, unsigned>(data.get(), index);
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  // The blob points into the vector's bytes without copying them. Destroying it after
  // hb_face_create only drops this reference.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()), static_cast<unsigned>(data->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (index >= hb_face_count(blob)) {
    hb_blob_destroy(blob);
    faces.emplace(key, nullptr);
    return nullptr;
  }
  auto face = std::make_shared<LoadedFace>();
  face->hb_face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  face->hb_font = hb_font_create(face->hb_face);
  const unsigned upem = hb_face_get_upem(face->hb_face);
  // A face reporting 0 units per em is treated as 1000, which keeps the engine's size/upem scale
  // finite.
  face->upem = static_cast<float>(upem ? upem : 1000);
  // With scale equal to upem, HarfBuzz positions come out in font units. The engine then
  // multiplies them by size/upem, e.g. 16 px at 2048 upem gives a factor of 0.0078125.
  hb_font_set_scale(face->hb_font, static_cast<int>(face->upem), static_cast<int>(face->upem));
  // Made immutable before any thread can share it.
  hb_font_make_immutable(face->hb_font);
  face->font = scene2d::Font::from_data(data, index);
  hb_font_extents_t ext{};
  hb_font_get_h_extents(face->hb_font, &ext);
  face->ascent = static_cast<float>(ext.ascender);
  // HarfBuzz gives the descender as a negative y; it is stored as a positive distance below the
  // baseline.
  face->descent = static_cast<float>(-ext.descender);
  face->line_gap = static_cast<float>(ext.line_gap);
  // A face with no usable extents gets 80% of the em above the baseline and 20% below, e.g. 800
  // and 200 at 1000 upem.
  if (face->ascent <= 0 && face->descent <= 0) face->ascent = face->upem * 0.8f, face->descent = face->upem * 0.2f;
  // About 71.4 units at 1000 upem. It serves as the default stroke thickness and, negated, as the
  // underline's default offset below the baseline.
  const float thin = face->upem / 14.0f;
  face->underline_offset = metric(face->hb_font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -thin);
  face->underline_size = metric(face->hb_font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, thin);
  // The default strike-through sits at 30% of the ascent, e.g. 240 units for an ascent of 800.
  face->strikeout_offset = metric(face->hb_font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, face->ascent * 0.3f);
  face->strikeout_size = metric(face->hb_font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, face->underline_size);
  // Fonts may report zero or negative thicknesses; these fall back to the thin default, and
  // strike-through then to the underline's thickness.
  if (face->underline_size <= 0) face->underline_size = thin;
  if (face->strikeout_size <= 0) face->strikeout_size = face->underline_size;
  face->has_variations = hb_ot_var_has_data(face->hb_face);
  faces.emplace(key, face);
  return face;
}

// Results are cached per path string, failures included: an unreadable, empty or short-read file
// is stored as null and never read again. The lock is released during the read, so another thread
// may read the same path at once; emplace keeps whichever vector was stored first, and both
// callers return that one.
std::shared_ptr<const std::vector<std::uint8_t>> read_font_file(const std::string& path) {
  static std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files;
  {
    std::lock_guard lock(registry_mutex());
    if (auto it = files.find(path); it != files.end()) return it->second;
  }
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  // One read of the whole file: a byte-by-byte copy costs milliseconds per face at start-up.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (in) {
    const std::streamoff size = in.tellg();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    // data is set only when every byte was read, so a partial read counts as failure.
    if (size > 0 && in.read(reinterpret_cast<char*>(bytes->data()), size)) data = std::move(bytes);
  }
  std::lock_guard lock(registry_mutex());
  return files.emplace(path, data).first->second;
}

// tried is set before loading, so a face that fails to load is not retried and best_face can skip
// it. Registered bytes take precedence over a path when both are set.
const LoadedFace* FaceEntry::get() const {
  if (!tried) {
    tried = true;
    if (data) {
      loaded = load_face(data, index);
    } else if (!path.empty()) {
      loaded = load_face(read_font_file(path), index);
    }
  }
  return loaded.get();
}

// Only A to Z are folded and other bytes pass through unchanged. This is the key for
// case-insensitive family lookup.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Commas inside quotes do not split, and surrounding spaces, tabs and one pair of matching quotes
// are removed. For example `'A, B' , serif,,` gives ["A, B", "serif"].
std::vector<std::string> parse_family_list(std::string_view list) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // The condition uses <= so the text after the last comma is still parsed; i then moves past the
  // end and the loop stops.
  while (i <= list.size()) {
    std::size_t comma = i;
    char quote = 0;
    while (comma < list.size()) {
      const char c = list[comma];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ',') {
        break;
      }
      ++comma;
    }
    std::string_view item = list.substr(i, comma - i);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    // Only a matching pair is stripped; an item like `"A'` keeps its quotes.
    if (item.size() >= 2 && (item.front() == '"' || item.front() == '\'') && item.back() == item.front())
      item = item.substr(1, item.size() - 2);
    // Empty items from doubled or trailing commas are dropped.
    if (!item.empty()) out.emplace_back(item);
    i = comma + 1;
  }
  return out;
}

const Family* FontContext::Impl::find(std::string_view name) const {
  auto it = by_folded_name.find(ascii_lower(name));
  return it == by_folded_name.end() ? nullptr : &families[it->second];
}

// The first spelling seen is kept as the family's name, and later spellings that fold the same add
// to it. The reference points into families and can move when a new family is appended.
Family& FontContext::Impl::family_for(const std::string& name) {
  auto [it, added] = by_folded_name.emplace(ascii_lower(name), families.size());
  if (added) families.push_back(Family{name, {}});
  return families[it->second];
}

// A slope mismatch costs 10000, more than any weight gap. Asking for italic 700 from upright 700
// (score 10000) and italic 400 (score 300) picks italic 400. A tie keeps the earlier entry. Each
// pass either returns or marks one more entry as tried, so the loop ends.
const LoadedFace* FontContext::Impl::best_face(const Family& f, bool italic, float weight) const {
  // Slope first, then the nearest weight; no synthetic slant or bold is made. Only the chosen
  // face is read; when it does not load, the next best is chosen among the rest.
  for (;;) {
    const FaceEntry* best = nullptr;
    float best_score = 0;
    for (const FaceEntry& e : f.faces) {
      // Entries that already failed to load are left out of the scoring.
      if (e.tried && !e.loaded) continue;
      const float score = (e.italic == italic ? 0.0f : 10000.0f) + std::fabs(e.weight - weight);
      if (!best || score < best_score) best = &e, best_score = score;
    }
    if (!best) return nullptr;
    if (const LoadedFace* face = best->get()) return face;
  }
}

// The list is built once per script and stored even when empty; std::map keeps the returned
// reference valid. Names the source gives are kept only if they are known families, stored under
// the family's own spelling and without duplicates.
const std::vector<std::string>& FontContext::Impl::script_list(std::string_view script) const {
  if (auto it = script_fallbacks.find(script); it != script_fallbacks.end()) return it->second;
  std::vector<std::string> members;
  if (source) {
    for (std::string& name : source->script_families(std::string(script)))
      if (const Family* f = find(name); f && std::find(members.begin(), members.end(), f->name) == members.end())
        members.push_back(f->name);
  }
  return script_fallbacks.emplace(std::string(script), std::move(members)).first->second;
}

// Faces with no family name are dropped. Each generic list keeps the source's order but only names
// that exist as families, each once.
FontContext::FontContext(std::unique_ptr<FontSource> src) : impl_(std::make_unique<Impl>()) {
  impl_->source = std::move(src);
  FontSource* source = impl_->source.get();
  if (!source) return;
  for (SystemFace& f : source->faces()) {
    if (f.family.empty()) continue;
    FaceEntry e;
    e.path = f.path;
    e.index = f.index;
    e.italic = f.italic;
    e.weight = f.weight;
    impl_->family_for(f.family).faces.push_back(std::move(e));
  }
  for (const char* g : {"sans-serif", "serif", "monospace", "emoji"}) {
    std::vector<std::string> members;
    for (const std::string& name : source->generic_families(g))
      if (impl_->find(name) && std::find(members.begin(), members.end(), name) == members.end())
        members.push_back(name);
    impl_->generics[g] = std::move(members);
  }
}

FontContext::~FontContext() = default;

// The copy is keyed by address and size, so passing the same span again reuses the same shared
// vector and therefore load_face's cached faces. The return value lists each family that gained a
// face, once.
std::vector<std::string> FontContext::register_font(std::span<const std::uint8_t> bytes) {
  // One shared copy per distinct piece of memory, so every typesetter gives the same identity.
  static std::map<std::pair<const void*, std::size_t>, std::shared_ptr<const std::vector<std::uint8_t>>> copies;
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  {
    std::lock_guard lock(registry_mutex());
    auto& slot = copies[{bytes.data(), bytes.size()}];
    if (!slot) slot = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    data = slot;
  }
  std::vector<std::string> added;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()), static_cast<unsigned>(data->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  // The collection's face count is read from a temporary blob; each face is then loaded and cached
  // through load_face.
  const unsigned count = hb_face_count(blob);
  hb_blob_destroy(blob);
  for (unsigned i = 0; i < count; ++i) {
    auto face = load_face(data, i);
    if (!face) continue;
    std::string name;
    // The typographic family name is tried first, then the plain family name; a face with neither
    // is skipped.
    for (hb_ot_name_id_t id : {HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FONT_FAMILY}) {
      unsigned len = hb_ot_name_get_utf8(face->hb_face, id, hb_language_from_string("en", -1), nullptr, nullptr);
      if (len == 0) continue;
      // The first call returned the length without the terminator, so one more byte is allowed.
      // cap comes back as the length actually written, and the string is resized to it.
      name.resize(len + 1);
      unsigned cap = len + 1;
      hb_ot_name_get_utf8(face->hb_face, id, hb_language_from_string("en", -1), &cap, name.data());
      name.resize(cap);
      break;
    }
    if (name.empty()) continue;
    FaceEntry entry;
    entry.data = data;
    entry.index = i;
    // An italic style value above 0.5 counts as italic; the weight is taken as the font reports
    // it.
    entry.italic = hb_style_get_value(face->hb_font, HB_STYLE_TAG_ITALIC) > 0.5f;
    entry.weight = hb_style_get_value(face->hb_font, HB_STYLE_TAG_WEIGHT);
    Family& fam = impl_->family_for(name);
    // Registered faces go before the system's copies of the same family: the build's fonts win.
    fam.faces.insert(fam.faces.begin(), std::move(entry));
    if (std::find(added.begin(), added.end(), fam.name) == added.end()) added.push_back(fam.name);
  }
  return added;
}

std::vector<std::string> FontContext::family_names() const {
  std::vector<std::string> out;
  out.reserve(impl_->families.size());
  for (const Family& f : impl_->families) out.push_back(f.name);
  return out;
}

bool FontContext::has_family(std::string_view name) const { return impl_->find(name) != nullptr; }

// Returns a copy, or an empty list for a name with no generic entry.
std::vector<std::string> FontContext::generic(std::string_view name) const {
  auto it = impl_->generics.find(name);
  return it == impl_->generics.end() ? std::vector<std::string>{} : it->second;
}

// The names are stored unchecked. Names that are not families add nothing when the engine resolves
// them.
void FontContext::set_generic(std::string_view name, const std::vector<std::string>& families) {
  impl_->generics[std::string(name)] = families;
}

std::vector<std::string> FontContext::fallbacks(std::string_view script) const { return impl_->script_list(script); }

// The family is appended even if it is already listed or unknown.
void FontContext::append_fallback(std::string_view script, const std::string& family) {
  impl_->script_list(script);  // the system's own list comes first
  impl_->script_fallbacks.find(script)->second.push_back(family);
}

}  // namespace glimra_text
