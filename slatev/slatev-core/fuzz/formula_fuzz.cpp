// Fuzz entry point: any text as a plot formula, compiled and evaluated at a few points.
#include <cstdint>
#include <string_view>

#include "slatev_core/formula.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto f = slatev_core::formula::Formula::compilar(text);
  if (!f) return 0;
  for (float x : {-5.0f, 0.0f, 0.5f, 3.0f, 1e30f}) (void)f->eval(x);
  return 0;
}
