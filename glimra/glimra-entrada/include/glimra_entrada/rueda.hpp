#pragma once
// The process-wide wheel-direction policy: natural or classic scrolling, separately for mouse
// wheels (line deltas) and touchpads (pixel deltas). Classic for both until seeded. Each flag is
// one relaxed atomic byte: a reader racing a reload may see one new and one old flag.
#include <optional>
#include <string_view>
#include <utility>

namespace glimra_entrada {

// (mouse natural, touchpad natural).
std::pair<bool, bool> politica_rueda();
// Writes both flags, mouse first.
void fijar_politica_rueda(bool mouse, bool touchpad);

// The direction of one device.
class SentidoRueda {
 public:
  enum Valor : unsigned char { Clasico, Natural };
  constexpr SentidoRueda(Valor v) : v_(v) {}
  constexpr operator Valor() const { return v_; }

  // Direction words, exact and case-sensitive: "natural", "reverso", "invertido", "invertida"
  // are Natural; "clasico", "clásico", "directo", "no-reverso", "no_reverso" are Clasico; any
  // other text is none.
  static std::optional<SentidoRueda> desde_id(std::string_view word);

 private:
  Valor v_;
};

}  // namespace glimra_entrada
