/*
 * Evaluates parsed expressions to values. evaluar walks an Expr tree recursively, gets variable
 * values through the Resolvedor's valor lookup, and hands arithmetic to valor, magnitud and
 * escalar. Every failure travels as the unexpected side of valor::Resultado and stops evaluation
 * at the first error. calcular_con joins the two stages: it parses text against a Catalogo, then
 * evaluates the tree. Mapa supplies the same lookup over a name-to-value map.
 */
#include "tallun_expr/eval.hpp"

#include <vector>

#include "tallun_expr/escalar.hpp"
#include "tallun_expr/parse.hpp"

namespace tallun_expr::eval {

// Builder that can only be called on an rvalue, so calls chain as Mapa{}.con("x", a).con("y", b)
// and the map is moved along each time. A repeated name overwrites the earlier value.
Mapa Mapa::con(std::string nombre, Valor v) && {
  vars_.insert_or_assign(std::move(nombre), std::move(v));
  return std::move(*this);
}

// Returns a copy of the stored value. An absent name gives nothing, which evaluar reports as
// VariableDesconocida.
std::optional<Valor> Mapa::valor(std::string_view nombre) const {
  auto it = vars_.find(nombre);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

namespace {

using R = valor::Resultado;

std::unexpected<ErrorTallun> falla(ErrorTallun e) { return std::unexpected(std::move(e)); }

R binaria(ast::OpBin op, const Valor& a, const Valor& b) {
  using ast::OpBin;
  switch (op) {
    case OpBin::Suma: return valor::suma(a, b);
    case OpBin::Resta: return valor::resta(a, b);
    case OpBin::Mult: return valor::mult(a, b);
    case OpBin::Div: return valor::div(a, b);
    // Modulo goes through the scalar function "mod" rather than a valor helper, so it gets that
    // function's argument checks.
    case OpBin::Mod: {
      const Valor args[] = {a, b};
      return escalar::aplicar("mod", args);
    }
    case OpBin::Pot: return valor::pot(a, b);
    default: break;
  }
  // Only comparisons reach this point. They yield a pure integer 1 or 0; for example, 2 < 3 gives
  // 1. A failed comparison is passed on as the error.
  auto c = valor::comparar(a, b);
  if (!c) return falla(c.error());
  bool v = false;
  switch (op) {
    case OpBin::Igual: v = *c == 0; break;
    case OpBin::Distinto: v = *c != 0; break;
    case OpBin::Menor: v = *c < 0; break;
    case OpBin::MenorIgual: v = !(*c > 0); break;
    case OpBin::Mayor: v = *c > 0; break;
    // MayorIgual is the only operator left for the default branch.
    default: v = !(*c < 0); break;
  }
  return Valor::puro(Magnitud::entero(v ? 1 : 0));
}

}  // namespace

R evaluar(const Expr& e, const Resolvedor& r) {
  return std::visit(
      [&](const auto& n) -> R {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ast::Numero>) {
          return n.valor;
        } else if constexpr (std::is_same_v<T, ast::Variable>) {
          auto v = r.valor(n.nombre);
          if (!v) return falla(error::VariableDesconocida{n.nombre});
          return std::move(*v);
        } else if constexpr (std::is_same_v<T, ast::Unaria>) {
          auto x = evaluar(*n.operando, r);
          if (!x) return x;
          switch (n.op) {
            case ast::OpUn::Menos: return valor::neg(*x);
            case ast::OpUn::Mas: return x;
            // The remaining unary operator is the postfix percent. It divides the magnitude by 100
            // and keeps the presentation unit and dimension, so 50% evaluates to 0.5.
            default: {
              auto m = magnitud::div(x->magnitud, Magnitud::entero(100));
              if (!m) return falla(m.error());
              return Valor{x->presentacion, *m, x->dimension};
            }
          }
        } else if constexpr (std::is_same_v<T, ast::Binaria>) {
          // The left operand is evaluated before the right one. If the left fails, the right is
          // never evaluated.
          auto a = evaluar(*n.izquierda, r);
          if (!a) return a;
          auto b = evaluar(*n.derecha, r);
          if (!b) return b;
          return binaria(n.op, *a, *b);
        } else if constexpr (std::is_same_v<T, ast::Llamada>) {
          // Arguments are evaluated left to right. The first failing argument ends the call before
          // the function is applied.
          std::vector<Valor> args;
          args.reserve(n.argumentos.size());
          for (const Expr& a : n.argumentos) {
            auto v = evaluar(a, r);
            if (!v) return v;
            args.push_back(std::move(*v));
          }
          return escalar::aplicar(n.nombre, args);
        } else {
          auto x = evaluar(*n.expresion, r);
          if (!x) return x;
          return valor::presentar_en(*x, n.unidad);
        }
      },
      e.nodo);
}

R calcular_con(std::string_view texto, const Resolvedor& r, const Catalogo& catalogo) {
  auto e = parse::parsear_con(texto, catalogo);
  if (!e) return falla(e.error());
  return evaluar(*e, r);
}

R calcular(std::string_view texto, const Resolvedor& r) { return calcular_con(texto, r, Catalogo{}); }

}  // namespace tallun_expr::eval
