#pragma once
// The JSON form of the configuration and wire records. Records are objects with their field
// names as keys; the small enumerations are their id texts ("bar", "top", "dot"); a widget
// property is a plain JSON value (true, 3, 80.0, "F12"), a wire property names its variant
// ({"Int": 3}); a property of a kind no widget holds is left out of both. Reading is strict: every field must be there
// except the texts that have named defaults (timezone, menu_style, dravo_key, output), and errors name the expected
// record
// ("struct Surface", "enum WireProp").
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "sholt_core/config.hpp"
#include "sholt_core/progreso.hpp"
#include "sholt_core/wire.hpp"

namespace sholt_core {

template <class T>
std::expected<T, base::json::Error> from_value(const base::json::Value& v);

// Every type with a JSON form, as X(type).
// clang-format off: one type a line (the formatter does not settle on a layout for this list)
#define SHOLT_CORE_SERIAL_TYPES(X) \
  X(Config)                        \
  X(General)                       \
  X(EnergiaCfg)                    \
  X(UbicacionCfg)                  \
  X(Localidad)                     \
  X(Surface)                       \
  X(SidebarTab)                    \
  X(FloatingCard)                  \
  X(WidgetSpec)                    \
  X(Avisos)                        \
  X(ReglaAviso)                    \
  X(Vigilancia)                    \
  X(WireConfig)                    \
  X(WireSurface)                   \
  X(WireTab)                       \
  X(WireCard)                      \
  X(WireWidget)                    \
  X(WireProp)                      \
  X(progreso::EstadoTransferencia)
// clang-format on

#define SHOLT_CORE_SERIAL(T)                                                     \
  template <>                                                                    \
  std::expected<T, base::json::Error> from_value<T>(const base::json::Value& v); \
  void write(base::json::Writer& w, const T& value);
SHOLT_CORE_SERIAL_TYPES(SHOLT_CORE_SERIAL)
#undef SHOLT_CORE_SERIAL

template <class T>
std::expected<T, base::json::Error> from_json(std::string_view text) {
  return base::json::read_text(text, [](const base::json::Value& v) { return from_value<T>(v); });
}

// Written whole, pretty-printed with a two-space indent.
template <class T>
std::string to_json(const T& value) {
  base::json::Writer w(2);
  write(w, value);
  return w.take();
}

}  // namespace sholt_core
