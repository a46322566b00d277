#pragma once
// Formulas of function plots: expressions in the one variable x, without units.
#include <optional>
#include <string_view>

#include "tallun_expr/ast.hpp"
#include "tallun_expr/eval.hpp"

namespace slatev_core::formula {

// Resolves "x" (exactly) to a pure approximate number, and nothing else.
class SoloX : public tallun_expr::eval::Resolvedor {
 public:
  explicit SoloX(double x);
  std::optional<tallun_expr::Valor> valor(std::string_view nombre) const override;

 private:
  tallun_expr::Valor x_;
};

// Whether a value with a dimension or currency, or a conversion, occurs in the tree.
bool lleva_unidades(const tallun_expr::Expr& e);

class Formula {
 public:
  // None when the text does not parse, names a variable other than x or involves units.
  static std::optional<Formula> compilar(std::string_view texto);
  // NaN when the evaluation fails or its result is not a plain number.
  float eval(float x) const;
  const tallun_expr::Expr& arbol() const { return arbol_; }

 private:
  explicit Formula(tallun_expr::Expr e) : arbol_(std::move(e)) {}
  tallun_expr::Expr arbol_;
};

}  // namespace slatev_core::formula
