/*
 * Tests the scalar functions called by name. They cover name aliases, named constants, the numeric
 * and unit results of each function, and the error returned for bad argument counts, dimensions or
 * domains. The helpers print a result, or its error index, as a string.
 */
#include "tallun_expr/escalar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apoyo.hpp"

namespace tallun_expr::escalar {
namespace {

using prueba::dim;
using prueba::val;

valor::Resultado f(std::string_view nombre, std::vector<Valor> args) { return aplicar(nombre, args); }

std::string rot(const valor::Resultado& r) {
  if (!r) return "error " + std::to_string(r.error().index());
  return valor::rotulo(*r);
}

TEST(Escalar, CanonicalNamesAndConstants) {
  // Aliases ignore case and accents and include Spanish and English names; constants are
  // case-sensitive.
  EXPECT_EQ(nombres().size(), 25u);
  for (auto [t, c] : {std::pair{"Seno", "sin"},
                      {"RAÍZ3", "cbrt"},
                      {"Mínimo", "min"},
                      {"SIN", "sin"},
                      {"raíz", "sqrt"},
                      {"round", "redondear"},
                      {"Residuo", "mod"}})
    EXPECT_EQ(canonico(t), c) << t;
  EXPECT_FALSE(canonico("seno2"));
  EXPECT_FALSE(canonico("\xff"));
  EXPECT_TRUE(existe("round"));
  EXPECT_EQ(*constante("π")->magnitud.doble(), 3.141592653589793);
  EXPECT_EQ(*constante("tau")->magnitud.doble(), 6.283185307179586);
  EXPECT_EQ(*constante("φ")->magnitud.doble(), 1.618033988749895);
  EXPECT_FALSE(constante("Tau"));
  EXPECT_FALSE(constante("pI"));
}

TEST(Escalar, Results) {
  struct Case {
    valor::Resultado r;
    const char* want;
  };
  const Case cases[] = {
      {f("sin", {val("90", "°")}), "≈1"},
      {f("sin", {val("30", "°")}), "≈0.5"},
      {f("log", {val("100")}), "≈2"},
      {f("log", {val("8"), val("2")}), "≈3"},
      {f("ln", {val("1")}), "≈0"},
      {f("sqrt", {val("4", "m^2")}), "2 m"},
      {f("sqrt", {val("2")}), "≈1.4142135624"},
      {f("cbrt", {val("27")}), "≈3"},
      {f("abs", {val("-3", "km")}), "3 km"},
      {f("abs", {val("-10", "°C")}), "-10 °C"},
      {f("signo", {val("-10", "°C")}), "1"},
      {f("signo", {val("-0.5")}), "-1"},
      {f("signo", {Valor::puro(Magnitud::aproximada(std::nan("")))}), "0"},
      {f("piso", {val("2.7", "km")}), "2 km"},
      {f("techo", {val("-2.5")}), "-2"},
      {f("piso", {Valor::puro(Magnitud::aproximada(-2.5))}), "≈-3"},
      {f("redondear", {val("2.5")}), "2"},
      {f("redondear", {val("3.5")}), "4"},
      {f("redondear", {Valor::puro(Magnitud::aproximada(2.5))}), "≈3"},
      {f("redondear", {val("3.14159"), val("2")}), "3.14"},
      {f("redondear", {val("3.14159"), val("-1")}), "3"},
      {f("redondear", {val("3.14159"), val("1.5")}), "3"},
      {f("redondear", {Valor::puro(Magnitud::aproximada(2.5)), val("400")}), "≈2.5"},
      {f("min", {val("1", "km"), val("500", "m")}), "500 m"},
      {f("max", {val("1", "km"), val("1000", "m")}), "1 km"},
      {f("max", {val("3", "s")}), "3 s"},
      {f("mod", {val("7", "km"), val("2", "km")}), "1 km"},
      {f("mod", {val("1", "km"), val("300", "m")}), "0.1 km"},
      {f("atan2", {val("1", "m"), val("1", "m")}), "≈0.7853981634"},
  };
  for (const Case& c : cases) EXPECT_EQ(rot(c.r), c.want);
}

TEST(Escalar, Errors) {
  const Dimension M = dim({1}), S = dim({0, 0, 1});
  struct Case {
    valor::Resultado r;
    ErrorTallun e;
  };
  const Case cases[] = {
      {f("sin", {val("2", "m")}), error::SeEsperabaAdimensional{M, 1, "sin"}},
      {f("asin", {val("2")}), error::ResultadoIndefinido{"asin"}},
      {f("ln", {val("0")}), error::ResultadoIndefinido{"ln"}},
      {f("log", {val("0")}), error::ResultadoIndefinido{"log10"}},
      {f("exp", {val("1000")}), error::Desbordamiento{}},
      {f("log", {val("8"), val("1")}), error::ResultadoIndefinido{"log"}},
      {f("log", {val("1"), val("2"), val("3")}), error::NumeroDeArgumentos{"log", "1 o 2", 3}},
      {f("redondear", {val("1"), val("2"), val("3")}), error::NumeroDeArgumentos{"redondear", "1 o 2", 3}},
      {f("redondear", {val("1"), val("2", "m")}), error::SeEsperabaAdimensional{M, 2, "redondear"}},
      {f("sin", {}), error::NumeroDeArgumentos{"sin", "1", 0}},
      {f("mod", {val("1")}), error::NumeroDeArgumentos{"mod", "2", 1}},
      {f("sqrt", {val("2", "m")}), error::ExponenteNoEntero{M}},
      {f("sqrt", {val("4", "USD")}), error::ExponenteNoEntero{dim({}, "USD")}},
      {f("sqrt", {val("-4")}), error::ResultadoIndefinido{"sqrt"}},
      {f("min", {}), error::NumeroDeArgumentos{"min", "al menos 1", 0}},
      {f("min", {val("1", "m"), val("1", "s")}), error::DimensionesIncompatibles{M, S, "comparar"}},
      {f("mod", {val("5"), val("0")}), error::DivisionPorCero{}},
      {f("mod", {val("2", "m"), val("3", "s")}), error::DimensionesIncompatibles{M, S, "sacar el resto entre"}},
      {f("atan2", {val("1", "m"), val("1", "s")}), error::DimensionesIncompatibles{M, S, "comparar en atan2"}},
      {f("seno", {val("1")}), error::FuncionDesconocida{"seno"}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.r);
    EXPECT_EQ(c.r.error(), c.e);
  }
}

}  // namespace
}  // namespace tallun_expr::escalar
