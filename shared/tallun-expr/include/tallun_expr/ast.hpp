#pragma once
// The expression tree. A tree owns all its nodes; copies are deep and nothing is shared.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tallun_expr/unidad.hpp"
#include "tallun_expr/valor.hpp"

namespace tallun_expr::ast {

enum class OpBin : std::uint8_t {
  Suma,
  Resta,
  Mult,
  Div,
  Mod,
  Pot,
  Igual,
  Distinto,
  Menor,
  MenorIgual,
  Mayor,
  MayorIgual,
};

enum class OpUn : std::uint8_t { Menos, Mas, Porcentaje };

struct Expr;

// An owned child with value semantics.
class Caja {
 public:
  Caja(Expr e);
  Caja(const Caja& o);
  Caja(Caja&&) noexcept = default;
  Caja& operator=(const Caja& o);
  Caja& operator=(Caja&&) noexcept = default;
  ~Caja();
  const Expr& operator*() const { return *p_; }
  const Expr* operator->() const { return p_.get(); }
  // For builders that take a tree over and reuse its children.
  Expr& operator*() { return *p_; }

 private:
  std::unique_ptr<Expr> p_;
};

struct Numero {
  Valor valor;
};
struct Variable {
  std::string nombre;
};
struct Unaria {
  OpUn op;
  Caja operando;
};
struct Binaria {
  OpBin op;
  Caja izquierda;
  Caja derecha;
};
struct Llamada {
  std::string nombre;
  std::vector<Expr> argumentos;
};
struct En {
  Caja expresion;
  Unidad unidad;
};

struct Expr {
  std::variant<Numero, Variable, Unaria, Binaria, Llamada, En> nodo;

  // Variable names, each once, in order of first appearance.
  std::vector<std::string> variables_libres() const;
  void juntar_variables(std::vector<std::string>& lista) const;
  bool es_constante() const;
  std::size_t tamano() const;

  // Structural: values by value (NaN equals nothing), units by the unit rule.
  friend bool operator==(const Expr& a, const Expr& b);
};

}  // namespace tallun_expr::ast

namespace tallun_expr {
using ast::Expr;
}  // namespace tallun_expr
