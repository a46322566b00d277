/*
 * Deep-copying boxes, traversals and structural equality for the expression tree. Caja owns one
 * heap Expr and copies it whole, so copying an Expr duplicates every subtree and no two trees
 * share nodes. Variable collection, node counting and == each recurse through the node variant
 * with one visit per node kind.
 */
#include "tallun_expr/ast.hpp"

#include <algorithm>

namespace tallun_expr::ast {

Caja::Caja(Expr e) : p_(std::make_unique<Expr>(std::move(e))) {}
// Copying allocates a fresh Expr from the source's pointee, which gives the unique_ptr value
// semantics.
Caja::Caja(const Caja& o) : p_(std::make_unique<Expr>(*o.p_)) {}
Caja& Caja::operator=(const Caja& o) {
  // The self-assignment check only skips a needless deep copy of the same tree.
  if (this != &o) p_ = std::make_unique<Expr>(*o.p_);
  return *this;
}
Caja::~Caja() = default;

// Appends each variable name at its first appearance, left to right, and skips names already in
// lista. The linear search keeps that order at a cost quadratic in the number of distinct names.
// Numbers and other leaves add nothing.
void Expr::juntar_variables(std::vector<std::string>& lista) const {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Variable>) {
          if (std::find(lista.begin(), lista.end(), n.nombre) == lista.end()) lista.push_back(n.nombre);
        } else if constexpr (std::is_same_v<T, Unaria>) {
          n.operando->juntar_variables(lista);
        } else if constexpr (std::is_same_v<T, Binaria>) {
          n.izquierda->juntar_variables(lista);
          n.derecha->juntar_variables(lista);
        } else if constexpr (std::is_same_v<T, Llamada>) {
          for (const Expr& a : n.argumentos) a.juntar_variables(lista);
        } else if constexpr (std::is_same_v<T, En>) {
          n.expresion->juntar_variables(lista);
        }
      },
      nodo);
}

std::vector<std::string> Expr::variables_libres() const {
  std::vector<std::string> out;
  juntar_variables(out);
  return out;
}

// True when no Variable node appears anywhere, including inside call arguments and En nodes.
bool Expr::es_constante() const { return variables_libres().empty(); }

// Each node counts as 1 plus the sizes of its children, so a+b·c has size 5.
std::size_t Expr::tamano() const {
  return std::visit(
      [](const auto& n) -> std::size_t {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Unaria>) {
          return 1 + n.operando->tamano();
        } else if constexpr (std::is_same_v<T, Binaria>) {
          return 1 + n.izquierda->tamano() + n.derecha->tamano();
        } else if constexpr (std::is_same_v<T, Llamada>) {
          std::size_t s = 1;
          for (const Expr& a : n.argumentos) s += a.tamano();
          return s;
        } else if constexpr (std::is_same_v<T, En>) {
          return 1 + n.expresion->tamano();
        } else {
          return 1;
        }
      },
      nodo);
}

namespace {

// Exact and approximate magnitudes never compare equal, even for the same number (exact 1 against
// approximate 1.0). Approximate ones use double ==, so a NaN is unequal to itself.
bool misma_magnitud(const Magnitud& a, const Magnitud& b) {
  if (a.es_exacta() != b.es_exacta()) return false;
  if (a.es_exacta()) return *a.decimal() == *b.decimal();
  return *a.doble() == *b.doble();
}

// A presentation unit must be present on both sides or on neither, and equal when present.
bool mismo_valor(const Valor& a, const Valor& b) {
  if (!misma_magnitud(a.magnitud, b.magnitud) || !(a.dimension == b.dimension)) return false;
  if (a.presentacion.has_value() != b.presentacion.has_value()) return false;
  return !a.presentacion || *a.presentacion == *b.presentacion;
}

}  // namespace

bool operator==(const Expr& a, const Expr& b) {
  // Different node kinds are unequal. Once the kinds match, std::get on b cannot throw.
  if (a.nodo.index() != b.nodo.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.nodo);
        if constexpr (std::is_same_v<T, Numero>) {
          return mismo_valor(x.valor, y.valor);
        } else if constexpr (std::is_same_v<T, Variable>) {
          return x.nombre == y.nombre;
        } else if constexpr (std::is_same_v<T, Unaria>) {
          return x.op == y.op && *x.operando == *y.operando;
        } else if constexpr (std::is_same_v<T, Binaria>) {
          return x.op == y.op && *x.izquierda == *y.izquierda && *x.derecha == *y.derecha;
        } else if constexpr (std::is_same_v<T, Llamada>) {
          return x.nombre == y.nombre && x.argumentos == y.argumentos;
        } else {
          // The remaining kind is En: it needs the same inner expression and the same unit.
          return *x.expresion == *y.expresion && x.unidad == y.unidad;
        }
      },
      a.nodo);
}

}  // namespace tallun_expr::ast
