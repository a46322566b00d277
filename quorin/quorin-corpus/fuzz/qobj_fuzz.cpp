// Fuzz entry point: any text as a corpus; what reads is written back and must read back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quorin_corpus/corpus.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto c = quorin_corpus::Corpus::desde_texto(text);
  (void)quorin_corpus::colocacion_desde_texto(text);
  if (!c) return 0;
  auto again = c->a_texto();
  if (!again) return 0;
  auto back = quorin_corpus::Corpus::desde_texto(*again);
  if (!back || !(*back == *c)) std::abort();
  return 0;
}
