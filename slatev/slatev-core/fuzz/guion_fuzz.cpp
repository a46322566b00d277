// Fuzz entry point: any text as a drawing script, added to a board whose bytes must read back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "slatev_core/geom.hpp"
#include "slatev_core/guion.hpp"
#include "slatev_core/slatev.hpp"

using namespace slatev_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const Elemento& e : guion::parsear_guion(text)) {
    (void)geom::caja(e);
    (void)geom::contiene(e, 1, 1, 1);
  }
  Slatev s = Slatev::desde_doc(1, Doc{});
  (void)s.agregar_guion(text);
  if (!Slatev::doc_desde_bytes(s.doc_a_bytes())) std::abort();
  return 0;
}
