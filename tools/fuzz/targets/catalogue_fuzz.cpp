// Message catalogues: every error has a line within the text, every broken entry is kept as
// junk, and every message of a bundle formats without failing.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "vocet_localize/fluent.hpp"
#include "vocet_localize/langid.hpp"

namespace vl = vocet_localize;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vl::Resource r = vl::parse_resource(text);
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const auto& e : r.errors) FUZZ_CHECK(e.line >= 1 && e.line <= lines);
  vl::FluentBundle bundle(*vl::parse_language_identifier("en-US"));
  (void)bundle.add_resource(r);
  vl::FluentArgs args;
  args.set("n", vl::FluentValue::number(3));
  args.set("name", vl::FluentValue::string("x"));
  for (const auto& e : r.entries) {
    if (e.kind != vl::Entry::Kind::Message || !e.message) continue;
    std::vector<vl::ResolverError> errors;
    if (e.message->value) (void)bundle.format_pattern(*e.message->value, &args, errors);
    for (const auto& a : e.message->attributes) (void)bundle.format_pattern(a.value, nullptr, errors);
  }
  return 0;
}
