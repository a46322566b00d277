// The built-in city table: the tab-separated file is checked here and then embedded byte for
// byte with the assembler's .incbin, so the program parses the very text that was checked.
// Copying 1.7 MB into a C++ array literal would cost far more compile time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "datagen.hpp"

namespace datagen {
namespace {

// The rows of the GeoNames dump of 2026-05-17 in ../shared/data/cities (its SOURCE.md).
constexpr std::size_t kCityRows = 33711;
constexpr std::size_t kMaxNameChars = 57;

std::string at_line(std::size_t line) { return "line " + std::to_string(line) + ": "; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -?digits.dddd
bool four_decimals(std::string_view t) {
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  auto dot = t.find('.');
  if (dot == std::string_view::npos || dot == 0 || t.size() - dot - 1 != 4) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (i != dot && !is_digit(t[i])) return false;
  return true;
}

// Counts code points; false on malformed UTF-8.
bool utf8_length(std::string_view s, std::size_t& n) {
  n = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
    ++n;
  }
  return true;
}

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> cells;
  for (;;) {
    auto tab = line.find('\t');
    cells.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return cells;
}

void check_rows(const std::string& path, std::string_view text) {
  if (text.empty() || text.back() != '\n') fail(path, "the file must end with a line feed");
  std::size_t line = 0;
  std::uint64_t previous = UINT64_MAX;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    std::string_view row = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    const auto where = at_line(line);
    if (row.find('\r') != std::string_view::npos) fail(path, where + "carriage return");
    auto cells = split_tabs(row);
    if (cells.size() != 6) fail(path, where + "expected 6 tab-separated fields, found " + std::to_string(cells.size()));
    std::size_t chars = 0;
    if (cells[0].empty()) fail(path, where + "empty name");
    if (!utf8_length(cells[0], chars)) fail(path, where + "name is not UTF-8");
    if (chars > kMaxNameChars) fail(path, where + "name longer than 57 characters");
    if (cells[1].size() != 2 || cells[1][0] < 'A' || cells[1][0] > 'Z' || cells[1][1] < 'A' || cells[1][1] > 'Z')
      fail(path, where + "country is not two capital letters: '" + std::string(cells[1]) + "'");
    for (std::size_t c : {2u, 3u})
      if (!four_decimals(cells[c]))
        fail(path, where + "coordinate without exactly four decimals: '" + std::string(cells[c]) + "'");
    const std::string_view pop = cells[4];
    if (pop.empty() || pop.size() > 10) fail(path, where + "bad population '" + std::string(pop) + "'");
    std::uint64_t p = 0;
    for (char ch : pop) {
      if (!is_digit(ch)) fail(path, where + "bad population '" + std::string(pop) + "'");
      p = p * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (p > UINT32_MAX) fail(path, where + "population above 4294967295");
    if (p > previous) fail(path, where + "population rises; rows must be sorted largest first");
    previous = p;
    if (cells[5].empty()) fail(path, where + "empty time zone");
    for (char ch : cells[5])
      if (!(is_digit(ch) || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '/' || ch == '_' ||
            ch == '-' || ch == '+'))
        fail(path, where + "bad time-zone name '" + std::string(cells[5]) + "'");
  }
  expect_count(path, "cities", line, kCityRows);
}

// FNV-1a of the bytes: the generated source changes whenever the data does, so a compiler
// cache keyed on the source text never hands back an object holding the old table.
std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string gen_cities(const std::string& input) {
  const std::string path = std::filesystem::absolute(input).lexically_normal().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(input, "cannot open the file");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  check_rows(input, text);
  // The path goes into an assembler string inside a C++ string literal: refuse what would
  // need escaping in either rather than escape it twice.
  for (char c : path)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
      fail(input, "the data path holds a quote, backslash or control character");

  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
  std::string out = header(input);
  out += "// " + std::to_string(kCityRows) + " rows, " + std::to_string(text.size()) + " bytes, fnv1a " + hash + "\n";
  out += R"(#include <cstddef>
#include <string_view>

__asm__(
    ".pushsection .rodata.quorin_cities_table,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl quorin_cities_table_bytes\n"
    ".hidden quorin_cities_table_bytes\n"
    ".type quorin_cities_table_bytes, @object\n"
    "quorin_cities_table_bytes:\n"
    ".incbin \")" +
         path + R"(\"\n"
    ".size quorin_cities_table_bytes, . - quorin_cities_table_bytes\n"
    ".popsection\n");

extern "C" const char quorin_cities_table_bytes[];

namespace quorin_cities::detail {

std::string_view embedded_table() { return {quorin_cities_table_bytes, )" +
         std::to_string(text.size()) + R"(}; }
std::size_t embedded_rows() { return )" +
         std::to_string(kCityRows) + R"(; }
std::string_view embedded_hash() { return ")" +
         hash + R"("; }

}  // namespace quorin_cities::detail
)";
  return out;
}

const Register cities("cities", gen_cities);

}  // namespace
}  // namespace datagen
