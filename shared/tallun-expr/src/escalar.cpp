/*
 * The scalar function library and named constants of the expression language. canonico maps any
 * case of a canonical name or alias onto one of the 25 canonical names, and aplicar dispatches on
 * those names. aplicar checks the argument count first, then the dimensions. Double-valued results
 * pass through terminado, which turns NaN and infinities into errors. Functions that keep a unit
 * work on the magnitude shown in the presentation unit and convert back through rearmar.
 */
#include "tallun_expr/escalar.hpp"
#include "unicase/unicase.hpp"

#include <cmath>
#include <numbers>

namespace tallun_expr::escalar {

namespace {

struct Alias {
  std::string_view texto;
  std::string_view canonico;
};

// The canonical spellings. aplicar compares against these exactly, so an alias such as "sen" must
// go through canonico first or it fails as unknown.
constexpr std::array<std::string_view, 25> kNombres = {
    "sin",   "cos",  "tan",  "asin", "acos", "atan",  "atan2", "sinh",  "cosh",      "tanh", "exp", "ln", "log",
    "log10", "log2", "sqrt", "cbrt", "abs",  "signo", "piso",  "techo", "redondear", "min",  "max", "mod"};

// Alternative spellings, matched after lower-casing, each mapped to a canonical name.
constexpr Alias kAlias[] = {
    {"sen", "sin"},    {"seno", "sin"},        {"coseno", "cos"},  {"tg", "tan"},      {"tangente", "tan"},
    {"asen", "asin"},  {"arcsin", "asin"},     {"arcsen", "asin"}, {"arccos", "acos"}, {"arctan", "atan"},
    {"atg", "atan"},   {"senh", "sinh"},       {"raiz", "sqrt"},   {"raíz", "sqrt"},   {"raiz3", "cbrt"},
    {"raíz3", "cbrt"}, {"absoluto", "abs"},    {"sign", "signo"},  {"sgn", "signo"},   {"floor", "piso"},
    {"ceil", "techo"}, {"round", "redondear"}, {"minimo", "min"},  {"mínimo", "min"},  {"maximo", "max"},
    {"máximo", "max"}, {"resto", "mod"},       {"residuo", "mod"},
};

using R = valor::Resultado;

std::unexpected<ErrorTallun> falla(ErrorTallun e) { return std::unexpected(std::move(e)); }

// The double result of a function: NaN is undefined, an infinity an overflow.
R terminado(std::string_view nombre, double x) {
  if (std::isnan(x)) return falla(error::ResultadoIndefinido{std::string(nombre)});
  if (std::isinf(x)) return falla(error::Desbordamiento{});
  return Valor::puro(Magnitud::aproximada(x));
}

std::optional<ErrorTallun> cuenta(std::string_view nombre, std::span<const Valor> a, std::string_view esperados,
                                  bool ok) {
  // Null when ok holds; otherwise the argument-count error with the expected-count text and the
  // actual count.
  if (ok) return std::nullopt;
  return error::NumeroDeArgumentos{std::string(nombre), esperados, a.size()};
}

// A value from a magnitude expressed in the template's presentation unit.
R rearmar(const Valor& plantilla, const Magnitud& m) {
  // Without a presentation unit, m is taken as already in base units. With one, m is read in that
  // unit and converted, so flooring 1.7 km shown in km gives 1 km (1000 m), not 1700 m.
  if (!plantilla.presentacion) return Valor{std::nullopt, m, plantilla.dimension};
  auto b = plantilla.presentacion->a_base(m);
  if (!b) return falla(b.error());
  return Valor{plantilla.presentacion, *b, plantilla.dimension};
}

// Halving for sqrt needs every exponent to be even: m^2 gives m and m^2/s^2 gives m/s, while m^3
// or any currency has no half.
std::optional<Dimension> mitad_dimension(const Dimension& d) {
  if (d.moneda) return std::nullopt;
  auto e = d.exponentes();
  for (auto& x : e) {
    if (x % 2 != 0) return std::nullopt;
    x = static_cast<std::int8_t>(x / 2);
  }
  return Dimension::con_exponentes(e);
}

// Accepts only dimensionless arguments; the magnitude becomes a double before f is applied.
R una_real(std::string_view nombre, const Valor& v, double (*f)(double)) {
  auto m = valor::exigir_adimensional(v, nombre, 1);
  if (!m) return falla(m.error());
  return terminado(nombre, f(magnitud::a_f64(*m)));
}

R logaritmo(std::string_view nombre, const Valor& v, double (*f)(double)) {
  auto m = valor::exigir_adimensional(v, nombre, 1);
  if (!m) return falla(m.error());
  const double x = magnitud::a_f64(*m);
  // Zero, negatives and NaN are refused before calling f, so the log of 0 reports an undefined
  // result instead of the overflow its −∞ would give.
  if (!(x > 0)) return falla(error::ResultadoIndefinido{std::string(nombre)});
  return terminado(nombre, f(x));
}

double sin_(double x) { return std::sin(x); }
double cos_(double x) { return std::cos(x); }
double tan_(double x) { return std::tan(x); }
double atan_(double x) { return std::atan(x); }
double sinh_(double x) { return std::sinh(x); }
double cosh_(double x) { return std::cosh(x); }
double tanh_(double x) { return std::tanh(x); }
double exp_(double x) { return std::exp(x); }
double ln_(double x) { return std::log(x); }
double log10_(double x) { return std::log10(x); }
double log2_(double x) { return std::log2(x); }

R redondear(std::span<const Valor> a) {
  std::int64_t n = 0;
  // The digit count comes from the second argument only when that is an exact positive integer.
  // Zero, negatives, fractions and approximate values all leave it at 0, which rounds to a whole
  // number.
  if (a.size() == 2) {
    auto d = valor::exigir_adimensional(a[1], "redondear", 2);
    if (!d) return falla(d.error());
    if (auto k = magnitud::entero_exacto(*d); k && *k > 0) n = *k;
  }
  // Rounding happens in the presentation unit: 1.2345 km with 2 digits gives 1.23 km, and rearmar
  // then turns it back into base units.
  auto shown = valor::en_presentacion(a[0]);
  if (!shown) return falla(shown.error());
  Magnitud r;
  if (const auto* d = shown->decimal()) {
    r = Magnitud::exacta(d->round_dp(static_cast<std::uint64_t>(n)));
  } else {
    const double x = *shown->doble();
    // The double path scales by 10^n, rounds to an integer and scales back: 3.14159 with n = 2
    // computes round(314.159)/100 = 3.14.
    const double p = std::pow(10.0, static_cast<double>(n));
    // Beyond what a double can scale, x already has fewer decimals than asked for.
    if (!std::isfinite(p) || !std::isfinite(x * p))
      r = Magnitud::aproximada(x);
    else
      r = Magnitud::aproximada(std::round(x * p) / p);
  }
  return rearmar(a[0], r);
}

R extremo(std::string_view nombre, std::span<const Valor> a, bool minimo) {
  // Keeps a running winner that is replaced only on a strict improvement, so ties keep the
  // earliest argument and its presentation unit. Any comparison failure, such as a NaN, aborts the
  // whole call. a[0] exists because the caller requires at least one argument.
  Valor actual = a[0];
  for (std::size_t i = 1; i < a.size(); ++i) {
    auto c = valor::comparar(actual, a[i]);
    if (!c) return falla(c.error());
    if (minimo ? *c > 0 : *c < 0) actual = a[i];
  }
  (void)nombre;
  return actual;
}

}  // namespace

const std::array<std::string_view, 25>& nombres() { return kNombres; }

std::optional<std::string_view> canonico(std::string_view nombre) {
  // Lower-cases through unicase, so "SIN" and "Sen" both resolve. Canonical names are tried before
  // aliases.
  const std::string lower = unicase::lower(nombre);
  for (std::string_view n : kNombres)
    if (n == lower) return n;
  for (const Alias& al : kAlias)
    if (al.texto == lower) return al.canonico;
  return std::nullopt;
}

bool existe(std::string_view nombre) { return canonico(nombre).has_value(); }

std::optional<Valor> constante(std::string_view nombre) {
  double x;
  // Matched case-sensitively against a few fixed spellings. The results are approximate doubles,
  // with tau as 2π.
  if (nombre == "pi" || nombre == "PI" || nombre == "Pi" || nombre == "π")
    x = std::numbers::pi;
  else if (nombre == "tau" || nombre == "τ")
    x = 2 * std::numbers::pi;
  else if (nombre == "phi" || nombre == "φ")
    x = std::numbers::phi;
  else
    return std::nullopt;
  return Valor::puro(Magnitud::aproximada(x));
}

R aplicar(std::string_view nombre, std::span<const Valor> a) {
  const std::size_t n = a.size();
  // Each lambda yields an error only when the count is wrong, so every branch below checks the
  // count before reading a[0] or a[1].
  auto uno = [&] { return cuenta(nombre, a, "1", n == 1); };
  auto dos = [&] { return cuenta(nombre, a, "2", n == 2); };

  struct Real {
    std::string_view nombre;
    double (*f)(double);
  };
  // Functions of one dimensionless argument with no domain check beyond the NaN and infinity test
  // in terminado.
  static constexpr Real kReales[] = {{"sin", sin_},   {"cos", cos_},   {"tan", tan_},   {"atan", atan_},
                                     {"sinh", sinh_}, {"cosh", cosh_}, {"tanh", tanh_}, {"exp", exp_}};
  for (const Real& r : kReales) {
    if (nombre != r.nombre) continue;
    if (auto e = uno()) return falla(*e);
    return una_real(nombre, a[0], r.f);
  }
  if (nombre == "asin" || nombre == "acos") {
    if (auto e = uno()) return falla(*e);
    auto m = valor::exigir_adimensional(a[0], nombre, 1);
    if (!m) return falla(m.error());
    const double x = magnitud::a_f64(*m);
    // Written as !(|x| ≤ 1) so that a NaN input is also refused.
    if (!(std::fabs(x) <= 1)) return falla(error::ResultadoIndefinido{std::string(nombre)});
    return terminado(nombre, nombre == "asin" ? std::asin(x) : std::acos(x));
  }
  if (nombre == "ln" || nombre == "log10" || nombre == "log2") {
    if (auto e = uno()) return falla(*e);
    return logaritmo(nombre, a[0], nombre == "ln" ? ln_ : nombre == "log10" ? log10_ : log2_);
  }
  if (nombre == "log") {
    if (auto e = cuenta(nombre, a, "1 o 2", n == 1 || n == 2)) return falla(*e);
    // One argument means base 10, and it is reported under the name log10.
    if (n == 1) return logaritmo("log10", a[0], log10_);
    auto x = valor::exigir_adimensional(a[0], "log", 1);
    if (!x) return falla(x.error());
    auto b = valor::exigir_adimensional(a[1], "log", 2);
    if (!b) return falla(b.error());
    const double xv = magnitud::a_f64(*x), bv = magnitud::a_f64(*b);
    // A base of 1 would divide by ln 1 = 0, so it is refused along with non-positive values.
    if (!(xv > 0) || !(bv > 0) || bv == 1) return falla(error::ResultadoIndefinido{"log"});
    return terminado("log", std::log(xv) / std::log(bv));
  }
  if (nombre == "atan2") {
    if (auto e = dos()) return falla(*e);
    // Both arguments need the same dimension, of any kind. The base magnitudes are then used, so
    // atan2 of 3 m and 4 km works on 3 and 4000 whatever the presentation units are.
    if (!(a[0].dimension == a[1].dimension))
      return falla(error::DimensionesIncompatibles{a[0].dimension, a[1].dimension, "comparar en atan2"});
    return terminado(nombre, std::atan2(magnitud::a_f64(a[0].magnitud), magnitud::a_f64(a[1].magnitud)));
  }
  if (nombre == "sqrt") {
    if (auto e = uno()) return falla(*e);
    auto half = mitad_dimension(a[0].dimension);
    if (!half) return falla(error::ExponenteNoEntero{a[0].dimension});
    auto r = magnitud::raiz(a[0].magnitud);
    if (!r) return falla(r.error());
    // The result drops the presentation unit, since its dimension is the halved one.
    return Valor{std::nullopt, *r, *half};
  }
  if (nombre == "cbrt") {
    if (auto e = uno()) return falla(*e);
    auto m = valor::exigir_adimensional(a[0], nombre, 1);
    if (!m) return falla(m.error());
    return terminado(nombre, std::cbrt(magnitud::a_f64(*m)));
  }
  if (nombre == "abs") {
    if (auto e = uno()) return falla(*e);
    // Keeps the presentation unit; only the sign of the magnitude changes.
    return Valor{a[0].presentacion, magnitud::abs(a[0].magnitud), a[0].dimension};
  }
  if (nombre == "signo") {
    if (auto e = uno()) return falla(*e);
    auto c = magnitud::comparar(a[0].magnitud, Magnitud::entero(0));
    // A failed comparison, such as one with a NaN, gives 0, just as zero itself does.
    const int s = !c ? 0 : *c < 0 ? -1 : *c > 0 ? 1 : 0;
    return Valor::puro(Magnitud::entero(s));
  }
  if (nombre == "piso" || nombre == "techo") {
    if (auto e = uno()) return falla(*e);
    auto shown = valor::en_presentacion(a[0]);
    if (!shown) return falla(shown.error());
    const bool piso = nombre == "piso";
    Magnitud r;
    if (const auto* d = shown->decimal())
      r = Magnitud::exacta(piso ? d->floor() : d->ceil());
    else
      r = Magnitud::aproximada(piso ? std::floor(*shown->doble()) : std::ceil(*shown->doble()));
    return rearmar(a[0], r);
  }
  if (nombre == "redondear") {
    if (auto e = cuenta(nombre, a, "1 o 2", n == 1 || n == 2)) return falla(*e);
    return redondear(a);
  }
  if (nombre == "min" || nombre == "max") {
    // Needs at least one argument; there is no upper limit.
    if (auto e = cuenta(nombre, a, "al menos 1", n >= 1)) return falla(*e);
    return extremo(nombre, a, nombre == "min");
  }
  if (nombre == "mod") {
    if (auto e = dos()) return falla(*e);
    if (!(a[0].dimension == a[1].dimension))
      return falla(error::DimensionesIncompatibles{a[0].dimension, a[1].dimension, "sacar el resto entre"});
    // The dimensions must match, and the result keeps the first argument's presentation unit.
    auto r = magnitud::resto(a[0].magnitud, a[1].magnitud);
    if (!r) return falla(r.error());
    return Valor{a[0].presentacion, *r, a[0].dimension};
  }
  // Reached for any name that is not canonical, aliases included.
  return falla(error::FuncionDesconocida{std::string(nombre)});
}

}  // namespace tallun_expr::escalar
