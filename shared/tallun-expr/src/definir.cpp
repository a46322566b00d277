/*
 * Builds user units from values and stores them in a catalogue. derivada validates a trimmed
 * symbol and a value, and turns the value's base magnitude into the unit's factor. definir adds
 * the checks against built-in names and updates the list. definir_texto parses and evaluates a
 * text with this same catalogue before handing the value to definir.
 */
#include <cmath>

#include "base/text.hpp"
#include "tallun_expr/escalar.hpp"
#include "tallun_expr/eval.hpp"
#include "tallun_expr/parse.hpp"
#include "tallun_expr/unidad.hpp"
#include "tallun_expr/valor.hpp"

namespace tallun_expr::unidad {

std::expected<Unidad, ErrorTallun> Unidad::derivada(std::string_view simbolo, const valor::Valor& v) {
  const std::string_view s = base::trim(simbolo);
  auto invalida = [&](std::string_view motivo) {
    return std::unexpected(ErrorTallun(error::DefinicionInvalida{motivo, std::string(s)}));
  };
  if (s.empty()) return invalida("el símbolo está vacío");
  std::size_t pos = 0;
  // Walks whole code points, so multi-byte separators such as '·' are caught as single characters.
  while (pos < s.size()) {
    const char32_t c = base::next_code_point(s, pos);
    if (base::is_unicode_whitespace(c) || c == U'/' || c == U'*' || c == U'·' || c == U'⋅' || c == U'^' || c == U'%' ||
        c == U'(' || c == U')' || c == U'=' || c == U',')
      return invalida("el símbolo lleva un separador que la lengua ya usa");
  }
  // Only an ASCII digit in the first byte is rejected.
  if (s[0] >= '0' && s[0] <= '9') return invalida("el símbolo empieza con un dígito");
  if (v.presentacion && v.presentacion->tiene_desplazamiento())
    return invalida("una unidad no puede definirse con una escala de temperatura");
  // The magnitude is already in base units, so its number becomes the factor: 1.5 written in a
  // unit of factor 1000 carries 1500, and the new unit is worth 1500 base units.
  Factor f;
  if (const double* x = v.magnitud.doble()) {
    // The negated test also rejects NaN, the infinities, zero and negatives.
    if (!(std::isfinite(*x) && *x > 0)) return invalida("una unidad tiene que valer un número finito mayor que cero");
    f = Factor::aproximado(*x);
  } else {
    const Decimal& d = *v.magnitud.decimal();
    if (!(d > Decimal())) return invalida("una unidad tiene que valer más que cero");
    f = Factor::exacto(d, Decimal::one());
  }
  // User units have no offset and take the value's dimension.
  return Unidad{std::string(s), f, Decimal(), v.dimension};
}

std::expected<void, ErrorTallun> Catalogo::definir(std::string_view simbolo, const valor::Valor& v) {
  auto u = Unidad::derivada(simbolo, v);
  if (!u) return std::unexpected(u.error());
  // Checked after derivada, so only a valid trimmed symbol is compared. Function names match in
  // any case and through their aliases.
  if (buscar(u->simbolo) || escalar::existe(u->simbolo))
    return std::unexpected(ErrorTallun(error::SimboloOcupado{u->simbolo}));
  // Redefining an existing symbol replaces it where it stands, so definition order is kept.
  for (Unidad& d : definiciones) {
    if (d.simbolo == u->simbolo) {
      d = std::move(*u);
      return {};
    }
  }
  definiciones.push_back(std::move(*u));
  return {};
}

std::expected<void, ErrorTallun> Catalogo::definir_texto(std::string_view simbolo, std::string_view texto) {
  // Parsing against this catalogue lets the text use units defined earlier. Evaluation allows no
  // variables.
  auto e = parse::parsear_con(texto, *this);
  if (!e) return std::unexpected(e.error());
  auto v = eval::evaluar(*e, eval::SinVariables{});
  if (!v) return std::unexpected(v.error());
  return definir(simbolo, *v);
}

}  // namespace tallun_expr::unidad
