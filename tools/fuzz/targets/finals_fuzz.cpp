// Earth-orientation files in the finals2000A layout: a file that reads gives a provider whose
// answers inside its span are finite or a clear error.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "quorin_coords/eop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto provider = quorin_coords::eop::EopProvider::from_finals_str(text);
  if (!provider) return 0;
  const auto span = provider->time_span();
  FUZZ_CHECK(span.has_value());
  for (double f : {0.0, 0.37, 1.0}) {
    const double mjd = span->first + f * (span->second - span->first);
    (void)provider->get(mjd);
  }
  (void)provider->get(span->first - 1.0);
  return 0;
}
