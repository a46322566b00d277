/*
 * Does arithmetic on Valor. A Valor holds its magnitude in base units, its dimension with an
 * optional currency, and an optional presentation unit that only affects display. con_unidad
 * converts into base units, presentar_en changes the presentation after a dimension check, and
 * en_presentacion and texto convert back for output. Each operation checks dimensions and
 * currencies, computes on the base magnitudes through magnitud, and decides which presentation the
 * result keeps.
 */
#include "tallun_expr/valor.hpp"

#include <array>

namespace tallun_expr::valor {

namespace {

// A base unit is dropped, so values in base units have no presentation and print with dimension
// symbols.
std::optional<Unidad> sin_base(Unidad u) {
  if (u.es_base()) return std::nullopt;
  return u;
}

using Exps = std::array<std::int8_t, 8>;

// Pairwise a + sign·b, failing instead of leaving the signed 8-bit range.
std::expected<Exps, ErrorTallun> combinar(const Exps& a, const Exps& b, int signo) {
  Exps out{};
  for (std::size_t i = 0; i < 8; ++i) {
    const int v = a[i] + signo * b[i];
    if (v < -128 || v > 127) return std::unexpected(error::Desbordamiento{});
    out[i] = static_cast<std::int8_t>(v);
  }
  return out;
}

}  // namespace

Resultado con_unidad(const Magnitud& m, Unidad u) {
  auto base = u.a_base(m);
  if (!base) return std::unexpected(base.error());
  // The dimension is copied here because u is moved into sin_base in the next line.
  Dimension d = u.dimension;
  return Valor{sin_base(std::move(u)), *base, d};
}

Resultado presentar_en(const Valor& v, Unidad u) {
  // Dimension equality includes the currency. The magnitude is untouched; only the display unit
  // changes.
  if (!(v.dimension == u.dimension)) return std::unexpected(error::ConversionImposible{v.dimension, u.dimension});
  return Valor{sin_base(std::move(u)), v.magnitud, v.dimension};
}

magnitud::Resultado en_presentacion(const Valor& v) {
  if (!v.presentacion) return v.magnitud;
  // Converting back can fail, and that failure is what texto and se_muestra_exacto react to.
  return v.presentacion->desde_base(v.magnitud);
}

bool se_muestra_exacto(const Valor& v) {
  auto m = en_presentacion(v);
  // A failed conversion counts as inexact, so rotulo shows ≈.
  return m && m->es_exacta();
}

magnitud::Resultado exigir_adimensional(const Valor& v, std::string_view contexto, std::uint32_t argumento) {
  if (v.es_puro()) return v.magnitud;
  return std::unexpected(error::SeEsperabaAdimensional{v.dimension, argumento, std::string(contexto)});
}

// Picks the most specific error. Two different currencies with no other dimension give
// MonedasDistintas. A currency on a against no currency but non-zero exponents on b gives
// MonedaConDimension. Anything else gives DimensionesIncompatibles.
std::expected<void, ErrorTallun> exigir_misma_dimension(const Valor& a, const Valor& b, std::string_view operacion) {
  const Dimension& da = a.dimension;
  const Dimension& db = b.dimension;
  if (da == db) return {};
  if (da.moneda && db.moneda && !(*da.moneda == *db.moneda) && da.exponentes_nulos() && db.exponentes_nulos())
    return std::unexpected(error::MonedasDistintas{da.moneda->texto(), db.moneda->texto()});
  if (da.moneda && !db.moneda && !db.exponentes_nulos())
    return std::unexpected(error::MonedaConDimension{db, da.moneda->texto()});
  return std::unexpected(error::DimensionesIncompatibles{da, db, operacion});
}

Resultado suma(const Valor& a, const Valor& b) {
  if (auto r = exigir_misma_dimension(a, b, "sumar"); !r) return std::unexpected(r.error());
  auto m = magnitud::suma(a.magnitud, b.magnitud);
  if (!m) return std::unexpected(m.error());
  // The result keeps a's presentation, which is why "5 km + 3 m" prints as 5.003 km.
  return Valor{a.presentacion, *m, a.dimension};
}

Resultado resta(const Valor& a, const Valor& b) {
  if (auto r = exigir_misma_dimension(a, b, "restar"); !r) return std::unexpected(r.error());
  auto m = magnitud::resta(a.magnitud, b.magnitud);
  if (!m) return std::unexpected(m.error());
  return Valor{a.presentacion, *m, a.dimension};
}

Resultado mult(const Valor& a, const Valor& b) {
  // A currency on both sides is refused even when it is the same currency.
  if (a.dimension.moneda && b.dimension.moneda)
    return std::unexpected(error::MonedasDistintas{a.dimension.moneda->texto(), b.dimension.moneda->texto()});
  auto e = combinar(a.dimension.exponentes(), b.dimension.exponentes(), 1);
  if (!e) return std::unexpected(e.error());
  const auto moneda = a.dimension.moneda ? a.dimension.moneda : b.dimension.moneda;
  auto m = magnitud::mult(a.magnitud, b.magnitud);
  if (!m) return std::unexpected(m.error());
  std::optional<Unidad> pres;
  // A presentation survives only when the other factor is pure. Otherwise the result has none and
  // prints in base symbols: "60 km/h * 2 h" shows m.
  if (b.es_puro())
    pres = a.presentacion;
  else if (a.es_puro())
    pres = b.presentacion;
  return Valor{std::move(pres), *m, Dimension::con_exponentes(*e, moneda)};
}

Resultado div(const Valor& a, const Valor& b) {
  const auto& ma = a.dimension.moneda;
  const auto& mb = b.dimension.moneda;
  if (ma && mb && !(*ma == *mb)) return std::unexpected(error::MonedasDistintas{ma->texto(), mb->texto()});
  auto e = combinar(a.dimension.exponentes(), b.dimension.exponentes(), -1);
  if (!e) return std::unexpected(e.error());
  std::optional<Moneda> moneda;
  // The result's currency comes only from a, and is dropped when b has the same one: 10 USD / 4
  // keeps USD, while USD/USD has none.
  if (ma && !(mb && *mb == *ma)) moneda = ma;
  auto m = magnitud::div(a.magnitud, b.magnitud);
  if (!m) return std::unexpected(m.error());
  std::optional<Unidad> pres;
  if (b.es_puro()) pres = a.presentacion;
  return Valor{std::move(pres), *m, Dimension::con_exponentes(*e, moneda)};
}

Resultado pot(const Valor& base, const Valor& exponente) {
  if (!exponente.es_puro()) return std::unexpected(error::ExponenteConDimension{exponente.dimension});
  // A pure base takes any real exponent through magnitud::pow and returns a pure value.
  if (base.es_puro()) {
    auto m = magnitud::pow(base.magnitud, exponente.magnitud);
    if (!m) return std::unexpected(m.error());
    return Valor::puro(*m);
  }
  // A base with dimensions needs an exact integer exponent. Each dimension exponent is scaled by
  // it and must fit in int8: m² with n = 3 becomes m⁶, and m² with n = 64 fails.
  const auto n = magnitud::entero_exacto(exponente.magnitud);
  if (!n) return std::unexpected(error::ExponenteNoEntero{base.dimension});
  Exps e{};
  const Exps be = base.dimension.exponentes();
  for (std::size_t i = 0; i < 8; ++i) {
    const std::int64_t p = static_cast<std::int64_t>(be[i]) * *n;
    if (p < -128 || p > 127) return std::unexpected(error::Desbordamiento{});
    e[i] = static_cast<std::int8_t>(p);
  }
  // A zero power drops the currency along with the exponents. The presentation is always dropped.
  const auto moneda = *n != 0 ? base.dimension.moneda : std::nullopt;
  auto m = magnitud::pow_entero(base.magnitud, *n);
  if (!m) return std::unexpected(m.error());
  return Valor{std::nullopt, *m, Dimension::con_exponentes(e, moneda)};
}

Valor neg(const Valor& v) { return Valor{v.presentacion, magnitud::neg(v.magnitud), v.dimension}; }

std::expected<std::partial_ordering, ErrorTallun> comparar(const Valor& a, const Valor& b) {
  if (auto r = exigir_misma_dimension(a, b, "comparar"); !r) return std::unexpected(r.error());
  auto o = magnitud::comparar(a.magnitud, b.magnitud);
  // A failed comparison from magnitud is reported as Desbordamiento.
  if (!o) return std::unexpected(error::Desbordamiento{});
  return *o;
}

std::string texto(const Valor& v) {
  if (v.presentacion) {
    if (auto m = en_presentacion(v)) {
      std::string out = magnitud::texto(*m);
      // A presentation with an empty symbol prints the converted number followed by dimension
      // symbols, unless the value is pure.
      if (!v.presentacion->simbolo.empty()) return out + " " + v.presentacion->simbolo;
      if (!v.es_puro()) out += " " + SimbolosDimension{v.dimension}.texto();
      return out;
    }
    // Not representable in its unit: the base magnitude with base-unit symbols.
  }
  std::string out = magnitud::texto(v.magnitud);
  if (!v.es_puro()) out += " " + SimbolosDimension{v.dimension}.texto();
  return out;
}

std::string rotulo(const Valor& v) {
  if (se_muestra_exacto(v)) return texto(v);
  // "≈" marks values that are not exact in the unit they are shown in.
  return "≈" + texto(v);
}

}  // namespace tallun_expr::valor
