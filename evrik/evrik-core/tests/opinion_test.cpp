/*
 * Uses gtest to check opinion construction, fusion, discounting and JSON against worked numbers
 * and exact error text. Each expected fusion value can be traced by hand through the formulas in
 * opinion.cpp. The last test also round-trips an Implicacion record and checks the type-error
 * messages for AsercionId and DocId.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "evrik_core/asercion.hpp"
#include "evrik_core/opinion.hpp"

using evrik_core::Opinion;

namespace {

// A tolerance of 5e-5 covers float rounding in the four-digit expected values, such as 0.6667.
void expect_near4(const Opinion& o, float b, float d, float u, float a, const char* what) {
  EXPECT_NEAR(o.b, b, 5e-5f) << what;
  EXPECT_NEAR(o.d, d, 5e-5f) << what;
  EXPECT_NEAR(o.u, u, 5e-5f) << what;
  EXPECT_NEAR(o.a, a, 5e-5f) << what;
}

// Uses value(), so an invalid input throws std::bad_expected_access and fails the test instead of
// producing a default opinion.
Opinion op(float b, float d, float u, float a) { return Opinion::nueva(b, d, u, a).value(); }

}  // namespace

TEST(Opinion, ConstructionChecksRangeThenSum) {
  // u = 0.00005 puts the sum within 1e-4 of 1, so nueva accepts it, and the components are
  // compared exactly.
  const Opinion kept = op(0.5f, 0.5f, 0.00005f, 0.5f);
  EXPECT_EQ(kept, (Opinion{0.5f, 0.5f, 0.00005f, 0.5f}));  // not renormalised

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float b, d, u, a;
    const char* display;
    const char* debug;
  };
  // The 1.2 case has a bad sum too, but the range error wins. NaN is reported as a range error,
  // and a zero sum displays as "0" but appears as "0.0" in debug output.
  const Case cases[] = {
      {0.5f, 0.5f, 0.1f, 0.5f, "opinion no normalizada: b+d+u = 1.1 (esperado 1.0 ± ε)", "OpinionNoNormalizada(1.1)"},
      {1.2f, 0, 0, 0.5f, "confianza fuera de rango [0,1]: 1.2", "ConfianzaFueraDeRango(1.2)"},  // range before sum
      {0.2f, 0.3f, 0.5f, 1.5f, "confianza fuera de rango [0,1]: 1.5", "ConfianzaFueraDeRango(1.5)"},
      {0.5f, -0.0001f, 0.5f, 0.5f, "confianza fuera de rango [0,1]: -0.0001", "ConfianzaFueraDeRango(-0.0001)"},
      {0.5f, 0.5f, nan, 0.5f, "confianza fuera de rango [0,1]: NaN", "ConfianzaFueraDeRango(NaN)"},
      {0.0f, 0.0f, 0.0f, 0.5f, "opinion no normalizada: b+d+u = 0 (esperado 1.0 ± ε)", "OpinionNoNormalizada(0.0)"},
  };
  for (const Case& c : cases) {
    const auto r = Opinion::nueva(c.b, c.d, c.u, c.a);
    ASSERT_FALSE(r.has_value()) << c.display;
    EXPECT_EQ(r.error().display(), c.display);
    EXPECT_EQ(r.error().debug(), c.debug);
  }
  EXPECT_EQ(Opinion::vacua(0.3f).value(), (Opinion{0, 0, 1, 0.3f}));
  // display shows 2 without ".0", because only debug_f32 adds the suffix.
  EXPECT_EQ(Opinion::vacua(2.0f).error().display(), "confianza fuera de rango [0,1]: 2");
}

TEST(Opinion, Fusion) {
  expect_near4(Opinion::fusionar(op(0.6f, 0.2f, 0.2f, 0.5f), op(0.6f, 0.2f, 0.2f, 0.5f)), 0.6667f, 0.2222f, 0.1111f,
               0.5f, "self");
  // Both uncertainties are 0, so k = 0 and the dogmatic branch averages to (0.5, 0.5) and
  // renormalises by m = 1.
  expect_near4(Opinion::fusionar(op(1, 0, 0, 0.5f), op(0, 1, 0, 0.5f)), 0.5f, 0.5f, 0, 0.5f, "dogmatic");
  // With y.u = 1, k = 0.2 + 1 − 0.2 = 1, so b = 0.8 and u = 0.2 pass through unchanged, and a =
  // (0.2 + 0.6) / 2 = 0.4.
  expect_near4(Opinion::fusionar(op(0.8f, 0, 0.2f, 0.2f), op(0, 0, 1, 0.6f)), 0.8f, 0, 0.2f, 0.4f, "vacuous");
  // Two dogmatic opinions with neither belief nor disbelief: vacuous.
  EXPECT_EQ(Opinion::fusionar(Opinion{0, 0, 0, 0.2f}, Opinion{0, 0, 0, 0.4f}), (Opinion{0, 0, 1, 0.3f}));
  // With the vacuous opinion, b, d and u come back unchanged.
  const Opinion x = op(0.3f, 0.1f, 0.6f, 0.9f);
  const Opinion f = Opinion::fusionar(x, Opinion::vacua(0.1f).value());
  EXPECT_FLOAT_EQ(f.b, x.b);
  EXPECT_FLOAT_EQ(f.d, x.d);
  EXPECT_FLOAT_EQ(f.u, x.u);
  // The base rate is (0.9 + 0.1) / 2, even though b, d and u are untouched.
  EXPECT_FLOAT_EQ(f.a, 0.5f);
}

TEST(Opinion, FusingManyIsALeftFold) {
  EXPECT_EQ(Opinion::fusionar_muchas({}), (Opinion{0, 0, 1, 0.5f}));
  const Opinion list[] = {op(0.2f, 0, 0.8f, 0), op(0.1f, 0.1f, 0.8f, 1), op(0, 0.5f, 0.5f, 1)};
  const Opinion fold = Opinion::fusionar(Opinion::fusionar(list[0], list[1]), list[2]);
  EXPECT_EQ(Opinion::fusionar_muchas(list), fold);
  EXPECT_FLOAT_EQ(fold.a, 0.75f);  // a running pairwise mean, not 2/3
  // A single-element span returns that element without calling fusionar.
  EXPECT_EQ(Opinion::fusionar_muchas(std::span(list, 1)), list[0]);
}

TEST(Opinion, Discount) {
  const Opinion x = op(0.6f, 0.2f, 0.2f, 0.3f);
  // t = 0 moves all mass into uncertainty but keeps the base rate 0.3.
  EXPECT_EQ(Opinion::descontar(x, 0), (Opinion{0, 0, 1, 0.3f}));
  EXPECT_EQ(Opinion::descontar(x, -1), (Opinion{0, 0, 1, 0.3f}));
  EXPECT_EQ(Opinion::descontar(x, 2), Opinion::descontar(x, 1));
  EXPECT_EQ(Opinion::descontar(x, 1), x);
  expect_near4(Opinion::descontar(x, 0.5f), 0.3f, 0.1f, 0.6f, 0.3f, "half");
}

TEST(Opinion, JsonAndRecords) {
  base::json::Writer w;
  op(0.6f, 0.2f, 0.2f, 0.5f).write_json(w);
  EXPECT_EQ(w.text(), R"({"b":0.6,"d":0.2,"u":0.2,"a":0.5})");
  EXPECT_EQ(base::json::read_text(w.text(), Opinion::read_json).value(), op(0.6f, 0.2f, 0.2f, 0.5f));
  // The array form is checked against the field count, and the message comes from StructReader.
  EXPECT_EQ(base::json::read_text("[]", Opinion::read_json).error().message(),
            "invalid length 0, expected struct Opinion with 4 elements");
  EXPECT_EQ(base::json::read_text("1", Opinion::read_json).error().message(),
            "invalid type: integer `1`, expected struct Opinion");

  const evrik_core::Implicacion imp{evrik_core::AsercionId::nuevo(),
                                    evrik_core::AsercionId::nuevo(),
                                    evrik_core::ClaseNli::Contradiccion,
                                    {0.1f, 0.8f, 0.1f}};
  base::json::Writer wi;
  imp.write_json(wi);
  EXPECT_EQ(base::json::read_text(wi.text(), evrik_core::Implicacion::read_json).value(), imp);
  EXPECT_EQ(base::json::read_text("1", evrik_core::AsercionId::read_json).error().message(),
            "invalid type: integer `1`, expected tuple struct AsercionId");
  // Id64 rejects non-numbers using the type name from its tag's kEsperado.
  EXPECT_EQ(base::json::read_text("\"x\"", evrik_core::DocId::read_json).error().message(),
            "invalid type: string \"x\", expected tuple struct DocId");
  // Each call to nuevo creates a new ULID, so two calls compare unequal.
  EXPECT_NE(evrik_core::AsercionId::nuevo(), evrik_core::AsercionId::nuevo());
}
