// Combination keys of the interpretation corpus: a key that reads prints as a text that reads
// back to the same key.
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "quorin_corpus/combinacion.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto key = quorin_corpus::CombinacionId::from_str(text);
  if (!key) {
    FUZZ_CHECK(!key.error().empty());
    return 0;
  }
  auto back = quorin_corpus::CombinacionId::from_str(key->display());
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(*back == *key);
  return 0;
}
