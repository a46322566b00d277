/*
 * Checks JSON serialisation of values and expression trees. Writing, then reading, then writing
 * again must reproduce the same text. Malformed input must give a message naming the expected
 * shape with its line and column. The reader's nesting limit refuses trees deeper than it allows.
 */
#include "tallun_expr/serial.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "apoyo.hpp"
#include "tallun_expr/derivar.hpp"
#include "tallun_expr/parse.hpp"

namespace tallun_expr::serial {
namespace {

using prueba::val;

// Each value is compared after the round trip by label, dimension and presentation unit. A second
// write must match the first byte for byte.
TEST(Serial, ValuesRoundTripWithTheirUnitAndScale) {
  for (const Valor& v : {val("2.50", "km/h"), val("25", "°C"), val("10", "USD"), val("42"),
                         Valor::puro(Magnitud::aproximada(0.1)), val("1", "°")}) {
    const std::string t = escribir(v);
    auto back = leer_valor(t);
    ASSERT_TRUE(back) << t << "\n" << back.error().display();
    EXPECT_EQ(valor::rotulo(*back), valor::rotulo(v));
    EXPECT_EQ(back->dimension, v.dimension);
    EXPECT_EQ(back->presentacion.has_value(), v.presentacion.has_value());
    if (v.presentacion) {
      EXPECT_TRUE(*back->presentacion == *v.presentacion);
    }
    EXPECT_EQ(escribir(*back), t);
  }
  // An exact magnitude is stored as its decimal string, keeping the trailing zero of "2.50". The
  // dimension is an object with the currency followed by eight exponents, nine fields in all.
  EXPECT_EQ(escribir(val("2.50")), R"({"presentacion":null,"magnitud":{"Exacta":"2.50"},"dimension":{"moneda":null,)"
                                   R"("m":0,"kg":0,"s":0,"A":0,"K":0,"mol":0,"cd":0,"bit":0}})");
}

TEST(Serial, OtherShapesNameWhatWasExpected) {
  struct Case {
    const char* texto;
    const char* error;
  };
  // Each message names the expected type and points at the first offending character, for example
  // column 33 where the integer 7 replaces a Magnitud.
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected struct Valor at line 1 column 1"},
      {R"({"presentacion":null,"magnitud":7,"dimension":null})",
       "invalid type: integer `7`, expected enum Magnitud at line 1 column 33"},
      {R"({"presentacion":null,"magnitud":{"Exacta":"1"},"dimension":[]})",
       "invalid length 0, expected struct Dimension with 9 elements at line 1 column 61"},
      {R"({"presentacion":{"Propia":1},"magnitud":{"Exacta":"1"}})",
       "invalid type: integer `1`, expected struct variant EnDisco::Propia at line 1 column 27"},
  };
  for (const Case& c : cases) {
    auto r = leer_valor(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error().display(), c.error);
  }
  // A currency is not accepted as a bare string. One made with Moneda::nueva and written by a_json
  // must read back.
  EXPECT_EQ(moneda_desde(Value("USD")).error().message(), "invalid type: string \"USD\", expected tuple struct Moneda");
  EXPECT_EQ(factor_desde(Value(true)).error().message(), "invalid type: boolean `true`, expected enum Factor");
  EXPECT_TRUE(moneda_desde(a_json(*Moneda::nueva("usd"))));
}

// Trees are compared structurally after reading, and the text must be stable across a second
// write.
TEST(Serial, TreesRoundTrip) {
  for (const char* texto :
       {"2 km + 300 m en m", "-x * +y^2 % 3", "20 % de 150", "1.50 <= x", "max(x; 2 USD) / sin()", "3 m^2 en cm^2"}) {
    auto e = parse::parsear(texto);
    ASSERT_TRUE(e) << texto;
    const std::string t = escribir(*e);
    auto back = leer_expr(t);
    ASSERT_TRUE(back) << t << "\n" << back.error().display();
    EXPECT_TRUE(*back == *e) << t;
    EXPECT_EQ(escribir(*back), t);
  }
  // A tree node is an object keyed by its variant name, with the variant's fields in a JSON array.
  EXPECT_EQ(escribir(*parse::parsear("-x + f")),
            R"({"Binaria":["Suma",{"Unaria":["Menos",{"Variable":"x"}]},{"Variable":"f"}]})");
}

TEST(Serial, TreeShapesAndDepthAreChecked) {
  struct Case {
    const char* texto;
    const char* error;
  };
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected enum Expr at line 1 column 1"},
      {R"({"Suma":1})",
       "unknown variant `Suma`, expected one of `Numero`, `Variable`, `Unaria`, `Binaria`, "
       "`Llamada`, `En` at line 1 column 7"},
      {R"({"Binaria":["Suma",{"Variable":"x"}]})",
       "invalid length 2, expected tuple variant Expr::Binaria with 3 elements at line 1 column 36"},
      {R"({"Unaria":{"Menos":{"Variable":"x"}}})",
       "invalid type: map, expected tuple variant Expr::Unaria at line 1 column 10"},
      {R"({"Binaria":[5,{"Variable":"x"},{"Variable":"x"}]})",
       "invalid type: integer `5`, expected enum OpBin at line 1 column 13"},
      {R"({"Unaria":["Suma",{"Variable":"x"}]})",
       "unknown variant `Suma`, expected one of `Menos`, `Mas`, `Porcentaje` at line 1 column 17"},
      {R"({"En":[{"Variable":"x"},"m"]})", "unknown variant `m`, expected `Propia` at line 1 column 27"},
      {R"({"Llamada":["sin",[],1]})", "trailing characters at line 1 column 22"},
  };
  for (const Case& c : cases) {
    auto r = leer_expr(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error().display(), c.error);
  }
  // A tree deeper than the JSON reader nests is written, and refused on reading.
  std::string hondo = "x";
  for (int i = 0; i < 100; ++i) hondo += "*x";
  auto e = parse::parsear(hondo);
  auto r = leer_expr(escribir(derivar::derivar(*e, "x")));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "recursion limit exceeded");
}

}  // namespace
}  // namespace tallun_expr::serial
