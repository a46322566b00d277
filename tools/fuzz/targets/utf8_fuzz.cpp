// UTF-8 validation against a direct reading of the encoding rules: the first bad byte found is
// where a byte-by-byte decoder stops, and everything before it is valid.
#include <cstdint>
#include <string_view>

#include "base/text.hpp"
#include "check.hpp"

namespace {

// Offset of the first byte that does not start a well-formed sequence, or npos.
std::size_t reference(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07;
    } else {
      return i;
    }
    if (i + len > s.size()) return i;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += len;
  }
  return std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  const std::size_t at = base::invalid_utf8_at(s);
  FUZZ_CHECK(at == reference(s));
  FUZZ_CHECK(base::is_valid_utf8(s) == (at == std::string_view::npos));
  if (at != std::string_view::npos) FUZZ_CHECK(base::is_valid_utf8(s.substr(0, at)));
  return 0;
}
