#pragma once
// Square glyph cells: drawing commands authored in the cell's own S × S space and painted by the
// chart canvas, so symbols and interface icons scale with the cell and share the wheel's drawing.
// Pure builders; a cell carries no message (buttons wrap it).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/palette.hpp"

namespace quorin_app_glimra::glyphs {

using AppView = glimra_compositor::View<model::Msg>;
using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;

// A view colour as a cell's drawing colour.
inline Rgba rgba(glimra_compositor::Color c) { return Rgba{c.r, c.g, c.b, c.a}; }

// The 26 single-colour interface icons; every value has a drawing.
enum class GlyphIcon : std::uint8_t {
  Add,
  Rename,
  Cut,
  Paste,
  Delete,
  Close,
  Settings,
  Star,
  Reset,
  ChevronDown,
  ChevronRight,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Mosaic,
  Tabs,
  Folder,
  Open,
  Save,
  Moon,
  Triangle,
  ZoomIn,
  ZoomOut,
  Applying,
  Separating,
};
inline constexpr std::size_t kGlyphIconCount = 26;

// Line width of a cell of side s: 0.085·s kept within 1.1 .. 3.0.
float stroke_width(float s);

// The drawings, in cell space.
std::vector<DrawCommand> icon_commands(GlyphIcon kind, float s, Rgba color);
// The reset icon's arc as SVG path data ("M 10 5 A 5 5 0 1 1 15 10" at s = 20).
std::string reset_arc_path(float s);
std::vector<DrawCommand> group_icon_commands(float s);
std::vector<DrawCommand> contact_icon_commands(float s);
std::vector<DrawCommand> chart_kind_commands(quorin_model::ChartKind kind, float s);
// "mean_node" and "ascending_node" are the north node, "descending_node" the south node.
std::string normalize_body_key(std::string_view key);
// Keys drawn as a vector symbol; every other key is a text cell.
bool body_has_symbol(std::string_view normalized_key);
// Text size of a body's text cell: 0.62·s kept within 9 .. 12.
float body_text_size(float s);

// The cell: s × s, neither growing nor shrinking, painting the commands in an s × s space.
AppView cell(std::vector<DrawCommand> commands, float s);
AppView icon_view(GlyphIcon kind, float s, Rgba color);
AppView body_view(std::string_view key, float s, Rgba color);
AppView sign_view(std::string_view key, float s, Rgba color);
AppView aspect_view_pal(std::string_view key, float s, const quorin_render::palette::Palette& palette);
AppView group_icon_view(float s);
AppView contact_icon_view(float s);
AppView chart_kind_colored(quorin_model::ChartKind kind, float s);

}  // namespace quorin_app_glimra::glyphs
