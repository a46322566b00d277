// JSON text and typed reading: whatever is read writes out (compact and indented) and reads back
// to an equal value; the typed readers never fail to answer.
#include <cstdint>
#include <string_view>

#include "base/json.hpp"
#include "check.hpp"

namespace json = base::json;

namespace {

void read_typed(const json::Value& v, int depth) {
  (void)json::read_bool(v);
  (void)json::read_f64(v);
  (void)json::read_f32(v);
  (void)json::read_string(v);
  (void)json::read_integer<std::int64_t>(v);
  (void)json::read_integer<std::uint8_t>(v);
  (void)json::read_optional(v, [](const json::Value& x) { return json::read_integer<std::int32_t>(x); });
  (void)json::read_vec(v, [](const json::Value& x) { return json::read_f64(x); });
  if (depth > 4) return;
  if (v.is_array())
    for (const json::Value& e : v.as_array()) read_typed(e, depth + 1);
  if (v.is_object())
    for (const json::Member& m : v.as_object()) read_typed(m.value, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = json::parse(text);
  if (!v) {
    FUZZ_CHECK(!v.error().display().empty());
    return 0;
  }
  for (int indent : {0, 2}) {
    const std::string written = json::to_string(*v, indent);
    auto back = json::parse(written);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == *v);
    FUZZ_CHECK(json::to_string(*back, indent) == written);
  }
  read_typed(*v, 0);
  return 0;
}
