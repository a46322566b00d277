#pragma once
// JSON serial forms of dimensions, currencies, magnitudes, units and values, for callers that
// store them (nothing in the language does). Readers name the shape they expected when they meet
// another one ("invalid type: integer `5`, expected struct Valor at line 1 column 1").
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "tallun_expr/ast.hpp"
#include "tallun_expr/valor.hpp"

namespace tallun_expr::serial {

using base::json::Error;
using base::json::Value;

Value a_json(const Moneda& m);
Value a_json(const Dimension& d);
Value a_json(const Magnitud& m);
Value a_json(const Factor& f);
Value a_json(const Unidad& u);
Value a_json(const Valor& v);

std::expected<Moneda, Error> moneda_desde(const Value& v);
std::expected<Dimension, Error> dimension_desde(const Value& v);
std::expected<Magnitud, Error> magnitud_desde(const Value& v);
std::expected<Factor, Error> factor_desde(const Value& v);
std::expected<Unidad, Error> unidad_desde(const Value& v);
std::expected<Valor, Error> valor_desde(const Value& v);

// A whole JSON text.
std::string escribir(const Valor& v);
std::expected<Valor, Error> leer_valor(std::string_view texto);

// Trees as enumerations by variant name: {"Binaria": ["Suma", left, right]}, {"Llamada": ["sin",
// [args]]}, {"En": [tree, unit]}, {"Unaria": ["Menos", tree]}, {"Numero": value}, {"Variable":
// "x"}. Written while walking the tree; read back only up to the JSON nesting limit (a deeper
// text fails with "recursion limit exceeded").
Value a_json(ast::OpBin op);
Value a_json(ast::OpUn op);
std::expected<ast::OpBin, Error> opbin_desde(const Value& v);
std::expected<ast::OpUn, Error> opun_desde(const Value& v);
std::string escribir(const Expr& e);
std::expected<Expr, Error> expr_desde(const Value& v);
std::expected<Expr, Error> leer_expr(std::string_view texto);

}  // namespace tallun_expr::serial
