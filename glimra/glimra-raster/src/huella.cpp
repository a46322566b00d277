/*
 * Computes 64-bit fingerprints of a scene2d encoding with StableHasher. huella_escena feeds one
 * hasher with every stream in a fixed order: each stream's length, its words, the resources and
 * then the counters. The renderer compares this value to skip rasterising again. huella_por_tramo
 * gives each stream its own hasher and omits the length prefixes, so a change can be traced to one
 * stream. Variant alternatives are marked by a tag (0, 1, 2) before their fields, so different
 * kinds with equal fields still hash apart.
 */
#include <bit>
#include <type_traits>
#include <variant>

#include "glimra_raster/huella.hpp"

namespace glimra_raster::huella {

using base::StableHasher;
using namespace scene2d;

namespace {

// The four channels are written as f32 in r, g, b, a order.
void hash_color(const Color& c, StableHasher& h) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
}

// Writes only the elements, with no count; callers that need stream boundaries write the size
// first.
template <class T>
void hash_words(const std::vector<T>& v, StableHasher& h) {
  for (T w : v) h.write(w);
}

void hash_transforms(const std::vector<Transform32>& v, StableHasher& h) {
  for (const Transform32& t : v) hash_transform(t, h);
}

// Tag 0 marks a Fill, followed by its enum byte. Tag 1 marks a Stroke, followed by all its fields.
void hash_style(const std::variant<Fill, Stroke>& style, StableHasher& h) {
  if (const Fill* f = std::get_if<Fill>(&style)) {
    h.write(0u);
    h.write(static_cast<std::uint8_t>(*f));
    return;
  }
  const Stroke& s = std::get<Stroke>(style);
  h.write(1u);
  h.write_f64(s.width);
  h.write(static_cast<std::uint8_t>(s.join));
  h.write(static_cast<std::uint8_t>(s.start_cap));
  h.write(static_cast<std::uint8_t>(s.end_cap));
  h.write_f64(s.miter_limit);
  // The dash count keeps the pattern apart from the offset after it: [1,2] with offset 3 hashes
  // differently from [1,2,3].
  h.write(s.dash_pattern.size());
  for (double d : s.dash_pattern) h.write_f64(d);
  h.write_f64(s.dash_offset);
}

}  // namespace

void hash_transform(const Transform32& t, StableHasher& h) {
  for (float v : t.m) h.write_f32(v);
}

// Each list is preceded by its length. Patches are tagged 0 for a ramp, 1 for a glyph run and 2
// for any other alternative, which carries the image fields.
void hash_resources(const Resources& r, StableHasher& h) {
  h.write(r.patches.size());
  for (const Patch& p : r.patches) {
    std::visit(
        [&](const auto& q) {
          using T = std::decay_t<decltype(q)>;
          if constexpr (std::is_same_v<T, RampPatch>) {
            h.write(0u);
            h.write(q.draw_data_offset);
            h.write(q.stops_begin);
            h.write(q.stops_end);
            h.write(static_cast<std::uint8_t>(q.extend));
          } else if constexpr (std::is_same_v<T, GlyphRunPatch>) {
            h.write(1u);
            h.write(q.run_index);
          } else {
            // The identity stands for the pixels, which are never read here.
            h.write(2u);
            h.write(q.draw_data_offset);
            h.write(q.image_id);
            h.write(static_cast<std::uint8_t>(q.format));
            h.write(static_cast<std::uint8_t>(q.alpha));
            h.write(q.width);
            h.write(q.height);
          }
        },
        p);
  }
  h.write(r.color_stops.size());
  for (const ColorStop& s : r.color_stops) {
    h.write_f32(s.offset);
    hash_color(s.color, h);
  }
  h.write(r.glyphs.size());
  for (const Glyph& g : r.glyphs) {
    h.write(g.id);
    h.write_f32(g.x);
    h.write_f32(g.y);
  }
  h.write(r.glyph_runs.size());
  for (const GlyphRun& run : r.glyph_runs) {
    h.write(run.font_id);  // the font's bytes count by identity
    h.write(run.face_index);
    hash_transform(run.transform, h);
    // The presence flag goes first, so a missing glyph transform and a present one never feed the
    // same bytes.
    h.write(run.glyph_transform.has_value());
    if (run.glyph_transform) hash_transform(*run.glyph_transform, h);
    h.write_f32(run.font_size);
    h.write(run.hint);
    h.write(run.glyphs_begin);
    h.write(run.glyphs_end);
    h.write(run.coords_begin);
    h.write(run.coords_end);
    hash_style(run.style, h);
    h.write(run.draw_tag_index);
    h.write(run.draw_data_offset);
  }
  h.write(r.normalized_coords.size());
  for (std::int16_t c : r.normalized_coords) h.write(c);
}

// The order of writes defines the value, so reordering them changes every fingerprint. The
// optional comes from finish, and the renderer treats an empty one as never matching its last
// frame.
std::optional<std::uint64_t> huella_escena(const Encoding& e) {
  StableHasher h;
  h.write(e.path_tags.size());
  hash_words(e.path_tags, h);
  h.write(e.path_data.size());
  hash_words(e.path_data, h);
  h.write(e.draw_tags.size());
  hash_words(e.draw_tags, h);
  h.write(e.draw_data.size());
  hash_words(e.draw_data, h);
  h.write(e.transforms.size());
  hash_transforms(e.transforms, h);
  h.write(e.styles.size());
  // Only each style's flags and width take part.
  for (const StyleWords& s : e.styles) {
    h.write(s.flags);
    h.write(s.width);
  }
  hash_resources(e.resources, h);
  const Counters& c = e.counters;
  h.write(c.paths);
  h.write(c.path_segments);
  h.write(c.clips);
  h.write(c.open_clips);
  h.write(c.flags);
  return h.finish();
}

std::optional<std::uint64_t> huella_escena(const Scene& scene) { return huella_escena(scene.encoding()); }

// Six independent hashers, one per stream, with no size prefixes. The names pair each value with
// its stream.
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const Encoding& e) {
  StableHasher tags, data, dtags, ddata, xforms, res;
  hash_words(e.path_tags, tags);
  hash_words(e.path_data, data);
  hash_words(e.draw_tags, dtags);
  hash_words(e.draw_data, ddata);
  hash_transforms(e.transforms, xforms);
  // Like every other stream, no resources at all leave the state as freshly seeded; otherwise
  // the block is fed exactly as in the whole-scene fingerprint, inner counts included.
  const Resources& r = e.resources;
  if (!r.patches.empty() || !r.color_stops.empty() || !r.glyphs.empty() || !r.glyph_runs.empty() ||
      !r.normalized_coords.empty())
    hash_resources(r, res);
  return {{{"path_tags", tags.finish()},
           {"path_data", data.finish()},
           {"draw_tags", dtags.finish()},
           {"draw_data", ddata.finish()},
           {"transforms", xforms.finish()},
           {"resources", res.finish()}}};
}

std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const Scene& scene) {
  return huella_por_tramo(scene.encoding());
}

// Each path_data word is reinterpreted bit for bit as a float, one float per word, so the output
// has the same length as the stream.
std::vector<float> coords_de_paths(const Scene& scene) {
  const auto& words = scene.encoding().path_data;
  std::vector<float> out;
  out.reserve(words.size());
  for (std::uint32_t w : words) out.push_back(std::bit_cast<float>(w));
  return out;
}

}  // namespace glimra_raster::huella
