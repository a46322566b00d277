#pragma once
// The built-in functions (with their Spanish and English aliases) and the constants π, τ, φ.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tallun_expr/valor.hpp"

namespace tallun_expr::escalar {

// The 25 canonical names in table order.
const std::array<std::string_view, 25>& nombres();
// The canonical name of a spelling in any letter case ("RAÍZ3" → "cbrt"), or none.
std::optional<std::string_view> canonico(std::string_view nombre);
bool existe(std::string_view nombre);
// "pi", "PI", "Pi", "π", "tau", "τ", "phi", "φ" (case-sensitive): approximate and pure.
std::optional<Valor> constante(std::string_view nombre);
// Applies a canonical function to evaluated arguments.
valor::Resultado aplicar(std::string_view nombre, std::span<const Valor> argumentos);

}  // namespace tallun_expr::escalar
