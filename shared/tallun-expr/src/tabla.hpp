#pragma once
#include <array>
#include <string_view>

#include "tallun_expr/unidad.hpp"

namespace tallun_expr::unidad {

struct Prefijo {
  std::string_view texto;
  Decimal valor;
};

// The SI prefixes in the order they are tried ("da" before "d").
const std::array<Prefijo, 18>& prefijos();
bool es_texto_de_moneda(std::string_view t);

}  // namespace tallun_expr::unidad
