#pragma once
// Drawing scripts: one element per line or ';'-separated piece, a Spanish command word followed
// by points written as x,y ("trazo 0,0 10,10", "texto 10,10 hola", "funcion sin(x) -3 3 @ 100,100 20").
#include <optional>
#include <string_view>
#include <vector>

#include "slatev_core/elemento.hpp"

namespace slatev_core::guion {

// Defaults of elements made by scripts.
inline constexpr float kGrosor = 2.5f;
inline constexpr float kTam = 15.0f;
inline constexpr float kXMin = -5.0f, kXMax = 5.0f, kEscala = 30.0f;
inline constexpr Punto kOrigen{300.0f, 220.0f};

// "10,20" (each half trimmed and read as an f32), or none.
std::optional<Punto> par(std::string_view texto);
// The elements of the pieces that make one, in script order; other pieces are skipped.
std::vector<Elemento> parsear_guion(std::string_view texto);

}  // namespace slatev_core::guion
