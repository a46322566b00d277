#pragma once
// Boxes, centres, hit tests and moved or recoloured copies of elements, all in f32.
#include <optional>

#include "slatev_core/elemento.hpp"

namespace slatev_core::geom {

// x and y are the corner with the smallest coordinates.
struct Caja {
  float x = 0;
  float y = 0;
  float ancho = 0;
  float alto = 0;
  friend bool operator==(const Caja&, const Caja&) = default;
};

Caja caja(const Elemento& e);
Punto centro(const Elemento& e);
// Strokes and arrows by the distance to their segments, everything else by its box.
bool contiene(const Elemento& e, float x, float y, float tol);
Elemento trasladar(const Elemento& e, float dx, float dy);
// For rectangles and ellipses the stroke colour; the fill is kept.
Elemento recolorear(const Elemento& e, std::optional<Color> color);

}  // namespace slatev_core::geom
