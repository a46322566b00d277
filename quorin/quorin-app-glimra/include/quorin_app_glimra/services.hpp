#pragma once
// Work the application hands to parts of the program that come later: the astronomy state and
// printing. Until they exist each gives its neutral result (no state, nothing
// changed), so start-up and `update` already run their real flow.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quorin_app_glimra/estrellas_catalogo.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_model/chart.hpp"

namespace quorin_app_glimra::model {
struct Model;
}

namespace quorin_app_glimra::astroview {

// The astronomy state of the chart's moment (of now with `use_now`), none when it cannot be made.
// Runs on a background thread.
std::shared_ptr<const AstroState> compute_astro(const quorin_model::Chart& chart, bool use_now);
// The zenith's right ascension and declination in degrees (local sidereal time and latitude), the
// centre of the visible-star query.
std::pair<double, double> zenith_radec(const AstroState& state);

}  // namespace quorin_app_glimra::astroview

namespace quorin_app_glimra::print {

// Renders the print sheet to a PNG in the temporary folder and opens it: its path, or why not.
std::expected<std::filesystem::path, std::string> imprimir_carta(const model::Model& m);

}  // namespace quorin_app_glimra::print
