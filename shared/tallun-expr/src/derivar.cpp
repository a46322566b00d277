/*
 * Symbolic differentiation over the expression tree. derivar dispatches on the node kind and
 * applies the sum, product, quotient and chain rules. derivar_potencia and derivar_llamada handle
 * powers and function calls, and depende decides which power rule applies. Results are fresh,
 * unsimplified trees built with the suma/resta/mult/div/pot/llama constructors, so d/dx(x·x) comes
 * back as (1·x)+(x·1). Any name other than the differentiation variable is treated as a constant.
 */
#include "tallun_expr/derivar.hpp"

namespace tallun_expr::derivar {

namespace {

// An integer literal as a pure, dimensionless number.
Expr num(std::int64_t n) { return Expr{ast::Numero{Valor::puro(Magnitud::entero(n))}}; }

Expr binaria(ast::OpBin op, Expr a, Expr b) {
  return Expr{ast::Binaria{op, ast::Caja(std::move(a)), ast::Caja(std::move(b))}};
}

Expr ln(Expr u) {
  std::vector<Expr> a;
  a.push_back(std::move(u));
  return llama("ln", std::move(a));
}

Expr sqrt1(Expr u) {
  std::vector<Expr> a;
  a.push_back(std::move(u));
  return llama("sqrt", std::move(a));
}

}  // namespace

Expr suma(Expr a, Expr b) { return binaria(ast::OpBin::Suma, std::move(a), std::move(b)); }
Expr resta(Expr a, Expr b) { return binaria(ast::OpBin::Resta, std::move(a), std::move(b)); }
Expr mult(Expr a, Expr b) { return binaria(ast::OpBin::Mult, std::move(a), std::move(b)); }
Expr div(Expr a, Expr b) { return binaria(ast::OpBin::Div, std::move(a), std::move(b)); }
Expr pot(Expr a, Expr b) { return binaria(ast::OpBin::Pot, std::move(a), std::move(b)); }
Expr llama(std::string nombre, std::vector<Expr> argumentos) {
  return Expr{ast::Llamada{std::move(nombre), std::move(argumentos)}};
}

// True when the variable x occurs anywhere in e, including call arguments and the inside of En
// nodes.
bool depende(const Expr& e, std::string_view x) {
  return std::visit(
      [&](const auto& n) -> bool {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ast::Variable>) {
          return n.nombre == x;
        } else if constexpr (std::is_same_v<T, ast::Unaria>) {
          return depende(*n.operando, x);
        } else if constexpr (std::is_same_v<T, ast::Binaria>) {
          return depende(*n.izquierda, x) || depende(*n.derecha, x);
        } else if constexpr (std::is_same_v<T, ast::Llamada>) {
          for (const Expr& a : n.argumentos)
            if (depende(a, x)) return true;
          return false;
        } else if constexpr (std::is_same_v<T, ast::En>) {
          return depende(*n.expresion, x);
        } else {
          return false;
        }
      },
      e.nodo);
}

// There are three cases by dependence. A constant exponent uses v·u^(v−1)·u′, so x^3 gives
// (3·x^(3−1))·1. When both sides depend on x it uses u^v·(v′·ln u + v·u′/u). When only the
// exponent depends it uses u^v·ln u·v′. When neither depends, the first case applies and its u′
// factor is a zero tree.
Expr derivar_potencia(const Expr& u, const Expr& v, std::string_view x) {
  const bool du = depende(u, x), dv = depende(v, x);
  if (!dv) return mult(mult(v, pot(u, resta(v, num(1)))), derivar(u, x));
  if (du) return mult(pot(u, v), suma(mult(derivar(v, x), ln(u)), div(mult(v, derivar(u, x)), u)));
  return mult(mult(pot(u, v), ln(u)), derivar(v, x));
}

Expr derivar_llamada(std::string_view f, const std::vector<Expr>& args, std::string_view x) {
  // A call without arguments has no operand to differentiate.
  if (args.empty()) return num(0);
  // Only the first argument goes through the chain rule. con rebuilds the call under another name
  // with the original argument list, so sin(2x) gives cos(2x)·(derivative of 2x).
  const Expr& u = args[0];
  auto d = [&] { return derivar(u, x); };
  auto con = [&](const char* g) { return llama(g, args); };
  if (f == "ln") return div(d(), u);
  if (f == "sin") return mult(con("cos"), d());
  if (f == "cos") return mult(num(-1), mult(con("sin"), d()));
  // tan′ is u′/cos(u)²; tanh′ below follows the same pattern with cosh.
  if (f == "tan") return div(d(), pot(con("cos"), num(2)));
  if (f == "exp") return mult(con("exp"), d());
  // asin and acos share u′/√(1−u²); acos adds a −1 factor.
  if (f == "asin") return div(d(), sqrt1(resta(num(1), pot(u, num(2)))));
  if (f == "acos") return mult(num(-1), div(d(), sqrt1(resta(num(1), pot(u, num(2))))));
  if (f == "atan") return div(d(), suma(num(1), pot(u, num(2))));
  if (f == "sinh") return mult(con("cosh"), d());
  if (f == "cosh") return mult(con("sinh"), d());
  if (f == "tanh") return div(d(), pot(con("cosh"), num(2)));
  // sqrt′ is u′/(2·sqrt(u)), reusing the call itself; cbrt′ is u′/(3·u^(2/3)).
  if (f == "sqrt") return div(d(), mult(num(2), con("sqrt")));
  if (f == "cbrt") return div(d(), mult(num(3), pot(u, div(num(2), num(3)))));
  // A one-argument log is base 10, so it takes the log10 rule u′/(u·ln 10).
  if (f == "log10" || (f == "log" && args.size() == 1)) return div(d(), mult(u, ln(num(10))));
  if (f == "log2") return div(d(), mult(u, ln(num(2))));
  if (f == "log") {
    if (depende(args[1], x)) return num(0);
    // A two-argument log with a base free of x uses u′/(u·ln b).
    return div(d(), mult(u, ln(args[1])));
  }
  // |u|′ is written as signo(u)·u′.
  if (f == "abs") return mult(con("signo"), d());
  // Any other function name, including min, max, mod, piso, techo and atan2, differentiates to 0.
  return num(0);
}

Expr derivar(const Expr& e, std::string_view x) {
  return std::visit(
      [&](const auto& n) -> Expr {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, ast::Numero>) {
          return num(0);
        } else if constexpr (std::is_same_v<T, ast::Variable>) {
          return num(n.nombre == x ? 1 : 0);
        } else if constexpr (std::is_same_v<T, ast::Unaria>) {
          // Plus passes the derivative through and minus negates it. Every other unary operator is
          // differentiated as the operand's derivative divided by 100.
          switch (n.op) {
            case ast::OpUn::Mas: return derivar(*n.operando, x);
            case ast::OpUn::Menos: return Expr{ast::Unaria{ast::OpUn::Menos, ast::Caja(derivar(*n.operando, x))}};
            default: return div(derivar(*n.operando, x), num(100));
          }
        } else if constexpr (std::is_same_v<T, ast::Binaria>) {
          const Expr& u = *n.izquierda;
          const Expr& v = *n.derecha;
          switch (n.op) {
            case ast::OpBin::Suma: return suma(derivar(u, x), derivar(v, x));
            case ast::OpBin::Resta: return resta(derivar(u, x), derivar(v, x));
            // Product rule u′v+uv′; the next line is the quotient rule (u′v−uv′)/v².
            case ast::OpBin::Mult: return suma(mult(derivar(u, x), v), mult(u, derivar(v, x)));
            case ast::OpBin::Div: return div(resta(mult(derivar(u, x), v), mult(u, derivar(v, x))), pot(v, num(2)));
            case ast::OpBin::Pot: return derivar_potencia(u, v, x);
            // Any other binary operator yields 0.
            default: return num(0);
          }
        } else if constexpr (std::is_same_v<T, ast::Llamada>) {
          return derivar_llamada(n.nombre, n.argumentos, x);
        } else {
          // The last kind is En: the unit is dropped and only the inner expression is
          // differentiated.
          return derivar(*n.expresion, x);
        }
      },
      e.nodo);
}

// One partial derivative per listed name, in the given order; repeated names give repeated
// entries.
std::vector<Expr> gradiente(const Expr& e, const std::vector<std::string>& variables) {
  std::vector<Expr> out;
  out.reserve(variables.size());
  for (const std::string& v : variables) out.push_back(derivar(e, v));
  return out;
}

}  // namespace tallun_expr::derivar
