#pragma once
// The number of the expression language: an exact decimal while every step was exact, a double
// as soon as one was not.
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "decimal96/decimal.hpp"
#include "tallun_expr/error.hpp"

namespace tallun_expr::magnitud {

using decimal96::Decimal;

class Magnitud {
 public:
  Magnitud() : v_(Decimal()) {}
  static Magnitud exacta(const Decimal& d) { return Magnitud(d); }
  static Magnitud aproximada(double x) { return Magnitud(x); }
  static Magnitud entero(std::int64_t n) { return Magnitud(Decimal::from_i64(n)); }

  bool es_exacta() const { return v_.index() == 0; }
  // The decimal of an exact magnitude (null for an approximate one).
  const Decimal* decimal() const { return std::get_if<Decimal>(&v_); }
  // The double of an approximate magnitude (null for an exact one).
  const double* doble() const { return std::get_if<double>(&v_); }
  const std::variant<Decimal, double>& variante() const { return v_; }

 private:
  explicit Magnitud(Decimal d) : v_(d) {}
  explicit Magnitud(double x) : v_(x) {}
  std::variant<Decimal, double> v_;
};

using Resultado = std::expected<Magnitud, ErrorTallun>;

Resultado suma(const Magnitud& a, const Magnitud& b);
Resultado resta(const Magnitud& a, const Magnitud& b);
Resultado mult(const Magnitud& a, const Magnitud& b);
Resultado div(const Magnitud& a, const Magnitud& b);
// Remainder of the truncated division, with the sign of the dividend.
Resultado resto(const Magnitud& a, const Magnitud& b);
Resultado pow(const Magnitud& base, const Magnitud& exponente);
Resultado pow_entero(const Magnitud& base, std::int32_t n);
Resultado raiz(const Magnitud& a);
// None when unordered (a NaN on either side).
std::optional<std::partial_ordering> comparar(const Magnitud& a, const Magnitud& b);
std::optional<std::int32_t> entero_exacto(const Magnitud& a);
double a_f64(const Magnitud& a);
std::optional<Decimal> a_decimal(const Magnitud& a);
// True for an exact zero of any scale or sign and for ±0.0.
bool es_cero(const Magnitud& a);
Magnitud neg(const Magnitud& a);
Magnitud abs(const Magnitud& a);
// "2.5", "0.3333333333", "1.0000e-12", "NaN", "-inf"; without the "≈" mark.
std::string texto(const Magnitud& a);

}  // namespace tallun_expr::magnitud

namespace tallun_expr {
using magnitud::Magnitud;
}  // namespace tallun_expr
