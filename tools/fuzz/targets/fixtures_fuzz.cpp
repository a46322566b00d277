// Validation fixtures: a set that reads writes out as a text that reads back equal and is
// written again unchanged.
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "quorin_validation/fixture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto set = quorin_validation::FixtureSet::from_json(text);
  if (!set) {
    FUZZ_CHECK(!set.error().display().empty());
    return 0;
  }
  const std::string written = set->to_json();
  auto back = quorin_validation::FixtureSet::from_json(written);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(back->to_json() == written);
  return 0;
}
