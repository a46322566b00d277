#pragma once
// Reads an expression text ('2 km + 300 m en m', '20 % de 150', 'sqrt(16 m^2)') into a tree.
#include <cstddef>
#include <expected>
#include <string_view>

#include "tallun_expr/ast.hpp"
#include "tallun_expr/error.hpp"
#include "tallun_expr/unidad.hpp"

namespace tallun_expr::parse {

// Texts nested deeper than this (parentheses, signs, powers, call arguments), or whose tree would
// be deeper than kProfundidadMaxima, are refused with Desbordamiento: every walk over a tree is
// recursive, and formulas come from other people.
inline constexpr std::size_t kAnidamientoMaximo = 256;
inline constexpr std::size_t kProfundidadMaxima = 1024;

std::expected<Expr, ErrorTallun> parsear_con(std::string_view texto, const Catalogo& catalogo);
std::expected<Expr, ErrorTallun> parsear(std::string_view texto);

}  // namespace tallun_expr::parse
