/*
 * Tests the script reader, the formula compiler, the element geometry and the Slatev board. Script
 * lines become elements or nothing, formulas accept only x, hit tests follow segments or boxes,
 * and board edits land on the undo stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "slatev_core/formula.hpp"
#include "slatev_core/geom.hpp"
#include "slatev_core/guion.hpp"
#include "slatev_core/slatev.hpp"

namespace slatev_core {
namespace {

using geom::Caja;

TEST(Guion, LinesMakeElementsOrNothing) {
  struct Case {
    const char* guion;
    std::size_t n;
  };
  // A malformed script line adds nothing instead of failing the whole parse. Every script here
  // must yield zero elements, including an empty script and one made only of separators.
  const Case nada[] = {{"trazo 0,0", 0},
                       {"texto 10,10", 0},
                       {"texto 10,10 \"\"", 0},
                       {"flecha 0,0", 0},
                       {"flecha 0,0 1,1 2,2", 0},
                       {"rect 0,0", 0},
                       {"funcion x 3 1", 0},
                       {"funcion y", 0},
                       {"funcion 3m*x", 0},
                       {"trazo", 0},
                       {"dibujo 0,0 1,1", 0},
                       {"trazo 0, 0 1, 1", 0},
                       {"funcion x nan", 0},
                       {"", 0},
                       {" ;\n; ", 0}};
  for (const Case& c : nada) EXPECT_EQ(guion::parsear_guion(c.guion).size(), c.n) << c.guion;

  // Command names ignore case, ';' ends a statement, and runs of spaces between tokens are
  // tolerated. Quoted text keeps its inner space. A trazo defaults to width 2.5 and a texto to
  // size 15.
  const auto dos = guion::parsear_guion("TRAZO 0,0 5,5; texto 10,10  \"hola mundo\" ");
  ASSERT_EQ(dos.size(), 2u);
  EXPECT_EQ(std::get<Trazo>(dos[0]).grosor, 2.5f);
  EXPECT_EQ(std::get<Trazo>(dos[0]).puntos.size(), 2u);
  EXPECT_EQ(std::get<Texto>(dos[1]), (Texto{{10, 10}, "hola mundo", 15, std::nullopt}));

  // "->" and "→" are interchangeable separators between the arrow's two points.
  EXPECT_EQ(guion::parsear_guion("flecha 0,0 -> 5,5"), guion::parsear_guion("Flecha 0,0 → 5,5"));
  // A mangled command name is rejected. A tab also separates tokens, and numbers take a sign, an
  // exponent or inf.
  EXPECT_EQ(guion::parsear_guion("ÍNEA 0,0 1,1").size(), 0u);
  EXPECT_EQ(guion::parsear_guion("LÍNEA\t+1,-2e1 inf,3").size(), 1u);
  EXPECT_EQ(geom::caja(guion::parsear_guion("rect 10,20 100,50")[0]), (Caja{10, 20, 100, 50}));
  // A círculo at centre 100,100 with radii 30,30 boxes to 100-30 = 70 on each axis and 2·30 = 60
  // across.
  EXPECT_EQ(geom::caja(guion::parsear_guion("CÍRCULO 100,100 30,30")[0]), (Caja{70, 70, 60, 60}));

  const auto f = guion::parsear_guion("funcion sin(x)");
  ASSERT_EQ(f.size(), 1u);
  // A bare funcion takes the range -5 to 5, origin 300,220 and scale 30.
  EXPECT_EQ(std::get<Funcion>(f[0]), (Funcion{"sin(x)", -5, 5, {300, 220}, 30, std::nullopt}));
  EXPECT_EQ(geom::caja(f[0]), (Caja{138, 140, 324, 160}));
  // "gráfica" is accepted as a funcion. The given range and "@ 10,10" origin are kept, but the
  // scale 0.5 is stored as 1.
  const auto g = guion::parsear_guion("gráfica x^2 -1 2 @ 10,10 0.5");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(std::get<Funcion>(g[0]), (Funcion{"x^2", -1, 2, {10, 10}, 1, std::nullopt}));
  // An unreadable point after @ does not reject the line, and the number that follows still
  // becomes the scale.
  EXPECT_EQ(std::get<Funcion>(guion::parsear_guion("funcion x @ nada 7")[0]).escala, 7);

  // par trims spaces around both numbers and the comma, and needs a comma with a number on each
  // side.
  EXPECT_EQ(guion::par(" 1 , 2 "), (Punto{1, 2}));
  EXPECT_FALSE(guion::par("1 2"));
  EXPECT_FALSE(guion::par("1,"));
}

TEST(Formula, OnlyXAndNoUnits) {
  auto f = formula::Formula::compilar("x^2");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->eval(3), 9.0f);
  // Division by zero gives NaN rather than an error, and 1e10^4 overflows float to infinity.
  EXPECT_TRUE(std::isnan(formula::Formula::compilar("1/x")->eval(0)));
  EXPECT_TRUE(std::isinf(formula::Formula::compilar("x^4")->eval(1e10f)));
  EXPECT_EQ(formula::Formula::compilar("pi + sin(0)")->eval(0), static_cast<float>(M_PI));
  for (const char* t : {"y", "x + X", "3 m * x", "x en m", "5 USD", "2 +"})
    EXPECT_FALSE(formula::Formula::compilar(t)) << t;
  // Nesting 100000 parentheses deep must be refused by compilar, not evaluated.
  std::string hondo(100000, '(');
  hondo += 'x';
  hondo.append(100000, ')');
  EXPECT_FALSE(formula::Formula::compilar(hondo));
}

TEST(Geom, HitsFollowSegmentsOrBoxes) {
  const Elemento t = Texto{{0, 0}, "año!", 10, std::nullopt};
  EXPECT_EQ(geom::caja(t), (Caja{0, 0, 22, 12.5f}));
  // Box edges count as inside, so the far corner hits with zero tolerance.
  EXPECT_TRUE(geom::contiene(t, 22, 12.5f, 0));
  EXPECT_FALSE(geom::contiene(t, 23, 0, 0.5f));

  const Elemento punto = Trazo{{{5, 5}}, std::nullopt, 2};
  // A one-point stroke of width 2 hits within half its width: 6 is 1 away and hits, 6.5 is 1.5
  // away and misses.
  EXPECT_TRUE(geom::contiene(punto, 6, 5, 0));
  EXPECT_FALSE(geom::contiene(punto, 6.5f, 5, 0));

  const Elemento vacio = Trazo{{}, std::nullopt, 2};
  EXPECT_EQ(geom::caja(vacio), (Caja{0, 0, 0, 0}));
  EXPECT_FALSE(geom::contiene(vacio, 0, 0, 100));

  const Elemento codo = Trazo{{{0, 0}, {10, 0}, {10, 10}}, std::nullopt, 2};
  // The box grows by half the width on every side: -1 and 10+1 give 12.
  EXPECT_EQ(geom::caja(codo), (Caja{-1, -1, 12, 12}));
  EXPECT_TRUE(geom::contiene(codo, 11, 5, 0));
  // (5,5) lies inside the box but 5 from both segments, so it misses.
  EXPECT_FALSE(geom::contiene(codo, 5, 5, 0));
  EXPECT_FALSE(geom::contiene(codo, NAN, 0, 0));

  const Elemento flecha = Flecha{{0, 0}, {10, 0}, std::nullopt, 2};
  // (12,0) is 2 past the end, within half-width 1 plus tolerance 1, while (5,3) is 3 away.
  EXPECT_TRUE(geom::contiene(flecha, 12, 0, 1));
  EXPECT_FALSE(geom::contiene(flecha, 5, 3, 1));
  EXPECT_EQ(geom::centro(flecha), (Punto{5, 0}));

  const Elemento r = Rectangulo{0, 0, 4, 4, Color{1, 1, 1, 1}, 1, Color{2, 2, 2, 2}};
  const auto movido = std::get<Rectangulo>(geom::trasladar(r, 1, -1));
  EXPECT_EQ(movido, (Rectangulo{1, -1, 4, 4, Color{1, 1, 1, 1}, 1, Color{2, 2, 2, 2}}));
  EXPECT_EQ(std::get<Rectangulo>(geom::recolorear(r, std::nullopt)),
            (Rectangulo{0, 0, 4, 4, std::nullopt, 1, Color{2, 2, 2, 2}}));
}

TEST(Pizarra, ScriptsMovesAndHits) {
  Slatev s = Slatev::desde_doc(1, Doc{});
  EXPECT_EQ(s.agregar_guion("rect 0,0 10,10\nrect 5,5 10,10; nada"), 2u);
  EXPECT_EQ(s.pila_deshacer().size(), 2u);
  // At (7,7) both rectangles overlap, and the later one wins.
  EXPECT_EQ(s.elemento_en(7, 7, 0), (Id{1, 2}));
  EXPECT_EQ(s.elemento_en(1, 1, 0), (Id{1, 1}));
  EXPECT_FALSE(s.elemento_en(50, 50, 0));

  s.mover({1, 1}, 100, 0);
  EXPECT_EQ(std::get<Rectangulo>(*s.doc().get({1, 1})).x, 100);
  EXPECT_EQ(s.pila_deshacer().size(), 3u);
  ASSERT_TRUE(s.borrar({1, 1}));
  const auto reloj = s.reloj();
  // Moving a deleted or unknown id changes neither the clock nor the undo stack.
  s.mover({1, 1}, 1, 1);
  s.mover({9, 9}, 1, 1);
  EXPECT_EQ(s.reloj(), reloj);
  EXPECT_EQ(s.pila_deshacer().size(), 4u);
}

}  // namespace
}  // namespace slatev_core
