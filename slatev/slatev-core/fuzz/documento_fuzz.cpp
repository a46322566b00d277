// Fuzz entry point: any bytes as a whiteboard document. A document that decodes re-encodes to
// bytes that decode again and encode the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "slatev_core/slatev.hpp"

using slatev_core::Slatev;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = Slatev::doc_desde_bytes(std::span(data, size));
  if (!doc) return 0;
  Slatev s = Slatev::desde_doc(1, *doc);
  const auto bytes = s.doc_a_bytes();
  auto again = Slatev::doc_desde_bytes(bytes);
  if (!again || Slatev::desde_doc(1, *again).doc_a_bytes() != bytes) std::abort();
  (void)s.agregar_guion("texto 1,1 x");
  (void)s.elemento_en(1, 1, 1);
  (void)s.deshacer();
  return 0;
}
