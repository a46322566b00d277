#pragma once
// Symbolic derivative by the textbook rules, node by node and unsimplified.
#include <string>
#include <string_view>
#include <vector>

#include "tallun_expr/ast.hpp"

namespace tallun_expr::derivar {

Expr derivar(const Expr& e, std::string_view x);
std::vector<Expr> gradiente(const Expr& e, const std::vector<std::string>& variables);
bool depende(const Expr& e, std::string_view x);

// Tree builders that do no simplification.
Expr suma(Expr a, Expr b);
Expr resta(Expr a, Expr b);
Expr mult(Expr a, Expr b);
Expr div(Expr a, Expr b);
Expr pot(Expr a, Expr b);
Expr llama(std::string nombre, std::vector<Expr> argumentos);

Expr derivar_llamada(std::string_view f, const std::vector<Expr>& args, std::string_view x);
Expr derivar_potencia(const Expr& u, const Expr& v, std::string_view x);

}  // namespace tallun_expr::derivar
