/*
 * Tests user unit definitions and the rendering of trees back to text. Catalogo::definir rejects
 * taken symbols, malformed symbols and non-positive or offset values. Its units reach only parsers
 * and evaluators given that catalogue. Render tests check that the fewest parentheses are written,
 * for parsed trees and for hand-built ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tallun_expr/eval.hpp"
#include "tallun_expr/parse.hpp"
#include "tallun_expr/render.hpp"

namespace tallun_expr {
namespace {

// A text that does not evaluate is a fault of the test itself: stop at once instead of reading
// an absent value.
Valor v(std::string_view texto) {
  auto r = eval::calcular(texto, eval::SinVariables{});
  if (!r) {
    ADD_FAILURE() << "does not evaluate: " << texto;
    std::abort();
  }
  return *r;
}

// 36 nudo is 36 · 1852 / 3600 = 18.52 m/s, which is 66.672 km/h.
TEST(Definir, UserUnitsAndTheirChecks) {
  Catalogo cat;
  ASSERT_TRUE(cat.definir("nudo", v("1852 m / 3600 s")));
  EXPECT_TRUE(unidad::parsear_con("nudo", cat));
  EXPECT_FALSE(unidad::parsear("nudo"));
  EXPECT_EQ(valor::rotulo(*eval::calcular_con("36 nudo en km/h", eval::SinVariables{}, cat)), "≈66.672 km/h");
  ASSERT_TRUE(cat.definir("x", v("1 m")));
  // The symbol is trimmed, so " nudo " replaces the first definition in place and the count stays
  // 2.
  ASSERT_TRUE(cat.definir(" nudo ", v("2 m/s")));
  EXPECT_EQ(cat.definiciones.size(), 2u);
  EXPECT_EQ(cat.definiciones[0].simbolo, "nudo");  // replaced in place

  // The names of built-in units, prefixed units, currencies and functions are all taken. "usd" in
  // lower case and "x2" are still accepted.
  for (const char* s : {"km", "metro", "kHz", "USD", "Bs", "max", "seno"})
    EXPECT_EQ(cat.definir(s, v("1 m")).error(), ErrorTallun(error::SimboloOcupado{s})) << s;
  EXPECT_TRUE(cat.definir("usd", v("1 m")));
  EXPECT_TRUE(cat.definir("x2", v("1 m")));

  struct Case {
    const char* simbolo;
    const char* valor;
    const char* motivo;
    const char* dato;
  };
  const Case cases[] = {
      {"   ", "1", "el símbolo está vacío", ""},
      {"a b", "1", "el símbolo lleva un separador que la lengua ya usa", "a b"},
      {"m/s", "1", "el símbolo lleva un separador que la lengua ya usa", "m/s"},
      {"x^2", "1", "el símbolo lleva un separador que la lengua ya usa", "x^2"},
      {"2x", "1", "el símbolo empieza con un dígito", "2x"},
      {"t", "20 °C", "una unidad no puede definirse con una escala de temperatura", "t"},
      {"t", "0", "una unidad tiene que valer más que cero", "t"},
      {"t", "0 m - 3 m", "una unidad tiene que valer más que cero", "t"},
      {"t", "0.0 * pi", "una unidad tiene que valer un número finito mayor que cero", "t"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cat.definir(c.simbolo, v(c.valor)).error(), ErrorTallun(error::DefinicionInvalida{c.motivo, c.dato}))
        << c.simbolo;
  // A temperature given in K is accepted, unlike one given in °C.
  EXPECT_TRUE(cat.definir("tk", v("293.15 K")));

  Catalogo otro;
  // definir_texto evaluates the text without variables and stores the same unit as
  // Unidad::derivada, so a variable in the text is an error.
  ASSERT_TRUE(otro.definir_texto("nudo", "1852 m / 3600 s"));
  EXPECT_TRUE(otro.definiciones[0] == *Unidad::derivada("nudo", v("1852 m / 3600 s")));
  EXPECT_EQ(otro.definir_texto("y", "y + 1").error(), ErrorTallun(error::VariableDesconocida{"y"}));
}

TEST(Render, FewestParentheses) {
  struct Case {
    const char* texto;
    const char* escrito;
  };
  const Case cases[] = {
      {"1 + 2 * 3", "1 + 2 * 3"},
      {"(1 + 2) * 3", "(1 + 2) * 3"},
      {"2^3^2", "2^3^2"},
      {"(2^3)^2", "(2^3)^2"},
      {"7 % 3", "7 % 3"},
      {"7 %", "7%"},
      {"5 km -> m", "5 km en m"},
      {"max(a, b)", "max(a, b)"},
      {"a - (b - c)", "a - (b - c)"},
      {"a - b - c", "a - b - c"},
      {"-(a + b)", "-(a + b)"},
      {"(-x)^2", "(-x)^2"},
      {"2^-x", "2^(-x)"},
      {"--x", "--x"},
      {"a = (b = c)", "a = (b = c)"},
      {"(a + b)%", "(a + b)%"},
      {"sin()", "sin()"},
  };
  // "->" is written back as "en", a percentage is written with no space, and a negated exponent is
  // wrapped in parentheses.
  for (const Case& c : cases) EXPECT_EQ(render::render(*parse::parsear(c.texto)), c.escrito);

  // These trees are built by hand because the parser does not produce them. An En inside a sum
  // needs parentheses.
  const Expr en{ast::En{ast::Caja(Expr{ast::Variable{"x"}}), *unidad::parsear("m")}};
  const Expr suma{
      ast::Binaria{ast::OpBin::Suma, ast::Caja(en), ast::Caja(Expr{ast::Numero{Valor::puro(Magnitud::entero(1))}})}};
  EXPECT_EQ(render::render(suma), "(x en m) + 1");
  const Expr pot{ast::Binaria{ast::OpBin::Pot, ast::Caja(Expr{ast::Numero{Valor::puro(Magnitud::entero(-3))}}),
                              ast::Caja(Expr{ast::Numero{Valor::puro(Magnitud::entero(2))}})}};
  // A negative literal as the base prints without parentheses, although parsing "-3^2" gives
  // -(3^2).
  EXPECT_EQ(render::render(pot), "-3^2");
}

}  // namespace
}  // namespace tallun_expr
