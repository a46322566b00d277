/*
 * Checks the simplifier through the rendered text of its output. It folds constants, drops neutral
 * operands and collects like terms. Operations that would fail or overflow are left as they are.
 * It also checks that input trees are not modified.
 */
#include "tallun_expr/simplificar.hpp"

#include <gtest/gtest.h>

#include "tallun_expr/derivar.hpp"
#include "tallun_expr/parse.hpp"
#include "tallun_expr/render.hpp"

namespace tallun_expr::simplificar {
namespace {

// A parse failure is recorded as a test failure, and a placeholder variable lets the remaining
// checks still run.
Expr arbol(std::string_view texto) {
  auto e = parse::parsear(texto);
  EXPECT_TRUE(e) << texto;
  return e ? *e : Expr{ast::Variable{"?"}};
}

std::string s(std::string_view texto) { return render::render(simplificar(arbol(texto))); }

TEST(Simplificar, FoldsDropsNeutralsAndCollects) {
  struct Case {
    const char* texto;
    const char* simple;
  };
  // "2 * (3 * x)" alone is kept, but collected as 7 * x once summed with x. Adding two
  // coefficients of 7e28 would overflow the decimal. So x + 7e28·x + 7e28·x merges only the first
  // pair into 70000000000000000000000000001 * x.
  const Case cases[] = {
      {"2 + 3", "5"},
      {"1 < 2", "1"},
      {"2 >= 3", "0"},
      {"7 % 3", "1"},
      {"2 * x + 3 * x", "5 * x"},
      {"x + x", "2 * x"},
      {"x - x", "0"},
      {"x + 1 + x", "2 * x + 1"},
      {"3 - x", "3 - x"},
      {"x - 3 * x", "-2 * x"},
      {"x - 2 * y + x / 4", "1.25 * x - 2 * y"},
      {"2 * (3 * x) + x", "7 * x"},
      {"2 * (3 * x)", "2 * (3 * x)"},
      {"-(x + y) + x", "-y"},
      {"x * 1", "x"},
      {"1 * x", "x"},
      {"x / 1", "x"},
      {"x^1", "x"},
      {"0 + x", "x"},
      {"x - 0", "x"},
      {"--x", "x"},
      {"+x", "x"},
      {"0 - x", "-x"},
      {"-1 * x", "-x"},
      {"x * -1", "-x"},
      {"0 * x", "0"},
      {"x * 0", "0"},
      {"0 / x", "0"},
      {"x / x", "1"},
      {"x^0", "1"},
      {"0^0", "1"},
      {"1^x", "1"},
      {"50 %", "0.5"},
      {"x %", "x%"},
      {"3 km en m", "3000 m"},
      {"(3 s) en m", "3 s en m"},
      {"(x * 1) en m", "x en m"},
      {"sin(0 + x)", "sin(x)"},
      {"sin(0)", "sin(0)"},
      {"max(1, 2)", "max(1, 2)"},
      // Operations that fail stay, and no rule or collection may turn them into a result.
      {"1 / 0", "1 / 0"},
      {"0 / 0", "0 / 0"},
      {"0 / (0 m)", "0 / 0 m"},
      {"(x + 1) / (0 * x)", "(x + 1) / 0"},
      {"x + y / 0", "x + y / 0"},
      {"x + 70000000000000000000000000000 * (70000000000000000000000000000 * y)",
       "x + 70000000000000000000000000000 * (70000000000000000000000000000 * y)"},
      {"2 m + 3 s", "2 m + 3 s"},
      {"x + 70000000000000000000000000000 * x + 70000000000000000000000000000 * x",
       "70000000000000000000000000001 * x + 70000000000000000000000000000 * x"},
  };
  for (const Case& c : cases) EXPECT_EQ(s(c.texto), c.simple) << c.texto;
}

// Folding a sum of lengths yields one literal in kilometres. A zero difference becomes the plain
// number 0, with no unit.
TEST(Simplificar, LiteralResultsKeepTheirUnitUnlessZero) {
  const Expr suma = simplificar(arbol("2 km + 300 m"));
  const auto* n = std::get_if<ast::Numero>(&suma.nodo);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(valor::texto(n->valor), "2.3 km");

  const Expr cero = simplificar(arbol("5 m - 5 m"));
  EXPECT_TRUE(cero == arbol("0"));
  // The pure 0 has no dimension left.
  EXPECT_TRUE(std::get<ast::Numero>(cero.nodo).valor.es_puro());
}

// The derivative comes out already simplified after one pass, with 3·3 folded to 9 and the
// exponent reduced to 2.
TEST(Simplificar, DerivativeOfASquareInOnePass) {
  EXPECT_EQ(render::render(simplificar(derivar::derivar(arbol("x^2"), "x"))), "2 * x");
  EXPECT_EQ(render::render(simplificar(derivar::derivar(arbol("3 * x^3 + sin(x)"), "x"))), "9 * x^2 + cos(x)");
}

// The copy is taken before simplifying, so any in-place change to e would make them differ.
TEST(Simplificar, InputIsLeftUnchanged) {
  const Expr e = arbol("x + 1 + x - -x");
  const Expr copia = e;
  (void)simplificar(e);
  EXPECT_TRUE(e == copia);
}

}  // namespace
}  // namespace tallun_expr::simplificar
