/*
 * Checks the unit catalogue and unit lookup, which goes through the table, then prefixes, then
 * currencies. Also checks parsing of compound unit texts, conversion to and from base units,
 * factor equality, and user definitions. Expected factors are compared as "numerator/denominator"
 * text after normalising, and dimensions are built with dim.
 */
#include "tallun_expr/unidad.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "apoyo.hpp"

namespace tallun_expr::unidad {
namespace {

using decimal96::Decimal;
using prueba::dim;
using prueba::ex;

// Dereferences without checking, so only valid literals may be passed.
Decimal d(const char* t) { return *Decimal::parse(t); }

// The factor as "n/d" of normalised decimals, or "≈x".
std::string factor(const Unidad& u) {
  if (const Exacto* e = u.factor.exacto())
    return e->numerador.normalize().to_string() + "/" + e->denominador.normalize().to_string();
  return "≈" + std::to_string(*u.factor.aproximado());
}

// The 209 spellings map onto 59 canonical symbols. 150 of them differ from their canonical form,
// and "bs" adds one more remapping outside the table, for 151.
TEST(TablaDeUnidades, KnowsExactly209TextsAnd151Remappings) {
  const auto textos = textos_del_catalogo();
  EXPECT_EQ(textos.size(), 209u);
  std::set<std::string_view> canonicos;
  int remapeados = 0;
  for (std::string_view t : textos) {
    ASSERT_TRUE(catalogo(t)) << t;
    const std::string_view c = canonico(t);
    canonicos.insert(c);
    if (c != t) ++remapeados;
    // Every spelling has exactly the definition of its canonical symbol.
    EXPECT_TRUE(catalogo(c)->factor == catalogo(t)->factor) << t;
    EXPECT_EQ(catalogo(c)->dimension, catalogo(t)->dimension) << t;
  }
  EXPECT_EQ(canonicos.size(), 59u);
  EXPECT_EQ(canonico("bs"), "Bs");
  EXPECT_EQ(remapeados + 1, 151);  // "bs" is a currency text, outside the table
  // canonico returns an unknown text unchanged, as "xyz" shows.
  for (auto [t, c] : {std::pair{"kilómetros", "km"},
                      {"Cal", "kcal"},
                      {"mmHg", "torr"},
                      {"deg", "°"},
                      {"xyz", "xyz"},
                      {"C", "°C"},
                      {"hr", "h"}})
    EXPECT_EQ(canonico(t), c) << t;
  // Lookups are case and spelling sensitive, so "Kilómetros" and "metre" are not in the catalogue.
  for (const char* t : {"Kilómetros", "milímetros", "Kib", "usd", "metre"}) EXPECT_FALSE(catalogo(t)) << t;
}

// Exact factors are checked as divided values. ft = 12 in, mi = 5280 ft, oz = lb/16, and ly =
// 365.25 · 86400 · 299792458. torr keeps atm over 760 undivided.
TEST(TablaDeUnidades, ExactDefinitionsHold) {
  auto valor = [](const char* t) {
    const Unidad u = *buscar(t);
    return *u.factor.exacto()->numerador.checked_div(u.factor.exacto()->denominador);
  };
  EXPECT_EQ(valor("ft"), *valor("in").checked_mul(d("12")));
  EXPECT_EQ(valor("mi"), *valor("ft").checked_mul(d("5280")));
  EXPECT_EQ(valor("oz"), *valor("lb").checked_div(d("16")));
  EXPECT_EQ(valor("ly"), *d("365.25").checked_mul(d("86400"))->checked_mul(d("299792458")));
  const Unidad u = *buscar("torr");
  const Exacto& torr = *u.factor.exacto();
  EXPECT_EQ(torr.numerador, valor("atm"));
  EXPECT_EQ(torr.denominador, d("760"));
  EXPECT_EQ(*buscar("°")->factor.aproximado(), 0.017453292519943295);
}

// Prefixes combine with symbols and with spelled names such as "kmetro", and "um" serves as an
// alternative micro prefix. Byte units are counted in bits, so MB is 8000000. Prefixes are refused
// on some units and on currencies, and currency codes are case sensitive.
TEST(Buscar, TableThenPrefixesThenCurrencies) {
  struct Case {
    const char* texto;
    const char* simbolo;  // nullptr: unknown
    const char* factor;
    Dimension dimension;
  };
  // Judging by the cases, dim's positions are 0 m, 1 kg, 2 s, 4 K, 5 mol, 6 cd, 7 bit, with an
  // optional currency code.
  const Dimension M = dim({1}), BIT = dim({0, 0, 0, 0, 0, 0, 0, 1}), S = dim({0, 0, 1});
  const Case cases[] = {
      {"metros", "m", "1/1", M},
      {"kilómetros", "km", "1000/1", M},
      {"dam", "dam", "10/1", M},
      {"Ym", "Ym", "1000000000000000000000000/1", M},
      {"Mm", "Mm", "1000000/1", M},
      {"µm", "µm", "0.000001/1", M},
      {"um", "um", "0.000001/1", M},
      {"kmetro", "kmetro", "1000/1", M},
      {"MB", "MB", "8000000/1", BIT},
      {"kB", "kB", "8000/1", BIT},
      {"KiB", "KiB", "8192/1", BIT},
      {"ms", "ms", "0.001/1", S},
      {"min", "min", "60/1", S},
      {"cd", "cd", "1/1", dim({0, 0, 0, 0, 0, 0, 1})},
      {"mmol", "mmol", "0.001/1", dim({0, 0, 0, 0, 0, 1})},
      {"kHz", "kHz", "1000/1", dim({0, 0, -1})},
      {"mn", "mn", "1852/1", M},
      {"al", "al", "9460730472580800/1", M},
      {"Bs", "Bs", "1/1", dim({}, "BS")},
      {"bs", "bs", "1/1", dim({}, "BS")},
      {"USD", "USD", "1/1", dim({}, "USD")},
      {"Kib", nullptr, "", {}},
      {"kC", nullptr, "", {}},
      {"kUSD", nullptr, "", {}},
      {"usd", nullptr, "", {}},
  };
  for (const Case& c : cases) {
    auto u = buscar(c.texto);
    if (!c.simbolo) {
      EXPECT_FALSE(u) << c.texto;
      continue;
    }
    ASSERT_TRUE(u) << c.texto;
    EXPECT_EQ(u->simbolo, c.simbolo);
    EXPECT_EQ(factor(*u), c.factor) << c.texto;
    EXPECT_EQ(u->dimension, c.dimension) << c.texto;
  }
  // The spelling "C" resolves to Celsius, which carries an offset of 273.15 besides its factor.
  EXPECT_EQ(buscar("C")->desplazamiento, d("273.15"));
}

TEST(Parsear, UnitTexts) {
  struct Case {
    const char* texto;
    const char* simbolo;
    const char* factor;
    Dimension dimension;
  };
  // The symbol keeps the text as written, only trimmed. A "/" applies to every following factor,
  // so J/kg·K divides by K, and "m s" joins into ms, a millisecond. km^-1 inverts the factor to
  // 1/1000, and rpm is 1/60.
  const Case cases[] = {
      {"", "", "1/1", dim({})},
      {"   ", "", "1/1", dim({})},
      {"km/h", "km/h", "1000/3600", dim({1, 0, -1})},
      {"km / h", "km / h", "1000/3600", dim({1, 0, -1})},
      {"kg·m^2/s^2", "kg·m^2/s^2", "1/1", dim({2, 1, -2})},
      {"kg*m^2/s^2", "kg*m^2/s^2", "1/1", dim({2, 1, -2})},
      {"kg⋅m^2/s^2", "kg⋅m^2/s^2", "1/1", dim({2, 1, -2})},
      {"J/kg·K", "J/kg·K", "1/1", dim({2, 0, -2, 0, -1})},
      {"m/s/s", "m/s/s", "1/1", dim({1, 0, -2})},
      {"m s", "ms", "0.001/1", dim({0, 0, 1})},
      {"/s", "/s", "1/1", dim({0, 0, -1})},
      {"m^x", "m^x", "1/1", dim({})},
      {"m^", "m^", "1/1", dim({})},
      {"m^2^3", "m^2^3", "1/1", dim({})},
      {"m ^2", "m ^2", "1/1", dim({2})},
      {"m^ 2", "m^ 2", "1/1", dim({2})},
      {"m^127", "m^127", "1/1", dim({127})},
      {"km^-1", "km^-1", "1/1000", dim({-1})},
      {"USD/kg", "USD/kg", "1/1", dim({0, -1}, "USD")},
      {"USD·EUR", "USD·EUR", "1/1", dim({}, "USD")},
      {"USD^0·EUR", "USD^0·EUR", "1/1", dim({}, "EUR")},
      {"°C", "°C", "1/1", dim({0, 0, 0, 0, 1})},
      {"rpm", "rpm", "1/60", dim({0, 0, -1})},
      {"rad^2000000000", "rad^2000000000", "1/1", dim({})},
      {"/rad^-2147483648", "/rad^-2147483648", "1/1", dim({})},
  };
  for (const Case& c : cases) {
    auto u = parsear(c.texto);
    ASSERT_TRUE(u) << c.texto;
    EXPECT_EQ(u->simbolo, c.simbolo);
    EXPECT_EQ(factor(*u), c.factor) << c.texto;
    EXPECT_EQ(u->dimension, c.dimension) << c.texto;
  }
  // Only factor-one units without a currency count as base, so g, km and USD do not.
  EXPECT_TRUE(parsear("")->es_base());
  EXPECT_TRUE(parsear("m")->es_base());
  EXPECT_TRUE(parsear("kg")->es_base());
  EXPECT_FALSE(parsear("g")->es_base());
  EXPECT_FALSE(parsear("km")->es_base());
  EXPECT_FALSE(parsear("USD")->es_base());
  // Huge exponents of a dimensionless unit with a factor other than 1 end as a double.
  EXPECT_TRUE(parsear("krad^2000000000")->factor.aproximado());
}

// Units with an offset, like °C, are refused inside compounds or powers, with the canonical name
// in the message. Exponents beyond 127, summed or single, overflow. Invalid UTF-8 appears in the
// message as U+FFFD.
TEST(Parsear, Errors) {
  struct Case {
    const char* texto;
    ErrorTallun error;
  };
  const Case cases[] = {
      {"°C/s", error::EscalaEnUnidadCompuesta{"°C"}},
      {"celsius·m", error::EscalaEnUnidadCompuesta{"°C"}},
      {"°C^2", error::EscalaEnUnidadCompuesta{"°C"}},
      {"kC", error::UnidadDesconocida{"kC"}},
      {"1/s", error::UnidadDesconocida{"1"}},
      {"/", error::UnidadDesconocida{"/"}},
      {" *· ", error::UnidadDesconocida{"*·"}},
      {"usd", error::UnidadDesconocida{"usd"}},
      {"m^128", error::Desbordamiento{}},
      {"m^100·m^100", error::Desbordamiento{}},
      {"m/s^-2147483648", error::Desbordamiento{}},
      {"m\xff", error::UnidadDesconocida{"m\xEF\xBF\xBD"}},
      {"km/\xc3", error::UnidadDesconocida{"\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    auto u = parsear(c.texto);
    ASSERT_FALSE(u) << c.texto;
    EXPECT_EQ(u.error(), c.error) << c.texto;
  }
}

// 273.15 K is exactly 32 °F. 0 °F goes through the factor 5/9 and becomes approximate, 255.3722…
// K, while Celsius only adds 273.15 and stays exact.
TEST(Unidad, ConversionsToAndFromBaseUnits) {
  auto f = *parsear("°F");
  auto k = *parsear("K");
  auto c = *parsear("°C");
  EXPECT_EQ(magnitud::texto(*f.desde_base(ex("273.15"))), "32");
  EXPECT_TRUE(f.desde_base(ex("273.15"))->es_exacta());
  auto cero_f = f.a_base(ex("0"));
  ASSERT_TRUE(cero_f);
  EXPECT_FALSE(cero_f->es_exacta());
  EXPECT_NEAR(magnitud::a_f64(*cero_f), 255.3722222222, 1e-9);
  EXPECT_EQ(magnitud::texto(*c.a_base(ex("25"))), "298.15");
  EXPECT_EQ(magnitud::texto(*parsear("km")->a_base(ex("1.5"))), "1500");
  EXPECT_EQ(magnitud::texto(*parsear("km")->desde_base(ex("1000"))), "1");
  auto grados = parsear("°")->desde_base(Magnitud::aproximada(3.141592653589793));
  EXPECT_EQ(magnitud::texto(*grados), "180");
  EXPECT_TRUE(k.es_base());
}

// Factors compare numerator and denominator by decimal value: 2/120 differs from 1/60, but 1.0/60
// equals it. An approximate NaN factor makes the units unequal even to themselves.
TEST(Unidad, EqualityByValueOfTheFactor) {
  Unidad a = *parsear("rpm"), b = a;
  b.factor = Factor::exacto(d("2"), d("120"));
  EXPECT_FALSE(a == b);
  b.factor = Factor::exacto(d("1.0"), d("60"));
  EXPECT_TRUE(a == b);
  b.simbolo = "RPM";
  EXPECT_FALSE(a == b);
  Unidad n = *parsear("°"), m = n;
  m.factor = Factor::aproximado(std::nan(""));
  n.factor = m.factor;
  EXPECT_FALSE(n == m);
}

// Built-in units are resolved before user definitions, so a redefined m keeps factor 1.
// Definitions are seen only by parsear_con with that catalogue.
TEST(Catalogo, BuiltInUnitsWinOverDefinitions) {
  Catalogo cat;
  Unidad nudo{"nudo", Factor::exacto(d("1852"), d("3600")), Decimal(), dim({1, 0, -1})};
  Unidad falso_m{"m", Factor::exacto(d("2"), d("1")), Decimal(), dim({1})};
  cat.definiciones = {nudo, falso_m};
  EXPECT_TRUE(*cat.resolver("nudo") == nudo);
  EXPECT_EQ(factor(*cat.resolver("m")), "1/1");
  EXPECT_FALSE(cat.resolver("xyz"));
  EXPECT_EQ(parsear_con("nudo/h", cat)->dimension, dim({1, 0, -2}));
  EXPECT_EQ(parsear("nudo").error(), ErrorTallun(error::UnidadDesconocida{"nudo"}));
}

}  // namespace
}  // namespace tallun_expr::unidad
