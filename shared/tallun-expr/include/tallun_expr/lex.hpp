#pragma once
// Cuts an expression text into tokens marked with their byte offsets.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "decimal96/decimal.hpp"
#include "tallun_expr/error.hpp"

namespace tallun_expr::lex {

enum class Tipo : std::uint8_t {
  Numero,
  Nombre,
  Mas,
  Menos,
  Por,
  Entre,
  Elevado,
  Porcentaje,
  AbreParen,
  CierraParen,
  Coma,
  Igual,
  Distinto,
  Menor,
  MenorIgual,
  Mayor,
  MayorIgual,
  Flecha,
};

struct Token {
  Tipo tipo;
  decimal96::Decimal numero;  // Numero only
  std::string nombre;         // Nombre only
  friend bool operator==(const Token&, const Token&) = default;
};

struct Marcada {
  Token token;
  std::size_t posicion;
  friend bool operator==(const Marcada&, const Marcada&) = default;
};

// The tokens in text order, or the first unacceptable character or number. Bytes that are not
// UTF-8 are refused as U+FFFD at the offset of the first bad byte.
std::expected<std::vector<Marcada>, ErrorTallun> lexear(std::string_view texto);

}  // namespace tallun_expr::lex
