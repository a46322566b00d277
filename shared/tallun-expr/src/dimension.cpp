/*
 * Currency codes, exponent vectors and the text of a dimension. A Dimension holds eight integer
 * exponents in the order m, kg, s, A, K, mol, cd, bit, plus an optional currency. nombre looks up
 * a fixed table of common names, and texto falls back to the symbol form of SimbolosDimension when
 * no name matches.
 */
#include "tallun_expr/dimension.hpp"

#include <fmt/format.h>

namespace tallun_expr::dimension {

std::optional<Moneda> Moneda::nueva(std::string_view texto) {
  // Accepts 2 to 4 ASCII letters and stores them upper-cased, so "abc" and "ABC" give the same
  // code. Any other character rejects the whole text.
  if (texto.size() < 2 || texto.size() > 4) return std::nullopt;
  Moneda out;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c >= 'a' && c <= 'z')
      out.codigo_bytes[i] = static_cast<std::uint8_t>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      out.codigo_bytes[i] = static_cast<std::uint8_t>(c);
    else
      return std::nullopt;
  }
  return out;
}

std::string Moneda::codigo() const {
  std::string out;
  for (std::uint8_t b : codigo_bytes) {
    // A zero byte ends the code, so codes shorter than the array stop there.
    if (b == 0) break;
    // Codes made by nueva are ASCII; anything else cannot be shown as text.
    if (b >= 0x80) return "?";
    out.push_back(static_cast<char>(b));
  }
  return out;
}

// e is read in the order m, kg, s, A, K, mol, cd, bit.
Dimension Dimension::con_exponentes(const std::array<std::int8_t, 8>& e, std::optional<Moneda> moneda) {
  Dimension d;
  d.moneda = moneda;
  d.m = e[0];
  d.kg = e[1];
  d.s = e[2];
  d.A = e[3];
  d.K = e[4];
  d.mol = e[5];
  d.cd = e[6];
  d.bit = e[7];
  return d;
}

namespace {
struct Nombre {
  std::array<std::int8_t, 8> e;
  std::string_view nombre;
};
// m, kg, s, A, K, mol, cd, bit
constexpr Nombre kNombres[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, "un número sin unidad"},
    {{1, 0, 0, 0, 0, 0, 0, 0}, "longitud"},
    {{0, 1, 0, 0, 0, 0, 0, 0}, "masa"},
    {{0, 0, 1, 0, 0, 0, 0, 0}, "tiempo"},
    {{0, 0, 0, 1, 0, 0, 0, 0}, "corriente"},
    {{0, 0, 0, 0, 1, 0, 0, 0}, "temperatura"},
    {{0, 0, 0, 0, 0, 1, 0, 0}, "cantidad de sustancia"},
    {{0, 0, 0, 0, 0, 0, 1, 0}, "intensidad luminosa"},
    {{0, 0, 0, 0, 0, 0, 0, 1}, "información"},
    {{2, 0, 0, 0, 0, 0, 0, 0}, "área"},
    {{3, 0, 0, 0, 0, 0, 0, 0}, "volumen"},
    {{0, 0, -1, 0, 0, 0, 0, 0}, "frecuencia"},
    {{1, 0, -1, 0, 0, 0, 0, 0}, "velocidad"},
    {{1, 0, -2, 0, 0, 0, 0, 0}, "aceleración"},
    {{1, 1, -2, 0, 0, 0, 0, 0}, "fuerza"},
    {{-1, 1, -2, 0, 0, 0, 0, 0}, "presión"},
    {{2, 1, -2, 0, 0, 0, 0, 0}, "energía"},
    {{2, 1, -3, 0, 0, 0, 0, 0}, "potencia"},
    {{-3, 1, 0, 0, 0, 0, 0, 0}, "densidad"},
    {{0, 0, 1, 1, 0, 0, 0, 0}, "carga eléctrica"},
    {{2, 1, -3, -1, 0, 0, 0, 0}, "tensión eléctrica"},
    {{0, 0, -1, 0, 0, 0, 0, 1}, "tasa de transferencia"},
};
}  // namespace

// Matching is exact on all eight exponents. A dimension with a currency is named only when every
// exponent is zero, so money per second has no name.
std::optional<std::string_view> Dimension::nombre() const {
  const auto e = exponentes();
  if (moneda) {
    if (exponentes_nulos()) return "dinero";
    return std::nullopt;
  }
  for (const Nombre& n : kNombres)
    if (n.e == e) return n.nombre;
  return std::nullopt;
}

std::string Dimension::texto() const {
  if (auto n = nombre()) return std::string(*n);
  return SimbolosDimension{*this}.texto();
}

// Positive exponents come first, joined by '·' after any currency code, with '^n' shown only from
// 2 up. An empty numerator becomes "1". Negative exponents follow a '/', wrapped in parentheses
// when there are two or more. With exponents 2, 1, −3, −1 on the first four bases this gives
// first^2·second/(third^3·fourth); with only the third base at −1 it gives "1/" and that symbol.
std::string SimbolosDimension::texto() const {
  std::string out;
  if (d.moneda) out = d.moneda->codigo();
  const auto e = d.exponentes();
  // Negatives are counted in the first pass so the second pass knows whether to add parentheses.
  int negativos = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] < 0) ++negativos;
    if (e[i] <= 0) continue;
    if (!out.empty()) out += "·";
    out += kSimbolosBase[i];
    if (e[i] >= 2) out += fmt::format("^{}", e[i]);
  }
  if (out.empty()) out += '1';
  if (negativos == 0) return out;
  out += negativos >= 2 ? "/(" : "/";
  bool primero = true;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] >= 0) continue;
    if (!primero) out += "·";
    primero = false;
    out += kSimbolosBase[i];
    // Widened to int before negating, so even −128 prints as 128.
    if (e[i] != -1) out += fmt::format("^{}", -static_cast<int>(e[i]));
  }
  if (negativos >= 2) out += ")";
  return out;
}

}  // namespace tallun_expr::dimension
