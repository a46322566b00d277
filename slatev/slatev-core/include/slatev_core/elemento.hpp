#pragma once
// The drawing elements of the whiteboard and their document bytes.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/compact.hpp"

namespace slatev_core {

// Four bytes the board stores and copies without interpreting them.
using Color = std::array<std::uint8_t, 4>;

struct Punto {
  float x = 0;
  float y = 0;
  friend bool operator==(const Punto&, const Punto&) = default;
};

struct Trazo {
  std::vector<Punto> puntos;
  std::optional<Color> color;
  float grosor = 0;
  friend bool operator==(const Trazo&, const Trazo&) = default;
};
struct Texto {
  Punto pos;  // the corner with the smallest coordinates
  std::string texto;
  float tam = 0;
  std::optional<Color> color;
  friend bool operator==(const Texto&, const Texto&) = default;
};
struct Flecha {
  Punto desde;
  Punto hasta;
  std::optional<Color> color;
  float grosor = 0;
  friend bool operator==(const Flecha&, const Flecha&) = default;
};
struct Rectangulo {
  float x = 0;
  float y = 0;
  float ancho = 0;
  float alto = 0;
  std::optional<Color> color;
  float grosor = 0;
  std::optional<Color> relleno;
  friend bool operator==(const Rectangulo&, const Rectangulo&) = default;
};
struct Elipse {
  Punto centro;
  Punto radios;
  std::optional<Color> color;
  float grosor = 0;
  std::optional<Color> relleno;
  friend bool operator==(const Elipse&, const Elipse&) = default;
};
struct Funcion {
  std::string formula;
  float x_min = 0;
  float x_max = 0;
  Punto origen;
  float escala = 0;
  std::optional<Color> color;
  friend bool operator==(const Funcion&, const Funcion&) = default;
};

// The variant order numbers the elements in the document bytes.
using Elemento = std::variant<Trazo, Texto, Flecha, Rectangulo, Elipse, Funcion>;

// An element's identifier: the actor that made it and that actor's sequence number.
struct Id {
  std::uint64_t actor = 0;
  std::uint64_t secuencia = 0;
  friend auto operator<=>(const Id&, const Id&) = default;
};

void encode(base::compact::Writer& w, const Id& id);
bool decode(base::compact::Reader& r, Id& out);
void encode(base::compact::Writer& w, const Elemento& e);
bool decode(base::compact::Reader& r, Elemento& out);

}  // namespace slatev_core
