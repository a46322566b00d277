#pragma once
// The screens a sidebar tab can open, with the texts that name them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sholt_core::pantalla {

enum class Pantalla : std::uint8_t {
  Control,
  Ostrel,
  Reloj,
  Red,
  Volumen,
  Notificaciones,
  Portapapeles,
  Ia,
  Dispositivos,
  Bluetooth,
  Clima,
  Cielo,
  Tressk,
  Dorvik,
  Captura,
  Lusmet,
  Sesion,
  Movrek,
};
inline constexpr std::size_t count = 18;

std::string_view key(Pantalla p);    // "control", "ostrel", …
std::string_view label(Pantalla p);  // "Control", "Ostrel", …
// The screen one of its accepted texts names, compared exactly.
std::optional<Pantalla> de_kind(std::string_view text);

}  // namespace sholt_core::pantalla
