/*
 * Simplifies an expression tree bottom-up: each node's children are simplified first. A binary
 * node whose two operands are both literals is folded into one literal. When it can't be folded,
 * algebraic identities are tried instead. Sums and differences go to `recolectar`, which flattens
 * them into signed terms. Each term is split into a numeric coefficient and a remaining tree by
 * `coeficiente` followed by `partir`. Terms with equal remainders are merged, using a cheap
 * structural hash to find candidates, and the result is rebuilt as a chain of additions and
 * subtractions.
 */
#include "tallun_expr/simplificar.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "tallun_expr/escalar.hpp"

namespace tallun_expr::simplificar {

namespace {

using ast::OpBin;
using ast::OpUn;
using decimal96::Decimal;

// Yields a pointer into `e`'s own value, or null when `e` is not a literal; the pointer lives only
// as long as `e` is neither moved nor changed.
const Valor* numero(const Expr& e) {
  const auto* n = std::get_if<ast::Numero>(&e.nodo);
  return n ? &n->valor : nullptr;
}

Expr hoja(Magnitud m) { return Expr{ast::Numero{Valor::puro(m)}}; }
Expr cero() { return hoja(Magnitud::entero(0)); }
Expr uno() { return hoja(Magnitud::entero(1)); }

Expr binaria(OpBin op, Expr a, Expr b) {
  return Expr{ast::Binaria{op, ast::Caja(std::move(a)), ast::Caja(std::move(b))}};
}
Expr menos(Expr a) { return Expr{ast::Unaria{OpUn::Menos, ast::Caja(std::move(a))}}; }

// False whenever the magnitude has no exact decimal form, so such a magnitude never counts as 1 or
// -1.
bool exacta_igual(const Magnitud& m, std::int64_t n) {
  const Decimal* d = m.decimal();
  return d && *d == Decimal::from_i64(n);
}

// Only a pure literal counts, so a literal with a unit is never dropped as a neutral element.
bool es_cero(const Expr& e) {
  const Valor* v = numero(e);
  return v && v->es_puro() && magnitud::es_cero(v->magnitud);
}
bool es_uno(const Expr& e) {
  const Valor* v = numero(e);
  return v && v->es_puro() && exacta_igual(v->magnitud, 1);
}
// Any literal zero, with or without a unit: dividing by it fails, so no rule may hide that.
bool divisor_cero(const Expr& e) {
  const Valor* v = numero(e);
  return v && magnitud::es_cero(v->magnitud);
}
// An unordered or failed comparison counts as not negative.
bool menor_que_cero(const Magnitud& m) {
  const auto o = magnitud::comparar(m, Magnitud::entero(0));
  return o && *o == std::partial_ordering::less;
}

// Folds an operation between two literal values; none when the arithmetic fails.
std::optional<Expr> plegar(OpBin op, const Valor& a, const Valor& b) {
  valor::Resultado r = std::unexpected(ErrorTallun(error::Desbordamiento{}));
  switch (op) {
    case OpBin::Suma: r = valor::suma(a, b); break;
    case OpBin::Resta: r = valor::resta(a, b); break;
    case OpBin::Mult: r = valor::mult(a, b); break;
    case OpBin::Div: r = valor::div(a, b); break;
    case OpBin::Pot: r = valor::pot(a, b); break;
    case OpBin::Mod: {
      const Valor args[] = {a, b};
      r = escalar::aplicar("mod", args);
      break;
    }
    // Comparisons fold to the literal 1 or 0. Any comparison not listed above is read as "not
    // less". When the values can't be compared, the node is left unfolded.
    default: {
      const auto o = valor::comparar(a, b);
      if (!o) return std::nullopt;
      bool cierto = false;
      switch (op) {
        case OpBin::Igual: cierto = *o == std::partial_ordering::equivalent; break;
        case OpBin::Distinto: cierto = *o != std::partial_ordering::equivalent; break;
        case OpBin::Menor: cierto = *o == std::partial_ordering::less; break;
        case OpBin::MenorIgual: cierto = *o != std::partial_ordering::greater; break;
        case OpBin::Mayor: cierto = *o == std::partial_ordering::greater; break;
        default: cierto = *o != std::partial_ordering::less; break;
      }
      return cierto ? uno() : cero();
    }
  }
  if (!r) return std::nullopt;
  // A zero result becomes a pure 0 whatever its unit, so identity rules that test `es_cero` can
  // match it later.
  if (magnitud::es_cero(r->magnitud)) return cero();
  return Expr{ast::Numero{std::move(*r)}};
}

// Runs only after folding has failed. Examples: `x * 1` gives `x`, `0 - x` gives `-x`, and `x ^ 0`
// gives 1. Any other sum or difference is handed to `recolectar`.
Expr reglas(OpBin op, Expr a, Expr b) {
  switch (op) {
    case OpBin::Suma:
      if (es_cero(a)) return b;
      if (es_cero(b)) return a;
      return recolectar(std::move(a), std::move(b), false);
    case OpBin::Resta:
      if (es_cero(b)) return a;
      if (es_cero(a)) return menos(std::move(b));
      return recolectar(std::move(a), std::move(b), true);
    case OpBin::Mult:
      if (es_cero(a) || es_cero(b)) return cero();
      if (es_uno(a)) return b;
      if (es_uno(b)) return a;
      if (es_menos_uno_adim(a)) return menos(std::move(b));
      if (es_menos_uno_adim(b)) return menos(std::move(a));
      break;
    case OpBin::Div:
      // With a zero divisor the quotient fails; '0 / 0' must keep failing.
      if (es_cero(a) && !divisor_cero(b)) return cero();
      if (es_uno(b)) return a;
      // Relies on tree equality, so `x / x` gives 1 but `x / y` is kept.
      if (!divisor_cero(b) && a == b) return uno();
      break;
    case OpBin::Pot:
      if (es_uno(b)) return a;
      if (es_cero(b)) return uno();
      if (es_uno(a)) return uno();
      break;
    default: break;
  }
  return binaria(op, std::move(a), std::move(b));
}

// `+` disappears. On a literal, `-` negates the value. The remaining operator divides the
// magnitude by 100 while keeping presentation and dimension, so 5 becomes 0.05; if that division
// fails, the node is kept. `-(-x)` collapses to `x`.
Expr simplificar_unaria(const ast::Unaria& n) {
  Expr s = simplificar(*n.operando);
  if (n.op == OpUn::Mas) return s;
  if (const Valor* v = numero(s)) {
    if (n.op == OpUn::Menos) return Expr{ast::Numero{valor::neg(*v)}};
    if (auto q = magnitud::div(v->magnitud, Magnitud::entero(100)))
      return Expr{ast::Numero{Valor{v->presentacion, *q, v->dimension}}};
    return Expr{ast::Unaria{n.op, ast::Caja(std::move(s))}};
  }
  if (n.op == OpUn::Menos) {
    if (auto* u = std::get_if<ast::Unaria>(&s.nodo); u && u->op == OpUn::Menos) return std::move(*u->operando);
  }
  return Expr{ast::Unaria{n.op, ast::Caja(std::move(s))}};
}

// Children are simplified before the folding attempt, so `(1 + 2) * 3` folds in two steps to 9.
Expr simplificar_binaria(const ast::Binaria& n) {
  Expr a = simplificar(*n.izquierda);
  Expr b = simplificar(*n.derecha);
  if (const Valor* va = numero(a)) {
    if (const Valor* vb = numero(b)) {
      if (auto r = plegar(n.op, *va, *vb)) return std::move(*r);
    }
  }
  return reglas(n.op, std::move(a), std::move(b));
}

// A literal is converted to the target unit right away. If `presentar_en` fails, the `En` node
// stays around the simplified inner expression.
Expr simplificar_en(const ast::En& n) {
  Expr s = simplificar(*n.expresion);
  if (const Valor* v = numero(s)) {
    if (auto r = valor::presentar_en(*v, n.unidad)) return Expr{ast::Numero{std::move(*r)}};
  }
  return Expr{ast::En{ast::Caja(std::move(s)), n.unidad}};
}

// Whether the product of each multiplication's coefficients could be computed, by node.
using Productos = std::unordered_map<const Expr*, bool>;

// The coefficient of a term, read without taking it apart; a coefficient that cannot be computed
// is 1 (the term then stays whole).
Magnitud coeficiente(const Expr& t, Productos& productos) {
  if (const Valor* v = numero(t); v && v->es_puro()) return v->magnitud;
  if (const auto* u = std::get_if<ast::Unaria>(&t.nodo); u && u->op == OpUn::Menos)
    return magnitud::neg(coeficiente(*u->operando, productos));
  if (const auto* b = std::get_if<ast::Binaria>(&t.nodo)) {
    if (b->op == OpBin::Mult) {
      auto c = magnitud::mult(coeficiente(*b->izquierda, productos), coeficiente(*b->derecha, productos));
      productos[&t] = c.has_value();
      return c ? *c : Magnitud::entero(1);
    }
    if (const Valor* d = numero(*b->derecha); b->op == OpBin::Div && d && d->es_puro()) {
      auto c = magnitud::div(Magnitud::entero(1), d->magnitud);
      return c ? *c : Magnitud::entero(1);
    }
  }
  return Magnitud::entero(1);
}

// Takes the term apart without copying it, once `coeficiente` has read it.
std::pair<Magnitud, Expr> partir(Expr&& t, const Productos& productos) {
  // Follows exactly the branches `coeficiente` took, so every multiplication reached here has an
  // entry for `at`.
  if (const Valor* v = numero(t); v && v->es_puro()) return {v->magnitud, uno()};
  if (auto* u = std::get_if<ast::Unaria>(&t.nodo); u && u->op == OpUn::Menos) {
    auto [c, resto] = partir(std::move(*u->operando), productos);
    return {magnitud::neg(c), std::move(resto)};
  }
  if (auto* b = std::get_if<ast::Binaria>(&t.nodo)) {
    if (b->op == OpBin::Mult) {
      // A product that failed earlier keeps the whole multiplication as the remainder, with
      // coefficient 1.
      if (!productos.at(&t)) return {Magnitud::entero(1), std::move(t)};
      auto [cl, rl] = partir(std::move(*b->izquierda), productos);
      auto [cr, rr] = partir(std::move(*b->derecha), productos);
      // Has a value because the same product of the same operands succeeded in `coeficiente`.
      const Magnitud c = *magnitud::mult(cl, cr);
      if (es_uno(rl)) return {c, std::move(rr)};
      if (es_uno(rr)) return {c, std::move(rl)};
      return {c, binaria(OpBin::Mult, std::move(rl), std::move(rr))};
    }
    if (const Valor* d = numero(*b->derecha); b->op == OpBin::Div && d && d->es_puro()) {
      auto c = magnitud::div(Magnitud::entero(1), d->magnitud);
      if (!c) return {Magnitud::entero(1), std::move(t)};
      return {*c, std::move(*b->izquierda)};
    }
  }
  return {Magnitud::entero(1), std::move(t)};
}

// The read pass must come first: it fills `productos`, which the destructive split then consults.
std::pair<Magnitud, Expr> factor(Expr&& t) {
  Productos productos;
  (void)coeficiente(t, productos);
  return partir(std::move(t), productos);
}

// A structural hash that agrees with tree equality: values and units, which compare by value,
// are left out, and so is everything below a few levels, so that hashing a term costs little
// however large it is.
std::size_t huella(const Expr& e, int niveles = 6) {
  if (niveles == 0) return 0;
  --niveles;
  auto mezcla = [](std::size_t h, std::size_t x) { return h ^ (x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); };
  std::size_t h = e.nodo.index();
  if (const auto* v = std::get_if<ast::Variable>(&e.nodo)) {
    h = mezcla(h, std::hash<std::string_view>{}(v->nombre));
  } else if (const auto* u = std::get_if<ast::Unaria>(&e.nodo)) {
    h = mezcla(mezcla(h, static_cast<std::size_t>(u->op)), huella(*u->operando, niveles));
  } else if (const auto* b = std::get_if<ast::Binaria>(&e.nodo)) {
    h = mezcla(h, static_cast<std::size_t>(b->op));
    h = mezcla(mezcla(h, huella(*b->izquierda, niveles)), huella(*b->derecha, niveles));
  } else if (const auto* l = std::get_if<ast::Llamada>(&e.nodo)) {
    h = mezcla(h, std::hash<std::string_view>{}(l->nombre));
    for (const Expr& a : l->argumentos) h = mezcla(h, huella(a, niveles));
  } else if (const auto* en = std::get_if<ast::En>(&e.nodo)) {
    h = mezcla(h, huella(*en->expresion, niveles));
  }
  return h;
}

}  // namespace

// True only for a pure literal exactly equal to -1.
bool es_menos_uno_adim(const Expr& e) {
  const Valor* v = numero(e);
  return v && v->es_puro() && exacta_igual(v->magnitud, -1);
}

// Dispatches on the variant index, 2 through 5, matching the alternatives fetched with `std::get`.
// Every other node kind is returned as a copy.
Expr simplificar(const Expr& e) {
  switch (e.nodo.index()) {
    case 2: return simplificar_unaria(std::get<ast::Unaria>(e.nodo));
    case 3: return simplificar_binaria(std::get<ast::Binaria>(e.nodo));
    case 4: {
      const auto& l = std::get<ast::Llamada>(e.nodo);
      std::vector<Expr> args;
      args.reserve(l.argumentos.size());
      for (const Expr& a : l.argumentos) args.push_back(simplificar(a));
      return Expr{ast::Llamada{l.nombre, std::move(args)}};
    }
    case 5: return simplificar_en(std::get<ast::En>(e.nodo));
    default: return e;
  }
}

// Flattens sums, differences and negations into signed terms. For example, `a - (b - c)` yields
// +a, -b, +c, because each `Resta` flips the sign of its right side.
void extraer_terminos(Expr t, bool negativo, std::vector<Termino>& lista) {
  if (auto* u = std::get_if<ast::Unaria>(&t.nodo); u && u->op == OpUn::Menos) {
    extraer_terminos(std::move(*u->operando), !negativo, lista);
    return;
  }
  if (auto* b = std::get_if<ast::Binaria>(&t.nodo); b && (b->op == OpBin::Suma || b->op == OpBin::Resta)) {
    extraer_terminos(std::move(*b->izquierda), negativo, lista);
    extraer_terminos(std::move(*b->derecha), b->op == OpBin::Resta ? !negativo : negativo, lista);
    return;
  }
  lista.push_back({negativo, std::move(t)});
}

std::pair<Magnitud, Expr> factor_numerico(Expr t) { return factor(std::move(t)); }

// Examples: coefficient 3 with `x` gives `3 * x`; with a remainder of 1 it gives the literal 3;
// with -1 it gives `-x`.
Expr termino(const Magnitud& c, Expr t) {
  if (exacta_igual(c, 1)) return t;
  if (exacta_igual(c, -1)) return menos(std::move(t));
  if (es_uno(t)) return hoja(c);
  return binaria(OpBin::Mult, hoja(c), std::move(t));
}

// Example: `(x + 2*x) - 3` yields the terms +x, +2*x and -3. These split into (1, x), (2, x) and
// (-3, 1). The two `x` terms merge to (3, x), and the result is rebuilt as `3*x - 3`.
Expr recolectar(Expr a, Expr b, bool restada) {
  std::vector<Termino> terminos;
  extraer_terminos(std::move(a), false, terminos);
  extraer_terminos(std::move(b), restada, terminos);

  struct Grupo {
    Magnitud c;
    Expr resto;
  };
  std::vector<Grupo> grupos;
  // Groups by the hash of their rest, in order of creation, so that the first equal group is
  // found without comparing against every other one.
  std::unordered_map<std::size_t, std::vector<std::size_t>> por_huella;
  for (Termino& t : terminos) {
    auto [c, resto] = factor(std::move(t.arbol));
    if (t.negativo) c = magnitud::neg(c);
    std::vector<std::size_t>& candidatos = por_huella[huella(resto)];
    bool sumado = false;
    for (std::size_t i : candidatos) {
      if (!(grupos[i].resto == resto)) continue;
      // A sum that fails starts a group of its own instead of hiding the term.
      if (auto s = magnitud::suma(grupos[i].c, c)) {
        grupos[i].c = *s;
        sumado = true;
      }
      break;
    }
    if (!sumado) {
      candidatos.push_back(grupos.size());
      grupos.push_back({c, std::move(resto)});
    }
  }

  std::optional<Expr> acc;
  for (Grupo& g : grupos) {
    // Groups that cancel to zero are dropped; if every group cancels, the result is the literal 0.
    if (magnitud::es_cero(g.c)) continue;
    if (!acc) {
      acc = termino(g.c, std::move(g.resto));
    } else if (menor_que_cero(g.c)) {
      acc = binaria(OpBin::Resta, std::move(*acc), termino(magnitud::neg(g.c), std::move(g.resto)));
    } else {
      acc = binaria(OpBin::Suma, std::move(*acc), termino(g.c, std::move(g.resto)));
    }
  }
  return acc ? std::move(*acc) : cero();
}

}  // namespace tallun_expr::simplificar
