#pragma once
// Writes a tree back as text with the fewest parentheses its structure needs.
#include <cstdint>
#include <string>

#include "tallun_expr/ast.hpp"

namespace tallun_expr::render {

std::string render(const Expr& e);
// Appends the text of e, parenthesised when it binds weaker than `minimo`.
void escribir(const Expr& e, std::uint8_t minimo, std::string& salida);

}  // namespace tallun_expr::render
