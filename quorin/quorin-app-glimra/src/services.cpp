/*
 * Printing a chart from the model never yields a path: every call returns an error message
 * instead.
 */
#include "quorin_app_glimra/services.hpp"

#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::print {

std::expected<std::filesystem::path, std::string> imprimir_carta(const model::Model&) {
  return std::unexpected(std::string("la hoja de impresión aún no está disponible"));
}

}  // namespace quorin_app_glimra::print
