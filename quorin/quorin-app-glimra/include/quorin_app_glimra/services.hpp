#pragma once
// Work the application hands to a part of the program that comes later: printing. Until it
// exists it gives its neutral result (an error, nothing changed), so start-up and `update`
// already run their real flow.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quorin_app_glimra/astroview/astroview.hpp"
#include "quorin_app_glimra/estrellas_catalogo.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_model/chart.hpp"

namespace quorin_app_glimra::model {
struct Model;
}

namespace quorin_app_glimra::print {

// Renders the print sheet to a PNG in the temporary folder and opens it: its path, or why not.
std::expected<std::filesystem::path, std::string> imprimir_carta(const model::Model& m);

}  // namespace quorin_app_glimra::print
