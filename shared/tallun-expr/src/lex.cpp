/*
 * Splits UTF-8 text into tokens for the parser, tagging each token with the byte offset where it
 * starts. The loop reads one code point at a time, skips Unicode whitespace, and tries in turn a
 * number, a name and an operator symbol. The first character that fits none of these, and any
 * malformed byte sequence, ends lexing with CaracterInesperado at its offset. Numbers are scanned
 * byte by byte and converted with decimal96::Decimal::parse. Names may contain non-ASCII letters,
 * and several operators have Unicode or two-character spellings.
 */
#include "tallun_expr/lex.hpp"

#include <unicode/uchar.h>

#include "base/text.hpp"

namespace tallun_expr::lex {

namespace {

// Only ASCII digits count. A digit from another script is handled by the name and operator checks
// instead.
bool es_digito(char32_t c) { return c >= U'0' && c <= U'9'; }

bool empieza_nombre(char32_t c) {
  // ASCII letters, underscore, and the degree and micro signs start a name, so "°C" and "µm" each
  // lex as one name.
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U'°' || c == U'µ') return true;
  // Beyond the explicit set, any code point from U+00AA up that ICU marks alphabetic starts a
  // name. U+FFFD is excluded because leer returns it for a malformed sequence.
  return c >= 0xAA && c != 0xFFFD && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Digits may follow the first character, so "m2" and "x1" are single names.
bool sigue_nombre(char32_t c) { return empieza_nombre(c) || es_digito(c); }

// The code point at `pos` and its length in bytes; U+FFFD for a bad sequence.
struct Cp {
  char32_t c;
  std::size_t len;
};

// base::next_code_point advances p past one code point; the distance moved is the byte length
// stored in Cp.
Cp leer(std::string_view t, std::size_t pos) {
  std::size_t p = pos;
  const char32_t c = base::next_code_point(t, p);
  return {c, p - pos};
}

}  // namespace

std::expected<std::vector<Marcada>, ErrorTallun> lexear(std::string_view t) {
  std::vector<Marcada> out;
  std::size_t p = 0;
  const std::size_t n = t.size();
  // Peeks at the code point at a byte offset and gives U'\0' past the end, so the two-character
  // operator checks need no bounds test.
  auto mirar = [&](std::size_t at) -> char32_t { return at < n ? leer(t, at).c : U'\0'; };
  auto falla = [&](char32_t c, std::size_t at) {
    return std::unexpected(ErrorTallun(error::CaracterInesperado{c, at}));
  };
  while (p < n) {
    const Cp cp = leer(t, p);
    const char32_t c = cp.c;
    // A malformed sequence is reported at its own byte offset.
    if (c == 0xFFFD) return falla(c, p);
    if (base::is_unicode_whitespace(c)) {
      p += cp.len;
      continue;
    }
    // A number starts at a digit, or at a '.' directly followed by an ASCII digit. So ".5" is a
    // number, while a lone "." falls to the error just below.
    if (es_digito(c) || (c == U'.' && p + 1 < n && t[p + 1] >= '0' && t[p + 1] <= '9')) {
      const std::size_t inicio = p;
      bool punto = false, exponente = false;
      // Accepts at most one '.', and only before any exponent. For example, "1.2.3" lexes as "1.2"
      // followed by the number ".3".
      while (p < n) {
        const char ch = t[p];
        if (ch >= '0' && ch <= '9') {
          ++p;
        } else if (ch == '.' && !punto && !exponente) {
          punto = true;
          ++p;
        } else if ((ch == 'e' || ch == 'E') && !exponente) {
          std::size_t q = p + 1;
          if (q < n && (t[q] == '+' || t[q] == '-')) ++q;
          if (q < n && t[q] >= '0' && t[q] <= '9') {
            exponente = true;
            p = q;
          } else {
            break;
          }
        } else {
          break;
        }
      }
      const std::string_view texto = t.substr(inicio, p - inicio);
      auto d = decimal96::Decimal::parse(texto);
      // A refused numeral is reported with its start offset and its exact text.
      if (!d) return std::unexpected(ErrorTallun(error::NumeroInvalido{inicio, std::string(texto)}));
      out.push_back({Token{Tipo::Numero, *d, {}}, inicio});
      continue;
    }
    if (c == U'.') return falla(c, p);
    if (empieza_nombre(c)) {
      const std::size_t inicio = p;
      // A name extends while sigue_nombre accepts the next code point. A malformed sequence ends
      // the name and is then reported on the next pass of the loop.
      p += cp.len;
      while (p < n) {
        const Cp s = leer(t, p);
        if (s.c == 0xFFFD || !sigue_nombre(s.c)) break;
        p += s.len;
      }
      out.push_back({Token{Tipo::Nombre, {}, std::string(t.substr(inicio, p - inicio))}, inicio});
      continue;
    }
    Tipo tipo;
    // largo is the token's byte length. It grows by one for the two-character forms, whose second
    // character is always ASCII.
    std::size_t largo = cp.len;
    const char32_t sig = mirar(p + cp.len);
    switch (c) {
      case U'+': tipo = Tipo::Mas; break;
      case U'-':
        // "->" is the arrow connector for unit conversion; otherwise '-' is minus.
        tipo = sig == U'>' ? Tipo::Flecha : Tipo::Menos;
        if (sig == U'>') ++largo;
        break;
      case U'*':
      // The middle dot, multiplication sign and dot operator are all spellings of multiplication.
      case U'·':
      case U'×':
      case U'⋅': tipo = Tipo::Por; break;
      case U'/':
      case U'÷': tipo = Tipo::Entre; break;
      case U'^': tipo = Tipo::Elevado; break;
      case U'%': tipo = Tipo::Porcentaje; break;
      case U'(': tipo = Tipo::AbreParen; break;
      case U')': tipo = Tipo::CierraParen; break;
      case U',':
      // ';' is a second spelling of the argument separator.
      case U';': tipo = Tipo::Coma; break;
      case U'=': tipo = Tipo::Igual; break;
      case U'≠': tipo = Tipo::Distinto; break;
      case U'≤': tipo = Tipo::MenorIgual; break;
      case U'≥': tipo = Tipo::MayorIgual; break;
      case U'!':
        // '!' is valid only as the start of "!="; on its own it is an unexpected character.
        if (sig != U'=') return falla(c, p);
        tipo = Tipo::Distinto;
        ++largo;
        break;
      case U'<':
        // "<>" is another spelling of not-equal.
        if (sig == U'>' || sig == U'=') {
          tipo = sig == U'>' ? Tipo::Distinto : Tipo::MenorIgual;
          ++largo;
        } else {
          tipo = Tipo::Menor;
        }
        break;
      case U'>':
        if (sig == U'=') {
          tipo = Tipo::MayorIgual;
          ++largo;
        } else {
          tipo = Tipo::Mayor;
        }
        break;
      default: return falla(c, p);
    }
    // The token records its start offset before the position advances past it.
    out.push_back({Token{tipo, {}, {}}, p});
    p += largo;
  }
  return out;
}

}  // namespace tallun_expr::lex
