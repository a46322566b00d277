/*
 * Checks exact and approximate magnitudes: arithmetic, underflow, text forms, comparison and
 * integer extraction. Arithmetic results are shown as "=" or "≈" plus their text. A result stays
 * exact only while every operand and step is exact. Division by zero, overflow and undefined
 * results come back as errors.
 */
#include "tallun_expr/magnitud.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "apoyo.hpp"

namespace tallun_expr::magnitud {
namespace {

using prueba::ap;
using prueba::ex;

// "=12" exact, "≈12" approximate, or the error's index.
std::string mostrar(const Resultado& r) {
  // An error shows only its variant index, so success and failure compare as plain strings.
  if (!r) return "error " + std::to_string(r.error().index());
  return (r->es_exacta() ? "=" : "≈") + texto(*r);
}

TEST(Magnitud, ArithmeticKeepsExactnessWhileEveryStepIsExact) {
  struct Case {
    Resultado r;
    const char* want;
  };
  // These expectations use the variant index of ErrorTallun, so reordering its alternatives
  // changes these two strings.
  const std::string dz = "error 19", ov = "error 21";
  // 10/4 = 2.5 is exactly representable and stays exact, while 1/3 is not and becomes approximate.
  // A zero divisor is refused whether it is exact, written with trailing zeros, approximate, or
  // -0.0 under a NaN dividend. 2^-2 stays exact, while 3^-1 does not.
  const Case cases[] = {
      {suma(ex("0.1"), ex("0.2")), "=0.3"},
      {suma(ex("0.1"), ap(0.2)), "≈0.3"},
      {div(ex("1"), ex("3")), "≈0.3333333333"},
      {div(ex("2"), ex("3")), "≈0.6666666667"},
      {div(ex("10"), ex("4")), "=2.5"},
      {div(ex("5"), ex("0")), dz.c_str()},
      {div(ex("5"), ex("0.000")), dz.c_str()},
      {div(ex("5.5"), ap(0.0)), dz.c_str()},
      {div(ap(std::nan("")), ap(-0.0)), dz.c_str()},
      {resto(ex("5"), ex("0")), dz.c_str()},
      {resto(ex("-7"), ex("3")), "=-1"},
      {resto(ex("7.5"), ex("2")), "=1.5"},
      {resto(ap(-7), ex("3")), "≈-1"},
      {pow(ex("2"), ex("10")), "=1024"},
      {pow(ex("2"), ex("-2")), "=0.25"},
      {pow(ex("10"), ex("-3")), "=0.001"},
      {pow(ex("3"), ex("-1")), "≈0.3333333333"},
      {pow(ex("0"), ex("-1")), dz.c_str()},
      {pow(ex("2"), ex("0.5")), "≈1.4142135624"},
      {pow(ex("2"), ap(3.0)), "=8"},
      {pow(ex("10"), ex("30")), ov.c_str()},
      {pow(ap(10), ex("20")), "≈100000000000000000000"},
      {pow(ex("1"), ex("-2147483648")), "=1"},
      {raiz(ex("2.25")), "=1.5"},
      {raiz(ex("2")), "≈1.4142135624"},
      {raiz(ex("0")), "=0"},
      {suma(Magnitud::exacta(decimal96::Decimal::max_value()), ex("1")), ov.c_str()},
      // Exact although the products of the check exceed 128 bits.
      {div(ex("7.9228162514264337593543950335"), ex("5")), "=1.5845632502852867518708790067"},
      {raiz(ex("1.9807040628566084398385987584")), "=1.40737488355328"},
  };
  // The comparison is against rendered text, which rounds approximate values to ten decimals.
  for (const Case& c : cases) EXPECT_EQ(mostrar(c.r), c.want);

  // Undefined results name the operation that produced them, "^" or "sqrt", and a negated zero
  // counts as a negative argument to the root.
  EXPECT_EQ(pow(ex("-8"), ex("0.5")).error(), ErrorTallun(error::ResultadoIndefinido{"^"}));
  EXPECT_EQ(raiz(ex("-4")).error(), ErrorTallun(error::ResultadoIndefinido{"sqrt"}));
  EXPECT_EQ(raiz(neg(ex("0"))).error(), ErrorTallun(error::ResultadoIndefinido{"sqrt"}));
  EXPECT_EQ(raiz(ap(-1)).error(), ErrorTallun(error::ResultadoIndefinido{"sqrt"}));
}

// 1e-14 cubed is 1e-42, beyond what the decimal holds, so the product is kept approximate instead
// of becoming an exact zero. Dividing by it then gives about 1e42 rather than a division by zero.
TEST(Magnitud, AResultThatUnderflowsToZeroIsNoLongerExact) {
  const Magnitud t = ex("0.00000000000001");
  auto cubo = mult(*mult(t, t), t);
  ASSERT_TRUE(cubo);
  EXPECT_FALSE(cubo->es_exacta());
  auto r = div(ex("1"), *cubo);
  ASSERT_TRUE(r);
  // The tolerance of 1e28 on 1e42 allows a relative error of 1e-14.
  EXPECT_NEAR(a_f64(*r), 1e42, 1e28);
  // 0.1^29 = 1e-29 needs one more decimal place than 0.1^-28 = 1e28 needs digits, and only the
  // latter stays exact.
  EXPECT_FALSE(pow_entero(ex("0.1"), 29)->es_exacta());
  EXPECT_TRUE(pow_entero(ex("0.1"), -28)->es_exacta());
}

// Exact values drop trailing zeros. Approximate values print plainly when possible; 1e-12 and
// -3.5e-11 switch to four-decimal scientific form, while 2e-10 stays plain. NaN and infinities get
// their own words, and -0.0 prints as 0.
TEST(Magnitud, TextForms) {
  struct Case {
    Magnitud m;
    const char* want;
  };
  const Case cases[] = {
      {ex("2.50"), "2.5"},
      {ex("100"), "100"},
      {ex("0.0000001"), "0.0000001"},
      {neg(ex("0.00")), "0"},
      {ap(1e-12), "1.0000e-12"},
      {ap(-1e-12), "-1.0000e-12"},
      {ap(-3.5e-11), "-3.5000e-11"},
      {ap(12.0), "12"},
      {ap(-0.0), "0"},
      {ap(1e15), "1000000000000000"},
      {ap(0.1 + 0.2), "0.3"},
      {ap(std::nan("")), "NaN"},
      {ap(-INFINITY), "-inf"},
      {ap(2e-10), "0.0000000002"},
  };
  for (const Case& c : cases) EXPECT_EQ(texto(c.m), c.want);
}

// Comparing with NaN yields no ordering. entero_exacto accepts only exact values in int32 range,
// so 2147483648 and any approximate number, even a whole one, give nullopt.
TEST(Magnitud, ComparisonAndIntegers) {
  EXPECT_FALSE(comparar(ap(std::nan("")), ex("1")));
  EXPECT_EQ(*comparar(ex("1.0"), ex("1.00")), std::partial_ordering::equivalent);
  EXPECT_EQ(*comparar(ex("2"), ap(1.5)), std::partial_ordering::greater);
  EXPECT_EQ(entero_exacto(ex("3.000")), 3);
  EXPECT_EQ(entero_exacto(ap(3.5)), std::nullopt);
  EXPECT_EQ(entero_exacto(ex("2147483648")), std::nullopt);
  EXPECT_EQ(entero_exacto(ex("-2147483648")), INT32_MIN);
  EXPECT_EQ(entero_exacto(ap(-2147483647.0)), std::nullopt);
  EXPECT_EQ(a_decimal(ap(0.1))->to_string(), "0.1");
  EXPECT_FALSE(a_decimal(ap(INFINITY)));
}

}  // namespace
}  // namespace tallun_expr::magnitud
