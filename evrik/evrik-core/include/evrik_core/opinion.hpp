#pragma once
// Subjective-logic opinions: belief, disbelief, uncertainty and base rate, with validated
// construction, cumulative fusion and trust discounting. All arithmetic is in f32 and in a fixed
// order, so derived opinions (and the identifiers computed from them) agree across machines.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.hpp"

namespace evrik_core {

class Error {
 public:
  struct ConfianzaFueraDeRango {
    float valor;
  };
  struct OpinionNoNormalizada {
    float suma;
  };
  using Value = std::variant<ConfianzaFueraDeRango, OpinionNoNormalizada>;

  Error(Value v) : value_(v) {}  // NOLINT: implicit by design
  const Value& value() const { return value_; }
  // "confianza fuera de rango [0,1]: 1.2" / "opinion no normalizada: b+d+u = 1.1 (esperado 1.0 ± ε)"
  std::string display() const;
  // "ConfianzaFueraDeRango(1.2)"
  std::string debug() const;

 private:
  Value value_;
};

// A broken internal invariant: the message and the error go to standard error, then the program
// stops. Used only where the inputs were already validated.
[[noreturn]] void invariante_rota(std::string_view mensaje, std::string_view detalle = {});

struct Opinion {
  float b = 0;     // belief
  float d = 0;     // disbelief
  float u = 1;     // uncertainty
  float a = 0.5f;  // base rate

  // Each component in [0, 1] (checked in the order b, d, u, a) and |b + d + u − 1| ≤ 1e-4; kept as
  // given, not renormalised.
  static std::expected<Opinion, Error> nueva(float b, float d, float u, float a);
  // (0, 0, 1, a).
  static std::expected<Opinion, Error> vacua(float a);

  // Cumulative fusion; the base rate of the result is the mean of the two.
  static Opinion fusionar(const Opinion& x, const Opinion& y);
  // Left fold of `fusionar`; (0, 0, 1, 0.5) for no opinions.
  static Opinion fusionar_muchas(std::span<const Opinion> opiniones);
  // Trust discounting by t clamped to [0, 1].
  static Opinion descontar(const Opinion& x, float t);

  void write_json(base::json::Writer& w) const;
  static std::expected<Opinion, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Opinion&, const Opinion&) = default;
};

}  // namespace evrik_core
