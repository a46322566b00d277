#include "quorin_app_glimra/services.hpp"

#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::astroview {

// Defined with the astronomy panels; nothing can hold one yet.
struct AstroState {};

std::shared_ptr<const AstroState> compute_astro(const quorin_model::Chart&, bool) { return nullptr; }
std::pair<double, double> zenith_radec(const AstroState&) { return {0.0, 0.0}; }

}  // namespace quorin_app_glimra::astroview

namespace quorin_app_glimra::print {

std::expected<std::filesystem::path, std::string> imprimir_carta(const model::Model&) {
  return std::unexpected(std::string("la hoja de impresión aún no está disponible"));
}

}  // namespace quorin_app_glimra::print
