/*
 * Arithmetic on Magnitud, a number held either as an exact decimal96::Decimal or as an approximate
 * double. When both operands are exact, the work is done in decimal. A sum, difference, product or
 * power keeps its rounded decimal result, a quotient stays decimal only when it is exact, and a
 * nonzero result rounded to zero falls back to double. Any approximate operand sends the operation
 * to double arithmetic on a_f64 conversions. Decimal overflow becomes Desbordamiento, a zero
 * divisor DivisionPorCero, and NaN-producing cases ResultadoIndefinido. texto renders either form
 * for display.
 */
#include "tallun_expr/magnitud.hpp"

#include <cmath>

#include "base/float_text.hpp"

namespace tallun_expr::magnitud {

namespace {

std::unexpected<ErrorTallun> desbordamiento() { return std::unexpected(ErrorTallun(error::Desbordamiento{})); }

// An exact operation's outcome. A non-zero result that rounded to zero lost everything it had:
// it becomes the double of the operation so that it stays usable (and labelled approximate).
Resultado exacto_o_doble(const std::optional<decimal96::Rounded>& r, double doble) {
  // A missing rounded result means the decimal operation overflowed.
  if (!r) return desbordamiento();
  if (r->value.is_zero() && !r->exact) return Magnitud::aproximada(doble);
  return Magnitud::exacta(r->value);
}

// The value must be whole and strictly within ±2147483647, so the later cast to int32 cannot
// overflow.
bool entero_aproximado(double x) { return std::trunc(x) == x && std::fabs(x) < 2147483647.0; }

}  // namespace

double a_f64(const Magnitud& a) {
  if (const double* x = a.doble()) return *x;
  return a.decimal()->to_f64();
}

std::optional<Decimal> a_decimal(const Magnitud& a) {
  if (const Decimal* d = a.decimal()) return *d;
  // Converts the double with Decimal::from_f64, whose result is optional, so callers must handle
  // an empty one.
  return Decimal::from_f64(*a.doble());
}

bool es_cero(const Magnitud& a) {
  if (const Decimal* d = a.decimal()) return d->is_zero();
  return *a.doble() == 0.0;
}

Resultado suma(const Magnitud& a, const Magnitud& b) {
  if (a.es_exacta() && b.es_exacta())
    return exacto_o_doble(a.decimal()->add_rounded(*b.decimal()), a_f64(a) + a_f64(b));
  return Magnitud::aproximada(a_f64(a) + a_f64(b));
}

Resultado resta(const Magnitud& a, const Magnitud& b) {
  if (a.es_exacta() && b.es_exacta())
    return exacto_o_doble(a.decimal()->sub_rounded(*b.decimal()), a_f64(a) - a_f64(b));
  return Magnitud::aproximada(a_f64(a) - a_f64(b));
}

Resultado mult(const Magnitud& a, const Magnitud& b) {
  if (a.es_exacta() && b.es_exacta())
    return exacto_o_doble(a.decimal()->mul_rounded(*b.decimal()), a_f64(a) * a_f64(b));
  return Magnitud::aproximada(a_f64(a) * a_f64(b));
}

Resultado div(const Magnitud& a, const Magnitud& b) {
  if (es_cero(b)) return std::unexpected(error::DivisionPorCero{});
  // If either operand is approximate, plain double division is used; the divisor is already known
  // to be nonzero.
  if (!a.es_exacta() || !b.es_exacta()) return Magnitud::aproximada(a_f64(a) / a_f64(b));
  auto q = a.decimal()->div_rounded(*b.decimal());
  if (!q) return desbordamiento();
  // The exactness test is done with wide integers inside the decimal division.
  if (q->exact) return Magnitud::exacta(q->value);
  // An inexact quotient falls back to double. For example, 1/3 becomes approximately 0.333…, while
  // 1/4 stays exactly 0.25.
  return Magnitud::aproximada(a_f64(a) / a_f64(b));
}

Resultado resto(const Magnitud& a, const Magnitud& b) {
  if (es_cero(b)) return std::unexpected(error::DivisionPorCero{});
  // std::fmod gives its result the sign of the dividend, so -7 % 3 yields -1.
  if (!a.es_exacta() || !b.es_exacta()) return Magnitud::aproximada(std::fmod(a_f64(a), a_f64(b)));
  auto r = a.decimal()->checked_rem(*b.decimal());
  if (!r) return desbordamiento();
  return Magnitud::exacta(*r);
}

Resultado pow_entero(const Magnitud& base, std::int32_t n) {
  // An approximate base uses std::pow directly, even for integer exponents.
  if (const double* x = base.doble()) return Magnitud::aproximada(std::pow(*x, n));
  const Decimal& d = *base.decimal();
  // The absolute value of n is taken in 64 bits, so n = INT32_MIN negates without overflow.
  const std::uint64_t k =
      n < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(n)) : static_cast<std::uint64_t>(n);
  auto r = d.powi_rounded(k);
  if (!r) return desbordamiento();
  // A nonzero power that rounded to zero falls back to the double power, matching exacto_o_doble.
  if (r->value.is_zero() && !r->exact) return Magnitud::aproximada(std::pow(d.to_f64(), n));
  if (n >= 0) return Magnitud::exacta(r->value);
  // A negative exponent takes the reciprocal of the positive power through div. So 2^-2 = 1/4
  // stays exactly 0.25, while 3^-1 = 1/3 becomes approximate.
  return div(Magnitud::entero(1), Magnitud::exacta(r->value));
}

Resultado pow(const Magnitud& base, const Magnitud& exponente) {
  // Any exponent that entero_exacto accepts takes the integer path, including a whole double such
  // as 2.0. Everything else uses double std::pow.
  if (auto n = entero_exacto(exponente)) return pow_entero(base, *n);
  const double r = std::pow(a_f64(base), a_f64(exponente));
  // A NaN result, such as a negative base with a fractional exponent like (-8)^0.5, is reported as
  // undefined for "^".
  if (std::isnan(r)) return std::unexpected(error::ResultadoIndefinido{"^"});
  return Magnitud::aproximada(r);
}

Resultado raiz(const Magnitud& a) {
  if (const double* x = a.doble()) {
    // A negative double has no real root.
    if (*x < 0) return std::unexpected(error::ResultadoIndefinido{"sqrt"});
    return Magnitud::aproximada(std::sqrt(*x));
  }
  const Decimal& d = *a.decimal();
  auto r = d.sqrt();
  if (!r) return std::unexpected(error::ResultadoIndefinido{"sqrt"});
  // A root the decimal code marks exact stays decimal. Otherwise the result is the double root of
  // the converted value.
  if (r->exact) return Magnitud::exacta(r->value);
  return Magnitud::aproximada(std::sqrt(d.to_f64()));
}

std::optional<std::partial_ordering> comparar(const Magnitud& a, const Magnitud& b) {
  // Two exact operands are compared as decimals, without going through doubles.
  if (a.es_exacta() && b.es_exacta()) return *a.decimal() <=> *b.decimal();
  const double x = a_f64(a), y = a_f64(b);
  // A NaN on either side gives no ordering, and the caller must treat that as failure.
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  return x <=> y;
}

std::optional<std::int32_t> entero_exacto(const Magnitud& a) {
  if (const double* x = a.doble()) {
    if (!entero_aproximado(*x)) return std::nullopt;
    return static_cast<std::int32_t>(*x);
  }
  const Decimal& d = *a.decimal();
  // A decimal is accepted only when it is an integer and to_i64 gives a value within the int32
  // range.
  if (!d.is_integer()) return std::nullopt;
  auto v = d.to_i64();
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

Magnitud neg(const Magnitud& a) {
  if (const double* x = a.doble()) return Magnitud::aproximada(-*x);
  return Magnitud::exacta(-*a.decimal());
}

Magnitud abs(const Magnitud& a) {
  if (const double* x = a.doble()) return Magnitud::aproximada(std::fabs(*x));
  return Magnitud::exacta(a.decimal()->abs());
}

std::string texto(const Magnitud& a) {
  // Exact values are normalized before printing.
  if (const Decimal* d = a.decimal()) return d->normalize().to_string();
  const double x = *a.doble();
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // A whole double below 1e15 in magnitude prints as a plain integer; for example, 3.0 prints as
  // "3".
  if (std::trunc(x) == x && std::fabs(x) < 1e15) return std::to_string(static_cast<std::int64_t>(x));
  // Otherwise the value is printed with 10 fixed decimals, then trailing zeros and the dot are
  // trimmed. For example, 0.125 goes from "0.1250000000" to "0.125".
  std::string s = base::fixed_f64(x, 10);
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  // A nonzero value too small for 10 decimals, such as 1e-12, trims down to "0". It is printed in
  // exponent form instead, so it never reads as zero.
  if ((s == "0" || s == "-0") && x != 0.0) return base::exp_f64(x, 4);
  return s;
}

}  // namespace tallun_expr::magnitud
