#pragma once
// What the tool panels' tiles and the print sheet build with: pure views over the active chart's
// render model, rebuilt every frame, attaching no message. The frame, the small cells rows are made
// of, and the rules the tiles share (sign of a longitude, sign colour, degree text, ordered pairs,
// cutting, the merged aspect rows). Each panel's own tile lives in its panel's file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::view {

using AppView = glimra_compositor::View<model::Msg>;
using glimra_compositor::Color;

// ---------------------------------------------------------------- shared rules
// Sign index 0..11 of a longitude (any real value) and its key.
std::size_t sign_index(double lon);
std::string_view sign_key(double lon);
// The dark chart palette's colour of the longitude's sign, quantised to 8 bits per channel.
Color sign_color(double lon);
// Position inside the sign: " 5°07'"; 29°59.7' reads "30°00'" and stays in its sign.
std::string degree_text(double lon);
// At most n characters (code points), "…" appended when cut.
std::string recortar(std::string_view text, std::size_t n);
// Both keys, the byte-wise smaller first.
std::pair<std::string, std::string> sorted_pair(std::string_view a, std::string_view b);
// Natal body glyphs: glyphs of every "natal" layer of kind bodies, in order.
std::vector<const quorin_render::Glyph*> natal_bodies(const quorin_render::RenderModel& r);
// Body key → longitude, with "asc" and "mc" added when missing.
std::map<std::string, float, std::less<>> body_lons(const quorin_render::RenderModel& r);

// ---------------------------------------------------------------- frame and cells
AppView tile_container(std::vector<AppView> children);
AppView section_label(std::string text, const glimra_theme::Theme& theme);
AppView line(std::string text, float size, Color color);
AppView txt_cell(std::string text, float width, float size, Color color, std::uint8_t align);
AppView box_cell(std::optional<AppView> content, std::optional<Color> background);
AppView cells_row(std::vector<AppView> cells);
AppView body_sign(std::string_view key, std::optional<float> lon, const glimra_theme::Theme& theme);
// A tile holding one muted line: what a tile says while it has nothing to list.
AppView hint_tile(std::string text, const glimra_theme::Theme& theme);
// A line of running text: its height is a floor, so a text that wraps in a narrow dock pushes the
// next line down instead of painting over it. `grow` turns any fixed-height row into one.
AppView grow(AppView v);
AppView text_line(std::string text, float size, Color color);
AppView sized_line(std::string text, float size, float height, Color color);

// ---------------------------------------------------------------- aspect rows (panel and print sheet)
struct AspRow {
  std::optional<double> natal_orb;
  std::optional<double> topo_orb;
  std::string a;
  std::string b;
  std::string aspect;
  std::uint8_t applying = 2;  // 0 separating, 1 applying, 2 unknown
  double sort_key() const;
  double strength() const;  // 0.15 .. 1
  bool strong() const { return strength() > 0.55; }
  friend bool operator==(const AspRow&, const AspRow&) = default;
};
// Natal and topocentric rows merged per (pair, aspect), by ascending orb; ties by (a, b, aspect).
std::vector<AspRow> asp_rows_sorted(const std::vector<quorin_render::AspectSummary>& rows);

}  // namespace quorin_app_glimra::view
