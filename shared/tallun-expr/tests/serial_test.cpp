#include "tallun_expr/serial.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "apoyo.hpp"

namespace tallun_expr::serial {
namespace {

using prueba::val;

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
  EXPECT_EQ(escribir(val("2.50")),
            R"({"presentacion":null,"magnitud":{"Exacta":"2.50"},"dimension":{"moneda":null,)"
            R"("m":0,"kg":0,"s":0,"A":0,"K":0,"mol":0,"cd":0,"bit":0}})");
}

TEST(Serial, OtherShapesNameWhatWasExpected) {
  struct Case {
    const char* texto;
    const char* error;
  };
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
  EXPECT_EQ(moneda_desde(Value("USD")).error().message(),
            "invalid type: string \"USD\", expected tuple struct Moneda");
  EXPECT_EQ(factor_desde(Value(true)).error().message(),
            "invalid type: boolean `true`, expected enum Factor");
  EXPECT_TRUE(moneda_desde(a_json(*Moneda::nueva("usd"))));
}

}  // namespace
}  // namespace tallun_expr::serial
