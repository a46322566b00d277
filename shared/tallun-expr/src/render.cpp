/*
 * Turns an Expr back into text, adding only the parentheses that precedence requires. escribir
 * receives a context level m and wraps a node whose own level is below m. The levels are 1 for
 * comparisons, 2 for + and -, 3 for *, / and %, 4 for a sign, 5 for ^, and 6 for the operand of a
 * postfix %. render starts at 0, so the top node is never wrapped.
 */
#include "tallun_expr/render.hpp"

namespace tallun_expr::render {

namespace {

std::uint8_t precedencia(ast::OpBin op) {
  using ast::OpBin;
  switch (op) {
    case OpBin::Suma:
    case OpBin::Resta: return 2;
    case OpBin::Mult:
    case OpBin::Div:
    case OpBin::Mod: return 3;
    case OpBin::Pot: return 5;
    default: return 1;
  }
}

const char* texto_op(ast::OpBin op) {
  // The array is indexed by the enumerator's value, so its order must match ast::OpBin.
  static constexpr const char* kTextos[] = {"+", "-", "*", "/", "%", "^", "=", "<>", "<", "<=", ">", ">="};
  return kTextos[static_cast<int>(op)];
}

}  // namespace

void escribir(const Expr& e, std::uint8_t m, std::string& out) {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ast::Numero>) {
          out += valor::texto(n.valor);
        } else if constexpr (std::is_same_v<T, ast::Variable>) {
          out += n.nombre;
        } else if constexpr (std::is_same_v<T, ast::Unaria>) {
          if (n.op == ast::OpUn::Porcentaje) {
            // The operand of a percent is written at level 6, so any operator inside it is
            // wrapped: "(a + b)%".
            escribir(*n.operando, 6, out);
            out += '%';
            return;
          }
          // A sign is wrapped only below a '^' or a percent, where m exceeds 4. Its operand is
          // written at 4, so "-(a + b)" keeps its parentheses.
          const bool paren = m > 4;
          if (paren) out += '(';
          out += n.op == ast::OpUn::Menos ? '-' : '+';
          escribir(*n.operando, 4, out);
          if (paren) out += ')';
        } else if constexpr (std::is_same_v<T, ast::Binaria>) {
          const std::uint8_t p = precedencia(n.op);
          const bool pot = n.op == ast::OpBin::Pot;
          const bool paren = p < m;
          if (paren) out += '(';
          // The left child is written at level p and the right at p + 1, which preserves left
          // associativity: a - (b - c) keeps its parentheses, (a - b) - c needs none. For '^' the
          // base is written at 6 and the exponent at 5, so a power groups to the right without
          // parentheses.
          escribir(*n.izquierda, pot ? 6 : p, out);
          if (pot) {
            out += '^';
          } else {
            out += ' ';
            out += texto_op(n.op);
            out += ' ';
          }
          escribir(*n.derecha, pot ? 5 : static_cast<std::uint8_t>(p + 1), out);
          if (paren) out += ')';
        } else if constexpr (std::is_same_v<T, ast::Llamada>) {
          out += n.nombre;
          out += '(';
          for (std::size_t i = 0; i < n.argumentos.size(); ++i) {
            if (i) out += ", ";
            escribir(n.argumentos[i], 0, out);
          }
          out += ')';
        } else {
          // A conversion is wrapped except at the top level or as a function argument, both of
          // which pass 0.
          if (m != 0) out += '(';
          escribir(*n.expresion, 1, out);
          out += " en ";
          out += n.unidad.simbolo;
          if (m != 0) out += ')';
        }
      },
      e.nodo);
}

std::string render(const Expr& e) {
  std::string out;
  escribir(e, 0, out);
  return out;
}

}  // namespace tallun_expr::render
