// A settings path and a value applied to the suite preset: either it is refused with the
// unknown-path error or it succeeds, and the schema can be built afterwards.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sholt_core/config.hpp"
#include "sholt_core/layout.hpp"

using formik::FieldValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // First line: the path; then one byte choosing the kind of value; the rest is its content.
  std::size_t nl = in.find('\n');
  std::string_view path = in.substr(0, nl);
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  const unsigned char pick = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
  std::string_view content = rest.empty() ? rest : rest.substr(1);
  FieldValue value;
  double d = 0;
  std::int64_t i = 0;
  if (!content.empty()) {
    std::memcpy(&d, content.data(), std::min(content.size(), sizeof d));
    std::memcpy(&i, content.data(), std::min(content.size(), sizeof i));
  }
  switch (pick % 6) {
    case 0: value = FieldValue::Bool{(pick & 0x80) != 0}; break;
    case 1: value = FieldValue::Int{i}; break;
    case 2: value = FieldValue::Float{d}; break;
    case 3: value = FieldValue::Text{std::string(content)}; break;
    case 4: value = FieldValue::Choice{std::string(content)}; break;
    default: value = FieldValue::List{{std::string(content)}}; break;
  }
  sholt_core::Config c = sholt_core::Config::preset();
  auto r = c.apply(formik::FieldPath::from(path), std::move(value));
  if (!r && r.error().kind() != formik::FormikError::Kind::UnknownPath) std::abort();
  formik::Schema s = c.schema();
  (void)s.find_field(formik::FieldPath::from(path));
  (void)s.walk_settings();
  (void)sholt_core::layout::resolve(c, {0, 0, 1920, 1080});
  return 0;
}
