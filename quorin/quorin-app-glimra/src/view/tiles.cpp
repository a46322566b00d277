/*
 * Shared helpers for the dock tiles. Longitudes map to a sign index, key, colour and
 * degree-in-sign text, and natal_bodies and body_lons collect natal glyphs and longitudes from the
 * render model. The view builders make fixed-size flex rows and cells that never shrink, with grow
 * turning a fixed height into a minimum. asp_rows_sorted merges natal and topocentric aspect
 * summaries per body pair and aspect, then orders the rows by orb.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using glyphs::rgba;
using quorin_render::draw::Rgba;

// Entry i covers longitudes from 30·i up to 30·i + 30 degrees.
constexpr std::array<std::string_view, 12> kSigns = {"aries",       "taurus",    "gemini",   "cancer",
                                                     "leo",         "virgo",     "libra",    "scorpio",
                                                     "sagittarius", "capricorn", "aquarius", "pisces"};

}  // namespace

// fmod keeps the sign of lon, so −10 becomes 350 and index 11, and a NaN or infinite lon gives 0.
// The % 12 catches a tiny negative that reaches 360 once 360 is added: −1e−14 gives floor 12, then
// 0.
std::size_t sign_index(double lon) {
  double r = std::fmod(lon, 360.0);
  if (r < 0) r += 360.0;
  if (!std::isfinite(r)) return 0;
  return static_cast<std::size_t>(std::floor(r / 30.0)) % 12;
}

std::string_view sign_key(double lon) { return kSigns[sign_index(lon)]; }

// Quantises each channel of the dark palette's sign colour to 8 bits: 0.5 → 127.5 → 128 → 128/255
// ≈ 0.502.
Color sign_color(double lon) {
  const Rgba c = quorin_render::palette::Palette::dark().sign(sign_key(lon));
  const auto q = [](float x) {
    const float v = std::round(std::clamp(x, 0.0f, 1.0f) * 255.0f);
    return std::min(v, 255.0f) / 255.0f;
  };
  return Color{q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Degrees and rounded minutes within the sign, with degrees padded to two places. 45.5 gives
// "15°30'" and 5.25 gives " 5°15'".
std::string degree_text(double lon) {
  double r = std::fmod(lon, 30.0);
  if (r < 0) r += 30.0;
  if (!std::isfinite(r)) r = 0;
  const auto s = static_cast<long>(std::round(std::abs(r) * 60.0));
  return fmt::format("{:>2}°{:02}'", s / 60, s % 60);
}

// Counts characters by skipping UTF-8 continuation bytes and cuts before character n + 1, adding
// "…" only if text was dropped. "añob" with n = 2 gives "añ…", and text of n characters or fewer
// comes back whole.
std::string recortar(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of the character before
    if (count == n) return std::string(text.substr(0, i)) + "…";
    ++count;
  }
  return std::string(text);
}

// Gives a pair the same key whichever order its bodies come in.
std::pair<std::string, std::string> sorted_pair(std::string_view a, std::string_view b) {
  // string_view compares bytes as unsigned chars, a proper prefix first.
  if (a <= b) return {std::string(a), std::string(b)};
  return {std::string(b), std::string(a)};
}

// The pointers point into r.layers and stay valid only while r is alive and its layers unchanged.
std::vector<const quorin_render::Glyph*> natal_bodies(const quorin_render::RenderModel& r) {
  std::vector<const quorin_render::Glyph*> out;
  for (const auto& l : r.layers)
    if (l.name == "natal" && l.kind == quorin_render::LayerKind::Bodies)
      for (const auto& g : l.glyphs) out.push_back(&g);
  return out;
}

// A repeated glyph key keeps the last longitude, and asc and mc are added only when no natal glyph
// already uses that key. The transparent comparator allows lookup by string_view.
std::map<std::string, float, std::less<>> body_lons(const quorin_render::RenderModel& r) {
  std::map<std::string, float, std::less<>> out;
  for (const auto* g : natal_bodies(r)) out[g->key] = g->lon;
  out.try_emplace("asc", r.asc);
  out.try_emplace("mc", r.mc);
  return out;
}

AppView tile_container(std::vector<AppView> children) {
  AppView v;
  auto& s = v.style();
  s.flex_direction = FlexDirection::Column;
  s.size.width = Dimension::percent(100);
  s.min_size = {Dimension::length(0), Dimension::length(0)};
  s.padding = {Dimension::length(12), Dimension::length(12), Dimension::length(8), Dimension::length(10)};
  s.gap.height = Dimension::length(3);
  s.flex_shrink = 0;
  v.children(std::move(children));
  return v;
}

AppView section_label(std::string text, const glimra_theme::Theme& theme) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::percent(100), Dimension::length(16)};
  s.margin.top = Dimension::length(6);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  v.child(AppView{}.text_aligned(std::move(text), 11, slot(theme, 15), 0));
  return v;
}

AppView line(std::string text, float size, Color color) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::percent(100), Dimension::length(size + 4)};
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  v.child(AppView{}.text_aligned(std::move(text), size, color, 0));
  return v;
}

AppView txt_cell(std::string text, float width, float size, Color color, std::uint8_t align) {
  AppView v = AppView{}.text_aligned(std::move(text), size, color, align);
  v.style().size.width = Dimension::length(width);
  v.style().flex_shrink = 0;
  return v;
}

// 24 × 24, the height of tile_box_graph's rows; a background also rounds the corners by 2.
AppView box_cell(std::optional<AppView> content, std::optional<Color> background) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::length(24), Dimension::length(24)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.flex_shrink = 0;
  if (content) v.child(std::move(*content));
  if (background) v.background(*background).radius(2);
  return v;
}

AppView cells_row(std::vector<AppView> cells) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::percent(100), Dimension::length(20)};
  s.gap.width = Dimension::length(3);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  v.children(std::move(cells));
  return v;
}

AppView body_sign(std::string_view key, std::optional<float> lon, const glimra_theme::Theme& theme) {
  AppView v;
  auto& s = v.style();
  s.size = {Dimension::length(34), Dimension::length(20)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.flex_shrink = 0;
  v.child(glyphs::body_view(key, 16, rgba(slot(theme, 9))));
  // The sign glyph appears only when a longitude is given.
  if (lon) v.child(glyphs::sign_view(sign_key(*lon), 14, rgba(sign_color(*lon))));
  return v;
}

AppView hint_tile(std::string text, const glimra_theme::Theme& theme) {
  AppView l = line(std::move(text), 12, slot(theme, 10));
  std::vector<AppView> kids;
  kids.push_back(std::move(l));
  return tile_container(std::move(kids));
}

// Moves the set height into the minimum height and makes the height auto, so the view keeps at
// least that height but can grow with its content.
AppView grow(AppView v) {
  auto& s = v.style();
  s.min_size.height = s.size.height;
  s.size.height = Dimension::auto_();
  return v;
}

// The given height replaces line()'s size + 4 before it becomes the minimum.
AppView sized_line(std::string text, float size, float height, Color color) {
  AppView l = line(std::move(text), size, color);
  l.style().size.height = Dimension::length(height);
  return grow(std::move(l));
}

AppView text_line(std::string text, float size, Color color) { return grow(line(std::move(text), size, color)); }

// Natal orb first, then topocentric; a row with neither sorts last at 99.
double AspRow::sort_key() const { return natal_orb ? *natal_orb : topo_orb ? *topo_orb : 99.0; }

// 1 − key/8 clamped to [0.15, 1]: orb 2 gives 0.75, while orb 7.5 or no orb gives 0.15.
double AspRow::strength() const { return std::min(std::max(1.0 - sort_key() / 8.0, 0.15), 1.0); }

std::vector<AspRow> asp_rows_sorted(const std::vector<quorin_render::AspectSummary>& rows) {
  // An ordered map gives the byte-order tie-break for rows of equal orb.
  std::map<std::tuple<std::string, std::string, std::string>, AspRow> merged;
  for (const auto& s : rows) {
    const bool natal = s.layer == "natal";
    if (!natal && s.layer != "topocentric") continue;
    auto [a, b] = sorted_pair(s.body_a, s.body_b);
    // The key includes the aspect, so one pair with two aspects makes two rows. The tuple copies a
    // and b, which is why moving them into the row below is fine.
    auto [it, fresh] = merged.try_emplace({a, b, s.aspect});
    AspRow& r = it->second;
    if (fresh) {
      r.a = std::move(a);
      r.b = std::move(b);
      r.aspect = s.aspect;
    }
    if (natal) {
      r.natal_orb = s.orb;
      // 1 when applying, 0 when not, 2 when the summary leaves it unset; topocentric summaries
      // never touch it.
      r.applying = s.applying ? (*s.applying ? 1 : 0) : 2;
    } else {
      r.topo_orb = s.orb;
    }
  }
  std::vector<AspRow> out;
  out.reserve(merged.size());
  for (auto& [k, r] : merged) out.push_back(std::move(r));
  std::stable_sort(out.begin(), out.end(),
                   [](const AspRow& x, const AspRow& y) { return x.sort_key() < y.sort_key(); });
  return out;
}

}  // namespace quorin_app_glimra::view
