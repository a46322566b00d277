#pragma once
// Internals of the font collection shared by the layout engine.
#include <hb.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "glimra_text/font_context.hpp"
#include "scene2d/brush.hpp"

namespace glimra_text {

// A face ready for shaping: loaded once per process and shared by every typesetter (HarfBuzz
// objects are safe to read from several threads).
struct LoadedFace {
  hb_face_t* hb_face = nullptr;
  hb_font_t* hb_font = nullptr;  // scale = units per em
  scene2d::Font font;
  float upem = 1000;
  // In font units; ascent and underline/strike-through offsets measured upwards from the baseline.
  float ascent = 0, descent = 0, line_gap = 0;
  float underline_offset = 0, underline_size = 0;
  float strikeout_offset = 0, strikeout_size = 0;
  bool has_variations = false;
  ~LoadedFace();

  bool covers(char32_t c) const {
    hb_codepoint_t g;
    return hb_font_get_nominal_glyph(hb_font, c, &g);
  }
};

struct FaceEntry {
  std::string path;                                       // system face; empty for registered data or scripted faces
  std::shared_ptr<const std::vector<std::uint8_t>> data;  // registered data
  unsigned index = 0;
  bool italic = false;
  float weight = 400;
  // Loaded on first use; null when the face has no data or does not load.
  mutable std::shared_ptr<const LoadedFace> loaded;
  mutable bool tried = false;
  const LoadedFace* get() const;
};

struct Family {
  std::string name;
  std::vector<FaceEntry> faces;
};

struct FontContext::Impl {
  std::vector<Family> families;
  std::unordered_map<std::string, std::size_t> by_folded_name;  // ASCII-lower-cased name → index
  std::map<std::string, std::vector<std::string>, std::less<>> generics;
  // Formed per script from the source on first use.
  mutable std::map<std::string, std::vector<std::string>, std::less<>> script_fallbacks;
  std::unique_ptr<FontSource> source;

  const std::vector<std::string>& script_list(std::string_view script) const;

  const Family* find(std::string_view name) const;
  Family& family_for(const std::string& name);
  // The face of the family that best matches the style; null when none has data.
  const LoadedFace* best_face(const Family& f, bool italic, float weight) const;
};

std::string ascii_lower(std::string_view s);

// One entry of a CSS font-family list: a family name (quotes removed) or a generic keyword.
std::vector<std::string> parse_family_list(std::string_view list);

// Process-wide faces by identity of their data (an embedded font, a file path) and face index.
std::shared_ptr<const LoadedFace> load_face(std::shared_ptr<const std::vector<std::uint8_t>> data, unsigned index);
std::shared_ptr<const std::vector<std::uint8_t>> read_font_file(const std::string& path);

}  // namespace glimra_text
