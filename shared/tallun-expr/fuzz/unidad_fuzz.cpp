// Fuzz entry point: any text as a unit text, with and without a user catalogue; a parsed unit
// converts a value both ways without crashing.
#include <cstdint>
#include <string_view>

#include "tallun_expr/unidad.hpp"
#include "tallun_expr/valor.hpp"

using namespace tallun_expr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const Catalogo cat = [] {
    Catalogo c;
    c.definiciones.push_back(*unidad::parsear("km/h"));
    c.definiciones.back().simbolo = "nudo";
    return c;
  }();
  (void)unidad::buscar(text);
  (void)unidad::parsear(text);
  auto u = unidad::parsear_con(text, cat);
  if (!u) return 0;
  auto v = valor::con_unidad(Magnitud::entero(3), *u);
  if (v) {
    (void)valor::rotulo(*v);
    (void)valor::pot(*v, valor::Valor::puro(Magnitud::entero(2)));
  }
  (void)u->desde_base(Magnitud::aproximada(2.5));
  (void)u->dimension.texto();
  return 0;
}
