#pragma once
// What the six astronomy panels share: the placeholder shown until the first state arrives, the
// heading over each table, and the fixed-width rows and number texts the tables are made of. Each
// panel's table is in its panel's file.
#include <cstdint>
#include <string>
#include <string_view>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/services/astro.hpp"
#include "quorin_app_glimra/view/tiles.hpp"

namespace quorin_app_glimra::astroview {

using AppView = glimra_compositor::View<model::Msg>;
// The tile frame the tables are built in.
using view::line;
using view::section_label;
using view::slot;
using view::tile_container;

// Shown in every astronomy panel while no state exists yet.
AppView calculando(const glimra_theme::Theme& theme);
// The state's instant, saying it is universal time, and its place, above each table.
AppView heading(const AstroState& s, const glimra_theme::Theme& theme);
// A row of a table whose columns are made of padded text: the padding lines up only in a
// fixed-width face. Otherwise the same line as every panel's.
AppView table_line(std::string text, float size, glimra_compositor::Color color);
// {:.N} right-aligned in `width` columns.
std::string fx(double v, int precision, int width = 0);
// The body's short symbol ("Sol", "Lun", …).
std::string_view abbrev(std::uint8_t body);

}  // namespace quorin_app_glimra::astroview
