/*
 * Decodes and encodes UTF-8 one code point at a time and builds whitespace trimming and quoted
 * debug text on top of that. decode is the single validator. next_code_point turns a bad sequence
 * into U+FFFD and advances one byte; next_valid_code_point reports failure without moving;
 * invalid_utf8_at returns the offset of the first bad sequence, or npos.
 */
#include "base/text.hpp"

#include <fmt/format.h>

namespace base {

// Covers the ASCII controls 0x09–0x0D, the space, and the other Unicode space and line-separator
// code points listed.
bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// One well-formed character at `pos`: its code point and length, or length 0.
struct Decoded {
  char32_t c;
  std::size_t len;
};

// pos must be inside s. A result with length 0 means the bytes at pos are not one well-formed
// character.
Decoded decode(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. A
  // continuation byte or an 11111xxx lead gives 0.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || pos + len > s.size()) return {0, 0};
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(pos + k);
    // Each following byte must have the form 10xxxxxx and contributes six bits.
    if ((b & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t min_for_len[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Example: C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so it is rejected.
  if (c < min_for_len[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
  return {c, len};
}

}  // namespace

char32_t next_code_point(std::string_view s, std::size_t& pos) {
  Decoded d = decode(s, pos);
  if (d.len == 0) {
    ++pos;
    return 0xFFFD;
  }
  pos += d.len;
  return d.c;
}

bool next_valid_code_point(std::string_view s, std::size_t& pos, char32_t& out) {
  Decoded d = decode(s, pos);
  if (d.len == 0) return false;
  out = d.c;
  pos += d.len;
  return true;
}

std::size_t invalid_utf8_at(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t len = decode(s, i).len;
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

// The input is not checked: a surrogate or a value above 0x10FFFF is encoded by the same bit
// pattern.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Trims Unicode whitespace from both ends and returns a view into s. Bad bytes decode to U+FFFD,
// which is not whitespace, so trimming stops at them.
std::string_view trim(std::string_view s) {
  // Leading: decode forward until a non-space code point.
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t p = start;
    if (!is_unicode_whitespace(next_code_point(s, p))) break;
    start = p;
  }
  // Trailing: step back to each code point's first byte.
  std::size_t end = s.size();
  while (end > start) {
    std::size_t b = end - 1;
    while (b > start && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
    std::size_t p = b;
    char32_t c = next_code_point(s, p);
    // If decoding from b does not end exactly at end, the tail is not one well-formed character
    // and trimming stops.
    if (p != end || !is_unicode_whitespace(c)) break;
    end = b;
  }
  return s.substr(start, end - start);
}

// Quotes s for messages. Bad bytes show up as U+FFFD.
std::string debug_str(std::string_view s) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = next_code_point(s, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else
          append_utf8(out, c);
    }
  }
  out += '"';
  return out;
}

}  // namespace base
