/*
 * Checks the lexer by reducing each token list to a short text and comparing it with expected
 * strings. Errors are checked by variant value. Token positions are byte offsets into the UTF-8
 * input.
 */
#include "tallun_expr/lex.hpp"

#include <gtest/gtest.h>

namespace tallun_expr::lex {
namespace {

// "N0.035@0 Nm@7 +@3" style summary of a token list.
std::string resumen(std::string_view texto) {
  // On failure the summary is just the index of the error's variant, so a test that expects tokens
  // fails visibly without touching a missing value.
  auto r = lexear(texto);
  if (!r) return "error " + std::to_string(r.error().index());
  std::string out;
  for (const Marcada& m : *r) {
    if (!out.empty()) out += ' ';
    switch (m.token.tipo) {
      // Numbers are normalised before printing, so "3.5e-2" reads N0.035 and "5." reads N5.
      case Tipo::Numero: out += "N" + m.token.numero.normalize().to_string(); break;
      case Tipo::Nombre: out += "n" + m.token.nombre; break;
      // Other tokens print the integer value of their Tipo, so every expected string here depends
      // on the enumerator order of Tipo.
      default: out += "t" + std::to_string(static_cast<int>(m.token.tipo)); break;
    }
    // Positions count bytes: in "a≤b" the name b sits at 4 because ≤ takes three bytes.
    out += "@" + std::to_string(m.posicion);
  }
  return out;
}

TEST(Lexer, Tokens) {
  struct Case {
    const char* texto;
    const char* tokens;
  };
  // An exponent marker needs digits after it: "2e" and "2e+" stop the number at 2 and lex e as a
  // name. A second dot in "1.2.3" starts a new number, .3.
  const Case cases[] = {
      {"", ""},
      {" \t\u00a0 ", ""},
      {"3.5e-2 m", "N0.035@0 nm@7"},
      {"2E3", "N2000@0"},
      {"2e", "N2@0 ne@1"},
      {"2e-x", "N2@0 ne@1 t3@2 nx@3"},
      {"2e+", "N2@0 ne@1 t2@2"},
      {"1.2.3", "N1.2@0 N0.3@3"},
      {"5.", "N5@0"},
      {".5", "N0.5@0"},
      {"a≤b", "na@0 t14@1 nb@4"},
      {"3·4 3×4 3⋅4 8÷2", "N3@0 t4@1 N4@3 N3@5 t4@6 N4@8 N3@10 t4@11 N4@14 N8@16 t5@17 N2@19"},
      {"1 != 2 <> ≠", "N1@0 t12@2 N2@5 t12@7 t12@10"},
      {"x->km", "nx@0 t17@1 nkm@3"},
      {"<= >= < > = ==", "t14@0 t16@3 t13@6 t15@8 t11@10 t11@12 t11@13"},
      {"_tmp1 1_5", "n_tmp1@0 N1@6 n_5@7"},
      {"°C µm año kWh m2", "n°C@0 nµm@4 naño@8 nkWh@13 nm2@17"},
      {"km/h", "nkm@0 t5@2 nh@3"},
      {"(1;2,3)^%", "t8@0 N1@1 t10@2 N2@3 t10@4 N3@5 t9@6 t6@7 t7@8"},
  };
  for (const Case& c : cases) EXPECT_EQ(resumen(c.texto), c.tokens) << c.texto;
}

// Each refusal reports the byte offset of the first bad character. Invalid or cut-off UTF-8 is
// reported as U+FFFD, and a NUL byte is refused rather than ending the text.
TEST(Lexer, Refusals) {
  struct Case {
    std::string texto;
    ErrorTallun error;
  };
  const Case cases[] = {
      {"10 €", error::CaracterInesperado{U'€', 3}},
      {"!x", error::CaracterInesperado{U'!', 0}},
      {"x . y", error::CaracterInesperado{U'.', 2}},
      {"1 $", error::CaracterInesperado{U'$', 2}},
      {"x\xff", error::CaracterInesperado{U'\uFFFD', 1}},
      {"ab\xe2\x89", error::CaracterInesperado{U'\uFFFD', 2}},
      {std::string("1\0", 2), error::CaracterInesperado{U'\0', 1}},
      {std::string(10000, '9'), error::NumeroInvalido{0, std::string(10000, '9')}},
      {"x 1e99999999999", error::NumeroInvalido{2, "1e99999999999"}},
  };
  for (const Case& c : cases) {
    auto r = lexear(c.texto);
    // ASSERT stops the case before error() is read from a successful result.
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace tallun_expr::lex
