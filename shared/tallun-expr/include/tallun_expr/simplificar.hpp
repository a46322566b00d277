#pragma once
// One bottom-up pass that folds literal operations, drops neutral elements and collects like
// terms of sums. It never fails: what cannot be folded stays in the tree.
#include <utility>
#include <vector>

#include "tallun_expr/ast.hpp"

namespace tallun_expr::simplificar {

Expr simplificar(const Expr& e);

// A signed term of a sum: `negativo` when it is subtracted.
struct Termino {
  bool negativo;
  Expr arbol;
};

// The sum (or, with `restada`, the difference) of two simplified trees with like terms collected.
Expr recolectar(Expr a, Expr b, bool restada);
void extraer_terminos(Expr t, bool negativo, std::vector<Termino>& lista);
// t = coeficiente · resto. A term whose coefficient cannot be computed comes back whole.
std::pair<Magnitud, Expr> factor_numerico(Expr t);
Expr termino(const Magnitud& c, Expr t);
bool es_menos_uno_adim(const Expr& e);

}  // namespace tallun_expr::simplificar
