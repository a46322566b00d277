#pragma once
// Evaluates expression trees, and the language's entry points calcular and calcular_con.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tallun_expr/ast.hpp"
#include "tallun_expr/error.hpp"
#include "tallun_expr/valor.hpp"

namespace tallun_expr::eval {

// Where variables come from.
class Resolvedor {
 public:
  virtual ~Resolvedor() = default;
  virtual std::optional<Valor> valor(std::string_view nombre) const = 0;
};

// Variables bound by name (exact, case-sensitive).
class Mapa : public Resolvedor {
 public:
  // Binds (or rebinds) a name.
  Mapa con(std::string nombre, Valor v) &&;
  std::optional<Valor> valor(std::string_view nombre) const override;

 private:
  std::map<std::string, Valor, std::less<>> vars_;
};

// Knows no variable.
class SinVariables : public Resolvedor {
 public:
  std::optional<Valor> valor(std::string_view) const override { return std::nullopt; }
};

valor::Resultado evaluar(const Expr& e, const Resolvedor& r);
valor::Resultado calcular(std::string_view texto, const Resolvedor& r);
valor::Resultado calcular_con(std::string_view texto, const Resolvedor& r, const Catalogo& catalogo);

}  // namespace tallun_expr::eval
