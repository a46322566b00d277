#pragma once
// Units: how a number written in a unit maps onto the base units, the built-in vocabulary, and
// the unit-text language ('km/h', 'kg·m^2/s^2', 'J/kg·K').
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "decimal96/decimal.hpp"
#include "tallun_expr/dimension.hpp"
#include "tallun_expr/error.hpp"
#include "tallun_expr/magnitud.hpp"

namespace tallun_expr::valor {
struct Valor;
}  // namespace tallun_expr::valor

namespace tallun_expr::unidad {

using decimal96::Decimal;

// An exact ratio, kept as written (never reduced): 1/60 and 2/120 are different factors.
struct Exacto {
  Decimal numerador;
  Decimal denominador;
};

class Factor {
 public:
  Factor() : v_(Exacto{Decimal::one(), Decimal::one()}) {}
  static Factor exacto(const Decimal& n, const Decimal& d) { return Factor(Exacto{n, d}); }
  static Factor aproximado(double x) { return Factor(x); }
  static Factor uno() { return Factor(); }

  const Exacto* exacto() const { return std::get_if<Exacto>(&v_); }
  const double* aproximado() const { return std::get_if<double>(&v_); }
  // The double value (an exact ratio as the quotient of its two doubles).
  double valor() const;
  // The product: exact while both are exact and the products fit, else approximate.
  static Factor mul(const Factor& a, const Factor& b);
  // numerador and denominador swapped, or 1 ÷ x.
  Factor inverso() const;
  // The |n|-fold product by squaring (equal to the step-by-step product wherever exact).
  Factor potencia(std::uint64_t n) const;

  friend bool operator==(const Factor& a, const Factor& b);

 private:
  explicit Factor(Exacto e) : v_(e) {}
  explicit Factor(double x) : v_(x) {}
  std::variant<Exacto, double> v_;
};

struct Unidad {
  std::string simbolo;
  Factor factor;
  Decimal desplazamiento;
  Dimension dimension;

  // The empty unit: symbol "", factor 1/1, no offset, dimensionless.
  static Unidad vacia() { return Unidad{}; }

  bool tiene_desplazamiento() const { return !desplazamiento.is_zero(); }
  // x in this unit to base units, and back.
  magnitud::Resultado a_base(const Magnitud& x) const;
  magnitud::Resultado desde_base(const Magnitud& x) const;
  // An exact factor worth 1, no offset, and one of the symbols "", m, s, A, K, kg, cd, mol, bit.
  bool es_base() const;

  // A user unit worth `valor` under the trimmed symbol, after the checks that keep the language
  // readable (no separators, no leading digit, a positive value, no temperature scale).
  static std::expected<Unidad, ErrorTallun> derivada(std::string_view simbolo, const valor::Valor& valor);

  friend bool operator==(const Unidad& a, const Unidad& b);
};

// One factor of a unit text.
struct Pieza {
  std::string simbolo;
  std::int32_t exponente = 1;
  bool en_denominador = false;
  friend bool operator==(const Pieza&, const Pieza&) = default;
};

// The user-defined units, in definition order.
struct Catalogo {
  std::vector<Unidad> definiciones;
  // A built-in unit first; else a copy of the first definition with that symbol; else none.
  std::optional<Unidad> resolver(std::string_view simbolo) const;

  // Adds (or replaces in place) a user unit; refuses symbols of built-in units and functions.
  // A failed definition leaves the catalogue unchanged.
  std::expected<void, ErrorTallun> definir(std::string_view simbolo, const valor::Valor& valor);
  // The same with the value of an expression text, which may use earlier user units.
  std::expected<void, ErrorTallun> definir_texto(std::string_view simbolo, std::string_view texto);
};

// A row of the built-in table.
struct Definicion {
  Factor factor;
  Dimension dimension;
  Decimal desplazamiento;
};

// The built-in table, matched byte for byte: 59 canonical symbols and 150 other spellings.
std::optional<Definicion> catalogo(std::string_view texto);
// The canonical symbol of a spelling ('kilómetros' → 'km', 'bs' → 'Bs'), else the text itself.
std::string_view canonico(std::string_view texto);
// All 209 texts of the built-in table.
std::vector<std::string_view> textos_del_catalogo();

// One symbol among built-in units, SI-prefixed built-in units and currencies.
std::optional<Unidad> buscar(std::string_view texto);

// Cuts a (trimmed) unit text into pieces; spaces are dropped, '*', '·', '⋅' and '/' separate.
std::vector<Pieza> trocear(std::string_view texto);

std::expected<Unidad, ErrorTallun> parsear_con(std::string_view texto, const Catalogo& catalogo);
std::expected<Unidad, ErrorTallun> parsear(std::string_view texto);

}  // namespace tallun_expr::unidad

namespace tallun_expr {
using unidad::Catalogo;
using unidad::Factor;
using unidad::Unidad;
}  // namespace tallun_expr
