#pragma once
// The JSON form of the configuration and wire records. Records are objects with their field
// names as keys; the small enumerations are their id texts ("bar", "top", "dot"); a widget
// property is a plain JSON value (true, 3, 80.0, "F12"), a wire property names its variant
// ({"Int": 3}). Reading is strict: every field must be there except the texts that have named
// defaults (timezone, menu_style, dravo_key, output), and errors name the expected record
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

#define SHOLT_CORE_SERIAL(T)                                                          \
  template <>                                                                         \
  std::expected<T, base::json::Error> from_value<T>(const base::json::Value& v);      \
  void write(base::json::Writer& w, const T& value);
SHOLT_CORE_SERIAL(Config)
SHOLT_CORE_SERIAL(General)
SHOLT_CORE_SERIAL(EnergiaCfg)
SHOLT_CORE_SERIAL(UbicacionCfg)
SHOLT_CORE_SERIAL(Localidad)
SHOLT_CORE_SERIAL(Surface)
SHOLT_CORE_SERIAL(SidebarTab)
SHOLT_CORE_SERIAL(FloatingCard)
SHOLT_CORE_SERIAL(WidgetSpec)
SHOLT_CORE_SERIAL(Avisos)
SHOLT_CORE_SERIAL(ReglaAviso)
SHOLT_CORE_SERIAL(Vigilancia)
SHOLT_CORE_SERIAL(WireConfig)
SHOLT_CORE_SERIAL(WireSurface)
SHOLT_CORE_SERIAL(WireTab)
SHOLT_CORE_SERIAL(WireCard)
SHOLT_CORE_SERIAL(WireWidget)
SHOLT_CORE_SERIAL(WireProp)
SHOLT_CORE_SERIAL(progreso::EstadoTransferencia)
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
