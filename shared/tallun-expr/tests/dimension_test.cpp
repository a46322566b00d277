/*
 * Tests currencies, the names and symbol forms of dimensions, dimension equality with currency,
 * and equality and alternative indexes of ErrorTallun.
 */
#include "tallun_expr/dimension.hpp"

#include <gtest/gtest.h>

#include "apoyo.hpp"
#include "tallun_expr/error.hpp"

namespace tallun_expr {
namespace {

using prueba::dim;

TEST(Moneda, NuevaAcceptsTwoToFourLetters) {
  // Codes of two to four letters are accepted without regard to case and stored in upper case.
  // Signs, punctuation and non-ASCII letters are refused.
  EXPECT_EQ(Moneda::nueva("usd"), Moneda::nueva("USD"));
  EXPECT_EQ(Moneda::nueva("usd")->codigo(), "USD");
  EXPECT_EQ(Moneda::nueva("Bs")->codigo(), "BS");
  EXPECT_EQ(Moneda::nueva("Bs")->debug(), "Moneda(BS)");
  for (const char* t : {"U", "USDOL", "U$D", "", "€", "Bs."}) EXPECT_FALSE(Moneda::nueva(t)) << t;
}

TEST(Dimension, NamesAndSymbolForms) {
  struct Case {
    Dimension d;
    const char* texto;
    const char* simbolos;
  };
  // Named dimensions print their name, and others fall back to their symbols. A denominator with
  // several factors is parenthesized, and a currency leads the symbol form.
  const Case cases[] = {
      {dim({}), "un número sin unidad", "1"},
      {dim({}, "USD"), "dinero", "USD"},
      {dim({0, -1}, "USD"), "USD/kg", "USD/kg"},
      {dim({1, 0, -1}), "velocidad", "m/s"},
      {dim({1, 1, -2}), "fuerza", "m·kg/s^2"},
      {dim({1, 1, -2}, "EUR"), "EUR·m·kg/s^2", "EUR·m·kg/s^2"},
      {dim({-1, 1, -2}), "presión", "kg/(m·s^2)"},
      {dim({2, 1, -2}), "energía", "m^2·kg/s^2"},
      {dim({0, 0, -1, 0, 0, 0, 0, 1}), "tasa de transferencia", "bit/s"},
      {dim({3, 0, -1}), "m^3/s", "m^3/s"},
      {dim({0, 0, -1, 1, -2}), "A/(s·K^2)", "A/(s·K^2)"},
      {dim({-128}), "1/m^128", "1/m^128"},
      {dim({0, -2}), "1/kg^2", "1/kg^2"},
      {dim({0, 0, 0, 0, 0, 0, 1}), "intensidad luminosa", "cd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.d.texto(), c.texto);
    EXPECT_EQ(SimbolosDimension{c.d}.texto(), c.simbolos);
  }
}

TEST(Dimension, EqualityIncludesTheCurrency) {
  EXPECT_NE(dim({1}, "USD"), dim({1}));
  EXPECT_NE(dim({1}, "USD"), dim({1}, "EUR"));
  // Because currencies are stored in upper case, "usd" and "USD" give equal dimensions.
  EXPECT_EQ(dim({1}, "usd"), dim({1}, "USD"));
}

TEST(ErrorTallun, ComparesVariantAndFields) {
  const ErrorTallun a = error::NumeroDeArgumentos{"redondear", "1 o 2", 3};
  EXPECT_EQ(a, ErrorTallun(error::NumeroDeArgumentos{"redondear", "1 o 2", 3}));
  EXPECT_NE(a, ErrorTallun(error::NumeroDeArgumentos{"redondear", "1 o 2", 2}));
  // These indexes are what the "error N" strings in other tests refer to.
  EXPECT_EQ(ErrorTallun(error::CaracterInesperado{U'€', 3}).index(), 0u);
  EXPECT_EQ(ErrorTallun(error::Desbordamiento{}).index(), 21u);
  EXPECT_EQ(ErrorTallun(error::DivisionPorCero{}), ErrorTallun(error::DivisionPorCero{}));
  EXPECT_NE(ErrorTallun(error::DivisionPorCero{}), ErrorTallun(error::Desbordamiento{}));
}

}  // namespace
}  // namespace tallun_expr
