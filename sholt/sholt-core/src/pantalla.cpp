/*
 * Maps each Pantalla value to a key, a display label and the names that identify it in text, all
 * through one table indexed by the enum's numeric value.
 */
#include <array>
#include <initializer_list>

#include "sholt_core/pantalla.hpp"

namespace sholt_core::pantalla {

namespace {
struct Row {
  std::string_view key;
  std::string_view label;
  std::array<std::string_view, 4> names;  // empty entries unused
};
// Row order must follow the Pantalla enumerators, because key and label index by the cast value.
// presets.cpp also picks screens by position; for example, index 10 is "clima".
constexpr std::array<Row, count> rows{{
    {"control", "Control", {"control", "vivo"}},
    {"ostrel", "Ostrel", {"ostrel", "flota", "fleet"}},
    {"reloj", "Reloj", {"reloj", "clock", "hora"}},
    {"red", "Red", {"red", "network", "wifi"}},
    {"volumen", "Volumen", {"volumen", "volume", "sonido", "audio"}},
    {"notificaciones", "Notificaciones", {"notificaciones", "notifications", "campana"}},
    {"portapapeles", "Portapapeles", {"portapapeles", "clipboard", "clip"}},
    {"ia", "IA", {"ia", "ai", "llm"}},
    {"dispositivos", "Dispositivos", {"dispositivos", "devices", "discos", "usb"}},
    {"bluetooth", "Bluetooth", {"bluetooth", "bt"}},
    {"clima", "Clima y cielo", {"clima", "weather", "tiempo"}},
    {"cielo", "Cielo", {"cielo", "sky", "sol", "luna"}},
    {"tressk", "Tressk", {"tressk"}},
    {"dorvik", "Dorvik", {"dorvik"}},
    {"captura", "Captura", {"captura", "capture", "screenshot"}},
    {"lusmet", "Lúsmet", {"lusmet", "lúsmet"}},
    {"sesion", "Sesión", {"sesion", "session", "power", "apagar"}},
    {"movrek", "Cuerpo", {"movrek", "pulso", "salud", "cuerpo"}},
}};
}  // namespace

// Precondition: p's numeric value is below count, since the table is indexed directly.
std::string_view key(Pantalla p) { return rows[static_cast<std::size_t>(p)].key; }
std::string_view label(Pantalla p) { return rows[static_cast<std::size_t>(p)].label; }

// Matching is exact and case-sensitive, over rows in table order and then names in row order, and
// the first hit wins. "wifi" gives index 3 (Red), while "Wifi" gives nothing. Empty text is turned
// away first, so it never meets the unused empty entries.
std::optional<Pantalla> de_kind(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::string_view n : rows[i].names)
      if (!n.empty() && n == text) return static_cast<Pantalla>(i);
  return std::nullopt;
}

}  // namespace sholt_core::pantalla
