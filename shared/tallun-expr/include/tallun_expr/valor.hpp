#pragma once
// What the evaluator computes: a magnitude in base units, its dimension, and optionally the unit
// it is shown in.
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tallun_expr/dimension.hpp"
#include "tallun_expr/error.hpp"
#include "tallun_expr/magnitud.hpp"
#include "tallun_expr/unidad.hpp"

namespace tallun_expr::valor {

struct Valor {
  // Never a base unit, always of the value's dimension.
  std::optional<Unidad> presentacion;
  Magnitud magnitud;
  Dimension dimension;

  // A pure value without presentation unit.
  static Valor puro(const Magnitud& m) { return Valor{std::nullopt, m, Dimension{}}; }
  bool es_puro() const { return dimension.es_pura(); }
};

using Resultado = std::expected<Valor, ErrorTallun>;

// m written in unit u.
Resultado con_unidad(const Magnitud& m, Unidad u);
// The same value shown in u (ConversionImposible when the dimensions differ).
Resultado presentar_en(const Valor& v, Unidad u);
// The magnitude in the presentation unit.
magnitud::Resultado en_presentacion(const Valor& v);
bool se_muestra_exacto(const Valor& v);
magnitud::Resultado exigir_adimensional(const Valor& v, std::string_view contexto, std::uint32_t argumento);
// `operacion` is one of the fixed operation names ("sumar", "comparar", …).
std::expected<void, ErrorTallun> exigir_misma_dimension(const Valor& a, const Valor& b, std::string_view operacion);

Resultado suma(const Valor& a, const Valor& b);
Resultado resta(const Valor& a, const Valor& b);
Resultado mult(const Valor& a, const Valor& b);
Resultado div(const Valor& a, const Valor& b);
Resultado pot(const Valor& base, const Valor& exponente);
Valor neg(const Valor& v);
// Less, equal or greater (a NaN on either side fails with Desbordamiento).
std::expected<std::partial_ordering, ErrorTallun> comparar(const Valor& a, const Valor& b);

// "1.5 km", "42", "2.5 m/s"; when the value cannot be converted into its presentation unit, the
// base magnitude with base-unit symbols.
std::string texto(const Valor& v);
// The text with "≈" in front when the shown magnitude is not exact.
std::string rotulo(const Valor& v);

}  // namespace tallun_expr::valor

namespace tallun_expr {
using valor::Valor;
}  // namespace tallun_expr
