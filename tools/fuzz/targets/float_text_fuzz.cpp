// Float text: parse_f64 agrees with strtod on every text its grammar accepts (strtod rounds
// correctly and saturates by magnitude), and the printed forms read back to the same value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/float_text.hpp"
#include "check.hpp"

namespace {

bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto v = base::parse_f64(text);
  if (v && text.find_first_not_of("+-0123456789.eE") == std::string::npos) {
    // strtod takes what the grammar takes, and more; where both read the whole text they agree.
    char* end = nullptr;
    const double ref = std::strtod(text.c_str(), &end);
    FUZZ_CHECK(end == text.c_str() + text.size());
    FUZZ_CHECK(same(*v, ref));
  }
  if (!v) return 0;
  for (const std::string& printed : {base::display_f64(*v), base::debug_f64(*v), base::exp_f64(*v)}) {
    const auto back = base::parse_f64(printed);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(same(*back, *v) || (std::isnan(*v) && std::isnan(*back)));
  }
  // Fixed decimals: the exact binary value rounded as the C library rounds it (ties to even).
  const int precision = static_cast<int>(size % 20), width = static_cast<int>(size % 7);
  const std::string fixed = base::fixed_f64(*v, precision, width);
  if (std::isfinite(*v)) {
    char ref[400];
    const int n = std::snprintf(ref, sizeof ref, "%*.*f", width, precision, *v);
    FUZZ_CHECK(n > 0 && static_cast<std::size_t>(n) < sizeof ref && fixed == std::string(ref, n));
  }
  return 0;
}
