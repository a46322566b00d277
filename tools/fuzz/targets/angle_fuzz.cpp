// Angle text: an accepted text is a finite angle, and the same text with a leading minus reads
// as its negative unless it already begins with a sign once trimmed (all leading signs are
// skipped and only the first one counts, so "-" before "-12" changes nothing).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "check.hpp"
#include "quorin_core/angle_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto a = quorin_core::parse_angle(text);
  if (!a) {
    FUZZ_CHECK(!a.error().display().empty());
    return 0;
  }
  FUZZ_CHECK(std::isfinite(*a));
  const std::string_view trimmed = base::trim(text);
  if (!trimmed.empty() && trimmed.front() != '-' && trimmed.front() != '+') {
    auto negated = quorin_core::parse_angle("-" + text);
    if (negated) FUZZ_CHECK(*negated == -*a || (*a == 0 && *negated == 0));
  }
  return 0;
}
