// Fuzz entry point: any text as an expression; a tree is evaluated, written, copied,
// differentiated and simplified, and its derivative simplified and written too.
#include <cstdint>
#include <string_view>

#include "tallun_expr/derivar.hpp"
#include "tallun_expr/eval.hpp"
#include "tallun_expr/parse.hpp"
#include "tallun_expr/render.hpp"
#include "tallun_expr/simplificar.hpp"

using namespace tallun_expr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto e = parse::parsear(text);
  if (!e) return 0;
  const auto r = eval::Mapa{}.con("x", Valor::puro(Magnitud::entero(2)));
  if (auto v = eval::evaluar(*e, r)) (void)valor::rotulo(*v);
  (void)render::render(*e);
  const Expr copia = *e;
  (void)(copia == *e);
  (void)e->variables_libres();
  const Expr simple = simplificar::simplificar(*e);
  (void)render::render(simple);
  (void)eval::evaluar(simple, r);
  const Expr d = derivar::derivar(*e, "x");
  (void)render::render(simplificar::simplificar(d));
  return 0;
}
