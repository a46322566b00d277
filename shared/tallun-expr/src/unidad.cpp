/*
 * Turns unit text into Unidad values and converts magnitudes to and from base units. A Unidad
 * carries a Factor, an offset and a Dimension. A Factor keeps an exact Decimal ratio while the
 * products fit, and otherwise falls back to a double; mul, inverso and potencia carry that choice
 * forward. buscar tries the built-in catalogue first, then an SI prefix joined to a catalogue
 * entry, then currency text, and Catalogo::resolver tries user definitions after all of these.
 * parsear_con splits the text with trocear, resolves each piece, adds up the dimension exponents
 * with range checks and multiplies the factors.
 */
#include "tallun_expr/unidad.hpp"

#include <cmath>

#include "base/text.hpp"
#include "tabla.hpp"

namespace tallun_expr::unidad {

namespace {

// Used by Factor::valor to turn the numerator and denominator of an exact ratio into doubles.
double doble(const Decimal& d) { return d.to_f64(); }

// Exact factors compare numerator with numerator and denominator with denominator, so 1/2 and 2/4
// are unequal. An exact factor never equals an approximate one, even when both denote the same
// number.
bool mismo_valor(const Factor& a, const Factor& b) {
  if (a.exacto() && b.exacto())
    return a.exacto()->numerador == b.exacto()->numerador && a.exacto()->denominador == b.exacto()->denominador;
  if (a.aproximado() && b.aproximado()) return *a.aproximado() == *b.aproximado();
  return false;
}

}  // namespace

// A factor that is not approximate is read as exact, and its ratio is divided in double: 1/1000
// gives 0.001.
double Factor::valor() const {
  if (const double* x = aproximado()) return *x;
  return doble(exacto()->numerador) / doble(exacto()->denominador);
}

// The result stays exact only when both operands are exact and both checked_mul calls fit.
// Overflow in either product, or an approximate operand, gives the double product of valor()
// instead.
Factor Factor::mul(const Factor& a, const Factor& b) {
  if (a.exacto() && b.exacto()) {
    auto n = a.exacto()->numerador.checked_mul(b.exacto()->numerador);
    auto d = a.exacto()->denominador.checked_mul(b.exacto()->denominador);
    if (n && d) return exacto(*n, *d);
  }
  return aproximado(a.valor() * b.valor());
}

// An exact factor swaps its numerator and denominator and stays exact; an approximate one takes
// its reciprocal in double.
Factor Factor::inverso() const {
  if (const Exacto* e = exacto()) return Factor::exacto(e->denominador, e->numerador);
  return aproximado(1.0 / *aproximado());
}

// Square-and-multiply. For n = 5 (binary 101), acc becomes b, then base becomes b² and b⁴, and acc
// becomes b·b⁴ = b⁵. n = 0 returns uno().
Factor Factor::potencia(std::uint64_t n) const {
  // A factor of exactly 1/1 stays itself: 'rad^2000000000' needs no work at all.
  if (const Exacto* e = exacto(); e && e->numerador == Decimal::one() && e->denominador == Decimal::one()) return *this;
  Factor acc = uno(), base = *this;
  while (n != 0) {
    if (n & 1) acc = mul(acc, base);
    n >>= 1;
    // Skips the squaring after the last bit, whose result would never be used.
    if (n != 0) base = mul(base, base);
  }
  return acc;
}

bool operator==(const Factor& a, const Factor& b) { return mismo_valor(a, b); }

// Two units with the same scale but different symbols are unequal, because the symbol, dimension,
// factor and offset must all match.
bool operator==(const Unidad& a, const Unidad& b) {
  return a.simbolo == b.simbolo && a.dimension == b.dimension && a.factor == b.factor &&
         a.desplazamiento == b.desplazamiento;
}

// Applies x_base = (x + desplazamiento) · factor, adding the offset before scaling. An exact
// factor multiplies by the numerator and then divides by the denominator, so a factor of 1/60
// takes 120 to exactly 2. Any failure from suma, mult or div is returned unchanged.
magnitud::Resultado Unidad::a_base(const Magnitud& x0) const {
  Magnitud x = x0;
  if (tiene_desplazamiento()) {
    auto s = magnitud::suma(x, Magnitud::exacta(desplazamiento));
    if (!s) return s;
    x = *s;
  }
  if (const double* f = factor.aproximado()) return magnitud::mult(x, Magnitud::aproximada(*f));
  auto y = magnitud::mult(x, Magnitud::exacta(factor.exacto()->numerador));
  if (!y) return y;
  return magnitud::div(*y, Magnitud::exacta(factor.exacto()->denominador));
}

// Inverts a_base in the reverse order: it divides by the factor first and subtracts the offset
// last. An exact factor multiplies by the denominator and then divides by the numerator.
magnitud::Resultado Unidad::desde_base(const Magnitud& x) const {
  magnitud::Resultado y;
  if (const double* f = factor.aproximado()) {
    y = magnitud::mult(x, Magnitud::aproximada(1.0 / *f));
  } else {
    y = magnitud::mult(x, Magnitud::exacta(factor.exacto()->denominador));
    if (y) y = magnitud::div(*y, Magnitud::exacta(factor.exacto()->numerador));
  }
  if (!y || !tiene_desplazamiento()) return y;
  return magnitud::resta(*y, Magnitud::exacta(desplazamiento));
}

bool Unidad::es_base() const {
  const Exacto* e = factor.exacto();
  // The factor must be an exact ratio whose numerator equals its denominator, with no offset. Even
  // then, only the fixed symbols below count as base, so a unit defined with factor 1 under
  // another symbol is not base.
  if (!e || !(e->numerador == e->denominador) || tiene_desplazamiento()) return false;
  static constexpr std::string_view kBase[] = {"", "m", "s", "A", "K", "kg", "cd", "mol", "bit"};
  for (std::string_view b : kBase)
    if (simbolo == b) return true;
  return false;
}

// Tries three sources in order: the catalogue, which stores the canonical symbol; a prefix plus a
// catalogue entry; and currency text. The first hit wins.
std::optional<Unidad> buscar(std::string_view texto) {
  if (auto d = catalogo(texto)) return Unidad{std::string(canonico(texto)), d->factor, d->desplazamiento, d->dimension};
  for (const Prefijo& p : prefijos()) {
    // A prefix needs something after it, so the bare prefix text is not a unit. Prefixes are tried
    // in the order prefijos() gives.
    if (texto.size() <= p.texto.size() || !texto.starts_with(p.texto)) continue;
    auto resto = catalogo(texto.substr(p.texto.size()));
    // Units with an offset take no prefix. Factor 1 is kept as well, and the prefixed unit keeps
    // the text as typed for its symbol.
    if (!resto || !resto->desplazamiento.is_zero()) continue;
    return Unidad{std::string(texto), Factor::mul(resto->factor, Factor::exacto(p.valor, Decimal::one())), Decimal(),
                  resto->dimension};
  }
  // A currency is a unit with factor one, no offset and a dimension whose only content is that
  // currency.
  if (es_texto_de_moneda(texto)) {
    Dimension d;
    d.moneda = Moneda::nueva(texto);
    return Unidad{std::string(texto), Factor::uno(), Decimal(), d};
  }
  return std::nullopt;
}

// Built-in units, prefixed units and currencies are checked first, so a user definition cannot
// shadow them. Among definitions, the first with a matching symbol wins.
std::optional<Unidad> Catalogo::resolver(std::string_view simbolo) const {
  if (auto u = buscar(simbolo)) return u;
  for (const Unidad& u : definiciones)
    if (u.simbolo == simbolo) return u;
  return std::nullopt;
}

namespace {

// An optional sign and digits only, within 32 bits; anything else reads as exponent 0.
std::int32_t exponente(std::string_view t) {
  t = base::trim(t);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // The bound is the magnitude of INT32_MIN, so "-2147483648" is still accepted. Stopping here
    // also keeps v far from int64 overflow.
    if (v > 2147483648LL) return 0;
  }
  if (neg) v = -v;
  // "2147483648" without a sign passes the loop but lands here and reads as 0.
  if (v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(v);
}

// An empty buffer adds no piece, so "m**s" or a trailing "*" gives no empty piece. Only the first
// caret splits the text. "m^" and "m^x" both get exponent 0 from exponente, while a piece with no
// caret gets 1.
void cerrar(std::string& buffer, bool denominador, std::vector<Pieza>& out) {
  if (buffer.empty()) return;
  const std::string_view b = buffer;
  const std::size_t caret = b.find('^');
  Pieza p;
  p.simbolo = std::string(base::trim(b.substr(0, caret)));
  p.exponente = caret == std::string_view::npos ? 1 : exponente(b.substr(caret + 1));
  p.en_denominador = denominador;
  out.push_back(std::move(p));
  buffer.clear();
}

}  // namespace

std::vector<Pieza> trocear(std::string_view texto) {
  std::vector<Pieza> out;
  std::string buffer;
  bool denominador = false;
  std::size_t pos = 0;
  while (pos < texto.size()) {
    // Bytes that are not UTF-8 decode as U+FFFD and are kept as such.
    const char32_t c = base::next_code_point(texto, pos);
    // Spaces are dropped rather than used as separators, so "k m" reads as "km".
    if (c == U' ') continue;
    if (c == U'*' || c == U'\u00B7' || c == U'\u22C5') {
      cerrar(buffer, denominador, out);
    } else if (c == U'/') {
      cerrar(buffer, denominador, out);
      // The slash is never reset, so every later piece is in the denominator: "m/s*kg" puts both s
      // and kg below.
      denominador = true;
    } else {
      base::append_utf8(buffer, c);
    }
  }
  cerrar(buffer, denominador, out);
  return out;
}

namespace {

// Adds e[i]·n to each total exponent. The product and the sum must both fit in int8: m^100 twice
// gives 200 and fails. Earlier entries may already be updated when it fails.
std::expected<void, ErrorTallun> acumular(std::array<std::int8_t, 8>& total, const std::array<std::int8_t, 8>& e,
                                          std::int64_t n) {
  for (std::size_t i = 0; i < 8; ++i) {
    const std::int64_t p = static_cast<std::int64_t>(e[i]) * n;
    if (p < -128 || p > 127) return std::unexpected(error::Desbordamiento{});
    const std::int64_t s = total[i] + p;
    if (s < -128 || s > 127) return std::unexpected(error::Desbordamiento{});
    total[i] = static_cast<std::int8_t>(s);
  }
  return {};
}

}  // namespace

std::expected<Unidad, ErrorTallun> parsear_con(std::string_view texto, const Catalogo& cat) {
  const std::string_view t = base::trim(texto);
  if (t.empty()) return Unidad::vacia();
  const std::vector<Pieza> piezas = trocear(t);
  // Text made only of separators, such as "*" or "/", gives no pieces. It is reported as written,
  // re-encoded so that bytes that are not UTF-8 show as U+FFFD.
  if (piezas.empty()) {
    std::string s;
    std::size_t pos = 0;
    while (pos < t.size()) base::append_utf8(s, base::next_code_point(t, pos));
    return std::unexpected(error::UnidadDesconocida{std::move(s)});
  }
  // A single plain piece returns the resolved unit as it is, with its offset, so a scale with an
  // offset is usable alone but not inside a compound.
  if (piezas.size() == 1 && piezas[0].exponente == 1 && !piezas[0].en_denominador) {
    auto u = cat.resolver(piezas[0].simbolo);
    if (!u) return std::unexpected(error::UnidadDesconocida{piezas[0].simbolo});
    return *u;
  }
  Factor factor = Factor::uno();
  std::array<std::int8_t, 8> exps{};
  std::optional<Moneda> moneda;
  for (const Pieza& p : piezas) {
    auto u = cat.resolver(p.simbolo);
    if (!u) return std::unexpected(error::UnidadDesconocida{p.simbolo});
    if (u->tiene_desplazamiento()) return std::unexpected(error::EscalaEnUnidadCompuesta{u->simbolo});
    const std::int64_t n = p.en_denominador ? -static_cast<std::int64_t>(p.exponente) : p.exponente;
    if (auto r = acumular(exps, u->dimension.exponentes(), n); !r) return std::unexpected(r.error());
    // The currency comes from the first piece with a non-zero exponent that has one, in the
    // denominator too ("USD/kg" keeps USD). Later currencies are not looked at.
    if (n != 0 && !moneda) moneda = u->dimension.moneda;
    const Factor base = n < 0 ? u->factor.inverso() : u->factor;
    const std::uint64_t k = static_cast<std::uint64_t>(n < 0 ? -n : n);
    // Exponent 0 gives Factor::uno(), so the piece contributes nothing to the factor.
    factor = Factor::mul(factor, base.potencia(k));
  }
  // The symbol is the whole trimmed text with its spacing, not a rebuilt form.
  std::string simbolo;
  std::size_t pos = 0;
  while (pos < t.size()) base::append_utf8(simbolo, base::next_code_point(t, pos));
  return Unidad{std::move(simbolo), factor, Decimal(), Dimension::con_exponentes(exps, moneda)};
}

// An empty Catalogo leaves only built-in units, prefixes and currencies.
std::expected<Unidad, ErrorTallun> parsear(std::string_view texto) { return unidad::parsear_con(texto, Catalogo{}); }

}  // namespace tallun_expr::unidad
