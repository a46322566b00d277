/*
 * Tests derivatives, which are written out by the textbook rules without simplification, so each
 * expected text shows every factor of the chain rule. A second test walks the deepest trees the
 * parser accepts, and their derivatives, through simplification, copying, comparison, rendering
 * and evaluation, both on the main thread and on worker threads.
 */
#include "tallun_expr/derivar.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tallun_expr/eval.hpp"
#include "tallun_expr/parse.hpp"
#include "tallun_expr/render.hpp"
#include "tallun_expr/simplificar.hpp"

namespace tallun_expr::derivar {
namespace {

std::string d(std::string_view texto, std::string_view x = "x") {
  return render::render(derivar(*parse::parsear(texto), x));
}

TEST(Derivar, TextbookRulesWrittenOut) {
  struct Case {
    const char* texto;
    const char* derivada;
  };
  // Constants, free variables other than x, max, remainders, comparisons and an empty call all
  // differentiate to 0.
  const Case cases[] = {
      {"x", "1"},
      {"y", "0"},
      {"5 km", "0"},
      {"x en m", "1"},
      {"x^2", "2 * x^(2 - 1) * 1"},
      {"2^x", "2^x * ln(2) * 1"},
      {"x^x", "x^x * (1 * ln(x) + x * 1 / x)"},
      {"sin(x)", "cos(x) * 1"},
      {"cos(x)", "-1 * (sin(x) * 1)"},
      {"log(x, 2)", "1 / (x * ln(2))"},
      {"log(2, x)", "0"},
      {"max(x, 1)", "0"},
      {"x % 3", "0"},
      {"x < 1", "0"},
      {"50 %", "0 / 100"},
      {"-x", "-1"},
      {"+x", "1"},
      {"sin()", "0"},
      {"abs(x)", "signo(x) * 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(d(c.texto), c.derivada) << c.texto;
  // Each gradient entry applies the product rule for one variable in turn.
  const auto g = gradiente(*parse::parsear("x * y"), {"x", "y"});
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(render::render(g[0]), "1 * y + x * 0");
  EXPECT_EQ(render::render(g[1]), "0 * y + x * 1");
}

std::string repetir(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void recorrer(const std::string& texto) {
  auto e = parse::parsear(texto);
  ASSERT_TRUE(e) << texto.substr(0, 20);
  EXPECT_FALSE(render::render(simplificar::simplificar(*e)).empty());
  const Expr de = derivar(*e, "x");
  {
    const Expr copia = de;
    EXPECT_TRUE(copia == de);
  }
  EXPECT_FALSE(render::render(de).empty());
  (void)eval::evaluar(de, eval::Mapa{}.con("x", Valor::puro(Magnitud::entero(1))));
  EXPECT_FALSE(render::render(simplificar::simplificar(de)).empty());
}

TEST(Derivar, DeepestAcceptedTreesStayWalkable) {
  // Each text is at a parser limit: 1023 additions, 255 powers, 255 nested calls and 300 products.
  const std::string textos[] = {"x" + repetir("+x", 1023), repetir("x^", 255) + "x",
                                repetir("sin(", 255) + "x" + repetir(")", 255), "x" + repetir("*x", 300)};
  auto todos = [&] {
    for (const std::string& t : textos) recorrer(t);
  };
  todos();
  std::thread(todos).join();
  // The deepest derivative: a quotient chain's is three times as deep as the tree (and about a
  // million nodes). Walked on a worker thread, whose default stack is no larger than the main
  // thread's.
  std::thread([&] { recorrer("x" + repetir("/x", 1023)); }).join();
}

}  // namespace
}  // namespace tallun_expr::derivar
