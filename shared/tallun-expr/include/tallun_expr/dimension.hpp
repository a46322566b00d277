#pragma once
// Physical dimensions (eight integer exponents) and currencies of the expression language.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallun_expr::dimension {

// A currency code: 2 to 4 upper-case ASCII letters, zero bytes after them.
struct Moneda {
  std::array<std::uint8_t, 4> codigo_bytes{};

  // 'usd' and 'USD' give USD; texts of other lengths or with other characters give none.
  static std::optional<Moneda> nueva(std::string_view texto);
  // The bytes before the first zero byte; "?" when they are not valid UTF-8.
  std::string codigo() const;
  std::string texto() const { return codigo(); }
  std::string debug() const { return "Moneda(" + codigo() + ")"; }
  friend bool operator==(const Moneda&, const Moneda&) = default;
};

// The base quantities in their fixed order.
inline constexpr std::array<std::string_view, 8> kSimbolosBase = {"m", "kg", "s", "A", "K", "mol", "cd", "bit"};

struct Dimension {
  std::optional<Moneda> moneda;
  std::int8_t m = 0, kg = 0, s = 0, A = 0, K = 0, mol = 0, cd = 0, bit = 0;

  // The exponents in the order m, kg, s, A, K, mol, cd, bit.
  std::array<std::int8_t, 8> exponentes() const { return {m, kg, s, A, K, mol, cd, bit}; }
  static Dimension con_exponentes(const std::array<std::int8_t, 8>& e, std::optional<Moneda> moneda = std::nullopt);
  static Dimension adimensional() { return {}; }

  bool exponentes_nulos() const { return exponentes() == std::array<std::int8_t, 8>{}; }
  // No exponent and no currency.
  bool es_pura() const { return !moneda && exponentes_nulos(); }

  // The Spanish name of a well-known dimension ("velocidad", "dinero"), or none.
  std::optional<std::string_view> nombre() const;
  // The name when there is one, else the symbol form.
  std::string texto() const;

  friend bool operator==(const Dimension&, const Dimension&) = default;
};

// Writes a dimension with base-unit symbols: 'kg/(m·s^2)', '1/s', 'USD/kg', '1'.
struct SimbolosDimension {
  const Dimension& d;
  std::string texto() const;
};

}  // namespace tallun_expr::dimension

namespace tallun_expr {
using dimension::Dimension;
using dimension::Moneda;
using dimension::SimbolosDimension;
}  // namespace tallun_expr
