/*
 * Checks values with units: the unit shown after arithmetic, dimension and currency errors, and
 * the fallback to base units when a value cannot be shown in its own unit. Results are compared
 * through rotulo, or by variant index on error.
 */
#include "tallun_expr/valor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "apoyo.hpp"

namespace tallun_expr::valor {
namespace {

using prueba::dim;
using prueba::ex;
using prueba::val;

std::string rot(const Resultado& r) {
  if (!r) return "error " + std::to_string(r.error().index());
  return rotulo(*r);
}

TEST(Valor, OperationsKeepThePresentationUnitOfTheRightOperand) {
  struct Case {
    Resultado r;
    const char* want;
  };
  // A sum is shown in the left operand's unit: 300 m + 2 km gives 2300 m. 10 °C + 5 °C adds in
  // kelvin, 283.15 + 278.15 = 561.3 K, shown as 288.15 °C. Dividing equal currencies leaves a pure
  // number, and products of two units fall back to SI base units such as m^2.
  const Case cases[] = {
      {suma(val("2", "km"), val("300", "m")), "2.3 km"},
      {suma(val("300", "m"), val("2", "km")), "2300 m"},
      {suma(val("10", "°C"), val("5", "°C")), "288.15 °C"},
      {suma(val("1", "km"), val("500", "m")), "1.5 km"},
      {val("25", "°C"), "25 °C"},
      {presentar_en(val("25", "°C"), *unidad::parsear("K")), "298.15 K"},
      {div(val("10", "USD"), val("4")), "2.5 USD"},
      {div(val("5", "USD"), val("5", "USD")), "1"},
      {div(val("1"), val("4", "USD")), "0.25"},
      {div(val("10", "km"), val("4")), "2.5 km"},
      {div(val("10", "km"), val("2", "h")), "≈1.3888888889 m/s"},
      {mult(val("3"), val("2", "km")), "6 km"},
      {mult(val("2", "km"), val("3")), "6 km"},
      {mult(val("2", "km"), val("3", "km")), "6000000 m^2"},
      {pot(val("2", "km"), val("2")), "4000000 m^2"},
      {pot(val("5", "USD"), val("2")), "25 USD"},
      {pot(val("2", "m"), val("0")), "1"},
      {pot(val("4"), val("0.5")), "≈2"},
      {div(val("1"), val("3")), "≈0.3333333333"},
      {div(val("1"), val("4")), "0.25"},
      {neg(val("0")), "0"},
      {neg(val("2", "km")), "-2 km"},
      {presentar_en(val("1", "km"), *unidad::parsear("m")), "1000 m"},
  };
  for (const Case& c : cases) EXPECT_EQ(rot(c.r), c.want);
  // Presenting in a base unit stores no presentation unit, and neither does a product of two
  // lengths.
  EXPECT_FALSE(presentar_en(val("1", "km"), *unidad::parsear("m"))->presentacion);
  EXPECT_FALSE(mult(val("2", "km"), val("3", "km"))->presentacion);
}

TEST(Valor, DimensionAndCurrencyErrors) {
  const Dimension M = dim({1}), S = dim({0, 0, 1}), USD = dim({}, "USD");
  struct Case {
    Resultado r;
    ErrorTallun e;
  };
  // Operand order decides which check reports. A currency on the left with a length gives
  // MonedaConDimension, but a length on the left gives DimensionesIncompatibles. Multiplying two
  // money values is refused even in the same currency, and powers of m above 127 overflow.
  const Case cases[] = {
      {suma(val("1", "m"), val("1", "s")), error::DimensionesIncompatibles{M, S, "sumar"}},
      {resta(val("1", "m"), val("1", "s")), error::DimensionesIncompatibles{M, S, "restar"}},
      {suma(val("5", "USD"), val("3", "EUR")), error::MonedasDistintas{"USD", "EUR"}},
      {mult(val("5", "USD"), val("3", "USD")), error::MonedasDistintas{"USD", "USD"}},
      {suma(val("5", "USD"), val("3", "m")), error::MonedaConDimension{M, "USD"}},
      {suma(val("3", "m"), val("5", "USD")), error::DimensionesIncompatibles{M, USD, "sumar"}},
      {suma(val("5", "USD"), val("3")), error::DimensionesIncompatibles{USD, dim({}), "sumar"}},
      {pot(val("3", "m"), val("2.5")), error::ExponenteNoEntero{M}},
      {pot(val("2"), val("3", "m")), error::ExponenteConDimension{M}},
      {pot(val("1", "m"), val("200")), error::Desbordamiento{}},
      {mult(*pot(val("1", "m"), val("100")), *pot(val("1", "m"), val("100"))), error::Desbordamiento{}},
      {presentar_en(val("1", "km"), *unidad::parsear("s")), error::ConversionImposible{M, S}},
      {div(val("1", "m"), val("0", "s")), error::DivisionPorCero{}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.r);
    EXPECT_EQ(c.r.error(), c.e);
  }
  auto nan = Valor::puro(Magnitud::aproximada(std::nan("")));
  // A NaN operand yields an overflow error instead of an unordered comparison.
  EXPECT_EQ(comparar(nan, val("1")).error(), ErrorTallun(error::Desbordamiento{}));
  EXPECT_EQ(*comparar(val("1", "km"), val("999", "m")), std::partial_ordering::greater);
  EXPECT_EQ(exigir_adimensional(val("2", "m"), "sin", 1).error(),
            ErrorTallun(error::SeEsperabaAdimensional{M, 1, "sin"}));
  // Degrees pass as dimensionless for functions like sin.
  EXPECT_TRUE(exigir_adimensional(val("90", "°"), "sin", 1));
}

// The largest decimal in metres is about 7.9e28, and in Å it would be about 7.9e38, beyond the
// decimal range. The value stays in metres, and its label is marked approximate.
TEST(Valor, AValueThatCannotBeShownInItsUnitFallsBackToBaseUnits) {
  // 7.9e28 m is representable; in Å it would be 7.9e38.
  auto v = con_unidad(Magnitud::exacta(decimal96::Decimal::max_value()), *unidad::parsear("m"));
  auto in_a = presentar_en(*v, *unidad::parsear("Å"));
  ASSERT_TRUE(in_a);
  EXPECT_FALSE(en_presentacion(*in_a));
  EXPECT_EQ(texto(*in_a), "79228162514264337593543950335 m");
  EXPECT_EQ(rotulo(*in_a), "≈79228162514264337593543950335 m");
  EXPECT_FALSE(se_muestra_exacto(*in_a));
}

}  // namespace
}  // namespace tallun_expr::valor
