/*
 * Tests parsing and evaluation from text to printed result. They cover tree-shape equivalences,
 * the position and kind of parse errors, printed results, and the depth limits of the parser and
 * tree walks. Helpers turn results into strings, so cases compare plainly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "tallun_expr/eval.hpp"
#include "tallun_expr/parse.hpp"

namespace tallun_expr {
namespace {

using eval::calcular;
using eval::SinVariables;

// On failure this gives the index of the error alternative, so a case can expect "error N" as a
// string.
std::string rot(std::string_view texto) {
  auto r = calcular(texto, SinVariables{});
  if (!r) return "error " + std::to_string(r.error().index());
  return valor::rotulo(*r);
}

// A failed parse is recorded and replaced by a placeholder variable, so the remaining comparisons
// still run.
Expr arbol(std::string_view t) {
  auto e = parse::parsear(t);
  EXPECT_TRUE(e) << t;
  return e ? *e : Expr{ast::Variable{"<error>"}};
}

TEST(Parser, Structure) {
  // Unary minus binds looser than ^, and ^ groups to the right.
  EXPECT_EQ(arbol("-3 ^ 2"), arbol("-(3^2)"));
  EXPECT_EQ(arbol("2^3^2"), arbol("2^(3^2)"));
  EXPECT_EQ(arbol("1 + 2 * 3"), arbol("1 + (2 * 3)"));
  // The connectors "a", "en", "->" and "to" build the same tree.
  EXPECT_EQ(arbol("5 km a m"), arbol("5 km en m"));
  EXPECT_EQ(arbol("5 km -> m"), arbol("5 km to m"));
  EXPECT_EQ(arbol("1.0"), arbol("1.00"));
  EXPECT_NE(arbol("x+1"), arbol("1+x"));
  EXPECT_EQ(arbol("SENO(0)"), arbol("sin(0)"));
  // "pi" is a constant number node, but "pi2" is a plain variable.
  EXPECT_TRUE(std::holds_alternative<ast::Numero>(arbol("pi").nodo));
  EXPECT_TRUE(std::holds_alternative<ast::Variable>(arbol("pi2").nodo));
  // A number with a unit folds into one number node. With a non-integer exponent, "3 m^2.5", it
  // becomes a power instead.
  EXPECT_TRUE(std::holds_alternative<ast::Numero>(arbol("3 m^2").nodo));
  EXPECT_TRUE(std::holds_alternative<ast::Numero>(arbol("9.81 m/s^2").nodo));
  // "%" before "de" is a percentage multiplied by the rest; "%" between numbers is the remainder.
  const auto pct = arbol("20 % de 150");
  const auto& mult = std::get<ast::Binaria>(pct.nodo);
  EXPECT_EQ(mult.op, ast::OpBin::Mult);
  EXPECT_EQ(std::get<ast::Unaria>(mult.izquierda->nodo).op, ast::OpUn::Porcentaje);
  EXPECT_EQ(std::get<ast::Binaria>(arbol("7 % 3").nodo).op, ast::OpBin::Mod);
  EXPECT_EQ(std::get<ast::Binaria>(arbol("3 m^2.5").nodo).op, ast::OpBin::Pot);
  EXPECT_EQ(std::get<ast::Binaria>(arbol("x m").nodo).op, ast::OpBin::Mult);
  const Expr e = arbol("x + 2 * y - x");
  // Each free variable is listed once. The size counts every node in ((x + (2 * y)) - x): two
  // sums, one product and four leaves make 7.
  EXPECT_EQ(e.variables_libres(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(e.tamano(), 7u);
  EXPECT_TRUE(arbol("sin(pi) + 1 km en m").es_constante());
  auto nan = Expr{ast::Numero{Valor::puro(Magnitud::aproximada(std::nan("")))}};
  // A NaN number node is not equal to itself.
  EXPECT_FALSE(nan == nan);
}

TEST(Parser, Errors) {
  struct Case {
    const char* texto;
    ErrorTallun error;
  };
  // Positions are byte offsets: in "10 €", the € starts at byte 3. An unclosed parenthesis reports
  // where it opened. "To" with a capital letter is not a connector.
  const Case cases[] = {
      {"2 +", error::SeEsperaba{3, "una expresión"}},
      {"", error::SeEsperaba{0, "una expresión"}},
      {"2 + )", error::SeEsperaba{4, "un número, un nombre o un paréntesis"}},
      {"5 km en", error::SeEsperaba{7, "una unidad después del conector"}},
      {"5 km To m", error::TextoSobrante{5}},
      {"2 m s", error::TextoSobrante{4}},
      {"(1 km en m)", error::ParentesisSinCerrar{0}},
      {"(1 + 2", error::ParentesisSinCerrar{0}},
      {"sin(1 2)", error::ParentesisSinCerrar{0}},
      {"foo(1)", error::FuncionDesconocida{"foo"}},
      {"pi(2)", error::FuncionDesconocida{"pi"}},
      {"10 €", error::CaracterInesperado{U'€', 3}},
  };
  for (const Case& c : cases) {
    auto r = parse::parsear(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error(), c.error) << c.texto;
  }
}

TEST(Calcular, EndToEnd) {
  struct Case {
    const char* texto;
    const char* want;
  };
  // Inexact results print ten decimals after ≈, and a true comparison prints 1.
  const Case cases[] = {
      {"2 + 3 * 4", "14"},
      {"1/3", "≈0.3333333333"},
      {"5 km + 3 m", "5.003 km"},
      {"(5 km + 3 m) en m", "5003 m"},
      {"2 km + 300 m en m", "2300 m"},
      {"50 %", "0.5"},
      {"10 % 3", "1"},
      {"20 % de 150", "30"},
      {"3 of 4", "12"},
      {"1 < 2", "1"},
      {"2 = 2.0", "1"},
      {"2 + (1 < 2)", "3"},
      {"-(3 km)", "-3 km"},
      {"60 km/h * 2 h", "≈120000 m"},
      {"sqrt(16 m^2)", "4 m"},
      {"1 h a min", "60 min"},
      {"10 USD / 4", "2.5 USD"},
      {"2^-2", "0.25"},
      {"1 + 1 + 1 + 1", "4"},
  };
  for (const Case& c : cases) EXPECT_EQ(rot(c.texto), c.want) << c.texto;

  // The unknown variable is reported, not the division by zero written after it.
  EXPECT_EQ(calcular("y + 1/0", SinVariables{}).error(), ErrorTallun(error::VariableDesconocida{"y"}));
  EXPECT_EQ(calcular("5 km en s", SinVariables{}).error().index(), 7u);
  EXPECT_EQ(calcular("2 m % 3 s", SinVariables{}).error(),
            ErrorTallun(error::DimensionesIncompatibles{Dimension::con_exponentes({1}),
                                                        Dimension::con_exponentes({0, 0, 1}), "sacar el resto entre"}));
  // When a name is bound twice, the later binding wins: x = 2, so x + 1 is 3.
  auto r = eval::Mapa{}.con("x", Valor::puro(Magnitud::entero(1))).con("x", Valor::puro(Magnitud::entero(2)));
  EXPECT_EQ(valor::rotulo(*calcular("x + 1", r)), "3");
}

std::string repetir(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Deep nesting of any kind fails with Desbordamiento instead of exhausting the stack.
TEST(Parser, DeepTextsAreRefusedWithoutExhaustingTheStack) {
  for (const char* pieza : {"(", "-", "2^", "sin("}) {
    auto r = parse::parsear(repetir(pieza, 100000) + "1");
    ASSERT_FALSE(r) << pieza;
    EXPECT_EQ(r.error(), ErrorTallun(error::Desbordamiento{})) << pieza;
  }
  EXPECT_EQ(parse::parsear("1" + repetir("+1", 100000)).error(), ErrorTallun(error::Desbordamiento{}));
  // A chain of 299 additions parses, but 2000 does not. Parentheses are accepted 256 deep and
  // refused at 257.
  EXPECT_TRUE(parse::parsear("1" + repetir("+1", 299)));
  EXPECT_EQ(parse::parsear("1" + repetir("+1", 2000)).error(), ErrorTallun(error::Desbordamiento{}));
  EXPECT_TRUE(parse::parsear(repetir("(", 256) + "1" + repetir(")", 256)));
  EXPECT_FALSE(parse::parsear(repetir("(", 257) + "1" + repetir(")", 257)));

  // The deepest accepted tree survives every walk, also on a worker thread's stack.
  const std::string hondo = "1" + repetir("+1", 1023);
  auto recorrer = [&] {
    auto e = parse::parsear(hondo);
    ASSERT_TRUE(e);
    const Expr copia = *e;
    EXPECT_TRUE(copia == *e);
    // 1024 numbers and 1023 additions make 2047 nodes.
    EXPECT_EQ(e->tamano(), 2047u);
    EXPECT_EQ(valor::rotulo(*eval::evaluar(*e, SinVariables{})), "1024");
  };
  recorrer();
  // The same walks run on a worker thread, whose stack is checked as well.
  std::thread t(recorrer);
  t.join();
  // One more addition than the deepest accepted tree is refused.
  EXPECT_FALSE(parse::parsear("1" + repetir("+1", 1024)));
}

}  // namespace
}  // namespace tallun_expr
