#pragma once
// The print sheet: one white page of the active chart (wheel in the print palette, birth data,
// angles and a two-column aspect grid) shown in the chart area under a print button, and the
// same page on its own for printing. Pure view builders; the page always uses the "Print" theme.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::view {

using PrintView = glimra_compositor::View<model::Msg>;

// Most aspect rows the page holds (17 per column).
inline constexpr std::size_t kPrintMaxAspects = 34;

// An angle or orb as degrees and minutes: whole degrees right-aligned in two places, minutes in
// two digits (" 0°00'", "29°30'"; 0.9999 gives " 1°00'").
std::string print_dm_text(double degrees);
// The angle's position inside its sign ("aries" … "pisces" by index 0 … 11); NaN gives index 0.
std::size_t print_sign_index(double angle);
std::string print_in_sign_text(double angle);
// "UTC-5", "UTC+5.5", "UTC+0".
std::string print_utc_offset(std::int32_t offset_minutes);
// "1990-06-21 12:00 UTC-5".
std::string print_date_line(const quorin_model::StoredBirthData& b);
// "12.0464°S · 77.0427°W".
std::string print_coords_line(double lat, double lon);
// Rows on the left and right column for n rows (n capped at 34).
std::pair<std::size_t, std::size_t> print_columns(std::size_t n);
// Swatch alpha of a row of that strength.
float print_swatch_alpha(double strength);

// The page's blocks; `theme` is the "Print" theme record.
PrintView print_birth_block(const model::Model& m, const glimra_theme::Theme& theme);
PrintView print_angles_block(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);
PrintView tile_aspectos_print(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);
PrintView print_body_sign(std::string_view key, std::optional<float> lon, const glimra_theme::Theme& theme);
// Height of the aspect grid: 15 per left-column row.
float print_aspects_h(const quorin_render::RenderModel& r);

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::chrome::impresion {

// Page size: 600 wide, at least 776 high.
inline constexpr float kPageWidth = 600, kPageMinHeight = 776;

// Scroll content height of the sheet: the page's, at least 776.
float print_content_h(const quorin_render::RenderModel& r);
// Viewport of the sheet for a window of that height: what the bars leave, at least 80.
float print_viewport_h(float window_height);
// The page with a margin of 10 on either side: where the chart area is narrower, the sheet
// scrolls sideways.
inline constexpr float kSheetWidth = kPageWidth + 20;
// What the sheet's scroll and the update use: heights as above, the viewport as measured on the
// last paint (the estimate before); sideways the sheet's width and the measured width (the
// sheet's own before the first paint, so nothing scrolls).
struct PrintExtent {
  float content = 0, viewport = 0, content_w = kSheetWidth, viewport_w = kSheetWidth;
};
PrintExtent print_extent(const model::Model& m);

// The sheet as the chart area shows it: print button above the scrolled page.
glimra_compositor::View<model::Msg> print_view(const model::Model& m, const glimra_theme::Theme& theme);
// The page alone, in print colours.
glimra_compositor::View<model::Msg> print_page_content(const model::Model& m);

}  // namespace quorin_app_glimra::chrome::impresion
