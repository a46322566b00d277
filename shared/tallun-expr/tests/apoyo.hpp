#pragma once
// Small builders shared by the tests.
#include <ostream>
#include <string>

#include "tallun_expr/valor.hpp"

namespace decimal96 {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.to_string(); }
}  // namespace decimal96

namespace tallun_expr::prueba {

inline Magnitud ex(const char* t) { return Magnitud::exacta(*decimal96::Decimal::parse(t)); }
inline Magnitud ap(double x) { return Magnitud::aproximada(x); }

inline Dimension dim(std::array<std::int8_t, 8> e, const char* moneda = nullptr) {
  return Dimension::con_exponentes(e, moneda ? Moneda::nueva(moneda) : std::nullopt);
}

// A value written as number and unit text ("2", "km").
inline Valor val(const char* numero, const char* unidad = "") {
  return *valor::con_unidad(ex(numero), *unidad::parsear(unidad));
}

}  // namespace tallun_expr::prueba
