/*
 * Compiles plot formulas and evaluates them at single x values. compilar parses the text and keeps
 * it only when every free variable is x (a formula with none is accepted too), no literal has
 * units and no conversion node appears. eval runs the kept tree with a SoloX resolver, so x is the
 * only name that resolves.
 */
#include "slatev_core/formula.hpp"

#include <cmath>
#include <limits>

#include "tallun_expr/parse.hpp"

namespace slatev_core::formula {

namespace te = tallun_expr;

SoloX::SoloX(double x) : x_(te::Valor::puro(te::Magnitud::aproximada(x))) {}

std::optional<te::Valor> SoloX::valor(std::string_view nombre) const {
  if (nombre == "x") return x_;
  return std::nullopt;
}

bool lleva_unidades(const te::Expr& e) {
  if (const auto* n = std::get_if<te::ast::Numero>(&e.nodo)) return !n->valor.es_puro();
  if (const auto* u = std::get_if<te::ast::Unaria>(&e.nodo)) return lleva_unidades(*u->operando);
  if (const auto* b = std::get_if<te::ast::Binaria>(&e.nodo))
    return lleva_unidades(*b->izquierda) || lleva_unidades(*b->derecha);
  if (const auto* l = std::get_if<te::ast::Llamada>(&e.nodo)) {
    for (const te::Expr& a : l->argumentos)
      if (lleva_unidades(a)) return true;
    return false;
  }
  // Other nodes, such as variable references, carry no units; only a conversion node counts.
  return std::holds_alternative<te::ast::En>(e.nodo);
}

std::optional<Formula> Formula::compilar(std::string_view texto) {
  auto e = te::parse::parsear(texto);
  if (!e) return std::nullopt;
  for (const std::string& v : e->variables_libres())
    if (v != "x") return std::nullopt;
  if (lleva_unidades(*e)) return std::nullopt;
  return Formula(std::move(*e));
}

float Formula::eval(float x) const {
  auto v = te::eval::evaluar(arbol_, SoloX(static_cast<double>(x)));
  if (!v || !v->es_puro()) return std::nanf("");
  const double d = te::magnitud::a_f64(v->magnitud);
  // Beyond f32's range a value becomes an infinity (a plain conversion would be undefined).
  if (std::abs(d) > std::numeric_limits<float>::max() && std::isfinite(d))
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(d) ? -1 : 1));
  return static_cast<float>(d);
}

}  // namespace slatev_core::formula
